/*
 * Table-driven tests for classify's choice of governing role and for the helpers primitive_source,
 * primitive_text and should_demote_heading. describe flattens a role into a short string, so each
 * case compares text. Every expectation streams its case name, so a failure names the row that
 * broke.
 */
#include "structure/assembler/classify.hpp"

#include <gtest/gtest.h>

#include <string>

#include "structure/assembler/assembler_test_support.hpp"
#include "structure/assembler/helpers.hpp"

namespace kivo::structure::assembler {
namespace {

using namespace testing;

// Role index in the documented order, with a short text of the values it carries.
std::string describe(const AssemblerRole& assigned) {
  // Roles without their own branch print "other". Only headings show a confidence, because several
  // cases tell headings apart by it.
  return std::visit(
      model::Overloaded{
          [](const roles::SectionStart& r) {
            return "SectionStart(" + std::string(r.title.value_or("-")) + ")";
          },
          [](const roles::Heading& r) {
            // ",declared" appears only for format-derived headings: hinted produces it and guessed
            // does not.
            return "Heading(" + std::to_string(r.level) + "," + model::float_text(r.confidence) +
                   (r.declared ? ",declared" : "") + ")";
          },
          [](const roles::TableCell& r) {
            // Header cells get a "th," prefix, and spans print as rowspan x colspan.
            return "TableCell(" + std::string(r.header ? "th," : "") + std::to_string(r.row) + "," +
                   std::to_string(r.col) + "," + std::to_string(r.rowspan) + "x" +
                   std::to_string(r.colspan) + ")";
          },
          [](const roles::Footnote& r) { return "Footnote(" + std::string(r.label) + ")"; },
          [](const roles::Paragraph&) { return std::string("Paragraph"); },
          [](const roles::ListItem&) { return std::string("ListItem"); },
          [](const roles::Sidebar&) { return std::string("Sidebar"); },
          [](const roles::PlainText&) { return std::string("PlainText"); },
          [](const roles::Image&) { return std::string("Image"); },
          [](const roles::Decoration&) { return std::string("Decoration"); },
          [](const roles::InTableCell& r) {
            return "InTableCell(" + std::to_string(r.row) + "," + std::to_string(r.col) + ")";
          },
          [](const roles::CellContinuation& r) {
            return "CellContinuation(" + std::to_string(r.row) + ")";
          },
          [](const auto&) { return std::string("other"); },
      },
      assigned);
}

TEST(Classify, GoverningHintByRank) {
  struct Case {
    const char* name;
    Primitive primitive;
    std::string want;
  };
  // In each case the innermost hinted or guessed call adds the first hint, which is the one that
  // wins ties of equal rank.
  const Case cases[] = {
      {"heading beats paragraph",
       hinted(hinted(text("x"), HintKind::Paragraph{}), HintKind::Heading{2}, 0.7f),
       "Heading(2,0.7,declared)"},
      {"first of two headings",
       hinted(hinted(text("x"), HintKind::Heading{3}, 0.5f), HintKind::Heading{1}),
       "Heading(3,0.5,declared)"},
      {"heuristic heading beats format paragraph",
       guessed(hinted(text("x"), HintKind::Paragraph{}), HintKind::Heading{1}, 0.6f,
               "HeadingDetector"),
       "Heading(1,0.6)"},
      {"sidebar yields to any other role",
       hinted(hinted(text("x"), HintKind::Sidebar{}), HintKind::Footnote{"3"}), "Footnote(3)"},
      {"sidebar alone", hinted(text("x"), HintKind::Sidebar{}), "Sidebar"},
      {"table header is a header cell of row 0", hinted(text("x"), HintKind::TableHeader{3}),
       "TableCell(th,0,3,1x1)"},
      {"table header beside a cell keeps the cell's place",
       hinted(hinted(text("x"), HintKind::TableHeader{0}), cell(2, 0, 1, 3)),
       "TableCell(th,2,0,1x3)"},
      {"cell then table header", hinted(hinted(text("x"), cell(1, 4)), HintKind::TableHeader{4}),
       "TableCell(th,1,4,1x1)"},
      {"cell beats list item",
       hinted(hinted(text("x"), HintKind::ListItem{0, false, 0}), cell(2, 1, 1, 2)),
       "TableCell(2,1,1x2)"},
      {"section start beats everything",
       hinted(hinted(text("x"), cell(0, 0)), HintKind::SectionStart{"Intro"}),
       "SectionStart(Intro)"},
      {"flattened cell", hinted(text("x"), HintKind::FlattenedFromTableCell{4, 2, 1}),
       "InTableCell(4,2)"},
      {"continuation", hinted(text("x"), HintKind::TableCellContinuation{1, 0, 1, 1}),
       "CellContinuation(1)"},
      {"link and strong only", hinted(hinted(text("x"), HintKind::Link{"u"}), HintKind::Strong{}),
       "PlainText"},
      {"image with a link", hinted(image({}, std::nullopt), HintKind::Link{"u"}), "Image"},
      {"image with a role", hinted(image({}, std::nullopt), HintKind::Paragraph{}), "Paragraph"},
      {"bare rectangle", rect(), "Decoration"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(classify(c.primitive)), c.want) << c.name;
}

// primitive_source looks only at the front hint, not at the hint that governs the role. The
// heuristic heading decides classify's role here, yet the source stays hint-assembled.
TEST(PrimitiveSource, FirstHintDecides) {
  const Primitive format_first = guessed(hinted(text("x"), HintKind::Paragraph{}),
                                         HintKind::Heading{1}, 0.8f, "HeadingDetector");
  EXPECT_EQ(model::to_string(primitive_source(format_first)), "hint-assembled");
  const Primitive heuristic_first = hinted(
      guessed(text("x"), HintKind::Heading{1}, 0.8f, "HeadingDetector"), HintKind::Paragraph{});
  // A confidence of 0.8 prints as 80%, with the detector name.
  EXPECT_EQ(model::to_string(primitive_source(heuristic_first)), "heuristic(HeadingDetector, 80%)");
  // A primitive with no hints also counts as hint-assembled.
  EXPECT_EQ(model::to_string(primitive_source(rect())), "hint-assembled");
}

// Images return their alt text or an empty string; rectangles always return an empty string.
TEST(PrimitiveText, ByKind) {
  EXPECT_EQ(primitive_text(text("abc")), "abc");
  EXPECT_EQ(primitive_text(image({}, "a chart")), "a chart");
  EXPECT_EQ(primitive_text(image({}, std::nullopt)), "");
  EXPECT_EQ(primitive_text(rect()), "");
}

TEST(ShouldDemoteHeading, TextAndBodySize) {
  FontSizeHistogram nineteen;
  for (int i = 0; i < 19; ++i)
    nineteen.record(12.0f);
  // Copying and adding one record gives exactly 20 counts, the smallest total that allows a size
  // comparison.
  FontSizeHistogram twenty = nineteen;
  twenty.record(12.0f);
  struct Case {
    const char* name;
    // The reference binds to histograms declared above, which outlive the cases array.
    const FontSizeHistogram& histogram;
    Primitive primitive;
    bool want;
  };
  const Case cases[] = {
      {"19 counts never demote on size", nineteen, text("Scope", {}, 12.0f), false},
      {"20 counts, same size", twenty, text("Scope", {}, 12.0f), true},
      {"20 counts, 12.5 within 5 percent", twenty, text("Scope", {}, 12.5f), true},
      {"20 counts, 12.7 is 5.8 percent larger", twenty, text("Scope", {}, 12.7f), false},
      {"invalid text always demotes", nineteen, text("Introduction.", {}, 20.0f), true},
      {"not a text primitive", twenty, hinted(image({}, "Scope"), HintKind::Heading{1}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(should_demote_heading(c.histogram, c.primitive), c.want) << c.name;

  // A 3-point body and a 3-point heading match exactly, but sizes must be above 3 points to be
  // compared, so no demotion happens.
  FontSizeHistogram small;
  for (int i = 0; i < 30; ++i)
    small.record(3.0f);
  EXPECT_FALSE(should_demote_heading(small, text("Tiny", {}, 3.0f))) << "sizes of 3 points or less";
}

}  // namespace
}  // namespace kivo::structure::assembler
