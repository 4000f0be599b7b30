#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "structure/detectors/table/lattice/virtual_edges.hpp"
#include "structure/detectors/table/stream.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::stream {
namespace {

using edges::Edge;
using structure::testing::box;
using structure::testing::text;

constexpr auto H = edges::EdgeOrientation::Horizontal;

TEST(ClusterPositions, CountedClustersAndColumnAlignments) {
  EXPECT_TRUE(cluster_sorted_positions_counted(std::vector<float>{}, 1, 0.01f).empty());
  EXPECT_EQ(cluster_sorted_positions_counted(std::vector<float>{0.1f, 0.1f, 0.3f}, 2, 0.01f),
            std::vector<float>{0.1f});
  const std::vector<TextAnchor> anchors = {
      {0.1f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.1f}, {0.5f, 0.1f, 0.1f}, {0.5f, 0.2f, 0.1f}};
  // The left, centre and right alignments of each text column give one column position.
  EXPECT_EQ(cluster_x_positions(anchors, 0.015f), (std::vector<float>{0.1f, 0.5f}));
  EXPECT_TRUE(cluster_x_positions(std::vector<TextAnchor>{{0.1f, 0.1f, 0.1f}}, 0.015f).empty());
}

TEST(ClusterPositions, AlignmentsMergeOnlyWhenTextsReachOverBoth) {
  const std::vector<float> positions = {0.1f, 0.15f, 0.2f, 0.3f, 0.35f};
  struct Case {
    const char* what;
    std::vector<TextAnchor> anchors;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {"two texts of each column",
       {{0.1f, 0.1f, 0.1f}, {0.1f, 0.2f, 0.1f}, {0.3f, 0.1f, 0.05f}, {0.3f, 0.2f, 0.05f}},
       {0.1f, 0.3f}},
      {"one header reaching over the gap does not join the columns",
       {{0.1f, 0.1f, 0.1f},
        {0.1f, 0.2f, 0.1f},
        {0.1f, 0.05f, 0.26f},
        {0.3f, 0.2f, 0.05f},
        {0.3f, 0.3f, 0.05f}},
       {0.1f, 0.3f}},
      {"texts within half the tolerance of a position reach it",
       {{0.106f, 0.1f, 0.088f}, {0.106f, 0.2f, 0.088f}},
       {0.1f, 0.3f, 0.35f}},
      {"narrow texts keep every position", {{0.1f, 0.1f, 0.02f}, {0.3f, 0.1f, 0.02f}}, positions},
      {"lines of running text crossing both columns do not join them",
       {{0.1f, 0.1f, 0.1f},
        {0.1f, 0.2f, 0.1f},
        {0.1f, 0.3f, 0.1f},
        {0.3f, 0.1f, 0.05f},
        {0.3f, 0.2f, 0.05f},
        {0.3f, 0.3f, 0.05f},
        {0.1f, 0.5f, 0.3f},
        {0.1f, 0.55f, 0.3f}},
       {0.1f, 0.3f}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(merge_column_alignments(positions, c.anchors, 0.015f), c.expected) << c.what;
}

TEST(ClusterPositions, RightEndsOfAColumnsLongestLabelsMakeNoColumnOfTheirOwn) {
  // Labels at 0.1, two of them long enough to end together at 0.3; figures at 0.5.
  const std::vector<float> positions = {0.1f, 0.3f, 0.5f};
  std::vector<TextAnchor> anchors = {{0.1f, 0.1f, 0.2f}, {0.1f, 0.2f, 0.2f}};
  for (const float top : {0.3f, 0.4f, 0.5f, 0.6f})
    anchors.push_back({0.1f, top, 0.05f});
  for (const float top : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})
    anchors.push_back({0.5f, top, 0.05f});
  EXPECT_EQ(merge_column_alignments(positions, anchors, 0.015f, OverreachingEnds::Merged),
            (std::vector<float>{0.1f, 0.5f}));
  EXPECT_EQ(merge_column_alignments(positions, anchors, 0.015f), positions);
  // Texts that start there make it a column's own alignment: it stays.
  anchors.push_back({0.3f, 0.3f, 0.05f});
  anchors.push_back({0.3f, 0.4f, 0.05f});
  EXPECT_EQ(merge_column_alignments(positions, anchors, 0.015f, OverreachingEnds::Merged),
            positions);
}

// A head centred over the label column reaches to the long labels' ends but not to the column's
// left edge: those ends still make no column of their own.
TEST(ClusterPositions, LongLabelsEndsUnderTheColumnsHeadMakeNoColumn) {
  const std::vector<float> positions = {0.1f, 0.3f, 0.5f};
  std::vector<TextAnchor> anchors = {{0.15f, 0.05f, 0.16f}, {0.5f, 0.05f, 0.05f}};
  for (const float top : {0.1f, 0.2f})
    anchors.push_back({0.1f, top, 0.2f});
  for (const float top : {0.3f, 0.4f, 0.5f, 0.6f})
    anchors.push_back({0.1f, top, 0.05f});
  for (const float top : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})
    anchors.push_back({0.5f, top, 0.05f});
  EXPECT_EQ(merge_column_alignments(positions, anchors, 0.015f, OverreachingEnds::Merged),
            (std::vector<float>{0.1f, 0.5f}));
}

// Two columns of cells, one row every `pitch` starting at `top`, cell texts "r<row>c<col>".
std::vector<model::Primitive> two_columns(const std::vector<float>& row_tops,
                                          float second_x = 0.5f) {
  std::vector<model::Primitive> out;
  for (std::size_t row = 0; row < row_tops.size(); ++row) {
    out.push_back(text("r" + std::to_string(row) + "c0", box(0.1f, row_tops[row], 0.1f, 0.015f)));
    out.push_back(
        text("r" + std::to_string(row) + "c1", box(second_x, row_tops[row], 0.1f, 0.015f)));
  }
  return out;
}

TEST(StreamTables, AlignedColumnsBecomeCells) {
  const std::vector<model::Primitive> page = two_columns({0.1f, 0.15f});
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, {});
  ASSERT_EQ(hints.size(), page.size());
  for (std::size_t idx = 0; idx < hints.size(); ++idx) {
    EXPECT_EQ(hints[idx].primitive_index, idx);
    EXPECT_FLOAT_EQ(hints[idx].hint.confidence, 0.65f);
    const auto* cell = hints[idx].hint.kind.get_if<model::HintKind::TableCell>();
    ASSERT_NE(cell, nullptr) << idx;
    EXPECT_EQ(cell->row, idx / 2) << idx;
  }
  // The second column's cell index differs from the first one's.
  EXPECT_NE(hints[0].hint.kind, hints[1].hint.kind);
}

