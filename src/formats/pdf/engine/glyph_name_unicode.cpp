// Unicode of glyph names (capture_state.hpp): names that stand for several characters or for one
// past the first plane (given by the encoding or by the embedded program's own), and the
// ZapfDingbats font's, for simple fonts without a /ToUnicode map; the characters of one name; and
// a /ToUnicode map's control characters (glyph_name_unicode.hpp). Only plain locals live across
// fz_try here.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "formats/pdf/engine/builtin_fonts.hpp"
#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/glyph_name_unicode.hpp"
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

bool is_read_control(int ch) noexcept {
  const bool white = ch == 0x09 || ch == 0x0A || ch == 0x0D;
  return (ch > 0 && ch < 0x20 && !white) || (ch >= 0x7F && ch <= 0x9F);
}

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

namespace {

bool holds_mark(const pdf_cmap* cmap, const char* mark) {
  for (int depth = 0; cmap != nullptr && depth < 8; ++depth, cmap = cmap->usecmap) {
    if (std::strcmp(cmap->cmap_name, mark) == 0)
      return true;
  }
  return false;
}

// Whether a name is of the "uniXXXX" or "uXXXX[XX]" form (the part before a period).
bool is_code_point_name(std::string_view name) {
  name = name.substr(0, name.find('.'));
  const auto all_hex = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return model::hex_digit(c) >= 0; });
  };
  if (name.size() == 7 && name.substr(0, 3) == "uni")
    return all_hex(name.substr(3));
  return name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && all_hex(name.substr(1));
}

// What a simple font's encoding names, read once.
struct SimpleFontNames {
  std::array<const char*, kSimpleFontCodes> differences{};
  bool dingbats = false;
  FT_Face face = nullptr;  // the embedded program, when it names its glyphs
};

// The embedded program's name of the glyph a code shows, into `name`; false when it has none.
bool program_name_of(fz_context* ctx, const pdf_font_desc* font, const SimpleFontNames& names,
                     std::size_t code, std::array<char, 64>& name) {
  if (names.face == nullptr || font->cid_to_gid == nullptr || code >= font->cid_to_gid_len)
    return false;
  const unsigned gid = font->cid_to_gid[code];
  if (gid == 0)
    return false;
  fz_lock(ctx, FZ_LOCK_FREETYPE);
  const FT_Error error = FT_Get_Glyph_Name(names.face, gid, name.data(), name.size() - 1);
  fz_unlock(ctx, FZ_LOCK_FREETYPE);
  return error == 0 && name[0] != '\0';
}

// The character of a code whose glyph the embedded program's own encoding names by its code point
// ("u1F600", "uni2603"), where the library reads none or the name cut to its last 16 bits; count 0
// otherwise (a name the library read whole, or another glyph than the name's).
GlyphNameChars program_code_point_chars(fz_context* ctx, const pdf_font_desc* font,
                                        const SimpleFontNames& names, std::size_t code) {
  std::array<char, 64> program_name{};
  if (!program_name_of(ctx, font, names, code, program_name) ||
      !is_code_point_name(program_name.data()))
    return {};
  GlyphNameChars chars = glyph_name_chars(program_name.data());
  if (chars.count != 1 || code >= font->cid_to_ucs_len)
    return {};
  const int own = font->cid_to_ucs[code];
  const int named = chars.chars[0];
  const bool cut = named > 0xFFFF && own == (named & 0xFFFF);
  return own == 0 || own == 0xFFFD || cut ? chars : GlyphNameChars{};
}

