#include "formats/pdf/engine/builtin_fonts.hpp"

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <mupdf/fitz.h>
}

namespace kivo::formats::pdf::engine {
namespace {

TEST(BuiltinFonts, StandardFourteenResolveAndOthersDoNot) {
  struct Case {
    const char* name;
    bool found;
  };
  const Case kCases[] = {
      {"Courier", true},        {"Courier-Oblique", true},
      {"Courier-Bold", true},   {"Courier-BoldOblique", true},
      {"Helvetica", true},      {"Helvetica-Oblique", true},
      {"Helvetica-Bold", true}, {"Helvetica-BoldOblique", true},
      {"Times-Roman", true},    {"Times-Italic", true},
      {"Times-Bold", true},     {"Times-BoldItalic", true},
      {"Symbol", true},         {"ZapfDingbats", true},
      {"helvetica", false},     {"Arial", false},
      {"Times", false},         {"", false},
  };
  for (const Case& c : kCases) {
    int size = -1;
    const unsigned char* data = fz_lookup_base14_font(nullptr, c.name, &size);
    EXPECT_EQ(data != nullptr, c.found) << "for " << c.name;
    EXPECT_EQ(size > 0, c.found) << "for " << c.name;
  }
}

TEST(BuiltinFonts, FamiliesResolveByNameAndStyle) {
  int regular = 0;
  int bold_italic = 0;
  const unsigned char* arial = fz_lookup_builtin_font(nullptr, "arial", 0, 0, &regular);
  const unsigned char* helvetica = fz_lookup_base14_font(nullptr, "Helvetica", &regular);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial, helvetica);
  const unsigned char* times_bi =
      fz_lookup_builtin_font(nullptr, "Times New Roman", 1, 1, &bold_italic);
  EXPECT_EQ(times_bi, fz_lookup_base14_font(nullptr, "Times-BoldItalic", &bold_italic));
  int size = -1;
  EXPECT_EQ(fz_lookup_builtin_font(nullptr, "Symbol", 1, 0, &size), nullptr);
  EXPECT_EQ(fz_lookup_builtin_font(nullptr, "Comic Sans", 0, 0, &size), nullptr);
  EXPECT_EQ(size, 0);
}

// A file that names a CJK font without embedding it still gets a font object (its text decodes
// through the CID ordering), so the CJK lookup must never come back empty.
TEST(BuiltinFonts, CjkLookupAlwaysHasAFont) {
  if (!engine_linked_fonts())
    GTEST_SKIP() << "the PDF library's own font table is linked";
  for (int ordering : {FZ_ADOBE_CNS, FZ_ADOBE_GB, FZ_ADOBE_JAPAN, FZ_ADOBE_KOREA}) {
    int size = 0;
    int subfont = -1;
    EXPECT_NE(fz_lookup_cjk_font(nullptr, ordering, &size, &subfont), nullptr) << ordering;
    EXPECT_GT(size, 1 << 20) << ordering;
    EXPECT_EQ(subfont, 0) << ordering;
  }
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("zh-TW"), FZ_ADOBE_CNS);
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("ja"), FZ_ADOBE_JAPAN);
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("fr"), -1);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
