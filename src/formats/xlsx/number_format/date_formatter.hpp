#pragma once
// Renders a spreadsheet serial number (days; the fraction is the time of day) with a date/time
// section body ("yyyy-mm-dd", "h:mm AM/PM") or an elapsed-time body ("[h]:mm:ss").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/xlsx/number_format/contract.hpp"

namespace kivo::formats::xlsx::number_format::date_formatter {

// One lexical unit of a date or elapsed body.
struct RawToken {
  enum class Kind : std::uint8_t {
    Year,
    MonthOrMinute,
    Day,
    Hour,
    Second,  // count = run length
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,  // count = 1 or 2 ("[h]" or "[hh]")
    AmPm,            // count = style: 0 AM/PM, 1 am/pm, 2 A/P, 3 a/p
    FracSeconds,     // count = number of zeros after the '.'
    Literal,
    Underscore,
    Fill,
  };
  Kind kind = Kind::Literal;
  std::size_t count = 0;
  std::string text;  // Literal only
};

// A resolved token: m runs decided as month or minute, widths and name forms chosen.
struct Token {
  enum class Kind : std::uint8_t {
    Year,
    MonthNumber,
    MonthAbbrev,
    MonthName,
    MonthInitial,
    Day,
    DayNameShort,
    DayNameLong,
    Hour,
    Minute,
    Second,
    FracSeconds,
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
    Literal,
    Underscore,
    Fill,
  };
  Kind kind = Kind::Literal;
  std::size_t count =
      0;             // Year: run length; numbers: width 1 or 2; FracSeconds: digits; AmPm: style
  std::string text;  // Literal only
};

// Lexes a body; an unterminated quote or bracket or a trailing '\' gives malformed_format_code.
std::variant<std::vector<RawToken>, contract::FormatWarning> tokenize(std::string_view body);

// Decides every m run (minute after an hour or before seconds/AM-PM, else month) and the widths.
std::vector<Token> resolve_tokens(const std::vector<RawToken>& raw);

// A date or elapsed body lexed and resolved once. A plain value.
struct DateBodyPlan {
  std::string body;  // as written: what a serial it cannot show is said under
  std::vector<Token> tokens;
  std::optional<contract::FormatWarning> problem;  // a lexing problem, returned for every value
  std::size_t frac_digits = 0;                     // digits of the first fraction-of-second token
  bool twelve_hour = false;                        // the body holds an AM/PM marker
};

// Lexes and resolves a body; never fails (a lexing problem is kept in the plan).
DateBodyPlan plan_date_body(std::string_view body);

// Date/time rendering of a serial (days) with a planned body; a non-finite serial gives
// malformed_format_code "non-finite date serial", a negative one (no date or time of day lies
// before the first day; a spreadsheet fills such a cell with '#') or one of 2^63 seconds or more
// "date serial out of range", with the body as its format code.
contract::BodyResult render_date_body(const DateBodyPlan& plan, bool date1904, double serial);

// Elapsed rendering of magnitude with a planned body; "non-finite elapsed serial" when not finite,
// "elapsed serial out of range" (with the body as its format code) from 2^63 seconds on.
contract::BodyResult render_elapsed_body(const DateBodyPlan& plan, double magnitude);

// Date/time body in the 1900 (day 60 is the fictitious 1900-02-29) or 1904 date system.
contract::BodyResult format_date_body(std::string_view body, bool date1904, double magnitude);

// Elapsed body: [h], [m], [s] show totals, other fields the time of day.
contract::BodyResult format_elapsed_body(std::string_view body, double magnitude);

// Appends '.' and fraction (seconds, in [0, 1)) rounded to `digits` zero-padded decimals.
void emit_frac_second(std::size_t digits, std::string& out, double fraction);

}  // namespace kivo::formats::xlsx::number_format::date_formatter
