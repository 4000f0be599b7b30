// A compiled format must give exactly what format_value gives, for every code and value.
#include "formats/xlsx/number_format/compiled_format.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formats/xlsx/number_format/format_value.hpp"

namespace kivo::formats::xlsx::number_format {
namespace {

// Flattens a result into one string, the text followed by " | " and the message of each warning,
// so one EXPECT_EQ compares text, warning count and messages together and a mismatch prints both
// sides.
std::string describe(const FormattedValue& value) {
  std::string text = value.text;
  for (const FormatWarning& warning : value.warnings)
    text += " | " + format_warning_message(warning);
  return text;
}

TEST(CompiledFormat, SameAsFormatValue) {
  // The codes mix plain numbers, fractions, scientific, dates, elapsed times, conditions, colors,
  // currency tags and text sections with malformed ones such as an unterminated quote, a trailing
  // backslash and a lone '['.
  const char* codes[] = {
      "",
      "General",
      "0",
      "0.00",
      "#,##0",
      "#,##0.00",
      "0%",
      "0.00%",
      "0.00E+00",
      "# ?/?",
      "# ?\?/?\?",
      "m/d/yyyy",
      "d-mmm-yy",
      "h:mm AM/PM",
      "h:mm:ss",
      "[h]:mm:ss",
      "mmss.0",
      "##0.0E+0",
      "@",
      "#,##0 ;(#,##0)",
      "#,##0.00;[Red](#,##0.00)",
      "[>100]0.0;[<0]0.00;0",
      "[>100]0;[>50]0.0",
      "0;",
      "0;0",
      "0;\\-0",
      "0.0[",
      "0;[a\\\"]0",
      "/?",
      "#/",
      "0\\",
      "yyyy \"x",
      "yyyy\\",
      "[$\xE2\x82\xAC-407]#,##0.00",
      "0 ?/8",
      "\"n/a\"",
      "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",
      "yyyy-mm-dd hh:mm:ss.000",
      "0E+0.0",
      "#,##0.0,",
      "0.000,,\" M\"",
      "General\" units\"",
      "[Red][<-25]General;[Blue][>25]General;[Green]General;@",
      "[h]",
      "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
  };
  // Signed zeros, halves, a value that rounds up to a whole day, huge and tiny magnitudes,
  // infinity and NaN make sign, rounding and non-finite handling agree too.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.5,
                           -0.5,
                           1234.5678,
                           -1234567.891,
                           1e-7,
                           1e15,
                           45000.25,
                           0.999999,
                           150.0,
                           60.0,
                           3.14159,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const char* code : codes) {
    // Compiled once and reused for all 17 values in both date systems, 34 calls per code.
    const CompiledFormat compiled(code);
    for (const double value : values) {
      for (const bool date1904 : {false, true}) {
        EXPECT_EQ(describe(compiled.format(value, date1904)),
                  describe(format_value(code, value, date1904)))
            << "code " << code << " value " << value;
      }
    }
  }
}

// Twenty emplace_backs with no reserve grow the vector and move the earlier elements; the test
// then checks that a format move-constructed from element 4 and the last element still format
// correctly.
TEST(CompiledFormat, SurvivesMoves) {
  std::vector<CompiledFormat> formats;
  for (int idx = 0; idx < 20; ++idx)
    formats.emplace_back(idx % 2 == 0 ? "\"x\"0.00" : "yyyy \"y\"");
  CompiledFormat moved = std::move(formats[4]);
  // A quoted literal "x" followed by 1.5 with two decimals.
  EXPECT_EQ(moved.format(1.5, false).text, "x1.50");
  EXPECT_EQ(formats[19].format(45000, false).text, "2023 y");
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format
