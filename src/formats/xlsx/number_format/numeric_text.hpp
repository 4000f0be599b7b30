#pragma once
// Number helpers of the number-format code: saturating float-to-integer conversion, exact decimal
// writing and power-of-ten scaling. Internal to number_format.
// TODO(numfmt): switch the conversions and the decimal writers to the model's helpers once they land.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivo::formats::xlsx::number_format::numeric_text {

// Truncates toward zero and clamps to the int64 range; NaN gives 0.
std::int64_t saturating_i64(double value);

// Truncates toward zero and clamps to the int32 range; NaN gives 0.
std::int32_t saturating_i32(double value);

// floor(log10(value)) for a finite positive value, clamped to the int32 range.
std::int32_t decimal_exponent(double value);

// value * 10^exponent, applied in steps so that no intermediate power under- or overflows.
double scale_pow10(double value, std::int64_t exponent);

// Appends value with exactly `decimals` digits after the point, correctly rounded from the exact
// binary value (ties to even); no point when decimals is 0; "inf"/"nan" for non-finite values.
void append_fixed(std::string& out, double value, std::size_t decimals);

// The shortest decimal text that reads back as value, never in exponent notation ("1.5", "3").
std::string shortest_text(double value);

// Appends value in decimal, left-padded with '0' to at least `width` characters.
void append_padded(std::string& out, std::uint64_t value, std::size_t width);

// Appends a signed value in decimal, '-' first, the digits padded with '0' to at least `width`.
void append_padded_signed(std::string& out, std::int64_t value, std::size_t width);

}  // namespace kivo::formats::xlsx::number_format::numeric_text
