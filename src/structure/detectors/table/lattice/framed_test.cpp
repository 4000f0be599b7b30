#include "structure/detectors/table/lattice/framed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "structure/detectors/table/edges/extract.hpp"
#include "structure/detectors/table/edges/merge.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice {
namespace {

using structure::testing::box;
using structure::testing::segment;
using structure::testing::text;

constexpr float kPitch = 0.02f;
constexpr float kHeight = 0.014f;

// One line of texts at `top`: (left, content) pairs, each 0.06 wide.
void add_line(std::vector<model::Primitive>& page, float top,
              const std::vector<std::pair<float, std::string>>& texts) {
  for (const auto& [left, content] : texts)
    page.push_back(text(content, box(left, top, 0.06f, kHeight)));
}

// The hints of the page's framed tables: its rules cleaned as the detector cleans them.
std::vector<DetectedHint> framed_hints(const std::vector<model::Primitive>& page) {
  const TableSettings settings;
  std::vector<edges::Edge> horizontal;
  for (const edges::Edge& edge : edges::snap_and_merge(
           edges::extract_edges(page, settings.edge_config), settings.edge_config)) {
    if (edge.orientation == edges::EdgeOrientation::Horizontal)
      horizontal.push_back(edge);
  }
  return detect_framed_tables(settings, horizontal, page);
}

// A body of `rows` lines of a label and two figures from `top`.
void add_body(std::vector<model::Primitive>& page, float top, std::size_t rows,
              const std::string& prefix) {
  for (std::size_t row = 0; row < rows; ++row) {
    add_line(page, top + kPitch * static_cast<float>(row),
             {{0.1f, prefix + std::to_string(row)}, {0.4f, "1.5"}, {0.6f, "2.5"}});
  }
}

// A rule under the header and one at the bottom frame the body; the header lines standing just
// above the first rule are header rows, a group label over a shorter rule spans the columns it
// covers, the head beside it spans both header rows, and the title above them stays out.
TEST(FramedTables, HeaderAboveALoneRule) {
  std::vector<model::Primitive> page;
  page.push_back(text("Table 1. Figures by area and year, both sexes",
                      box(0.1f, 0.1f, 0.5f, 0.02f)));
  add_line(page, 0.14f, {{0.45f, "Year"}});
  page.push_back(segment(0.38f, 0.158f, 0.68f, 0.158f));
  add_line(page, 0.16f, {{0.1f, "Area"}, {0.4f, "2020"}, {0.6f, "2021"}});
  page.push_back(segment(0.08f, 0.18f, 0.7f, 0.18f));
  add_body(page, 0.185f, 4, "area ");
  page.push_back(segment(0.08f, 0.27f, 0.7f, 0.27f));
  const std::vector<DetectedHint> hints = framed_hints(page);
  ASSERT_FALSE(hints.empty());
  std::map<std::string, std::vector<model::HintKind>> by_text;
  for (const DetectedHint& hint : hints)
    by_text[page[hint.primitive_index].text()->content].push_back(hint.hint.kind);
  EXPECT_FALSE(by_text.contains("Table 1. Figures by area and year, both sexes"));
  EXPECT_EQ(by_text["Year"], (std::vector<model::HintKind>{model::hint_kind::TableCell{0, 1, 1, 2},
                                                           model::hint_kind::TableHeader{1}}));
  EXPECT_EQ(by_text["Area"], (std::vector<model::HintKind>{model::hint_kind::TableCell{0, 0, 2, 1},
                                                           model::hint_kind::TableHeader{0}}));
  EXPECT_EQ(by_text["area 3"], (std::vector<model::HintKind>{model::hint_kind::TableCell{5, 0, 1, 1}}));
  EXPECT_FLOAT_EQ(hints.front().hint.confidence, TableSettings{}.lattice_confidence);
}

// A band over the header rule of more lines than a header takes, a title among them, is no header
// however a group label's rule parts it: its title heads no column.
TEST(FramedTables, TallBandWithATitleIsNoHeader) {
  std::vector<model::Primitive> page;
  page.push_back(segment(0.08f, 0.1f, 0.7f, 0.1f));
  page.push_back(text("Worksheet for the year: read the notes before you begin",
                      box(0.1f, 0.105f, 0.5f, kHeight)));
  add_line(page, 0.125f, {{0.1f, "Note"}});
  add_line(page, 0.145f, {{0.45f, "Year"}});
  page.push_back(segment(0.38f, 0.162f, 0.68f, 0.162f));
  add_line(page, 0.165f, {{0.4f, "first"}, {0.6f, "first"}});
  add_line(page, 0.185f, {{0.1f, "Area"}, {0.4f, "2020"}, {0.6f, "2021"}});
  page.push_back(segment(0.08f, 0.202f, 0.7f, 0.202f));
  add_body(page, 0.207f, 4, "area ");
  page.push_back(segment(0.08f, 0.29f, 0.7f, 0.29f));
  const std::vector<DetectedHint> hints = framed_hints(page);
  ASSERT_FALSE(hints.empty());
  for (const DetectedHint& hint : hints) {
    EXPECT_FALSE(hint.hint.kind.is<model::HintKind::TableHeader>() &&
                 page[hint.primitive_index].text()->content ==
                     "Worksheet for the year: read the notes before you begin");
  }
}

// Two tables of one width, one above the other, each between a top and a bottom rule: the title
// line between them parts the frame, so each table is numbered from its own first row.
TEST(FramedTables, TitleBetweenTablesOfOneWidthPartsThem) {
  std::vector<model::Primitive> page;
  for (const float top : {0.1f, 0.4f}) {
    page.push_back(segment(0.08f, top, 0.7f, top));
    add_body(page, top + 0.005f, 3, top < 0.2f ? "upper " : "lower ");
    page.push_back(segment(0.08f, top + 0.07f, 0.7f, top + 0.07f));
  }
  page.push_back(text("Table 2. The same figures for the following year",
                      box(0.1f, 0.3f, 0.55f, 0.02f)));
  std::map<std::string, model::HintKind> by_text;
  for (const DetectedHint& hint : framed_hints(page))
    by_text.emplace(page[hint.primitive_index].text()->content, hint.hint.kind);
  EXPECT_EQ(by_text.at("upper 0"), model::HintKind(model::hint_kind::TableCell{0, 0, 1, 1}));
  EXPECT_EQ(by_text.at("lower 0"), model::HintKind(model::hint_kind::TableCell{0, 0, 1, 1}));
  EXPECT_EQ(by_text.at("lower 2"), model::HintKind(model::hint_kind::TableCell{2, 0, 1, 1}));
  EXPECT_FALSE(by_text.contains("Table 2. The same figures for the following year"));
}

// A running head's rule of the table's extent stands over the page's text: side heads with their
// codes beside them and paragraphs. That band is no part of the table under it, whose head row of
// years between its top rules is its first row.
TEST(FramedTables, PageTextUnderARunningHeadRuleIsNoBand) {
  std::vector<model::Primitive> page;
  page.push_back(text("Appendix A", box(0.5f, 0.03f, 0.2f, kHeight)));
  page.push_back(segment(0.08f, 0.05f, 0.7f, 0.05f));
  for (const float top : {0.07f, 0.17f}) {
    add_line(page, top, {{0.1f, "Side head"}, {0.62f, "CODE"}});
    for (std::size_t line = 1; line <= 3; ++line) {
      page.push_back(text("the respondents were divided into groups by their annual salary",
                          box(0.1f, top + kPitch * static_cast<float>(line), 0.58f, kHeight)));
    }
  }
  page.push_back(segment(0.08f, 0.3f, 0.7f, 0.3f));
  add_line(page, 0.305f, {{0.4f, "1994"}, {0.6f, "1997"}});
  page.push_back(segment(0.08f, 0.322f, 0.7f, 0.322f));
  add_body(page, 0.327f, 4, "group ");
  page.push_back(segment(0.08f, 0.41f, 0.7f, 0.41f));
  std::map<std::string, std::vector<model::HintKind>> by_text;
  for (const DetectedHint& hint : framed_hints(page))
    by_text[page[hint.primitive_index].text()->content].push_back(hint.hint.kind);
  ASSERT_TRUE(by_text.contains("1994"));
  EXPECT_EQ(by_text["1994"].front(), model::HintKind(model::hint_kind::TableCell{0, 1, 1, 1}));
  EXPECT_EQ(by_text["group 0"].front(), model::HintKind(model::hint_kind::TableCell{1, 0, 1, 1}));
  EXPECT_FALSE(by_text.contains("Side head"));
  EXPECT_FALSE(by_text.contains("the respondents were divided into groups by their annual salary"));
}

// A row label beside figures that ran out of room goes on at a line of its own set close under it
// and indented; a line at the rows' spacing, or not indented from the label, starts a row.
TEST(FramedTables, RestOfARowLabelStaysInItsRow) {
  struct Case {
    const char* what;
    const char* line;
    float left;
    float gap;  // between the label's line and this one
    bool joins;
  };
  const std::vector<Case> cases = {
      {"the rest set close under the label, indented", "Native", 0.105f, 0.002f, true},
      {"a line set close under the label from its edge", "Native", 0.1f, 0.002f, false},
      {"a label at the rows' spacing", "Hispanic or Latino", 0.1f, 0.006f, false},
      {"a group label standing out left of the labels", "Sex by race", 0.09f, 0.002f, false},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page;
    page.push_back(segment(0.08f, 0.1f, 0.7f, 0.1f));
    add_line(page, 0.105f, {{0.1f, "Group"}, {0.4f, "2020"}, {0.6f, "2021"}});
    page.push_back(segment(0.08f, 0.125f, 0.7f, 0.125f));
    add_body(page, 0.13f, 2, "group ");
    page.push_back(text("American Indian/Alaska", box(0.1f, 0.17f, 0.2f, kHeight)));
    add_line(page, 0.17f, {{0.4f, "707"}, {0.6f, "730"}});
    const float top = 0.17f + kHeight + c.gap;
    page.push_back(text(c.line, box(c.left, top, 0.08f, kHeight)));
    add_body(page, top + kPitch, 2, "other ");
    page.push_back(segment(0.08f, top + 3.0f * kPitch, 0.7f, top + 3.0f * kPitch));
    std::map<std::string, std::uint32_t> row_of;
    for (const DetectedHint& hint : framed_hints(page)) {
      if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>())
        row_of[page[hint.primitive_index].text()->content] = cell->row;
    }
    ASSERT_TRUE(row_of.contains("American Indian/Alaska")) << c.what;
    ASSERT_TRUE(row_of.contains(c.line)) << c.what;
    EXPECT_EQ(row_of[c.line] == row_of["American Indian/Alaska"], c.joins) << c.what;
    EXPECT_EQ(row_of["other 0"], row_of[c.line] + 1) << c.what;
  }
}

