// Numeric section bodies: placeholders, grouping, scaling, percent, exponents, fractions, literals,
// and the bounds on hostile bodies.
#include "formats/xlsx/number_format/number_formatter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

namespace kivo::formats::xlsx::number_format::number_formatter {
namespace {

// One table row: a case name, the body, the magnitude to format, the exact text wanted, and the
// minus flag. The flag defaults to false, so rows without a fifth field render positive values.
struct Case {
  const char* name;
  std::string body;
  double magnitude;
  std::string want;
  bool negative = false;
};

// Each row goes through format_number_body, which plans and renders in one call. ASSERT_TRUE
// returns from this helper on the first row that warns, so the rows after it are not checked. The
// failure shows the warning's message.
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const contract::BodyResult got = format_number_body(c.negative, c.body, c.magnitude);
    ASSERT_TRUE(std::holds_alternative<std::string>(got))
        << "case: " << c.name << " warned " << std::get<FormatWarning>(got).message;
    EXPECT_EQ(std::get<std::string>(got), c.want) << "case: " << c.name;
  }
}

// The warning a body gives, or a note that it gave none.
FormatWarning warning_of(std::string_view body, double magnitude) {
  // Always renders as positive, because a warning's fields do not depend on the minus flag in any
  // case checked here.
  const contract::BodyResult got = format_number_body(false, body, magnitude);
  if (const auto* problem = std::get_if<FormatWarning>(&got))
    return *problem;
  // When the body renders text, a made-up warning comes back instead. Its message carries the
  // rendered text, and its code is FeatureColor, which no case here expects. So a body that should
  // have warned fails on code and message and shows what it printed.
  return FormatWarning{
      {}, {}, "no warning; text " + std::get<std::string>(got), FormatWarningCode::FeatureColor};
}

TEST(NumberBody, PlaceholdersAndDecimals) {
  check_cases({
      {"grouping and two decimals", "#,##0.00", 1.234567891e6, "1,234,567.89"},
      {"negative flag writes the minus first", "#,##0.00", 1.234567891e6, "-1,234,567.89", true},
      {"zero padding", "000", 5, "005"},
      {"question padding", "???", 5, "  5"},
      {"lone hash hides zero", "#", 0, ""},
      {"two hashes keep a zero", "##", 0, "0"},
      {"no integer digit before the point", "#.##", 0.5, ".5"},
      {"point dropped without fraction digits", "0.#", 5, "5"},
      {"point kept before a literal", "0.# \"x\"", 5, "5. x"},
      {"question keeps the width", "0.0?", 1.5, "1.5 "},
      {"inner zero at question shown", "0.??", 1.05, "1.05"},
      {"padding zeros are grouped", "0,000", 5, "0,005"},
      {"grouping of a long number", "#,##0", 1e20, "100,000,000,000,000,000,000"},
      {"grouping leaves padding spaces in front", "?,???,??0", 1234, "   1,234"},
      {"no integer placeholder drops the integer", ".00", 12.5, ".50"},
      {"digits beyond the placeholders are all written", "0", 123456, "123456"},
      {"halves round away from zero", "0", 2.5, "3"},
      {"rounding carries into the integer", "0.0", 9.96, "10.0"},
      {"a binary half rounds away from zero", "0.00", 0.125, "0.13"},
      // A spreadsheet rounds the value as it shows it, to 15 significant digits first: a decimal
      // half stored just below it in binary still rounds up.
      {"a decimal half stored below it rounds up", "0.00", 1.005, "1.01"},
      {"a decimal half in a padded body", "0.00_ ", 1.005, "1.01 "},
      {"a decimal half of two integer digits", "0.00", 40.175, "40.18"},
      {"a decimal half of one integer digit", "0.00", 9.075, "9.08"},
      {"below a decimal half rounds down", "0.00", 1.0049999, "1.00"},
      {"a decimal half of a grouped body", "#,##0.00", 1234.675, "1,234.68"},
      {"a decimal half of a percentage", "0.0%", 0.0105, "1.1%"},
      {"past 15 digits zeros, not binary digits", "0", 4.89290024005183e+17, "489290024005183000"},
      {"15 digits then zero decimals", "0.00", 123456789012345.67, "123456789012346.00"},
      {"a tiny value rounds to zero", "0.00", 1e-300, "0.00"},
      {"the largest double", "0", std::numeric_limits<double>::max(),
       "179769313486232" + std::string(294, '0')},
      {"many decimals", "0.0000000000", 0.1, "0.1000000000"},
      {"body without placeholders shows its literals", "\"n/a\"", 7, "n/a"},
      {"literal-only body keeps the minus", "\"n/a\"", 7, "-n/a", true},
  });
}

