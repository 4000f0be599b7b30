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
  return value / pow10(-exponent);
}

void append_fixed(std::string& out, double value, std::size_t decimals) {
  const std::size_t written = std::min(decimals, kModelMaxDecimals);
  model::append_fixed_text(out, value, static_cast<int>(written));
  if (decimals > written && std::isfinite(value))
    out.append(decimals - written, '0');
}

void append_padded(std::string& out, std::uint64_t value, std::size_t width) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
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
