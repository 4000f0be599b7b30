/*
 * Checks how the HTML decoder turns lists, tables, captions, CSS-display structure and form
 * controls into text blocks and semantic hints. Each test decodes a literal document through the
 * test-support helpers. It then compares the (text, hints) pairs gathered by `blocks`, bounding
 * boxes, emission order or warning strings with expected values. Table-driven tests wrap each case
 * body in `<body>` (and also `<form>` for forms) and print the case name on a mismatch. The
 * builders `hint`, `item`, `cell` and `header_cell` let a case state only positions and flags.
 */
#include "formats/html/structures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using model::HintKind;
using model::SemanticHint;
using testing::block_with;
using testing::decode;
using testing::texts;
using testing::warning_texts;

SemanticHint hint(HintKind kind) {
  return SemanticHint::from_format(std::move(kind));
}
// The third ListItem field is left empty in every expectation built here.
SemanticHint item(std::uint8_t depth, bool ordered) {
  return hint(HintKind::ListItem{depth, ordered, std::nullopt});
}
// A cell of the document's first table unless `table` says which (0: outside any table).
SemanticHint cell(std::uint32_t row, std::uint32_t col, std::uint32_t rowspan = 1,
                  std::uint32_t colspan = 1, std::uint32_t table = 1) {
  return hint(HintKind::TableCell{row, col, rowspan, colspan, table});
}
SemanticHint header(std::uint32_t col) {
  return hint(HintKind::TableHeader{col});
}
// The hints of a header cell: the header mark, then its own place.
std::vector<SemanticHint> header_cell(std::uint32_t row, std::uint32_t col,
                                      std::uint32_t rowspan = 1, std::uint32_t colspan = 1,
                                      std::uint32_t table = 1) {
  // The order matters because `blocks` results are compared as whole vectors: header_cell(1, 0) is
  // {header(0), cell(1, 0)}, mark first.
  return {header(col), cell(row, col, rowspan, colspan, table)};
}

// (text, hints) of every text block, in emission order.
std::vector<std::pair<std::string, std::vector<SemanticHint>>> blocks(
    const model::DecodeResult& result) {
  std::vector<std::pair<std::string, std::vector<SemanticHint>>> out;
  // Only text primitives are kept; images and other kinds are skipped, so a case's `want` never
  // mentions them.
  for (const auto& primitive : result.primitives)
    if (const auto* text = primitive.text())
      out.emplace_back(text->content, primitive.hints);
  return out;
}

using Blocks = std::vector<std::pair<std::string, std::vector<SemanticHint>>>;

// An ol stays ordered whatever its style, while a ul or a lone li becomes ordered under an ordered
// list-style-type. Depth counts enclosing list items: the ol inside the outer li sits at depth 1,
// and the next li returns to 0. Roles and display:list-item make items without li elements.
TEST(HtmlStructures, Lists) {
  struct Case {
    const char* name;
    const char* body;
    Blocks want;
  };
  const Case cases[] = {
      {"ul with an ordered list style",
       "<ul style='list-style-type:decimal'><li>a</li></ul>",
       {{"a", {item(0, true)}}}},
      {"ol with an unordered list style stays ordered",
       "<ol style='list-style-type:disc'><li>a</li></ol>",
       {{"a", {item(0, true)}}}},
      {"nested list follows the outer item",
       "<ul><li>outer<ol><li>inner</li></ol></li><li>next</li></ul>",
       {{"outer", {item(0, false)}}, {"inner", {item(1, true)}}, {"next", {item(0, false)}}}},
      {"li outside a list", "<li>alone</li>", {{"alone", {item(0, false)}}}},
      {"li outside a list under an ordered style",
       "<div style='list-style-type:upper-roman'><li>alone</li></div>",
       {{"alone", {item(0, true)}}}},
      {"role list with list items",
       "<div role='list'><div role='listitem'>x</div><div role='LISTITEM'>y</div></div>",
       {{"x", {item(0, false)}}, {"y", {item(0, false)}}}},
      {"display list-item outside a list",
       "<div style='display:list-item'>x</div>",
       {{"x", {item(0, false)}}}},
  };
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    EXPECT_EQ(blocks(result), c.want) << c.name;
  }
  // Each nesting level indents by 0.03 of the width: the outer item sits at x 0.03, the inner one
  // at 2 × 0.03 = 0.06 with width 1 − 0.06 = 0.94.
  const auto nested = decode("<ul><li>outer<ul><li>inner</li></ul></li></ul>");
  const model::Primitive* inner = block_with(nested, "inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_FLOAT_EQ(inner->bbox.x, 0.06f);
  EXPECT_FLOAT_EQ(inner->bbox.width, 0.94f);
  EXPECT_FLOAT_EQ(block_with(nested, "outer")->bbox.x, 0.03f);
}