// Rules framing running text give no table: lines of prose in two columns, or one label per line.
TEST(FramedTables, FramedProseIsNoTable) {
  std::vector<model::Primitive> prose;
  std::vector<model::Primitive> labels;
  for (std::vector<model::Primitive>* page : {&prose, &labels}) {
    page->push_back(segment(0.08f, 0.1f, 0.9f, 0.1f));
    page->push_back(segment(0.08f, 0.3f, 0.9f, 0.3f));
  }
  for (std::size_t row = 0; row < 6; ++row) {
    const float top = 0.11f + kPitch * static_cast<float>(row);
    prose.push_back(text("the council met again on a Friday and agreed",
                         box(0.1f, top, 0.35f, kHeight)));
    prose.push_back(text("that the road would be mended before spring",
                         box(0.5f, top, 0.35f, kHeight)));
    labels.push_back(text("Note " + std::to_string(row), box(0.1f, top, 0.06f, kHeight)));
  }
  labels.push_back(text("12", box(0.6f, 0.11f, 0.03f, kHeight)));
  EXPECT_TRUE(framed_hints(prose).empty());
  EXPECT_TRUE(framed_hints(labels).empty());
}

// A column of running text beside a table framed across the page's other columns, from above its
// first rule to below its last, holds no cell of it, a short line ending a sentence close to the
// frame's end among its lines included.
TEST(FramedTables, ColumnBesideTheFrameIsNoPartOfIt) {
  std::vector<model::Primitive> page;
  add_line(page, 0.16f, {{0.1f, "Area"}, {0.4f, "2020"}, {0.6f, "2021"}});
  page.push_back(segment(0.08f, 0.18f, 0.7f, 0.18f));
  add_body(page, 0.185f, 4, "area ");
  page.push_back(segment(0.08f, 0.27f, 0.7f, 0.27f));
  std::vector<std::string> column;
  for (std::size_t row = 0; row < 12; ++row) {
    const float top = 0.1f + kPitch * static_cast<float>(row);
    column.push_back(row == 5 ? "out." : "the road would be mended before spring " + std::to_string(row));
    page.push_back(text(column.back(), box(0.72f, top, row == 5 ? 0.015f : 0.2f, kHeight)));
  }
  const std::vector<DetectedHint> hints = framed_hints(page);
  ASSERT_FALSE(hints.empty());
  for (const DetectedHint& hint : hints) {
    const std::string& content = page[hint.primitive_index].text()->content;
    EXPECT_EQ(std::find(column.begin(), column.end(), content), column.end()) << content;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice
