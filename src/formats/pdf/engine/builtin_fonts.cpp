// The built-in font table the PDF library falls back on for fonts a file does not embed.
//
// MuPDF's own table links about 60 MB of fonts (CJK, Noto for every script, emoji) that only
// drawing needs. Extraction needs a font object for every font a page names, for its metrics and
// its encoding, but never its glyph shapes beyond the standard fourteen. These definitions take
// the place of the library's table at link time (engine_linked_fonts() below keeps this object in
// every link), so only the fourteen standard fonts (about 760 KB) are linked:
// - the standard fourteen names and their family names resolve as the library's table does;
// - a CJK request gets the sans-serif standard font: the text still decodes through the file's
//   CID ordering and its widths through /W; only glyph shapes (never used) differ;
// - script, symbol, music, math and emoji fallbacks are absent, as in the library's own small
//   builds.

#include "formats/pdf/engine/builtin_fonts.hpp"

#include <cstddef>
#include <string>

extern "C" {
#include <mupdf/fitz.h>
}

// The library's lookup functions below are those of its 1.21 series; other versions declare
// others, and there the library's own table stays.
#if FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21
#define KIVO_OWN_FONT_TABLE 1
#else
#define KIVO_OWN_FONT_TABLE 0
#endif

#if KIVO_OWN_FONT_TABLE

#include <iterator>
#include <string_view>

// Font programs linked from the library's resource objects (start and end of each blob).
#define KIVO_URW_FONT(name)                                                    \
  extern "C" const unsigned char _binary_resources_fonts_urw_##name##_start[]; \
  extern "C" const unsigned char _binary_resources_fonts_urw_##name##_end[];
KIVO_URW_FONT(NimbusMonoPS_Regular_cff)
KIVO_URW_FONT(NimbusMonoPS_Italic_cff)
KIVO_URW_FONT(NimbusMonoPS_Bold_cff)
KIVO_URW_FONT(NimbusMonoPS_BoldItalic_cff)
KIVO_URW_FONT(NimbusSans_Regular_cff)
KIVO_URW_FONT(NimbusSans_Italic_cff)
KIVO_URW_FONT(NimbusSans_Bold_cff)
KIVO_URW_FONT(NimbusSans_BoldItalic_cff)
KIVO_URW_FONT(NimbusRoman_Regular_cff)
KIVO_URW_FONT(NimbusRoman_Italic_cff)
KIVO_URW_FONT(NimbusRoman_Bold_cff)
KIVO_URW_FONT(NimbusRoman_BoldItalic_cff)
KIVO_URW_FONT(StandardSymbolsPS_cff)
KIVO_URW_FONT(Dingbats_cff)
#undef KIVO_URW_FONT
extern "C" const unsigned char _binary_resources_fonts_droid_DroidSansFallback_ttf_start[];
extern "C" const unsigned char _binary_resources_fonts_droid_DroidSansFallback_ttf_end[];