// Cells go on a grid where spans from earlier cells and rows occupy slots, so each cell takes the
// next column not already covered. th, td inside thead, CSS header groups and the columnheader
// role add the header mark. An explicit role beats the element name, so a th with role cell and a
// td with role rowheader carry no mark.
TEST(HtmlStructures, TableGrid) {
  struct Case {
    const char* name;
    const char* body;
    Blocks want;
  };
  // Trace of the second case: a spans rows 0–2 and columns 0–1, so b lands in column 2. Rows 1 and
  // 2 find columns 0–1 taken, so c and d start at column 2 and e follows at 3. In row 3 a's span
  // has ended and f starts again at column 0. An empty cell emits no block but still fills its
  // colspan.
  const Case cases[] = {
      {"row span occupies the next row",
       "<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr></table>",
       {{"a", {cell(0, 0, 2, 1)}}, {"b", {cell(0, 1)}}, {"c", {cell(1, 1)}}}},
      {"spans across rows and columns",
       "<table><tr><td rowspan=3 colspan=2>a</td><td>b</td></tr><tr><td>c</td></tr>"
       "<tr><td>d</td><td>e</td></tr><tr><td>f</td></tr></table>",
       {{"a", {cell(0, 0, 3, 2)}},
        {"b", {cell(0, 2)}},
        {"c", {cell(1, 2)}},
        {"d", {cell(2, 2)}},
        {"e", {cell(2, 3)}},
        {"f", {cell(3, 0)}}}},
      {"an empty cell still takes its columns",
       "<table><tr><td colspan=2></td><td>x</td></tr></table>",
       {{"x", {cell(0, 2)}}}},
      {"header cells",
       "<table><thead><tr><td>h</td></tr></thead><tbody><tr><th>t</th>"
       "<td>d</td></tr></tbody></table>",
       {{"h", header_cell(0, 0)}, {"t", header_cell(1, 0)}, {"d", {cell(1, 1)}}}},
      {"row headers keep their rows",
       "<table><tr><th>Name</th><td>Ann</td></tr><tr><th>Age</th><td>3</td></tr></table>",
       {{"Name", header_cell(0, 0)},
        {"Ann", {cell(0, 1)}},
        {"Age", header_cell(1, 0)},
        {"3", {cell(1, 1)}}}},
      {"header rows in a second thead row and in tfoot",
       "<table><thead><tr><th colspan=2>Group</th></tr><tr><th>a</th><th>b</th></tr></thead>"
       "<tbody><tr><td>1</td><td>2</td></tr></tbody><tfoot><tr><th>Sum</th><td>3</td></tr>"
       "</tfoot></table>",
       {{"Group", header_cell(0, 0, 1, 2)},
        {"a", header_cell(1, 0)},
        {"b", header_cell(1, 1)},
        {"1", {cell(2, 0)}},
        {"2", {cell(2, 1)}},
        {"Sum", header_cell(3, 0)},
        {"3", {cell(3, 1)}}}},
      {"unparsable spans count as one",
       "<table><tr><td colspan=' 2'>a</td><td colspan='2.5'>b</td><td colspan='x'>c</td>"
       "<td colspan='+3'>d</td><td>e</td></tr></table>",
       {{"a", {cell(0, 0)}},
        {"b", {cell(0, 1)}},
        {"c", {cell(0, 2)}},
        {"d", {cell(0, 3, 1, 3)}},
        {"e", {cell(0, 6)}}}},
      {"cells outside a table",
       "<div role='cell' rowspan=2>loose</div>",
       {{"loose", {cell(0, 0, 2, 1, 0)}}}},
      {"each outermost table is numbered, a table walked inside another takes its number",
       "<table><tr><td>title</td></tr></table><table><tr><th>h</th></tr><tr><td>d</td></tr>"
       "</table><div role='table'><div role='row'><div role='cell'>o</div></div>"
       "<div role='row'><table><tr><td>in</td></tr></table></div></div><div role='cell'>x</div>",
       {{"title", {cell(0, 0)}},
        {"h", header_cell(0, 0, 1, 1, 2)},
        {"d", {cell(1, 0, 1, 1, 2)}},
        {"o", {cell(0, 0, 1, 1, 3)}},
        {"in", {cell(0, 0, 1, 1, 3)}},
        {"x", {cell(0, 0, 1, 1, 0)}}}},
      {"css table with rows and cells",
       "<div style='display:table'><div style='display:table-row'><div "
       "style='display:table-cell'>a</div><div style='display:table-cell'>b</div></div>"
       "<div style='display:table-row'><div style='display:table-cell'>c</div></div></div>",
       {{"a", {cell(0, 0)}}, {"b", {cell(0, 1)}}, {"c", {cell(1, 0)}}}},
      {"css header group",
       "<div role='table'><div style='display:table-header-group'><div role='row'>"
       "<div role='cell'>h</div></div></div></div>",
       {{"h", header_cell(0, 0)}}},
      {"aria roles, the role beats the element's name",
       "<table><tr><th role='cell'>a</th><td role='columnheader'>b</td>"
       "<td role='rowheader'>c</td></tr></table>",
       {{"a", {cell(0, 0)}}, {"b", header_cell(0, 1)}, {"c", {cell(0, 2)}}}},
  };
  // In the span-parsing case, ' 2', '2.5' and 'x' count as 1 but '+3' is read as 3, so d fills
  // columns 3–5 and e lands at 6. In the numbering case the two outermost tables are 1 and 2 and
  // the role table is 3. The table inside its row also takes 3, and the loose cell has table 0.
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body>") + c.body + "</body>");
    EXPECT_EQ(blocks(result), c.want) << c.name;
  }
  // A th's text is marked bold; a td's is not.
  const auto th = decode("<table><tr><th>bold</th><td>plain</td></tr></table>");
  EXPECT_TRUE(block_with(th, "bold")->text()->bold);
  EXPECT_FALSE(block_with(th, "plain")->text()->bold);
}

