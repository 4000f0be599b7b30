/*
 * Checks numbered_body_heads on pages built line by line, where each line's step down from the one
 * before decides whether white stands above and under it. The first test runs single pages with no
 * numbering, so only numbers on the same page can confirm a head. The second threads one
 * SectionNumbering through two pages: a candidate's number recorded on one page confirms the next
 * page's head, while a line refused as a candidate records nothing.
 */
#include "structure/detectors/heading/numbered_heads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::structure::detectors::heading {
namespace {

constexpr float kHeight = 0.015f;
// Gap inside a paragraph: 0.017 - 0.015 = 0.002, under the 0.5 x 0.015 = 0.0075 needed above a
// head and the 0.3 x 0.015 = 0.0045 needed under it.
constexpr float kPitch = 0.017f;  // lines of one paragraph
// Gap of 0.034 - 0.015 = 0.019, over both thresholds, so a line set apart counts as a line of its
// own.
constexpr float kBlank = 0.034f;  // a blank line between

// Lines of a page: each step says how far under the previous line the next one stands.
class PageOfLines {
 public:
  PageOfLines& line(std::string text, float step = kPitch, bool heading = false) {
    // The first line stays at 0.1 whatever its step; each later line moves down by its own step.
    y_ += lines_.empty() ? 0.0f : step;
    JudgedLine line;
    // Each line stands for exactly one primitive, numbered by its place on the page.
    line.first_prim = lines_.size();
    line.end_prim = lines_.size() + 1;
    line.text = std::move(text);
    // Every line shares x and width, and each step exceeds the height, so consecutive lines always
    // stand over one another in one column and only the gap decides whether white lies between
    // them.
    line.span = model::BoundingBox{0.1f, y_, 0.6f, kHeight};
    line.heading = heading;
    // Headings are never body-set, so they never become candidates themselves, yet their numbers
    // still enter the page's sequence and confirm the lines around them.
    line.body_set = !heading;
    lines_.push_back(std::move(line));
    return *this;
  }
  PageOfLines& apart(std::string text) { return line(std::move(text), kBlank); }
  PageOfLines& heading(std::string text) { return line(std::move(text), kBlank, true); }
  std::vector<JudgedLine> lines() const { return lines_; }

 private:
  float y_ = 0.1f;
  std::vector<JudgedLine> lines_;
};

const char* const kBody = "the crates were counted twice as the notes of the crew said";

// `first` over a paragraph, then the heads "5.4.9" and "5.4.10" over theirs.
std::vector<JudgedLine> titled_after(const char* first) {
  return PageOfLines()
      .apart(first)
      .apart(kBody)
      .apart("5.4.9 Comparison")
      .apart(kBody)
      .apart("5.4.10 Sources")
      .apart(kBody)
      .lines();
}

TEST(NumberedBodyHeads, TakesTheLinesTheSequenceConfirms) {
  struct Case {
    const char* name;
    std::vector<JudgedLine> lines;
    std::vector<std::size_t> want;
  };
  // In the paragraph case "2.6 ..." follows body text at the 0.002 pitch and so lacks the white
  // above a head; the contents cases fail on a trailing page number or on dot leaders; "7.2" does
  // not continue "2.5".
  const Case cases[] = {
      {"two heads in sequence",
       PageOfLines()
           .line(kBody)
           .apart("5.4.8 Calculation of a Wildlife Criterion for the Florida Panther")
           .apart(kBody)
           .line(kBody)
           .apart("5.4.9 Comparison of Criteria with WC Derived in this Report")
           .apart(kBody)
           .lines(),
       {1, 4}},
      {"the first under a heading found on the page",
       PageOfLines().heading("5.4 Wildlife").apart(kBody).apart("5.4.1 Methods").apart(kBody).lines(),
       {2}},
      {"a head before the next one found on the page",
       PageOfLines().apart("3.1 Web Crawling of the Sites").apart(kBody).heading("3.2 Tagging").lines(),
       {0}},
      {"one head that nothing confirms",
       PageOfLines().line(kBody).apart("5.4.8 Calculation of a Criterion").apart(kBody).lines(),
       {}},
      {"numbers out of sequence",
       PageOfLines().apart("2.5 Results").apart(kBody).apart("7.2 Other Notes").apart(kBody).lines(),
       {}},
      {"contents lines with page numbers",
       PageOfLines().apart("1.1 Scope 2").apart("1.2 Earlier Surveys 3").apart(kBody).lines(),
       {}},
      {"contents lines with dot leaders",
       PageOfLines()
           .apart("1.1 Scope . . . . . . . . . .")
           .apart(kBody)
           .apart("1.2 Earlier Surveys..........")
           .apart(kBody)
           .lines(),
       {}},
      {"a run of numbered lines with no body between",
       PageOfLines().apart("3 Discussion").apart("3.1 Wind and Sea").apart("3.2 The Crew").lines(),
       {}},
      {"a paragraph line opening with a number",
       PageOfLines()
           .apart("2.5 Results")
           .apart(kBody)
           .line("2.6 The second count was taken at noon when the ferry")
           .line(kBody)
           .lines(),
       {}},
      // Each line after the first is a head the next one confirms; the first is no title.
      {"a title ending in a full stop", titled_after("5.4.8 Calculation."), {2, 4}},
      {"a title in small letters", titled_after("5.4.8 calculation of"), {2, 4}},
      {"a sentence after the number", titled_after("5.4.8 The crew said so. Then it rose"), {2, 4}},
      {"a page number after the title", titled_after("5.4.8 Calculation 12"), {2, 4}},
      {"thirteen words", titled_after("5.4.8 One Two Three Four Five Six Seven Eight Nine Ten "
                                      "Eleven Twelve Thirteen"), {2, 4}},
  };
  // With no numbering passed, only a number before or after on the same page can confirm a
  // candidate.
  for (const Case& c : cases)
    EXPECT_EQ(numbered_body_heads(c.lines, nullptr, 0), c.want) << c.name;
}

TEST(NumberedBodyHeads, TheSequenceRunsAcrossPages) {
  SectionNumbering numbering;
  const std::vector<JudgedLine> first =
      PageOfLines().line(kBody).apart("5.4.9 Comparison of Criteria").apart(kBody).lines();
  // The lone head is refused, but as a candidate its number 5.4.9 is still added to numbering for
  // page 0.
  EXPECT_EQ(numbered_body_heads(first, &numbering, 0), std::vector<std::size_t>{});
  // The next page's head continues the number met on the page before.
  const std::vector<JudgedLine> second =
      PageOfLines().line(kBody).apart("5.4.10 Uncertainty Analysis").apart(kBody).lines();
  // 5.4.10 continues the 5.4.9 recorded for page 0, so index 1 is taken.
  EXPECT_EQ(numbered_body_heads(second, &numbering, 1), std::vector<std::size_t>{1});
  // A contents line records no number: the line after its page continues nothing.
  SectionNumbering contents;
  const std::vector<JudgedLine> listed =
      PageOfLines().apart("5.4.9 Comparison 12").apart(kBody).lines();
  // The trailing page number fails the short-title check, so the line is no candidate and adds
  // nothing to contents.
  EXPECT_EQ(numbered_body_heads(listed, &contents, 0), std::vector<std::size_t>{});
  // Against contents, 5.4.10 finds no earlier 5.4.9 and no neighbour on its page, so it is
  // refused.
  EXPECT_EQ(numbered_body_heads(second, &contents, 1), std::vector<std::size_t>{});
}

}  // namespace
}  // namespace kivo::structure::detectors::heading