TEST(StreamTables, FullGridsOfSingleTextsAreStrong) {
  std::vector<model::Primitive> two_in_a_cell = two_columns({0.1f, 0.15f, 0.2f});
  two_in_a_cell.push_back(text("more", box(0.15f, 0.2f, 0.03f, 0.015f)));
  struct Case {
    const char* what;
    std::vector<model::Primitive> page;
    float confidence;
  };
  const std::vector<Case> cases = {
      {"three full rows", two_columns({0.1f, 0.15f, 0.2f}), 0.75f},
      {"two rows are too few", two_columns({0.1f, 0.15f}), 0.65f},
      {"a cell holding two texts", two_in_a_cell, 0.65f},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, c.page, {});
    ASSERT_EQ(hints.size(), c.page.size()) << c.what;
    for (const DetectedHint& hint : hints)
      EXPECT_FLOAT_EQ(hint.hint.confidence, c.confidence) << c.what;
  }
}

TEST(StreamTables, RuleDrawnInDashesUnderTheHeadRowPartsNoGroupAndFillsNoCell) {
  // A head row, a line of dashes across the table at the next line, then five rows of figures,
  // right-aligned so their left edges differ from row to row.
  const float height = 0.012f;
  const float pitch = 0.02f;
  const std::vector<float> rights = {0.35f, 0.45f, 0.55f};
  std::vector<model::Primitive> page = {text("Share", box(0.1f, 0.1f, 0.06f, height))};
  for (std::size_t col = 0; col < rights.size(); ++col)
    page.push_back(text("1." + std::to_string(col), box(rights[col] - 0.03f, 0.1f, 0.03f, height)));
  page.push_back(text("------------------------------", box(0.1f, 0.1f + pitch, 0.45f, height)));
  const std::vector<std::string> figures = {"800", "1,040", "96", "30", "208"};
  for (std::size_t row = 0; row < figures.size(); ++row) {
    const float y = 0.1f + pitch * static_cast<float>(row + 2);
    page.push_back(text("0.9" + std::to_string(row), box(0.1f, y, 0.04f, height)));
    for (const float right : rights) {
      const float width = 0.01f * static_cast<float>(figures[row].size());
      page.push_back(text(figures[row], box(right - width, y, width, height)));
    }
  }
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, {});
  std::set<std::size_t> placed;
  for (const DetectedHint& hint : hints) {
    placed.insert(hint.primitive_index);
    // Strong: the grid of figures is full, though the page's left edges are many.
    EXPECT_FLOAT_EQ(hint.hint.confidence, 0.75f) << hint.primitive_index;
  }
  EXPECT_EQ(placed.count(4), 0u);  // the dashes
  EXPECT_EQ(placed.size(), page.size() - 1);
}

