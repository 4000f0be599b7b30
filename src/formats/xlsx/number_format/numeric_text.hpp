#pragma once
// Number helpers of the number-format code on top of the model's number text: decimal exponents,
// power-of-ten scaling, fixed decimals beyond the model's 60 and zero-padded integers. Internal to
// number_format.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivo::formats::xlsx::number_format::numeric_text {

// floor(log10(value)) for a finite positive value, clamped to the int32 range.
std::int32_t decimal_exponent(double value);

// value * 10^exponent, applied in steps so that no intermediate power under- or overflows.
double scale_pow10(double value, std::int64_t exponent);

// Appends value with exactly `decimals` digits after the point, correctly rounded from the exact
// binary value (ties to even); no point when decimals is 0; "inf"/"NaN" for non-finite values.
// Digits past the model's 60 decimals are written as zeros (a double carries about 17 significant).
void append_fixed(std::string& out, double value, std::size_t decimals);

// A value as a spreadsheet holds it for display: its first 15 significant decimal digits, the
// last one rounded, so that 1.005 (stored as 1.00499999999999989...) is the decimal 1.005.
// value = 0.digits * 10^point; digits has no leading and no trailing zeros; zero has none.
struct ShownDecimal {
  std::string digits;
  std::int32_t point = 0;
};

// Significant digits a spreadsheet keeps of a number.
inline constexpr int kShownSignificantDigits = 15;

// The shown decimal of a finite value >= 0.
ShownDecimal shown_decimal(double value);

// Rounds half away from zero to `decimals` places after the point (negative: to tens, hundreds...).
void round_shown(ShownDecimal& decimal, std::int64_t decimals);

// Appends value in decimal, left-padded with '0' to at least `width` characters.
void append_padded(std::string& out, std::uint64_t value, std::size_t width);

// Appends a signed value in decimal, '-' first, the digits padded with '0' to at least `width`.
void append_padded_signed(std::string& out, std::int64_t value, std::size_t width);

}  // namespace kivo::formats::xlsx::number_format::numeric_text
