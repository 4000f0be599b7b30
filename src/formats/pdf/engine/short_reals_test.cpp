// Plain decimals read as the PDF library reads them, bit for bit.
#include "formats/pdf/engine/short_reals.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

extern "C" {
// Both conversions are declared so each text can go through the engine's short way and through the
// library's own conversion, and the two results can be compared.
float __real_fz_atof(const char* text);  // NOLINT(bugprone-reserved-identifier)
float __wrap_fz_atof(const char* text);  // NOLINT(bugprone-reserved-identifier)
}

namespace kivo::formats::pdf::engine {
namespace {

// Comparing bits rather than floats tells -0 from 0, so "-0" must keep its sign.
std::uint32_t bits_of(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

TEST(ShortReals, ReadAsTheLibraryReadsThem) {
  // Calling this also keeps the engine's reading linked into the test.
  ASSERT_TRUE(engine_reads_short_reals());
  struct Case {
    const char* text;
    float value;
  };
  const Case kCases[] = {
      {"0.1", 0.1F},
      {"-12.5", -12.5F},
      {".5", 0.5F},
      {"-.25", -0.25F},
      {"3.", 3.0F},
      {"-0", -0.0F},
      {"0.0", 0.0F},
      {"000123.4500", 123.45F},
      {"16777215", 16777215.0F},
      {"1.6777215", 1.6777215F},
      {"0.0000000001", 1e-10F},
      {"612", 612.0F},
      // Read by the library's own conversion.
      {"16777217", 16777216.0F},
      {"0.00000000001", 1e-11F},
      {"1e3", 1.0F},  // the library reads the digits before the letter
      {"+5.5", 5.5F},
      {"1.2.3", 1.2F},
      {"-", 0.0F},
      {".", 0.0F},
      {"", 0.0F},
  };
  // Every case must give exactly the library's bits. The written value is checked as well, except
  // for "1e3" and "1.2.3", which are held only to the library.
  for (const Case& c : kCases) {
    EXPECT_EQ(bits_of(__wrap_fz_atof(c.text)), bits_of(__real_fz_atof(c.text))) << c.text;
    if (std::string(c.text) != "1e3" && std::string(c.text) != "1.2.3") {
      EXPECT_EQ(bits_of(__wrap_fz_atof(c.text)), bits_of(c.value)) << c.text;
    }
  }
}

// Random plain decimals of every length, written in the forms content streams use.
TEST(ShortReals, RandomDecimalsMatchTheLibraryBitForBit) {
  // A fixed seed gives the same texts on every run, so a failing text comes back.
  std::mt19937 random(20261215);
  // Digits up to 2^25 - 1, so about half of them reach 2^24 and take the library's path. The shift
  // by round % 20 brings in short numbers too: at round 19 at most 63 is left.
  std::uniform_int_distribution<std::uint32_t> digits_of(0, (std::uint32_t{1} << 25) - 1);
  // 11 fraction digits is one past the 10 the short way takes, so those texts fall back to the
  // library.
  std::uniform_int_distribution<int> fraction_of(0, 11);
  std::uniform_int_distribution<int> form_of(0, 3);
  for (int round = 0; round < 200000; ++round) {
    const std::uint32_t digits = digits_of(random) >> (round % 20);
    const int fraction = fraction_of(random);
    std::string text = std::to_string(digits);
    // Zeros are padded in front so that a digit stands before the point: digits 5 with fraction 3
    // gives "0005", then "0.005".
    if (text.size() <= static_cast<std::size_t>(fraction))
      text.insert(0, static_cast<std::size_t>(fraction) - text.size() + 1, '0');
    if (fraction > 0)
      text.insert(text.size() - static_cast<std::size_t>(fraction), ".");
    const int form = form_of(random);
    if (form == 1 && text.starts_with("0."))
      text.erase(0, 1);  // ".5"
    if (form == 2 && fraction == 0)
      text += ".";  // "3."
    if (form == 3)
      text.insert(0, "-");
    // ASSERT stops at the first mismatch and prints its text.
    ASSERT_EQ(bits_of(__wrap_fz_atof(text.c_str())), bits_of(__real_fz_atof(text.c_str()))) << text;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
