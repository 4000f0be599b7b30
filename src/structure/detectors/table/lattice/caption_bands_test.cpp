/*
 * Tests `drop_caption_bands` and `opens_with_label`. The first test builds one fixed ruled grid of
 * four row bands and three columns. It fills the bands with records of a label and two numbers,
 * and lets each case put its own texts in the first or last band instead. It then assigns the
 * page's texts to the grid, runs `drop_caption_bands`, and checks the row positions it leaves and
 * the flag it returns. The second test checks which single lines `opens_with_label` takes as
 * opening with a label word and a number.
 */
#include "structure/detectors/table/lattice/caption_bands.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/detectors/table/cells/assignment.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors::table::lattice::caption_bands {
namespace {

using structure::testing::box;
using structure::testing::text;

// Every text box gets this height, so a text set at y 0.11 ends at 0.122 and stays inside the band
// running from 0.10 to 0.14.
constexpr float kLine = 0.012f;  // text height

// A texts' style: plain body text, bold, or another font.
enum class Style { Body, Bold, Other };

model::Primitive styled(std::string content, float x, float y, float width, Style style) {
  model::Primitive primitive = text(std::move(content), box(x, y, width, kLine));
  model::PrimitiveKind::Text* payload = primitive.text();
  // Body and bold share one font and differ only in the bold flag, so the cases can tell a bold
  // caption from notes set in another font.
  payload->font_name = style == Style::Other ? "Serif" : "Sans";
  payload->bold = style == Style::Bold;
  return primitive;
}

// Rows 0.10 | 0.14 | 0.17 | 0.20 | 0.24, columns 0.1 | 0.4 | 0.6 | 0.8. The bands flagged in
// `whole` are one drawn cell across the grid, the others are parted into cells.
cells::Table grid(const std::vector<bool>& whole) {
  cells::Table table;
  table.row_positions = {0.1f, 0.14f, 0.17f, 0.2f, 0.24f};
  table.column_positions = {0.1f, 0.4f, 0.6f, 0.8f};
  for (std::size_t row = 0; row < 4; ++row) {
    const float y0 = table.row_positions[row];
    const float y1 = table.row_positions[row + 1];
    // A whole band is one cell from x 0.1 to 0.8, with no column rules drawn inside it.
    if (whole[row]) {
      table.cells.push_back({0.1f, y0, 0.8f, y1});
      continue;
    }
    // A parted band gets three cells; for example, band 1 gives 0.1–0.4, 0.4–0.6 and 0.6–0.8 over
    // y 0.14–0.17.
    for (std::size_t col = 0; col < 3; ++col)
      table.cells.push_back({table.column_positions[col], y0, table.column_positions[col + 1], y1});
  }
  return table;
}

// The three texts start at x 0.11, 0.45 and 0.65, so each lands in a different column of a parted
// band.
void add_record(std::vector<model::Primitive>& page, float y, const std::string& label) {
  page.push_back(styled(label, 0.11f, y, 0.1f, Style::Body));
  page.push_back(styled("12", 0.45f, y, 0.03f, Style::Body));
  page.push_back(styled("34", 0.65f, y, 0.03f, Style::Body));
}

TEST(CaptionBands, BandsSetApartAcrossTheFrameLeaveTheGrid) {
  struct Case {
    const char* what;
    std::vector<bool> whole;  // bands the rules leave as one cell
    std::vector<model::Primitive> top;     // texts of the first band
    std::vector<model::Primitive> bottom;  // texts of the last band
    std::vector<float> rows;               // the grid's rows afterwards
  };
  // These are the grid's row positions as built, the result expected when no band is dropped.
  const std::vector<float> all = {0.1f, 0.14f, 0.17f, 0.2f, 0.24f};
  const std::vector<Case> cases = {
      {"a bold caption on two lines over the heads, notes in another font under the records",
       {true, false, false, true},
       {styled("Exhibit 4", 0.4f, 0.102f, 0.08f, Style::Bold),
        styled("Schools by designation,", 0.2f, 0.116f, 0.25f, Style::Bold),
        styled("2006-07", 0.455f, 0.116f, 0.08f, Style::Bold)},
       {styled("Note: figures are weighted to the state totals.", 0.11f, 0.21f, 0.5f,
               Style::Other)},
       {0.14f, 0.17f, 0.2f}},
      {"a title set like the body is the table's first row", {true, false, false, false},
       {styled("Sales in thousands of euros", 0.35f, 0.11f, 0.25f, Style::Body)},
       {},
       all},
      {"heads in columns a gap apart are a header row, however the rules leave it",
       {true, false, false, false},
       {styled("Region", 0.11f, 0.11f, 0.08f, Style::Bold),
        styled("First", 0.45f, 0.11f, 0.06f, Style::Bold),
        styled("Second", 0.65f, 0.11f, 0.06f, Style::Bold)},
       {},
       all},
      {"a bold caption over a band the rules leave whole too", {true, true, false, false},
       {styled("Exhibit 4 Schools by designation", 0.2f, 0.11f, 0.35f, Style::Bold)},
       {},
       all},
      {"a label in italics under a grid with group labels between its rows is one more of them",
       {false, true, false, true},
       {},
       {styled("Skin and tissue disorders", 0.11f, 0.21f, 0.2f, Style::Other)},
       all},
  };
  for (const Case& c : cases) {
    cells::Table table = grid(c.whole);
    std::vector<model::Primitive> page = c.top;
    // A case with no texts for the first band gets a "head" record there, so that band reads as an
    // ordinary row.
    if (c.top.empty())
      add_record(page, 0.11f, "head");
    add_record(page, 0.15f, "north");
    add_record(page, 0.18f, "south");
    page.insert(page.end(), c.bottom.begin(), c.bottom.end());
    // The last band is likewise filled with an "east" record when the case gives no notes.
    if (c.bottom.empty())
      add_record(page, 0.21f, "east");
    // The assignments are taken from the grid as built, before any band is dropped.
    const bool changed =
        drop_caption_bands(table, cells::assign_text_to_table(table, page), page);
    // The flag must be true exactly when the rows change; in the first case, rows 0.14, 0.17 and
    // 0.2 remain, so both outer bands went.
    EXPECT_EQ(changed, c.rows != all) << c.what;
    EXPECT_EQ(table.row_positions, c.rows) << c.what;
  }
}

TEST(CaptionLabel, OpensWithLabelAndNumber) {
  struct Case {
    const char* line;
    bool labelled;
  };
  const Case cases[] = {
      {"Exhibit 2.3.59-1 (Cont. 1) (07-01-2019)", true},
      {"Table 4: Population by age", true},
      {"  FIGURE 12 ", true},
      {"Chart 3", true},
      {"Exhibits 2", false},          // no label word of its own
      {"Table of contents", false},   // no number after the label
      {"Table", false},
      {"Exhibit A", false},
      {"Tables 1 and 2 show", false},
      {"The Table 3 figures", false},  // the label opens no line here
  };
  // Leading and trailing spaces and an upper-case label still count, as the "  FIGURE 12 " case
  // shows.
  for (const Case& c : cases)
    EXPECT_EQ(opens_with_label(c.line), c.labelled) << c.line;
}

}  // namespace
}  // namespace kivo::structure::detectors::table::lattice::caption_bands
