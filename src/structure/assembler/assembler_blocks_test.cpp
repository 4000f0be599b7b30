// Lists, tables and aligned lines through the assembler.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "structure/assembler/assembler.hpp"
#include "structure/assembler/assembler_test_support.hpp"

namespace kivo::structure::assembler {
namespace {

using namespace testing;

BoundingBox row_box(int row, int col = 0) {
  return {0.1f + 0.3f * static_cast<float>(col), 0.1f + 0.02f * static_cast<float>(row), 0.25f,
          0.015f};
}

Primitive item(std::string content, std::uint8_t depth = 0, bool ordered = false,
               std::optional<std::uint32_t> group = 0, float confidence = 1.0f) {
  return hinted(text(std::move(content)), HintKind::ListItem{depth, ordered, group}, confidence);
}

// An unordered item of group 0 at the given box.
Primitive item_at(std::string content, BoundingBox box) {
  return hinted(text(std::move(content), box), HintKind::ListItem{0, false, 0});
}

// A primitive laid out by a word processor: its document has no physical pages.
Primitive laid_out(Primitive primitive) {
  primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalPage};
  return primitive;
}

// A cell primitive of a table the document declares, drawn on a printed page (a tagged PDF's).
Primitive td(std::string content, std::uint32_t row, std::uint32_t col, std::uint32_t rowspan = 1,
             std::uint32_t colspan = 1) {
  return hinted(text(std::move(content), row_box(static_cast<int>(row), static_cast<int>(col))),
                cell(row, col, rowspan, colspan));
}

// The same cell in a word-processing document's table.
Primitive word_td(std::string content, std::uint32_t row, std::uint32_t col,
                  std::uint32_t rowspan = 1, std::uint32_t colspan = 1) {
  return laid_out(td(std::move(content), row, col, rowspan, colspan));
}

// A cell primitive of a table the table detector found.
Primitive found_td(std::string content, std::uint32_t row, std::uint32_t col,
                   std::uint32_t rowspan = 1, std::uint32_t colspan = 1) {
  return guessed(text(std::move(content), row_box(static_cast<int>(row), static_cast<int>(col))),
                 HintKind::TableCell{row, col, rowspan, colspan}, 0.85f, "TableDetector");
}

// A cell primitive of a table nested in cell (row, col) of an outer table.
Primitive nested(Primitive cell, std::uint32_t row = 0, std::uint32_t col = 0) {
  cell.hints.push_back(
      model::SemanticHint::from_format(HintKind::FlattenedFromTableCell{row, col, 1}));
  return cell;
}

Primitive cont(std::string content, std::uint32_t row, std::uint32_t col) {
  return hinted(text(std::move(content), row_box(static_cast<int>(row), static_cast<int>(col))),
                HintKind::TableCellContinuation{row, col, 1, 1});
}

TEST(AssemblerLists, ItemsAndMerging) {
  struct Case {
    const char* name;
    std::vector<Primitive> primitives;
    std::string want;
  };
  const Case cases[] = {
      {"three bullets",
       {item("\u2022 One"), item("\u2022 Two"), item("\u2022 Three")},
       "UList p0\n  LI(\u2022 One) p0\n  LI(\u2022 Two) p0\n  LI(\u2022 Three) p0\n"},
      {"wrapped line joins its item",
       {item("1. Apply the coating evenly", 0, true, 0),
        item("across the surface.", 0, true, 0, 0.6f)},
       "OList p0 (60%)\n  LI(1. Apply the coating evenly ac\u2026) p0 (60%)\n"},
      {"a word hyphenated at the end of an item's line is one word again",
       {item_at("\u2022 It com-", {0.1f, 0.1f, 0.5f, 0.012f}),
        item_at("piles", {0.1f, 0.114f, 0.5f, 0.012f})},
       "UList p0\n  LI(\u2022 It compiles) p0\n"},
      {"the text on the line of an item holding only its marker is the item's",
       {item_at("\u2022", {0.1f, 0.1f, 0.01f, 0.012f}),
        text("Count the", {0.14f, 0.1f, 0.3f, 0.012f}),
        text("hedges", {0.14f, 0.114f, 0.3f, 0.012f}),
        text("After the list.", {0.1f, 0.15f, 0.3f, 0.012f})},
       "UList p0\n  LI(\u2022 Count the hedges) p0\nPara(After the list.) p0\n"},
      {"a line below an item at its text's left edge continues it",
       {item_at("[1]", {0.1f, 0.1f, 0.02f, 0.012f}),
        item_at("Lee, Old roads", {0.14f, 0.1f, 0.3f, 0.012f}),
        hinted(text("and ways.", {0.14f, 0.114f, 0.3f, 0.012f}), HintKind::Paragraph{})},
       "UList p0\n  LI([1] Lee, Old roads and ways.) p0\n"},
      {"a line below an item at the marker's edge is not the item's",
       {item_at("\u2022", {0.1f, 0.1f, 0.01f, 0.012f}),
        item_at("Count", {0.14f, 0.1f, 0.3f, 0.012f}), text("Next", {0.1f, 0.114f, 0.3f, 0.012f})},
       "UList p0\n  LI(\u2022 Count) p0\nPara(Next) p0\n"},
      {"a one-word line ending in a full stop continues the item",
       {item("1. Apply", 0, true, 0), item("across.", 0, true, 0)},
       "OList p0\n  LI(1. Apply across.) p0\n"},
      {"a one-letter line ending in a full stop reads as a label",
       {item("a. Apply", 0, true, 0), item("b.", 0, true, 0)},
       "OList p0\n  LI(a. Apply) p0\n  LI(b.) p0\n"},
      {"wrapped line at another depth",
       {item("1. Apply", 0, true, 0), item("across it", 1, true, 0)},
       "OList p0\n  LI(1. Apply) p0\n  LI(across it) p0 {depth=1}\n"},
      {"no group, a new item each time",
       {item("1. Apply", 0, true, std::nullopt), item("across it", 0, true, std::nullopt)},
       "OList p0\n  LI(1. Apply) p0\n  LI(across it) p0\n"},
      {"ordered item closes an unordered list",
       {item("- a"), item("1. b", 0, true)},
       "UList p0\n  LI(- a) p0\nOList p0\n  LI(1. b) p0\n"},
      {"other group closes the list",
       {item("- a", 0, false, 0), item("- b", 0, false, 1)},
       "UList p0\n  LI(- a) p0\nUList p0\n  LI(- b) p0\n"},
      {"depth attribute", {item("- deep", 3)}, "UList p0\n  LI(- deep) p0 {depth=3}\n"},
      // A marker further along the item's line: right after it, a sign of that line ("[HCO3" then
      // a raised dash); across a gutter, a label of its own ("(a)", "(b)" under two figure panes).
      {"a marker right after the item's last piece continues it",
       {item_at("\u2022 [HCO3", {0.1f, 0.5f, 0.1f, 0.012f}),
        item_at("\u2013", {0.205f, 0.497f, 0.01f, 0.008f})},
       "UList p0\n  LI(\u2022 [HCO3 \u2013) p0\n"},
      {"a label across a gutter opens its own item",
       {item_at("(a) Left pane", {0.1f, 0.5f, 0.2f, 0.012f}),
        item_at("(b) Right pane", {0.6f, 0.5f, 0.2f, 0.012f})},
       "UList p0\n  LI((a) Left pane) p0\n  LI((b) Right pane) p0\n"},
      // A script set on the item's last word joins it, whichever road the script comes by: a line
      // taken under the item's text ("x" with a lowered "i"), a piece of the item's group ("CO"
      // with a lowered "2").
      {"a lowered script after a word taken into the item joins that word",
       {item_at("[1]", {0.1f, 0.1f, 0.02f, 0.012f}),
        item_at("Lee, from the signals", {0.14f, 0.1f, 0.3f, 0.012f}),
        text("x", {0.14f, 0.114f, 0.01f, 0.012f}), text("i", {0.15f, 0.119f, 0.006f, 0.008f}, 7.0f),
        text("After the list.", {0.1f, 0.16f, 0.3f, 0.012f})},
       "UList p0\n  LI([1] Lee, from the signals xi) p0\nPara(After the list.) p0\n"},
      {"a lowered script in the item's group joins the word before it",
       {item_at("\u2022 The flow of CO", {0.1f, 0.1f, 0.2f, 0.012f}),
        hinted(text("2", {0.3f, 0.105f, 0.008f, 0.008f}, 6.0f), HintKind::ListItem{0, false, 0}),
        item_at("\u2022 The level of NO", {0.1f, 0.12f, 0.2f, 0.012f})},
       "UList p0\n  LI(\u2022 The flow of CO2) p0\n  LI(\u2022 The level of NO) p0\n"},
      {"the text declared apart on the line of an item holding only its marker is the item's",
       {hinted(text("\u2022", {0.1f, 0.1f, 0.01f, 0.014f}), HintKind::ListItem{0, false, 0}),
        hinted(text("Count the hedges", {0.12f, 0.1f, 0.3f, 0.012f}),
               HintKind::ListItem{0, false, 1}),
        hinted(text("\u2022", {0.1f, 0.12f, 0.01f, 0.014f}), HintKind::ListItem{0, false, 0}),
        hinted(text("Mend the gaps", {0.12f, 0.12f, 0.3f, 0.012f}), HintKind::ListItem{0, false, 1})},
       "UList p0\n  LI(\u2022 Count the hedges) p0\n  LI(\u2022 Mend the gaps) p0\n"},

      {"a decoration leaves the list open",
       {item("- a"), rect(), item("- b")},
       "UList p0\n  LI(- a) p0\n  LI(- b) p0\n"},
      {"a paragraph closes it",
       {item("- a"), hinted(text("p"), HintKind::Paragraph{}), item("- b")},
       "UList p0\n  LI(- a) p0\nPara(p) p0\nUList p0\n  LI(- b) p0\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble({page(0, c.primitives)})), c.want) << c.name;

  const AssemblyResult wrapped = assemble({page(0, {item("1. Apply the coating evenly", 0, true, 0),
                                                    item("across the surface.", 0, true, 0)})});
  const model::DocumentNode& first = wrapped.root.children.at(0).children.at(0);
  EXPECT_EQ(first.kind.get_if<model::NodeKind::ListItem>()->text,
            "1. Apply the coating evenly across the surface.");
}

TEST(AssemblerLists, MarkersReadApartFromTheirTextTakeIt) {
  // A column of markers read before the column of their texts: each marker alone takes the
  // paragraph starting on its line right after it; a paragraph on no marker's line stays.
  const auto para = [](std::string words, BoundingBox box) {
    return hinted(text(std::move(words), box), HintKind::Paragraph{});
  };
  const AssemblyResult result = assemble({page(
      0, {item_at("(2)", {0.26f, 0.44f, 0.02f, 0.015f}), item_at("(3)", {0.26f, 0.5f, 0.02f, 0.015f}),
          para("A help feature gives the user assistance.", {0.3f, 0.44f, 0.5f, 0.015f}),
          para("Whenever possible the data is on one page.", {0.3f, 0.5f, 0.5f, 0.045f}),
          para("Far off on its own.", {0.7f, 0.6f, 0.2f, 0.015f})})});
  EXPECT_EQ(dump(result),
            "UList p0\n  LI((2) A help feature gives the u\u2026) p0\n"
            "  LI((3) Whenever possible the data\u2026) p0\nPara(Far off on its own.) p0\n");
  const model::DocumentNode& list = result.root.children.at(0);
  EXPECT_EQ(list.children.at(1).kind.get_if<model::NodeKind::ListItem>()->text,
            "(3) Whenever possible the data is on one page.");
  // An item with no marker read apart from the bullet before it on its line takes it; a bullet
  // further off stays.
  const AssemblyResult bullets = assemble({page(
      0, {hinted(text("Deduction for repayment", {0.673f, 0.7f, 0.25f, 0.011f}),
                 HintKind::ListItem{0, false, std::nullopt}),
          hinted(text("Certain losses", {0.673f, 0.8f, 0.25f, 0.011f}),
                 HintKind::ListItem{0, false, std::nullopt}),
          para("\u2022", {0.657f, 0.697f, 0.009f, 0.015f}),
          para("\u2022", {0.3f, 0.797f, 0.009f, 0.015f})})});
  EXPECT_EQ(dump(bullets),
            "UList p0\n  LI(\u2022 Deduction for repayment) p0\n  LI(Certain losses) p0\n"
            "Para(\u2022) p0\n");
  // A bullet read at the end of the paragraph above, standing before the item's text.
  const AssemblyResult trailing = assemble({page(
      0, {para("See Pub. 529. \u2022", {0.657f, 0.64f, 0.27f, 0.022f}),
          hinted(text("Casualty losses", {0.673f, 0.65f, 0.25f, 0.011f}),
                 HintKind::ListItem{0, false, std::nullopt})})});
  EXPECT_EQ(dump(trailing), "Para(See Pub. 529.) p0\nUList p0\n  LI(\u2022 Casualty losses) p0\n");
  // Labels with nothing to list (a figure's panes) read as text.
  const AssemblyResult labels =
      assemble({page(0, {item_at("(a)", {0.2f, 0.25f, 0.012f, 0.01f}),
                         item_at("(b)", {0.33f, 0.25f, 0.012f, 0.01f})})});
  EXPECT_EQ(dump(labels), "Para((a)) p0\nPara((b)) p0\n");
}

TEST(AssemblerLists, AcrossPages) {
  struct Case {
    const char* name;
    std::vector<engine::PageFlush> pages;
    std::string want;
  };
  const Case cases[] = {
      {"continued after a running header",
       {page(2, {item("- a")}),
        page(3, {hinted(text("Head"), HintKind::PageHeader{}), item("- b")}),
        page(4, {item("- c")})},
       "UList p2-4\n  LI(- a) p2\n  LI(- b) p3\n  LI(- c) p4\nartifact PgHdr p3\n"},
      {"depth jump warns and keeps the list",
       {page(4, {item("- a")}), page(5, {item("- deeper", 2)})},
       "UList p4-5\n  LI(- a) p4\n  LI(- deeper) p5 {depth=2}\n"
       "warning [p5] HeuristicInference: List depth jumped from 0 to 2 at page boundary (page "
       "5)\n"},
      {"one level deeper is no jump",
       {page(4, {item("- a")}), page(5, {item("- b", 1)})},
       "UList p4-5\n  LI(- a) p4\n  LI(- b) p5 {depth=1}\n"},
      {"page of furniture only closes the list",
       {page(0, {item("- a")}), page(1, {hinted(text("H"), HintKind::PageHeader{}), rect()}),
        page(2, {item("- b")})},
       "UList p0\n  LI(- a) p0\nUList p2\n  LI(- b) p2\nartifact PgHdr p1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble(c.pages)), c.want) << c.name;
}

TEST(AssemblerTables, CellsAndSpans) {
  struct Case {
    const char* name;
    std::vector<Primitive> primitives;
    std::string want;
  };
  const Case cases[] = {
      {"two by two",
       {td("Name", 0, 0), td("Qty", 0, 1), td("Bolt", 1, 0), td("4", 1, 1)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: Name) p0\n    TD(0,1: Qty) p0\n  TR p0\n    TD(1,0: "
       "Bolt) p0\n"
       "    TD(1,1: 4) p0\n"},
      {"span mismatch keeps the first spans",
       {td("A", 0, 0), td("B", 0, 1), td("x", 1, 1), td("y", 1, 1, 1, 2)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: A) p0\n    TD(0,1: B) p0\n  TR p0\n    TD(1,1: x y) "
       "p0\n"
       "warning [p0] PartialExtraction: Table cell (1,1): span mismatch \u2014 existing (1,1) vs "
       "new (1,2). "
       "Keeping original span values.\n"},
      {"colspan clamped to the grid",
       {td("a", 0, 0), td("b", 0, 1, 1, 4), td("c", 0, 2), td("d", 1, 0), td("e", 1, 1),
        td("f", 1, 2)},
       "Table(2x3) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\n    TD(0,2: c) p0\n  TR p0\n"
       "    TD(1,0: d) p0\n    TD(1,1: e) p0\n    TD(1,2: f) p0\n"
       "warning [p0] HeuristicInference: Clamped colspan from 4 to 2 at cell (0, 1)\n"},
      {"one-row table is never clamped",
       {word_td("a", 0, 0, 9, 9), word_td("b", 0, 1)},
       "Table(1x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\n"},
      {"a second origin cell starts a new table",
       {word_td("a", 0, 0), word_td("b", 0, 1), word_td("c", 0, 0)},
       "Table(1x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\nTable(1x1) p0\n  TR p0\n    "
       "TD(0,0: c) p0\n"},
      {"further paragraphs of the origin cell stay in it",
       {td("a", 0, 0), td("more", 0, 0), td("b", 0, 1), td("c", 1, 0)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: a more) p0\n    TD(0,1: b) p0\n  TR p0\n    "
       "TD(1,0: c) p0\n"},
      {"the origin of a table nested in the origin cell starts a new table",
       {td("outer", 0, 0), nested(td("inner", 0, 0)), nested(td("inner too", 0, 0))},
       "Table(1x1) p0\n  TR p0\n    TD(0,0: outer) p0\nTable(1x1) p0\n  TR p0\n    "
       "TD(0,0: inner inner too) p0\n"},
      {"a nested table is set aside and its enclosing table taken up again after it",
       {td("a", 0, 0), td("b", 0, 1), td("c", 1, 0), nested(td("x", 0, 0), 1, 1),
        nested(td("y", 1, 0), 1, 1), td("d", 1, 1), td("e", 2, 0)},
       "Table(3x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\n  TR p0\n    TD(1,0: c) "
       "p0\n    TD(1,1: d) p0\n  TR p0\n    TD(2,0: e) p0\nTable(2x1) p0\n  TR p0\n    TD(0,0: x) "
       "p0\n  TR p0\n    TD(1,0: y) p0\n"},
      {"header flag from any primitive",
       {td("Name", 0, 0), td("Qty", 0, 1),
        hinted(text("units", row_box(0, 1)), HintKind::TableHeader{1}), td("x", 1, 0)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: Name) p0\n    TD(0,1: Qty units) p0 {role=header}\n  "
       "TR p0\n"
       "    TD(1,0: x) p0\n"},
      {"a header cell of column 0 is a new origin",
       {td("Name", 0, 0), hinted(text("Name", row_box(0)), HintKind::TableHeader{0})},
       "Para(Name) p0\nPara(Name) p0\n"},
      {"row headers placed by their own cell hints keep one table",
       {hinted(td("Name", 0, 0), HintKind::TableHeader{0}), td("Ann", 0, 1),
        hinted(td("Age", 1, 0), HintKind::TableHeader{0}), td("3", 1, 1)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: Name) p0 {role=header}\n    TD(0,1: Ann) p0\n  TR "
       "p0\n    TD(1,0: Age) p0 {role=header}\n    TD(1,1: 3) p0\n"},
      {"footnote inside a table leaves it open",
       {td("a", 0, 0), td("x", 0, 1), hinted(text("n"), HintKind::Footnote{"1"}), td("b", 1, 0),
        td("y", 1, 1)},
       "Fn(1) p0\nTable(2x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: x) p0\n  TR p0\n"
       "    TD(1,0: b) p0\n    TD(1,1: y) p0\n"},
      {"pieces touching on one line of a cell join as one word, a gap or a new line keeps a space",
       {td("Repository", 0, 0),
        hinted(text("git", BoundingBox{0.30f, 0.1f, 0.03f, 0.02f}), cell(0, 1, 1, 1)),
        hinted(text(".io", BoundingBox{0.33f, 0.1f, 0.03f, 0.02f}), cell(0, 1, 1, 1)),
        hinted(text("/a", BoundingBox{0.30f, 0.13f, 0.02f, 0.02f}), cell(0, 1, 1, 1)),
        hinted(text("b", BoundingBox{0.34f, 0.13f, 0.01f, 0.02f}), cell(0, 1, 1, 1)),
        td("Type", 1, 0), td("viewer", 1, 1)},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: Repository) p0\n    TD(0,1: git.io /a b) p0\n"
       "  TR p0\n    TD(1,0: Type) p0\n    TD(1,1: viewer) p0\n"},
      {"contained text joins its cell",
       {word_td("a", 0, 0),
        hinted(text("more", row_box(0)), HintKind::ContainedInTableCell{0, 0, 1}, 0.5f)},
       "Table(1x1) p0 (50%)\n  TR p0 (50%)\n    TD(0,0: a more) p0 (50%)\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble({page(0, c.primitives)})), c.want) << c.name;
}

// Tables the reader numbers apart stay apart where their grids cannot tell them apart: a table of
// one cell before a table whose grid starts at the same cell. Two paragraphs of one cell of a
// table share its number and stay in that cell.
TEST(AssemblerTables, TablesNumberedApartStayApart) {
  std::vector<Primitive> primitives;
  for (const auto& [content, col, table] :
       std::vector<std::tuple<const char*, std::uint32_t, std::uint32_t>>{
           {"Title", 0, 0}, {"a", 0, 1}, {"b", 0, 1}, {"c", 1, 1}}) {
    Primitive primitive =
        hinted(text(content, {0.0f, 0.02f * static_cast<float>(primitives.size()), 1.0f, 0.015f}),
               HintKind::TableCell{0, col, 1, 1, table});
    primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalPage};
    primitives.push_back(std::move(primitive));
  }
  EXPECT_EQ(dump(assemble({page(0, primitives)})),
            "Table(1x1) p0\n  TR p0\n    TD(0,0: Title) p0\nTable(1x2) p0\n  TR p0\n"
            "    TD(0,0: a b) p0\n    TD(0,1: c) p0\n");
}

// A cell of a table the format lays out itself (an HTML or word-processing table): each primitive
// on a line of its own down the flow, across the whole width, so a page's geometric tests would
// take every cell for a further line of the one above.
Primitive flow_td(std::string content, model::GeometrySpace space, int line, std::uint32_t row,
                  std::uint32_t col, std::uint32_t rowspan = 1) {
  Primitive primitive =
      hinted(text(std::move(content), {0.0f, 0.02f * static_cast<float>(line), 1.0f, 0.015f}),
             cell(row, col, rowspan, 1));
  primitive.geometry = {model::ValueOrigin::Synthetic, space};
  return primitive;
}

// Tables the format declares are told apart by their grids: a cell standing before the latest one
// starts a new table, unless it is further content of a merged cell the table holds. On a printed
// page the same cells read as further lines of the first cell.
TEST(AssemblerTables, DeclaredGridsThatStartOverAreNewTables) {
  using Space = model::GeometrySpace;
  struct Case {
    const char* name;
    Space space;
    std::vector<std::tuple<const char*, std::uint32_t, std::uint32_t, std::uint32_t>> cells;
    std::string want;
  };
  const Case cases[] = {
      {"two one-row tables with nothing between them",
       Space::DomFlow,
       {{"a", 0, 0, 1}, {"b", 0, 1, 1}, {"1", 0, 0, 1}, {"2", 0, 1, 1}},
       "Table(1x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\nTable(1x2) p0\n  TR p0\n"
       "    TD(0,0: 1) p0\n    TD(0,1: 2) p0\n"},
      {"on a printed page they are one cell's lines",
       Space::PhysicalPage,
       {{"a", 0, 0, 1}, {"b", 0, 1, 1}, {"1", 0, 0, 1}, {"2", 0, 1, 1}, {"c", 1, 0, 1}, {"d", 1, 1, 1}},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: a 1) p0\n    TD(0,1: b 2) p0\n  TR p0\n"
       "    TD(1,0: c) p0\n    TD(1,1: d) p0\n"},
      {"a next table whose first cell is blank",
       Space::LogicalPage,
       {{"a", 0, 0, 1},
        {"b", 0, 1, 1},
        {"c", 1, 0, 1},
        {"d", 1, 1, 1},
        {"x", 0, 1, 1},
        {"y", 1, 0, 1}},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\n  TR p0\n    TD(1,0: c) p0\n"
       "    TD(1,1: d) p0\nTable(2x2) p0\n  TR p0\n    TD(0,1: x) p0\n  TR p0\n    TD(1,0: y) "
       "p0\n"},
      {"a merged cell's later rows stay in it",
       Space::LogicalPage,
       {{"m0", 0, 0, 3},
        {"x0", 0, 1, 1},
        {"m1", 0, 0, 3},
        {"x1", 1, 1, 1},
        {"m2", 0, 0, 3},
        {"x2", 2, 1, 1}},
       "Table(3x2) p0\n  TR p0\n    TD(0,0: m0 m1 m2) p0\n    TD(0,1: x0) p0\n  TR p0\n"
       "    TD(1,1: x1) p0\n  TR p0\n    TD(2,1: x2) p0\n"},
      {"a next table opening with a merged cell like the last one's",
       Space::LogicalPage,
       {{"m", 0, 0, 2}, {"x0", 0, 1, 1}, {"x1", 1, 1, 1}, {"n", 0, 0, 2}, {"y0", 0, 1, 1}},
       "Table(2x2) p0\n  TR p0\n    TD(0,0: m) p0\n    TD(0,1: x0) p0\n  TR p0\n    TD(1,1: x1) "
       "p0\n"
       "Table(1x2) p0\n  TR p0\n    TD(0,0: n) p0\n    TD(0,1: y0) p0\n"},
  };
  for (const Case& c : cases) {
    std::vector<Primitive> primitives;
    for (const auto& [content, row, col, rowspan] : c.cells)
      primitives.push_back(
          flow_td(content, c.space, static_cast<int>(primitives.size()), row, col, rowspan));
    EXPECT_EQ(dump(assemble({page(0, primitives)})), c.want) << c.name;
  }
}

// Rows numbered 0 and 2 (an empty row 1 gave no cell hint): the row count and the span bound follow
// the largest row number, so row 2 lies inside the table, its cells keep rowspan 1, and a real
// overlong span is cut to the grid.
TEST(AssemblerTables, RowNumberGapKeepsValidRowspans) {
  const AssemblyResult result =
      assemble({page(0, {td("a", 0, 0, 5, 1), td("b", 0, 1), td("c", 2, 0), td("d", 2, 1, 2, 1)})});
  EXPECT_EQ(
      dump(result),
      "Table(3x2) p0\n  TR p0\n    TD(0,0: a) p0\n    TD(0,1: b) p0\n  TR p0\n    TD(2,0: c) p0\n"
      "    TD(2,1: d) p0\n"
      "warning [p0] HeuristicInference: Clamped rowspan from 5 to 3 at cell (0, 0)\n"
      "warning [p0] HeuristicInference: Clamped rowspan from 2 to 1 at cell (2, 1)\n");
  const model::DocumentNode& row2 = result.root.children.at(0).children.at(1);
  for (const model::DocumentNode& cell_node : row2.children) {
    EXPECT_EQ(cell_node.kind.get_if<model::NodeKind::TableCell>()->rowspan, 1u);
  }
}

// Text beside a table found on the page, level with its rows, is read after the table when more
// of its cells follow, and so is text above or below it when a further column of the table
// follows; text across the table's width followed by rows below it still ends it.
TEST(AssemblerTables, TextBesideAFoundTableDoesNotSplitIt) {
  const auto table_with = [](Primitive between) {
    return std::vector<Primitive>{found_td("a", 0, 0), found_td("b", 0, 1), found_td("c", 1, 0),
                                  found_td("d", 1, 1), std::move(between),  found_td("e", 2, 0),
                                  found_td("f", 2, 1)};
  };
  const std::string whole =
      "Table(3x2) p0 (85%)\n  TR p0 (85%)\n    TD(0,0: a) p0 (85%)\n    TD(0,1: b) p0 (85%)\n"
      "  TR p0 (85%)\n    TD(1,0: c) p0 (85%)\n    TD(1,1: d) p0 (85%)\n  TR p0 (85%)\n"
      "    TD(2,0: e) p0 (85%)\n    TD(2,1: f) p0 (85%)\n";
  EXPECT_EQ(dump(assemble({page(0, table_with(text("note", {0.7f, 0.12f, 0.1f, 0.012f})))})),
            whole + "Para(note) p0\n");
  EXPECT_EQ(dump(assemble({page(0, table_with(text("note", {0.0f, 0.12f, 0.08f, 0.012f})))})),
            whole + "Para(note) p0\n");
  // A page number below the table, read before a further column of it, waits for that column;
  // so does a source line set close under the table, its box reaching into the table's by its
  // ascent.
  for (const auto& [under, box] :
       {std::pair{"13", BoundingBox{0.3f, 0.9f, 0.02f, 0.012f}},
        std::pair{"Source: survey", BoundingBox{0.08f, 0.132f, 0.1f, 0.012f}}}) {
    EXPECT_EQ(dump(assemble({page(0, {found_td("a", 0, 0), found_td("b", 1, 0), text(under, box),
                                      found_td("c", 0, 1), found_td("d", 1, 1)})})),
              "Table(2x2) p0 (85%)\n  TR p0 (85%)\n    TD(0,0: a) p0 (85%)\n    TD(0,1: c) p0 "
              "(85%)\n  TR p0 (85%)\n    TD(1,0: b) p0 (85%)\n    TD(1,1: d) p0 (85%)\nPara(" +
                  std::string(under) + ") p0\n")
        << under;
  }
  // A caption across the table's columns, or a note below its rows, ends it; the row left after
  // it is too small for a table and reads as text.
  for (const BoundingBox box :
       {BoundingBox{0.1f, 0.135f, 0.5f, 0.012f}, BoundingBox{0.7f, 0.3f, 0.1f, 0.012f}}) {
    const std::string split = dump(assemble({page(0, table_with(text("note", box)))}));
    EXPECT_NE(split.find("Table(2x2) p0 (85%)"), std::string::npos) << split;
    EXPECT_NE(split.find("Para(note) p0\nPara(e f) p0 (85%)\n"), std::string::npos) << split;
  }
}

TEST(AssemblerTables, AcrossPages) {
  struct Case {
    const char* name;
    std::vector<engine::PageFlush> pages;
    std::string want;
  };
  const Case cases[] = {
      // On a page that repeats the header, any cell matching the row-0 text of its column is
      // dropped, whatever its row: "Qty" in row 3 goes too.
      {"repeated header on the next page",
       {page(3, {td("Name", 0, 0), td("Qty", 0, 1), td("Bolt", 1, 0), td("4", 1, 1)}),
        page(4, {hinted(text("Head"), HintKind::PageHeader{}), td("Name", 0, 0), td("Qty", 0, 1),
                 td("Nut", 2, 0), td("7", 2, 1), td("Pin", 3, 0), td("Qty", 3, 1)})},
       "Table(4x2) p3-4 {repeated_header_pages=4}\n  TR p3\n    TD(0,0: Name) p3\n    TD(0,1: Qty) "
       "p3\n"
       "  TR p3\n    TD(1,0: Bolt) p3\n    TD(1,1: 4) p3\n  TR p4\n    TD(2,0: Nut) p4\n    "
       "TD(2,1: 7) p4\n"
       "  TR p4\n    TD(3,0: Pin) p4\nartifact PgHdr p4\n"},
      // A page whose grid starts over at row 0 under the repeated header continues the table:
      // its rows follow the rows collected instead of being written into them.
      {"a grid starting over under a repeated header follows the rows collected",
       {page(3, {td("Name", 0, 0), td("Qty", 0, 1), td("Bolt", 1, 0), td("4", 1, 1)}),
        page(4, {td("Name", 0, 0), td("Qty", 0, 1), td("Nut", 1, 0), td("7", 1, 1), td("Pin", 2, 0),
                 td("9", 2, 1)})},
       "Table(4x2) p3-4 {repeated_header_pages=4}\n  TR p3\n    TD(0,0: Name) p3\n    TD(0,1: Qty) "
       "p3\n"
       "  TR p3\n    TD(1,0: Bolt) p3\n    TD(1,1: 4) p3\n  TR p4\n    TD(2,0: Nut) p4\n    "
       "TD(2,1: 7) p4\n"
       "  TR p4\n    TD(3,0: Pin) p4\n    TD(3,1: 9) p4\n"},
      {"a repeated header after continuation rows is not recognised",
       {page(3, {word_td("Name", 0, 0), word_td("Bolt", 1, 0)}),
        page(4, {word_td("Name", 0, 0), cont("Nut", 0, 0)})},
       "Table(2x1) p3\n  TR p3\n    TD(0,0: Name) p3\n  TR p3\n    TD(1,0: Bolt) p3\n"
       "Table(2x1) p4\n  TR p4\n    TD(0,0: Name) p4\n  TR p4\n    TD(1,0: Nut) p4\n"},
      {"continuation offsets are computed per page",
       {page(3, {word_td("A", 0, 0), word_td("B", 1, 0)}), page(4, {cont("C", 0, 0), cont("D", 1, 0)}),
        page(5, {cont("E", 0, 0)})},
       "Table(5x1) p3-5\n  TR p3\n    TD(0,0: A) p3\n  TR p3\n    TD(1,0: B) p3\n  TR p4\n    "
       "TD(2,0: C) p4\n"
       "  TR p4\n    TD(3,0: D) p4\n  TR p5\n    TD(4,0: E) p5\n"},
      {"a changed header is no repetition and starts a new table",
       {page(3, {word_td("Name", 0, 0), word_td("Qty", 0, 1)}),
        page(4, {word_td("Name", 0, 0), word_td("Quantity", 0, 1)})},
       "Table(1x2) p3\n  TR p3\n    TD(0,0: Name) p3\n    TD(0,1: Qty) p3\n"
       "Table(1x2) p4\n  TR p4\n    TD(0,0: Name) p4\n    TD(0,1: Quantity) p4\n"},
      // A table the format describes keeps its own row and column numbers; the count covers them.
      {"a grid without an origin met again on the next page is a new table",
       {page(3, {td("Body one", 2, 2), td("Footer one", 3, 2)}),
        page(4, {td("Body two", 2, 2), td("Footer two", 3, 2)})},
       "Table(4x3) p3\n  TR p3\n    TD(2,2: Body one) p3\n  TR p3\n    TD(3,2: Footer one) p3\n"
       "Table(4x3) p4\n  TR p4\n    TD(2,2: Body two) p4\n  TR p4\n    TD(3,2: Footer two) p4\n"},
      // A table found on the page is numbered from its first cell: rows and columns start at 0.
      {"a found grid without an origin starts at row 0 and column 0",
       {page(3, {found_td("Body one", 2, 2), found_td("1", 2, 3), found_td("Footer one", 3, 2),
                 found_td("2", 3, 3)})},
       "Table(2x2) p3 (85%)\n  TR p3 (85%)\n    TD(0,0: Body one) p3 (85%)\n"
       "    TD(0,1: 1) p3 (85%)\n  TR p3 (85%)\n    TD(1,0: Footer one) p3 (85%)\n"
       "    TD(1,1: 2) p3 (85%)\n"},
      // Its spans fit its grid.
      {"a found fragment fits its spans to its grid",
       {page(3, {found_td("Wide", 4, 1, 2, 3), found_td("x", 4, 2), found_td("y", 5, 1)})},
       "Table(2x2) p3 (85%)\n  TR p3 (85%)\n    TD(0,0: Wide) p3 (85%)\n    TD(0,1: x) p3 (85%)\n"
       "  TR p3 (85%)\n    TD(1,0: y) p3 (85%)\n"
       "warning [p3] HeuristicInference: Clamped colspan from 3 to 2 at cell (0, 0)\n"},
      // A found table of one row or one column is no table: its cells read as text, row by row.
      {"a found single row or column is text",
       {page(3, {found_td("Wide", 4, 1, 2, 3), text("between"), found_td("Top", 0, 0),
                 found_td("Under", 1, 0)})},
       "Para(Wide) p3 (85%)\nPara(between) p3\nPara(Top) p3 (85%)\nPara(Under) p3 (85%)\n"},
      // So is a table a PDF's structure declares with one row or one column (a layout box), while
      // its two-by-two table stays; a word processor's one-row table stays a table.
      {"a declared single row or column on a PDF page is text",
       {page(3, {td("Title", 0, 0), td("Logo", 0, 1), text("between"), td("Name", 0, 0),
                 td("Qty", 0, 1), td("Bolt", 1, 0), td("4", 1, 1), text("after"),
                 td("Top", 0, 0), td("Under", 1, 0)})},
       "Para(Title Logo) p3\nPara(between) p3\nTable(2x2) p3\n  TR p3\n    TD(0,0: Name) p3\n"
       "    TD(0,1: Qty) p3\n  TR p3\n    TD(1,0: Bolt) p3\n    TD(1,1: 4) p3\nPara(after) p3\n"
       "Para(Top) p3\nPara(Under) p3\n"},
      {"a word processor's single row stays a table",
       {page(4, {word_td("Word", 0, 0), word_td("row", 0, 1)})},
       "Table(1x2) p4\n  TR p4\n    TD(0,0: Word) p4\n    TD(0,1: row) p4\n"},
      {"plain cells in new rows on the next page carry the table on",
       {page(3, {word_td("Name", 0, 0), word_td("Bolt", 1, 0)}), page(4, {word_td("Nut", 2, 0)})},
       "Table(3x1) p3-4\n  TR p3\n    TD(0,0: Name) p3\n  TR p3\n    TD(1,0: Bolt) p3\n  TR p4\n"
       "    TD(2,0: Nut) p4\n"},
      {"a paragraph first closes the table",
       {page(3, {word_td("A", 0, 0)}), page(4, {text("Prose"), laid_out(cont("B", 0, 0))})},
       "Table(1x1) p3\n  TR p3\n    TD(0,0: A) p3\nPara(Prose) p4\nTable(1x1) p4\n  TR p4\n    "
       "TD(0,0: B) p4\n"},
      {"cells meant to go on with a table that text closed keep the page's rows",
       {page(3, {word_td("A", 0, 0), word_td("B", 0, 1)}),
        page(4, {text("Prose"), laid_out(cont("Name", 0, 0)), laid_out(cont("Qty", 0, 1)),
                 laid_out(cont("Nut", 1, 0)), laid_out(cont("7", 1, 1))})},
       "Table(1x2) p3\n  TR p3\n    TD(0,0: A) p3\n    TD(0,1: B) p3\nPara(Prose) p4\n"
       "Table(2x2) p4\n  TR p4\n    TD(0,0: Name) p4\n    TD(0,1: Qty) p4\n  TR p4\n"
       "    TD(1,0: Nut) p4\n    TD(1,1: 7) p4\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble(c.pages)), c.want) << c.name;
}

TEST(AssemblerTables, OpenColumnPositions) {
  Assembler assembler = Assembler::with_defaults();
  EXPECT_FALSE(assembler.open_table_column_positions());
  auto at = [](std::uint32_t col, float x) {
    return hinted(text("v", {x, 0.1f, 0.05f, 0.01f}), cell(0, col));
  };
  assembler.process_page(page(0, {at(0, 0.400f), at(1, 0.110f), at(2, 0.100f), at(3, 0.1149f)}));
  EXPECT_EQ(assembler.open_table_column_positions(), (std::vector<float>{0.110f, 0.400f}));

  Assembler narrow = Assembler::with_defaults();
  narrow.process_page(page(0, {at(0, 0.100f), at(1, 0.110f)}));
  EXPECT_FALSE(narrow.open_table_column_positions());
}

visual_lines::AlignedSpan span_of(const std::vector<Primitive>& primitives, std::size_t index,
                                  std::size_t column) {
  const auto* payload = primitives[index].kind.get_if<model::PrimitiveKind::Text>();
  return {payload ? payload->content : "", column, index, primitives[index].bbox};
}

engine::PageFlush lined_page(
    std::uint32_t number, std::vector<Primitive> primitives,
    const std::vector<std::vector<std::pair<std::size_t, std::size_t>>>& rows) {
  engine::PageFlush flush = page(number, std::move(primitives));
  std::vector<visual_lines::VisualLine> lines;
  for (const auto& row : rows) {
    visual_lines::VisualLine line;
    for (const auto& [index, column] : row) {
      line.spans.push_back(span_of(flush.primitives, index, column));
      line.primitive_indices.push_back(index);
      line.bbox = line.spans.size() == 1 ? line.spans.back().bbox
                                         : box_union(line.bbox, line.spans.back().bbox);
    }
    lines.push_back(std::move(line));
  }
  flush.visual_lines = std::move(lines);
  return flush;
}

TEST(AssemblerAlignedLines, RowsOfRuns) {
  const BoundingBox left{0.10f, 0.2f, 0.10f, 0.015f};
  const BoundingBox near{0.22f, 0.2f, 0.05f, 0.015f};
  const BoundingBox far{0.60f, 0.2f, 0.10f, 0.015f};
  const BoundingBox next{0.28f, 0.2f, 0.05f, 0.015f};
  auto heading = [](std::string content, BoundingBox box) {
    return hinted(text(std::move(content), box, 16.0f), HintKind::Heading{2});
  };
  // A heading guessed from the page's look, in a title's size.
  auto title = [](std::string content, BoundingBox box) {
    return guessed(text(std::move(content), box, 24.0f), HintKind::Heading{2}, 0.8f, "test");
  };
  const BoundingBox title_top{0.1f, 0.10f, 0.6f, 0.03f};
  const BoundingBox title_word{0.1f, 0.132f, 0.05f, 0.02f};
  const BoundingBox title_rest{0.16f, 0.132f, 0.4f, 0.03f};
  struct Case {
    const char* name;
    engine::PageFlush flush;
    std::string want;
  };
  const Case cases[] = {
      {"form row",
       lined_page(1,
                  {text("Invoice no.", left),
                   hinted(hinted(text("A-1043", far), HintKind::Strong{}), HintKind::Link{"u"})},
                  {{{0, 10}, {1, 60}}}),
       "Aligned(2spans) p1 (90%) [10:Invoice no.] [60:A-1043 +b ->u]\n"},
      {"close heading runs",
       lined_page(1, {heading("Chapter", left), heading("3", near)}, {{{0, 10}, {1, 22}}}),
       "H2(Chapter 3) p1 (90%)\n"},
      {"distant heading runs",
       lined_page(1, {heading("Chapter", left), heading("3", far)}, {{{0, 10}, {1, 60}}}),
       "Aligned(2spans) p1 (90%) [10:Chapter] [60:3]\n"},
      {"label heading holding most characters",
       lined_page(1, {heading("Total:", left), text("12", near), text("EUR", next)},
                  {{{0, 10}, {1, 22}, {2, 28}}}),
       "H2(Total: 12 EUR) p1 (90%)\n"},
      {"short label heading in a form row",
       lined_page(1, {heading("Sum:", left), text("12", near), text("EUR", next)},
                  {{{0, 10}, {1, 22}, {2, 28}}}),
       "Aligned(3spans) p1 (90%) [10:Sum:] [22:12] [28:EUR]\n"},
      {"table row passes through",
       lined_page(1,
                  {laid_out(hinted(text("a", left), cell(0, 0))),
                   laid_out(hinted(text("b", far), cell(0, 1)))},
                  {{{0, 10}, {1, 60}}}),
       "Table(1x2) p1\n  TR p1\n    TD(0,0: a) p1\n    TD(0,1: b) p1\n"},
      {"a list item's marker set apart from its text passes through",
       lined_page(1,
                  {item_at("1.", {0.10f, 0.2f, 0.02f, 0.015f}),
                   item_at("Count the", {0.16f, 0.2f, 0.3f, 0.015f}),
                   item_at("hedges", {0.16f, 0.217f, 0.3f, 0.015f})},
                  {{{0, 10}, {1, 16}}, {{2, 16}}}),
       "UList p1\n  LI(1. Count the hedges) p1\n"},
      {"one-span lines of one block join",
       lined_page(1,
                  {text("first", {0.1f, 0.1f, 0.5f, 0.012f}),
                   text("second", {0.1f, 0.114f, 0.5f, 0.012f})},
                  {{{0, 10}}, {{1, 10}}}),
       "Para(first second) p1\n"},
      {"a title's row of runs under its first line goes on with it",
       lined_page(1,
                  {title("Page of CSS", title_top), title("little", title_word),
                   title("minds!", title_rest)},
                  {{{0, 10}}, {{1, 10}, {2, 16}}}),
       "H2(Page of CSS little minds!) p1 (80%)\n"},
      {"a title's row a blank line under its first line stays apart",
       lined_page(1,
                  {title("Page of CSS", title_top),
                   title("little", {0.1f, 0.2f, 0.05f, 0.02f}),
                   title("minds!", {0.16f, 0.2f, 0.4f, 0.03f})},
                  {{{0, 10}}, {{1, 10}, {2, 16}}}),
       "H2(Page of CSS) p1 (80%)\nH2(little minds!) p1 (90%)\n"},
      {"declared heading lines stay apart",
       lined_page(1,
                  {heading("Chapter", {0.1f, 0.1f, 0.3f, 0.02f}),
                   heading("Three", {0.1f, 0.121f, 0.1f, 0.02f}),
                   heading("Part", {0.22f, 0.121f, 0.1f, 0.02f})},
                  {{{0, 10}}, {{1, 10}, {2, 22}}}),
       "H2(Chapter) p1\nH2(Three Part) p1 (90%)\n"},
      {"close runs of one line are text, not fields",
       lined_page(
           1,
           {text("plain", {0.1f, 0.1f, 0.1f, 0.012f}), text("italic", {0.21f, 0.1f, 0.1f, 0.012f}),
            text("next", {0.1f, 0.114f, 0.5f, 0.012f})},
           {{{0, 10}, {1, 21}}, {{2, 10}}}),
       "Para(plain italic next) p1\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble({c.flush})), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::structure::assembler
