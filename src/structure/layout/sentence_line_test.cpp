#include "structure/layout/sentence_line.hpp"

#include <gtest/gtest.h>

namespace kivo::structure::layout {
namespace {

TEST(SentenceLine, WordsMarkAndNoFigure) {
  struct Case {
    const char* text;
    bool sentence;
  };
  const Case cases[] = {
      {"The river rose in the night.", true},
      {"Boats were tied, one by one", true},   // a mark inside the line is enough
      {"The river rose in the night", false},  // no sentence mark
      {"Rose again.", false},                  // two words
      {"Rainfall rose 12 mm.", false},         // a figure
      {"Total for the year", false},
      {"  Nobody   slept there;  ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_sentence_line(c.text), c.sentence) << c.text;
}

}  // namespace
}  // namespace kivo::structure::layout
