#include "formats/xlsx/number_format/number_formatter.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "formats/xlsx/number_format/fraction_search.hpp"
#include "formats/xlsx/number_format/numeric_text.hpp"
#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::xlsx::number_format::number_formatter {

namespace {

using contract::BodyResult;
using contract::FormatWarningCode;
using Token = NumberBodyPlan::Token;
using TokenKind = Token::Kind;
using DigitKind = Token::DigitKind;
using Desc = NumberBodyPlan::Desc;
using FractionLayout = NumberBodyPlan::FractionLayout;
using Tokens = std::vector<Token>;
using text_scan::CurrencyTag;

// Placeholder counts above this cannot be written at the width used here; such a body is refused.
constexpr std::size_t kMaxPlaceholders = 65535;
// A scientific mantissa below 10^I must be a finite double, so I is at most 308.
constexpr std::size_t kMaxMantissaDigits = 308;
// A searched denominator with more placeholders than this is bounded by 1 (10^19 exceeds 64 bits).
constexpr std::size_t kMaxDenominatorDigits = 18;
constexpr std::size_t kNone = NumberBodyPlan::kNone;
// A fraction body writes the integer part in 64 bits; larger magnitudes (and infinities) it cannot.
constexpr double kFractionLimit = 9223372036854775808.0;  // 2^63
// Values scaled to their shown decimals below 10^15 show no digit past the fifteenth; with at most
// 22 decimals the powers of ten are exact (see rounds_as_shown).
constexpr double kFastScaledLimit = 1e15;
constexpr std::size_t kMaxFastDecimals = 22;

bool is_digit_token(const Token& token) {
  return token.kind == TokenKind::Digit;
}

void push_literal_str(NumberBodyPlan& plan, std::string_view text) {
  if (text.empty())
    return;
  const std::size_t start = plan.literals.size();
  plan.literals += text;
  Tokens& tokens = plan.tokens;
  if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
    // The last literal ends where the buffer ended, so it grows over the new text.
    tokens.back().text_size += text.size();
    return;
  }
  Token token;
  token.text_begin = start;
  token.text_size = text.size();
  tokens.push_back(token);
}

void push_kind(Tokens& tokens, TokenKind kind) {
  Token token;
  token.kind = kind;
  tokens.push_back(token);
}

void push_digit(Tokens& tokens, DigitKind digit) {
  Token token;
  token.kind = TokenKind::Digit;
  token.digit = digit;
  tokens.push_back(token);
}

// Reads the digits right after a '/' at body[pos]; returns the position after them.
std::size_t lex_denominator(Tokens& tokens, std::string_view body, std::size_t pos) {
  std::size_t end = pos;
  while (end < body.size() && body[end] >= '0' && body[end] <= '9')
    ++end;
  std::uint32_t value = 0;
  const auto result = std::from_chars(body.data() + pos, body.data() + end, value);
  if (end > pos && result.ec == std::errc{} && value != 0) {
    Token token;
    token.kind = TokenKind::Denominator;
    token.denominator = value;
    tokens.push_back(token);
  }
  return end;
}

