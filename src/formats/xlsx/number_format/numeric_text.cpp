#include "formats/xlsx/number_format/numeric_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kivo::formats::xlsx::number_format::numeric_text {

namespace {

// 10^kStep stays a normal double, and so does its reciprocal.
constexpr std::int64_t kStep = 300;
// Requests up to this many decimals are written through a stack buffer.
constexpr std::size_t kSmallDecimals = 64;

}  // namespace

std::int64_t saturating_i64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int32_t saturating_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t decimal_exponent(double value) { return saturating_i32(std::floor(std::log10(value))); }

double scale_pow10(double value, std::int64_t exponent) {
  while (exponent > kStep && std::isfinite(value) && value != 0.0) {
    value *= 1e300;
    exponent -= kStep;
  }
  while (exponent < -kStep && value != 0.0 && std::isfinite(value)) {
    value /= 1e300;
    exponent += kStep;
  }
  if (exponent >= 0) return value * std::pow(10.0, static_cast<double>(exponent));
  return value / std::pow(10.0, static_cast<double>(-exponent));
}

void append_fixed(std::string& out, double value, std::size_t decimals) {
  // Up to 309 integer digits, sign, point and the requested decimals.
  const std::size_t capacity = decimals + 320;
  if (decimals <= kSmallDecimals) {
    char buffer[kSmallDecimals + 320];
    const auto result = std::to_chars(buffer, buffer + capacity, value, std::chars_format::fixed,
                                      static_cast<int>(decimals));
    if (result.ec == std::errc{}) out.append(buffer, result.ptr);
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + capacity);
  char* first = out.data() + start;
  const auto precision = static_cast<int>(decimals);
  const auto result = std::to_chars(first, first + capacity, value, std::chars_format::fixed, precision);
  out.resize(result.ec == std::errc{} ? static_cast<std::size_t>(result.ptr - out.data()) : start);
}

std::string shortest_text(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer, result.ptr);
}

void append_padded(std::string& out, std::uint64_t value, std::size_t width) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  if (length < width) out.append(width - length, '0');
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
