#pragma once
// The fraction a "# ?/?"-style body shows for the fractional part of a number. Internal to
// number_format; exposed for its tests.

#include <cstdint>

namespace kivo::formats::xlsx::number_format::fraction_search {

// A chosen fraction; numerator 0 means no fraction is shown, carry that the integer grows by one.
struct Fraction {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  bool carry = false;
};

// The closest p/q to fraction (in [0, 1)) with 0 < p < q <= max_denominator, taken only when it is
// strictly closer than 0 and 1; the smallest q wins a tie, so the result is in lowest terms. Without
// one, numerator 0 with carry when fraction > 1 - fraction (exactly one half does not carry).
// Same answer as trying every q in turn, found through the continued fraction of `fraction` in
// O(log max_denominator) steps. max_denominator must be below 2^60.
Fraction best_fraction(double fraction, std::uint64_t max_denominator);

// Reference: tries every q from 1 to max_denominator. For tests and small bounds only.
Fraction best_fraction_by_trial(double fraction, std::uint64_t max_denominator);

// Rounds fraction * denominator (half away from zero) and keeps the denominator as written ("?/4"
// shows 0.45 as 2/4); a result of a whole gives carry.
Fraction fixed_fraction(double fraction, std::uint32_t denominator);

}  // namespace kivo::formats::xlsx::number_format::fraction_search
