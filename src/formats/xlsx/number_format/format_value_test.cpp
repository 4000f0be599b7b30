// Number formatting end to end: General, sections, conditions, bracket prefixes, section choice,
// the fallback on problems and the warning text.
#include "formats/xlsx/number_format/format_value.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/xlsx/number_format/section.hpp"

namespace kivo::formats::xlsx::number_format {
namespace {

// These are the non-finite inputs. They give "#NUM!" under General and non-finite serial warnings
// under date and elapsed bodies.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One expected formatting result. Its fields with defaults let most cases be written as
// four-element braces.
struct Case {
  const char* name;
  std::string code;
  double value;
  std::string want_text;
  std::string want_warning = {};  // the full document-warning message, empty for none
  // This is passed straight to format_value. True moves serial 0 from 1899-12-31 to 1904-01-01.
  bool date1904 = false;
};

// Builds long codes by repetition, e.g. repeat("[h]", 85) is exactly 255 characters.
std::string repeat(std::string_view text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    out += text;
  return out;
}

// Each case is formatted on its own. Failures name the case, so one table can hold many unrelated
// expectations.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const FormattedValue got = format_value(c.code, c.value, c.date1904);
    EXPECT_EQ(got.text, c.want_text) << "case: " << c.name;
    // An empty want_warning means the case must produce no warning at all. On failure the first
    // raw message is printed to show what was raised.
    if (c.want_warning.empty()) {
      EXPECT_TRUE(got.warnings.empty()) << "case: " << c.name << " warned "
                                        << (got.warnings.empty() ? "" : got.warnings[0].message);
    } else {
      // Inside this helper the ASSERT returns from check_cases, not from the test, so later cases
      // are skipped. It also guards the warnings[0] access below.
      ASSERT_EQ(got.warnings.size(), 1U) << "case: " << c.name;
      EXPECT_EQ(format_warning_message(got.warnings[0]), c.want_warning) << "case: " << c.name;
    }
  }
}

// General writes at most fifteen significant digits and switches to scientific form beyond them.
// For example, 1234567890123456.0 has sixteen digits, so it rounds to 1.23456789012346E+15.
// Likewise 999999999999999.9 rounds up to sixteen digits and becomes "1E+15". Exponents keep at
// least two digits, as in 1E-05.
TEST(FormatValue, GeneralText) {
  check_cases({
      {"General keyword", "General", 1234.5678, "1234.5678"},
      {"general framed by blanks", " general ", 0.0, "0"},
      {"upper-case keyword, negative zero", "GENERAL", -0.0, "0"},
      {"empty code, NaN", "", kNaN, "#NUM!"},
      {"blank code, infinity", "   ", kInf, "#NUM!"},
      {"negative infinity", "General", -kInf, "#NUM!"},
      {"eleven-digit integer written whole", "General", 12345678901.0, "12345678901"},
      {"twelve-digit integer written whole", "General", 1.23456789012e11, "123456789012"},
      {"fifteen-digit integer written whole", "General", 999999999999999.0, "999999999999999"},
      {"sixteen digits go scientific", "General", 1234567890123456.0, "1.23456789012346E+15"},
      {"rounding to fifteen digits carries into the exponent", "General", 999999999999999.9,
       "1E+15"},
      {"1e-4 stays plain", "General", 0.0001, "0.0001"},
      {"1e-5 goes scientific", "General", 0.00001, "1E-05"},
      {"negative half", "General", -0.5, "-0.5"},
      {"three-digit exponent", "General", 1e-300, "1E-300"},
      {"largest finite", "General", 1e308, "1E+308"},
      {"smallest subnormal", "General", 4.9406564584124654e-324, "4.94065645841247E-324"},
      {"one third: fifteen significant digits", "General", 1.0 / 3.0, "0.333333333333333"},
      {"digits limited by magnitude", "General", 123456789.123456789, "123456789.123457"},
      {"binary noise past fifteen digits", "General", 1.2010000000000001, "1.201"},
      {"a sum with noise", "General", 0.1 + 0.2, "0.3"},
      {"rounding carries into the integer part", "General", 9.9999999999999982, "10"},
      {"eleven-digit integer part keeps four decimals", "General", 12345678901.23456,
       "12345678901.2346"},
      {"smallest plain magnitude", "General", 0.000123456789012345678, "0.000123456789012346"},
      {"negative scientific", "General", -2.5e15, "-2.5E+15"},
  });
}

