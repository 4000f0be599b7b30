// Where a gap between two drawn characters may be read as a word break.
#include "formats/pdf/pages/text/word_gaps.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::pages::text::word_gaps {
namespace {

TEST(WordGaps, MayBreakBetween) {
  struct Case {
    char32_t before;
    char32_t after;
    bool may_break;
  };
  const Case kCases[] = {
      {U'a', U'b', true},     {U'7', U'.', true},      {U'\u00E9', U'x', true},  // Latin-1 letter
      {U' ', U'b', false},    {U'a', U'\t', false},    {U'a', U'\u00A0', false},  // white space
      {U'\u0085', U'a', false}, {U'a', U'\u2003', false}, {U'\u3000', U'a', false},
      {U'e', U'\u0301', false},  // a combining mark stays with its letter
      {U'\u0301', U'e', true},   // ... but may stand before a gap
      {U'a', U'\u4E2D', false},  {U'\u4E2D', U'a', false},  // ideographs
      {U'\u0E01', U'a', false},  {U'a', U'\u0E01', false},  // Thai
      {U'\u0416', U'\u0436', true},                        // Cyrillic
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(may_break_between(c.before, c.after), c.may_break)
        << std::hex << static_cast<unsigned>(c.before) << " " << static_cast<unsigned>(c.after);
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text::word_gaps
