#include "formats/pdf/pages/fonts.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::pages::fonts {
namespace {

TEST(FontNames, CleanFontNameStripsOnlyAWellFormedSubsetTag) {
  struct Case {
    const char* name;
    const char* want;
  };
  const Case kCases[] = {
      {"ABCDEF+Arial-BoldMT", "Arial-BoldMT"},
      {"ABCDEF+X", "X"},
      {"ABCDE+Arial", "ABCDE+Arial"},    // plus sign at index 5
      {"abcdef+Arial", "abcdef+Arial"},  // lower-case tag
      {"ABC1EF+Arial", "ABC1EF+Arial"},
      {"ABCDEF-Arial", "ABCDEF-Arial"},
      {"ABCDEF+", "ABCDEF+"},  // seven bytes only: never emptied
      {"", ""},
      {"Helvetica", "Helvetica"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(clean_font_name(c.name), c.want) << "for " << c.name;
}

TEST(FontNames, StylePredicates) {
  struct Case {
    const char* name;
    bool bold;
    bool italic;
    bool non_bold;
  };
  const Case kCases[] = {
      {"Arial-BoldMT", true, false, false},
      {"Helvetica-Black", true, false, false},
      {"Foo-Heavy", true, false, false},
      {"FOO-B", true, false, false},  // suffix tested after lower-casing
      {"Times,Bold", true, false, false},
      {"Arial", false, false, false},
      {"Foo-Bd", false, false, false},
      {"Foo-b2", false, false, false},
      {"Arial-ItalicMT", false, true, false},
      {"Helvetica-Oblique", false, true, false},
      {"Foo-I", false, true, false},
      {"Foo-It", false, false, false},
      {"Roboto-Medium", false, false, true},
      {"Book Antiqua Bold", true, false, true},
      {"Blackletter", true, false, false},
      {"BOLDAB+Arial", true, false, false},  // the subset tag is part of what is seen
      {"Times-Roman", false, false, true},
      {"Foo-Thin", false, false, true},
      {"\xC3\x84RIAL-BOLD", true, false, false},     // non-ASCII name takes the Unicode road
      {"\xC4\xB0TALIC", false, false, false},        // "İ" lowers to "i̇", which breaks "italic"
      {"X-\xCE\x91\xCE\x92-I", false, true, false},  // Greek capitals, suffix -i
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_bold_font(c.name), c.bold) << "bold for " << c.name;
    EXPECT_EQ(is_italic_font(c.name), c.italic) << "italic for " << c.name;
    EXPECT_EQ(is_non_bold_font(c.name), c.non_bold) << "non-bold for " << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::fonts
