/*
 * Tests the section-number helpers: reading the number that opens a line, telling whether one
 * number continues another, and answering from numbers recorded at places. A SectionNumbering
 * keeps the first and last place each number was added at. continued_before checks a first place
 * strictly before the asked place, and continued_after checks a last place strictly after it. So a
 * number met only at the asked place counts neither way.
 */
#include "structure/detectors/section_numbering.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kivo::structure::detectors {
namespace {

// "1000.1" fails on a four-digit part, "5.4.8 " on nothing after the spaces, and nine parts on the
// limit of eight.
TEST(SectionNumbering, ReadsTheNumberOpeningALine) {
  struct Case {
    const char* text;
    SectionNumber want;
  };
  const Case cases[] = {
      {"5.4.8 Calculation of a Criterion", {5, 4, 8}},
      {"3.4.2. Blood Pressure", {3, 4, 2}},
      {"3 Results", {3}},
      {"12.10  Two spaces", {12, 10}},
      {"2019 Tax Table", {}},
      {"1000.1 Parts", {}},
      {".5 mm", {}},
      {"3.1a Variant", {}},
      {"5.4.8", {}},
      {"5.4.8 ", {}},
      {"Section 5.4", {}},
      {"1.2.3.4.5.6.7.8 Eight parts", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1.2.3.4.5.6.7.8.9 Nine parts", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(section_number_of(c.text), c.want) << c.text;
}

// A next number may be at most one level deeper than prev. Going back up, its last part must be
// one more than prev's at that depth: {5, 4, 11} then {6} compares 6 with 5.
TEST(SectionNumbering, TellsWhichNumberContinuesWhich) {
  struct Case {
    SectionNumber prev;
    SectionNumber next;
    bool want;
  };
  const Case cases[] = {
      {{5, 4, 8}, {5, 4, 9}, true},     // the next at its depth
      {{5, 4}, {5, 4, 1}, true},        // the first under it
      {{5, 4, 11}, {5, 5}, true},       // the next of its section
      {{5, 4, 11}, {6}, true},          // the next of its chapter
      {{5, 4, 8}, {5, 4, 10}, false},   // one skipped
      {{5, 4}, {5, 4, 2}, false},       // not the first under it
      {{5, 4, 8}, {5, 4, 8}, false},    // the same again
      {{5, 4, 9}, {5, 4, 8}, false},    // backwards
      {{2, 5}, {7, 2}, false},          // another chapter's
      {{5}, {5, 4, 1}, false},          // two levels down
      {{}, {1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(continues(c.prev, c.next), c.want)
        << testing::PrintToString(c.prev) << " then " << testing::PrintToString(c.next);
  }
}

TEST(SectionNumbering, AnswersFromTheNumbersMetBeforeOrAfterAPlace) {
  struct Met {
    SectionNumber number;
    std::uint32_t place;
  };
  struct Case {
    const char* name;
    std::vector<Met> met;
    SectionNumber number;
    std::uint32_t place;
    bool before;
    bool after;
  };
  // In "continued by a later chapter", {3} last met at 5, after place 4, so {2, 9} is continued
  // after. In "numbered 0", {2, 0} has no number one less to look back for.
  const Case cases[] = {
      {"the next at its depth", {{{2, 3}, 0}}, {2, 4}, 1, true, false},
      {"the next after a number under the one before", {{{2, 4, 2}, 1}}, {2, 5}, 2, true, false},
      {"met at its own place only", {{{2, 4, 2}, 2}}, {2, 5}, 2, false, false},
      {"the first under a section met again later", {{{3}, 5}, {{3}, 2}}, {3, 1}, 3, true, false},
      {"continued by a later number", {{{2, 3}, 4}}, {2, 2}, 0, false, true},
      {"continued by a later subsection", {{{2, 4, 1}, 4}}, {2, 4}, 0, false, true},
      {"continued by a later chapter", {{{3}, 5}, {{3}, 2}}, {2, 9}, 4, false, true},
      {"continued only at its own place", {{{2, 3}, 4}}, {2, 2}, 4, false, false},
      {"nothing near it", {{{2, 3}, 0}, {{3}, 5}}, {7, 2}, 3, false, false},
      {"numbered 0", {{{2, 3}, 0}}, {2, 0}, 3, false, false},
  };
  for (const Case& c : cases) {
    // A fresh SectionNumbering for each case keeps one case's places out of another's answers.
    SectionNumbering seen;
    for (const Met& met : c.met)
      seen.add(met.number, met.place);
    EXPECT_EQ(seen.continued_before(c.number, c.place), c.before) << c.name;
    EXPECT_EQ(seen.continued_after(c.number, c.place), c.after) << c.name;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors
