#include "formats/xlsx/number_format/numeric_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "model/number_text.hpp"

namespace kivo::formats::xlsx::number_format::numeric_text {

namespace {

// 10^kStep stays a normal double, and so does its reciprocal.
constexpr std::int64_t kStep = 300;
// Every power of ten up to 10^22 is exact in a double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::int64_t kMaxExactPower = 22;

// scale_pow10 only passes 0 to 300 here. Up to 22 the table gives an exact power, and above that
// std::pow is used.
double pow10(std::int64_t exponent) {
  if (exponent <= kMaxExactPower)
    return kExactPowers[exponent];
  return std::pow(10.0, static_cast<double>(exponent));
}

// model::append_fixed_text writes at most this many decimals.
constexpr std::size_t kModelMaxDecimals = 60;

}  // namespace

std::int32_t decimal_exponent(double value) {
  return model::saturating_cast<std::int32_t>(std::floor(std::log10(value)));
}

double scale_pow10(double value, std::int64_t exponent) {
  // Exponent 650 multiplies by 1e300 twice, and the remaining 50 goes through pow10. Once the
  // value reaches zero or infinity, further steps cannot change it, so the loops stop.
  while (exponent > kStep && std::isfinite(value) && value != 0.0) {
    value *= 1e300;
    exponent -= kStep;
  }
  while (exponent < -kStep && value != 0.0 && std::isfinite(value)) {
    value /= 1e300;
    exponent += kStep;
  }
  if (exponent >= 0)
    return value * pow10(exponent);
  // Dividing by the exact 10^k keeps small powers exact, because a negative power such as 0.1 has
  // no exact double.
  return value / pow10(-exponent);
}

void append_fixed(std::string& out, double value, std::size_t decimals) {
  // For 70 decimals, the model writes 60 and the last 10 are zeros.
  const std::size_t written = std::min(decimals, kModelMaxDecimals);
  model::append_fixed_text(out, value, static_cast<int>(written));
  // Text for inf or NaN gets no padding.
  if (decimals > written && std::isfinite(value))
    out.append(decimals - written, '0');
}

ShownDecimal shown_decimal(double value) {
  ShownDecimal decimal;
  if (!(value > 0.0) || !std::isfinite(value))
    return decimal;
  // "d.dddddddddddddde+XXX": 15 significant digits, correctly rounded.
  char buffer[32];
  // A precision of 14 after the point gives 15 significant digits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kShownSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e_at = text.find('e');
  for (const char ch : text.substr(0, e_at))
    if (ch != '.')
      decimal.digits += ch;
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e_at + 1);
  const bool minus = exponent_text.front() == '-';
  std::from_chars(exponent_text.data() + 1, exponent_text.data() + exponent_text.size(), exponent);
  // 1234.5 gives "1.23450000000000e+03", so digits becomes "12345" after trimming and point
  // becomes 3+1 = 4, meaning 0.12345 × 10^4.
  decimal.point = (minus ? -exponent : exponent) + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0')
    decimal.digits.pop_back();
  return decimal;
}

void round_shown(ShownDecimal& decimal, std::int64_t decimals) {
  // Digits kept: those before the point and `decimals` after it.
  const std::int64_t kept = std::int64_t{decimal.point} + decimals;
  if (kept >= static_cast<std::int64_t>(decimal.digits.size()))
    return;
  // The value lies below the last kept place, so it rounds to zero.
  if (kept < 0) {
    decimal.digits.clear();
    return;
  }
  const auto keep = static_cast<std::size_t>(kept);
  // When kept is 0, a leading digit of 5 or more still rounds up: 0.5 with 0 decimals becomes
  // digits "1" and point 1.
  const bool up = decimal.digits[keep] >= '5';
  decimal.digits.resize(keep);
  if (up) {
    std::size_t at = keep;
    // The carry runs through trailing nines. Digits "1995" with point 1 and 2 decimals keeps
    // "199", drops the 9s, and becomes "2".
    while (at > 0 && decimal.digits[at - 1] == '9')
      --at;
    decimal.digits.resize(at);
    if (at == 0) {
      decimal.digits.assign(1, '1');  // not = "1": g++ 12 reports a false -Wrestrict there
      ++decimal.point;
    } else {
      ++decimal.digits[at - 1];
    }
  }
  // Stripping trailing zeros restores the invariant that there are none.
  while (!decimal.digits.empty() && decimal.digits.back() == '0')
    decimal.digits.pop_back();
}

void append_padded(std::string& out, std::uint64_t value, std::size_t width) {
  // 24 bytes hold the 20 digits of the largest uint64.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  // Value 7 with width 3 gives "007". A longer number is never cut.
  if (length < width)
    out.append(width - length, '0');
  out.append(buffer, length);
}

void append_padded_signed(std::string& out, std::int64_t value, std::size_t width) {
  if (value < 0) {
    out.push_back('-');
    // Negation through unsigned arithmetic also covers INT64_MIN.
    append_padded(out, 0 - static_cast<std::uint64_t>(value), width);
    return;
  }
  append_padded(out, static_cast<std::uint64_t>(value), width);
}

}  // namespace kivo::formats::xlsx::number_format::numeric_text