// With two sections a negative value uses the second one. The value's minus is written only when
// that section has no sign literal of its own: "(#,##0)" prints none, and "\\-0" supplies its own.
// NaN counts as zero when a third section exists. A text section is never chosen for a number.
TEST(FormatValue, SectionChoiceAndSign) {
  check_cases({
      {"empty second section shows signed General", "0;", -5.5, "-5.5"},
      {"plain second section gets the minus", "0;0", -5.0, "-5"},
      {"parenthesised second section prints no minus", "#,##0;(#,##0)", -1234.0, "(1,234)"},
      {"escaped minus is the section's own sign", "0;\\-0", -5.0, "-5"},
      {"three sections: zero takes the third", "0;(0);\"zero\"", 0.0, "zero"},
      {"three sections: NaN takes the third", "0;(0);\"zero\"", kNaN, "zero"},
      {"three sections: negative takes the second", "0;(0);\"zero\"", -2.0, "(2)"},
      {"two sections: NaN takes the first", "0.0;\"neg\"", kNaN, "0.0"},
      {"fourth section never chosen for a number", "0.0;0.00;\"z\";@", 0.0, "z"},
      {"text section renders General", "@", 12.5, "12.5"},
      {"sections before a text section still format", "0;-0;0;@", -2.0, "-2"},
      // A text section is for text cells: numbers take the sections before it.
      {"one section before a text section: negative", "0.00;@", -5.0, "-5.00"},
      {"one section before a text section: zero", "0.00;@", 0.0, "0.00"},
      {"two sections before a text section: negative", "0.0;(0.0);@", -5.0, "(5.0)"},
      {"two sections before a text section: zero", "0.0;(0.0);@", 0.0, "0.0"},
  });
}

// A condition prefix overrides sign-based choice. With "[>100]0.0;[<0]0.00;0", 50 meets neither
// condition and falls to the unconditioned third section. A bracket counts as a prefix only in the
// leading run: after a space, or when a colour name lacks its space, the brackets stay as literal
// body text.
TEST(FormatValue, ConditionsAndPrefixes) {
  check_cases({
      {"no condition holds: last unconditioned section", "[>100]0.0;[<0]0.00;0", 50.0, "50"},
      {"first condition holds", "[>100]0.0;[<0]0.00;0", 200.0, "200.0"},
      {"second condition holds, minus still printed", "[>100]0.0;[<0]0.00;0", -3.0, "-3.00"},
      {"every section conditioned: the last is chosen", "[>100]0;[>50]0.0", 10.0, "10.0"},
      {"colour then condition both consumed", "[Red][>0]0;0", 5.0, "5"},
      {"colour then failed condition", "[Red][>0]0.0;0", -5.0, "-5"},
      {"a space ends the prefixes", "[Red] [>0]0", 5.0, " [>0]5"},
      {"currency tag shows its symbol where it stands", "[$\xE2\x82\xAC-407]#,##0.00", 1234.5,
       "\xE2\x82\xAC"
       "1,234.50"},
      {"currency tag after the digits", "#,##0.00\\ [$\xE2\x82\xAC-407]", 1234.5,
       "1,234.50 \xE2\x82\xAC"},
      {"currency tag without locale", "[$USD] 0.00", 2.5, "USD 2.50"},
      {"currency tag of letters is no date", "0.0 [$CHF-807]", 2.5, "2.5 CHF"},
      {"locale-only currency tag consumed", "[$-409]0.0", 2.25, "2.3"},
      {"currency tag then colour", "[Red][$\xC2\xA3-809]0", 5.0,
       "\xC2\xA3"
       "5"},
      {"currency tag in a date body", "[$-409]d/m/yyyy\\ [$-409]", 45000.0, "15/3/2023 "},
      {"locale tag consumed", "[-409]0.0", 2.25, "2.3"},
      {"colour without space stays in the body", "[Color5]0", 5.0, "[Color5]5"},
      {"colour with space consumed", "[color 5]0", 5.0, "5"},
      {"condition with blanks and exponent", "[>= 1E3 ]\"big\";0", 1000.0, "big"},
      {"condition with unit is not a condition", "[>5kg]0", 7.0, "[>5kg]7"},
      {"equality within epsilon", "[=1]\"one\";0.0", 1.0, "one"},
      {"inequality", "[<>1]\"other\";0.0", 1.0, "1.0"},
      {"NaN satisfies no condition", "[<>1]\"other\";0.0", kNaN, "0.0"},
      {"elapsed bracket is not a prefix", "[h]:mm:ss", 1.5, "36:00:00"},
  });
}

