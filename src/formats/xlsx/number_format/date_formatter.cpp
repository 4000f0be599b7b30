/*
 * Lexes date/time and elapsed-time section bodies and renders serial day numbers with them.
 * tokenize splits a body into raw tokens, resolve_tokens decides each m run as month or minute and
 * fixes widths, and plan_date_body keeps the result, or the lexing problem, with the fraction
 * digits and 12-hour flag so one plan serves many values. The renderers round the serial to a
 * clock of whole seconds plus a fraction; dates come from Julian Day Numbers, elapsed bodies show
 * totals. Every failure comes back as a malformed_format_code warning.
 */
#include "formats/xlsx/number_format/date_formatter.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "formats/xlsx/number_format/numeric_text.hpp"
#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::xlsx::number_format::date_formatter {

namespace {

using contract::BodyResult;
using contract::FormatWarningCode;
using RawKind = RawToken::Kind;
using Kind = Token::Kind;

// More fraction-of-second digits than this cannot be written; such a body is refused.
constexpr std::size_t kMaxFracDigits = 65535;
// Fraction-of-second digits beyond this are below a double's resolution and written as zeros.
constexpr std::size_t kExactFracDigits = 17;
constexpr std::int64_t kSecondsPerDay = 86400;
// Julian Day Numbers of day 0 in each date system (1899-12-31 before the fictitious 1900-02-29,
// 1899-12-30 after it, 1904-01-01).
constexpr std::int64_t kJdnBase1900Early = 2415020;
// One below the early base because serials from 61 on also count the fictitious day 60: 61 +
// 2415019 = 2415080 is 1900-03-01, while 59 + 2415020 = 2415079 is 1900-02-28.
constexpr std::int64_t kJdnBase1900Late = 2415019;
constexpr std::int64_t kJdnBase1904 = 2416481;
// Day 60 has no Gregorian Julian Day Number, so calendar_date returns it directly as 1900-02-29, a
// Thursday.
constexpr std::int64_t kFictitiousLeapDay = 60;

constexpr std::array<std::string_view, 12> kMonthAbbrev = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> kMonthName = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kMonthInitial = {"J", "F", "M", "A", "M", "J",
                                                            "J", "A", "S", "O", "N", "D"};
constexpr std::array<std::string_view, 7> kDayAbbrev = {"Sun", "Mon", "Tue", "Wed",
                                                        "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kDayName = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<std::array<std::string_view, 2>, 4> kMeridiem = {
    {{"AM", "PM"}, {"am", "pm"}, {"A", "P"}, {"a", "p"}}};

contract::FormatWarning malformed(std::string_view format_code, std::string value,
                                  std::string_view message) {
  return contract::make_format_warning(FormatWarningCode::MalformedFormatCode, format_code,
                                       std::move(value), message);
}

// Merges consecutive literal text into one token and drops empty text, so plain characters between
// markers form a single Literal.
void push_literal(std::vector<RawToken>& tokens, std::string_view text) {
  if (text.empty())
    return;
  if (!tokens.empty() && tokens.back().kind == RawKind::Literal) {
    tokens.back().text += text;
    return;
  }
  tokens.push_back(RawToken{RawKind::Literal, 0, std::string(text)});
}

void push(std::vector<RawToken>& tokens, RawKind kind, std::size_t count) {
  tokens.push_back(RawToken{kind, count, {}});
}

std::optional<RawKind> letter_kind(char ch) {
  switch (text_scan::ascii_lower(ch)) {
    case 'y': return RawKind::Year;
    case 'm': return RawKind::MonthOrMinute;
    case 'd': return RawKind::Day;
    case 'h': return RawKind::Hour;
    case 's': return RawKind::Second;
    default: return std::nullopt;
  }
}

// Style of the meridiem marker at body[pos], if one starts there.
std::optional<std::size_t> meridiem_style(std::string_view body, std::size_t pos) {
  // The case must be uniform: "Am/Pm" matches none of these and is lexed as a literal 'A', an m
  // run and so on. Style numbers select kMeridiem rows.
  const std::string_view rest = body.substr(pos);
  if (rest.starts_with("am/pm"))
    return 1;
  if (rest.starts_with("AM/PM"))
    return 0;
  if (rest.starts_with("a/p"))
    return 3;
  if (rest.starts_with("A/P"))
    return 2;
  return std::nullopt;
}

// Reads "[...]" at body[pos]; returns the position after ']' or nothing when there is none.
std::optional<std::size_t> lex_bracket(std::vector<RawToken>& tokens, std::string_view body,
                                       std::size_t pos) {
  // The closing ']' is searched first, so any '[' without one, currency tags included, makes the
  // whole body malformed.
  const std::size_t close = body.find(']', pos + 1);
  if (close == std::string_view::npos)
    return std::nullopt;
  // A currency or locale tag writes only its symbol, which can be empty as for "[$-409]".
  if (const auto tag = text_scan::currency_tag_at(body, pos)) {
    push_literal(tokens, tag->symbol);
    return tag->end;
  }
  const std::string_view inner = body.substr(pos + 1, close - pos - 1);
  const bool doubled =
      inner.size() == 2 && text_scan::ascii_lower(inner[0]) == text_scan::ascii_lower(inner[1]);
  const char letter = inner.empty() ? '\0' : text_scan::ascii_lower(inner[0]);
  // Only "[h]", "[m]", "[s]" or a case-insensitive doubled form become elapsed tokens with count 1
  // or 2; anything else, e.g. "[Red]", "[hhh]" or "[hm]", is printed with its brackets.
  if ((inner.size() == 1 || doubled) && (letter == 'h' || letter == 'm' || letter == 's')) {
    const RawKind kind = letter == 'h'   ? RawKind::ElapsedHours
                         : letter == 'm' ? RawKind::ElapsedMinutes
                                         : RawKind::ElapsedSeconds;
    push(tokens, kind, inner.size());
  } else {
    push_literal(tokens, body.substr(pos, close - pos + 1));
  }
  return close + 1;
}

// A '.' starts a fraction of seconds only directly after an s or [s] token; in "ss .00" the space
// literal comes between, so ".00" stays literal.
bool last_is_seconds(const std::vector<RawToken>& tokens) {
  return !tokens.empty() &&
         (tokens.back().kind == RawKind::Second || tokens.back().kind == RawKind::ElapsedSeconds);
}

bool is_filler(RawKind kind) {
  return kind == RawKind::Literal || kind == RawKind::Underscore || kind == RawKind::Fill;
}

bool marks_minute_after(RawKind kind) {
  return kind == RawKind::Second || kind == RawKind::ElapsedSeconds || kind == RawKind::AmPm ||
         kind == RawKind::FracSeconds;
}

// Minutes cap the width at 2; months map 1 and 2 letters to numbers, 3 to "Mar", 4 to "March" and
// 5 or more to "M".
Token resolve_month_or_minute(std::size_t count, bool minute) {
  if (minute)
    return Token{Kind::Minute, count >= 2 ? 2U : 1U, {}};
  switch (count) {
    case 1: return Token{Kind::MonthNumber, 1, {}};
    case 2: return Token{Kind::MonthNumber, 2, {}};
    case 3: return Token{Kind::MonthAbbrev, 0, {}};
    case 4: return Token{Kind::MonthName, 0, {}};
    default: return Token{Kind::MonthInitial, 0, {}};
  }
}

Token resolve_plain(const RawToken& raw) {
  // Hours and seconds keep at most two digits of width, so "hhh" pads like "hh"; years keep the
  // run length, which write_date_token reads as two digits below 3 and four from 3 on.
  const std::size_t width = raw.count >= 2 ? 2 : 1;
  switch (raw.kind) {
    case RawKind::Year: return Token{Kind::Year, raw.count, {}};
    case RawKind::Day:
      // Day runs up to 2 are numbers, 3 the short weekday name, 4 or more the long name.
      if (raw.count <= 2)
        return Token{Kind::Day, raw.count, {}};
      return Token{raw.count == 3 ? Kind::DayNameShort : Kind::DayNameLong, 0, {}};
    case RawKind::Hour: return Token{Kind::Hour, width, {}};
    case RawKind::Second: return Token{Kind::Second, width, {}};
    case RawKind::ElapsedHours: return Token{Kind::ElapsedHours, raw.count, {}};
    case RawKind::ElapsedMinutes: return Token{Kind::ElapsedMinutes, raw.count, {}};
    case RawKind::ElapsedSeconds: return Token{Kind::ElapsedSeconds, raw.count, {}};
    case RawKind::AmPm: return Token{Kind::AmPm, raw.count, {}};
    case RawKind::FracSeconds: return Token{Kind::FracSeconds, raw.count, {}};
    case RawKind::Underscore: return Token{Kind::Underscore, 0, {}};
    case RawKind::Fill: return Token{Kind::Fill, 0, {}};
    case RawKind::Literal:
    case RawKind::MonthOrMinute: break;
  }
  return Token{Kind::Literal, 0, raw.text};
}

struct Clock {
  std::int64_t seconds = 0;  // whole seconds since day 0, never negative
  double fraction = 0.0;     // fraction of the current second, in [0, 1)
};

// The digits of the first fraction-of-second token, 0 without one.
std::size_t first_frac_digits(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.kind == Kind::FracSeconds)
      return token.count;
  }
  return 0;
}

