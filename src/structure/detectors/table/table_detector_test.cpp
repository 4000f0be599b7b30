/*
 * Tests the table detector on synthetic pages built from rule segments and labelled cell texts,
 * checking the hints that detect returns. Helpers draw a grid's rules and put one text named after
 * its row and column in each cell, so a hint's cell can be checked against the text it points at.
 * Ruled grids give hints at 0.85 and text-only grids at 0.75. Columns of an open table passed in
 * the DetectionContext turn a matching grid into continuation cells. Settings validation must
 * clamp out-of-range values back to their defaults and report each one in a fixed order.
 */
#include "structure/detectors/table/table_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table {
namespace {

using structure::testing::box;
using structure::testing::segment;
using structure::testing::text;

// Rules of a grid with the given boundaries, drawn as lines.
void add_grid(std::vector<model::Primitive>& page, const std::vector<float>& rows,
              const std::vector<float>& cols, bool horizontal = true, bool vertical = true) {
  // Horizontal rules run from the first to the last column boundary and vertical rules from the
  // first to the last row boundary, so both vectors need at least one value for front and back.
  if (horizontal) {
    for (const float row : rows)
      page.push_back(segment(cols.front(), row, cols.back(), row));
  }
  if (vertical) {
    for (const float col : cols)
      page.push_back(segment(col, rows.front(), col, rows.back()));
  }
}

// One text per cell of the grid, rows top to bottom; texts are "r<row>c<col>".
void add_cell_texts(std::vector<model::Primitive>& page, const std::vector<float>& rows,
                    const std::vector<float>& cols) {
  // n boundaries make n - 1 cells, so kRows and kThreeCols, four values each, give 3 x 3 = 9
  // texts; the row + 1 form keeps an empty vector from wrapping the unsigned bound.
  for (std::size_t row = 0; row + 1 < rows.size(); ++row) {
    for (std::size_t col = 0; col + 1 < cols.size(); ++col) {
      // Each text starts 0.01 right of and below its cell's corner and is 0.05 wide and 0.015
      // tall, so it ends at row + 0.025, well inside cells 0.05 high and 0.2 wide.
      page.push_back(text("r" + std::to_string(row) + "c" + std::to_string(col),
                          box(cols[col] + 0.01f, rows[row] + 0.01f, 0.05f, 0.015f)));
    }
  }
}

// Three rows 0.05 high, from y 0.1 to 0.25.
const std::vector<float> kRows = {0.1f, 0.15f, 0.2f, 0.25f};
// Three columns 0.2 wide, whose left edges are 0.1, 0.3 and 0.5.
const std::vector<float> kThreeCols = {0.1f, 0.3f, 0.5f, 0.7f};

// With kThreeCols this is a fully ruled 3 x 3 table of nine texts.
std::vector<model::Primitive> ruled_page(const std::vector<float>& cols) {
  std::vector<model::Primitive> page;
  add_grid(page, kRows, cols);
  add_cell_texts(page, kRows, cols);
  return page;
}

// Lets one result be split by kind, such as headers against plain cells.
template <typename Kind>
std::size_t count_kind(const std::vector<DetectedHint>& hints) {
  std::size_t count = 0;
  for (const DetectedHint& hint : hints)
    count += hint.hint.kind.is<Kind>() ? 1 : 0;
  return count;
}

// The detector's own name and the name recorded in each hint's source differ, and both are
// checked.
TEST(TableDetector, NameDiffersFromTheHintsDetectorName) {
  const TableDetector detector;
  EXPECT_EQ(detector.name(), "table");
  const std::vector<DetectedHint> hints = detector.detect(ruled_page(kThreeCols), {});
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints[0].hint.source.detector(), "TableDetector");
}

// Nine texts give nine hints, and each hint's row and col must spell the label of the text at its
// primitive_index.
TEST(TableDetector, RuledGridGivesOneCellHintPerText) {
  const std::vector<model::Primitive> page = ruled_page(kThreeCols);
  const std::vector<DetectedHint> hints = TableDetector().detect(page, {});
  ASSERT_EQ(hints.size(), 9u);
  for (std::size_t idx = 0; idx < hints.size(); ++idx) {
    const model::Primitive& primitive = page[hints[idx].primitive_index];
    const auto* cell = hints[idx].hint.kind.get_if<model::HintKind::TableCell>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(primitive.text()->content,
              "r" + std::to_string(cell->row) + "c" + std::to_string(cell->col));
    // 0.85 is the default ruled confidence, the value validate clamps lattice_confidence back to.
    EXPECT_FLOAT_EQ(hints[idx].hint.confidence, 0.85f);
  }
}