// Digits fill placeholders from the right. Surplus integer digits all go into the leftmost
// placeholder, so 1234 under "0\\-0" gives "123-4", not "12-34".
TEST(FormatValue, EscapedLiteralsStandBetweenDigits) {
  check_cases({
      {"one escaped dash", "0\\-0", 12.0, "1-2"},
      {"dashes between digit groups", "000\\-00\\-0000", 123456789.0, "123-45-6789"},
      {"escaped literal before the last digits", "00000000\\-0", 12345678.0, "01234567-8"},
      {"quoted literal between digits", "0\"x\"0", 12.0, "1x2"},
      {"more digits than placeholders go first", "0\\-0", 1234.0, "123-4"},
      {"literals between integer and fraction digits", "\"a\"#\"b\"#\"c\"0.0\"d\"0", 12345.6789,
       "a123b4c5.6d8"},
      {"escaped literal between fraction digits", "0.0\\-00", 1.2345, "1.2-35"},
      {"fraction digits past the shown ones write nothing", "0.0\"d\"#", 5.6, "5.6d"},
      {"question mark padding after a literal", "0.0\"d\"?", 5.6, "5.6d "},
  });
}

// Each case expects the General text of the value plus exactly one warning. Parse problems quote
// an empty value. Render problems quote the value, which for fractions is unsigned: -3 is quoted
// as "3". For non-finite serials the format_code is empty.
TEST(FormatValue, MalformedCodesFallBackToGeneral) {
  check_cases({
      {"bracket left open", "0.0[", 2.5, "2.5",
       "xlsx number format [malformed_format_code]: unterminated bracket in format code "
       "(format_code=\"0.0[\", value=\"\")"},
      // The escaped quote closes nothing while splitting, but opens a quote inside the prefix scan.
      {"prefix closed only inside quotes", "0;[a\\\"]0", -2.0, "-2",
       "xlsx number format [malformed_format_code]: unterminated bracket prefix in format section "
       "(format_code=\"[a\\\\\\\"]0\", value=\"\")"},
      {"lone bracket prefix", " [", 1.0, "1",
       "xlsx number format [malformed_format_code]: unterminated bracket in format code "
       "(format_code=\" [\", value=\"\")"},
      {"trailing backslash in number body", "0\\", 3.0, "3",
       "xlsx number format [malformed_format_code]: trailing backslash in number body "
       "(format_code=\"0\\\\\", value=\"\")"},
      {"fraction without numerator", "/?", 1.5, "1.5",
       "xlsx number format [feature_fraction]: fraction body lacks a numerator placeholder or a "
       "valid denominator "
       "(format_code=\"/?\", value=\"1.5\")"},
      {"fraction without denominator", "#/", -3.0, "-3",
       "xlsx number format [feature_fraction]: fraction body lacks a numerator placeholder or a "
       "valid denominator "
       "(format_code=\"#/\", value=\"3\")"},
      {"unterminated quote in date body", "yyyy \"x", 45000.0, "45000",
       "xlsx number format [malformed_format_code]: unterminated quoted literal in date body "
       "(format_code=\"yyyy \\\"x\", value=\"\")"},
      {"trailing backslash in date body", "yyyy\\", 45000.0, "45000",
       "xlsx number format [malformed_format_code]: trailing backslash in date body "
       "(format_code=\"yyyy\\\\\", value=\"\")"},
      {"infinite date", "yyyy-mm-dd", kInf, "#NUM!",
       "xlsx number format [malformed_format_code]: non-finite date serial (format_code=\"\", "
       "value=\"inf\")"},
      {"NaN date", "yyyy-mm-dd", kNaN, "#NUM!",
       "xlsx number format [malformed_format_code]: non-finite date serial (format_code=\"\", "
       "value=\"NaN\")"},
      {"infinite duration", "[h]:mm", -kInf, "#NUM!",
       "xlsx number format [malformed_format_code]: non-finite elapsed serial (format_code=\"\", "
       "value=\"inf\")"},
      // Codes are counted in characters: a quoted literal of two-byte characters.
      {"255 characters", "\"" + repeat("\xC3\xA9", 252) + "\"0", 1.0,
       repeat("\xC3\xA9", 252) + "1"},
      {"256 characters", std::string(256, '0'), 2.5, "2.5",
       "xlsx number format [malformed_format_code]: format code longer than 255 characters "
       "(format_code=\"" +
           std::string(section::kQuotedCodeChars, '0') + "\", value=\"\")"},
  });
}

// The code is over the limit, so the cell shows General "7". The quoted code in the warning is
// truncated, keeping the message under 200 bytes.
TEST(FormatValue, LongCodesDoNotMakeLongCells) {
  // 10,000 placeholders in one code: every cell of its style would be 10,000 digits long.
  const std::string code(10000, '0');
  const FormattedValue direct = format_value(code, 7.0, false);
  EXPECT_EQ(direct.text, "7");
  ASSERT_EQ(direct.warnings.size(), 1U);
  EXPECT_LT(format_warning_message(direct.warnings[0]).size(), 200U);
  // At exactly 255 placeholders the code is accepted, and 7 is written as 254 zeros followed by 7.
  EXPECT_EQ(std::string(255, '0').size(),
            format_value(std::string(255, '0'), 7.0, false).text.size());
}

