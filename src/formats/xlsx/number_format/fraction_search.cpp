#include "formats/xlsx/number_format/fraction_search.hpp"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>

#include "model/number_text.hpp"

namespace kivo::formats::xlsx::number_format::fraction_search {

namespace {

using u128 = unsigned __int128;

// A fraction below 2^-kMaxShift lies closer to 0 than to any p/q with q below 2^60, so no search
// is needed; above it the exact binary value fits a 128-bit denominator.
constexpr int kMaxShift = 120;

struct Candidates {
  std::array<Fraction, 2> items{};
  int count = 0;
  void add(u128 numerator, u128 denominator) {
    items[static_cast<std::size_t>(count++)] = Fraction{
        static_cast<std::uint64_t>(numerator), static_cast<std::uint64_t>(denominator), false};
  }
};

// The neighbours of `fraction` among the fractions with denominator <= bound: the last continued-
// fraction convergent within the bound and the best semiconvergent after it (or the fraction itself
// when its expansion ends within the bound).
Candidates neighbours(double fraction, std::uint64_t bound) {
  Candidates found;
  int exponent = 0;
  const double significand =
      std::frexp(fraction, &exponent);  // fraction = significand * 2^exponent
  auto numerator = static_cast<u128>(std::ldexp(significand, 53));
  int shift = 53 - exponent;
  while (shift > 0 && (numerator & 1U) == 0)
    numerator >>= 1, --shift;
  if (shift > kMaxShift)
    return found;
  u128 denominator = static_cast<u128>(1) << shift;
  u128 p_before = 0, q_before = 1, p_last = 1, q_last = 0;  // convergents n-2 and n-1
  while (denominator != 0) {
    const u128 term = numerator / denominator;
    const u128 remainder = numerator % denominator;
    if (q_last != 0 && term > (bound - q_before) / q_last) {
      const u128 steps = (bound - q_before) / q_last;
      found.add(p_last, q_last);
      found.add(steps * p_last + p_before, steps * q_last + q_before);
      return found;
    }
    const u128 p_next = term * p_last + p_before;
    const u128 q_next = term * q_last + q_before;
    p_before = p_last, q_before = q_last, p_last = p_next, q_last = q_next;
    numerator = denominator;
    denominator = remainder;
  }
  found.add(p_last, q_last);
  return found;
}

Fraction no_fraction(double fraction) {
  return Fraction{0, 1, fraction > 1.0 - fraction};
}

// Takes (p, q) when 0 < p < q and it is strictly closer than the best so far.
void consider(Fraction& best, double& best_error, double fraction, std::uint64_t numerator,
              std::uint64_t denominator) {
  if (numerator == 0 || numerator >= denominator)
    return;
  const double error =
      std::fabs(fraction - static_cast<double>(numerator) / static_cast<double>(denominator));
  if (error < best_error) {
    best_error = error;
    best = Fraction{numerator, denominator, false};
  }
}

}  // namespace

Fraction best_fraction(double fraction, std::uint64_t max_denominator) {
  if (!(fraction > 0.0 && fraction < 1.0))
    return Fraction{};
  Fraction best = no_fraction(fraction);
  double best_error = std::min(fraction, 1.0 - fraction);
  Candidates found = neighbours(fraction, std::max<std::uint64_t>(max_denominator, 1));
  if (found.count == 2 && found.items[1].denominator < found.items[0].denominator) {
    std::swap(found.items[0], found.items[1]);
  }
  for (int idx = 0; idx < found.count; ++idx) {
    const Fraction& item = found.items[static_cast<std::size_t>(idx)];
    consider(best, best_error, fraction, item.numerator, item.denominator);
  }
  return best;
}

Fraction best_fraction_by_trial(double fraction, std::uint64_t max_denominator) {
  if (!(fraction > 0.0 && fraction < 1.0))
    return Fraction{};
  Fraction best = no_fraction(fraction);
  double best_error = std::min(fraction, 1.0 - fraction);
  for (std::uint64_t denominator = 1; denominator <= max_denominator; ++denominator) {
    const double rounded = std::round(fraction * static_cast<double>(denominator));
    const auto numerator =
        static_cast<std::uint64_t>(model::saturating_cast<std::int64_t>(rounded));
    consider(best, best_error, fraction, numerator, denominator);
  }
  return best;
}

Fraction fixed_fraction(double fraction, std::uint32_t denominator) {
  if (!(fraction > 0.0 && fraction < 1.0) || denominator == 0)
    return Fraction{};
  const std::int64_t rounded = model::saturating_round<std::int64_t>(fraction * denominator);
  if (rounded <= 0)
    return Fraction{};
  const auto numerator = static_cast<std::uint64_t>(rounded);
  if (numerator >= denominator)
    return Fraction{0, 1, true};
  return Fraction{numerator, denominator, false};
}

}  // namespace kivo::formats::xlsx::number_format::fraction_search