TEST(StreamTables, LastRowHoldsTextTallerThanTheRowTolerance) {
  // Rows 0.035 apart with 0.0126-high text and a 0.005 column tolerance (0.01 row tolerance): the
  // grid's bottom follows the last row's text, so the last row is a row of the table.
  std::vector<model::Primitive> page;
  for (int row = 0; row < 4; ++row) {
    const float y = 0.15f + 0.035f * static_cast<float>(row);
    page.push_back(text("name" + std::to_string(row), box(0.1f, y, 0.06f, 0.0126f)));
    page.push_back(text(std::to_string(row), box(0.4f, y, 0.015f, 0.0126f)));
  }
  DetectionContext narrow;
  layout::TextBox small;
  small.bbox = box(0.1f, 0.1f, 0.01f, 0.1f);
  narrow.text_boxes = std::vector<layout::TextBox>{small};
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, narrow);
  ASSERT_EQ(hints.size(), page.size());
  const auto* last = hints.back().hint.kind.get_if<model::HintKind::TableCell>();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->row, 3u);
}

TEST(StreamTables, ColumnsOfProseAreNoTable) {
  // Two columns of running text: every line is a wide text, and the lines line up in rows.
  std::vector<model::Primitive> page;
  for (int row = 0; row < 8; ++row) {
    const float y = 0.1f + 0.02f * static_cast<float>(row);
    page.push_back(text("left line " + std::to_string(row), box(0.08f, y, 0.38f, 0.012f)));
    page.push_back(text("right line " + std::to_string(row), box(0.52f, y, 0.38f, 0.012f)));
  }
  EXPECT_TRUE(detect_stream_tables(TableSettings{}, page, {}).empty());
  // The same rows as short values are a table.
  for (model::Primitive& primitive : page)
    primitive.bbox.width = 0.1f;
  EXPECT_EQ(detect_stream_tables(TableSettings{}, page, {}).size(), page.size());
}

TEST(StreamTables, WordsOfRepeatedJustifiedLinesAreNoTable) {
  // The same two sentences set word by word on every line, each word at the same place from line
  // to line: the words line up in columns, but each row reads as a sentence.
  const std::vector<std::vector<std::string>> lines = {
      {"Here", "is", "some", "text", "without", "a", "meaning."},
      {"This", "text", "should", "show", "what", "it", "is."}};
  std::vector<model::Primitive> page;
  for (int row = 0; row < 8; ++row) {
    const float y = 0.1f + 0.02f * static_cast<float>(row);
    const std::vector<std::string>& words = lines[static_cast<std::size_t>(row % 2)];
    for (std::size_t word = 0; word < words.size(); ++word) {
      page.push_back(
          text(words[word], box(0.1f + 0.1f * static_cast<float>(word), y, 0.06f, 0.012f)));
    }
  }
  EXPECT_TRUE(detect_stream_tables(TableSettings{}, page, {}).empty());
  // The same grid of codes is a table.
  for (model::Primitive& primitive : page)
    primitive.text()->content = "A" + std::to_string(&primitive - page.data());
  EXPECT_EQ(detect_stream_tables(TableSettings{}, page, {}).size(), page.size());
}