// This probes the output bound. Every code here is within the character limit yet chosen to write
// as much as possible per character. The longest text must stay under 2048 bytes but exceed 1000.
TEST(FormatValue, CellTextStaysShortForEveryCodeAccepted) {
  // Codes of at most 255 characters built to write the most per character (elapsed units and
  // saturated hours, digits and grouping of the largest double, 250 decimals, a literal of
  // three-byte characters, day and month names) over the most telling values.
  const std::string euro = "\xE2\x82\xAC";
  const std::vector<std::string> codes = {
      repeat("[h]", 85),
      repeat("[m]", 85),
      repeat("[s]", 85),
      repeat("[h]:", 62) + "ss." + repeat("0", 3),
      "#,##0." + repeat("0", 249),
      "0.0E+" + repeat("0", 250),
      repeat("0", 255),
      "\"" + repeat(euro, 252) + "\"0",
      repeat("mmmm", 63),
      repeat("dddd ", 51),
      "# " + repeat("?", 126) + "/" + repeat("?", 126),
      repeat("0", 127) + "/" + repeat("0", 127),
      repeat("0%", 127),
  };
  const double values[] = {1.7976931348623157e308,
                           -1.7976931348623157e308,
                           1e300,
                           2958465.999,
                           123456.789,
                           0.5,
                           1e-300,
                           0.0,
                           kInf,
                           kNaN};
  std::size_t longest = 0;
  for (const std::string& code : codes) {
    // A code over the limit would only yield short General text and prove nothing, so each one is
    // checked first.
    ASSERT_FALSE(section::exceeds_format_code_limit(code)) << code;
    for (const double value : values)
      longest = std::max(longest, format_value(code, value, false).text.size());
  }
  EXPECT_LT(longest, 2048U);
  // Without this lower bound, a formatter that shortened everything would pass the upper bound
  // trivially.
  EXPECT_GT(longest, 1000U);  // the codes do write long texts
}

// What a spreadsheet application shows for common codes.
TEST(FormatValue, CommonCodesMatchSpreadsheetApplication) {
  check_cases({
      {"thousands, two decimals", "#,##0.00", 1234.5, "1,234.50"},
      {"thousands, negative", "#,##0.00", -1234567.891, "-1,234,567.89"},
      {"percent", "0.00%", 0.256, "25.60%"},
      {"whole percent", "0%", 0.5, "50%"},
      {"ISO date", "yyyy-mm-dd", 44927.0, "2023-01-01"},
      {"US date and time", "m/d/yyyy h:mm", 45000.25, "3/15/2023 6:00"},
      {"12-hour clock", "h:mm AM/PM", 0.5625, "1:30 PM"},
      {"elapsed hours", "[h]:mm:ss", 1.25, "30:00:00"},
      {"one-digit fraction", "# ?/?", 3.25, "3 1/4"},
      {"two-digit fraction of pi", "# ?\?/?\?", 3.14159265358979, "3 14/99"},
      {"three-digit fraction of pi", "# ??\?/??\?", 3.14159265358979, "3 16/113"},
      {"scientific", "0.00E+00", 123456.0, "1.23E+05"},
      {"accounting layout", "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", -1234.5,
       " (1,234.50)"},
      {"currency with red negatives", "$#,##0.00_);[Red]($#,##0.00)", -12.5, "($12.50)"},
      {"built-in 47", "mmss.0", 61.2 / 86400.0, "0101.2"},
  });
}

