#include "structure/engine/page_helpers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::engine {
namespace {

using testing::box;
using testing::text;

TEST(PageHelpers, TagsLonePageNumbers) {
  struct Case {
    const char* name;
    model::Primitive primitive;
    bool want_footer;
  };
  const model::BoundingBox foot = box(0.5f, 0.93f, 0.02f, 0.02f);
  const Case cases[] = {
      {"two digits at the foot", text("12", foot), true},
      {"trimmed first", text(" 7 ", foot), true},
      {"three digits", text("123", foot), true},
      {"four digits", text("1234", foot), false},
      {"not only digits", text("12a", foot), false},
      {"empty", text("", foot), false},
      {"blank", text("  ", foot), false},
      {"non-ASCII digits", text("\xD9\xA1\xD9\xA2", foot), false},
      {"front matter in Roman numerals", text("xiv", foot), true},
      {"Roman four hundred and ninety-nine", text("cdxcix", foot), true},
      {"Roman numerals not in the usual form", text("xiiii", foot), false},
      {"Roman numerals in capitals", text("XIV", foot), false},
      {"a word of Roman letters", text("civil", foot), false},
      {"between hyphens", text("-2-", foot), true},
      {"between spaced en dashes", text("\u2013 12 \u2013", foot), true},
      {"Roman between em dashes", text("\u2014iv\u2014", foot), true},
      {"a dash on one side only", text("-2", foot), false},
      {"dashes alone", text("--", foot), false},
      {"a word between dashes", text("-end-", foot), false},
      {"mid-page", text("12", box(0.5f, 0.5f, 0.02f, 0.02f)), false},
      {"bottom exactly at 0.88", text("3", box(0.5f, 0.88f, 0.02f, 0.0f)), true},
      {"bottom just above 0.88", text("3", box(0.5f, 0.87f, 0.02f, 0.0f)), false},
      {"already hinted (heuristic)", text("12", foot).with_hint(testing::heuristic_hint(0.5f)),
       false},
      {"not text", testing::line(foot), false},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page = {c.primitive};
    const std::size_t before = page[0].hints.size();
    tag_page_numbers(page);
    ASSERT_EQ(page[0].hints.size(), before + (c.want_footer ? 1 : 0)) << c.name;
    if (!c.want_footer)
      continue;
    const model::SemanticHint& hint = page[0].hints.back();
    EXPECT_TRUE(hint.kind.is<model::hint_kind::PageFooter>()) << c.name;
    EXPECT_FLOAT_EQ(hint.confidence, 0.8f) << c.name;
    EXPECT_EQ(hint.source.detector(), "page_number") << c.name;
  }
}

// A number at the foot is a page number only alone on its line: beside a value of a table's last
// row or a line of running text it is that row's or line's; beside a running footer it is still
// the page's number.
TEST(PageHelpers, PageNumberStandsAloneOnItsLine) {
  const model::BoundingBox number_box = box(0.5f, 0.90f, 0.02f, 0.02f);
  const model::Primitive footer = text("Annual Report", box(0.1f, 0.90f, 0.2f, 0.02f))
                                      .with_hint(model::SemanticHint::from_heuristic(
                                          model::hint_kind::PageFooter{}, 0.8f, "running_line"));
  struct Case {
    const char* name;
    std::vector<model::Primitive> others;
    bool want_footer;
  };
  const Case cases[] = {
      {"alone", {}, true},
      {"a value beside it in the row",
       {text("Transaction Code", box(0.2f, 0.901f, 0.2f, 0.02f))},
       false},
      {"a raised word beside it", {text("note", box(0.6f, 0.895f, 0.05f, 0.015f))}, false},
      {"a running footer beside it", {footer}, true},
      {"blank beside it", {text("   ", box(0.2f, 0.90f, 0.2f, 0.02f))}, true},
      {"text on the line above",
       {text("Last line of the body", box(0.1f, 0.86f, 0.5f, 0.02f))},
       true},
      {"another number on the line", {text("17", box(0.8f, 0.90f, 0.02f, 0.02f))}, false},
  };
  // Between dashes, the number is the page's even beside a line of text.
  std::vector<model::Primitive> framed = {text("Instructions for Form 9", box(0.6f, 0.90f, 0.2f, 0.02f)),
                                          text("-12-", number_box)};
  tag_page_numbers(framed);
  EXPECT_EQ(framed.back().hints.size(), 1u);
  EXPECT_TRUE(framed.front().hints.empty());
  for (const Case& c : cases) {
    std::vector<model::Primitive> page = c.others;
    page.push_back(text("12", number_box));
    tag_page_numbers(page);
    const bool tagged = std::any_of(page.back().hints.begin(), page.back().hints.end(),
                                    [](const model::SemanticHint& hint) {
                                      return hint.kind.is<model::hint_kind::PageFooter>();
                                    });
    EXPECT_EQ(tagged, c.want_footer) << c.name;
  }
}

// Rows whose left edges are the given x values.
std::vector<visual_lines::VisualLine> rows_at(const std::vector<std::pair<float, int>>& edges) {
  std::vector<visual_lines::VisualLine> lines;
  float y = 0.05f;
  for (const auto& [x, count] : edges) {
    for (int idx = 0; idx < count; ++idx) {
      visual_lines::VisualLine line;
      line.bbox = box(x, y, 0.3f, 0.02f);
      lines.push_back(line);
      y += 0.03f;
    }
  }
  return lines;
}

TEST(PageHelpers, LooksLikeMulticolumn) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, int>> edges;  // left edge, number of rows
    bool want;
  };
  const Case cases[] = {
      {"six and four rows, 0.45 apart", {{0.10f, 6}, {0.55f, 4}}, true},
      {"one row in the second column is below the threshold", {{0.10f, 9}, {0.55f, 1}}, false},
      {"fewer than four rows", {{0.10f, 2}, {0.55f, 1}}, false},
      {"neighbours 0.14 apart are not enough", {{0.10f, 4}, {0.24f, 4}}, false},
      // 0.10, 0.14 and 0.16 merge into one cluster (about 0.133) that stands more than 0.15 from 0.30.
      {"near edges merge into one cluster", {{0.10f, 3}, {0.14f, 3}, {0.16f, 3}, {0.30f, 3}}, true},
      // With 0.18 the third key is 0.06 from the merged 0.12 and starts a cluster of its own, which leaves
      // no neighbouring pair more than 0.15 apart.
      {"an edge 0.06 away starts a new cluster",
       {{0.10f, 3}, {0.14f, 3}, {0.18f, 3}, {0.30f, 3}},
       false},
      {"NaN and negative edges are key 0", {{std::nanf(""), 3}, {-0.0f, 3}, {0.5f, 3}}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looks_like_multicolumn(rows_at(c.edges)), c.want) << c.name;
}