TEST(StreamTables, FormulaPiecesAndTickLabelsAreNoTable) {
  // Rows of texts set at the same places from row to row: displayed formulas set piece by piece,
  // the tick labels under the x axes of plots set one under another, and a grid of figures.
  const auto grid = [](const std::vector<std::vector<std::string>>& rows, float pitch) {
    std::vector<model::Primitive> page;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      for (std::size_t col = 0; col < rows[row].size(); ++col) {
        page.push_back(
            text(rows[row][col], box(0.2f + 0.1f * static_cast<float>(col),
                                     0.1f + pitch * static_cast<float>(row), 0.02f, 0.012f)));
      }
    }
    return page;
  };
  const std::vector<std::string> ticks = {"2", "4", "6", "8", "10", "12"};
  struct Case {
    const char* what;
    std::vector<model::Primitive> page;
    bool table;
  };
  const std::vector<Case> cases = {
      {"formulas",
       grid({{"U", "=", "R", "\\", "N"}, {"V", "=", "S", "\\", "N"}, {"W", "=", "T", "\\", "N"}},
            0.03f),
       false},
      {"subscripted formulas",
       grid({{"\u03b31", "<", "\u03b32", "+", "1"},
             {"\u03b32", "<", "\u03b33", "+", "1"},
             {"\u03b33", "=", "\u03b34", "+", "1"}},
            0.03f),
       false},
      {"tick labels of plots", grid({ticks, ticks, ticks}, 0.03f), false},
      {"figures",
       grid({{"12", "7", "301", "44"}, {"9", "15", "280", "61"}, {"30", "2", "77", "8"}}, 0.03f),
       true},
      // Each row a base and its multiples: the figures step evenly along every row, by a step of
      // the row's own.
      {"rows of multiples",
       grid({{"800", "880", "960", "1,040"},
             {"160", "176", "192", "208"},
             {"80", "88", "96", "104"},
             {"30", "33", "36", "39"}},
            0.03f),
       true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect_stream_tables(TableSettings{}, c.page, {}).empty(), !c.table) << c.what;
  }
}

TEST(StreamTables, UnderlinedGroupLabelsSpanTheirColumnsAndMarkATable) {
  // Row labels at 0.1, four figure columns; two group labels over columns 1-2 and 3-4, each with a
  // short rule under it, and one year a column under the rules.
  const float height = 0.012f;
  const std::vector<float> lefts = {0.4f, 0.5f, 0.65f, 0.75f};
  std::vector<model::Primitive> page = {text("Fused oxide", box(0.42f, 0.1f, 0.12f, height)),
                                        text("Carbide", box(0.68f, 0.1f, 0.08f, height)),
                                        structure::testing::segment(0.39f, 0.115f, 0.58f, 0.115f),
                                        structure::testing::segment(0.64f, 0.115f, 0.83f, 0.115f)};
  for (const float left : lefts)
    page.push_back(text(left < 0.6f ? "2003" : "2004", box(left, 0.12f, 0.04f, height)));
  for (int row = 0; row < 4; ++row) {
    const float y = 0.14f + 0.02f * static_cast<float>(row);
    page.push_back(text("Country " + std::to_string(row), box(0.1f, y, 0.1f, height)));
    for (const float left : lefts)
      page.push_back(text(std::to_string(100 + row), box(left, y, 0.04f, height)));
  }
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, {});
  ASSERT_FALSE(hints.empty());
  for (const DetectedHint& hint : hints)
    EXPECT_FLOAT_EQ(hint.hint.confidence, TableSettings{}.lattice_confidence);
  const auto cell_of = [&](std::size_t primitive) {
    for (const DetectedHint& hint : hints) {
      if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>();
          cell != nullptr && hint.primitive_index == primitive)
        return *cell;
    }
    return model::HintKind::TableCell{};
  };
  EXPECT_EQ(cell_of(0).colspan, 2u);
  EXPECT_EQ(cell_of(1).colspan, 2u);
  EXPECT_EQ(cell_of(1).col, cell_of(0).col + 2);
  // Without the rules the same text is an ordinary stream candidate.
  page.erase(page.begin() + 2, page.begin() + 4);
  for (const DetectedHint& hint : detect_stream_tables(TableSettings{}, page, {}))
    EXPECT_LT(hint.hint.confidence, TableSettings{}.lattice_confidence);
}