namespace kivo::formats::pdf::engine {
namespace {

enum Style : int { kRegular = 0, kBold = 1, kItalic = 2 };

struct FontBlob {
  const unsigned char* start;
  const unsigned char* end;
};

#define KIVO_BLOB(name)                                                                  \
  FontBlob {                                                                             \
    _binary_resources_fonts_urw_##name##_start, _binary_resources_fonts_urw_##name##_end \
  }

// One family: its four styles, indexed by Style bits (Symbol and Dingbats have one style).
struct Family {
  std::string_view names[4];  // the family name first, then aliases; empty entries end the list
  FontBlob styles[4];
  bool single_style;
};

const Family kFamilies[] = {
    {{"Courier", "Nimbus Mono"},
     {KIVO_BLOB(NimbusMonoPS_Regular_cff), KIVO_BLOB(NimbusMonoPS_Bold_cff),
      KIVO_BLOB(NimbusMonoPS_Italic_cff), KIVO_BLOB(NimbusMonoPS_BoldItalic_cff)},
     false},
    {{"Helvetica", "Arial", "Nimbus Sans"},
     {KIVO_BLOB(NimbusSans_Regular_cff), KIVO_BLOB(NimbusSans_Bold_cff),
      KIVO_BLOB(NimbusSans_Italic_cff), KIVO_BLOB(NimbusSans_BoldItalic_cff)},
     false},
    {{"Times", "Times Roman", "Times New Roman", "Nimbus Roman"},
     {KIVO_BLOB(NimbusRoman_Regular_cff), KIVO_BLOB(NimbusRoman_Bold_cff),
      KIVO_BLOB(NimbusRoman_Italic_cff), KIVO_BLOB(NimbusRoman_BoldItalic_cff)},
     false},
    {{"Symbol", "Standard Symbols PS"}, {KIVO_BLOB(StandardSymbolsPS_cff)}, true},
    {{"ZapfDingbats", "Dingbats"}, {KIVO_BLOB(Dingbats_cff)}, true},
};
#undef KIVO_BLOB

constexpr int kCourier = 0;
constexpr int kHelvetica = 1;
constexpr int kTimes = 2;
constexpr int kSymbol = 3;
constexpr int kDingbats = 4;

const unsigned char* blob_of(int family_idx, int style, int* size) {
  const Family& family = kFamilies[family_idx];
  if (family.single_style && style != kRegular)
    return *size = 0, nullptr;
  const FontBlob& blob = family.styles[style & 3];
  *size = static_cast<int>(blob.end - blob.start);
  return blob.start;
}

bool ascii_iequal(std::string_view lhs, std::string_view rhs) {
  if (lhs.size() != rhs.size())
    return false;
  for (std::size_t idx = 0; idx < lhs.size(); ++idx) {
    char left = lhs[idx];
    char right = rhs[idx];
    if (left >= 'A' && left <= 'Z')
      left = static_cast<char>(left - 'A' + 'a');
    if (right >= 'A' && right <= 'Z')
      right = static_cast<char>(right - 'A' + 'a');
    if (left != right)
      return false;
  }
  return true;
}

struct Base14Name {
  std::string_view name;
  int family_idx;
  int style;
};

const Base14Name kBase14[] = {
    {"Courier", kCourier, kRegular},       {"Courier-Oblique", kCourier, kItalic},
    {"Courier-Bold", kCourier, kBold},     {"Courier-BoldOblique", kCourier, kBold | kItalic},
    {"Helvetica", kHelvetica, kRegular},   {"Helvetica-Oblique", kHelvetica, kItalic},
    {"Helvetica-Bold", kHelvetica, kBold}, {"Helvetica-BoldOblique", kHelvetica, kBold | kItalic},
    {"Times-Roman", kTimes, kRegular},     {"Times-Italic", kTimes, kItalic},
    {"Times-Bold", kTimes, kBold},         {"Times-BoldItalic", kTimes, kBold | kItalic},
    {"Symbol", kSymbol, kRegular},         {"ZapfDingbats", kDingbats, kRegular},
};

const unsigned char* absent(int* size) {
  if (size != nullptr)
    *size = 0;
  return nullptr;
}

}  // namespace

}  // namespace kivo::formats::pdf::engine

using kivo::formats::pdf::engine::ascii_iequal;
using kivo::formats::pdf::engine::blob_of;
using kivo::formats::pdf::engine::kBase14;
using kivo::formats::pdf::engine::kFamilies;