// A row of spans, each given as (left, width).
visual_lines::VisualLine row_of(const std::vector<std::pair<float, float>>& spans, float y) {
  visual_lines::VisualLine line;
  for (const auto& [x, width] : spans) {
    visual_lines::AlignedSpan span;
    span.bbox = box(x, y, width, 0.012f);
    line.spans.push_back(span);
  }
  line.bbox = box(spans.front().first, y, spans.back().first + spans.back().second, 0.012f);
  return line;
}

TEST(PageHelpers, LooksLikeProseColumns) {
  // Two lines of running text side by side, the left one made of two style runs.
  const std::vector<std::pair<float, float>> two_columns = {
      {0.08f, 0.2f}, {0.285f, 0.18f}, {0.52f, 0.39f}};
  // A form row: a short label and its value far apart.
  const std::vector<std::pair<float, float>> label_value = {{0.1f, 0.12f}, {0.5f, 0.3f}};
  // One wide line beside a short run (a line of text and a page-side note).
  const std::vector<std::pair<float, float>> line_and_note = {{0.08f, 0.6f}, {0.8f, 0.1f}};
  const auto page = [](const std::vector<std::pair<float, float>>& row, int rows, int others) {
    std::vector<visual_lines::VisualLine> lines;
    float y = 0.05f;
    for (int idx = 0; idx < rows; ++idx, y += 0.02f)
      lines.push_back(row_of(row, y));
    for (int idx = 0; idx < others; ++idx, y += 0.02f)
      lines.push_back(row_of({{0.1f, 0.5f}}, y));
    return lines;
  };
  struct Case {
    const char* name;
    std::vector<visual_lines::VisualLine> lines;
    bool want;
  };
  const Case cases[] = {
      {"rows of two prose columns", page(two_columns, 10, 0), true},
      {"four such rows among twelve others (a quarter)", page(two_columns, 4, 12), true},
      {"three such rows are too few", page(two_columns, 3, 0), false},
      {"four such rows among thirteen others", page(two_columns, 4, 13), false},
      {"label and value rows", page(label_value, 10, 0), false},
      {"a line beside a short note", page(line_and_note, 10, 0), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looks_like_prose_columns(c.lines), c.want) << c.name;
}

TEST(RunningLines, TextRepeatedAtItsPlaceOnTwoEarlierPagesIsPageFurniture) {
  auto page_of = [](std::uint32_t number) {
    return std::vector<model::Primitive>{
        testing::text("Journal of Tests " + std::to_string(40 + number),
                      box(0.1f, 0.03f, 0.3f, 0.02f)),
        testing::text("Body text that changes " + std::to_string(number),
                      box(0.1f, 0.5f, 0.8f, 0.02f)),
        testing::text("Printed in Lakeside", box(0.1f, 0.95f, 0.3f, 0.02f)),
        testing::text("Journal of Tests", box(0.1f, 0.5f, 0.3f, 0.02f))};
  };
  RunningLines running;
  for (std::uint32_t number = 0; number < 4; ++number) {
    std::vector<model::Primitive> page = page_of(number);
    running.tag(page, number);
    std::vector<std::string> kinds;
    for (const model::Primitive& primitive : page) {
      if (primitive.hints.empty()) {
        kinds.push_back("-");
      } else {
        EXPECT_EQ(primitive.hints.front().source.detector(), "running_line");
        kinds.push_back(primitive.hints.front().kind.is<model::HintKind::PageHeader>() ? "header"
                                                                                       : "footer");
      }
    }
    // The first two pages cannot tell; text in the middle of the page never runs.
    const std::vector<std::string> want =
        number < 2 ? std::vector<std::string>{"-", "-", "-", "-"}
                   : std::vector<std::string>{"header", "-", "footer", "-"};
    EXPECT_EQ(kinds, want) << "page " << number;
  }
}

TEST(RunningLines, ALineIsFurnitureAsAWholeAndOnlyWhenItRuns) {
  // A head set in pieces of two sizes ("ON" and "AND" small), with the page number after it; a
  // section head back at the same place on pages 0, 3 and 5.
  auto page_of = [](std::uint32_t number) {
    std::vector<model::Primitive> page = {
        testing::text("FIELD NOTES", box(0.1f, 0.03f, 0.1f, 0.02f)),
        testing::text("ON", box(0.21f, 0.034f, 0.02f, 0.015f)),
        testing::text("RIVERS", box(0.24f, 0.03f, 0.06f, 0.02f)),
        testing::text("AND", box(0.31f, 0.034f, 0.03f, 0.015f)),
        testing::text("VOL. X, " + std::to_string(2016 + number), box(0.35f, 0.03f, 0.1f, 0.02f)),
        testing::text(std::to_string(number + 1), box(0.85f, 0.03f, 0.02f, 0.02f))};
    if (number == 0 || number == 3 || number == 5)
      page.push_back(testing::text("Exercises", box(0.1f, 0.07f, 0.2f, 0.025f)));
    page.push_back(testing::text("The body of the page", box(0.1f, 0.5f, 0.8f, 0.02f)));
    return page;
  };
  RunningLines running;
  for (std::uint32_t number = 0; number < 6; ++number) {
    std::vector<model::Primitive> page = page_of(number);
    running.tag(page, number);
    std::string kinds;
    for (const model::Primitive& primitive : page)
      kinds += primitive.hints.empty() ? '-' : 'h';
    // The page number beside the head tells it from its second page on.
    const std::string head = number < 1 ? "------" : "hhhhhh";
    const std::string want = page.size() == 8 ? head + "--" : head + "-";
    EXPECT_EQ(kinds, want) << "page " << number;
  }
  // At the end the head counts as running on its first pages too; the section head does not.
  EXPECT_TRUE(
      running.runs("FIELD NOTES ON RIVERS AND VOL. X, 2016 1", box(0.1f, 0.03f, 0.8f, 0.02f), 0));
  EXPECT_FALSE(running.runs("Exercises", box(0.1f, 0.07f, 0.2f, 0.025f), 0));
}

TEST(RunningLines, ALineBesideThePageNumberRunsFromItsSecondPage) {
  // A footer line and the page's number set as a piece of its own ("-2-") to its right; the footer
  // stands on the pages listed.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pages;
    float number_y;    // top of the number's box
    std::string want;  // per page: 'h' footer, '-' text, ' ' no footer on the page
    bool first_runs;   // set apart afterwards on its first page
  };
  const std::vector<Case> cases = {
      {"number beside the line", {0, 1, 2, 3}, 0.95f, "-hhh", true},
      {"number beside the line on two pages", {0, 1}, 0.95f, "-h", true},
      {"number on a line of its own", {0, 1, 2, 3}, 0.97f, "--hh", true},
      {"number on a line of its own on two pages", {0, 1}, 0.97f, "--", false},
      {"back after a long absence", {0, 3, 4}, 0.95f, "-  -h", true},
      {"the line on one page only", {2}, 0.95f, "  -", false},
  };
  for (const Case& test_case : cases) {
    RunningLines running;
    std::string kinds;
    for (std::uint32_t number = 0; number <= test_case.pages.back(); ++number) {
      std::vector<model::Primitive> page = {
          testing::text("Body text of the page", box(0.1f, 0.5f, 0.8f, 0.02f)),
          testing::text("-" + std::to_string(number + 1) + "-",
                        box(0.8f, test_case.number_y, 0.04f, 0.02f))};
      const bool footer = std::find(test_case.pages.begin(), test_case.pages.end(), number) !=
                          test_case.pages.end();
      if (footer)
        page.push_back(testing::text("Guide to Tests", box(0.1f, 0.95f, 0.3f, 0.02f)));
      running.tag(page, number);
      kinds += !footer ? ' ' : page.back().hints.empty() ? '-' : 'h';
      EXPECT_TRUE(page.front().hints.empty()) << test_case.name << ", page " << number;
    }
    EXPECT_EQ(kinds, test_case.want) << test_case.name;
    const std::uint32_t first = test_case.pages.front();
    const bool beside = test_case.number_y < 0.96f;
    const std::string line =
        beside ? "Guide to Tests -" + std::to_string(first + 1) + "-" : "Guide to Tests";
    EXPECT_EQ(running.runs(line, box(0.1f, 0.95f, beside ? 0.74f : 0.3f, 0.02f), first),
              test_case.first_runs)
        << test_case.name;
  }
}

