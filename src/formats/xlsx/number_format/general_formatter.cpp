#include "formats/xlsx/number_format/general_formatter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "formats/xlsx/number_format/numeric_text.hpp"

namespace kivo::formats::xlsx::number_format::general_formatter {

namespace {

// Exponents outside [kMinPlainExponent, kMaxPlainExponent] are written in scientific notation, so
// whole numbers of up to 15 digits show in full.
constexpr std::int32_t kMinPlainExponent = -4;
constexpr std::int32_t kMaxPlainExponent = 14;
// General shows at most this many significant digits in either form, the precision a spreadsheet
// keeps; beyond them lies the noise of binary fractions ("1.2010000000000001" is 1.201).
constexpr int kSignificantDigits = 15;
// Whole numbers below this have at most 15 digits and are written as integers.
constexpr double kWholeLimit = 1e15;

void trim_in_place(std::string& text) {
  if (text.find('.') == std::string::npos)
    return;
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  if (!text.empty() && text.back() == '.')
    text.pop_back();
}

// The value rounded to 15 significant digits (correctly, from its exact binary value, ties to
// even): the digits without sign or point, and the decimal exponent of the first one.
struct Significant {
  char digits[kSignificantDigits];
  std::int32_t exponent = 0;
};

Significant significant_digits(double magnitude) {
  // "d.dddddddddddddde+XXX": at most 22 characters.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  Significant significant;
  significant.digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kSignificantDigits, significant.digits + 1);
  const char* exponent_start = buffer + 2 + kSignificantDigits;  // after the 'e'
  if (*exponent_start == '+')
    ++exponent_start;
  std::from_chars(exponent_start, result.ptr, significant.exponent);
  return significant;
}

void append_scientific(std::string& text, const Significant& significant) {
  std::string mantissa(1, significant.digits[0]);
  mantissa += '.';
  mantissa.append(significant.digits + 1, kSignificantDigits - 1);
  trim_in_place(mantissa);
  text += mantissa;
  text += 'E';
  text += significant.exponent < 0 ? '-' : '+';
  numeric_text::append_padded(
      text, static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(significant.exponent))),
      2);
}

void append_plain(std::string& text, const Significant& significant) {
  const std::string_view digits(significant.digits, kSignificantDigits);
  std::string plain;
  if (significant.exponent >= 0) {
    const auto integer_digits = static_cast<std::size_t>(significant.exponent) + 1;
    plain.append(digits.substr(0, integer_digits));
    plain += '.';
    plain.append(digits.substr(integer_digits));
  } else {
    plain = "0.";
    plain.append(static_cast<std::size_t>(-significant.exponent - 1), '0');
    plain.append(digits);
  }
  trim_in_place(plain);
  text += plain;
}

}  // namespace

std::string format_general(double value) {
  if (!std::isfinite(value))
    return "#NUM!";
  if (value == 0.0)
    return "0";
  std::string text;
  const double magnitude = std::fabs(value);
  if (magnitude < kWholeLimit && value == std::trunc(value)) {
    numeric_text::append_padded_signed(text, static_cast<std::int64_t>(value), 1);
    return text;
  }
  if (value < 0)
    text += '-';
  const Significant significant = significant_digits(magnitude);
  if (significant.exponent < kMinPlainExponent || significant.exponent > kMaxPlainExponent)
    append_scientific(text, significant);
  else
    append_plain(text, significant);
  return text;
}

std::string trim_trailing_fractional_zeros(std::string_view text) {
  std::string result(text);
  trim_in_place(result);
  return result;
}

}  // namespace kivo::formats::xlsx::number_format::general_formatter