// What a simple font without /ToUnicode shows for a code, where the library's own reading falls
// short: a name of several characters ("f_i", "uni00660069"), of the "uXXXX" form, or of the
// ZapfDingbats font (its glyph names and built-in encoding); count 0 to keep the library's.
GlyphNameChars code_chars(fz_context* ctx, const pdf_font_desc* font,
                          const SimpleFontNames& names, std::size_t code) {
  std::array<char, 64> program_name{};
  const char* name = names.differences[code];
  if (names.dingbats) {
    // An embedded program's own encoding names its glyphs; else the font's built-in one.
    if (name == nullptr && program_name_of(ctx, font, names, code, program_name))
      name = program_name.data();
    const char32_t ch = name != nullptr ? dingbats_name_unicode(name)
                                        : dingbats_code_unicode(static_cast<unsigned>(code));
    if (ch != 0) {
      GlyphNameChars out;
      out.chars[0] = static_cast<int>(ch);
      out.count = 1;
      return out;
    }
  }
  if (name == nullptr)
    return program_code_point_chars(ctx, font, names, code);
  GlyphNameChars chars = glyph_name_chars(name);
  // Names of one character keep the library's reading, but for the "uXXXX" form.
  return chars.count >= 2 || is_code_point_name(name) ? chars : GlyphNameChars{};
}

// May throw (MuPDF).
SimpleFontNames read_simple_font_names(fz_context* ctx, const pdf_font_desc* font,
                                       pdf_obj* font_dict) {
  SimpleFontNames names;
  pdf_obj* encoding = pdf_dict_get(ctx, font_dict, PDF_NAME(Encoding));
  names.differences = difference_names(ctx, pdf_dict_get(ctx, encoding, PDF_NAME(Differences)));
  names.dingbats =
      is_dingbats_font(pdf_to_name(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(BaseFont))));
  if (font->is_embedded != 0) {
    auto* face = static_cast<FT_Face>(fz_font_ft_face(ctx, font->font));
    if (face != nullptr && FT_HAS_GLYPH_NAMES(face))
      names.face = face;
  }
  return names;
}

// Codes of a simple font whose /ToUnicode map gives a control character (other than a tab or a
// line break): that is no character the page shows, so the code reads as its encoding's glyph
// name gives it, else U+FFFD, which the recovery of unread characters then looks at. The font's
// map is wrapped in one holding those codes, marked as looked at (a map without such codes is
// marked itself), so that the codes are looked at once per font.
// Whether the map gives `code` control characters only.
bool maps_to_control(pdf_cmap* cmap, unsigned code) {
  std::array<int, kMaxGlyphNameChars> ucs{};
  const int count = pdf_lookup_cmap_full(cmap, code, ucs.data());
  return count > 0 && std::all_of(ucs.begin(), ucs.begin() + count, is_read_control);
}

void mend_control_unicode(fz_context* ctx, pdf_font_desc* font) noexcept {
  if (font->to_unicode == nullptr || font->cid_to_ucs == nullptr ||
      font->cid_to_ucs_len < kSimpleFontCodes || holds_mark(font->to_unicode, kControlUnicodeName))
    return;
  bool any = false;
  for (unsigned code = 0; code < kSimpleFontCodes && !any; ++code)
    any = maps_to_control(font->to_unicode, code);
  if (!any) {
    // Nothing to mend: the map itself is marked (it holds no control character whichever font
    // shares it), and the characters are read through it alone.
    static_assert(sizeof(kControlUnicodeName) <= sizeof(font->to_unicode->cmap_name));
    std::memcpy(font->to_unicode->cmap_name, kControlUnicodeName, sizeof(kControlUnicodeName));
    return;
  }
  pdf_cmap* wrapper = nullptr;
  fz_var(wrapper);
  fz_try(ctx) {
    wrapper = pdf_new_cmap(ctx);
    std::memcpy(wrapper->cmap_name, kControlUnicodeName, sizeof(kControlUnicodeName));
    pdf_add_codespace(ctx, wrapper, 0, 0xFF, 1);
    for (unsigned code = 0; code < kSimpleFontCodes; ++code) {
      if (!maps_to_control(font->to_unicode, code))
        continue;
      const int own = font->cid_to_ucs[code];
      const bool readable = own >= 0x20 && own != 0xFFFD && !is_read_control(own);
      pdf_map_range_to_range(ctx, wrapper, code, code, readable ? own : 0xFFFD);
    }
    pdf_sort_cmap(ctx, wrapper);
    pdf_set_usecmap(ctx, wrapper, font->to_unicode);
    pdf_drop_cmap(ctx, font->to_unicode);
    font->to_unicode = wrapper;
    wrapper = nullptr;
  }
  fz_always(ctx) {
    pdf_drop_cmap(ctx, wrapper);
  }
  fz_catch(ctx) {
    // Out of memory: the font keeps its map, looked at again next time.
  }
}