TEST(RunningLines, TheBandLinesANodeHoldsRunWhenEachOfThemRuns) {
  // A header block: a title over two lines, each repeated on every page, and a line beside them
  // that changes from page to page.
  static constexpr const char* kWeeks[] = {"one", "two", "three", "four"};
  auto page_of = [](std::uint32_t number) {
    return std::vector<model::Primitive>{
        testing::text("Example Report", box(0.2f, 0.03f, 0.2f, 0.02f)),
        testing::text("by the Survey Office", box(0.2f, 0.05f, 0.2f, 0.015f)),
        testing::text("www.example.org", box(0.2f, 0.065f, 0.2f, 0.015f)),
        testing::text(std::string("Issue of week ") + kWeeks[number],
                      box(0.6f, 0.05f, 0.2f, 0.015f)),
        testing::text("The body of the page", box(0.1f, 0.5f, 0.8f, 0.02f))};
  };
  RunningLines running;
  for (std::uint32_t number = 0; number < 4; ++number) {
    std::vector<model::Primitive> page = page_of(number);
    running.tag(page, number);
  }
  // The two lines under the title, read as one node on the first page, both run; a node holding a
  // line that changes, or no band line at all, does not.
  EXPECT_TRUE(running.lines_run(0, box(0.19f, 0.045f, 0.22f, 0.04f)));
  EXPECT_FALSE(running.lines_run(0, box(0.19f, 0.045f, 0.62f, 0.04f)));
  EXPECT_FALSE(running.lines_run(0, box(0.1f, 0.45f, 0.8f, 0.1f)));
}