// Fills plan with the tokens of body; false for a trailing backslash.
bool tokenize(std::string_view body, NumberBodyPlan& plan) {
  Tokens& tokens = plan.tokens;
  tokens.reserve(body.size());
  std::size_t pos = 0;
  while (pos < body.size()) {
    const char ch = body[pos];
    const std::size_t next = pos + 1;
    switch (ch) {
      case '"': {
        const std::size_t close = body.find('"', next);
        if (close == std::string_view::npos) {
          push_literal_str(plan, body.substr(pos));
          return true;
        }
        push_literal_str(plan, body.substr(next, close - next));
        pos = close + 1;
        continue;
      }
      case '\\': {
        if (next >= body.size())
          return false;
        const std::size_t length = text_scan::char_length(body, next);
        push_literal_str(plan, body.substr(next, length));
        pos = next + length;
        continue;
      }
      case '0': push_digit(tokens, DigitKind::Zero); break;
      case '#': push_digit(tokens, DigitKind::Hash); break;
      case '?': push_digit(tokens, DigitKind::Question); break;
      case '.': push_kind(tokens, TokenKind::DecimalPoint); break;
      case ',': push_kind(tokens, TokenKind::Comma); break;
      case '%': push_kind(tokens, TokenKind::Percent); break;
      case '/':
        push_kind(tokens, TokenKind::Slash);
        pos = lex_denominator(tokens, body, next);
        continue;
      case 'E':
      case 'e':
        if (next < body.size() && (body[next] == '+' || body[next] == '-')) {
          push_kind(tokens, TokenKind::Exponent);
          tokens.back().minus_only = body[next] == '-';
          pos = next + 1;
          continue;
        }
        push_literal_str(plan, body.substr(pos, 1));
        break;
      case '[':
        if (const std::optional<CurrencyTag> tag = text_scan::currency_tag_at(body, pos)) {
          push_literal_str(plan, tag->symbol);
          pos = tag->end;
          continue;
        }
        push_literal_str(plan, body.substr(pos, 1));
        break;
      case '*':
      case '_': {
        const std::size_t length = text_scan::char_length(body, next);
        // A fill only pads the cell to its column's width, which text does not have.
        push_kind(tokens, ch == '*' ? TokenKind::Fill : TokenKind::Underscore);
        pos = next + length;
        continue;
      }
      default: {
        const std::size_t length = text_scan::char_length(body, pos);
        push_literal_str(plan, body.substr(pos, length));
        pos += length;
        continue;
      }
    }
    pos = next;
  }
  return true;
}

// Literal text, Underscore a space; everything else (a Fill too) nothing.
void write_plain(std::string& out, const NumberBodyPlan& plan, const Token& token) {
  if (token.kind == TokenKind::Literal)
    out.append(plan.literals, token.text_begin, token.text_size);
  if (token.kind == TokenKind::Underscore)
    out += ' ';
}

std::string magnitude_text(double magnitude) {
  return model::double_text(magnitude);
}

contract::FormatWarning warning(FormatWarningCode code, std::string_view body, std::string value,
                                std::string_view message) {
  return contract::make_format_warning(code, body, std::move(value), message);
}

//
// Fraction bodies.
//

std::optional<FractionLayout> fraction_layout(const Tokens& tokens, std::size_t slash) {
  if (slash == 0 || !is_digit_token(tokens[slash - 1]) || slash + 1 >= tokens.size())
    return std::nullopt;
  const Token& after = tokens[slash + 1];
  if (after.kind != TokenKind::Denominator && !is_digit_token(after))
    return std::nullopt;
  FractionLayout layout;
  layout.numerator_start = slash;
  while (layout.numerator_start > 0 && is_digit_token(tokens[layout.numerator_start - 1]))
    --layout.numerator_start;
  if (after.kind == TokenKind::Denominator) {
    layout.fixed_denominator = after.denominator;
    layout.suffix_start = slash + 2;
    return layout;
  }
  std::size_t end = slash + 1;
  while (end < tokens.size() && is_digit_token(tokens[end]))
    ++end;
  layout.denominator_digits = end - slash - 1;
  layout.suffix_start = end;
  return layout;
}

std::uint64_t searched_bound(std::size_t digits) {
  if (digits > kMaxDenominatorDigits)
    return 1;
  std::uint64_t bound = 1;
  for (std::size_t idx = 0; idx < digits; ++idx)
    bound *= 10;
  return bound > 1 ? bound - 1 : 1;
}

void append_fraction(std::string& out, const fraction_search::Fraction& fraction) {
  numeric_text::append_padded(out, fraction.numerator, 1);
  out += '/';
  numeric_text::append_padded(out, fraction.denominator, 1);
}

// Writes the prefix tokens with the whole number w at the first digit placeholder.
void write_prefix(std::string& out, const NumberBodyPlan& plan, std::size_t end,
                  std::int64_t whole) {
  const Tokens& tokens = plan.tokens;
  bool written = false;
  for (std::size_t idx = 0; idx < end; ++idx) {
    if (is_digit_token(tokens[idx])) {
      if (!written)
        numeric_text::append_padded_signed(out, whole, 1);
      written = true;
    } else {
      write_plain(out, plan, tokens[idx]);
    }
  }
}

