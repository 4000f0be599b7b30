/*
 * Tables ends_after_leaders on contents and index entries, with and without leaders before a page
 * reference.
 */
#include "structure/detectors/leaders.hpp"

#include <gtest/gtest.h>

namespace kivo::structure::detectors {
namespace {

TEST(Leaders, TellAnEntryEndingInItsPageReference) {
  struct Case {
    const char* text;
    bool want;
  };
  // The true cases cover dots with single spaces, lists, hyphen and en-dash ranges, and a trailing
  // space; the false ones lack either three dots in a row or a digit after them.
  const Case cases[] = {
      {"Address change .......... . . 31", true},
      {"Capital gains and (losses) .......... 12, 19, 29", true},
      {"Effectively connected income ............... . . 9-15", true},
      {"Tax table .... 18, 34\u201345 ", true},
      {"1.1 Research question . . . . . . . . 12", true},
      {"Dividend income .. 11", false},          // two dots: no leaders
      {"Enter the amount . . . . . 1.", false},  // a form's line number, no page reference
      {"Adoption expenses:", false},
      {"See page 12 and 13", false},
      {"..........", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ends_after_leaders(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace kivo::structure::detectors