// Format features whose text once differed from what a spreadsheet shows, each beside neighbours
// that were right before.
TEST(FormatValue, ScalingGeneralSectionsSignsExponentsAndSpaces) {
  // All four sections are conditional or text. Every number here is expected to produce its plain
  // General text whichever section applies.
  const std::string conditional = "[Red][<-25]General;[Blue][>25]General;[Green]General;@";
  const std::string accounting = "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";
  // A comma right after the digits or the decimals divides by 1000 each time. 1234567.891 under
  // "#,##0.0," becomes 1234.567891 and then "1,234.6". Under "0.000,," it becomes 1.234567891 and
  // then "1.235". With "##0.0E+0" the exponent is a multiple of three, so 0.00012 prints as
  // 120.0E-6.
  check_cases({
      {"comma after the decimals scales by a thousand", "#,##0.0,", 1234567.891, "1,234.6"},
      {"two commas after the decimals, then a literal", "0.000,,\" M\"", 1234567.891, "1.235 M"},
      {"comma ending the integer part scales", "#,##0,", 1234567.891, "1,235"},
      {"comma before the decimal point scales", "0,.00", 1234567.891, "1234.57"},
      {"grouping comma alone does not scale", "#,##0.00", 1234567.891, "1,234,567.89"},
      {"General keeps a literal after it", "General\" units\"", 5.0, "5 units"},
      {"General with literals keeps the minus", "General\" units\"", -5.0, "-5 units"},
      {"General after a literal", "\"Total: \"General", 1234.5, "Total: 1234.5"},
      {"General in a section with its own parentheses", "0;(General)", -5.0, "(5)"},
      {"bare General section", "0.0;General", -5.0, "-5"},
      {"conditions: above 25 is not chosen at 25", conditional, 25.0, "25"},
      {"conditions: one", conditional, 1.0, "1"},
      {"conditions: zero", conditional, 0.0, "0"},
      {"conditions: minus one", conditional, -1.0, "-1"},
      {"conditions: minus 25", conditional, -25.0, "-25"},
      {"conditions: below minus 25", conditional, -30.0, "-30"},
      {"conditions: above 25", conditional, 30.5, "30.5"},
      {"negative elapsed hours", "[h]", -1.2, "-28"},
      {"positive elapsed hours", "[h]", 1.2, "28"},
      {"negative elapsed minutes and seconds", "[mm]:ss", -0.0006944, "-01:00"},
      {"elapsed section writing its own minus", "[h];\\-[h]", -1.2, "-28"},
      {"elapsed section in parentheses", "[h]:mm;([h]:mm)", -1.5, "(36:00)"},
      {"engineering: millions", "##0.0E+0", 1234567.0, "1.2E+6"},
      {"engineering: small value", "##0.0E+0", 0.00012, "120.0E-6"},
      {"engineering: rounding carries a group", "##0.0E+0", 999.96, "1.0E+3"},
      {"engineering: negative", "##0.0E+0", -12345.0, "-12.3E+3"},
      {"two integer placeholders pair the exponent", "00.0E+0", 12345.0, "01.2E+4"},
      {"one integer placeholder: plain scientific", "0.00E+00", 1234567.0, "1.23E+06"},
      {"accounting zero: question marks are spaces", accounting, 0.0, " $-   "},
      {"accounting positive", accounting, 1234.5, " $1,234.50 "},
      {"accounting negative", accounting, -1234.5, " $(1,234.50)"},
      {"question marks alone show zero as spaces", "??", 0.0, "  "},
      {"question marks with a digit", "??", 7.0, " 7"},
      {"question mark before the decimals", "?.??", 0.5, " .5 "},
      {"zero placeholder shows zero", "0", 0.0, "0"},
  });
}

