/*
 * Turns raw tokenizer output into values: qualified names into local names, predefined entity and
 * numeric character references into text, and raw attribute values into decoded UTF-8. It also
 * parses strings into numbers, colors and image formats. attr_value() first repairs invalid UTF-8
 * through utf8_lossy() and then resolves references. The attribute lookups build on it and skip
 * malformed attributes.
 */
#include "formats/xml_utils.hpp"

#include <climits>
#include <cstring>

#include "model/utf8.hpp"

namespace kivo::formats::xml_utils {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::optional<uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Digits in `base` after an optional single "+", as u32.
std::optional<uint32_t> parse_digits(std::string_view text, uint32_t base) {
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    std::optional<uint8_t> digit = hex_digit(c);
    if (!digit || *digit >= base)
      return std::nullopt;
    value = value * base + *digit;
    if (value > UINT32_MAX)
      return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 with `bad_length` set to the length of
// the maximal invalid subpart (at least 1).
size_t valid_sequence(std::string_view bytes, size_t at, size_t& bad_length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80)
    return 1;
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    bad_length = 1;
    return 0;
  }
  for (size_t offset = 1; offset < length; ++offset) {
    if (at + offset >= bytes.size()) {
      bad_length = offset;
      return 0;
    }
    const auto byte = static_cast<unsigned char>(bytes[at + offset]);
    const unsigned char min = offset == 1 ? low : 0x80;
    const unsigned char max = offset == 1 ? high : 0xBF;
    if (byte < min || byte > max) {
      bad_length = offset;
      return 0;
    }
  }
  return length;
}

bool starts_with_bytes(std::span<const std::byte> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string_view local_name(std::string_view qname) {
  const size_t colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::optional<char> resolve_predefined_entity(std::string_view name) {
  if (name == "amp")
    return '&';
  if (name == "apos")
    return '\'';
  if (name == "quot")
    return '"';
  if (name == "lt")
    return '<';
  if (name == "gt")
    return '>';
  return std::nullopt;
}

// Accepts "#" followed by decimal digits, or by "x" or "X" and hex digits, where parse_digits also
// allows one leading "+". "#" alone fails the size check and "#x" has an empty digit string;
// values that model::is_scalar_value rejects also give nullopt.
std::optional<char32_t> resolve_character_reference(std::string_view name) {
  if (name.size() < 2 || name.front() != '#')
    return std::nullopt;
  name.remove_prefix(1);
  std::optional<uint32_t> value;
  if (name.front() == 'x' || name.front() == 'X') {
    value = parse_digits(name.substr(1), 16);
  } else {
    value = parse_digits(name, 10);
  }
  if (!value || !model::is_scalar_value(*value))
    return std::nullopt;
  return static_cast<char32_t>(*value);
}

// Predefined entities are tried before character references; on false, out is left unchanged.
bool append_reference(std::string_view name, std::string& out) {
  if (std::optional<char> entity = resolve_predefined_entity(name)) {
    out += *entity;
    return true;
  }
  if (std::optional<char32_t> code_point = resolve_character_reference(name)) {
    model::append_utf8(out, *code_point);
    return true;
  }
  return false;
}

std::string attr_value(const xml::Attribute& attribute) {
  return attr_value(attribute.raw_value);
}

// References are resolved after UTF-8 repair. An unknown name, or an "&" with no later ";", is
// copied as a literal "&" and scanning resumes right after it. Example: "x &amp; &#65; &bogus;"
// becomes "x & A &bogus;".
std::string attr_value(std::string_view raw_value) {
  std::string text = utf8_lossy(raw_value);
  size_t amp = text.find('&');
  if (amp == std::string::npos)
    return text;

  std::string out;
  out.reserve(text.size());
  size_t copied_to = 0;
  while (amp != std::string::npos) {
    out.append(text, copied_to, amp - copied_to);
    const size_t semicolon = text.find(';', amp + 1);
    size_t resume = amp + 1;
    if (semicolon == std::string::npos) {
      out += '&';
    } else if (append_reference(std::string_view(text).substr(amp + 1, semicolon - amp - 1), out)) {
      resume = semicolon + 1;
    } else {
      out += '&';
    }
    copied_to = resume;
    amp = text.find('&', resume);
  }
  out.append(text, copied_to, std::string::npos);
  return out;
}

// Every attribute is checked, so the last well-formed one with the wanted local name wins,
// whatever its prefix.
std::optional<std::string> attr_by_local_name(const xml::Event& tag, std::string_view local) {
  std::optional<std::string> value;
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (!attribute.malformed() && local_name(attribute.qname) == local)
      value = attr_value(attribute);
  }
  return value;
}

bool is_w_element(std::string_view qname) {
  return qname.empty() || qname.starts_with("w:") || qname.find(':') == std::string_view::npos;
}

bool is_mc_element(std::string_view qname) {
  return qname.size() >= 3 && qname.starts_with("mc:");
}

// Only the first well-formed attribute with local name "val" counts. The four listed spellings
// give false, and any other value, including an empty one, gives true; fallback is used only when
// no such attribute exists.
bool bool_attr(const xml::Event& tag, bool fallback) {
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed() || local_name(attribute.qname) != "val")
      continue;
    const std::string value = attr_value(attribute);
    return !(value == "0" || value == "no" || value == "off" || value == "false");
  }
  return fallback;
}