std::string format_fraction(bool negative, const NumberBodyPlan& plan, double magnitude) {
  const Tokens& tokens = plan.tokens;
  const FractionLayout& layout = plan.fraction;
  // magnitude < kFractionLimit; beyond 2^53 every double is whole, so the fraction is then 0.
  const auto integer = static_cast<std::int64_t>(magnitude);
  const double fraction = magnitude - static_cast<double>(integer);
  const fraction_search::Fraction chosen =
      layout.fixed_denominator != 0
          ? fraction_search::fixed_fraction(fraction, layout.fixed_denominator)
          : fraction_search::best_fraction(fraction, searched_bound(layout.denominator_digits));
  const std::int64_t whole =
      chosen.carry && integer < std::numeric_limits<std::int64_t>::max() ? integer + 1 : integer;

  std::string out = negative ? "-" : "";
  const std::size_t prefix_end = layout.numerator_start;
  bool prefix_has_digit = false;
  bool prefix_has_zero = false;
  std::size_t last_prefix_digit = 0;
  for (std::size_t idx = 0; idx < prefix_end; ++idx) {
    if (!is_digit_token(tokens[idx]))
      continue;
    prefix_has_digit = true;
    prefix_has_zero = prefix_has_zero || tokens[idx].digit == DigitKind::Zero;
    last_prefix_digit = idx;
  }
  const bool has_numerator = chosen.numerator != 0;
  if (!(!prefix_has_zero && has_numerator && whole == 0)) {
    if (has_numerator) {
      if (prefix_has_digit || prefix_end > 0) {
        write_prefix(out, plan, prefix_end, whole);
      } else {
        numeric_text::append_padded_signed(out, whole, 1);
        out += ' ';
      }
    } else {
      if (prefix_has_digit) {
        write_prefix(out, plan, last_prefix_digit + 1, whole);
      } else {
        numeric_text::append_padded_signed(out, whole, 1);
      }
    }
  }
  if (has_numerator)
    append_fraction(out, chosen);
  for (std::size_t idx = layout.suffix_start; idx < tokens.size(); ++idx)
    write_plain(out, plan, tokens[idx]);
  return out;
}

//
// Decimal and scientific bodies.
//

char placeholder_char(DigitKind kind) {
  return kind == DigitKind::Zero ? '0' : (kind == DigitKind::Hash ? '#' : '?');
}

Desc describe(const Tokens& tokens) {
  Desc desc;
  for (std::size_t idx = 0; idx < tokens.size(); ++idx) {
    const TokenKind kind = tokens[idx].kind;
    if (kind == TokenKind::DecimalPoint && desc.dot == kNone)
      desc.dot = idx;
    if (kind == TokenKind::Exponent && desc.exp == kNone)
      desc.exp = idx;
    if (kind == TokenKind::Percent)
      ++desc.percents;
  }
  desc.integer_end = desc.dot != kNone ? desc.dot : (desc.exp != kNone ? desc.exp : tokens.size());
  desc.fraction_end = desc.exp != kNone ? desc.exp : tokens.size();
  std::size_t last = kNone;
  for (std::size_t idx = 0; idx < desc.integer_end; ++idx) {
    if (!is_digit_token(tokens[idx]))
      continue;
    desc.integer_digits += placeholder_char(tokens[idx].digit);
    last = idx;
  }
  for (std::size_t idx = 0; idx < desc.integer_end && last != kNone; ++idx) {
    if (tokens[idx].kind != TokenKind::Comma)
      continue;
    if (idx < last)
      desc.grouping = true;
    if (idx > last)
      ++desc.scaling_commas;
  }
  if (desc.dot != kNone) {
    // Commas after the last digit placeholder scale too when the decimals come first: "0.0,"
    // shows thousands with one decimal.
    std::size_t scaling_after_decimals = 0;
    for (std::size_t idx = desc.dot + 1; idx < desc.fraction_end; ++idx) {
      if (is_digit_token(tokens[idx])) {
        desc.fraction_digits += placeholder_char(tokens[idx].digit);
        scaling_after_decimals = 0;
      } else if (tokens[idx].kind == TokenKind::Comma) {
        ++scaling_after_decimals;
      }
    }
    if (last != kNone || !desc.fraction_digits.empty())
      desc.scaling_commas += scaling_after_decimals;
  }
  if (desc.exp != kNone) {
    for (std::size_t idx = desc.exp + 1; idx < tokens.size(); ++idx)
      desc.exponent_digits += is_digit_token(tokens[idx]);
  }
  return desc;
}