// Serials of this many seconds or more have no clock: their seconds do not fit 64 bits.
constexpr double kClockLimitSeconds = 9223372036854775808.0;  // 2^63

// Nothing when the serial's seconds reach kClockLimitSeconds.
std::optional<Clock> to_clock(double magnitude, std::size_t frac_digits) {
  // Rounds seconds to frac_digits decimals before splitting, so rounding can carry into the next
  // second, minute or day: 0.999999 days is 86399.9136 s, which rounds to 86400 (day 1, 0:00) with
  // no digits and to 86399.914 with three.
  const auto places = static_cast<std::int64_t>(frac_digits);
  const double raw_seconds = magnitude * static_cast<double>(kSecondsPerDay);
  const double scaled = numeric_text::scale_pow10(raw_seconds, places);
  // Where seconds * 10^f is not finite the double has no digits left to round at that precision.
  const double total =
      std::isfinite(scaled) ? numeric_text::scale_pow10(std::round(scaled), -places) : raw_seconds;
  // Written as !(total < limit) so such a value is refused before the int64 cast below, which
  // could not hold it.
  if (!(total < kClockLimitSeconds))
    return std::nullopt;
  Clock clock;
  clock.seconds = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(total)), 0);
  const double fraction = total - static_cast<double>(clock.seconds);
  clock.fraction = (fraction > 0.0 && fraction < 1.0) ? fraction : 0.0;
  return clock;
}