// Each percent sign multiplies by 100, so "0%%" turns 0.5 into 5000. Each comma after the last
// placeholder of a range divides by 1000: "#,##0," turns 1,234,567 into 1234.567, which rounds to
// "1,235". "0.0,," turns it into 1.234567, which shows as "1.2".
TEST(NumberBody, ScalingPercentAndLiterals) {
  check_cases({
      {"percent", "0.00%", 0.1234, "12.34%"},
      {"percent before the number", "%0", 0.5, "%50"},
      {"two percent signs scale twice", "0%%", 0.5, "5000%%"},
      {"trailing comma scales by a thousand", "#,##0,", 1.234567e6, "1,235"},
      {"two commas after the decimals scale twice", "0.0,,", 1.234567e6, "1.2"},
      {"commas after the integer scale", "0,,\"M\"", 2.5e6, "3M"},
      {"currency sign before a negative", "$#,##0", 1234, "-$1,234", true},
      {"escaped characters", "\\(0\\)", 5, "(5)"},
      {"unterminated quote is literal", "0 \"abc", 5, "5 \"abc"},
      {"underscore writes a space, a fill nothing", "_(0*x_)", 5, " 5 "},
      {"E without sign is literal", "0E5", 12, "12E5"},
      {"unicode literal", "0 \xE2\x82\xAC", 3, "3 \xE2\x82\xAC"},
  });
}

// Three integer placeholders make the exponent a multiple of three: 12345 becomes 12.345E+3, shown
// as "12.3E+3". When the mantissa rounds up to the next power of ten, it is normalized again:
// 9.999 becomes 10.00 and then "1.00E+01".
TEST(NumberBody, Exponents) {
  check_cases({
      {"plus sign", "0.00E+00", 12345, "1.23E+04"},
      {"negative exponent", "0.00E+00", 0.000123, "1.23E-04"},
      {"minus-only sign hides plus", "0.00E-00", 12345, "1.23E04"},
      {"minus-only sign shows minus", "0.00E-00", 0.000123, "1.23E-04"},
      {"lower-case e is written upper-case", "0.00e+00", 12345, "1.23E+04"},
      {"three integer placeholders: engineering exponent", "##0.0E+0", 12345, "12.3E+3"},
      {"zero", "0.00E+00", 0, "0.00E+00"},
      {"four significant digits", "0.000E+00", 6.02214076e23, "6.022E+23"},
      {"digits past the fifteenth are zeros", "0.0000000000000000E+0", 1.2345678901234567,
       "1.2345678901234600E+0"},
      {"a decimal half of the mantissa rounds up", "0.00E+00", 1.005, "1.01E+00"},
      {"a decimal half of an engineering mantissa", "##0.00E+0", 40175, "40.18E+3"},
      {"mantissa rounding carries", "0.00E+00", 9.999, "1.00E+01"},
      {"wide exponent", "0E+000", 1e-300, "1E-300"},
      {"exponent with literal after it", "0.0E+0 \"u\"", 1500, "1.5E+3 u"},
      {"negative mantissa", "0.0E+0", 1500, "-1.5E+3", true},
  });
}

// Unless the body fixes the denominator, it is searched within the width of the denominator
// placeholders, so "?/?" allows up to 9. With 0.99 the nearest such fraction is the whole number
// 1, and with 3.01 the fraction rounds to nothing, leaving "3". A fixed denominator is not
// reduced: 1.5 under "?/8" shows "1 4/8". Under "?/4", 2.9 gives 3.6/4, which rounds to 4/4 and
// carries to "3".
TEST(NumberBody, Fractions) {
  check_cases({
      {"mixed number", "# ?/?", 1.5, "1 1/2"},
      {"proper fraction hides zero integer", "# ?/?", 0.5, "1/2"},
      {"whole number", "# ?/?", 2, "2"},
      {"rounds up to a whole", "# ?/?", 0.99, "1"},
      {"exactly one half does not carry", "# ?/?", 0.5, "1/2"},
      {"tiny fraction shows the integer", "# ?/?", 3.01, "3"},
      {"two-digit denominator", "# ?\?/?\?", 0.3333, "1/3"},
      {"fixed denominator is kept", "# ?/8", 1.5, "1 4/8"},
      {"fixed denominator", "# ?/16", 0.3125, "5/16"},
      {"fixed denominator rounding to a whole carries", "# ?/4", 2.9, "3"},
      {"no integer placeholder", "?/?", 1.5, "1 1/2"},
      {"zero placeholder shows zero integer", "0 ?/?", 0.5, "0 1/2"},
      {"negative mixed number", "# ?/?", 1.25, "-1 1/4", true},
      {"suffix literal", "# ?/? \"in\"", 2.5, "2 1/2 in"},
      {"suffix without fraction", "# ?/? \"in\"", 2, "2 in"},
      {"zero", "# ?/?", 0, "0"},
      {"literal prefix without digit, fraction shown", "\"x\"?/?", 2.5, "x1/2"},
      {"literal prefix without digit, whole number", "\"x\"?/?", 2, "2"},
  });
}

