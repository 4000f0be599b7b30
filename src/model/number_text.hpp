#pragma once
// Number formatting and float->integer conversion for the whole library. Every display text,
// log text and message writes numbers through these helpers, so output is stable and exact:
// - float_text: shortest decimal that reads back to the same 32-bit float, never an exponent,
//   whole values without a fraction ("1", "0.5", "-0", "NaN", "inf", "-inf");
// - fixed_text: a fixed number of decimals, rounded to nearest with ties to even on the
//   value's exact binary expansion (72.5 -> "72", 73.5 -> "74");
// - saturating_cast: the only float->integer conversion (a plain cast of NaN or an
//   out-of-range value is undefined behaviour);
// - saturating_narrow and saturating_add: integer conversion and addition that stop at the
//   type's bounds instead of wrapping.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

namespace kivo::model {

// Shortest round-trip decimal text of a 32-bit float (see file comment).
std::string float_text(float value);
// Appends float_text(value) to out.
void append_float_text(std::string& out, float value);

// Shortest round-trip decimal text of a 64-bit float, same rules as float_text.
std::string double_text(double value);

// `value` with exactly `decimals` fraction digits (0..60; larger is treated as 60), ties to even.
// NaN gives "NaN", infinities "inf"/"-inf"; a negative value that rounds to zero keeps its sign ("-0").
// A float argument converts to double exactly, so this serves 32-bit values too.
std::string fixed_text(double value, int decimals);
// Appends fixed_text(value, decimals) to out.
void append_fixed_text(std::string& out, double value, int decimals);

// A confidence (0..1) as a whole percentage: value × 100 in 32-bit arithmetic, no decimals,
// ties to even ("72" for 0.725f, "66" for 0.655f). No "%" sign.
std::string percent_text(float fraction);

// Rounds to the nearest whole value, halves to the even neighbour (2.5 -> 2, -3.5 -> -4).
// NaN and infinities pass unchanged. Independent of the floating-point rounding mode.
float round_half_even(float value);
double round_half_even(double value);

// Rounds to the nearest whole value, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline float round_half_away(float value) {
  return std::round(value);
}
inline double round_half_away(double value) {
  return std::round(value);
}

// Converts a float to an integer type, truncating toward zero, with saturation:
// NaN gives 0, values below the type's range its minimum, values above its maximum.
template <std::integral Int, std::floating_point Float>
constexpr Int saturating_cast(Float value) noexcept {
  if (value != value)
    return Int{0};  // NaN
  // 2^digits is max()+1 for every integer type and is exact in any binary float.
  constexpr Float kUpper = static_cast<Float>(std::numeric_limits<Int>::max() / 2 + 1) * Float{2};
  if (value >= kUpper)
    return std::numeric_limits<Int>::max();
  if constexpr (std::is_signed_v<Int>) {
    constexpr Float kLower =
        static_cast<Float>(std::numeric_limits<Int>::min());  // -2^digits, exact
    if (value <= kLower)
      return std::numeric_limits<Int>::min();
  } else {
    if (value <= Float{0})
      return Int{0};
  }
  return static_cast<Int>(value);
}

// Integer key of a size or position: rounded half away from zero, then saturating_cast.
template <std::integral Int, std::floating_point Float>
Int saturating_round(Float value) noexcept {
  return saturating_cast<Int>(std::round(value));
}

// Converts an integer to another integer type, with saturation at the target type's bounds.
template <std::integral To, std::integral From>
constexpr To saturating_narrow(From value) noexcept {
  if (std::cmp_greater(value, std::numeric_limits<To>::max()))
    return std::numeric_limits<To>::max();
  if (std::cmp_less(value, std::numeric_limits<To>::min()))
    return std::numeric_limits<To>::min();
  return static_cast<To>(value);
}

// a + b for unsigned integers; the type's maximum when the sum does not fit.
template <std::unsigned_integral Int>
constexpr Int saturating_add(Int a, std::type_identity_t<Int> b) noexcept {
  return a > std::numeric_limits<Int>::max() - b ? std::numeric_limits<Int>::max()
                                                 : static_cast<Int>(a + b);
}

// Total order on 32-bit floats for sorting: negative values first, -0 before +0, NaN after
// every number (all NaNs equivalent). A strict weak order, so safe for std::sort/stable_sort.
[[nodiscard]] constexpr bool float_total_less(float a, float b) noexcept {
  const bool a_nan = a != a;
  const bool b_nan = b != b;
  if (a_nan || b_nan)
    return !a_nan && b_nan;
  if (a < b)
    return true;
  if (b < a)
    return false;
  // Equal numbers: only the zeros differ, by sign.
  return std::signbit(a) && !std::signbit(b);
}

// Function object form of float_total_less.
struct FloatTotalLess {
  [[nodiscard]] constexpr bool operator()(float a, float b) const noexcept {
    return float_total_less(a, b);
  }
};

}  // namespace kivo::model