struct Digits {
  std::string integer;
  std::string fraction;
  std::string exponent;            // zero-padded exponent digits
  std::string_view exponent_sign;  // "", "+" or "-"
};

void split_fixed(Digits& digits, double value, std::size_t decimals) {
  std::string text;
  numeric_text::append_fixed(text, value, decimals);
  const std::size_t point = text.find('.');
  digits.integer = text.substr(0, point);
  if (point != std::string::npos)
    digits.fraction = text.substr(point + 1);
}

// The digits of round(value * 10^decimals) / 10^decimals, for a whole number `rounded` below
// 10^15 and at most 22 decimals (powers of ten exact): its own digits, the last `decimals` of them
// after the point.
void split_rounded(Digits& digits, double rounded, std::size_t decimals) {
  char buffer[24];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(rounded));
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  if (length > decimals) {
    digits.integer.assign(buffer, length - decimals);
    digits.fraction.assign(buffer + length - decimals, decimals);
  } else {
    digits.integer.assign(1, '0');  // not = "0": g++ 12 reports a false -Wrestrict there
    digits.fraction.assign(decimals - length, '0');
    digits.fraction.append(buffer, length);
  }
}

// True when rounding value * 10^decimals (`scaled`) directly gives the digits of the value's shown
// decimal, as it does for most cells: below 10^15 no digit past the fifteenth is shown, and away
// from a half by more than the fifteen-digit precision (5e-15 of the value, plus the error of the
// scaling) the shown decimal rounds the same way. Near a half only the decimal tells.
bool rounds_as_shown(double scaled, std::size_t decimals) {
  if (!(scaled >= 0.0 && scaled < kFastScaledLimit) || decimals > kMaxFastDecimals)
    return false;
  const double from_half = std::fabs(scaled - std::floor(scaled) - 0.5);
  return from_half > scaled * 1e-13 + 1e-13;
}

// The integer and `decimals` fraction digits of a shown decimal, the point at `point`.
void split_shown(Digits& digits, const numeric_text::ShownDecimal& decimal, std::int64_t point,
                 std::size_t decimals) {
  const std::string& significant = decimal.digits;
  const auto digit_at = [&](std::int64_t idx) {
    return idx >= 0 && idx < static_cast<std::int64_t>(significant.size())
               ? significant[static_cast<std::size_t>(idx)]
               : '0';
  };
  if (point <= 0 || significant.empty()) {
    digits.integer.assign(1, '0');
  } else {
    digits.integer.reserve(static_cast<std::size_t>(point));
    for (std::int64_t idx = 0; idx < point; ++idx)
      digits.integer += digit_at(idx);
  }
  digits.fraction.reserve(decimals);
  for (std::size_t place = 0; place < decimals; ++place)
    digits.fraction += digit_at(point + static_cast<std::int64_t>(place));
}

// Digits as a spreadsheet shows them: the value's 15 significant digits rounded half away from
// zero at the last shown place (1.005 in "0.00" is "1.01"), zeros past the 15th digit
// (4.89290024005183e+17 in "0" is "489290024005183000").
Digits plain_digits(double value, const Desc& desc) {
  const std::size_t decimals = desc.fraction_digits.size();
  Digits digits;
  if (!(value > 0.0))
    value = 0.0;  // NaN and a negative zero show as zero
  if (!std::isfinite(value)) {
    split_fixed(digits, value, decimals);
    return digits;
  }
  const double scaled = numeric_text::scale_pow10(value, static_cast<std::int64_t>(decimals));
  if (rounds_as_shown(scaled, decimals)) {
    split_rounded(digits, std::round(scaled), decimals);
    return digits;
  }
  numeric_text::ShownDecimal decimal = numeric_text::shown_decimal(value);
  numeric_text::round_shown(decimal, static_cast<std::int64_t>(decimals));
  split_shown(digits, decimal, decimal.point, decimals);
  return digits;
}

// The largest multiple of step (> 0) not above value.
std::int64_t floor_multiple(std::int64_t value, std::int64_t step) {
  const std::int64_t quotient = value / step;
  return (value % step != 0 && value < 0 ? quotient - 1 : quotient) * step;
}

