/*
 * Checks the table handling of the body walk by writing WordprocessingML tables inline, walking
 * them and comparing one short description per primitive and the warning texts, both in output
 * order. One case table covers grids, header rows, spans, vertical merges, empty cells, ignored
 * revision properties and nested tables. Other tests drive ActiveTableState directly for cell
 * warning scopes, use a span of 4294967295 to show that span size costs nothing, and nest 5000
 * tables to check the depth cap. In the descriptions, "InTd(r,c,d=n)" is a containment hint,
 * "Th(i)" a header hint, "Td(r,c,RxC)" the cell with its row and column spans, and "FlatTd" a
 * flattened level.
 */
#include "formats/docx/body/tables.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"

namespace kivo::formats::docx::body {
namespace {

using testing::describe_all;
using testing::para;
using testing::walk_body;
using testing::warning_texts;

// Wraps `inner` in w:tc and adds a w:tcPr only when `properties` is non-empty, so the default
// leaves no empty property element in the cell.
std::string cell(std::string_view inner, std::string_view properties = {}) {
  return model::str_cat(
      "<w:tc>", properties.empty() ? "" : model::str_cat("<w:tcPr>", properties, "</w:tcPr>"),
      inner, "</w:tc>");
}

// Same shape as cell(): the w:trPr appears only when row properties are given.
std::string row(std::string_view cells, std::string_view properties = {}) {
  return model::str_cat(
      "<w:tr>", properties.empty() ? "" : model::str_cat("<w:trPr>", properties, "</w:trPr>"),
      cells, "</w:tr>");
}

// The rows go into a bare w:tbl, with no w:tblPr or w:tblGrid.
std::string table(std::string_view rows) {
  return model::str_cat("<w:tbl>", rows, "</w:tbl>");
}

// One walk: `primitives` and `warnings` are both compared in full and in order, so an extra or
// missing entry fails the case.
struct TableCase {
  const char* name;
  std::string body;
  std::vector<std::string> primitives;
  std::vector<std::string> warnings;
};

TEST(DocxTables, CellsBecomeTableHints) {
  // A w:vMerge with val "restart" opens a vertical merge in its column.
  const std::string restart = "<w:vMerge w:val=\"restart\"/>";
  // With no val attribute, parse_docx_vmerge_role reads this as Continue.
  const std::string merge = "<w:vMerge/>";
  // Worked expectations: each paragraph moves y down by 0.02. In "vertical merge over three rows"
  // the restart cell ends with rowspan 3, and the paragraphs of both continuations carry that same
  // cell, Td(0,0,3x1), while r1 and r2 keep rows 1 and 2. gridSpan 2 puts the next cell at column
  // 2. A continuation without a restart opens its own 2x1 cell, warns once for that cell's scope
  // and adds one count line. In the gridBefore case the second continuation lands under 'c' at
  // column 2, making it 2x1, and adds no primitive of its own.
  const TableCase cases[] = {
      {"2 x 2 after what came before",
       para("before") +
           table(row(cell(para("a")) + cell(para("b"))) + row(cell(para("c")) + cell(para("d")))),
       {"p0 y0.00 'before' Para", "p0 y0.02 'a' Para InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.04 'b' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.06 'c' Para InTd(1,0,d=0) Td(1,0,1x1)",
        "p0 y0.08 'd' Para InTd(1,1,d=0) Td(1,1,1x1)"},
       {}},
      {"header row",
       table(row(cell(para("h0")) + cell(para("h1")), "<w:tblHeader/>") + row(cell(para("v")))),
       {"p0 y0.00 'h0' Para InTd(0,0,d=0) Th(0) Td(0,0,1x1)",
        "p0 y0.02 'h1' Para InTd(0,1,d=0) Th(1) Td(0,1,1x1)",
        "p0 y0.04 'v' Para InTd(1,0,d=0) Td(1,0,1x1)"},
       {}},
      {"two header rows, a title spanning the column heads",
       table(row(cell(para("title"), "<w:gridSpan w:val=\"2\"/>"), "<w:tblHeader/>") +
             row(cell(para("h0")) + cell(para("h1")), "<w:tblHeader/>")),
       {"p0 y0.00 'title' Para InTd(0,0,d=0) Th(0) Td(0,0,1x2)",
        "p0 y0.02 'h0' Para InTd(1,0,d=0) Th(0) Td(1,0,1x1)",
        "p0 y0.04 'h1' Para InTd(1,1,d=0) Th(1) Td(1,1,1x1)"},
       {}},
      {"header flag switched off",
       table(row(cell(para("x")), "<w:tblHeader w:val=\"0\"/>")),
       {"p0 y0.00 'x' Para InTd(0,0,d=0) Td(0,0,1x1)"},
       {}},
      {"grid span moves the next cell",
       table(row(cell(para("wide"), "<w:gridSpan w:val=\"2\"/>") + cell(para("next")))),
       {"p0 y0.00 'wide' Para InTd(0,0,d=0) Td(0,0,1x2)",
        "p0 y0.02 'next' Para InTd(0,2,d=0) Td(0,2,1x1)"},
       {}},
      {"vertical merge over three rows",
       table(row(cell(para("top"), restart) + cell(para("r0"))) +
             row(cell(para("m1"), merge) + cell(para("r1"))) +
             row(cell(para("m2"), merge) + cell(para("r2")))),
       {"p0 y0.00 'top' Para InTd(0,0,d=0) Td(0,0,3x1)",
        "p0 y0.02 'r0' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.04 'm1' Para InTd(0,0,d=0) Td(0,0,3x1)",
        "p0 y0.06 'r1' Para InTd(1,1,d=0) Td(1,1,1x1)",
        "p0 y0.08 'm2' Para InTd(0,0,d=0) Td(0,0,3x1)",
        "p0 y0.10 'r2' Para InTd(2,1,d=0) Td(2,1,1x1)"},
       {}},
      {"continuations without a restart warn once per scope",
       table(row(cell(para("a"), merge)) + row(cell(para("b"), merge))),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,2x1)",
        "p0 y0.02 'b' Para InTd(0,0,d=0) Td(0,0,2x1)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) continues a vertical "
        "merge without a matching restart cell",
        "[p0] PartialExtraction: DOCX body flow on page 0 contains 2 vertical merge continuations "
        "without a matching restart cell"}},
      {"a continuation with another span",
       table(row(cell(para("a"), restart)) +
             row(cell(para("b"), merge + "<w:gridSpan w:val=\"3\"/>"))),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,2x1)",
        "p0 y0.02 'b' Para InTd(0,0,d=0) Td(0,0,2x1)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 table cell (1, 0) continues a vertical "
        "merge with colspan 3 but the restart cell used colspan 1"}},
      {"empty cells and a row of them keep their places",
       table(row(cell("<w:p/>") + cell(para("x"))) + row(cell("<w:p/>") + cell("<w:p/>")) +
             row(cell(para("y"), restart) + cell(para("z"))) +
             row(cell("<w:p/>", merge) + cell(""))),
       {"p0 y0.00 '' InTd(0,0,d=0) Td(0,0,1x1)", "p0 y0.00 'x' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.02 '' InTd(1,0,d=0) Td(1,0,1x1)", "p0 y0.02 '' InTd(1,1,d=0) Td(1,1,1x1)",
        "p0 y0.02 'y' Para InTd(2,0,d=0) Td(2,0,2x1)",
        "p0 y0.04 'z' Para InTd(2,1,d=0) Td(2,1,1x1)", "p0 y0.06 '' InTd(3,1,d=0) Td(3,1,1x1)"},
       {}},
      {"cells skipped before a row's first cell",
       table(row(cell(para("a")) + cell(para("b")) + cell(para("c"), restart)) +
             row(cell(para("d")), "<w:gridBefore w:val=\"1\"/>") +
             row(cell("<w:p/>", merge), "<w:gridBefore w:val=\"2\"/>")),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.02 'b' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.04 'c' Para InTd(0,2,d=0) Td(0,2,2x1)",
        "p0 y0.06 'd' Para InTd(1,1,d=0) Td(1,1,1x1)"},
       {}},
      {"an empty cell that opens a vertical merge",
       table(row(cell("<w:p/>", restart) + cell(para("a"))) + row(cell(para("b"), merge))),
       {"p0 y0.00 '' InTd(0,0,d=0) Td(0,0,2x1)", "p0 y0.00 'a' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.02 'b' Para InTd(0,0,d=0) Td(0,0,2x1)"},
       {}},
      {"old cell properties of a revision are not read",
       table(row(cell(para("a"),
                      "<w:gridSpan w:val=\"2\"/><w:tcPrChange w:id=\"1\"><w:tcPr>"
                      "<w:gridSpan w:val=\"5\"/></w:tcPr></w:tcPrChange>") +
                 cell(para("b")))),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,1x2)",
        "p0 y0.02 'b' Para InTd(0,2,d=0) Td(0,2,1x1)"},
       {}},
      {"a nested table is flattened into its cell",
       table(row(cell(para("outer")) +
                 cell(table(row(cell(para("in0")) + cell(para("in1")))) + "<w:p/>"))),
       {"p0 y0.00 'outer' Para InTd(0,0,d=0) Td(0,0,1x1)", "p0 y0.02 '' InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.02 'in0' Para InTd(0,1,d=1) FlatTd(0,1,d=1) InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.04 'in1' Para InTd(0,1,d=1) FlatTd(0,1,d=1) InTd(0,1,d=0) Td(0,1,1x1)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 1) contains a nested "
        "table; inner table semantics are preserved, but parent cell containment is flattened in "
        "the Primitive layer"}},
      {"two nested tables in one cell are summarised",
       table(row(cell(table(row(cell(para("x")))) + table(row(cell(para("y")))) + "<w:p/>"))),
       {"p0 y0.00 '' InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.00 'x' Para InTd(0,0,d=1) FlatTd(0,0,d=1) InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.02 'y' Para InTd(0,0,d=1) FlatTd(0,0,d=1) InTd(0,0,d=0) Td(0,0,1x1)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) contains a nested "
        "table; inner table semantics are preserved, but parent cell containment is flattened in "
        "the Primitive layer",
        "[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) required flattening of "
        "2 "
        "nested tables up to depth 1; inner cell semantics are preserved, but full table "
        "containment is lost in the Primitive layer"}},
      {"three levels deep",
       table(row(cell(para("a")) +
                 cell(table(row(cell(table(row(cell(para("deep")))) + "<w:p/>"))) + "<w:p/>"))),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,1x1)", "p0 y0.02 '' InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.02 '' InTd(0,1,d=1) FlatTd(0,1,d=1) InTd(0,0,d=0) Td(0,0,1x1)",
        "p0 y0.02 'deep' Para InTd(0,1,d=1) FlatTd(0,1,d=1) InTd(0,0,d=2) FlatTd(0,0,d=2) "
        "InTd(0,0,d=0) Td(0,0,1x1)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 1) contains a nested "
        "table; inner table semantics are preserved, but parent cell containment is flattened in "
        "the Primitive layer",
        "[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) contains a nested "
        "table; inner table semantics are preserved, but parent cell containment is flattened in "
        "the Primitive layer",
        "[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 1) required flattening of "
        "2 "
        "nested tables up to depth 2; inner cell semantics are preserved, but full table "
        "containment is lost in the Primitive layer"}},
  };
  // Each case runs a separate walk, so table ids and warning counts start again from zero in every
  // case.
  for (const TableCase& c : cases) {
    const testing::WalkOutput out = walk_body(c.body);
    // `<< c.name` labels a failure with its case, because every case runs inside this one test.
    EXPECT_EQ(describe_all(out.primitives), c.primitives) << c.name;
    // The warning texts include page and cell location, so a cell that lands in the wrong place
    // also fails here.
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
  }
}