extern "C" {

// The standard fourteen names must match exactly (as the PDF format defines them).
const unsigned char* fz_lookup_base14_font(fz_context* /*ctx*/, const char* name, int* size) {
  const std::string_view wanted = name != nullptr ? name : "";
  for (const auto& entry : kBase14) {
    if (entry.name == wanted)
      return blob_of(entry.family_idx, entry.style, size);
  }
  return *size = 0, nullptr;
}

// A family by name (ASCII case ignored) with the asked style.
const unsigned char* fz_lookup_builtin_font(fz_context* /*ctx*/, const char* name, int is_bold,
                                            int is_italic, int* size) {
  const std::string_view wanted = name != nullptr ? name : "";
  const int style = (is_bold ? 1 : 0) | (is_italic ? 2 : 0);
  for (int family_idx = 0; family_idx < static_cast<int>(std::size(kFamilies)); ++family_idx) {
    for (std::string_view family_name : kFamilies[family_idx].names) {
      if (!family_name.empty() && ascii_iequal(family_name, wanted))
        return blob_of(family_idx, style, size);
    }
  }
  return *size = 0, nullptr;
}

const unsigned char* fz_lookup_cjk_font(fz_context* /*ctx*/, int /*ordering*/, int* size,
                                        int* subfont) {
  if (subfont != nullptr)
    *subfont = 0;
  *size = static_cast<int>(_binary_resources_fonts_droid_DroidSansFallback_ttf_end -
                           _binary_resources_fonts_droid_DroidSansFallback_ttf_start);
  return _binary_resources_fonts_droid_DroidSansFallback_ttf_start;
}

const unsigned char* fz_lookup_cjk_font_by_language(fz_context* ctx, const char* /*lang*/,
                                                    int* size, int* subfont) {
  return fz_lookup_cjk_font(ctx, FZ_ADOBE_GB, size, subfont);
}

int fz_lookup_cjk_ordering_by_language(const char* name) {
  const std::string_view lang = name != nullptr ? name : "";
  if (lang == "zh-Hant" || lang == "zh-TW" || lang == "zh-HK")
    return FZ_ADOBE_CNS;
  if (lang == "zh-Hans" || lang == "zh-CN")
    return FZ_ADOBE_GB;
  if (lang == "ja")
    return FZ_ADOBE_JAPAN;
  if (lang == "ko")
    return FZ_ADOBE_KOREA;
  return -1;
}

const unsigned char* fz_lookup_noto_font(fz_context* /*ctx*/, int /*script*/, int /*lang*/,
                                         int* size, int* subfont) {
  if (subfont != nullptr)
    *subfont = 0;
  return kivo::formats::pdf::engine::absent(size);
}

const unsigned char* fz_lookup_noto_math_font(fz_context* /*ctx*/, int* size) {
  return kivo::formats::pdf::engine::absent(size);
}

const unsigned char* fz_lookup_noto_music_font(fz_context* /*ctx*/, int* size) {
  return kivo::formats::pdf::engine::absent(size);
}

const unsigned char* fz_lookup_noto_symbol1_font(fz_context* /*ctx*/, int* size) {
  return kivo::formats::pdf::engine::absent(size);
}

const unsigned char* fz_lookup_noto_symbol2_font(fz_context* /*ctx*/, int* size) {
  return kivo::formats::pdf::engine::absent(size);
}

const unsigned char* fz_lookup_noto_emoji_font(fz_context* /*ctx*/, int* size) {
  return kivo::formats::pdf::engine::absent(size);
}

}  // extern "C"

#endif  // KIVO_OWN_FONT_TABLE