Digits scientific_digits(double value, const Desc& desc, bool minus_only) {
  const std::size_t decimals = desc.fraction_digits.size();
  const std::int64_t integer_places =
      std::max<std::int64_t>(static_cast<std::int64_t>(desc.integer_digits.size()), 1);
  const std::size_t exponent_width = std::max<std::size_t>(desc.exponent_digits, 1);
  Digits digits;
  if (value == 0.0 || !std::isfinite(value)) {
    digits.integer.assign(static_cast<std::size_t>(integer_places), '0');
    digits.fraction.assign(decimals, '0');
    digits.exponent.assign(exponent_width, '0');
    digits.exponent_sign = minus_only ? "" : "+";
    return digits;
  }
  // The shown exponent is a multiple of the integer placeholder count, so "##0.0E+0" writes
  // engineering notation and the mantissa has one to integer_places integer digits. The mantissa
  // is rounded as a plain number is, from the value's shown decimal.
  numeric_text::ShownDecimal decimal = numeric_text::shown_decimal(value);
  std::int64_t shown = floor_multiple(std::int64_t{decimal.point} - 1, integer_places);
  std::int64_t point = decimal.point - shown;
  numeric_text::round_shown(decimal, point + static_cast<std::int64_t>(decimals) - decimal.point);
  point = decimal.point - shown;
  if (point > integer_places) {
    shown += integer_places;
    point -= integer_places;
  }
  split_shown(digits, decimal, point, decimals);
  digits.exponent_sign = shown < 0 ? "-" : (minus_only ? "" : "+");
  const std::uint64_t shown_abs =
      shown < 0 ? 0 - static_cast<std::uint64_t>(shown) : static_cast<std::uint64_t>(shown);
  numeric_text::append_padded(digits.exponent, shown_abs, exponent_width);
  return digits;
}

void insert_group_separators(std::string& text) {
  std::size_t lead = 0;
  while (lead < text.size() && !(text[lead] >= '0' && text[lead] <= '9'))
    ++lead;
  const std::size_t count = text.size() - lead;
  if (count <= 3)
    return;
  std::string grouped;
  grouped.reserve(text.size() + count / 3);
  grouped.append(text, 0, lead);
  const std::size_t first_group = count % 3 == 0 ? 3 : count % 3;
  grouped.append(text, lead, first_group);
  for (std::size_t idx = first_group; idx < count; idx += 3) {
    grouped += ',';
    grouped.append(text, lead + idx, 3);
  }
  text = std::move(grouped);
}

// True when a zero integer part shows no digit: under a lone '#', or under a '?' units
// placeholder, which writes a space for it ("??" shows zero as two spaces).
bool hides_zero_integer(const std::string& digits, const std::string& places) {
  return digits == "0" && (places == "#" || (!places.empty() && places.back() == '?'));
}

std::string integer_text(const std::string& all_digits, const Desc& desc) {
  const std::string& places = desc.integer_digits;
  const std::string_view digits =
      hides_zero_integer(all_digits, places) ? std::string_view() : std::string_view(all_digits);
  std::string text;
  text.reserve(places.size() + digits.size());
  for (std::size_t idx = 0; idx + digits.size() < places.size(); ++idx) {
    if (places[idx] == '0')
      text += '0';
    if (places[idx] == '?')
      text += ' ';
  }
  text += digits;
  if (desc.grouping)
    insert_group_separators(text);
  return text;
}

std::string fraction_text(const std::string& digits, const Desc& desc) {
  const std::string& places = desc.fraction_digits;
  // zeros_from: the first position from which every digit is '0'.
  std::size_t zeros_from = digits.size();
  while (zeros_from > 0 && digits[zeros_from - 1] == '0')
    --zeros_from;
  std::string text;
  text.reserve(places.size());
  for (std::size_t idx = 0; idx < places.size(); ++idx) {
    if (idx >= digits.size()) {
      text += places[idx] == '?' ? ' ' : '0';
    } else if (places[idx] == '?' && idx >= zeros_from) {
      text += ' ';
    } else {
      text += digits[idx];
    }
  }
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '0' && places[end - 1] == '#')
    --end;
  text.resize(end);
  return text;
}

// Writes tokens [begin, end): the first digit placeholder writes `digits`, '%' itself, literal
// text and spaces as they are.
void write_range(std::string& out, const NumberBodyPlan& plan, std::size_t begin, std::size_t end,
                 const std::string& digits) {
  const Tokens& tokens = plan.tokens;
  bool written = false;
  for (std::size_t idx = begin; idx < end; ++idx) {
    const Token& token = tokens[idx];
    if (is_digit_token(token)) {
      if (!written)
        out += digits;
      written = true;
    } else if (token.kind == TokenKind::Percent) {
      out += '%';
    } else {
      write_plain(out, plan, token);
    }
  }
}

