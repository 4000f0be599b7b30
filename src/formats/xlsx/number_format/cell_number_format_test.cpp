// Classification of format codes into cell classes, and the built-in format table.
#include "formats/xlsx/number_format/cell_number_format.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/xlsx/number_format/builtin_formats.hpp"

namespace kivo::formats::xlsx::number_format::legacy {
namespace {

using Kind = CellNumberFormat::Kind;

// Builds an expected value by position; arguments left out keep the struct's defaults, so
// make(Kind::General) equals a default-constructed CellNumberFormat.
CellNumberFormat make(Kind kind, bool thousands = false, std::uint8_t decimals = 0,
                      std::string prefix = {}, std::string suffix = {},
                      bool negative_paren = false) {
  CellNumberFormat format;
  format.kind = kind;
  format.thousands = thousands;
  format.decimals = decimals;
  format.prefix = std::move(prefix);
  format.suffix = std::move(suffix);
  format.negative_paren = negative_paren;
  return format;
}

// Runs each reserved code through the classifier, so a change to either the table or the rules
// shows here. Ids 37 and 39 come out as Number without negative_paren, since only Currency keeps
// that flag. Id 11, "0.00E+00", counts 2 decimals because the run after '.' stops at 'E'.
TEST(CellNumberFormat, BuiltinCodesClassify) {
  const struct {
    std::uint32_t id;
    CellNumberFormat want;
  } cases[] = {
      {0, make(Kind::General)},
      {1, make(Kind::Number)},
      {2, make(Kind::Number, false, 2)},
      {3, make(Kind::Number, true)},
      {4, make(Kind::Number, true, 2)},
      {9, make(Kind::Percent)},
      {10, make(Kind::Percent, false, 2)},
      {11, make(Kind::Number, false, 2)},
      {12, make(Kind::Number)},
      {13, make(Kind::Number)},
      {37, make(Kind::Number, true)},
      {39, make(Kind::Number, true, 2)},
      {48, make(Kind::Number, false, 1)},
      {49, make(Kind::Text)},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> code = builtin_num_fmt_code(c.id);
    // ASSERT ends the test before *code is read when an id is missing from the table.
    ASSERT_TRUE(code.has_value()) << "id " << c.id;
    EXPECT_EQ(parse_excel_number_format(*code), c.want) << "id " << c.id << " code " << *code;
  }
  // Only the kind is checked for these ids; the layout fields of a date-time result are not
  // asserted.
  for (std::uint32_t id : {14U, 15U, 16U, 17U, 18U, 19U, 20U, 21U, 22U, 38U, 40U, 45U, 46U, 47U}) {
    EXPECT_EQ(parse_excel_number_format(*builtin_num_fmt_code(id)).kind, Kind::DateTime)
        << "id " << id;
  }
}

TEST(CellNumberFormat, BuiltinTable) {
  EXPECT_EQ(builtin_num_fmt_code(0), "General");
  EXPECT_EQ(builtin_num_fmt_code(13), "# ?\?/?\?");
  EXPECT_EQ(builtin_num_fmt_code(37), "#,##0 ;(#,##0)");
  EXPECT_EQ(builtin_num_fmt_code(47), "mmss.0");
  EXPECT_EQ(builtin_num_fmt_code(49), "@");
  // Ids on both sides of each gap in the table, one past 49, and the largest uint32_t must all
  // find nothing.
  for (std::uint32_t id : {5U, 8U, 23U, 36U, 41U, 44U, 50U, 164U, 0xFFFFFFFFU}) {
    EXPECT_FALSE(builtin_num_fmt_code(id).has_value()) << "id " << id;
  }
}

// Each case compares the whole struct, so affixes, decimals and flags must match as well. In "0
// \"days\"" the quoted letters never reach the skeleton, so the code is no date, and the quoted
// text becomes the Currency suffix "days".
TEST(CellNumberFormat, Classification) {
  const struct {
    const char* name;
    std::string code;
    CellNumberFormat want;
  } cases[] = {
      {"empty", "", make(Kind::General)},
      {"blanks only", "  \t ", make(Kind::General)},
      {"upper-case General", "GENERAL", make(Kind::General)},
      {"General framed by blanks", "  General ", make(Kind::General)},
      {"double at sign", "@@", make(Kind::General)},
      {"fraction without 0 or #", "?/?", make(Kind::General)},
      // A date or time token written in letters only makes a date-time code.
      {"month name", "mmmm", make(Kind::DateTime)},
      {"month initial", "mmmmm", make(Kind::DateTime)},
      {"month initial after a locale tag, before a text section", "[$-409]mmmmm;@",
       make(Kind::DateTime)},
      {"half-day letter", "A/P", make(Kind::DateTime)},
      {"half-day letter, lower case", "a/p", make(Kind::DateTime)},
      {"elapsed minutes, two letters", "[mm]", make(Kind::DateTime)},
      {"bracketed text that is no elapsed field", "[Magenta]General", make(Kind::General)},
      {"elapsed minutes", "[m]", make(Kind::DateTime)},
      {"am/pm alone", "AM/PM", make(Kind::DateTime)},
      {"quoted date letter does not count", "0 \"days\"",
       make(Kind::Currency, false, 0, "", "days")},
      {"escaped date letter does not count", "0\\d", make(Kind::Currency, false, 0, "", "d")},
      {"dollar prefix", "$#,##0.00", make(Kind::Currency, true, 2, "$")},
      {"dollar with parenthesised negatives", "$#,##0.00;($#,##0)",
       make(Kind::Currency, true, 2, "$", "", true)},
      {"euro suffix", "#,##0.00 \xE2\x82\xAC", make(Kind::Currency, true, 2, "", "\xE2\x82\xAC")},
      {"locale block prefix", "[$\xE2\x82\xAC-407] #,##0.00",
       make(Kind::Currency, true, 2, "\xE2\x82\xAC")},
      {"locale block suffix", "#,##0.00 [$\xE2\x82\xAC-407]",
       make(Kind::Currency, true, 2, "", "$\xE2\x82\xAC")},
      {"quoted percent sign", "0.0\"%\"", make(Kind::Percent, false, 1)},
      {"accounting layout", "_(#,##0.00_)", make(Kind::Number, true, 2)},
      {"pound prefix escaped",
       "\\\xC2\xA3"
       "0",
       make(Kind::Currency, false, 0, "\xC2\xA3")},
      {"text before the body", "x0", make(Kind::Number)},
      {"decimals saturate", "0." + std::string(300, '0'), make(Kind::Number, false, 255)},
      {"red colour makes a date", "0;[Red]0", make(Kind::DateTime)},
      // The stored value alone would lose the text around the General placeholder.
      {"General with a literal after it", "General\" units\"", make(Kind::Number)},
      {"General with a literal before it", "\"Total: \"General", make(Kind::Number)},
      {"General in a later section with a literal", "General;\"neg \"General", make(Kind::Number)},
      {"General sections with colours only", "General;[Blue]General", make(Kind::General)},
      // An empty section before the last hides the values it takes.
      {"every section empty", ";;;", make(Kind::Number)},
      {"negatives hidden under General", "General;;General", make(Kind::Number)},
      {"a final empty section hides nothing", "General;", make(Kind::General)},
  };
  // In "locale block suffix", the body scan keeps the space, '$' and '€' after "#,##0.00" and
  // drops the other tag characters, giving the suffix "$€". In "locale block prefix", the tag
  // gives just "€".
  for (const auto& c : cases)
    EXPECT_EQ(parse_excel_number_format(c.code), c.want) << "case: " << c.name;
}

// Calls the exported helpers directly with inputs chosen for their edge cases.
TEST(CellNumberFormat, Steps) {
  const std::vector<std::string_view> three = {"0", "", ""};
  EXPECT_EQ(split_sections("0;;"), three);
  const std::vector<std::string_view> quoted = {"\"a;b\"", "[;]", "\\;"};
  // Only the two bare ';' split. The ones inside quotes, inside brackets and after '\' stay within
  // their sections.
  EXPECT_EQ(split_sections("\"a;b\";[;];\\;"), quoted);
  // The colour and the quote marks go, the escaped 'y' is dropped with its '\', the nested
  // "[a[b]c]" vanishes, and the extra ']' with no open bracket is kept.
  EXPECT_EQ(strip_brackets("[Red]\"x\"0\\y[a[b]c]]"), "x0]");
  EXPECT_EQ(count_fraction_digits("0.0#?x0"), 3);
  EXPECT_EQ(count_fraction_digits("00"), 0);
  // The first section is never tested for parentheses.
  EXPECT_FALSE(has_negative_paren_section("(0)"));
  EXPECT_TRUE(has_negative_paren_section("0;[Red](0)"));
  EXPECT_EQ(strip_affixes("$ 0.00 USD", "$", "USD"), "0.00");
  const std::pair<std::string, std::string> unterminated = {"x0", ""};
  // An unterminated quote sends the rest of the section, body included, into the prefix.
  EXPECT_EQ(extract_currency_affixes("\"x0"), unterminated);
  const std::pair<std::string, std::string> none = {"", ""};
  // A plain letter before the body means no affixes at all.
  EXPECT_EQ(extract_currency_affixes("abc0"), none);
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format::legacy