// With the horizontal rules left out no cell is closed, so the texts are found by their alignment
// alone.
TEST(TableDetector, VerticalRulesOnlyFallToTheStreamPath) {
  std::vector<model::Primitive> page;
  add_grid(page, kRows, kThreeCols, false, true);
  add_cell_texts(page, kRows, kThreeCols);
  const std::vector<DetectedHint> hints = TableDetector().detect(page, {});
  ASSERT_FALSE(hints.empty());
  // Stream confidence, raised as the grid is full with one text per cell.
  for (const DetectedHint& hint : hints)
    EXPECT_FLOAT_EQ(hint.hint.confidence, 0.75f);
}

// The rectangle spans y 0.5 to 0.8 and holds none of the texts, which lie between y 0.11 and
// 0.245.
TEST(TableDetector, EmptyFrameFallsToTheStreamPath) {
  std::vector<model::Primitive> page;
  page.push_back(structure::testing::rectangle(box(0.1f, 0.5f, 0.4f, 0.3f)));
  add_cell_texts(page, kRows, kThreeCols);
  const std::vector<DetectedHint> hints = TableDetector().detect(page, {});
  ASSERT_FALSE(hints.empty());
  EXPECT_FLOAT_EQ(hints[0].hint.confidence, 0.75f);  // a full stream grid
}

// Once the ruled table is found, the unruled 3 x 3 grid of texts at y 0.6 to 0.75 gets no hints,
// so only the nine texts above y 0.3 appear.
TEST(TableDetector, RuledTableMeansNoStreamSearchElsewhere) {
  std::vector<model::Primitive> page = ruled_page(kThreeCols);
  const std::size_t ruled_texts = 9;
  // A ruleless table further down the page.
  const std::vector<float> lower_rows = {0.6f, 0.65f, 0.7f, 0.75f};
  add_cell_texts(page, lower_rows, kThreeCols);
  const std::vector<DetectedHint> hints = TableDetector().detect(page, {});
  ASSERT_EQ(hints.size(), ruled_texts);
  for (const DetectedHint& hint : hints)
    EXPECT_LT(page[hint.primitive_index].bbox.y, 0.3f);
}

// Columns of vertical writing line up like cells: without rules round them they are no table, and
// a table whose texts are mostly level keeps a few written down (a turned head). In boxes a grid of
// rules closes, vertical writing is a table's, however much of it there is.
TEST(TableDetector, GridMostlyOfVerticalWritingIsATableOnlyInRuledBoxes) {
  struct Case {
    bool ruled;
    // Texts are marked in page order, which after any rules is the cells row by row, so 4 marks
    // the top row and one cell of the next.
    std::size_t written_down;  // of the grid's nine texts, the first ones
    bool table;
  };
  // Ruled pages stay tables with 9, 5 or 4 texts set top to bottom; unruled pages stop being
  // tables with 9 or 5 and are one with none.
  for (const Case& c : {Case{true, 9, true}, Case{true, 5, true}, Case{true, 4, true},
                        Case{false, 9, false}, Case{false, 5, false}, Case{false, 0, true}}) {
    std::vector<model::Primitive> page;
    if (c.ruled)
      add_grid(page, kRows, kThreeCols);
    add_cell_texts(page, kRows, kThreeCols);
    std::size_t marked = 0;
    for (model::Primitive& primitive : page) {
      if (primitive.text() != nullptr && marked < c.written_down) {
        primitive.text()->direction = model::TextDirection::Ttb;
        ++marked;
      }
    }
    const std::vector<DetectedHint> hints = TableDetector().detect(page, {});
    // The case's fields are printed so that a failing row can be told apart.
    EXPECT_EQ(count_kind<model::HintKind::TableCell>(hints), c.table ? 9u : 0u)
        << c.ruled << " " << c.written_down;
  }
}