// Fills, General's fifteen digits, a lone section's minus, empty sections, written denominators
// and values too large for a fraction or a clock, each beside neighbours that were right before.
TEST(FormatValue, FillsDigitsSignsEmptySectionsAndDenominators) {
  const std::string accounting = "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)";
  // This is the shared opening of each expected warning message. Cases append the code name, text
  // and quoted fields.
  const std::string warned = "xlsx number format [";
  // A fixed denominator is kept as written. 123.45 under "# ?/4" has 0.45 × 4 = 1.8, which rounds
  // to 2 and gives "123 2/4". Under 2.9, 0.9 × 4 = 3.6 rounds to 4/4, which carries into the whole
  // part and gives "3". Values past the fraction or clock range fall back to General with a
  // warning quoting the full value.
  check_cases({
      // A fill pads a cell to its column's width, which text does not have: it writes nothing.
      {"accounting: the fill writes nothing", accounting, 1400.0, " $1,400.00 "},
      {"accounting zero: no fill, no digit under the question marks", accounting, 0.0, " $-   "},
      {"fill before the digits", "* #,##0", 1400.0, "1,400"},
      {"fill after the digits", "0*-", 5.0, "5"},
      {"fill in a General section", "General*x", 5.0, "5"},
      {"spacing writes a space", "0_)", 5.0, "5 "},
      {"question marks before a digit", "??0", 7.0, "  7"},
      // General: up to fifteen significant digits in every form.
      {"thirteen-digit barcode", "0;General", 4006381333931.0, "4006381333931"},
      {"negative barcode in a General section", "0;General", -4006381333931.0, "-4006381333931"},
      {"large number in scientific form", "General", 2.92842138745913E+23, "2.92842138745913E+23"},
      {"small number in scientific form", "General", 1.23456789012345e-7, "1.23456789012345E-07"},
      {"scientific form drops trailing zeros", "General", 2.5e20, "2.5E+20"},
      {"eleven digits as before", "General", 12345678901.0, "12345678901"},
      {"1e-5 as before", "General", 0.00001, "1E-05"},
      {"fractional digits as before", "General", 1234.5678, "1234.5678"},
      // A lone section keeps the value's minus whatever literals its body holds.
      {"escaped minus in a lone section", "00000\\-0000", -1.2, "-00000-0001"},
      {"escaped minuses in a lone section", "000\\-00\\-0000", -123456789.0, "-123-45-6789"},
      {"parentheses in a lone section", "(0)", -5.0, "-(5)"},
      {"escaped minus, positive", "00000\\-0000", 1.2, "00000-0001"},
      {"escaped minus in a negative section", "0;\\-0", -5.0, "-5"},
      {"parentheses in a negative section", "0;(0)", -5.0, "(5)"},
      // An empty section shows nothing; the text after a final ';' shows the General text.
      {"zero hidden", "0;-0;;@", 0.0, ""},
      {"everything hidden: positive", ";;;", 5.0, ""},
      {"everything hidden: negative", ";;;", -5.0, ""},
      {"everything hidden: zero", ";;;", 0.0, ""},
      {"negatives hidden", "0;;0", -5.0, ""},
      {"zero hidden, positive shown", "0;-0;;@", 5.0, "5"},
      {"zero hidden, negative shown", "0;-0;;@", -5.0, "-5"},
      {"final empty section", "0;", -5.5, "-5.5"},
      // A denominator written in the format is kept.
      {"fixed quarters", "# ?/4", 123.45, "123 2/4"},
      {"fixed eighths", "# ?/8", 1.5, "1 4/8"},
      {"fixed quarters rounding to a whole", "# ?/4", 2.9, "3"},
      {"fixed sixteenths", "# ?/16", 0.3125, "5/16"},
      {"searched denominator still in lowest terms", "# ?/?", 123.45, "123 4/9"},
      // Values a fraction or a clock cannot hold: the General text, and said.
      {"fraction of 1e15", "# ?/?", 1e15, "1000000000000000"},
      {"fraction of 1e308", "# ?/?", 1e308, "1E+308",
       warned + "feature_fraction]: value too large for a fraction body (format_code=\"# ?/?\", "
                "value=\"1" + std::string(308, '0') + "\")"},
      {"negative fraction beyond 64 bits", "# ?/?", -1e19, "-1E+19",
       warned + "feature_fraction]: value too large for a fraction body (format_code=\"# ?/?\", "
                "value=\"10000000000000000000\")"},
      {"elapsed 1e15 days", "[h]:mm:ss", 1e15, "1E+15",
       warned + "malformed_format_code]: elapsed serial out of range (format_code=\"[h]:mm:ss\", "
                "value=\"1000000000000000\")"},
      {"elapsed 1e308 days", "[h]:mm:ss", 1e308, "1E+308",
       warned + "malformed_format_code]: elapsed serial out of range (format_code=\"[h]:mm:ss\", "
                "value=\"1" + std::string(308, '0') + "\")"},
      {"date 1e15 days", "yyyy-mm-dd", 1e15, "1E+15",
       warned + "malformed_format_code]: date serial out of range (format_code=\"yyyy-mm-dd\", "
                "value=\"1000000000000000\")"},
      {"elapsed hours of 1e12 days", "[h]", 1e12, "24000000000000"},
      {"elapsed hours of a day and a half", "[h]:mm:ss", 1.5, "36:00:00"},
  });
}

// The 1904 system shifts serials by 1462 days. Serial 45000 is 2023-03-15 under 1900, so 45000 −
// 1462 must show the same date with date1904 set.
TEST(FormatValue, WorkbookDateSystem) {
  check_cases({
      {"1900 day 0", "yyyy-mm-dd", 0.0, "1899-12-31"},
      {"1904 day 0", "yyyy-mm-dd", 0.0, "1904-01-01", {}, true},
      {"1904 day 0 is a Friday", "dddd", 0.0, "Friday", {}, true},
      {"1904 serial of 2023-03-15", "yyyy-mm-dd", 45000.0 - 1462.0, "2023-03-15", {}, true},
  });
}

TEST(FormatValue, LetterOnlyDateCodes) {
  // 45000.75 is 18:00, so the half-day letter is P and "h A/P" gives "6 P". The 0.25 serial is
  // 06:00, giving A.
  check_cases({
      {"month initial", "mmmmm", 45000.75, "M"},
      {"month initial after a locale tag", "[$-409]mmmmm;@", 45000.75, "M"},
      {"half-day letter", "A/P", 45000.75, "P"},
      {"half-day letter, morning", "A/P", 45000.25, "A"},
      {"half-day letter in lower case", "a/p", 45000.75, "p"},
      {"hour and half-day letter", "h A/P", 45000.75, "6 P"},
      {"elapsed minutes alone", "[mm]", 0.5, "720"},
  });
}