TEST(StreamTables, ColumnsTooCloseGiveNothing) {
  EXPECT_TRUE(
      detect_stream_tables(TableSettings{}, two_columns({0.1f, 0.15f, 0.2f}, 0.13f), {}).empty());
}

TEST(StreamTables, RowGroupsSplitAtLargeGaps) {
  // Rows at 0.10, 0.14, 0.18 and 0.50, 0.54, 0.58 (median gap 0.04, threshold 0.08): two tables.
  // Without the split the grid would run through the gap and the fill would still pass, so check
  // that the row numbering restarts.
  const std::vector<model::Primitive> page =
      two_columns({0.10f, 0.14f, 0.18f, 0.50f, 0.54f, 0.58f});
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, {});
  ASSERT_EQ(hints.size(), page.size());
  const auto* lower_first = hints[6].hint.kind.get_if<model::HintKind::TableCell>();
  ASSERT_NE(lower_first, nullptr);
  EXPECT_EQ(lower_first->row, 0u);
}

TEST(StreamTables, RowToleranceFollowsTextLines) {
  // Lines 0.02 apart (text 0.015 high) in wide text boxes (column tolerance 0.05): each line is a
  // row of its own, whatever the widths of the text boxes.
  const std::vector<model::Primitive> page = two_columns({0.1f, 0.12f, 0.14f, 0.16f});
  DetectionContext wide;
  layout::TextBox large;
  large.bbox = box(0.1f, 0.1f, 0.5f, 0.1f);
  wide.text_boxes = std::vector<layout::TextBox>{large};
  for (const DetectionContext& context : {DetectionContext{}, wide}) {
    const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, context);
    ASSERT_EQ(hints.size(), page.size());
    for (std::size_t idx = 0; idx < hints.size(); ++idx) {
      const auto* cell = hints[idx].hint.kind.get_if<model::HintKind::TableCell>();
      ASSERT_NE(cell, nullptr) << idx;
      EXPECT_EQ(cell->row, idx / 2) << idx;
    }
  }
  // Texts whose tops differ by less than half a line height stand in one row.
  std::vector<model::Primitive> uneven = two_columns({0.1f, 0.15f, 0.2f});
  uneven[1].bbox.y += 0.005f;
  const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, uneven, {});
  ASSERT_EQ(hints.size(), uneven.size());
  const auto* second = hints[1].hint.kind.get_if<model::HintKind::TableCell>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->row, 0u);
}

TEST(StreamTables, RowGroupFill) {
  // Five column anchors, a group of two rows; three anchors inside the group fill 3 of 10 pairs.
  const std::vector<TextAnchor> anchors = {{0.1f, 0.1f, 0.05f},
                                           {0.2f, 0.1f, 0.05f},
                                           {0.3f, 0.2f, 0.05f},
                                           {0.4f, 0.9f, 0.05f},
                                           {0.5f, 0.9f, 0.05f}};
  const std::vector<float> group = {0.1f, 0.2f};
  EXPECT_FLOAT_EQ(row_group_fill(anchors, group, 0.015f, 0.03f), 0.3f);
  // Two anchors in one pair count once.
  std::vector<TextAnchor> doubled = anchors;
  doubled.push_back({0.105f, 0.11f, 0.05f});
  EXPECT_FLOAT_EQ(row_group_fill(doubled, group, 0.015f, 0.03f), 0.3f);
  // One more distinct left edge outside the group: 3 of 12.
  doubled.push_back({0.6f, 0.9f, 0.05f});
  EXPECT_FLOAT_EQ(row_group_fill(doubled, group, 0.015f, 0.03f), 0.25f);
}

