/*
 * Checks visual_to_logical_utf8 on a table of lines, each given as a page shows it and as it
 * should read, and checks the per-character source map of visual_to_logical on one mixed line.
 */
#include "model/bidi_text.hpp"

#include <gtest/gtest.h>

namespace kivo::model {
namespace {

TEST(BidiText, VisualLinesReadInLogicalOrder) {
  struct Case {
    const char* name;
    const char* visual;
    const char* logical;
  };
  const Case kCases[] = {
      {"Hebrew sentence with its question mark at the left", "? םלוע םולש", "שלום עולם ?"},
      {"Arabic presentation forms", "ﺔﻴﺑﺮﻌﻟا", "اﻟﻌﺮﺑﻴﺔ"},
      {"digits keep their order inside right-to-left text", "15 ףיעס", "סעיף 15"},
      {"brackets of a right-to-left run are mirrored", "(א)ב", "ב(א)"},
      {"a right-to-left word inside left-to-right text", "see םולש here", "see שלום here"},
      {"left-to-right text is left alone", "plain text", "plain text"},
  };
  // The case name is printed when a comparison fails.
  for (const Case& c : kCases)
    EXPECT_EQ(visual_to_logical_utf8(c.visual), c.logical) << c.name;
}

TEST(BidiText, SourceMapsEveryCharacterOnce) {
  const std::u32string visual = U"ab גד";
  const std::optional<LogicalText> logical = visual_to_logical(visual);
  ASSERT_TRUE(logical.has_value());
  EXPECT_EQ(logical->text, U"ab דג");
  // Latin a, b and the space keep indexes 0 to 2. The two Hebrew letters swap, so logical position
  // 3 comes from input 4.
  const std::vector<std::size_t> want = {0, 1, 2, 4, 3};
  EXPECT_EQ(logical->source, want);
  // Without a right-to-left letter there is nothing to reorder, so the result is nullopt.
  EXPECT_FALSE(visual_to_logical(U"only latin").has_value());
}

}  // namespace
}  // namespace kivo::model