// No date or time of day lies before the first day (a spreadsheet fills the cell with '#'): a
// negative serial under a date or clock format shows the General text and says so; a duration keeps
// its sign.
TEST(FormatValue, NegativeSerials) {
  // Said under the body of the section chosen, as it is written.
  const auto out_of_range = [](std::string_view body, std::string_view value) {
    // The quoted format_code is the chosen section's body as written after its prefixes.
    // "h:mm;\\-h:mm" quotes "\\-h:mm" with its backslash doubled. "[$-409]m/d/yy;@" quotes only
    // "m/d/yy".
    const std::string said = "xlsx number format [malformed_format_code]: date serial out of range";
    return said + " (format_code=\"" + std::string(body) + "\", value=\"" + std::string(value) +
           "\")";
  };
  // Negative zero is not treated as negative, so it shows serial 0, 12/31/99, with no warning.
  check_cases({
      {"date", "m/d/yy", -45000.75, "-45000.75", out_of_range("m/d/yy", "-45000.75")},
      {"date in the 1904 system", "yyyy-mm-dd", -1.0, "-1", out_of_range("yyyy-mm-dd", "-1"), true},
      {"date and time", "d-mmm-yy h:mm", -1.5, "-1.5", out_of_range("d-mmm-yy h:mm", "-1.5")},
      {"time of day", "h:mm AM/PM", -0.25, "-0.25", out_of_range("h:mm AM/PM", "-0.25")},
      {"time of day in 24 hours", "h:mm", -0.75, "-0.75", out_of_range("h:mm", "-0.75")},
      {"time section writing its own minus", "h:mm;\\-h:mm", -0.75, "-0.75",
       out_of_range("\\\\-h:mm", "-0.75")},
      {"date before a text section", "[$-409]m/d/yy;@", -45000.75, "-45000.75",
       out_of_range("m/d/yy", "-45000.75")},
      {"date, negative zero", "m/d/yy", -0.0, "12/31/99"},
      {"duration keeps its sign", "[h]:mm:ss", -1.5, "-36:00:00"},
      {"positive date", "m/d/yy", 45000.75, "3/15/23"},
  });
}

// Quoted text hides tokens from classification, but an escape does not: "\"[h]\"0" is Number while
// "\\[h]" is Elapsed. A blank or General body is General.
TEST(SectionParse, BodyKinds) {
  struct KindCase {
    const char* body;
    section::SectionKind want;
  };
  using K = section::SectionKind;
  const KindCase cases[] = {
      {"[h]:mm:ss", K::Elapsed}, {"[MM]", K::Elapsed},    {"[hm]", K::Elapsed},
      {"[sss]", K::Elapsed},     {"\"[h]\"0", K::Number}, {"\\[h]", K::Elapsed},
      {"0 @", K::Text},          {"\"@\"0", K::Number},   {"", K::General},
      {" General ", K::General}, {"mm:ss", K::Date},      {"0.00 \"m\"", K::Number},
      {"m 0", K::Number},        {"mmm", K::Date},        {"0 a/p", K::Date},
      {"\"a/p\"", K::Date},      {"0 \\d", K::Number},    {"0[Red]", K::Date},
      {"0.00E+00", K::Number},   {"yy", K::Date},
  };
  for (const KindCase& c : cases)
    EXPECT_EQ(section::classify_body(c.body), c.want) << "body: " << c.body;
}

// Only a parenthesis or minus that would print counts as a sign literal. A quoted "-", a minus
// inside a condition and a trailing backslash do not.
TEST(SectionParse, SignLiteral) {
  struct SignCase {
    const char* body;
    bool want;
  };
  const SignCase cases[] = {
      {"(0)", true},     {"0-", true},     {"\\-0", true}, {"\"-\"0", false},
      {"[<-1]0", false}, {"[\\(]0", true}, {"0\\", false}, {"0", false},
  };
  for (const SignCase& c : cases)
    EXPECT_EQ(section::body_has_sign_literal(c.body), c.want) << "body: " << c.body;
}

// Parsing accepts an optional decimal exponent, surrounding blanks and infinity words. Overflow is
// kept as infinity and underflow as 0. Units, hex, nan(...), a missing operand and two numbers are
// rejected.
TEST(SectionParse, Conditions) {
  using Op = section::Condition::Op;
  struct ConditionCase {
    const char* text;
    bool parses;
    Op op = Op::Equal;
    double operand = 0.0;
  };
  const ConditionCase cases[] = {
      {">=1E3", true, Op::GreaterOrEqual, 1000.0},
      {"> 5 ", true, Op::GreaterThan, 5.0},
      {"<=-2.5", true, Op::LessOrEqual, -2.5},
      {"<>0", true, Op::NotEqual, 0.0},
      {"<.5", true, Op::LessThan, 0.5},
      {"=5.", true, Op::Equal, 5.0},
      {">1e999", true, Op::GreaterThan, kInf},
      {">1e-999", true, Op::GreaterThan, 0.0},
      {">-Infinity", true, Op::GreaterThan, -kInf},
      {">5kg", false},
      {">", false},
      {"5", false},
      {">e5", false},
      {">nan(1)", false},
      {">0x10", false},
      {"> 1 2", false},
  };
  for (const ConditionCase& c : cases) {
    const std::optional<section::Condition> got = section::try_parse_condition(c.text);
    ASSERT_EQ(got.has_value(), c.parses) << "condition: " << c.text;
    if (!got)
      continue;
    EXPECT_EQ(got->op, c.op) << "condition: " << c.text;
    EXPECT_EQ(got->operand, c.operand) << "condition: " << c.text;
  }
  // A NaN operand cannot be checked by EXPECT_EQ, since NaN never equals itself, so it is tested
  // with isnan.
  EXPECT_TRUE(std::isnan(section::try_parse_condition("<NaN")->operand));
}