// True when literal text stands between two digit placeholders of the integer range, so each
// placeholder writes its own digit ("0\\-0" shows 12 as "1-2").
bool integer_digits_interleaved(const NumberBodyPlan& plan) {
  const Tokens& tokens = plan.tokens;
  bool digit_seen = false;
  bool text_after_digit = false;
  for (std::size_t idx = 0; idx < plan.desc.integer_end; ++idx) {
    const Token& token = tokens[idx];
    if (is_digit_token(token)) {
      if (text_after_digit)
        return true;
      digit_seen = true;
    } else if (digit_seen &&
               (token.kind == TokenKind::Literal || token.kind == TokenKind::Underscore)) {
      text_after_digit = true;
    }
  }
  return false;
}

// The integer range with each placeholder writing its own digit, aligned at the right: a
// placeholder left of the digits pads ('0' a zero, '?' a space, '#' nothing), and digits beyond
// the placeholders go to the first one.
void write_interleaved_integer(std::string& out, const NumberBodyPlan& plan,
                               const std::string& digits) {
  const std::string& places = plan.desc.integer_digits;
  const bool no_digits = hides_zero_integer(digits, places) ||
                         (digits == "0" && !places.empty() && places.back() == '#');
  const std::size_t shown = no_digits ? 0 : digits.size();
  const std::size_t overflow = shown > places.size() ? shown - places.size() : 0;
  std::size_t place = 0;
  for (std::size_t idx = 0; idx < plan.desc.integer_end; ++idx) {
    const Token& token = plan.tokens[idx];
    if (!is_digit_token(token)) {
      if (token.kind == TokenKind::Percent)
        out += '%';
      else
        write_plain(out, plan, token);
      continue;
    }
    // Placeholder `place` holds digit index place + shown - places.size(), when there is one.
    if (place + shown >= places.size()) {
      const std::size_t digit = place + shown - places.size();
      if (digit == overflow) {
        out.append(digits, 0, overflow + 1);
      } else {
        out += digits[digit];
      }
    } else if (places[place] == '0') {
      out += '0';
    } else if (places[place] == '?') {
      out += ' ';
    }
    ++place;
  }
}

void write_fraction_range(std::string& out, const NumberBodyPlan& plan,
                          const std::string& fraction) {
  const Tokens& tokens = plan.tokens;
  const Desc& desc = plan.desc;
  bool text_follows_point = false;
  for (std::size_t idx = desc.dot + 1; idx < desc.fraction_end; ++idx) {
    const TokenKind kind = tokens[idx].kind;
    text_follows_point =
        text_follows_point || kind == TokenKind::Literal || kind == TokenKind::Underscore;
  }
  const bool show_point = !fraction.empty() || text_follows_point;
  // Each placeholder writes its own digit, so literal text between them stays between their
  // digits ("0.0\"d\"0" shows 5.68 as "5.6d8"); placeholders past the text write nothing.
  std::size_t place = 0;
  for (std::size_t idx = desc.dot; idx < desc.fraction_end; ++idx) {
    const Token& token = tokens[idx];
    if (token.kind == TokenKind::DecimalPoint) {
      if (show_point)
        out += '.';
    } else if (is_digit_token(token)) {
      if (place < fraction.size())
        out += fraction[place];
      ++place;
    } else if (token.kind == TokenKind::Percent) {
      out += '%';
    } else {
      write_plain(out, plan, token);
    }
  }
}

void write_exponent_range(std::string& out, const NumberBodyPlan& plan, const Digits& digits) {
  const Tokens& tokens = plan.tokens;
  const Desc& desc = plan.desc;
  bool written = false;
  for (std::size_t idx = desc.exp; idx < tokens.size(); ++idx) {
    const Token& token = tokens[idx];
    if (token.kind == TokenKind::Exponent) {
      out += 'E';
      if (!written) {
        out += digits.exponent_sign;
        out += digits.exponent;
      }
      written = true;
    } else if (token.kind == TokenKind::Percent) {
      out += '%';
    } else {
      write_plain(out, plan, token);
    }
  }
}