TEST(TableDetector, ContinuationWhenColumnsLineUp) {
  std::vector<model::Primitive> page = ruled_page(kThreeCols);
  for (model::Primitive& primitive : page) {
    // Only the first row's texts (top 0.11) lie above 0.15; the second row's start at 0.16, so
    // exactly three texts become bold heads.
    if (primitive.text() != nullptr && primitive.bbox.y < 0.15f)
      primitive.text()->bold = true;  // a header row
  }
  const TableDetector detector;
  const std::vector<DetectedHint> plain = detector.detect(page, {});
  EXPECT_EQ(count_kind<model::HintKind::TableHeader>(plain), 3u);
  EXPECT_EQ(count_kind<model::HintKind::TableCellContinuation>(plain), 0u);

  DetectionContext three;
  // These equal the grid's first three column boundaries, the left edges of its three columns.
  three.open_table_columns = std::vector<float>{0.1f, 0.3f, 0.5f};
  const std::vector<DetectedHint> continued = detector.detect(page, three);
  ASSERT_EQ(continued.size(), 9u);
  // All nine hints are continuation cells, so the bold row yields no separate header hint here.
  EXPECT_EQ(count_kind<model::HintKind::TableCellContinuation>(continued), 9u);
  // The header row becomes row 0 of the continuation.
  for (const DetectedHint& hint : continued) {
    if (page[hint.primitive_index].text()->content == "r0c2") {
      // The bold text r0c2 keeps row 0 and column 2 with single spans, and r2c1 keeps its own row
      // and column.
      EXPECT_EQ(hint.hint.kind,
                model::HintKind(model::HintKind::TableCellContinuation{0, 2, 1, 1}));
    }
    if (page[hint.primitive_index].text()->content == "r2c1") {
      EXPECT_EQ(hint.hint.kind,
                model::HintKind(model::HintKind::TableCellContinuation{2, 1, 1, 1}));
    }
  }

  DetectionContext four;
  // Four open columns against the three found: no continuation, and with the bold row not counted
  // as cells six plain cells remain.
  four.open_table_columns = std::vector<float>{0.1f, 0.3f, 0.5f, 0.6f};
  const std::vector<DetectedHint> not_continued = detector.detect(page, four);
  EXPECT_EQ(count_kind<model::HintKind::TableCellContinuation>(not_continued), 0u);
  EXPECT_EQ(count_kind<model::HintKind::TableCell>(not_continued), 6u);

  // Three columns, but not where the open table's columns are (a grid of marks repeated on every
  // page, or another table): a new table, not a continuation.
  DetectionContext shifted;
  // Same count, other places: 0.05 and 0.2 miss the grid's 0.1 and 0.3 by 0.05 and 0.1, so the
  // plain result with three headers returns.
  shifted.open_table_columns = std::vector<float>{0.05f, 0.2f, 0.55f};
  const std::vector<DetectedHint> elsewhere = detector.detect(page, shifted);
  EXPECT_EQ(count_kind<model::HintKind::TableCellContinuation>(elsewhere), 0u);
  EXPECT_EQ(count_kind<model::HintKind::TableHeader>(elsewhere), 3u);
  EXPECT_EQ(count_kind<model::HintKind::TableCell>(elsewhere), 6u);
}

TEST(TableDetector, DenseRuleGridIsSkippedWithAWarning) {
  // Short crosses at every point of a 150 x 150 grid: every crossing exists, no cell side is
  // covered, so a complete cell search would try billions of rectangles.
  std::vector<model::Primitive> page;
  for (int row = 0; row < 150; ++row) {
    for (int col = 0; col < 150; ++col) {
      // Cross centres are 0.006 apart from 0.02 to 0.914; each arm reaches 0.0012 each way,
      // leaving a 0.0036 gap between neighbours.
      const float x = 0.02f + 0.006f * static_cast<float>(col);
      const float y = 0.02f + 0.006f * static_cast<float>(row);
      page.push_back(segment(x - 0.0012f, y, x + 0.0012f, y));
      page.push_back(segment(x, y - 0.0012f, x, y + 0.0012f));
    }
  }
  TableDetector detector;
  // Each arm is 0.0024 long, under the default min_edge_length of 0.01, so the limits are lowered
  // to keep every cross; snap and join at 0.001 stay below the 0.0036 gap so arms do not merge.
  detector.settings.edge_config.min_edge_length = 0.002f;
  detector.settings.edge_config.snap_tolerance = 0.001f;
  detector.settings.edge_config.join_tolerance = 0.001f;
  detector.settings.intersection_tolerance = 0.001f;
  page.push_back(text("inside", box(0.3f, 0.3f, 0.05f, 0.01f)));
  std::vector<model::Warning> warnings;
  DetectionContext context;
  // The warning must carry the context's page and land in the caller's vector.
  context.page = 4;
  context.warnings = &warnings;
  EXPECT_TRUE(detector.detect(page, context).empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].page, 4u);
  EXPECT_EQ(warnings[0].kind, model::WarningKind::PartialExtraction);
  EXPECT_NE(warnings[0].message.find("ruled tables skipped"), std::string::npos);
  // An ordinary ruled page reports nothing.
  warnings.clear();
  // The same context is reused, so any warning from an ordinary page would show up in the cleared
  // vector.
  EXPECT_FALSE(TableDetector().detect(ruled_page(kThreeCols), context).empty());
  EXPECT_TRUE(warnings.empty());
}