// The control characters a map may give, as closed ranges (a tab and the line breaks excepted).
constexpr std::array<std::array<unsigned, 2>, 4> kControlRanges{
    {{0x01, 0x08}, {0x0B, 0x0C}, {0x0E, 0x1F}, {0x7F, 0x9F}}};

// CIDs of a composite font looked at at most: one range of a map gives at most 61 control
// characters, and a hostile map of many ranges must not make the walk unbounded.
constexpr std::size_t kMaxControlCids = 0x10000;

// Adds to `cids` the CIDs low..high of a range mapped from `out` on whose characters are control
// characters, within the bound.
void add_control_cids(unsigned low, unsigned high, unsigned out, std::vector<unsigned>& cids) {
  if (high < low || low > 0xFFFF)
    return;
  high = std::min(high, 0xFFFFU);
  for (const auto& [first, last] : kControlRanges) {
    const unsigned top = out + (high - low);
    if (top < out || top < first || out > last)
      continue;
    const unsigned from = std::max(first, out);
    const unsigned to = std::min(last, top);
    for (unsigned ch = from; ch <= to && cids.size() < kMaxControlCids; ++ch)
      cids.push_back(low + (ch - out));
  }
}

}  // namespace

std::vector<unsigned> control_mapped_cids(pdf_cmap* to_unicode) {
  std::vector<unsigned> cids;
  const pdf_cmap* cmap = to_unicode;
  for (int depth = 0; cmap != nullptr && depth < 8; ++depth, cmap = cmap->usecmap) {
    for (int idx = 0; idx < cmap->rlen; ++idx)
      add_control_cids(cmap->ranges[idx].low, cmap->ranges[idx].high, cmap->ranges[idx].out, cids);
    for (int idx = 0; idx < cmap->xlen; ++idx)
      add_control_cids(cmap->xranges[idx].low, cmap->xranges[idx].high, cmap->xranges[idx].out,
                       cids);
    for (int idx = 0; idx < cmap->mlen && cids.size() < kMaxControlCids; ++idx) {
      if (cmap->mranges[idx].low <= 0xFFFF)
        cids.push_back(cmap->mranges[idx].low);
    }
  }
  std::sort(cids.begin(), cids.end());
  cids.erase(std::unique(cids.begin(), cids.end()), cids.end());
  std::erase_if(cids, [&](unsigned cid) { return !maps_to_control(to_unicode, cid); });
  return cids;
}

void add_glyph_name_unicode(fz_context* ctx, pdf_font_desc* font, pdf_obj* font_dict) noexcept {
  // A composite font's CIDs mapped to control characters are looked at by recover_unicode.
  if (font == nullptr || font->cid_to_ucs == nullptr ||
      pdf_name_eq(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(Subtype)), PDF_NAME(Type0)))
    return;
  if (pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode)) != nullptr) {
    mend_control_unicode(ctx, font);
    return;
  }
  if (font->to_unicode != nullptr)
    return;
  pdf_cmap* cmap = nullptr;
  fz_var(cmap);
  fz_try(ctx) {
    cmap = pdf_new_cmap(ctx);
    static_assert(sizeof(kCheckedName) <= sizeof(cmap->cmap_name));
    std::memcpy(cmap->cmap_name, kCheckedName, sizeof(kCheckedName));
    pdf_add_codespace(ctx, cmap, 0, 0xFF, 1);
    const SimpleFontNames names = read_simple_font_names(ctx, font, font_dict);
    for (std::size_t code = 0; code < kSimpleFontCodes; ++code) {
      GlyphNameChars chars = code_chars(ctx, font, names, code);
      if (chars.count == 1)
        pdf_map_range_to_range(ctx, cmap, static_cast<unsigned>(code), static_cast<unsigned>(code),
                               chars.chars[0]);
      else if (chars.count >= 2)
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
