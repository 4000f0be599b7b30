/*
 * Replaces "_xHHHH_" escapes with their characters in UTF-8. Each escape yields one UTF-16 unit,
 * and a high surrogate joined by an escaped low one becomes one code point. A zero unit is
 * dropped, and anything that is not a complete escape is copied unchanged.
 */
#include "formats/xlsx/xstring.hpp"

#include <optional>
#include <string_view>

#include "model/ascii_case.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::xlsx {
namespace {

constexpr std::size_t kEscapeLength = 7;  // "_x" + four digits + "_"

// The UTF-16 unit of an escape starting at `at`, or none when no escape starts there.
std::optional<char16_t> escape_at(std::string_view text, std::size_t at) {
  // The length test comes first, so reading at + 6 stays inside the text.
  if (text.size() - at < kEscapeLength || text[at] != '_' || text[at + 1] != 'x' ||
      text[at + 6] != '_')
    return std::nullopt;
  unsigned unit = 0;
  for (std::size_t pos = at + 2; pos < at + 6; ++pos) {
    const int digit = model::hex_digit(text[pos]);
    if (digit < 0)
      return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<char16_t>(unit);
}

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string decode_xstring_escapes(std::string text) {
  if (text.find("_x") == std::string::npos)
    return text;
  std::string out;
  out.reserve(text.size());
  const std::string_view view(text);
  std::size_t pos = 0;
  while (pos < view.size()) {
    const std::optional<char16_t> unit = view[pos] == '_' ? escape_at(view, pos) : std::nullopt;
    if (!unit) {
      out += view[pos++];
      continue;
    }
    // Scanning resumes after the escape, so "_x005F_x0041_" gives "_" followed by the literal
    // "x0041_".
    pos += kEscapeLength;
    if (is_high_surrogate(*unit)) {
      const std::optional<char16_t> low = escape_at(view, pos);
      if (low && is_low_surrogate(*low)) {
        pos += kEscapeLength;
        // Example: _xD83D_ then _xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        model::append_utf8(out, 0x10000 + ((static_cast<char32_t>(*unit) - 0xD800) << 10) +
                                    (static_cast<char32_t>(*low) - 0xDC00));
        continue;
      }
    }
    if (*unit != 0)
      model::append_utf8(out, *unit);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

}  // namespace kivo::formats::xlsx
