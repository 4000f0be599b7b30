#include "structure/layout/page_columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::layout {
namespace {

using structure::testing::box;
using structure::testing::text;

// `rows` lines of 60 characters (about 0.0067 per character in 0.4, one em about 0.013) at a pitch
// of 0.015 from `top`, in a column `width` wide at `left`; each named "<name><row>".
void add_column(std::vector<model::Primitive>& page, const std::string& name, float left,
                float width, std::size_t rows, float top) {
  for (std::size_t row = 0; row < rows; ++row) {
    std::string content = name + std::to_string(row);
    content.resize(static_cast<std::size_t>(width / 0.4f * 60.0f), 'x');
    page.push_back(text(content, box(left, top + 0.015f * static_cast<float>(row), width, 0.011f)));
  }
}

// The name of each block's text, block by block.
std::vector<std::vector<std::string>> blocks(const std::vector<model::Primitive>& page,
                                             const PageColumns& columns) {
  std::vector<std::vector<std::string>> out(columns.block_count());
  for (std::size_t block = 0; block < columns.block_count(); ++block) {
    for (std::size_t idx : columns.block_text(block)) {
      const std::string& content = page[idx].text()->content;
      out[block].push_back(content.substr(0, content.find('x')));
    }
  }
  return out;
}

TEST(PageColumns, BandsAndColumns) {
  std::vector<model::Primitive> page;
  page.push_back(text("title", box(0.1f, 0.05f, 0.8f, 0.02f)));
  add_column(page, "a", 0.1f, 0.39f, 3, 0.1f);  // gutter 0.49..0.51: 0.02, about 1.5 em
  add_column(page, "b", 0.51f, 0.39f, 3, 0.1f);
  page.push_back(text("wide", box(0.1f, 0.16f, 0.8f, 0.011f)));
  add_column(page, "c", 0.1f, 0.25f, 4, 0.2f);  // three columns, gutters of 0.025
  add_column(page, "d", 0.375f, 0.25f, 4, 0.2f);
  add_column(page, "e", 0.65f, 0.25f, 4, 0.2f);
  const PageColumns columns = PageColumns::find(page, 0.03f);
  EXPECT_TRUE(columns.has_columns());
  EXPECT_EQ(blocks(page, columns),
            (std::vector<std::vector<std::string>>{{"title"},
                                                   {"a0", "a1", "a2"},
                                                   {"b0", "b1", "b2"},
                                                   {"wide"},
                                                   {"c0", "c1", "c2", "c3"},
                                                   {"d0", "d1", "d2", "d3"},
                                                   {"e0", "e1", "e2", "e3"}}));
  const PageColumns rtl = PageColumns::find(page, 0.03f, true);
  EXPECT_EQ(blocks(page, rtl)[1], (std::vector<std::string>{"b0", "b1", "b2"}));
}

TEST(PageColumns, GutterInsideOneColumnCutsOnlyThatColumn) {
  // Two captions side by side in the right column, beside the left column's running text: the
  // left column stays one block.
  std::vector<model::Primitive> page;
  add_column(page, "a", 0.1f, 0.39f, 9, 0.1f);
  add_column(page, "b", 0.51f, 0.39f, 3, 0.1f);
  add_column(page, "p", 0.51f, 0.18f, 3, 0.145f);
  add_column(page, "q", 0.72f, 0.18f, 3, 0.145f);
  add_column(page, "r", 0.51f, 0.39f, 3, 0.19f);
  const PageColumns columns = PageColumns::find(page, 0.03f);
  EXPECT_EQ(blocks(page, columns), (std::vector<std::vector<std::string>>{
                                       {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"},
                                       {"b0", "b1", "b2"},
                                       {"p0", "p1", "p2"},
                                       {"q0", "q1", "q2"},
                                       {"r0", "r1", "r2"}}));
}

// Short lines of running text in two columns leave a white wider than a label's gap to its value;
// rows of sentences on both sides still make it a gutter.
TEST(PageColumns, WideGutterBetweenColumnsOfSentences) {
  std::vector<model::Primitive> page;
  for (std::size_t row = 0; row < 5; ++row) {
    const float top = 0.1f + 0.02f * static_cast<float>(row);
    page.push_back(text("The river rose at night.", box(0.1f, top, 0.2f, 0.011f)));
    page.push_back(text("Boats were tied to posts.", box(0.6f, top, 0.2f, 0.011f)));
  }
  const PageColumns columns = PageColumns::find(page, 0.03f);
  EXPECT_TRUE(columns.has_columns());
  ASSERT_EQ(columns.block_count(), 2u);
  for (std::size_t block = 0; block < 2; ++block) {
    for (const std::size_t idx : columns.block_text(block))
      EXPECT_EQ(idx % 2, block) << idx;
  }
  // The same places holding labels and figures: no gutter.
  for (std::size_t idx = 0; idx < page.size(); ++idx)
    page[idx].text()->content = idx % 2 == 0 ? "Total for the year" : "1,204.5";
  EXPECT_FALSE(PageColumns::find(page, 0.03f).has_columns());
}

TEST(PageColumns, NoGutter) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> page;
  };
  std::vector<model::Primitive> two_rows;  // two lines beside two lines: too few to be columns
  add_column(two_rows, "a", 0.1f, 0.39f, 2, 0.1f);
  add_column(two_rows, "b", 0.51f, 0.39f, 2, 0.1f);
  std::vector<model::Primitive> label_value;  // labels and values far apart: no gutter
  add_column(label_value, "a", 0.1f, 0.2f, 5, 0.1f);
  add_column(label_value, "b", 0.6f, 0.2f, 5, 0.1f);
  std::vector<model::Primitive> cells;  // narrow cells of a table
  add_column(cells, "a", 0.1f, 0.06f, 5, 0.1f);
  add_column(cells, "b", 0.2f, 0.06f, 5, 0.1f);
  std::vector<model::Primitive> word_space;  // runs 0.005 apart: a word space
  add_column(word_space, "a", 0.1f, 0.3f, 5, 0.1f);
  add_column(word_space, "b", 0.405f, 0.3f, 5, 0.1f);
  // The rows of one table whose rules run across the white between its two halves: rules between
  // the rows, or a grid of cells (abutting rectangles, one edge inside the white).
  std::vector<model::Primitive> ruled;
  std::vector<model::Primitive> cell_grid;
  for (std::vector<model::Primitive>* table : {&ruled, &cell_grid}) {
    add_column(*table, "a", 0.1f, 0.39f, 5, 0.1f);
    add_column(*table, "b", 0.51f, 0.39f, 5, 0.1f);
  }
  for (int row = 0; row < 5; ++row) {
    const float top = 0.098f + 0.015f * static_cast<float>(row);
    ruled.push_back(structure::testing::line(box(0.09f, top, 0.82f, 0.0f)));
    cell_grid.push_back(structure::testing::rectangle(box(0.09f, top, 0.405f, 0.015f)));
    cell_grid.push_back(structure::testing::rectangle(box(0.495f, top, 0.405f, 0.015f)));
  }
  const Case cases[] = {{"two rows", two_rows},
                        {"rules across", ruled},
                        {"cell grid", cell_grid},
                        {"label and value", label_value},
                        {"table cells", cells},
                        {"word space", word_space},
                        {"no text", {structure::testing::line(box(0.1f, 0.1f, 0.5f, 0.0f))}}};
  for (const Case& c : cases) {
    const PageColumns columns = PageColumns::find(c.page, 0.03f);
    EXPECT_FALSE(columns.has_columns()) << c.name;
    EXPECT_EQ(columns.block_count(), 1u) << c.name;
  }
}

