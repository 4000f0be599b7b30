/*
 * Tests the number helpers: shortest float and double text, fixed-decimal text, whole percentages,
 * the two rounding modes, saturating float and integer conversion, saturating addition and the
 * total order on floats. Expected texts are exact strings, so any change in padding, sign or
 * rounding shows up at once.
 */
#include "model/number_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kivo::model {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Both NaN signs print "NaN". 1e30f prints its shortest digit "1" padded with 30 zeros rather than
// the float's exact binary value.
TEST(FloatText, ShortestRoundTripWithoutExponent) {
  struct Case {
    float value;
    const char* want;
  };
  const Case cases[] = {
      {1.0f, "1"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {-2.25f, "-2.25"},
      {612.0f, "612"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {1e30f, "1000000000000000000000000000000"},
      {1e-10f, "0.0000000001"},
      {123456.7f, "123456.7"},
      {16777216.0f, "16777216"},
      {0.0625f, "0.0625"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(float_text(c.value), c.want) << "for " << c.want;
  }
}

// Each text must contain no exponent and read back through strtof to the same float, including the
// largest finite float and the smallest normal float.
TEST(FloatText, EveryTextReadsBackToTheSameFloat) {
  const float values[] = {0.1f,   1.0f / 3.0f, 72.5f,    3.4028235e38f, 1.17549435e-38f,
                          0.007f, 2.5e-7f,     98765.43f};
  for (const float value : values) {
    const std::string text = float_text(value);
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
  }
}

TEST(DoubleText, ShortestForDoubles) {
  EXPECT_EQ(double_text(0.1), "0.1");
  // For doubles, 1e21 is also padded out with zeros instead of using an exponent.
  EXPECT_EQ(double_text(1e21), "1000000000000000000000");
  EXPECT_EQ(double_text(-0.0), "-0");
}

TEST(FixedText, RoundsHalvesToEvenOnTheExactValue) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  // -0.3 rounded to no decimals keeps its minus sign. Float literals are widened to double
  // exactly, so their ties are judged on the float's own value.
  const Case cases[] = {
      {72.5, 0, "72"},       {73.5, 0, "74"},  {0.5, 0, "0"},         {1.5, 0, "2"},
      {-2.5, 0, "-2"},       {-0.3, 0, "-0"},  {0.1234f, 3, "0.123"}, {0.5f, 3, "0.500"},
      {0.0625f, 3, "0.062"},  // exact tie, even neighbour
      {0.0875f, 3, "0.087"},  // the float lies just below the tie
      {2.675, 2, "2.67"},     // the double lies below the tie
      {1.0, 2, "1.00"},      {kNaN, 3, "NaN"}, {kInf, 0, "inf"},      {-kInf, 2, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed_text(c.value, c.decimals), c.want)
        << "for " << c.value << " with " << c.decimals;
  }
}

TEST(FixedText, OutOfRangeDecimalsAreClamped) {
  // -3 decimals clamp to 0, so 1.25 prints "1". 1000 clamp to 60, which gives "1." followed by 60
  // zeros.
  EXPECT_EQ(fixed_text(1.25, -3), "1");
  EXPECT_EQ(fixed_text(1.0, 1000).size(), std::string("1.").size() + 60);
}

TEST(PercentText, UsesThe32BitProductAndTiesToEven) {
  struct Case {
    float fraction;
    const char* want;
  };
  // 0.999f rounds up to "100", and NaN takes the non-finite path and prints "NaN".
  const Case cases[] = {
      {0.725f, "72"}, {0.655f, "66"}, {1.0f, "100"}, {0.999f, "100"},
      {0.8f, "80"},   {0.0f, "0"},    {kNaN, "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(percent_text(c.fraction), c.want) << "for " << c.fraction;
  }
}

TEST(Rounding, HalfEvenAndHalfAway) {
  struct Case {
    float value;
    float even;
    float away;
  };
  // EXPECT_EQ treats -0 and +0 as equal, so the sign of round_half_even(-0.5f) is not checked.
  // 8388609 is above 2^23, where every float is whole, so both roundings return it unchanged.
  const Case cases[] = {
      {2.5f, 2.0f, 3.0f},    {3.5f, 4.0f, 4.0f},    {-2.5f, -2.0f, -3.0f},
      {-3.5f, -4.0f, -4.0f}, {2.4f, 2.0f, 2.0f},    {2.6f, 3.0f, 3.0f},
      {0.5f, 0.0f, 1.0f},    {-0.5f, -0.0f, -1.0f}, {8388609.0f, 8388609.0f, 8388609.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_half_even(c.value), c.even) << "for " << c.value;
    EXPECT_EQ(round_half_away(c.value), c.away) << "for " << c.value;
  }
  EXPECT_TRUE(std::isnan(round_half_even(kNaN)));
  EXPECT_EQ(round_half_even(kInf), kInf);
  // This calls the double overload.
  EXPECT_EQ(round_half_even(2.5), 2.0);
}

TEST(SaturatingCast, NaNAndOutOfRangeSaturate) {
  EXPECT_EQ(saturating_cast<std::int32_t>(kNaN), 0);
  EXPECT_EQ(saturating_cast<std::int32_t>(kInf), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-kInf), std::numeric_limits<std::int32_t>::min());
  // 2^31 equals the computed upper bound and -2^31 equals the lower bound, and the comparisons are
  // >= and <=, so both saturate.
  EXPECT_EQ(saturating_cast<std::int32_t>(2147483648.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.0f),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturating_cast<std::int32_t>(-3.9f), -3);
  EXPECT_EQ(saturating_cast<std::int32_t>(3.9f), 3);
  EXPECT_EQ(saturating_cast<std::uint8_t>(300.0f), 255);
  // 255.5 is below the 256 bound, so it truncates to 255. -0.5 to an unsigned type is caught by
  // the value <= 0 test and gives 0.
  EXPECT_EQ(saturating_cast<std::uint8_t>(255.5f), 255);
  EXPECT_EQ(saturating_cast<std::uint8_t>(-1.0f), 0);
  EXPECT_EQ(saturating_cast<std::uint32_t>(-0.5f), 0u);
  EXPECT_EQ(saturating_cast<std::uint32_t>(4294967296.0),
            std::numeric_limits<std::uint32_t>::max());
  // 4294967295.0 is below 2^32, so it takes the plain cast and lands exactly on the maximum.
  EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0),
            std::numeric_limits<std::uint32_t>::max());
  // 9.3e18 is above 2^63, so it saturates at the maximum; its negative saturates at the minimum.
  EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_cast<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(saturating_cast<std::uint64_t>(1.9e19), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(saturating_cast<std::int16_t>(-32768.9f), std::numeric_limits<std::int16_t>::min());
  // Runs at compile time, showing that saturating_cast is usable in constant expressions.
  static_assert(saturating_cast<std::int32_t>(1e10) == std::numeric_limits<std::int32_t>::max());
}

TEST(SaturatingRound, HalvesAwayFromZeroThenSaturates) {
  EXPECT_EQ(saturating_round<std::int32_t>(2.5f), 3);
  EXPECT_EQ(saturating_round<std::int32_t>(-2.5f), -3);
  EXPECT_EQ(saturating_round<std::int32_t>(11.49f), 11);
  EXPECT_EQ(saturating_round<std::int32_t>(kNaN), 0);
  // 3e9 is above the int32 range after rounding, so it saturates; -7 saturates at 0 for an
  // unsigned target.
  EXPECT_EQ(saturating_round<std::int32_t>(3e9f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturating_round<std::uint16_t>(-7.0f), 0);
}

TEST(SaturatingIntegers, NarrowAndAddStopAtTheBounds) {
  constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{7}), 7u);
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{kMax32}), kMax32);
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::uint64_t{kMax32} + 1), kMax32);
  // std::cmp_less compares signed against unsigned correctly, so -5 saturates to 0 instead of
  // wrapping.
  EXPECT_EQ(saturating_narrow<std::uint32_t>(std::int64_t{-5}), 0u);
  EXPECT_EQ(saturating_narrow<std::int8_t>(300), std::int8_t{127});
  EXPECT_EQ(saturating_narrow<std::int8_t>(-300), std::int8_t{-128});
  EXPECT_EQ(saturating_add<std::uint32_t>(2, 3), 5u);
  // The second parameter is not deduced, so the int literal 1 converts to the first argument's
  // type.
  EXPECT_EQ(saturating_add(kMax32 - 1, 1), kMax32);
  EXPECT_EQ(saturating_add(kMax32, 1), kMax32);
  EXPECT_EQ(saturating_add(std::numeric_limits<std::size_t>::max() - 2, std::size_t{5}),
            std::numeric_limits<std::size_t>::max());
}