TEST(VirtualEdges, ShortRowRulesWithAlignedText) {
  const std::vector<model::Primitive> page = two_columns({0.105f, 0.135f});
  const std::vector<Edge> three = {
      {0.1f, 0.08f, 0.65f, H}, {0.13f, 0.08f, 0.65f, H}, {0.16f, 0.08f, 0.65f, H}};
  const std::vector<DetectedHint> hints =
      lattice::detect_with_virtual_edges(TableSettings{}, three, page);
  ASSERT_EQ(hints.size(), page.size());
  EXPECT_FLOAT_EQ(hints[0].hint.confidence, 0.85f);
  // Each text column is one grid column, whatever alignments its texts share.
  EXPECT_EQ(hints[3].hint.kind, model::HintKind(model::HintKind::TableCell{1, 1, 1, 1}));
  // Two rules are not more than min_rows.
  EXPECT_TRUE(lattice::detect_with_virtual_edges(
                  TableSettings{}, std::vector<Edge>(three.begin(), three.end() - 1), page)
                  .empty());
  // Rules of 0.6 or wider are dropped.
  const std::vector<Edge> wide = {
      {0.1f, 0.04f, 0.7f, H}, {0.13f, 0.04f, 0.7f, H}, {0.16f, 0.04f, 0.7f, H}};
  EXPECT_TRUE(lattice::detect_with_virtual_edges(TableSettings{}, wide, page).empty());
}

// Long rules between the short ones: one, or two of different extents, are page bars and the
// short rules still part rows; two of one extent frame a table whose short rules stand under its
// group labels, and the row-ruled reading stands aside.
TEST(VirtualEdges, LongRulesOfOneExtentInsideTheBandFrameATable) {
  const std::vector<model::Primitive> page = two_columns({0.105f, 0.135f});
  const std::vector<Edge> shorts = {
      {0.1f, 0.08f, 0.65f, H}, {0.13f, 0.08f, 0.65f, H}, {0.16f, 0.08f, 0.65f, H}};
  const struct {
    const char* name;
    std::vector<Edge> longs;
    bool rows_ruled;
  } cases[] = {
      {"one bar", {{0.12f, 0.02f, 0.98f, H}}, true},
      {"two extents", {{0.12f, 0.02f, 0.98f, H}, {0.14f, 0.02f, 0.7f, H}}, true},
      {"one extent", {{0.12f, 0.02f, 0.98f, H}, {0.14f, 0.03f, 0.97f, H}}, false},
  };
  for (const auto& [name, longs, rows_ruled] : cases) {
    std::vector<Edge> horizontal = shorts;
    horizontal.insert(horizontal.end(), longs.begin(), longs.end());
    EXPECT_EQ(lattice::detect_with_virtual_edges(TableSettings{}, horizontal, page).empty(),
              !rows_ruled)
        << name;
  }
}