struct CalendarDate {
  std::int64_t year = 0;
  std::int64_t month = 1;    // 1..12
  std::int64_t day = 1;      // 1..31
  std::int64_t weekday = 0;  // 0 = Sunday
};

// Gregorian date of a Julian Day Number (Fliegel and Van Flandern).
CalendarDate from_jdn(std::int64_t jdn) {
  std::int64_t l = jdn + 68569;
  const std::int64_t n = 4 * l / 146097;
  l = l - (146097 * n + 3) / 4;
  const std::int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const std::int64_t j = 80 * l / 2447;
  CalendarDate date;
  date.day = l - 2447 * j / 80;
  l = j / 11;
  date.month = j + 2 - 12 * l;
  date.year = 100 * (n - 49) + i + l;
  date.weekday = (jdn + 1) % 7;
  return date;
}

// Chooses the base by date system and by which side of the fictitious day the count falls; e.g.
// 1904 day 0 is 2416481, 1904-01-01, a Friday.
CalendarDate calendar_date(std::int64_t day, bool date1904) {
  if (date1904)
    return from_jdn(day + kJdnBase1904);
  if (day == kFictitiousLeapDay)
    return CalendarDate{1900, 2, 29, 4};
  return from_jdn(day + (day < kFictitiousLeapDay ? kJdnBase1900Early : kJdnBase1900Late));
}

std::size_t to_index(std::int64_t value) {
  return static_cast<std::size_t>(value);
}

void append_number(std::string& out, std::int64_t value, std::size_t width) {
  numeric_text::append_padded_signed(out, value, width);
}

std::string_view meridiem(std::size_t style, std::int64_t hour) {
  return kMeridiem[style < kMeridiem.size() ? style : 0][hour < 12 ? 0 : 1];
}

bool has_am_pm(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.kind == Kind::AmPm)
      return true;
  }
  return false;
}