TEST(TableDetectorValidate, ResetsOutOfRangeSettingsInOrder) {
  TableDetector defaults;
  EXPECT_TRUE(defaults.validate().empty());

  TableDetector two;
  two.settings.x_tolerance = 0.25f;
  two.settings.min_columns = 1;
  // Messages follow a fixed field order, not the order the fields were set: min_columns before
  // x_tolerance.
  EXPECT_EQ(two.validate(),
            (std::vector<std::string>{"TableDetector: min_columns 1 clamped to 2",
                                      "TableDetector: x_tolerance 0.25 clamped to 0.015"}));
  EXPECT_EQ(two.settings.min_columns, 2u);
  EXPECT_FLOAT_EQ(two.settings.x_tolerance, 0.015f);

  TableDetector bounds;
  // Confidences of exactly 1.0 and 0.0 and a y_gap_factor just over 1 are kept; a NaN
  // intersection_tolerance comes back with no message and unchanged.
  bounds.settings.lattice_confidence = 1.0f;
  bounds.settings.stream_confidence = 0.0f;
  bounds.settings.y_gap_factor = 1.0001f;
  bounds.settings.intersection_tolerance = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(bounds.validate().empty());
  EXPECT_TRUE(std::isnan(bounds.settings.intersection_tolerance));

  TableDetector all;
  all.settings.lattice_confidence = 1.5f;
  all.settings.stream_confidence = -0.5f;
  all.settings.min_rows = 0;
  all.settings.intersection_tolerance = 0.0f;
  all.settings.y_gap_factor = 1.0f;
  // In brace order these are snap_tolerance, join_tolerance, min_edge_length and
  // max_line_thickness, as the messages below name them.
  all.settings.edge_config = {-1.0f, 0.0f, 0.0f, -0.25f};
  EXPECT_EQ(all.validate(), (std::vector<std::string>{
                                "TableDetector: lattice_confidence 1.5 clamped to 0.85",
                                "TableDetector: stream_confidence -0.5 clamped to 0.65",
                                "TableDetector: min_rows 0 clamped to 2",
                                "TableDetector: intersection_tolerance 0 clamped to 0.005",
                                "TableDetector: y_gap_factor 1 clamped to 2.0 (must be > 1.0)",
                                "EdgeConfig: snap_tolerance -1 clamped to 0.005",
                                "EdgeConfig: join_tolerance 0 clamped to 0.005",
                                "EdgeConfig: min_edge_length 0 clamped to 0.01",
                                "EdgeConfig: max_line_thickness -0.25 clamped to 0.008",
                            }));
  // Every clamp target equals its default, so the fully clamped EdgeConfig compares equal to a
  // default one.
  EXPECT_EQ(all.settings.edge_config, edges::EdgeConfig{});
  EXPECT_FLOAT_EQ(all.settings.y_gap_factor, 2.0f);
}