TEST(DocxTables, CellScopesNameTheTableAndStartAgainPerWalk) {
  // Table id 3 with an empty path, the same as an outermost table.
  ActiveTableState state(3, {});
  // Before any cell is open there is no cell scope, so warnings fall back to the story scope.
  EXPECT_EQ(state.current_cell_warning_scope(), std::nullopt);
  state.start_row();
  state.end_row();
  // The row that opened and closed above moves the row counter on, so the cell opened next lies in
  // row 1, column 0.
  state.start_row();
  state.start_cell();
  const std::optional<WarningScope> cell_scope = state.current_cell_warning_scope();
  ASSERT_TRUE(cell_scope.has_value());
  EXPECT_EQ(cell_scope->key, "table:3:1:0");
  // docx_warning_scope puts the story and page in front of the cell's key and location.
  const WarningScope full = docx_warning_scope(cell_scope, StoryKind::Body, std::nullopt, 2);
  EXPECT_EQ(full.key, "body:page:2:table:3:1:0");
  EXPECT_EQ(full.location, "body flow on page 2 table cell (1, 0)");
  // A footnote walk with no story id reports its location as unknown.
  EXPECT_EQ(docx_story_scope_location(StoryKind::Footnotes, std::nullopt, 0),
            "footnote story unknown");
  EXPECT_EQ(media_ambiguity_story_scope(StoryKind::Footnotes, std::nullopt, 0).key,
            "footnote:unknown");

  // Each table start takes the next id, and the id is part of a cell's scope key: the same
  // problem in two tables is reported for each, twice in one cell only once (and counted twice).
  const std::string broken = para("x", "<w:numPr><w:numId w:val=\"7\"/></w:numPr>");
  const std::string warning =
      "[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) paragraph references "
      "unresolved numbering definition '7'/level 0";
  // The first cell holds one broken paragraph and the second table's cell holds two, to separate
  // the per-scope rule from the counting.
  const testing::WalkOutput two_tables =
      walk_body(table(row(cell(broken))) + table(row(cell(broken + broken))));
  // The table id is not part of the location text, so the two per-table warnings read the same;
  // the second table's cell warns once and then reports a count of 2.
  EXPECT_EQ(warning_texts(two_tables.warnings),
            (std::vector<std::string>{
                warning, warning,
                "[p0] PartialExtraction: DOCX body flow on page 0 table cell (0, 0) contains 2 "
                "paragraphs referencing unresolved numbering definitions"}));
}

