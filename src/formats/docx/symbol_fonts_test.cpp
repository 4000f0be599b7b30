/*
 * Checks symbol_text against a table of font, code and expected UTF-8 text, with each case
 * labelled so that a failure names it. The cases cover the Symbol and Wingdings tables and font
 * names written in another case. They also cover codes without the private-area offset, another
 * font's Latin-1 reading, plain Unicode codes, and inputs that give empty text.
 */
#include "formats/docx/symbol_fonts.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::docx {
namespace {

TEST(DocxSymbolFonts, CodesBecomeTheCharactersTheirFontShows) {
  const struct {
    const char* name;
    const char* font;
    const char* code;
    const char* want;
  } cases[] = {
      {"Symbol logical or", "Symbol", "F0DA", "\u2228"},
      {"Symbol Greek alpha", "Symbol", "F061", "\u03b1"},
      {"Symbol right arrow, font name in any case", "SYMBOL", "f0ae", "\u2192"},
      {"Symbol byte without the private-area offset", "Symbol", "B7", "\u2022"},
      {"Wingdings check mark", "Wingdings", "F0FC", "\u2713"},
      {"Wingdings ballot box with check", "Wingdings", "F0FE", "\u2611"},
      {"Wingdings byte without an equivalent keeps its private code", "Wingdings", "F0FF",
       "\uf0ff"},
      {"another font's private code is its Latin-1 byte", "Arial", "F0E9", "\u00e9"},
      {"a code outside the private area is the character itself", "Arial", "2264", "\u2264"},
      {"not hexadecimal", "Symbol", "F0ZZ", ""},
      {"empty code", "Symbol", "", ""},
      {"a control byte", "Arial", "F009", ""},
      {"a surrogate", "Arial", "D800", ""},
      {"beyond Unicode", "Arial", "110000", ""},
  };
  // The streamed case name is appended to the failure message of that case.
  for (const auto& c : cases)
    EXPECT_EQ(symbol_text(c.font, c.code), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::formats::docx
