/*
 * Walks small pieces of paragraph XML through the whole body walker and checks the primitives and
 * warnings that come out. The tests cover horizontal placement from w:jc and text length, heading
 * and list roles from styles and numbering, numbering warnings given once per page with their
 * summaries, and story roles with note ids. Each test keeps its cases in a table and walks them
 * one by one through walk_body or walk_xml. describe_all turns primitives into short strings and
 * warning_texts turns warnings into their printed form, so every expectation compares strings.
 */
#include "formats/docx/body/paragraphs.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"

namespace kivo::formats::docx::body {
namespace {

using testing::describe_all;
using testing::para;
using testing::walk_body;
using testing::WalkInputs;
using testing::warning_texts;

TEST(ParagraphEmission, HorizontalPositionFollowsAlignmentAndLength) {
  struct Case {
    const char* name;
    std::string jc;
    size_t chars;
    float x;
    float width;
  };
  // In every case x plus width is 0.95, so only the left edge moves. Ten right-aligned characters
  // start at 0.915. Two hundred centred ones would start left of the margin, so they are held at
  // 0.025, the same edge that justified text and unrecognised values get.
  const Case cases[] = {
      {"centred 10", "center", 10, 0.47f, 0.48f},
      {"right 10", "right", 10, 0.915f, 0.035f},
      {"end is right", "end", 10, 0.915f, 0.035f},
      {"centred 200 starts at the margin", "center", 200, 0.025f, 0.925f},
      {"justified", "both", 10, 0.025f, 0.925f},
      {"unknown value is left", "start", 10, 0.025f, 0.925f},
  };
  for (const Case& c : cases) {
    const testing::WalkOutput out =
        walk_body(para(std::string(c.chars, 'x'), "<w:jc w:val=\"" + c.jc + "\"/>"));
    ASSERT_EQ(out.primitives.size(), 1u) << c.name;
    EXPECT_NEAR(out.primitives[0].bbox.x, c.x, 1e-5) << c.name;
    EXPECT_NEAR(out.primitives[0].bbox.width, c.width, 1e-5) << c.name;
    EXPECT_FLOAT_EQ(out.primitives[0].bbox.height, 0.015f) << c.name;
  }
  // Characters, not bytes: ten two-byte letters centre like ten ASCII ones.
  const testing::WalkOutput wide = walk_body(para("éééééééééé", "<w:jc w:val=\"center\"/>"));
  ASSERT_EQ(wide.primitives.size(), 1u);
  EXPECT_NEAR(wide.primitives[0].bbox.x, 0.47f, 1e-5);
}

TEST(ParagraphEmission, StylesAndNumberingGiveHeadingsAndListItems) {
  WalkInputs inputs;
  // The seventh field is the outline level the cases rely on: 1 gives H2 and 0 gives H1, one above
  // the stored level. Heading2, Title and Big have no level, so only their display names can make
  // them headings, and "heading 300" is too large to count.
  inputs.styles["Outline1"] =
      types::ResolvedStyle{"Custom", "Outline1", {}, {}, {}, {}, 1, {}, {}, {}, {}};
  inputs.styles["Outline0"] =
      types::ResolvedStyle{"Chapter", "Outline0", {}, {}, {}, {}, 0, {}, {}, {}, {}};
  inputs.styles["Heading2"] =
      types::ResolvedStyle{"Heading 2", "Heading2", {}, {}, {}, {}, {}, {}, {}, {}, {}};
  inputs.styles["Title"] =
      types::ResolvedStyle{"Title", "Title", {}, {}, {}, {}, {}, {}, {}, {}, {}};
  inputs.styles["Big"] =
      types::ResolvedStyle{"heading 300", "Big", {}, {}, {}, {}, {}, {}, {}, {}, {}};
  // Keyed by numbering id and level. The value picks ordered (true, shown as ol) or bullet (false,
  // shown as ul). Id 5 defines only levels 0 and 1, which the undefined-level case relies on.
  inputs.numbering[{"5", 1}] = false;
  inputs.numbering[{"5", 0}] = true;
  inputs.numbering[{"9", 0}] = true;
  struct Case {
    const char* name;
    std::string properties;
    std::string primitive;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"outline level 1 is a second-level heading",
       "<w:pStyle w:val=\"Outline1\"/>",
       "p0 y0.00 'x' H2",
       {}},
      {"heading from the style name",
       "<w:pStyle w:val=\"Heading2\"/>",
       "p0 y0.00 'x' H2",
       {"[p0] HeuristicInference: DOCX body flow on page 0 paragraph style 'Heading2' ('Heading "
        "2') was promoted to Heading 2 via style-name heuristic because outlineLvl is absent"}},
      {"a title without digits stays a paragraph",
       "<w:pStyle w:val=\"Title\"/>",
       "p0 y0.00 'x' Para",
       {}},
      {"a level above 255 is no heading", "<w:pStyle w:val=\"Big\"/>", "p0 y0.00 'x' Para", {}},
      {"unknown style",
       "<w:pStyle w:val=\"Missing\"/>",
       "p0 y0.00 'x' Para",
       {"[p0] UnresolvedStyle: DOCX body flow on page 0 paragraph references unknown style "
        "'Missing'"}},
      {"a numbered heading is a heading",
       "<w:pStyle w:val=\"Outline0\"/><w:numPr><w:numId w:val=\"9\"/></w:numPr>",
       "p0 y0.00 'x' H1",
       {}},
      {"bullet level 1",
       "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"5\"/></w:numPr>",
       "p0 y0.00 'x' Li(d=1,ul,g=-)",
       {}},
      {"numId 0 switches numbering off",
       "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr>",
       "p0 y0.00 'x' Para",
       {}},
      {"undefined level",
       "<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>",
       "p0 y0.00 'x' Para",
       {"[p0] PartialExtraction: DOCX body flow on page 0 paragraph references unresolved "
        "numbering definition '5'/level 2"}},
      {"numbering without a level is looked up at level 0",
       "<w:numPr><w:numId w:val=\"5\"/></w:numPr>",
       "p0 y0.00 'x' Li(d=0,ol,g=-)",
       {}},
  };
  for (const Case& c : cases) {
    const testing::WalkOutput out = walk_body(para("x", c.properties), inputs);
    EXPECT_EQ(describe_all(out.primitives), std::vector<std::string>{c.primitive}) << c.name;
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
  }
}

TEST(ParagraphEmission, RecurringProblemsAreReportedOncePerScopeAndSummarised) {
  const std::string broken =
      para("x", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/></w:numPr>");
  // on_page fills {p} with the page and adds the [pN] prefix that printed warnings carry.
  const std::string warning =
      "PartialExtraction: DOCX body flow on page {p} paragraph references unresolved numbering "
      "definition '7'/level 1";
  auto on_page = [&](const std::string& page) {
    std::string text = warning;
    text.replace(text.find("{p}"), 3, page);
    return "[p" + page + "] " + text;
  };
  // Three broken paragraphs on one page give one warning plus a summary counting all three.
  const testing::WalkOutput same_page = walk_body(broken + broken + broken);
  EXPECT_EQ(warning_texts(same_page.warnings),
            (std::vector<std::string>{on_page("0"),
                                      "[p0] PartialExtraction: DOCX body flow on page 0 contains 3 "
                                      "paragraphs referencing unresolved numbering definitions"}));
  // A paragraph holding only a page break moves the walk to the next page. Each broken paragraph
  // after it is then reported under a new page scope, so every page warns once and, with one
  // paragraph each, no summary follows.
  const std::string page_break = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  const testing::WalkOutput spread = walk_body(broken + page_break + broken + page_break + broken);
  EXPECT_EQ(warning_texts(spread.warnings),
            (std::vector<std::string>{on_page("0"), on_page("1"), on_page("2")}));
}

TEST(ParagraphEmission, StoryRolesAndNoteIds) {
  struct Case {
    const char* name;
    StoryKind story;
    std::string xml;
    std::vector<std::string> primitives;
    std::vector<std::string> warnings;
  };
  // Fn(2) comes from the enclosing w:footnote's w:id only in a note story; the Body case shows the
  // same element ignored there. In the endnote case each paragraph without an id warns on its own,
  // with identical text, before the summary. The second paragraph sits 0.02 lower than the first.
  const Case cases[] = {
      {"header",
       StoryKind::Header,
       "<w:hdr>" + para("h") + "</w:hdr>",
       {"p0 y0.00 'h' PgHdr Para"},
       {}},
      {"footer",
       StoryKind::Footer,
       "<w:ftr>" + para("f") + "</w:ftr>",
       {"p0 y0.00 'f' PgFtr Para"},
       {}},
      {"footnote with id",
       StoryKind::Footnotes,
       "<w:footnotes><w:footnote w:id=\"2\">" + para("n") + "</w:footnote></w:footnotes>",
       {"p0 y0.00 'n' Fn(2) Para"},
       {}},
      {"note paragraph outside any note",
       StoryKind::Endnotes,
       "<w:endnotes>" + para("a") + para("b") + "</w:endnotes>",
       {"p0 y0.00 'a' Para", "p0 y0.02 'b' Para"},
       {"[p0] PartialExtraction: DOCX endnote story unknown emitted a note paragraph without a "
        "footnote/endnote id",
        "[p0] PartialExtraction: DOCX endnote story unknown emitted a note paragraph without a "
        "footnote/endnote id",
        "[p0] PartialExtraction: DOCX endnote story unknown contains 2 note paragraphs emitted "
        "without a footnote/endnote id"}},
      {"comment",
       StoryKind::Comments,
       "<w:comments><w:comment w:id=\"0\">" + para("c") + "</w:comment></w:comments>",
       {"p0 y0.00 'c' Side Para"},
       {}},
      {"note ids are not read in the body",
       StoryKind::Body,
       "<w:body><w:footnote w:id=\"3\">" + para("b") + "</w:footnote></w:body>",
       {"p0 y0.00 'b' Para"},
       {}},
  };
  for (const Case& c : cases) {
    WalkInputs inputs;
    inputs.story = c.story;
    const testing::WalkOutput out = testing::walk_xml(c.xml, inputs);
    EXPECT_EQ(describe_all(out.primitives), c.primitives) << c.name;
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::docx::body
