/*
 * Checks the plain-text renderer and the Markdown renderer against one table of cases, then checks
 * that hostile tree shapes stay bounded. Each case's elements become the children of a Document
 * root, which both renderers walk. A text mismatch and a Markdown mismatch are reported apart. The
 * second test feeds a table declaring UINT32_MAX columns and sections nested 5000 deep. It expects
 * small outputs, showing the column limit and the kMaxTreeDepth cut of 256 at work.
 */
#include "output/text_tree.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "model/document.hpp"
#include "model/test_nodes.hpp"
#include "output/md_tree.hpp"

namespace kivo::output::text_tree {
namespace {

namespace nk = model::node_kind;
using model::DocumentNode;

using model::testing::cell;
using model::testing::item;
using model::testing::node;
using model::testing::para;
using model::testing::span;
using model::testing::table_row;

// One row of the table: the root's children built by the test helpers, and the exact output
// expected from each renderer; `name` labels a failing check.
struct Case {
  const char* name;
  std::vector<DocumentNode> elements;
  std::string text;
  std::string markdown;
};

// The expected strings pin the shared layout rules. For example, a paragraph on page index 2
// expects separators for pages 2 and 3. A node spanning pages 0 to 3 keeps the next paragraph on
// page 2 free of separators. Markdown table columns are padded to at least three characters, so
// "a" becomes "a  " above "---".
TEST(TreeRenderTest, RendersTreesAsTextAndMarkdown) {
  // In the header-row case, column widths come from the longest cell: "Apple" gives 5, so "Name"
  // is padded to "Name " and the text dash row gives that column 6 dashes before "+".
  const Case kCases[] = {
      {"empty root", {}, "", ""},
      {"nodes that render nothing",
       {node(nk::PageHeader{"h"}), node(nk::PageFooter{"f"}), table_row({cell(0, 0, "x")}),
        cell(0, 0, "y")},
       "",
       ""},
      {"first node on page index 2 gets separators for pages 2 and 3",
       {para("P", 2)},
       "--- page 2 ---\n\n--- page 3 ---\n\nP\n",
       "---\n_page 2_\n\n---\n_page 3_\n\nP\n"},
      {"node spanning pages 0 to 2 moves the tracker",
       {para("long", 0, 3), para("next", 2), para("later", 3)},
       "long\n\nnext\n\n--- page 4 ---\n\nlater\n",
       "long\n\nnext\n\n---\n_page 4_\n\nlater\n"},
      {"section with heading and paragraph",
       {node(nk::Section{1}, {node(nk::Heading{2, " Title "}), para("  Body  ")})},
       "Title\n\nBody\n",
       "## Title\n\nBody\n"},
      {"heading level 0 and level 9",
       {node(nk::Heading{0, "zero"}), node(nk::Heading{9, "nine"})},
       "zero\n\nnine\n",
       " zero\n\n###### nine\n"},
      {"ordered list counts list items only",
       {node(nk::List{true}, {item("a"), para("skipped"), item(" b ")})},
       "1. a\n2. b\n",
       "1. a\n2. b\n"},
      {"nested list inside an item is not written",
       {node(nk::List{false},
             {node(nk::ListItem{"outer"}, {node(nk::List{false}, {item("inner")})})})},
       "- outer\n",
       "- outer\n"},
      {"list item outside a list joins the previous line",
       {para("p"), item("i")},
       "p\n- i\n",
       "p\n- i\n"},
      {"table with header row",
       {node(nk::Table{2, 2}, {table_row({cell(0, 0, "Name"), cell(0, 1, "Qty")}),
                               table_row({cell(1, 0, "Apple"), cell(1, 1, "3")})})},
       "Name  | Qty\n------+----\nApple | 3\n",
       "| Name  | Qty |\n| ----- | --- |\n| Apple | 3   |\n"},
      {"row cells sorted by column; out-of-range column dropped",
       {node(nk::Table{1, 2}, {table_row({cell(0, 1, "b"), cell(0, 0, "a"), cell(0, 5, "gone")})})},
       "a   | b  \n----+----\n",
       "| a   | b   |\n| --- | --- |\n"},
      {"cell directly under a table joins the last row",
       {node(nk::Table{1, 2},
             {cell(0, 1, "solo"), table_row({cell(0, 0, "r")}), cell(0, 1, "late")})},
       "    | solo\n----+-----\nr   | late\n",
       "|     | solo |\n| --- | ---- |\n| r   | late |\n"},
      {"table then paragraph keeps a blank line",
       {node(nk::Table{1, 1}, {table_row({cell(0, 0, "x")})}), para("after")},
       "x  \n---\n\nafter\n",
       "| x   |\n| --- |\n\nafter\n"},
      {"table without rows writes only its spacing",
       {para("a"), node(nk::Table{0, 0}), para("b")},
       "a\n\n\nb\n",
       "a\n\n\nb\n"},
      {"images",
       {node(nk::Image{"PNG", std::string()}), node(nk::Image{"PNG", std::nullopt}),
        node(nk::Image{"PNG", "cat"})},
       "[Image: cat]\n",
       "![]()\n![image]()\n![cat]()\n"},
      {"code block",
       {node(nk::CodeBlock{"cpp", " \t\r\n\n  int x;\n    y();\n  \n"}),
        node(nk::CodeBlock{std::string(), "z"})},
       "  int x;\n    y();\n\nz\n",
       "```cpp\n  int x;\n    y();\n```\n\n```\nz\n```\n"},
      {"quote lines",
       {node(nk::BlockQuote{"a\r\n\nb\n"}), node(nk::BlockQuote{""}), para("end")},
       "> a\n> \n> b\n\nend\n",
       "> a\n> \n> b\n\nend\n"},
      {"footnote",
       {para("p"), node(nk::Footnote{"1", " note "})},
       "p\n[1] note\n",
       "p\n[^1]: note\n"},
      {"aligned line with columns, markup and overlap",
       {node(nk::AlignedLine{{span("Name", 0), span("Value", 10, true),
                              span("X", 12, false, false, "u"), span("end  ", 40, false, true)}})},
       "Name      ValueX" + std::string(27, ' ') + "end\n",
       "Name      **Value**[X](u)" + std::string(27, ' ') + "*end*\n"},
      {"aligned line: spans of one emphasis share one pair of markers around their text",
       {node(nk::AlignedLine{{span("(", 0), span("x", 1, false, true), span(",", 2, false, true),
                              span("y", 4, false, true), span(")", 5), span("a", 7, true),
                              span(", ", 8), span("b", 10, true), span(" c ", 11, true),
                              span("far", 20, true)}})},
       "(x, y) a, b c" + std::string(7, ' ') + "far\n",
       "(*x, y*) **a, b c**" + std::string(7, ' ') + "**far**\n"},
      {"aligned line: punctuation between spans of other emphasis stays plain",
       {node(nk::AlignedLine{{span("a", 0, false, true), span(",", 1, false, true),
                              span("b", 3, true), span("-", 4), span("c", 5)}})},
       "a, b-c\n",
       "*a*, **b**-c\n"},
      {"no escaping", {para("*a* | [b]")}, "*a* | [b]\n", "*a* | [b]\n"},
  };
  // Both renderers read the same root, so a difference between the twins in walk, spacing or page
  // tracking fails exactly one of the two checks.
  for (const Case& c : kCases) {
    const DocumentNode root = node(nk::Document{}, c.elements);
    EXPECT_EQ(render(root), c.text) << "for case " << c.name;
    EXPECT_EQ(md_tree::render(root), c.markdown) << "for case " << c.name;
  }
}

// Declared table sizes and nesting depth come from the input, so these cases show they do not
// drive output size or recursion depth.
TEST(TreeRenderTest, HostileShapesStayBounded) {
  // A table claiming four billion columns writes only the columns its cells name.
  const DocumentNode wide = node(
      nk::Document{}, {node(nk::Table{1, UINT32_MAX}, {table_row({cell(0, 4000000000u, "far")})})});
  // Only the column a cell names is laid out. "far" is three characters, so the dash row is three
  // dashes, with no padding for the four billion empty columns before it.
  EXPECT_EQ(render(wide), "far\n---\n");
  // Sections nested far deeper than any document are cut, not followed to a stack overflow.
  DocumentNode deep = para("leaf");
  // 5000 levels is far past kMaxTreeDepth, so the leaf paragraph lies below the cut.
  for (int level = 0; level < 5000; ++level) {
    DocumentNode section = node(nk::Section{1});
    // Each new section takes the chain built so far as its only child, building the tree from the
    // leaf outward without recursion in the test.
    section.children.push_back(std::move(deep));
    deep = std::move(section);
  }
  // The empty result shows that sections write nothing of their own and that the leaf under the
  // cut is not reached.
  EXPECT_EQ(render(node(nk::Document{}, {std::move(deep)})), "");
}

}  // namespace
}  // namespace kivo::output::text_tree
