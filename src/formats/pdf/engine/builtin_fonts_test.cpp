/*
 * Checks the font tables through the PDF library's lookup calls and the engine's ZapfDingbats
 * helpers. Standard font names must resolve exactly, family lookups by name and style must land on
 * the same program as their standard font, and every CJK ordering must yield a font. Dingbats
 * codes and glyph names must map to their chart characters. The CJK test runs only when the
 * engine's table is linked.
 */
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
  // Names match exactly: lowercase "helvetica", the family "Times" and the empty name all miss.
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
    // Starting at -1 means a lookup that reports no size cannot pass as found.
    int size = -1;
    const unsigned char* data = fz_lookup_base14_font(nullptr, c.name, &size);
    EXPECT_EQ(data != nullptr, c.found) << "for " << c.name;
    EXPECT_EQ(size > 0, c.found) << "for " << c.name;
  }
}

TEST(BuiltinFonts, FamiliesResolveByNameAndStyle) {
  int regular = 0;
  int bold_italic = 0;
  // Equal pointers show that "arial" and "Helvetica" share one linked program rather than equal
  // copies.
  const unsigned char* arial = fz_lookup_builtin_font(nullptr, "arial", 0, 0, &regular);
  const unsigned char* helvetica = fz_lookup_base14_font(nullptr, "Helvetica", &regular);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial, helvetica);
  const unsigned char* times_bi =
      fz_lookup_builtin_font(nullptr, "Times New Roman", 1, 1, &bold_italic);
  EXPECT_EQ(times_bi, fz_lookup_base14_font(nullptr, "Times-BoldItalic", &bold_italic));
  int size = -1;
  // Symbol exists only upright, so asking for it bold finds nothing.
  EXPECT_EQ(fz_lookup_builtin_font(nullptr, "Symbol", 1, 0, &size), nullptr);
  EXPECT_EQ(fz_lookup_builtin_font(nullptr, "Comic Sans", 0, 0, &size), nullptr);
  // The size began at -1 and ends at 0, so a failed lookup writes a zero size.
  EXPECT_EQ(size, 0);
}

// A file that names a CJK font without embedding it still gets a font object (its text decodes
// through the CID ordering), so the CJK lookup must never come back empty.
TEST(BuiltinFonts, CjkLookupAlwaysHasAFont) {
  if (!engine_linked_fonts())
    GTEST_SKIP() << "the PDF library's own font table is linked";
  // Each ordering must give a program over 1 MiB as subfont 0, so text naming an unembedded CJK
  // font always has glyphs.
  for (int ordering : {FZ_ADOBE_CNS, FZ_ADOBE_GB, FZ_ADOBE_JAPAN, FZ_ADOBE_KOREA}) {
    int size = 0;
    int subfont = -1;
    EXPECT_NE(fz_lookup_cjk_font(nullptr, ordering, &size, &subfont), nullptr) << ordering;
    EXPECT_GT(size, 1 << 20) << ordering;
    EXPECT_EQ(subfont, 0) << ordering;
  }
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("zh-TW"), FZ_ADOBE_CNS);
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("ja"), FZ_ADOBE_JAPAN);
  // A language with no CJK ordering gives -1, not a default ordering.
  EXPECT_EQ(fz_lookup_cjk_ordering_by_language("fr"), -1);
}

// The ZapfDingbats font's codes and glyph names read as the characters its chart shows, never as
// the ASCII letters of the same codes; the symbols Unicode keeps outside the Dingbats block too.
TEST(BuiltinFonts, DingbatsReadAsTheirSymbols) {
  struct Code {
    unsigned code;
    char32_t want;
  };
  // Codes outside the chart give 0: 0x1F, 0x7F, the gaps 0x8E, 0xA0 and 0xF0, 0xFF, and 300, which
  // is beyond a byte.
  const Code kCodes[] = {
      {0x20, U' '},      {0x21, U'\u2701'}, {0x23, U'\u2703'}, {0x25, U'\u260E'}, {0x2A, U'\u261B'},
      {0x33, U'\u2713'}, {0x41, U'\u2721'}, {0x48, U'\u2605'}, {0x6C, U'\u25CF'}, {0x6E, U'\u25A0'},
      {0x73, U'\u25B2'}, {0x77, U'\u25D7'}, {0x7E, U'\u275E'}, {0x80, U'\u2768'}, {0x8D, U'\u2775'},
      {0xA1, U'\u2761'}, {0xA8, U'\u2663'}, {0xAB, U'\u2660'}, {0xAC, U'\u2460'}, {0xB5, U'\u2469'},
      {0xB6, U'\u2776'}, {0xD4, U'\u2794'}, {0xD5, U'\u2192'}, {0xD7, U'\u2195'}, {0xD8, U'\u2798'},
      {0xEF, U'\u27AF'}, {0xF1, U'\u27B1'}, {0xFE, U'\u27BE'}, {0x1F, 0},        {0x7F, 0},
      {0x8E, 0},         {0xA0, 0},         {0xF0, 0},         {0xFF, 0},         {300, 0},
  };
  for (const Code& c : kCodes)
    EXPECT_EQ(dingbats_code_unicode(c.code), c.want) << std::hex << c.code;

  struct Name {
    const char* name;
    char32_t want;
  };
  // Glyph names are not sequential: a202 reads U+2703, as code 0x23 does. A leading zero, an
  // uppercase letter, trailing text, a0, a80 and a207 are all rejected.
  const Name kNames[] = {
      {"a1", U'\u2701'},   {"a20", U'\u2714'},  {"a71", U'\u25CF'}, {"a12", U'\u261E'},
      {"a120", U'\u2460'}, {"a191", U'\u27BE'}, {"a206", U'\u2770'}, {"a202", U'\u2703'},
      {"space", U' '},     {"a0", 0},           {"a80", 0},          {"a207", 0},
      {"a01", 0},          {"A1", 0},           {"a", 0},            {"bullet", 0},
      {"a1x", 0},          {"a1000", 0},
  };
  for (const Name& c : kNames)
    EXPECT_EQ(dingbats_name_unicode(c.name), c.want) << c.name;

  for (const char* name : {"ZapfDingbats", "ABCDEF+ZapfDingbats", "ITC Zapf Dingbats", "Dingbats",
                           "zapfdingbats"})
    EXPECT_TRUE(is_dingbats_font(name)) << name;
  // A style suffix is not ignored, so "Dingbats-Bold" is not the font; neither is the similar
  // "ZapfChancery".
  for (const char* name : {"Helvetica", "Wingdings", "ZapfChancery", "", "Dingbats-Bold"})
    EXPECT_FALSE(is_dingbats_font(name)) << name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
