// What of a field's value the library is given to draw afresh: the lines its box shows, within a
// bound on the layout work; and font sizes no text can be drawn at.
#include <cmath>
#include <optional>
#include <string>
#include <gtest/gtest.h>

#include "formats/pdf/engine/field_values.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t idx = 0; idx < times; ++idx)
    out += piece;
  return out;
}

struct ShownCase {
  const char* name;
  std::string value;
  FieldBox box;
  std::size_t work_allowed;
  std::string shown;  // the start of the value given to the library
  bool cut_short;
};

TEST(PdfEngineFieldValues, ShownPartHoldsTheLinesTheBoxShows) {
  const std::string breaks = "Top" + repeated("\n", 65'000) + "Bottom";
  // A 40 pt box of 10 pt lines shows at most 40 / 9 whole lines, and two more are kept.
  const std::string six_lines = "Top" + repeated("\n", 6);
  const std::string words = repeated("word ", 10'000);
  const ShownCase cases[] = {
      {"short value whole", "one\ntwo", {100, 40, 10}, 1'000'000, "one\ntwo", false},
      {"line breaks past the box", breaks, {100, 40, 10}, 1'000'000, six_lines, false},
      {"automatic size when none is set", breaks, {100, 40, 0}, 1'000'000, "Top\n\n\n\n\n", false},
      // 100 pt holds 55 letters of 10 pt at the narrowest: every line of 11 words, 6 lines.
      {"wrapped at spaces past the width",
       words,
       {100, 40, 10},
       1'000'000,
       repeated("word ", 66),
       false},
      {"one long line is one line",
       repeated("x", 5'000) + "\nnext",
       {10, 10, 10},
       1'000'000,
       repeated("x", 5'000) + "\nnext",
       false},
      {"carriage returns break lines",
       "a\rb\rc\rd\re\rf\rg\rh",
       {100, 20, 10},
       1'000'000,
       "a\rb\rc\rd\r",
       false},
      // Laying out two lines of the first 10,000 bytes costs 2 x 10,002: past the bound.
      {"work bound keeps the first line",
       repeated("x", 10'000) + "\n" + "y\nz",
       {100, 400, 10},
       20'000,
       repeated("x", 10'000) + "\n",
       true},
      {"nothing to lay out", "", {100, 40, 10}, 1'000'000, "", false},
  };
  for (const ShownCase& test_case : cases) {
    const ShownPart part = shown_part(test_case.value, test_case.box, test_case.work_allowed);
    EXPECT_EQ(test_case.value.substr(0, part.bytes), test_case.shown) << test_case.name;
    EXPECT_EQ(part.cut_short, test_case.cut_short) << test_case.name;
  }
}

TEST(PdfEngineFieldValues, ShownPartCostsLinesTimesBytesAtMost) {
  // A page-sized box of 1 pt text shows about 900 lines: laying out 900 lines of the 65,000 breaks
  // costs 900 x 900 and no more, whatever follows them.
  const std::string breaks = "Top" + repeated("\n", 65'000) + "Bottom";
  const ShownPart part = shown_part(breaks, {600, 800, 1}, std::size_t{1} << 22);
  EXPECT_LT(part.bytes, 1'000U);
  EXPECT_GT(part.bytes, 800U);
  EXPECT_LE(part.work, part.bytes * part.bytes);
  EXPECT_FALSE(part.cut_short);
}

struct SizeCase {
  const char* appearance;
  float box_side;
  std::optional<std::string> size_token;  // the token of a size no text can be drawn at
};

TEST(PdfEngineFieldValues, BrokenFontSizesAreFound) {
  const SizeCase cases[] = {
      {"/Helv -5 Tf 0 g", 200, "-5"},
      {"/Helv 1e30 Tf 0 g", 200, "1e30"},
      {"/Helv nan Tf 0 g", 200, "nan"},
      {"/Helv inf Tf", 200, "inf"},
      {"/Helv 300 Tf 0 g", 200, "300"},
      {"0 g /F1 -2.5 Tf", 200, "-2.5"},
      {"/Helv 10 Tf 0 g", 200, std::nullopt},
      {"/Helv 0 Tf 0 g", 200, std::nullopt},
      {"/Helv 200 Tf", 200, std::nullopt},
      {"0 g", 200, std::nullopt},
      // Only the last Tf counts, and it takes the first number since the operator before it.
      {"/Helv -5 Tf /Helv 9 Tf", 200, std::nullopt},
      {"/Helv 9 Tf /Helv -5 Tf", 200, "-5"},
      {"/Helv -1 3 Tf", 200, "-1"},
      {"", 200, std::nullopt},
  };
  for (const SizeCase& test_case : cases) {
    const std::string_view appearance(test_case.appearance);
    const std::optional<FontSizeToken> found = broken_font_size(appearance, test_case.box_side);
    ASSERT_EQ(found.has_value(), test_case.size_token.has_value()) << test_case.appearance;
    if (found) {
      EXPECT_EQ(appearance.substr(found->offset, found->length), *test_case.size_token)
          << test_case.appearance;
      EXPECT_FALSE(std::isfinite(found->size) && found->size >= 0 &&
                   found->size <= test_case.box_side)
          << test_case.appearance;
    }
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
