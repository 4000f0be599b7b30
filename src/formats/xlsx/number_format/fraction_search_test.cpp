// The continued-fraction search must choose exactly what trying every denominator chooses.
#include "formats/xlsx/number_format/fraction_search.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace kivo::formats::xlsx::number_format::fraction_search {
namespace {

// Compares all three fields, so results that differ only in carry (numerator 0 either way) still
// fail; the bound is used only in the failure message.
void expect_same(const Fraction& got, const Fraction& want, double fraction, std::uint64_t bound) {
  EXPECT_EQ(got.numerator, want.numerator) << "fraction " << fraction << " bound " << bound;
  EXPECT_EQ(got.denominator, want.denominator) << "fraction " << fraction << " bound " << bound;
  EXPECT_EQ(got.carry, want.carry) << "fraction " << fraction << " bound " << bound;
}

TEST(FractionSearch, AgreesWithTrialOfEveryDenominator) {
  // A fixed seed makes the samples the same on every run, so a failing fraction can be reproduced.
  std::mt19937_64 generator(20261213);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // Bound 1 leaves only no fraction or a carry; 9, 99, 999 and 9999 are the bounds of one to four
  // searched denominator digits (10^d - 1).
  const std::uint64_t bounds[] = {1, 2, 7, 9, 10, 99, 100, 999, 9999};
  for (const std::uint64_t bound : bounds) {
    for (int sample = 0; sample < 300; ++sample) {
      const double fraction = uniform(generator);
      expect_same(best_fraction(fraction, bound), best_fraction_by_trial(fraction, bound), fraction,
                  bound);
    }
  }
}

TEST(FractionSearch, AgreesOnEdgeValues) {
  // Covers 0.0, where both return the default Fraction; 0.5, which must not carry; and 1e-300,
  // where the search finds no candidate at all.
  const double edges[] = {0.0,
                          0.5,
                          0.25,
                          0.75,
                          0.99,
                          0.01,
                          1.0 / 3.0,
                          2.0 / 3.0,
                          0.3333,
                          0.05,
                          0.0555,
                          0.9999,
                          0.00001,
                          0.99999,
                          1e-300,
                          0.1,
                          0.142857142857,
                          0.375,
                          0.45,
                          0.55,
                          0.95,
                          0.05000000000000001};
  for (const double fraction : edges) {
    for (const std::uint64_t bound : {1ULL, 9ULL, 99ULL, 999ULL}) {
      expect_same(best_fraction(fraction, bound), best_fraction_by_trial(fraction, bound), fraction,
                  bound);
    }
  }
}

TEST(FractionSearch, HugeBoundsFindTheExactBinaryValue) {
  const Fraction eighth = best_fraction(0.375, 999'999'999'999'999'999ULL);
  EXPECT_EQ(eighth.numerator, 3U);
  EXPECT_EQ(eighth.denominator, 8U);
  const double tenth = 0.1;  // 3602879701896397 / 2^55
  const Fraction got = best_fraction(tenth, 999'999'999'999'999'999ULL);
  // 0.1 is exactly 3602879701896397 / 2^55, and 2^55 is below the bound. The expansion therefore
  // ends inside it, and the quotient converts back to exactly 0.1.
  EXPECT_EQ(static_cast<double>(got.numerator) / static_cast<double>(got.denominator), tenth);
  EXPECT_LE(got.denominator, 999'999'999'999'999'999ULL);
  // 1e-300 lies below 2^-120, so no search runs; being nearer 0 than 1, it gives numerator 0
  // without carry.
  const Fraction tiny = best_fraction(1e-300, 999'999'999'999'999'999ULL);
  EXPECT_EQ(tiny.numerator, 0U);
  EXPECT_FALSE(tiny.carry);
}

// 0.9 in "?/4" rounds 3.6 to 4, a whole, so it carries. 0.01 rounds 0.04 to 0, giving the default
// Fraction without carry.
TEST(FractionSearch, FixedDenominator) {
  const struct {
    double fraction;
    std::uint32_t denominator;
    Fraction want;
  } cases[] = {
      {0.5, 8, {4, 8, false}},  {0.3125, 16, {5, 16, false}}, {0.9, 4, {0, 1, true}},
      {0.01, 4, {0, 1, false}}, {0.125, 4, {1, 4, false}},    {0.0, 4, {0, 1, false}},
      {0.45, 4, {2, 4, false}}, {0.75, 100, {75, 100, false}},
  };
  for (const auto& c : cases)
    expect_same(fixed_fraction(c.fraction, c.denominator), c.want, c.fraction, c.denominator);
}

}  // namespace
}  // namespace kivo::formats::xlsx::number_format::fraction_search