// Leading "#" characters are dropped and only the first six characters are read, so any extra ones
// are ignored. A "+" in a high position gives that channel just its low digit. Example: "#FF8000"
// gives 255, 128, 0 with alpha 255.
std::optional<model::Color> parse_hex_color(std::string_view text) {
  while (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  if (text.size() < 6)
    return std::nullopt;
  uint8_t channels[3] = {0, 0, 0};
  for (size_t channel_idx = 0; channel_idx < 3; ++channel_idx) {
    const char high = text[channel_idx * 2];
    const char low = text[channel_idx * 2 + 1];
    std::optional<uint8_t> low_digit = hex_digit(low);
    if (!low_digit)
      return std::nullopt;
    if (high == '+') {
      channels[channel_idx] = *low_digit;
      continue;
    }
    std::optional<uint8_t> high_digit = hex_digit(high);
    if (!high_digit)
      return std::nullopt;
    channels[channel_idx] = static_cast<uint8_t>(*high_digit * 16 + *low_digit);
  }
  return model::Color{channels[0], channels[1], channels[2], 255};
}

// The format is chosen from leading signature bytes alone, and the rest of the data is not
// checked. Input that starts with "<?xml" is classed as Svg.
model::ImageFormat guess_image_format(std::span<const std::byte> bytes) {
  using model::ImageFormat;
  if (bytes.size() < 2)
    return ImageFormat::Unknown;
  if (starts_with_bytes(bytes, "\x89PNG"))
    return ImageFormat::Png;
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF"))
    return ImageFormat::Jpeg;
  if (starts_with_bytes(bytes, "GIF8"))
    return ImageFormat::Gif;
  if (starts_with_bytes(bytes, "BM"))
    return ImageFormat::Bmp;
  if (starts_with_bytes(bytes, "II") || starts_with_bytes(bytes, "MM"))
    return ImageFormat::Tiff;
  if (starts_with_bytes(bytes, "<svg"))
    return ImageFormat::Svg;
  if (starts_with_bytes(bytes, "<?xml"))
    return ImageFormat::Svg;
  // The RIFF container counts as WebP only when "WEBP" sits at bytes 8 to 11.
  if (bytes.size() >= 13 && starts_with_bytes(bytes, "RIFF") &&
      std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
    return ImageFormat::WebP;
  }
  return ImageFormat::Unknown;
}

std::optional<uint32_t> parse_decimal_u32(std::string_view text) {
  return parse_digits(text, 10);
}

std::optional<uint8_t> parse_decimal_u8(std::string_view text) {
  std::optional<uint32_t> value = parse_digits(text, 10);
  if (!value || *value > 255)
    return std::nullopt;
  return static_cast<uint8_t>(*value);
}

// Valid bytes are copied in runs starting at clean_from. Each invalid stretch costs one append of
// the run before it plus one U+FFFD, and fully valid input is copied in a single append at the
// end.
void append_utf8_lossy(std::string_view bytes, std::string& out) {
  size_t at = 0;
  size_t clean_from = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    size_t bad_length = 0;
    const size_t length = valid_sequence(bytes, at, bad_length);
    if (length > 0) {
      at += length;
      continue;
    }
    out.append(bytes.substr(clean_from, at - clean_from));
    out.append(kReplacement);
    at += bad_length;
    clean_from = at;
  }
  out.append(bytes.substr(clean_from));
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  append_utf8_lossy(bytes, out);
  return out;
}

}  // namespace kivo::formats::xml_utils