namespace kivo::formats::pdf::engine {

bool engine_linked_fonts() {
  return KIVO_OWN_FONT_TABLE != 0;
}

bool is_builtin_font_program(const unsigned char* data, std::size_t size) noexcept {
#if KIVO_OWN_FONT_TABLE
  for (const Family& family : kFamilies) {
    for (const FontBlob& blob : family.styles) {
      if (blob.start != nullptr && blob.start == data &&
          static_cast<std::size_t>(blob.end - blob.start) == size)
        return true;
    }
  }
#else
  static_cast<void>(data);
  static_cast<void>(size);
#endif
  return false;
}

namespace {

// The ZapfDingbats font's built-in encoding: the number of each code's glyph name ("a" and that
// number), 0 where it has none (code 32 is its space).
// clang-format off
constexpr unsigned char kDingbatsNames[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 2, 202, 3, 4, 5, 119, 118, 117, 11, 12, 13, 14, 15, 16,
    105, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 6, 7, 8,
    9, 10, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
    43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74,
    203, 75, 204, 76, 77, 78, 79, 81, 82, 83, 84, 97, 98, 99, 100, 0,
    89, 90, 93, 94, 91, 92, 205, 85, 206, 86, 87, 88, 95, 96, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 101, 102, 103, 104, 106, 107, 108, 112, 111, 110, 109, 120, 121, 122, 123,
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
    140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155,
    156, 157, 158, 159, 160, 161, 163, 164, 196, 165, 192, 166, 167, 168, 169, 170,
    171, 172, 173, 162, 174, 175, 176, 177, 178, 179, 193, 180, 199, 181, 200, 182,
    0, 201, 183, 184, 197, 185, 194, 198, 186, 195, 187, 188, 189, 190, 191, 0,
};
// clang-format on

// Codes of the built-in encoding whose characters stand apart from the Dingbats block, which
// leaves their places empty: telephone, pointing hands, star, circle, square, triangles, diamond,
// half circle, card suits, circled digits and three arrows.
struct DingbatOutside {
  unsigned char code;
  char32_t unicode;
};
constexpr DingbatOutside kOutsideBlock[] = {
    {0x25, U'\u260E'}, {0x2A, U'\u261B'}, {0x2B, U'\u261E'}, {0x48, U'\u2605'}, {0x6C, U'\u25CF'},
    {0x6E, U'\u25A0'}, {0x73, U'\u25B2'}, {0x74, U'\u25BC'}, {0x75, U'\u25C6'}, {0x77, U'\u25D7'},
    {0xA8, U'\u2663'}, {0xA9, U'\u2666'}, {0xAA, U'\u2665'}, {0xAB, U'\u2660'}, {0xD5, U'\u2192'},
    {0xD6, U'\u2194'}, {0xD7, U'\u2195'},
};

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_dingbats_font(std::string_view base_name) noexcept {
  if (const std::size_t plus = base_name.find('+'); plus != std::string_view::npos)
    base_name.remove_prefix(plus + 1);
  std::string folded;
  try {
    for (const char c : base_name) {
      if (c != ' ' && c != '-' && c != '_')
        folded.push_back(ascii_lower(c));
    }
  } catch (...) {
    return false;
  }
  return folded == "zapfdingbats" || folded == "itczapfdingbats" || folded == "dingbats" ||
         folded == "zapfdingbatsitc";
}

char32_t dingbats_code_unicode(unsigned code) noexcept {
  if (code == 0x20)
    return U' ';
  if (code >= 256 || kDingbatsNames[code] == 0)
    return 0;
  for (const DingbatOutside& outside : kOutsideBlock) {
    if (outside.code == code)
      return outside.unicode;
  }
  if (code >= 0xAC && code <= 0xB5)  // circled digits one to ten
    return static_cast<char32_t>(0x2460 + code - 0xAC);
  if (code < 0x7F)
    return static_cast<char32_t>(0x2700 + code - 0x20);
  if (code < 0xA0)  // the parenthesis ornaments
    return static_cast<char32_t>(0x2768 + code - 0x80);
  return static_cast<char32_t>(0x2700 + code - 0x40);
}

char32_t dingbats_name_unicode(std::string_view name) noexcept {
  if (name == "space")
    return U' ';
  if (name.size() < 2 || name.size() > 4 || name[0] != 'a' || name[1] == '0')
    return 0;
  unsigned number = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9')
      return 0;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  for (unsigned code = 0; code < 256; ++code) {
    if (kDingbatsNames[code] == number && number != 0)
      return dingbats_code_unicode(code);
  }
  return 0;
}

}  // namespace kivo::formats::pdf::engine