std::string format_decimal(bool negative, const NumberBodyPlan& plan, double magnitude) {
  const Desc& desc = plan.desc;
  double value = magnitude;
  for (std::size_t idx = 0; idx < desc.percents && std::isfinite(value); ++idx)
    value *= 100.0;
  for (std::size_t idx = 0; idx < desc.scaling_commas && value != 0.0; ++idx)
    value /= 1000.0;
  const Digits digits = desc.exp != kNone
                            ? scientific_digits(value, desc, plan.tokens[desc.exp].minus_only)
                            : plain_digits(value, desc);
  std::string out;
  out.reserve(plan.body.size() + digits.integer.size() + digits.integer.size() / 3 +
              digits.fraction.size() + 2);
  if (negative)
    out += '-';
  if (!desc.grouping && integer_digits_interleaved(plan))
    write_interleaved_integer(out, plan, digits.integer);
  else
    write_range(out, plan, 0, desc.integer_end, integer_text(digits.integer, desc));
  if (desc.dot != kNone)
    write_fraction_range(out, plan, fraction_text(digits.fraction, desc));
  if (desc.exp != kNone)
    write_exponent_range(out, plan, digits);
  return out;
}

// The problem of a decimal body whose layout cannot be written, if any.
NumberBodyPlan::Problem decimal_problem(const Desc& desc) {
  const bool mantissa_too_wide =
      desc.exp != kNone && desc.integer_digits.size() > kMaxMantissaDigits;
  if (desc.fraction_digits.size() > kMaxPlaceholders || desc.exponent_digits > kMaxPlaceholders ||
      mantissa_too_wide) {
    return NumberBodyPlan::Problem::TooManyPlaceholders;
  }
  if (desc.dot != kNone && desc.exp != kNone && desc.dot > desc.exp)
    return NumberBodyPlan::Problem::PointAfterExponent;
  return NumberBodyPlan::Problem::None;
}

}  // namespace

NumberBodyPlan plan_number_body(std::string_view body) {
  using Problem = NumberBodyPlan::Problem;
  NumberBodyPlan plan;
  plan.body = std::string(body);
  if (!tokenize(body, plan)) {
    plan.problem = Problem::TrailingBackslash;
    return plan;
  }
  const Tokens& tokens = plan.tokens;
  for (std::size_t idx = 0; idx < tokens.size() && plan.slash == kNone; ++idx) {
    if (tokens[idx].kind == TokenKind::Slash)
      plan.slash = idx;
  }
  if (plan.slash != kNone) {
    const std::optional<FractionLayout> layout = fraction_layout(tokens, plan.slash);
    if (layout)
      plan.fraction = *layout;
    else
      plan.problem = Problem::BadFraction;
    return plan;
  }
  plan.desc = describe(tokens);
  plan.problem = decimal_problem(plan.desc);
  return plan;
}

BodyResult render_number_body(const NumberBodyPlan& plan, bool negative, double magnitude) {
  using Problem = NumberBodyPlan::Problem;
  switch (plan.problem) {
    case Problem::None: break;
    case Problem::TrailingBackslash:
      return warning(FormatWarningCode::MalformedFormatCode, plan.body, {},
                     "trailing backslash in number body");
    case Problem::TooManyPlaceholders:
      return warning(FormatWarningCode::MalformedFormatCode, plan.body, {},
                     "too many digit placeholders in number body");
    case Problem::PointAfterExponent:
      return warning(FormatWarningCode::MalformedFormatCode, plan.body, {},
                     "decimal point after exponent in number body");
    case Problem::BadFraction:
      return warning(FormatWarningCode::FeatureFraction, plan.body, magnitude_text(magnitude),
                     "fraction body lacks a numerator placeholder or a valid denominator");
  }
  if (plan.slash != kNone) {
    if (!(magnitude < kFractionLimit))
      return warning(FormatWarningCode::FeatureFraction, plan.body, magnitude_text(magnitude),
                     "value too large for a fraction body");
    return format_fraction(negative, plan, magnitude);
  }
  return format_decimal(negative, plan, magnitude);
}

BodyResult format_number_body(bool negative, std::string_view body, double magnitude) {
  return render_number_body(plan_number_body(body), negative, magnitude);
}

}  // namespace kivo::formats::xlsx::number_format::number_formatter
