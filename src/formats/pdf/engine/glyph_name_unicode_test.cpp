#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

std::vector<int> chars_of(const std::string& name) {
  const GlyphNameChars chars = glyph_name_chars(name);
  return {chars.chars.begin(), chars.chars.begin() + static_cast<std::ptrdiff_t>(chars.count)};
}

TEST(GlyphNameChars, NamesReadAsTheCharactersTheyStandFor) {
  struct Case {
    const char* name;
    std::vector<int> chars;
  };
  const Case cases[] = {
      // Code points past the first plane read whole, not cut to 16 bits.
      {"u1F600", {0x1F600}},
      {"u1D400", {0x1D400}},
      {"u10FFFD", {0x10FFFD}},
      {"uni2603", {0x2603}},
      {"u2603.alt", {0x2603}},
      {"uni00660069", {0x66, 0x69}},
      {"f_f_l", {0x66, 0x66, 0x6C}},
      {"O.sc", {0x4F}},
      {"Adieresis", {0xC4}},
      // Names that stand for nothing: none, a producer's own, surrogates, past U+10FFFF, bad digits.
      {".notdef", {}},
      {"g31", {}},
      {"uD800", {}},
      {"u110000", {}},
      {"uni26G3", {}},
      {"f_g31", {}},
  };
  for (const Case& item : cases)
    EXPECT_EQ(chars_of(item.name), item.chars) << item.name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