TEST(PageColumns, OtherPrimitivesJoinTheBlockAroundThem) {
  std::vector<model::Primitive> page;
  add_column(page, "a", 0.1f, 0.39f, 4, 0.1f);
  add_column(page, "b", 0.51f, 0.39f, 4, 0.1f);
  page.push_back(structure::testing::rectangle(box(0.6f, 0.12f, 0.1f, 0.01f)));  // in column b
  page.push_back(structure::testing::line(box(0.1f, 0.05f, 0.8f, 0.0f)));        // above both
  page.push_back(structure::testing::line(box(0.1f, 0.5f, 0.8f, 0.0f)));         // below both
  const PageColumns columns = PageColumns::find(page, 0.03f);
  ASSERT_EQ(columns.block_count(), 2u);
  const std::size_t count = page.size();
  EXPECT_EQ(columns.block_of()[count - 3], 1u);
  EXPECT_EQ(columns.block_of()[count - 2], 0u);  // the first block starting below it
  EXPECT_EQ(columns.block_of()[count - 1], 1u);  // none below: the last block
}

TEST(PageColumns, OneBlockReadsTopDownWithTiesInListOrder) {
  // Tops above the page, on its edge as -0 and +0, and repeated: top to bottom, equal tops (and
  // -0 beside +0) in the order of the list.
  std::vector<model::Primitive> page;
  for (const auto& [name, top] : std::vector<std::pair<std::string, float>>{{"low", 0.5f},
                                                                            {"zero", 0.0f},
                                                                            {"minuszero", -0.0f},
                                                                            {"low2", 0.5f},
                                                                            {"mid", 0.2f},
                                                                            {"above", -0.1f}}) {
    page.push_back(text(name, box(0.1f, top, 0.3f, 0.011f)));
  }
  const PageColumns columns = PageColumns::find(page, 0.03f);
  EXPECT_FALSE(columns.has_columns());
  EXPECT_EQ(blocks(page, columns), (std::vector<std::vector<std::string>>{
                                       {"above", "zero", "minuszero", "mid", "low", "low2"}}));
}

