// Unicode of glyph names (capture_state.hpp): names that stand for several characters, for simple
// fonts without a /ToUnicode map, and the characters of one name. Only plain locals live across
// fz_try here.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "formats/pdf/engine/capture_state.hpp"
#include "model/ascii_case.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Marks a font as looked at: the map set on it holds the names' characters, or nothing.
constexpr char kCheckedName[] = "kivo-glyph-names";

using NameChars = GlyphNameChars;
constexpr std::size_t kMaxChars = kMaxGlyphNameChars;

// The value of at most eight hexadecimal digits, or -1.
long hex_value(std::string_view digits) {
  if (digits.size() > 8)
    return -1;
  long value = 0;
  for (const char c : digits) {
    const int digit = model::hex_digit(c);
    if (digit < 0)
      return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool add_char(NameChars& out, long value) {
  if (value <= 0 || value > 0x10FFFF || !model::is_scalar_value(static_cast<char32_t>(value)) ||
      out.count == kMaxChars)
    return false;
  out.chars[out.count++] = static_cast<int>(value);
  return true;
}

// One component of a glyph name: "uni" and groups of four hexadecimal digits, "u" and four to six,
// or a name of the glyph list.
bool add_component(std::string_view component, NameChars& out) {
  if (component.empty())
    return false;
  if (component.size() > 3 && component.substr(0, 3) == "uni" && (component.size() - 3) % 4 == 0 &&
      std::all_of(component.begin() + 3, component.end(),
                  [](char c) { return model::hex_digit(c) >= 0; })) {
    for (std::size_t at = 3; at < component.size(); at += 4) {
      if (!add_char(out, hex_value(component.substr(at, 4))))
        return false;
    }
    return true;
  }
  if (component.size() >= 5 && component.size() <= 7 && component[0] == 'u') {
    const long value = hex_value(component.substr(1));
    if (value >= 0)
      return add_char(out, value);
  }
  std::array<char, 64> name{};
  if (component.size() >= name.size())
    return false;
  std::memcpy(name.data(), component.data(), component.size());
  const int value = fz_unicode_from_glyph_name_strict(name.data());
  return value != 0xFFFD && add_char(out, value);
}

}  // namespace

GlyphNameChars glyph_name_chars(std::string_view name) noexcept {
  name = name.substr(0, name.find('.'));
  NameChars out;
  while (!name.empty()) {
    const std::size_t cut = name.find('_');
    if (!add_component(name.substr(0, cut), out))
      return {};
    if (cut == std::string_view::npos)
      break;
    name.remove_prefix(cut + 1);
  }
  return out;
}

std::array<const char*, kSimpleFontCodes> difference_names(fz_context* ctx, pdf_obj* differences) {
  std::array<const char*, kSimpleFontCodes> names{};
  const int length = pdf_array_len(ctx, differences);
  int code = 0;
  for (int idx = 0; idx < length; ++idx) {
    pdf_obj* item = pdf_array_get(ctx, differences, idx);
    if (pdf_is_int(ctx, item)) {
      code = pdf_to_int(ctx, item);
    } else if (pdf_is_name(ctx, item)) {
      if (code >= 0 && code < static_cast<int>(kSimpleFontCodes))
        names[static_cast<std::size_t>(code)] = pdf_to_name(ctx, item);
      ++code;
    }
  }
  return names;
}

void add_glyph_name_unicode(fz_context* ctx, pdf_font_desc* font, pdf_obj* font_dict) noexcept {
  if (font == nullptr || font->to_unicode != nullptr || font->cid_to_ucs == nullptr ||
      pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode)) != nullptr)
    return;
  pdf_obj* differences =
      pdf_dict_get(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(Encoding)), PDF_NAME(Differences));
  pdf_cmap* cmap = nullptr;
  fz_var(cmap);
  fz_try(ctx) {
    cmap = pdf_new_cmap(ctx);
    static_assert(sizeof(kCheckedName) <= sizeof(cmap->cmap_name));
    std::memcpy(cmap->cmap_name, kCheckedName, sizeof(kCheckedName));
    pdf_add_codespace(ctx, cmap, 0, 0xFF, 1);
    const std::array<const char*, kSimpleFontCodes> names = difference_names(ctx, differences);
    for (std::size_t code = 0; code < names.size(); ++code) {
      if (names[code] == nullptr)
        continue;
      // Names of one character keep the library's reading.
      NameChars chars = glyph_name_chars(names[code]);
      if (chars.count >= 2)
        pdf_map_one_to_many(ctx, cmap, static_cast<unsigned>(code), chars.chars.data(),
                            chars.count);
    }
    pdf_sort_cmap(ctx, cmap);
    // Codes the map does not hold keep the characters of the library's own table.
    font->to_unicode = cmap;
    cmap = nullptr;
  }
  fz_always(ctx) {
    pdf_drop_cmap(ctx, cmap);
  }
  fz_catch(ctx) {
    // Out of memory: the font keeps the library's characters.
  }
}

}  // namespace kivo::formats::pdf::engine::detail
