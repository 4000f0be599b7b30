#include "formats/xlsx/number_format/general_formatter.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formats/xlsx/number_format/numeric_text.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::xlsx::number_format::general_formatter {

namespace {

using numeric_text::append_fixed;

// Exponents outside [kMinPlainExponent, kMaxPlainExponent] are written in scientific notation.
constexpr std::int32_t kMinPlainExponent = -4;
constexpr std::int32_t kMaxPlainExponent = 10;
// The plain form shows at most this many significant digits, the precision a spreadsheet keeps;
// beyond them lies the noise of binary fractions ("1.2010000000000001" is 1.201).
constexpr std::int32_t kPlainDigits = 15;

void trim_in_place(std::string& text) {
  if (text.find('.') == std::string::npos)
    return;
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  if (!text.empty() && text.back() == '.')
    text.pop_back();
}

std::string format_scientific(double value, std::int32_t exponent) {
  double mantissa =
      numeric_text::scale_pow10(std::fabs(value), -static_cast<std::int64_t>(exponent));
  mantissa = std::round(mantissa * 100000.0) / 100000.0;
  std::int64_t shown_exponent = exponent;
  if (mantissa >= 10.0) {
    mantissa /= 10.0;
    ++shown_exponent;
  }
  std::string text = value < 0 ? "-" : "";
  std::string digits;
  append_fixed(digits, mantissa, 5);
  trim_in_place(digits);
  text += digits;
  text += 'E';
  text += shown_exponent < 0 ? '-' : '+';
  numeric_text::append_padded(text, static_cast<std::uint64_t>(std::llabs(shown_exponent)), 2);
  return text;
}

}  // namespace

std::string format_general(double value) {
  if (!std::isfinite(value))
    return "#NUM!";
  if (value == 0.0)
    return "0";
  const std::int32_t exponent = numeric_text::decimal_exponent(std::fabs(value));
  if (exponent < kMinPlainExponent || exponent > kMaxPlainExponent)
    return format_scientific(value, exponent);
  std::string text;
  if (value != std::trunc(value)) {
    append_fixed(text, value, static_cast<std::size_t>(kPlainDigits - 1 - exponent));
    trim_in_place(text);
    return text;
  }
  numeric_text::append_padded_signed(text, model::saturating_cast<std::int64_t>(value), 1);
  return text;
}

std::string trim_trailing_fractional_zeros(std::string_view text) {
  std::string result(text);
  trim_in_place(result);
  return result;
}

}  // namespace kivo::formats::xlsx::number_format::general_formatter