TEST(FloatTotalLess, NegativesFirstMinusZeroBeforeZeroNaNLast) {
  // The input holds both NaN signs and both zero signs, and duplicates of each zero.
  std::vector<float> values = {kNaN, 1.0f, -0.0f, 0.0f, -kInf, -kNaN, -1.0f, kInf, 0.0f, -0.0f};
  std::stable_sort(values.begin(), values.end(), FloatTotalLess{});
  const std::vector<std::string> want = {"-inf", "-1", "-0",  "-0",  "0",
                                         "0",    "1",  "inf", "NaN", "NaN"};
  std::vector<std::string> got;
  for (const float v : values)
    got.push_back(float_text(v));
  EXPECT_EQ(got, want);
  // All NaNs are equivalent and sort after every number, including +inf.
  EXPECT_FALSE(float_total_less(kNaN, kNaN));
  EXPECT_FALSE(float_total_less(kNaN, 1.0f));
  EXPECT_TRUE(float_total_less(kInf, kNaN));
  EXPECT_TRUE(float_total_less(-0.0f, 0.0f));
  EXPECT_FALSE(float_total_less(0.0f, -0.0f));
}

TEST(FloatTotalLess, StableSortKeepsOrderOfEqualKeys) {
  struct Item {
    float key;
    int id;
  };
  std::vector<Item> items = {{kNaN, 0}, {1.0f, 1}, {kNaN, 2}, {1.0f, 3}, {-0.0f, 4}};
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return float_total_less(a.key, b.key); });
  std::vector<int> ids;
  for (const Item& item : items)
    ids.push_back(item.id);
  // -0 comes first, then the two 1.0 items in input order, then the two NaN items in input order,
  // as stable_sort keeps equal keys in place.
  EXPECT_EQ(ids, (std::vector<int>{4, 1, 3, 0, 2}));
}

}  // namespace
}  // namespace kivo::model