TEST(HtmlStructures, SpanClampingWarnings) {
  // Out-of-range spans are clamped: colspan 0 becomes 1, and 1000 and 300 become 256. Each clamp
  // gives its own warning naming the cell's row and column, with the colspan warning before the
  // rowspan one for the same cell.
  const auto result = decode(
      "<table><tr><td>x</td><td colspan=0>a</td><td colspan=1000 rowspan=300>b</td></tr></table>");
  EXPECT_EQ(blocks(result),
            (Blocks{{"x", {cell(0, 0)}}, {"a", {cell(0, 1)}}, {"b", {cell(0, 2, 256, 256)}}}));
  EXPECT_EQ(warning_texts(result),
            (std::vector<std::string>{
                "[p0] TruncatedContent: HTML table colspan=0 at row 0, col 1 was clamped to 1",
                "[p0] TruncatedContent: HTML table colspan=1000 at row 0, col 2 was clamped to "
                "256",
                "[p0] TruncatedContent: HTML table rowspan=300 at row 0, col 2 was clamped to "
                "256"}));
}

// Row spans of every row push the next row's cells right past them; once the columns the rows
// above cover reach past twice the columns the widest row holds (and past 64), their spans end
// before the row, which starts again at its first column; one warning for the document.
TEST(HtmlStructures, RowSpansPushingCellsFarRightAreCut) {
  std::string html = "<table>";
  for (int row = 0; row < 10; ++row) {
    html += "<tr>";
    for (int col = 0; col < 10; ++col)
      html += "<td rowspan=10>r" + std::to_string(row) + "c" + std::to_string(col) + "</td>";
    html += "</tr>";
  }
  // Each of the first table's 10 rows holds ten cells spanning 10 rows, so row k starts at column
  // 10k and r6c9 lands at 69. After the cut at row 7, row 8 is pushed past row 7's spans to column
  // 10, and row 9 past rows 7 and 8 to 20, so r9c9 lands at 29. In the second table x covers
  // column 0 of row 1, so z goes to column 1.
  const auto result = decode(html + "</table><table><tr><td rowspan=9>x<td>y<tr><td>z</table>");
  const struct {
    const char* text;
    SemanticHint place;
  } cases[] = {
      {"r0c0", cell(0, 0, 10)},
      {"r1c0", cell(1, 10, 10)},
      {"r6c9", cell(6, 69, 10)},
      // Row 7 is covered up to column 70 > 64: the spans above end before it.
      {"r7c0", cell(7, 0, 10)},
      {"r8c0", cell(8, 10, 10)},
      {"r9c9", cell(9, 29, 10)},
      // Narrow tables keep their spans: z stands beside x's span.
      {"z", cell(1, 1, 1, 1, 2)},
  };
  for (const auto& c : cases) {
    const model::Primitive* block = block_with(result, c.text);
    ASSERT_NE(block, nullptr) << c.text;
    EXPECT_EQ(block->hints.front(), c.place) << c.text;
  }
  // Only one warning is expected for the document, naming the row where the spans were cut and the
  // column they had reached.
  EXPECT_EQ(warning_texts(result),
            (std::vector<std::string>{
                "[p0] TruncatedContent: HTML table row spans were cut at row 7: the rows above "
                "covered its columns up to column 70, far past the columns any row holds; its "
                "cells and those below are kept, placed as if the spans ended there"}));
}