// Tables framed by rules across most of the page, stacked with their notes and the next title
// between them, their header rules under group labels shorter: each frame is a table of its own,
// its group labels head it, and the notes and titles stay out. The short rules frame nothing and
// no rule here is a page's bar.
TEST(TableDetector, TablesFramedAcrossThePage) {
  std::vector<model::Primitive> page;
  const auto add = [&page](const std::string& content, float x, float y, float width = 0.06f) {
    page.push_back(text(content, box(x, y, width, 0.014f)));
  };
  // Three tables 0.26 apart, each 0.13 tall from its top rule to its bottom rule.
  const std::vector<float> tops = {0.1f, 0.36f, 0.62f};
  for (std::size_t table = 0; table < tops.size(); ++table) {
    const float top = tops[table];
    const std::string name = "t" + std::to_string(table);
    page.push_back(segment(0.05f, top, 0.95f, top));
    add(name + " women", 0.33f, top + 0.004f);
    add(name + " men", 0.73f, top + 0.004f);
    // Short rules under the group labels: 0.25 to 0.55 takes the centres of the 0.3 and 0.45
    // columns, 0.6 to 0.9 those of 0.65 and 0.8.
    page.push_back(segment(0.25f, top + 0.02f, 0.55f, top + 0.02f));
    page.push_back(segment(0.6f, top + 0.02f, 0.9f, top + 0.02f));
    add("Age", 0.08f, top + 0.024f);
    for (const float x : {0.3f, 0.45f, 0.65f, 0.8f})
      add(x < 0.5f ? "No." : "Rate", x, top + 0.024f);
    // The rule under the column heads, then four body rows 0.02 apart starting at top + 0.046.
    page.push_back(segment(0.05f, top + 0.042f, 0.95f, top + 0.042f));
    for (int row = 0; row < 4; ++row) {
      const float y = top + 0.046f + 0.02f * static_cast<float>(row);
      add(name + " age " + std::to_string(row), 0.08f, y);
      for (const float x : {0.3f, 0.45f, 0.65f, 0.8f})
        add(std::to_string(row + 1) + "." + std::to_string(static_cast<int>(x * 10)), x, y);
    }
    page.push_back(segment(0.05f, top + 0.13f, 0.95f, top + 0.13f));
    // The last table has no notes or following title.
    if (table + 1 == tops.size())
      continue;
    // Notes set in two fonts a word space apart, then the next table's title on two lines.
    add("Note:", 0.05f, top + 0.135f, 0.05f);
    add("CI = confidence interval.", 0.105f, top + 0.135f, 0.2f);
    add("* Per 100,000 population.", 0.05f, top + 0.155f, 0.2f);
    add("Table " + std::to_string(table + 2) + ". Deaths and death rates by age group and sex",
        0.05f, top + 0.2f, 0.8f);
    add("of the people of the state, 2006", 0.05f, top + 0.22f, 0.3f);
  }
  const TableDetector detector;
  const std::vector<DetectedHint> hints = detector.detect(page, {});
  std::map<std::string, DetectedHint> by_text;
  for (const DetectedHint& hint : hints) {
    if (hint.hint.kind.is<model::HintKind::TableCell>())
      by_text.emplace(page[hint.primitive_index].text()->content, hint);
  }
  std::set<std::uint32_t> tables;
  for (std::size_t table = 0; table < tops.size(); ++table) {
    const std::string name = "t" + std::to_string(table);
    // Expected layout: group labels on row 0 spanning two columns from column 1, heads on row 1,
    // so body rows run from 2 to 5 with their labels in column 0.
    ASSERT_TRUE(by_text.contains(name + " age 0")) << name;
    const DetectedHint& first = by_text.at(name + " age 0");
    tables.insert(first.table);
    ASSERT_TRUE(by_text.contains(name + " women")) << name;
    EXPECT_EQ(by_text.at(name + " women").table, first.table) << name;
    EXPECT_EQ(by_text.at(name + " women").hint.kind,
              model::HintKind(model::HintKind::TableCell{0, 1, 1, 2}))
        << name;
    EXPECT_EQ(first.hint.kind, model::HintKind(model::HintKind::TableCell{2, 0, 1, 1})) << name;
    EXPECT_EQ(by_text.at(name + " age 3").hint.kind,
              model::HintKind(model::HintKind::TableCell{5, 0, 1, 1}))
        << name;
  }
  // Three distinct table ids show that each frame became a table of its own.
  EXPECT_EQ(tables.size(), tops.size());
  for (const char* note : {"Note:", "CI = confidence interval.", "* Per 100,000 population.",
                           "of the people of the state, 2006"}) {
    EXPECT_FALSE(by_text.contains(note)) << note;
  }
}

}  // namespace
}  // namespace kivo::structure::detectors::table