// Displayed formulas in a paragraph set word by word: their fraction bars, the formulas' sides
// level with them, are no row rules, and the words of the prose lines between them that happen to
// line up are no table's cells.
TEST(VirtualEdges, FractionBarsAreNoRowRules) {
  std::vector<model::Primitive> page;
  std::vector<Edge> bars;
  std::vector<std::size_t> sides;
  const auto fraction = [&](float bar) {
    page.push_back(text("a + b", box(0.25f, bar - 0.016f, 0.08f, 0.015f)));
    page.push_back(text("c", box(0.28f, bar + 0.001f, 0.02f, 0.015f)));
    sides.push_back(page.size());
    page.push_back(text("x =", box(0.03f, bar - 0.007f, 0.05f, 0.015f)));
    sides.push_back(page.size());
    page.push_back(text("< 1", box(0.48f, bar - 0.007f, 0.05f, 0.015f)));
    bars.push_back({bar, 0.09f, 0.46f, H});
  };
  const auto prose_line = [&](float top, const char* first, const char* second,
                              const char* third) {
    page.push_back(text(first, box(0.10f, top, 0.06f, 0.015f)));
    page.push_back(text(second, box(0.25f, top, 0.08f, 0.015f)));
    page.push_back(text(third, box(0.40f, top, 0.05f, 0.015f)));
  };
  fraction(0.10f);
  prose_line(0.12f, "that", "differs", "from");
  prose_line(0.137f, "so", "= f(D),", "and");
  fraction(0.17f);
  prose_line(0.19f, "we", "get", "the");
  prose_line(0.207f, "bound", "below", "as");
  fraction(0.24f);
  EXPECT_TRUE(lattice::without_fraction_bars(bars, page).empty());
  EXPECT_TRUE(lattice::detect_with_virtual_edges(TableSettings{}, bars, page).empty());
  // The same rules with a text level with them on one side only, or on none, part rows.
  const auto without = [&](std::size_t first_side, std::size_t step) {
    std::vector<model::Primitive> kept;
    for (std::size_t idx = 0; idx < page.size(); ++idx) {
      bool side = false;
      for (std::size_t at = first_side; at < sides.size(); at += step)
        side = side || sides[at] == idx;
      if (!side)
        kept.push_back(page[idx]);
    }
    return kept;
  };
  EXPECT_EQ(lattice::without_fraction_bars(bars, without(1, 2)), bars);
  EXPECT_EQ(lattice::without_fraction_bars(bars, without(0, 1)), bars);
  EXPECT_FALSE(lattice::detect_with_virtual_edges(TableSettings{}, bars, without(0, 1)).empty());
}

// A table ruled above, below and under its head only, each word drawn apart: the words of one
// cell a word space apart ("Privacy model", "95% interval"), and a smaller symbol set inside a
// head's line ("DP \u03b3 = 2"), align as one text, so each cell's words share one column.
TEST(VirtualEdges, WordsOfACellSetAWordSpaceApartShareItsColumn) {
  std::vector<model::Primitive> page;
  const auto word = [&](const char* content, float x, float width, bool symbol = false) {
    const bool head = page.size() < 9;
    const float y = (head ? 0.1886f : 0.1994f) + (symbol ? 0.0035f : 0.0f);
    page.push_back(text(content, box(x, y, width, symbol ? 0.0092f : 0.013f)));
  };
  word("Privacy", 0.5513f, 0.0464f);
  word("model", 0.6023f, 0.035f);
  word("iDP", 0.6577f, 0.034f);
  word("DP", 0.7169f, 0.0302f);
  word("\u03b3", 0.7516f, 0.0071f, true);
  word("= 2", 0.7633f, 0.0215f);
  word("DP", 0.81f, 0.0302f);
  word("\u03b3", 0.8447f, 0.0071f, true);
  word("= 3", 0.8564f, 0.0215f);
  word("95%", 0.5561f, 0.0257f);
  word("interval", 0.5864f, 0.0463f);
  word("[-3,3]", 0.6598f, 0.03f);
  word("[-101.7,101.7]", 0.7113f, 0.0791f);
  word("[-34.2,34.2]", 0.8112f, 0.0653f);
  const std::vector<Edge> rules = {{0.1915f, 0.5416f, 0.8877f, H},
                                   {0.2023f, 0.5416f, 0.8877f, H},
                                   {0.2131f, 0.5416f, 0.8877f, H}};
  std::vector<int> columns(page.size(), -1);
  for (const DetectedHint& hint :
       lattice::detect_with_virtual_edges(TableSettings{}, rules, page)) {
    if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>())
      columns.at(hint.primitive_index) = static_cast<int>(cell->col);
    if (const auto* head = hint.hint.kind.get_if<model::HintKind::TableHeader>())
      columns.at(hint.primitive_index) = static_cast<int>(head->col);
  }
  EXPECT_EQ(columns, (std::vector<int>{0, 0, 1, 2, 2, 2, 3, 3, 3, 0, 0, 1, 2, 3}));
}