// Captions stay out of the grid: top captions come before the cells and bottom ones after.
// caption-side:left is ignored with a warning, so 'left' is placed as a top caption, ahead of
// 'top' because it comes first in the source. A top caption carries only a Paragraph hint.
TEST(HtmlStructures, Captions) {
  const auto result = decode(
      "<table><caption style='caption-side:bottom'>below</caption><tr><td>c</td></tr>"
      "<caption style='caption-side:left'>left</caption><caption>top</caption></table>");
  EXPECT_EQ(texts(result), (std::vector<std::string>{"left", "top", "c", "below"}));
  EXPECT_EQ(block_with(result, "top")->hints,
            std::vector<SemanticHint>{hint(HintKind::Paragraph{})});
  EXPECT_EQ(
      warning_texts(result),
      std::vector<std::string>{"[p0] UnsupportedElement: HTML CSS caption-side:left is outside "
                               "the supported rendered subset and was ignored"});
}

// Two display:table-row divs and two display:table-cell divs still give one warning per display
// value. The role-marked table adds no fourth warning even though it has display:table too.
TEST(HtmlStructures, CssStructureReportsOncePerKey) {
  const auto result = decode(
      "<div style='display:table'><div style='display:table-row'><div "
      "style='display:table-cell'>a</div></div><div style='display:table-row'><div "
      "style='display:table-cell'>b</div></div></div>"
      "<div role='table' style='display:table'><div role='row'><div "
      "role='cell'>c</div></div></div>");
  EXPECT_EQ(warning_texts(result),
            (std::vector<std::string>{
                "[p0] HeuristicInference: HTML structure for <div> was inferred from CSS "
                "display:table rather than native semantic markup or ARIA roles",
                "[p0] HeuristicInference: HTML structure for <div> was inferred from CSS "
                "display:table-row rather than native semantic markup or ARIA roles",
                "[p0] HeuristicInference: HTML structure for <div> was inferred from CSS "
                "display:table-cell rather than native semantic markup or ARIA roles"}));
}

// A cell's text holds what is nested in it, in document order; its images follow the table, so
// that the table is not broken up.
TEST(HtmlStructures, NestedContentInCellsIsKept) {
  const auto result = decode(
      "<table><tr><td>Menu<table><tr><td>Home</td><td>About</td></tr></table>"
      "<ul><li>one</li><li>two</li></ul><img alt='logo'></td><td>main <img alt='icon'></td></tr>"
      "</table><p>after</p>");
  // The nested table and list are flattened into the outer cell's text in source order, and
  // neither makes a block of its own.
  EXPECT_EQ(blocks(result), (Blocks{{"Menu Home About one two", {cell(0, 0)}},
                                    {"main", {cell(0, 1)}},
                                    {"after", {hint(HintKind::Paragraph{})}}}));
  // Images are emitted after all of the table's text blocks and before the paragraph that follows,
  // each in source order.
  std::vector<std::string> order;  // texts and image alt texts in emission order
  for (const model::Primitive& primitive : result.primitives) {
    if (const auto* text = primitive.text())
      order.push_back(text->content);
    else if (const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>())
      order.push_back("img:" + image->alt_text.value_or(""));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Menu Home About one two", "main", "img:logo",
                                             "img:icon", "after"}));
  ASSERT_EQ(result.images.size(), 2u);
  EXPECT_EQ(result.images[0].alt_text, "logo");
  // Outside a table the image is emitted in place, between the cell's text and 'after'.
  const auto loose = decode("<div role='cell'>x <img alt='i'></div><p>after</p>");
  ASSERT_EQ(loose.primitives.size(), 3u);
  EXPECT_TRUE(loose.primitives[1].kind.is<model::PrimitiveKind::Image>()) << "outside a table";
}