TEST(SectionParse, SplittingKeepsQuotedAndEscapedSemicolons) {
  // A semicolon splits only outside quotes, escapes and brackets. The trailing ';' yields a final
  // empty section.
  const std::vector<std::string_view> got = section::split_format_sections("0\";\"0;\\;0;[;]0;");
  const std::vector<std::string_view> want = {"0\";\"0", "\\;0", "[;]0", ""};
  EXPECT_EQ(got, want);
}

TEST(FormatWarningText, DebugQuoting) {
  const struct {
    std::string text;
    std::string want;
  } cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {std::string("\0\t\r\n", 4), "\"\\0\\t\\r\\n\""},
      {"\x7f\xC2\xA0", "\"\\u{7f}\\u{a0}\""},
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(debug_quote(c.text), c.want) << "text: " << c.text;
}

TEST(FormatWarningText, PushedAsDocumentWarnings) {
  // The vector starts with one unrelated warning to show that push_format_warnings_into appends
  // and never clears.
  std::vector<model::Warning> out = {
      model::Warning{"earlier", std::nullopt, model::WarningKind::MissingPart}};
  push_format_warnings_into(format_value("0.00", 1.5, false), 3, out);
  // A format without problems carries no warnings, so nothing is pushed.
  EXPECT_EQ(out.size(), 1U);  // a clean value adds nothing
  push_format_warnings_into(format_value("0.0[", 1.5, false), 3, out);
  push_format_warnings_into(format_value("#/", 1.5, false), std::nullopt, out);
  ASSERT_EQ(out.size(), 3U);
  // malformed_format_code maps to MalformedContent, and the page index is kept. to_string shows it
  // as the "[p3]" prefix.
  EXPECT_EQ(out[1].kind, model::WarningKind::MalformedContent);
  EXPECT_EQ(out[1].page, 3U);
  EXPECT_EQ(model::to_string(out[1]),
            "[p3] MalformedContent: xlsx number format [malformed_format_code]: unterminated "
            "bracket in format code "
            "(format_code=\"0.0[\", value=\"\")");
  // feature_fraction maps to PartialExtraction. A nullopt page stays absent.
  EXPECT_EQ(out[2].kind, model::WarningKind::PartialExtraction);
  EXPECT_FALSE(out[2].page.has_value());
}

// These are the fixed name and kind for each warning code that push_format_warnings_into and
// format_warning_message depend on.
TEST(FormatWarningText, CodeTables) {
  using contract::format_warning_code_kind;
  using contract::format_warning_code_name;
  const struct {
    FormatWarningCode code;
    const char* name;
    model::WarningKind kind;
  } cases[] = {
      {FormatWarningCode::UnhandledNumberFormat, "unhandled_number_format",
       model::WarningKind::PartialExtraction},
      {FormatWarningCode::MalformedFormatCode, "malformed_format_code",
       model::WarningKind::MalformedContent},
      {FormatWarningCode::FeatureFraction, "feature_fraction",
       model::WarningKind::PartialExtraction},
      {FormatWarningCode::FeatureConditional, "feature_conditional",
       model::WarningKind::PartialExtraction},
      {FormatWarningCode::FeatureFill, "feature_fill", model::WarningKind::PartialExtraction},
      {FormatWarningCode::FeatureLocale, "feature_locale", model::WarningKind::PartialExtraction},
      {FormatWarningCode::FeatureColor, "feature_color", model::WarningKind::PartialExtraction},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_warning_code_name(c.code), c.name);
    EXPECT_EQ(format_warning_code_kind(c.code), c.kind) << c.name;
  }
  // Checking value for "1" shows that the third argument of make_format_warning is stored as the
  // quoted value.
  const FormattedValue one = FormattedValue::with_warning(
      "x", contract::make_format_warning(FormatWarningCode::FeatureFill, "*", "1", "fill"));
  EXPECT_EQ(one.warnings.size(), 1U);
  EXPECT_EQ(one.warnings[0].value, "1");
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format
