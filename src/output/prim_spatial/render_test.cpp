/*
 * Checks render_blocks against the expected plain text and Markdown for each case in a table of
 * cases, then checks the blank-line rule, list-marker detection, and how tables::build_table_grid
 * and write_table handle far, sparse, long or multi-line cells. Each Block comes from small
 * helpers. The helpers start from a Block holding only text and each sets one more field, so a
 * case states only the hints it tests. Every case is rendered into empty strings, so nothing is
 * written before its first block.
 */
#include "output/prim_spatial/render.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "output/prim_spatial/tables.hpp"

namespace kivo::output::prim_spatial::render {
namespace {

using blocks::Block;
using blocks::BlockRegion;

// Only the text is set, and the expected outputs show that the remaining defaults are written as a
// plain paragraph.
Block para(std::string text) {
  Block block;
  block.text = std::move(text);
  return block;
}
Block heading(std::string text, std::uint8_t level) {
  Block block = para(std::move(text));
  block.heading_level = level;
  return block;
}
Block item(std::string text, bool ordered) {
  Block block = para(std::move(text));
  block.list_item = true;
  block.ordered = ordered;
  return block;
}
// The span and table number keep CellPosition's defaults. Every cell built here therefore shares
// one reader table, and only block order and region decide where a table starts over.
Block cell(std::string text, std::uint32_t row, std::uint32_t col) {
  Block block = para(std::move(text));
  block.cell = blocks::CellPosition{row, col};
  return block;
}
// A cell spanning `rowspan` rows from (row, col): every block of it carries that span.
Block merged_cell(std::string text, std::uint32_t row, std::uint32_t col, std::uint32_t rowspan) {
  Block block = para(std::move(text));
  block.cell = blocks::CellPosition{row, col, rowspan};
  return block;
}
// A cell of the reader's table `table`.
Block numbered_cell(std::string text, std::uint32_t row, std::uint32_t col, std::uint32_t table) {
  Block block = cell(std::move(text), row, col);
  block.cell->table = table;
  return block;
}
// render_blocks tests a block's cell before its heading level, so this block becomes a table cell
// with no '#' marks.
Block heading_cell() {
  Block block = heading("H", 1);
  block.cell = blocks::CellPosition{0, 0};
  return block;
}
// Leaves `ordered` unchanged. On a heading, the heading level still wins, because
// write_markdown_block tests it first and write_text_block wants a heading level of zero for list
// markers.
Block as_list_item(Block block) {
  block.list_item = true;
  return block;
}
// Both flags are assigned, so styled(b, true, false) also clears an italic set earlier.
Block styled(Block block, bool bold, bool italic) {
  block.bold = bold;
  block.italic = italic;
  return block;
}
Block in_region(Block block, BlockRegion region) {
  block.region = region;
  return block;
}
// A link over the whole text. build_table_grid never reads it, which the case of a linked cell
// depends on.
Block linked(Block block, std::string url) {
  block.link = std::move(url);
  return block;
}
// A link over some words of the block: {words, url} pairs in hint order.
Block with_links(Block block, std::vector<std::pair<std::string, std::string>> links) {
  block.anchored_links = std::move(links);
  return block;
}

// `name` labels failure messages. `text` and `markdown` are the outputs expected from
// render_blocks with markdown false and true.
struct Case {
  const char* name;
  std::vector<Block> blocks;
  const char* text;
  const char* markdown;
};

TEST(PrimRenderBlocksTest, WritesBlocksAsTextAndMarkdown) {
  // Column widths start at 3. In the two-column case, "Q" is padded to three and "Name" to the
  // five of "Apple", and the rule is five dashes, "-+-", then three dashes. For the merged cells,
  // m1 at (0,0) after x0 at (0,1) gives met_row 0 + 1 = 1, inside rows 0 to 2 of the recorded
  // (0,0,3), so it stays in the table. By contrast, n at (0,0) after x1 at (1,1) gives met_row 2,
  // past rows 0 to 1 of its span, so a second table starts.
  const Case kCases[] = {
      {"paragraph then list then paragraph",
       {para("Intro"), item("a", false), item("b", false), para("End")},
       "Intro\n- a\n- b\n\nEnd\n",
       "Intro\n- a\n- b\n\nEnd\n"},
      {"ordered item markers", {item("one", true)}, "  - one\n", "1. one\n"},
      {"already prefixed items keep their text",
       {item("- dash", false), item("* star", true), item("2024 was. a year", true),
        item("2024 was a year", true)},
       "- dash\n* star\n2024 was. a year\n  - 2024 was a year\n",
       "- dash\n* star\n2024 was. a year\n1. 2024 was a year\n"},
      {"heading level capped at six", {heading("Deep", 9)}, "Deep\n", "###### Deep\n"},
      {"heading followed by paragraph",
       {heading("Title", 1), para("Body")},
       "Title\n\nBody\n",
       "# Title\n\nBody\n"},
      {"heading with list hint is a heading",
       {para("x"), as_list_item(heading("H", 2))},
       "x\n\nH\n",
       "x\n\n## H\n"},
      {"bold italic paragraph with link",
       {linked(styled(para("Go"), true, true), "https://e.x/(a)")},
       "Go\n",
       "[***Go***](https://e.x/(a))\n"},
      {"links over words mark their own words only",
       {with_links(para("See one and two."), {{"one", "u"}, {"two", "v"}})},
       "See one and two.\n",
       "See [one](u) and [two](v).\n"},
      {"the same words twice: each link takes the next occurrence",
       {with_links(styled(para("a or a"), true, false), {{"a", "u"}, {"a", "v"}})},
       "a or a\n",
       "**[a](u) or [a](v)**\n"},
      {"words not in the text are left out",
       {with_links(para("plain"), {{"gone", "u"}})},
       "plain\n",
       "plain\n"},
      {"a link over all the words is written around the emphasis",
       {with_links(styled(para("Go"), true, false), {{" Go ", "u"}})},
       "Go\n",
       "[**Go**](u)\n"},
      {"bold and italic alone",
       {styled(para("B"), true, false), styled(para("I"), false, true)},
       "B\n\nI\n",
       "**B**\n\n*I*\n"},
      {"heading text gets no emphasis", {styled(heading("T", 1), true, false)}, "T\n", "# T\n"},
      {"two-column table widths five and three",
       {cell("Name", 0, 0), cell("Q", 0, 1), cell("Apple", 1, 0), cell("3", 1, 1)},
       "Name  | Q  \n------+----\nApple | 3  \n",
       "| Name  | Q   |\n| ----- | --- |\n| Apple | 3   |\n"},
      {"one-row table", {cell("a", 0, 0)}, "a  \n---\n", "| a   |\n| --- |\n"},
      {"cell with heading hint is a cell", {heading_cell()}, "H  \n---\n", "| H   |\n| --- |\n"},
      {"region change splits a table",
       {cell("a", 0, 0), in_region(cell("b", 0, 1), BlockRegion::PageHeader)},
       "a  \n---\n\n    | b  \n----+----\n",
       "| a   |\n| --- |\n\n|     | b   |\n| --- | --- |\n"},
      {"paragraph splits a table; second keeps empty leading rows",
       {cell("a", 0, 0), para("p"), cell("b", 1, 0)},
       "a  \n---\n\np\n\n   \n---\nb  \n",
       "| a   |\n| --- |\n\np\n\n|     |\n| --- |\n| b   |\n"},
      {"markdown cell is bold only and never linked",
       {linked(styled(cell("Go", 0, 0), true, true), "u"), styled(cell("It", 0, 1), false, true)},
       "Go  | It \n----+----\n",
       "| **Go** | *It* |\n| ------ | ---- |\n"},
      {"emphasis comes from each cell's own style, not from a cell of the same text",
       {styled(cell("x", 0, 0), true, false), cell("y", 0, 1), cell("x", 1, 0),
        styled(cell("x", 1, 1), false, true)},
       "x   | y  \n----+----\nx   | x  \n",
       "| **x** | y   |\n| ----- | --- |\n| x     | *x* |\n"},
      {"each block of a cell in its own emphasis",
       {styled(cell("a", 0, 0), true, false), cell("b", 0, 0)},
       "a b\n---\n",
       "| **a** b |\n| ------- |\n"},
      {"every block of one cell is kept, joined by a space",
       {cell("first", 0, 0), cell("second", 0, 0), cell("z", 0, 1)},
       "first second | z  \n-------------+----\n",
       "| first second | z   |\n| ------------ | --- |\n"},
      {"widths in bytes, padding in characters",
       {cell("\xC3\xA9\xC3\xA9", 0, 0), cell("abcd", 1, 0)},
       "\xC3\xA9\xC3\xA9  \n----\nabcd\n",
       "| \xC3\xA9\xC3\xA9   |\n| ---- |\n| abcd |\n"},
      {"nothing is escaped", {para("a|b *c* [d]")}, "a|b *c* [d]\n", "a|b *c* [d]\n"},
      {"two tables with nothing between them stay two",
       {cell("a", 0, 0), cell("b", 0, 1), cell("c", 1, 0), cell("d", 1, 1), cell("1", 0, 0),
        cell("2", 0, 1)},
       "a   | b  \n----+----\nc   | d  \n\n1   | 2  \n----+----\n",
       "| a   | b   |\n| --- | --- |\n| c   | d   |\n\n| 1   | 2   |\n| --- | --- |\n"},
      {"a next table whose first cell is blank starts over too",
       {cell("a", 0, 0), cell("b", 0, 1), cell("c", 1, 0), cell("x", 0, 1), cell("y", 1, 0)},
       "a   | b  \n----+----\nc   |    \n\n    | x  \n----+----\ny   |    \n",
       "| a   | b   |\n| --- | --- |\n| c   |     |\n\n|     | x   |\n| --- | --- |\n| y   |     "
       "|\n"},
      {"a merged cell's later rows stay in their table",
       {merged_cell("m0", 0, 0, 3), cell("x0", 0, 1), merged_cell("m1", 0, 0, 3), cell("x1", 1, 1),
        merged_cell("m2", 0, 0, 3), cell("x2", 2, 1)},
       "m0 m1 m2 | x0 \n---------+----\n         | x1 \n         | x2 \n",
       "| m0 m1 m2 | x0  |\n| -------- | --- |\n|          | x1  |\n|          | x2  |\n"},
      {"a table of one cell before a table the reader numbers apart stays apart",
       {numbered_cell("Title", 0, 0, 0), numbered_cell("a", 0, 0, 1), numbered_cell("b", 0, 0, 1),
        numbered_cell("c", 0, 1, 1)},
       "Title\n-----\n\na b | c  \n----+----\n",
       "| Title |\n| ----- |\n\n| a b | c   |\n| --- | --- |\n"},
      {"a next table opening with a merged cell like the last one's starts over",
       {merged_cell("m", 0, 0, 2), cell("x0", 0, 1), cell("x1", 1, 1), merged_cell("n", 0, 0, 2),
        cell("y0", 0, 1)},
       "m   | x0 \n----+----\n    | x1 \n\nn   | y0 \n----+----\n",
       "| m   | x0  |\n| --- | --- |\n|     | x1  |\n\n| n   | y0  |\n| --- | --- |\n"},
  };
  // Each mode renders into its own empty string, so no case sees output from the one before it.
  for (const Case& c : kCases) {
    std::string text;
    render_blocks(c.blocks, text, false);
    EXPECT_EQ(text, c.text) << "for case " << c.name;
    std::string markdown;
    render_blocks(c.blocks, markdown, true);
    EXPECT_EQ(markdown, c.markdown) << "for case " << c.name;
  }
}

TEST(PrimRenderBlocksTest, AppendsAfterEarlierPagesWithBlankLineRule) {
  struct BlankCase {
    const char* before;
    const char* after;
  };
  // Text ends up followed by exactly one blank line, whether it had no, one or two newlines. An
  // empty string stays empty, so a first page opens with no blank line.
  const BlankCase kCases[] = {{"", ""}, {"a", "a\n\n"}, {"a\n", "a\n\n"}, {"a\n\n", "a\n\n"}};
  for (const BlankCase& c : kCases) {
    std::string out = c.before;
    ensure_blank_line(out);
    EXPECT_EQ(out, c.after) << "for case '" << c.before << "'";
  }
  // "-" is shorter than "- ". "9. " passes because it starts with a digit and contains ". ". "x.
  // y" fails only the digit test.
  EXPECT_FALSE(already_prefixed(""));
  EXPECT_FALSE(already_prefixed("-"));
  EXPECT_TRUE(already_prefixed("9. "));
  EXPECT_FALSE(already_prefixed("x. y"));
}

TEST(PrimTableGridTest, FarCellBuildsOnlyWhatHoldsContent) {
  // One value at A1 and one at the last cell of a worksheet (row 1048575, column 16383).
  const std::vector<Block> run = {cell("A1", 0, 0), cell("end", 1048575, 16383)};
  // The two rows and the columns {0, 16383} show that fits_dense refused the 1048576 by 16384 area
  // for two cells. Only occupied rows and columns are built.
  const tables::TableGrid grid = tables::build_table_grid(run);
  ASSERT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(grid.columns, (std::vector<std::uint32_t>{0, 16383}));
  std::string out;
  // The two sparse columns are written side by side, each at the minimum width of three, with
  // nothing for the columns between them.
  render_blocks(run, out, true);
  EXPECT_EQ(out, "| A1  |     |\n| --- | --- |\n|     | end |\n");
}

TEST(PrimTableGridTest, OneCellTablesFarDownDoNotRepeatEmptyRows) {
  // Paragraphs between cells split a sheet into one-cell tables; each would otherwise write
  // every empty row above its cell.
  const std::vector<Block> page = {cell("a", 900000, 0), para("p"), cell("b", 900001, 0)};
  std::string out;
  render_blocks(page, out, false);
  // Each one-cell table is written as one row and its rule, with none of the 900000 empty rows
  // above its cell.
  EXPECT_EQ(out, "a  \n---\n\np\n\nb  \n---\n");
}

TEST(PrimTableGridTest, SmallAreaKeepsEmptyRowsAndColumns) {
  const std::vector<Block> run = {cell("b", 2, 2)};
  // A 3 by 3 area holding one cell is accepted as dense, so columns 0 to 2 and rows 0 to 2 are all
  // kept.
  const tables::TableGrid grid = tables::build_table_grid(run);
  EXPECT_EQ(grid.columns, (std::vector<std::uint32_t>{0, 1, 2}));
  ASSERT_EQ(grid.rows.size(), 3u);
  // Rows added by fill_empty_rows carry no cell slots, and write_row writes each missing slot as
  // empty padding.
  EXPECT_TRUE(grid.rows[0].cells.empty());
  EXPECT_EQ(grid.rows[2].cells[2], "b");
}

TEST(PrimTableGridTest, OneLongCellOverflowsInsteadOfPaddingEveryRow) {
  // A long cell in a column of short ones: the column is at most kMaxPaddedWidth wide, the long
  // cell is written whole past it, and the table stays proportional to its text.
  const std::string long_text(5000, 'x');
  std::vector<Block> run = {cell("head", 0, 0), cell("b", 0, 1), cell(long_text, 1, 0)};
  // Rows 2 to 999 of short cells are what make the cap matter: without it, every one of them would
  // be padded to the 5000 of the long cell.
  for (std::uint32_t row = 2; row < 1000; ++row)
    run.push_back(cell("v", row, 0));
  std::string out;
  render_blocks(run, out, false);
  // "head" is four characters, so this padding brings it to kMaxPaddedWidth. The long cell is
  // written whole, followed only by its separator.
  const std::string pad(tables::kMaxPaddedWidth - 4, ' ');
  EXPECT_TRUE(out.starts_with("head" + pad + " | b  \n" +
                              std::string(tables::kMaxPaddedWidth, '-') + "-+----\n" + long_text +
                              " |    \nv" + pad + "    |    \n"));
  // Beyond the long text, each row stays within the capped width plus separators, so no row is
  // padded to the long cell's length.
  EXPECT_LT(out.size(), long_text.size() + 1000 * (tables::kMaxPaddedWidth + 10));
}

TEST(PrimTableGridTest, CellsKeepBarsAndLineBreaksInsideTheirCell) {
  // Markdown escapes a bar and writes a break as <br>, plain text writes a break as a space; the
  // column is as wide as the cell as written.
  const std::vector<Block> run = {cell("a|b", 0, 0), cell("one\ntwo\r\nthree", 0, 1),
                                  cell("x", 1, 0), cell("y", 1, 1)};
  // In Markdown, "a|b" becomes the four bytes "a\|b", and "\r\n" counts as one break. Column 1 is
  // therefore 4 wide and column 2 takes the 19 of "one<br>two<br>three".
  std::string markdown;
  render_blocks(run, markdown, true);
  EXPECT_EQ(markdown,
            "| a\\|b | one<br>two<br>three |\n| ---- | ------------------- |\n"
            "| x    | y                   |\n");
  // Plain text keeps the bar and writes each break as one space. Column 1 stays at its floor of 3,
  // which "a|b" fills exactly, and column 2 is 13 wide.
  std::string text;
  render_blocks(run, text, false);
  EXPECT_EQ(text, "a|b | one two three\n----+--------------\nx   | y            \n");
}

}  // namespace
}  // namespace kivo::output::prim_spatial::render
