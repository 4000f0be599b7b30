// Date, time and elapsed-time bodies in both date systems.
#include "formats/xlsx/number_format/date_formatter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace kivo::formats::xlsx::number_format::date_formatter {
namespace {

// Serial of a time of day given in seconds.
constexpr double at_seconds(double seconds) {
  return seconds / 86400.0;
}

// serial is in days; date1904 defaults to the 1900 system.
struct Case {
  const char* name;
  std::string body;
  double serial;
  std::string want;
  bool date1904 = false;
};

// A text result passes as is; a warning becomes "warning: " plus its message, so expected values
// can name failures.
std::string text_or_message(const contract::BodyResult& got) {
  if (const auto* text = std::get_if<std::string>(&got))
    return *text;
  return "warning: " + std::get<FormatWarning>(got).message;
}

// Each case goes through format_date_body, which plans the body afresh every time.
void check_date_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(text_or_message(format_date_body(c.body, c.date1904, c.serial)), c.want)
        << "case: " << c.name;
  }
}

void check_elapsed_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(text_or_message(format_elapsed_body(c.body, c.serial)), c.want) << "case: " << c.name;
  }
}

// 45000.25 is 2023-03-15 at 6:00 in the 1900 system; days 59, 60 and 61 straddle the fictitious
// 1900-02-29, the 1904 cases start at 1904-01-01 and keep its real leap day, and 2958465 reaches
// 9999-12-31.
TEST(DateBody, CalendarDates) {
  check_date_cases({
      {"ISO date", "yyyy-mm-dd", 4.500025e4, "2023-03-15"},
      {"short date", "d-mmm-yy", 4.500025e4, "15-Mar-23"},
      {"weekday name", "dddd", 4.500025e4, "Wednesday"},
      {"weekday abbreviation", "ddd", 4.500025e4, "Wed"},
      {"month name and initial", "mmmm mmmmm", 4.500025e4, "March M"},
      {"unpadded month and day", "m/d/yy", 45000, "3/15/23"},
      {"two-digit year of 1900s", "yy", 1, "00"},
      {"1900 day 1", "yyyy-mm-dd", 1, "1900-01-01"},
      {"1900 day 59", "yyyy-mm-dd", 59, "1900-02-28"},
      {"1900 day 60 is the fictitious leap day", "yyyy-mm-dd ddd", 60, "1900-02-29 Thu"},
      {"1900 day 61", "yyyy-mm-dd ddd", 61, "1900-03-01 Thu"},
      {"1900 day 0", "yyyy-mm-dd", 0, "1899-12-31"},
      {"1904 day 0", "yyyy-mm-dd dddd", 0, "1904-01-01 Friday", true},
      {"1904 leap day exists", "yyyy-mm-dd", 59, "1904-02-29", true},
      {"far future", "yyyy-mm-dd", 2958465, "9999-12-31"},
      {"mid-body bracket printed", "yyyy [Red]", 45000, "2023 [Red]"},
      {"locale tag in mid-body never printed", "yyyy[$-409]", 45000, "2023"},
      {"currency tag in mid-body shows its symbol", "yyyy [$\xE2\x82\xAC-407]", 45000,
       "2023 \xE2\x82\xAC"},
      {"quoted and escaped literals", "yyyy \"year\" \\d", 45000, "2023 year d"},
      {"underscore writes a space, fill nothing", "yyyy_)*-", 45000, "2023 "},
  });
}

// Each case puts an m run beside a different neighbour; "mmss.0" at 61.2 s is minute 01, second 01
// and fraction 2.
TEST(DateBody, MinuteOrMonth) {
  check_date_cases({
      {"after hour: minute", "h:mm", at_seconds(3 * 3600 + 7 * 60), "3:07"},
      {"alone: month", "mm", 45000, "03"},
      {"before seconds: minute", "mm:ss", at_seconds(60), "01:00"},
      {"before AM/PM: minute", "m AM/PM", 0.5 + at_seconds(5 * 60), "5 PM"},
      {"before fraction of second", "mmss.0", at_seconds(61.2), "0101.2"},
      {"after elapsed hours: minute", "[h] m", at_seconds(3 * 3600 + 9 * 60), "3 9"},
      {"literal at the end: month", "m\"x\"", 45000, "3x"},
      {"date then time", "d/m/yyyy h:mm", 4.500025e4, "15/3/2023 6:00"},
  });
}

// "h Am/Pm" at 18:00 shows a mixed-case meridiem falling apart: 'A' is literal, the first m
// follows the hour and is minute 0, the second follows that m and is month 12 of 1899-12-31.
// 0.999999 days is 86399.9136 s, which rounds to 23:59:59.914 with three digits and to the next
// day's 0:00 with none.
TEST(DateBody, TimesOfDay) {
  check_date_cases({
      {"midnight in 12-hour clock", "h:mm AM/PM", 0, "12:00 AM"},
      {"noon", "h:mm AM/PM", 0.5, "12:00 PM"},
      {"evening", "h:mm AM/PM", 0.75, "6:00 PM"},
      {"lower-case and single-letter meridiems", "hh am/pm a/p A/P", 0.25, "06 am a A"},
      {"24-hour clock", "hh:mm:ss", 0.75, "18:00:00"},
      {"mixed-case meridiem is not a marker", "h Am/Pm", 0.75, "18 A0/P12"},
      {"fraction of a second", "ss.00", at_seconds(1.234), "01.23"},
      {"fraction of a second, three digits", "h:mm:ss.000", 0.999999, "23:59:59.914"},
      {"point after a literal is literal", "ss .00", at_seconds(1.234), "01 .00"},
      {"rounding rolls over the day", "h:mm", 0.999999, "0:00"},
      {"rolls over into the next date", "yyyy-mm-dd hh:mm", 45000.9999999, "2023-03-16 00:00"},
      {"elapsed tokens inside a date body use the clock", "[h]", 1.75, "18"},
  });
}