// 4294967295 is the largest uint32_t. Column ends are kept as uint64_t, so 0 plus that span still
// gives column 4294967295 for the next cell, and a second span starting there does not wrap.
TEST(DocxTables, SpanValuesCostNothingByTheirSize) {
  const std::string huge = "<w:gridSpan w:val=\"4294967295\"/>";
  const testing::WalkOutput out = walk_body(table(
      row(cell(para("a"), huge + "<w:vMerge w:val=\"restart\"/>") + cell(para("past the end"))) +
      row(cell(para("b"), huge + "<w:vMerge/>") + cell(para("c"), huge))));
  // 'b' continues with the same span as 'a', so 'a' grows to 2 rows with no warning, and 'c'
  // starts right after b's span.
  EXPECT_EQ(describe_all(out.primitives),
            (std::vector<std::string>{
                "p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,2x4294967295)",
                "p0 y0.02 'past the end' Para InTd(0,4294967295,d=0) Td(0,4294967295,1x1)",
                "p0 y0.04 'b' Para InTd(0,0,d=0) Td(0,0,2x4294967295)",
                "p0 y0.06 'c' Para InTd(1,4294967295,d=0) Td(1,4294967295,1x4294967295)"}));
  EXPECT_TRUE(out.warnings.empty());
}

TEST(DocxTables, DeepNestingIsCappedWithOneWarning) {
  // Far past kMaxFlattenedTableDepth (64). The 4936 tables beyond the cap open no grid, and their
  // content joins the cell at depth 64.
  constexpr int kLevels = 5000;
  std::string body;
  for (int level = 0; level < kLevels; ++level)
    body += "<w:tbl><w:tr><w:tc>";
  body += para("deepest");
  for (int level = 0; level < kLevels; ++level)
    body += "<w:p/></w:tc></w:tr></w:tbl>";
  body += para("after");
  const testing::WalkOutput out = walk_body(body);
  // An empty place for each enclosing cell that holds only its nested table, the deepest text
  // and the paragraph after the tables.
  ASSERT_EQ(out.primitives.size(), kMaxFlattenedTableDepth + 1);
  EXPECT_EQ(out.primitives[0].text()->content, "");
  // The 63 enclosing cells above the deepest opened table each yield an empty placeholder first,
  // at indexes 0 to 62, so "deepest" is at index 63.
  const model::Primitive& deepest = out.primitives[kMaxFlattenedTableDepth - 1];
  EXPECT_EQ(deepest.text()->content, "deepest");
  // Two hints per flattened level, plus its own paragraph, cell and containment hints.
  EXPECT_EQ(deepest.hints.size(), 2 * (kMaxFlattenedTableDepth - 1) + 3);
  EXPECT_EQ(out.primitives.back().text()->content, "after");
  // The paragraph after the tables is outside any table, so it has only its own paragraph hint.
  EXPECT_TRUE(out.primitives.back().hints.size() == 1);
  const std::vector<std::string> warnings = warning_texts(out.warnings);
  // Every suppressed table is counted, but only one warning about the cap may appear.
  const auto capped = std::count_if(warnings.begin(), warnings.end(), [](const std::string& text) {
    return text.find("nests tables more than 64 levels deep") != std::string::npos;
  });
  EXPECT_EQ(capped, 1);
}

}  // namespace
}  // namespace kivo::formats::docx::body