TEST(RunningLines, APagesOnlyTextIsNeverFurniture) {
  // The same line alone on every page (a line drawn once a page), and on pages 4 and 5 beside body
  // text: only there does it run.
  const auto line = [] { return testing::text("One line a page", box(0.1f, 0.05f, 0.3f, 0.02f)); };
  RunningLines running;
  for (std::uint32_t number = 0; number < 6; ++number) {
    std::vector<model::Primitive> page{line()};
    if (number >= 4)
      page.push_back(testing::text("Body text", box(0.1f, 0.5f, 0.8f, 0.02f)));
    running.tag(page, number);
    EXPECT_EQ(page.front().hints.empty(), number < 4) << "page " << number;
    EXPECT_TRUE(page.back().hints.empty() || number < 4) << "page " << number;
  }
  // Set apart afterwards on no page where it stood alone.
  for (std::uint32_t number = 0; number < 4; ++number)
    EXPECT_FALSE(running.runs("One line a page", box(0.1f, 0.05f, 0.3f, 0.02f), number));
  EXPECT_TRUE(running.runs("One line a page", box(0.1f, 0.05f, 0.3f, 0.02f), 5));
  // Pages of figures under a running head and foot, with no other text, still set both apart.
  RunningLines figures;
  for (std::uint32_t number = 0; number < 4; ++number) {
    std::vector<model::Primitive> page{
        testing::text("Journal of Tests", box(0.1f, 0.03f, 0.3f, 0.02f)),
        testing::text("Printed in Lakeside", box(0.1f, 0.95f, 0.3f, 0.02f))};
    figures.tag(page, number);
    EXPECT_EQ(page.front().hints.empty(), number < 2) << "page " << number;
    EXPECT_EQ(page.back().hints.empty(), number < 2) << "page " << number;
  }
}

}  // namespace
}  // namespace kivo::structure::engine