struct TimeOfDay {
  std::int64_t hour = 0;  // 0..23
  std::int64_t minute = 0;
  std::int64_t second = 0;
};

// Writes one token of a calendar body. With an AM/PM marker hours show on a 12-hour clock, 0 as 12
// and 13..23 minus 12; elapsed tokens here show the time of day, not totals, so "[h]" at 1.75 days
// writes 18.
void write_date_token(std::string& out, const Token& token, const CalendarDate& date,
                      const TimeOfDay& time, const Clock& clock, bool twelve_hour) {
  std::int64_t shown_hour = time.hour;
  if (twelve_hour)
    shown_hour = time.hour == 0 ? 12 : (time.hour > 12 ? time.hour - 12 : time.hour);
  switch (token.kind) {
    case Kind::Year:
      // Three or more y letters give the four-digit year, fewer its last two digits, kept
      // non-negative by the +100 and second modulo.
      if (token.count >= 3)
        append_number(out, date.year, 4);
      else
        append_number(out, ((date.year % 100) + 100) % 100, 2);
      break;
    case Kind::MonthNumber: append_number(out, date.month, token.count); break;
    case Kind::MonthAbbrev: out += kMonthAbbrev[to_index(date.month - 1)]; break;
    case Kind::MonthName: out += kMonthName[to_index(date.month - 1)]; break;
    case Kind::MonthInitial: out += kMonthInitial[to_index(date.month - 1)]; break;
    case Kind::Day: append_number(out, date.day, token.count); break;
    case Kind::DayNameShort: out += kDayAbbrev[to_index(date.weekday)]; break;
    case Kind::DayNameLong: out += kDayName[to_index(date.weekday)]; break;
    case Kind::Hour:
    case Kind::ElapsedHours: append_number(out, shown_hour, token.count); break;
    case Kind::Minute:
    case Kind::ElapsedMinutes: append_number(out, time.minute, token.count); break;
    case Kind::Second:
    case Kind::ElapsedSeconds: append_number(out, time.second, token.count); break;
    case Kind::FracSeconds: emit_frac_second(token.count, out, clock.fraction); break;
    // The meridiem reads the 24-hour hour, not the shown one, so 12:xx is PM and 0:xx AM.
    case Kind::AmPm: out += meridiem(token.count, time.hour); break;
    case Kind::Literal: out += token.text; break;
    case Kind::Underscore: out += ' '; break;
    case Kind::Fill: break;
  }
}

// Bracketed tokens show totals from the clock, e.g. 1.5 days = 129600 s gives [h] 36 and [m] 2160,
// while h, m and s show the time within the day on a 24-hour clock even beside AM/PM.
void write_elapsed_token(std::string& out, const Token& token, const TimeOfDay& time,
                         const Clock& clock) {
  switch (token.kind) {
    case Kind::ElapsedHours: append_number(out, clock.seconds / 3600, token.count); break;
    case Kind::ElapsedMinutes: append_number(out, clock.seconds / 60, token.count); break;
    case Kind::ElapsedSeconds: append_number(out, clock.seconds, token.count); break;
    case Kind::Hour: append_number(out, time.hour, token.count); break;
    case Kind::Minute: append_number(out, time.minute, token.count); break;
    case Kind::Second: append_number(out, time.second, token.count); break;
    case Kind::FracSeconds: emit_frac_second(token.count, out, clock.fraction); break;
    case Kind::AmPm: out += meridiem(token.count, time.hour); break;
    case Kind::Literal: out += token.text; break;
    case Kind::Underscore: out += ' '; break;
    default: break;  // years, months, days and fills write nothing in an elapsed body
  }
}

std::string non_finite_text(double magnitude) {
  return std::isnan(magnitude) ? "NaN" : "inf";
}

}  // namespace

