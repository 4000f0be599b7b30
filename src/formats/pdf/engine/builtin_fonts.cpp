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

}  // namespace kivo::formats::pdf::engine