// Totals: 1.5 days is 36 hours and 1 day 1440 minutes; 0.0006944 days is 59.996 s, rounded to 60,
// so "[mm]:ss" shows 01:00; 1.75 days is 42 hours with hour of day 18, hence PM.
TEST(ElapsedBody, Durations) {
  check_elapsed_cases({
      {"hours beyond a day", "[h]:mm:ss", 1.5, "36:00:00"},
      {"padded minutes", "[mm]:ss", 0.0006944, "01:00"},
      {"total minutes", "[m]", 1.0, "1440"},
      {"total seconds with fraction", "[ss].00", at_seconds(75.256), "75.26"},
      {"hour of day inside a duration", "[h] h", 1.25, "30 6"},
      {"long totals are written whole", "[hh]", 1000, "24000"},
      {"date letters write nothing", "[h] yyyy-dd", 1, "24 -"},
      {"meridiem by hour of day", "[h] AM/PM", 1.75, "42 PM"},
      {"huge serial is said, not clamped", "[h]", 1e300, "warning: elapsed serial out of range"},
  });
}

// Every lexing failure must come back the same way from both entry points, with the body as format
// code.
TEST(DateBody, LexingFailures) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"yyyy \"x", "unterminated quoted literal in date body"},
      {"yyyy \"", "unterminated quoted literal in date body"},
      {"yyyy\\", "trailing backslash in date body"},
      {"yyyy [h", "unterminated bracket in date body"},
  };
  for (const auto& c : cases) {
    for (const bool elapsed : {false, true}) {
      const contract::BodyResult got =
          elapsed ? format_elapsed_body(c.body, 1) : format_date_body(c.body, false, 1);
      ASSERT_TRUE(std::holds_alternative<FormatWarning>(got)) << "body: " << c.body;
      const FormatWarning& problem = std::get<FormatWarning>(got);
      EXPECT_EQ(problem.message, c.message) << "body: " << c.body;
      EXPECT_EQ(problem.format_code, c.body) << "body: " << c.body;
      EXPECT_EQ(problem.code, FormatWarningCode::MalformedFormatCode) << "body: " << c.body;
    }
  }
}

// 70000 zeros pass the 65535-digit limit; 1e15 days is 8.64e19 s, past 2^63 (about 9.22e18), while
// 1e13 days is 8.64e17 s, still fits and gives 2.4e14 hours.
TEST(DateBody, HostileBodiesAreBounded) {
  const std::string many(70000, '0');
  EXPECT_EQ(text_or_message(format_date_body("ss." + many, false, 0.5)),
            "warning: too many fraction-of-second digits in date body");
  // Digits beyond a double's resolution are written as zeros.
  EXPECT_EQ(text_or_message(format_date_body("ss." + std::string(20, '0'), false, at_seconds(1.5))),
            "01.5" + std::string(19, '0'));
  // Seconds beyond 64 bits have no clock: said, not clamped.
  EXPECT_EQ(text_or_message(format_date_body("yyyy", false, 1e300)),
            "warning: date serial out of range");
  EXPECT_EQ(text_or_message(format_elapsed_body("[h]:mm:ss", 1e15)),
            "warning: elapsed serial out of range");
  EXPECT_EQ(text_or_message(format_elapsed_body("[h]", 1e13)), "240000000000000");
  // A long run of alternating m and literals resolves in one pass.
  std::string alternating;
  for (int idx = 0; idx < 20000; ++idx)
    alternating += "m ";
  // At serial 0 every m but the last is followed, after a space, by another m and is month 12; the
  // last is followed by " s" and is minute 0, then the space and second 0.
  const std::string got = text_or_message(format_date_body(alternating + "s", false, 0));
  EXPECT_EQ(got.substr(0, 6), "12 12 ");
  EXPECT_EQ(got.substr(got.size() - 6), "12 0 0");
}

// Uppercase "MM" after elapsed hours still resolves as a minute; count 2 for "[hh]", 2 fraction
// digits and am/pm style 1 are checked below.
TEST(DateTokens, Resolution) {
  const auto raw = tokenize("[hh]:MM:ss.00 am/pm");
  ASSERT_TRUE(std::holds_alternative<std::vector<RawToken>>(raw));
  const std::vector<Token> tokens = resolve_tokens(std::get<std::vector<RawToken>>(raw));
  using K = Token::Kind;
  const std::vector<K> want = {K::ElapsedHours, K::Literal,     K::Minute,  K::Literal,
                               K::Second,       K::FracSeconds, K::Literal, K::AmPm};
  ASSERT_EQ(tokens.size(), want.size());
  for (std::size_t idx = 0; idx < want.size(); ++idx)
    EXPECT_EQ(tokens[idx].kind, want[idx]) << "token " << idx;
  EXPECT_EQ(tokens[0].count, 2U);
  EXPECT_EQ(tokens[5].count, 2U);
  EXPECT_EQ(tokens[7].count, 1U);
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format::date_formatter