// Dispatch order matters: quotes and escapes first so their contents are never markers, then
// fills, a seconds '.', the meridiem before letter runs, letter runs, brackets, and finally one
// whole character as literal. Every token consumes at least one character, so body size bounds the
// reserve.
std::variant<std::vector<RawToken>, contract::FormatWarning> tokenize(std::string_view body) {
  std::vector<RawToken> tokens;
  tokens.reserve(body.size());
  std::size_t pos = 0;
  while (pos < body.size()) {
    const char ch = body[pos];
    if (ch == '"') {
      const std::size_t close = body.find('"', pos + 1);
      if (close == std::string_view::npos)
        return malformed(body, {}, "unterminated quoted literal in date body");
      push_literal(tokens, body.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else if (ch == '\\') {
      if (pos + 1 >= body.size())
        return malformed(body, {}, "trailing backslash in date body");
      const std::size_t length = text_scan::char_length(body, pos + 1);
      push_literal(tokens, body.substr(pos + 1, length));
      pos += 1 + length;
    } else if (ch == '*' || ch == '_') {
      push(tokens, ch == '*' ? RawKind::Fill : RawKind::Underscore, 0);
      // The character after '*' or '_', one whole character by char_length, is consumed and not
      // written: "_)" writes one space, "*-" nothing.
      pos += 1 + text_scan::char_length(body, pos + 1);
    } else if (ch == '.' && last_is_seconds(tokens) && pos + 1 < body.size() &&
               body[pos + 1] == '0') {
      // end stops at the first character that is not '0', so "ss.00" gives FracSeconds with count
      // 2.
      std::size_t end = pos + 1;
      while (end < body.size() && body[end] == '0')
        ++end;
      push(tokens, RawKind::FracSeconds, end - pos - 1);
      pos = end;
    } else if ((ch == 'a' || ch == 'A') && meridiem_style(body, pos)) {
      const std::size_t style = *meridiem_style(body, pos);
      push(tokens, RawKind::AmPm, style);
      pos += style <= 1 ? 5 : 3;
    } else if (const std::optional<RawKind> kind = letter_kind(ch)) {
      std::size_t end = pos + 1;
      while (end < body.size() && text_scan::ascii_lower(body[end]) == text_scan::ascii_lower(ch))
        ++end;
      push(tokens, *kind, end - pos);
      pos = end;
    } else if (ch == '[') {
      const std::optional<std::size_t> next = lex_bracket(tokens, body, pos);
      if (!next)
        return malformed(body, {}, "unterminated bracket in date body");
      pos = *next;
    } else {
      const std::size_t length = text_scan::char_length(body, pos);
      push_literal(tokens, body.substr(pos, length));
      pos += length;
    }
  }
  return tokens;
}

// next_marker is built backward once so every look-ahead costs O(1) and the pass stays linear even
// for thousands of alternating m runs and literals.
std::vector<Token> resolve_tokens(const std::vector<RawToken>& raw) {
  // next_marker[idx]: the first token at or after idx that is not a filler, or raw.size().
  std::vector<std::size_t> next_marker(raw.size() + 1, raw.size());
  for (std::size_t idx = raw.size(); idx > 0; --idx) {
    next_marker[idx - 1] = is_filler(raw[idx - 1].kind) ? next_marker[idx] : idx - 1;
  }
  std::vector<Token> tokens;
  tokens.reserve(raw.size());
  std::optional<RawKind> previous_marker;  // the nearest earlier token that is not a filler
  for (std::size_t idx = 0; idx < raw.size(); ++idx) {
    const RawToken& token = raw[idx];
    if (token.kind != RawKind::MonthOrMinute) {
      tokens.push_back(resolve_plain(token));
    } else {
      // Fillers between are skipped, so the m in "h:mm" and in "[h] m" is a minute; any other
      // non-filler between, such as a day, breaks the link.
      const bool after_hour =
          previous_marker == RawKind::Hour || previous_marker == RawKind::ElapsedHours;
      bool before_seconds = false;
      if (idx + 1 < raw.size()) {
        const RawKind next = raw[idx + 1].kind;
        const std::size_t marker = next_marker[idx + 1];
        // A minute also when the next token is a filler followed, after any further fillers, by a
        // seconds, AM/PM or fraction marker: "mm:ss" gives a minute, while "m\"x\"" ending the
        // body gives a month.
        before_seconds = marks_minute_after(next) ||
                         (is_filler(next) && idx + 2 < raw.size() && marker < raw.size() &&
                          marks_minute_after(raw[marker].kind));
      }
      tokens.push_back(resolve_month_or_minute(token.count, after_hour || before_seconds));
    }
    // Every non-filler updates previous_marker, an m run included, so in "h Am/Pm" the first m is
    // a minute and the second a month.
    if (!is_filler(token.kind))
      previous_marker = token.kind;
  }
  return tokens;
}

// Keeps its own copy of the body so the plan outlives the caller's string. A lexing problem is
// stored with no tokens; the digit limit is checked only after resolving and clears the tokens
// too.
DateBodyPlan plan_date_body(std::string_view body) {
  DateBodyPlan plan;
  plan.body = std::string(body);
  auto raw = tokenize(body);
  if (auto* problem = std::get_if<contract::FormatWarning>(&raw)) {
    plan.problem = std::move(*problem);
    return plan;
  }
  plan.tokens = resolve_tokens(std::get<std::vector<RawToken>>(raw));
  for (const Token& token : plan.tokens) {
    if (token.kind == Kind::FracSeconds && token.count > kMaxFracDigits) {
      plan.problem = malformed(body, {}, "too many fraction-of-second digits in date body");
      plan.tokens.clear();
      return plan;
    }
  }
  plan.frac_digits = first_frac_digits(plan.tokens);
  plan.twelve_hour = has_am_pm(plan.tokens);
  return plan;
}

// Checks run in order: stored problem, non-finite serial (no format code, value "NaN" or "inf"),
// negative serial, then a clock past 2^63 seconds. E.g. 45000.25 gives 3888021600 s: day 45000 and
// second 21600, 6:00 on 2023-03-15.
BodyResult render_date_body(const DateBodyPlan& plan, bool date1904, double serial) {
  if (plan.problem)
    return *plan.problem;
  if (!std::isfinite(serial))
    return malformed({}, non_finite_text(std::fabs(serial)), "non-finite date serial");
  if (serial < 0)
    return malformed(plan.body, model::double_text(serial), "date serial out of range");
  const std::optional<Clock> clocked = to_clock(serial, plan.frac_digits);
  if (!clocked)
    return malformed(plan.body, model::double_text(serial), "date serial out of range");
  const Clock& clock = *clocked;
  const std::int64_t second_of_day = clock.seconds % kSecondsPerDay;
  const TimeOfDay time{second_of_day / 3600, second_of_day % 3600 / 60, second_of_day % 60};
  const CalendarDate date = calendar_date(clock.seconds / kSecondsPerDay, date1904);
  std::string out;
  for (const Token& token : plan.tokens)
    write_date_token(out, token, date, time, clock, plan.twelve_hour);
  return out;
}

// Same checks as render_date_body but with no sign check; hours of day come from the total
// seconds, e.g. 1.25 days = 108000 s gives 30 total hours and hour 6.
BodyResult render_elapsed_body(const DateBodyPlan& plan, double magnitude) {
  if (plan.problem)
    return *plan.problem;
  if (!std::isfinite(magnitude))
    return malformed({}, non_finite_text(magnitude), "non-finite elapsed serial");
  const std::optional<Clock> clocked = to_clock(magnitude, plan.frac_digits);
  if (!clocked)
    return malformed(plan.body, model::double_text(magnitude), "elapsed serial out of range");
  const Clock& clock = *clocked;
  const TimeOfDay time{clock.seconds / 3600 % 24, clock.seconds / 60 % 60, clock.seconds % 60};
  std::string out;
  for (const Token& token : plan.tokens)
    write_elapsed_token(out, token, time, clock);
  return out;
}

BodyResult format_date_body(std::string_view body, bool date1904, double magnitude) {
  return render_date_body(plan_date_body(body), date1904, magnitude);
}

BodyResult format_elapsed_body(std::string_view body, double magnitude) {
  return render_elapsed_body(plan_date_body(body), magnitude);
}

// Writes at most 17 digits from the fraction and pads further places with zeros, as a double has
// no more resolution; e.g. 0.234 with 2 digits gives ".23", and 0.5 with 20 digits ".5" and 19
// zeros.
void emit_frac_second(std::size_t digits, std::string& out, double fraction) {
  out += '.';
  const std::size_t exact = std::min(digits, kExactFracDigits);
  const double scaled =
      std::round(numeric_text::scale_pow10(fraction, static_cast<std::int64_t>(exact)));
  numeric_text::append_padded_signed(out, model::saturating_cast<std::int64_t>(scaled), exact);
  if (digits > exact)
    out.append(digits - exact, '0');
}

}  // namespace kivo::formats::xlsx::number_format::date_formatter