TEST(PageColumns, PermutedFollowsTheReorderedList) {
  std::vector<model::Primitive> page;
  add_column(page, "a", 0.1f, 0.39f, 3, 0.1f);
  add_column(page, "b", 0.51f, 0.39f, 3, 0.1f);
  const PageColumns columns = PageColumns::find(page, 0.03f);
  std::vector<std::size_t> order(page.size());
  for (std::size_t idx = 0; idx < order.size(); ++idx)
    order[idx] = order.size() - 1 - idx;
  std::vector<model::Primitive> reversed(page.rbegin(), page.rend());
  const PageColumns moved = columns.permuted(order);
  EXPECT_EQ(moved.block_of(), PageColumns::find(reversed, 0.03f).block_of());
  EXPECT_EQ(blocks(reversed, moved), blocks(page, columns));
}

TEST(PageColumns, IdeographsFillAnEmSoTiersAnEmApartAreCut) {
  // Columns of vertical writing read upright: lines of 20 ideographs, 0.02 each (an em), the two
  // tiers side by side 0.02 apart. Counted as characters of half an em, the white would have to be
  // 0.032 wide to be a gutter.
  std::string line;
  for (int idx = 0; idx < 20; ++idx)
    line += "\u6587";
  std::vector<model::Primitive> page;
  for (int row = 0; row < 4; ++row) {
    const float top = 0.1f + 0.03f * static_cast<float>(row);
    page.push_back(text("a" + std::to_string(row) + "x" + line, box(0.05f, top, 0.4f, 0.02f)));
    page.push_back(text("b" + std::to_string(row) + "x" + line, box(0.47f, top, 0.4f, 0.02f)));
  }
  const PageColumns columns = PageColumns::find(page, 0.05f);
  EXPECT_TRUE(columns.has_columns());
  EXPECT_EQ(blocks(page, columns), (std::vector<std::vector<std::string>>{
                                       {"a0", "a1", "a2", "a3"}, {"b0", "b1", "b2", "b3"}}));
}

TEST(PageColumns, TiersOfVerticalWritingAreReadOneAfterTheOther) {
  // A page of vertical writing read turned: each tier's columns lie as lines, a tier's line beside
  // the other tier's. Whatever its lines hold (no spaces nor sentence marks, figures) and however
  // short they are or near the tiers stand, each tier is a block of its own, the first tier (the
  // top of the page as printed) first. The same lines in level writing are labels and values far
  // apart: no gutter.
  const std::vector<std::string> lines = {"\u5c71\u306e\u7aef\u306b\u6708\u306e\u5149",
                                          "\u5ddd\u306e\u6d41\u308c\u306f\u9759\u304b",
                                          "\u91ce\u306e\u82b1\u306f\u591c\u9732\u306b",
                                          "\u9060\u304f\u306e\u6751\u306b\u706f\u304c"};
  struct Case {
    const char* name;
    model::TextDirection direction;
    std::string tail;
    float width;   // of each line
    float second;  // where the second tier starts
    bool tiers;
  };
  const std::vector<Case> cases = {
      {"far apart", model::TextDirection::Ttb, "", 0.2f, 0.45f, true},
      {"holding figures", model::TextDirection::Ttb, "12", 0.2f, 0.45f, true},
      {"short lines an em apart", model::TextDirection::Ttb, "", 0.06f, 0.18f, true},
      {"level writing", model::TextDirection::Ltr, "", 0.2f, 0.45f, false},
  };
  for (const Case& test_case : cases) {
    std::vector<model::Primitive> page;
    for (std::size_t row = 0; row < lines.size(); ++row) {
      const float top = 0.1f + 0.02f * static_cast<float>(row);
      const std::string content = lines[row] + test_case.tail;
      page.push_back(
          text(content, box(0.1f, top, test_case.width, 0.012f), 0, test_case.direction));
      page.push_back(
          text(content, box(test_case.second, top, test_case.width, 0.012f), 0, test_case.direction));
    }
    const PageColumns columns = PageColumns::find(page, 0.03f);
    EXPECT_EQ(columns.has_columns(), test_case.tiers) << test_case.name;
    if (!test_case.tiers)
      continue;
    ASSERT_EQ(columns.block_count(), 2u) << test_case.name;
    for (std::size_t block = 0; block < 2; ++block) {
      ASSERT_EQ(columns.block_text(block).size(), lines.size()) << test_case.name;
      for (const std::size_t idx : columns.block_text(block))
        EXPECT_EQ(idx % 2, block) << test_case.name << " " << idx;
    }
  }
}

}  // namespace
}  // namespace kivo::structure::layout
