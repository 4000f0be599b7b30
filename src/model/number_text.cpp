#include "model/number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace kivo::model {
namespace {

constexpr int kMaxDecimals = 60;

// Writes NaN and infinities; returns false for finite values.
bool append_non_finite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

// Shortest round-trip digits laid out without an exponent: the significant digits of the
// shortest scientific form, padded with zeros (1e30f is written as 1 and 30 zeros, not as the
// float's exact binary value).
template <class Float>
void append_shortest(std::string& out, Float value) {
  if (append_non_finite(out, static_cast<double>(value)))
    return;
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::scientific);
  const std::string_view sci(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
  const std::size_t e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  if (!mantissa.empty() && mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.')
      digits += c;
  }
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + (sci[e_pos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  const int digit_count = static_cast<int>(digits.size());
  if (exponent >= digit_count - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent - (digit_count - 1)), '0');
  } else if (exponent >= 0) {
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
}

template <class Float>
Float round_even_impl(Float value) {
  if (!std::isfinite(value))
    return value;
  const Float floor_value = std::floor(value);
  const Float diff = value - floor_value;  // exact for binary floats
  if (diff < Float{0.5})
    return floor_value;
  if (diff > Float{0.5})
    return floor_value + Float{1};
  // Exactly halfway: take the even neighbour.
  return std::fmod(floor_value, Float{2}) == Float{0} ? floor_value : floor_value + Float{1};
}

}  // namespace

void append_float_text(std::string& out, float value) {
  append_shortest(out, value);
}

std::string float_text(float value) {
  std::string out;
  append_shortest(out, value);
  return out;
}

std::string double_text(double value) {
  std::string out;
  append_shortest(out, value);
  return out;
}

void append_fixed_text(std::string& out, double value, int decimals) {
  if (append_non_finite(out, value))
    return;
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // The exact decimal expansion is rounded once, ties to even.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  out.append(buffer.data(), result.ptr);
}

std::string fixed_text(double value, int decimals) {
  std::string out;
  append_fixed_text(out, value, decimals);
  return out;
}

std::string percent_text(float fraction) {
  const float percent = fraction * 100.0f;  // 32-bit product on purpose
  return fixed_text(static_cast<double>(percent), 0);
}

float round_half_even(float value) {
  return round_even_impl(value);
}
double round_half_even(double value) {
  return round_even_impl(value);
}

}  // namespace kivo::model