// A record's further lines join its row when they hold words only, in its columns but not its
// first, close under the line above; a line with a figure, a text in the first column or a wide
// gap above starts a row of its own.
TEST(RecordRows, WrappedLinesJoinTheirRecord) {
  const std::vector<float> xs = {0.1f, 0.3f, 0.6f, 0.9f};
  const std::vector<float> rows = {0.10f, 0.12f, 0.14f, 0.16f, 0.18f, 0.22f};
  std::vector<model::Primitive> primitives;
  std::vector<TextAnchor> anchors;
  const auto add = [&](std::string content, float x, float y) {
    anchors.push_back({x, y, 0.1f, 0.012f, primitives.size()});
    primitives.push_back(text(std::move(content), box(x, y, 0.1f, 0.012f)));
  };
  add("A-1", 0.11f, 0.10f);  // a record
  add("Steel hinge", 0.31f, 0.10f);
  add("4.20", 0.61f, 0.10f);
  add("for doors", 0.31f, 0.12f);  // its description goes on
  add("and gates", 0.31f, 0.14f);  // and on
  add("12.50", 0.31f, 0.16f);      // a lone figure: a row of its own
  add("B-2", 0.11f, 0.18f);        // a text in the first column: a new record
  add("Latch", 0.31f, 0.18f);
  add("in brass", 0.31f, 0.22f);  // too far under the line above
  EXPECT_EQ(record_rows(rows, anchors, xs, 0.005f, primitives),
            (std::vector<float>{0.10f, 0.16f, 0.18f, 0.22f}));
}

}  // namespace
}  // namespace kivo::structure::detectors::table::stream

namespace kivo::structure::detectors::table::stream {
namespace {

// Two tables of a label column and a figure column under a header each, the figures `inside`
// right of the labels (`inside` + `wider` in the second table), the second table `gap` right of
// the first's figures.
std::vector<model::Primitive> tables_side_by_side(float inside, float gap, float wider) {
  std::vector<model::Primitive> page;
  const std::vector<std::vector<std::string>> rows = {
      {"Country", "Visits"}, {"Spain", "268"}, {"France", "241"}, {"Italy", "190"}};
  constexpr float kLabel = 0.07f;
  constexpr float kFigure = 0.04f;
  for (const float left : {0.1f, 0.1f + kLabel + inside + kFigure + gap}) {
    const float white = left > 0.1f ? inside + wider : inside;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const float y = 0.1f + 0.03f * static_cast<float>(row);
      page.push_back(text(rows[row][0], box(left, y, kLabel, 0.015f)));
      page.push_back(text(rows[row][1], box(left + kLabel + white, y, kFigure, 0.015f)));
    }
  }
  return page;
}

TEST(StreamTables, TablesSideBySideWithTheirOwnHeadersStayApart) {
  struct Case {
    const char* what;
    float inside;
    float gap;
    float wider;
    std::size_t tables;
  };
  const std::vector<Case> cases = {
      {"a wide white between them", 0.09f, 0.08f, 0.0f, 2},
      // State | Population | Capital | Area: no repeated layout.
      {"a second part laid out wider", 0.09f, 0.08f, 0.05f, 1},
      {"columns close together", 0.03f, 0.03f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    const std::vector<model::Primitive> page = tables_side_by_side(c.inside, c.gap, c.wider);
    const std::vector<DetectedHint> hints = detect_stream_tables(TableSettings{}, page, {});
    std::set<std::uint32_t> tables;
    std::size_t origins = 0;
    for (const DetectedHint& hint : hints) {
      tables.insert(hint.table);
      const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>();
      origins += cell != nullptr && cell->row == 0 && cell->col == 0 ? 1 : 0;
      // Each table's texts keep to their own table's columns.
      if (c.tables == 2 && cell != nullptr) {
        EXPECT_LT(cell->col, 2u) << c.what;
      }
    }
    EXPECT_GE(hints.size(), page.size()) << c.what;
    EXPECT_EQ(tables.size(), c.tables) << c.what;
    EXPECT_EQ(origins, c.tables) << c.what;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table::stream
