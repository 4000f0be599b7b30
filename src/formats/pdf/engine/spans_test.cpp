#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// One line of 10 pt characters, each 5 pt wide, placed from x = 100 with the given gaps (points)
// after each character; a gap list shorter than the text repeats its last value.
std::vector<TextChar> line(std::u32string_view text, const std::vector<double>& gaps) {
  std::vector<TextChar> chars;
  double x = 100.0;
  for (std::size_t idx = 0; idx < text.size(); ++idx) {
    TextChar ch;
    ch.unicode = text[idx];
    ch.origin_x = x;
    ch.origin_y = 700.0;
    ch.box = {x, 698.0, 5.0, 10.0};
    ch.font_size = 10.0F;
    ch.advance = 5.0F;
    chars.push_back(ch);
    x += 5.0 + gaps[std::min(idx, gaps.size() - 1)];
  }
  return chars;
}

std::vector<std::string> span_texts(const std::vector<TextChar>& chars) {
  std::vector<std::string> out;
  for (const TextSpan& span : group_spans(chars))
    out.push_back(span.text);
  return out;
}

TEST(GroupSpans, TrackedWordsStayWholeWhileWordGapsAndLeadersPart) {
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<double> gaps;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"tracking of 0.3 em", U"TRACKED WORD", {3.0}, {"TRACKED WORD"}},
      {"tracking up to a colon", U"NOTE:", {3.0}, {"NOTE:"}},
      {"one gap as a word break", U"ab", {3.0}, {"a", "b"}},
      {"words placed apart", U"HelloWorld", {0, 0, 0, 0, 3.0, 0}, {"Hello", "World"}},
      // A dot leader keeps its dots apart from the words it leads from and to.
      {"dot leader",
       U"Intro....12",
       {0, 0, 0, 0, 3.0, 3.0, 3.0, 3.0, 3.0, 0},
       {"Intro", ".", ".", ".", ".", "12"}},
      // Code set word by word: single letters between operators are no tracked word.
      {"operators apart", U"k=i+i", {3.0}, {"k", "=", "i", "+", "i"}},
      {"past half an em", U"WIDE", {6.0}, {"W", "I", "D", "E"}},
  };
  for (const Case& item : cases)
    EXPECT_EQ(span_texts(line(item.text, item.gaps)), item.want) << item.name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