// Row spans are kept as column intervals per row: a wide table of clamped spans stays fast.
TEST(HtmlStructures, ManySpannedCellsStayFast) {
  // 400 rows of 250 cells give 100,000 text blocks, each spanning 256 rows and 256 columns, the
  // largest span kept without clamping.
  std::string html = "<table>";
  for (int row = 0; row < 400; ++row) {
    html += "<tr>";
    for (int col = 0; col < 250; ++col)
      html += "<td rowspan=256 colspan=256>x</td>";
    html += "</tr>";
  }
  html += "</table>";
  const auto start = std::chrono::steady_clock::now();
  const auto result = decode(html);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Row 0 fills indices 0–249, so index 250 is row 1's first cell. It lands at column 250 × 256 =
  // 64,000 with no cut, and the decode must finish within 20 seconds.
  ASSERT_EQ(result.primitives.size(), 100'000u);
  // Row 1 is covered up to column 250 * 256 by row 0's spans.
  const auto& second_row_first = result.primitives[250].hints.front();
  EXPECT_EQ(second_row_first, cell(1, 64'000, 256, 256));
  EXPECT_LT(seconds, 20.0);
}

// An input shows its trimmed value, or its placeholder when the value is empty, and a blank value
// shows nothing. Hidden, submit and button inputs show nothing, with the type matched regardless
// of case but not with surrounding spaces. Options become unordered items, at depth 1 inside an
// ol. An input wrapped in a label gives no block.
TEST(HtmlStructures, Forms) {
  struct Case {
    const char* name;
    const char* body;
    Blocks want;
  };
  // Builds the expected pair for a Paragraph block.
  const auto para = [](const char* text) {
    return std::pair<std::string, std::vector<SemanticHint>>{text, {hint(HintKind::Paragraph{})}};
  };
  const Case cases[] = {
      {"input value", "<input value='typed'>", {para("typed")}},
      {"empty value falls back to the placeholder",
       "<input value='' placeholder='hint'>",
       {para("hint")}},
      {"type in capitals", "<input type='HIDDEN' value='h'><input type='Submit' value='s'>", {}},
      {"type with a leading space is not recognised",
       "<input type=' hidden' value='v'>",
       {para("v")}},
      {"button text, button input",
       "<button>Go</button><input type='button' value='no'>",
       {para("Go")}},
      {"value trimmed; blank value", "<input value='  v  '><input value='   '>", {para("v")}},
      {"select options",
       "<select><option>a</option><option>b</option></select>",
       {{"a", {item(0, false)}}, {"b", {item(0, false)}}}},
      {"select inside an ordered list",
       "<ol><select><option>a</option></select></ol>",
       {{"a", {item(1, false)}}}},
      {"controls in a div are not taken into its text",
       "<div>Contact <label>Email</label><select><option>x</option></select></div>",
       {para("Contact"), para("Email"), {"x", {item(0, false)}}}},
      {"option outside a select", "<option>loose</option>", {{"loose", {item(0, false)}}}},
      {"textarea trimmed", "<textarea>\n\n  text  \n\n</textarea>", {para("text")}},
      {"legend is a line of the form's text",
       "<fieldset><legend>Leg</legend>Alpha</fieldset>",
       {para("Leg Alpha")}},
      {"label wrapping an input", "<label>Name <input value='v'></label>", {para("Name")}},
  };
  for (const Case& c : cases) {
    const auto result = decode(std::string("<body><form>") + c.body + "</form></body>");
    EXPECT_EQ(blocks(result), c.want) << c.name;
  }
  // Options are indented one level: x 0.03, width 1 − 0.03 = 0.97.
  const auto options = decode("<select><option>a</option></select>");
  EXPECT_FLOAT_EQ(block_with(options, "a")->bbox.x, 0.03f);
  EXPECT_FLOAT_EQ(block_with(options, "a")->bbox.width, 0.97f);
}

}  // namespace
}  // namespace kivo::formats::html