// Each row gives the body, the expected code, the message, and the value text. Fraction problems
// report the magnitude "1.5" as their value, while malformed bodies report an empty value.
TEST(NumberBody, Failures) {
  const struct {
    const char* body;
    FormatWarningCode code;
    const char* message;
    const char* value;
  } cases[] = {
      {"/?", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"#/", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"# ?/x", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"# ?/0", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"# ?/99999999999", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"\" \"/?", FormatWarningCode::FeatureFraction,
       "fraction body lacks a numerator placeholder or a valid denominator", "1.5"},
      {"0\\", FormatWarningCode::MalformedFormatCode, "trailing backslash in number body", ""},
      {"0E+0.0", FormatWarningCode::MalformedFormatCode,
       "decimal point after exponent in number body", ""},
  };
  for (const auto& c : cases) {
    const FormatWarning got = warning_of(c.body, 1.5);
    EXPECT_EQ(got.code, c.code) << "body: " << c.body;
    EXPECT_EQ(got.message, c.message) << "body: " << c.body;
    EXPECT_EQ(got.value, c.value) << "body: " << c.body;
    // The warning names the body exactly as written, which is why the plan keeps it.
    EXPECT_EQ(got.format_code, c.body) << "body: " << c.body;
  }
}

// Hostile bodies finish quickly and never stop the program.
TEST(NumberBody, HostileBodiesAreBounded) {
  // 70000 placeholders exceed the 65535 limit for fraction and exponent ranges. An integer-only
  // body has no such limit, as the wide case below shows.
  const std::string many(70000, '0');
  EXPECT_EQ(warning_of("0." + many, 1.5).message, "too many digit placeholders in number body");
  // More than 308 integer placeholders before an exponent make the body malformed.
  EXPECT_EQ(warning_of("0E+" + many, 1.5).message, "too many digit placeholders in number body");
  // A mantissa of 400 integer digits does not fit a double.
  EXPECT_EQ(warning_of(std::string(400, '0') + "E+0", 1.5).message,
            "too many digit placeholders in number body");

  const contract::BodyResult wide = format_number_body(false, many, 5);
  ASSERT_TRUE(std::holds_alternative<std::string>(wide));
  // The 70000 zero placeholders pad the single digit 5 to 70000 characters.
  EXPECT_EQ(std::get<std::string>(wide), std::string(69999, '0') + "5");

  // Exactly 65535 fraction placeholders are still accepted: 0.5 fills the first one and 65534
  // zeros pad the rest.
  const std::string exactly_max = "0." + std::string(65535, '0');
  const contract::BodyResult max_digits = format_number_body(false, exactly_max, 0.5);
  ASSERT_TRUE(std::holds_alternative<std::string>(max_digits));
  EXPECT_EQ(std::get<std::string>(max_digits), "0.5" + std::string(65534, '0'));

  // Twenty denominator placeholders: bound 1, so only whole numbers.
  const std::string twenty(20, '?');
  // With only denominator 1 allowed, 3.75 rounds to the whole number 4.
  check_cases({{"twenty denominator digits", "# " + twenty + "/" + twenty, 3.75, "4"}});
  // Eighteen: the exact binary fraction of 0.375 is found without trying 10^18 denominators.
  const std::string eighteen(18, '?');
  check_cases({{"eighteen denominator digits", "# " + eighteen + "/" + eighteen, 3.375, "3 3/8"}});
  // Only the whole part "3 " is checked, since which close fraction an 18-digit search picks is
  // not pinned here. The case shows that the search finishes and renders.
  const contract::BodyResult pi =
      format_number_body(false, "# " + eighteen + "/" + eighteen, 3.141592653589793);
  ASSERT_TRUE(std::holds_alternative<std::string>(pi));
  EXPECT_EQ(std::get<std::string>(pi).substr(0, 2), "3 ");

  // Two hundred percent signs multiply 5 by 10^400, which overflows the double to infinity. It is
  // written as "inf", and every percent sign is kept as text.
  check_cases({
      {"many percent signs overflow to inf", "0" + std::string(200, '%'), 5,
       "inf" + std::string(200, '%')},
      {"largest whole part a fraction writes", "# ?/?", 9223372036854774784.0,
       "9223372036854774784"},
  });
  // Beyond 64 bits the whole part cannot be written: said, not clamped.
  for (const double huge : {9223372036854775808.0, 1e300, std::numeric_limits<double>::infinity()}) {
    // Each of 2^63, 1e300 and infinity must give the fraction warning rather than a clamped or
    // wrapped whole part.
    const FormatWarning got = warning_of("# ?/?", huge);
    EXPECT_EQ(got.message, "value too large for a fraction body") << huge;
    EXPECT_EQ(got.code, FormatWarningCode::FeatureFraction) << huge;
  }
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format::number_formatter
