/*
 * Checks the structure assembler end to end by feeding it page flushes of hinted or guessed
 * primitives and comparing a text dump of the resulting tree, artifacts and warnings with the
 * expected strings. Most tests are tables of cases run through the same assemble call, each case
 * tagged with its name so a failure points at it. Primitives are placed by hand-picked boxes,
 * because vertical gaps, left edges, font sizes and case decide whether pieces join or split. A
 * page's `by_position` flag switches the assembler to reading by geometry rather than in the order
 * the primitives arrive, and several tests run the same input both ways.
 */
#include "structure/assembler/assembler.hpp"

#include <gtest/gtest.h>

#include <string>

#include "structure/assembler/assembler_test_support.hpp"

namespace kivo::structure::assembler {
namespace {

using namespace testing;

// Boxes of consecutive lines of one paragraph: 0.012 high, 0.004 apart.
BoundingBox line_box(int line) {
  return {0.1f, 0.1f + 0.016f * static_cast<float>(line), 0.6f, 0.012f};
}

// With no pages at all the root still covers the whole unit page, and `page_end` is expected to be
// 1 rather than 0, with nothing in the artifact or warning lists.
TEST(AssemblerRoot, EmptyDocument) {
  const AssemblyResult result = assemble({});
  EXPECT_EQ(dump(result.root), "Document p0\n");
  EXPECT_EQ(result.root.bbox, (BoundingBox{0, 0, 1, 1}));
  EXPECT_EQ(result.root.page_end, 1u);
  EXPECT_TRUE(result.artifacts.empty());
  EXPECT_TRUE(result.warnings.empty());
}

// Section hints carry no text of their own here (empty text primitives), so only the pages they
// sit on and their nesting show in the dump.
TEST(AssemblerSections, NestingAndWarnings) {
  struct Case {
    const char* name;
    std::vector<engine::PageFlush> pages;
    std::string want;
  };
  // In the second case the outer section is never ended, so it stays open until the document ends
  // and a single PartialExtraction warning counts it. The lone SectionEnd case yields no node at
  // all, only a warning tagged with its page. The fifth case shows that a section hint stacked on
  // a text primitive still lets that text become the section's first or last child.
  const Case cases[] = {
      {"section around a paragraph on page 2",
       {page(1, {hinted(text(""), HintKind::SectionStart{"Intro"})}),
        page(2, {hinted(text("Body"), HintKind::Paragraph{}),
                 hinted(text(""), HintKind::SectionEnd{})})},
       "Section(L1) p1-2 {title=Intro}\n"
       "  Para(Body) p2\n"},
      {"nested sections, the outer auto-closed",
       {page(0, {hinted(text(""), HintKind::SectionStart{std::nullopt}),
                 hinted(text("A"), HintKind::Paragraph{}),
                 hinted(text(""), HintKind::SectionStart{""}),
                 hinted(text("B"), HintKind::Paragraph{}), hinted(text(""), HintKind::SectionEnd{}),
                 hinted(text("C"), HintKind::Paragraph{})})},
       "Section(L1) p0\n"
       "  Para(A) p0\n"
       "  Section(L2) p0\n"
       "    Para(B) p0\n"
       "  Para(C) p0\n"
       "warning PartialExtraction: 1 section(s) still open at end of document (auto-closed)\n"},
      {"empty section",
       {page(4, {hinted(text(""), HintKind::SectionStart{"Empty"}),
                 hinted(text(""), HintKind::SectionEnd{})})},
       "Section(L1) p4 {title=Empty}\n"},
      {"section end without start",
       {page(3, {hinted(text(""), HintKind::SectionEnd{})})},
       "warning [p3] UnexpectedStructure: SectionEnd without matching SectionStart\n"},
      {"section hints on text keep the text inside the section",
       {page(0, {hinted(hinted(text("Title", line_box(0), 18.0f), HintKind::SectionStart{"S"}),
                        HintKind::Heading{1}),
                 hinted(hinted(text("Last", line_box(2)), HintKind::Paragraph{}),
                        HintKind::SectionEnd{}),
                 hinted(text("After", line_box(4)), HintKind::Paragraph{})})},
       "Section(L1) p0 {title=S}\n"
       "  H1(Title) p0\n"
       "  Para(Last) p0\n"
       "Para(After) p0\n"},
      {"headings never open sections",
       {page(0, {hinted(text("Title", line_box(0), 18.0f), HintKind::Heading{1}),
                 hinted(text("Body", line_box(2)), HintKind::Paragraph{})})},
       "H1(Title) p0\n"
       "Para(Body) p0\n"},
  };
  // Each failure prints the case's name, since every case shares this one expectation.
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble(c.pages)), c.want) << c.name;

  // An empty section has no children whose boxes it could take, and is expected to fall back to
  // the full-page box.
  const AssemblyResult empty = assemble({page(4, {hinted(text(""), HintKind::SectionStart{"Empty"}),
                                                  hinted(text(""), HintKind::SectionEnd{})})});
  EXPECT_EQ(empty.root.children.at(0).bbox, (BoundingBox{0, 0, 1, 1}));
}

// 400 section starts are opened and none is ended, so the cap on depth is the only thing keeping
// the tree finite.
TEST(AssemblerSections, NestingStopsAt255LevelsWithOneWarning) {
  std::vector<Primitive> starts;
  for (int idx = 0; idx < 400; ++idx)
    starts.push_back(hinted(text(""), HintKind::SectionStart{std::to_string(idx)}));
  starts.push_back(hinted(text("Deep", line_box(2)), HintKind::Paragraph{}));
  const AssemblyResult result = assemble({page(2, std::move(starts))});
  // Starts 0 to 254 fill the 255 allowed levels; every later start is kept beside start 254
  // instead of going deeper, and the paragraph is the one node below that.
  EXPECT_EQ(result.root.depth(), 1u + 255u + 1u) << "root, 255 sections, the paragraph";
  std::vector<std::string> depth_warnings;
  // The depth warning is filtered out from the auto-close warning that the 400 unclosed starts
  // also produce, and must appear exactly once however many starts overflow.
  for (const model::Warning& warning : result.warnings) {
    if (warning.message.find("nested deeper") != std::string::npos)
      depth_warnings.push_back(warning.message);
  }
  EXPECT_EQ(depth_warnings,
            std::vector<std::string>{"sections nested deeper than 255 levels; deeper sections kept "
                                     "as siblings"});
  // The innermost level holds the later starts one after another.
  const model::DocumentNode* level = &result.root;
  // Walks down the chain of sections that each hold a single section, stopping at the first level
  // that holds more than one child.
  while (!level->children.empty() && level->children.front().kind.is<model::NodeKind::Section>() &&
         level->children.size() == 1)
    level = &level->children.front();
  ASSERT_GT(level->children.size(), 1u);
  // The innermost level begins with start 254, the last one that fit, and ends with start 399, so
  // the 146 overflowing starts follow it in order.
  EXPECT_EQ(level->children.front().attributes.at("title"), "254");
  EXPECT_EQ(level->children.back().attributes.at("title"), "399");
}

// With boxes 0.012 high, the first case leaves a gap of 0.124 - 0.112 = 0.012, which joins, while
// the second leaves 0.142 - 0.112 = 0.030, which splits. Font sizes 10 and 10.5 join while 10 and
// 11.5 split. Hyphen cases: a lower-case word after a line-end hyphen is rejoined without the
// hyphen, a soft hyphen is dropped wherever it stands, a hyphen before a capital is kept and the
// word runs on, and a hyphen mid-line (pieces side by side on one y) keeps the space after it.
TEST(AssemblerText, JoiningAndSplitting) {
  struct Case {
    const char* name;
    std::vector<Primitive> primitives;
    std::string want;
  };
  // The guessed-heading cases contrast with the declared ones: two guessed level-2 lines merge,
  // two declared level-2 lines stay apart, yet two declared pieces on the same line still merge.
  // Pieces guessed or declared otherwise on the heading's line, or a number set apart just before
  // it, are drawn into the heading when they share its size.
  const Case cases[] = {
      {"lines 0.012 apart join with a space",
       {text("Hello", {0.1f, 0.1f, 0.5f, 0.012f}), text("world", {0.1f, 0.124f, 0.5f, 0.012f})},
       "Para(Hello world) p0\n"},
      {"lines 0.03 apart split",
       {text("One", {0.1f, 0.1f, 0.5f, 0.012f}), text("Two", {0.1f, 0.142f, 0.5f, 0.012f})},
       "Para(One) p0\nPara(Two) p0\n"},
      {"size 10 then 11.5 splits",
       {text("Small", line_box(0), 10.0f), text("Large", line_box(1), 11.5f)},
       "Para(Small) p0\nPara(Large) p0\n"},
      {"size 10 then 10.5 joins",
       {text("Small", line_box(0), 10.0f), text("larger", line_box(1), 10.5f)},
       "Para(Small larger) p0\n"},
      {"no doubled space",
       {text("Hello ", line_box(0)), text("world", line_box(1))},
       "Para(Hello world) p0\n"},
      {"a word hyphenated at a line end is one word again",
       {text("The tools com-", line_box(0)), text("pile it", line_box(1))},
       "Para(The tools compile it) p0\n"},
      {"a soft hyphen at a line end joins the word and never shows",
       {text("in\u00AD", line_box(0)), text("cluding a soft\u00ADhyphen", line_box(1))},
       "Para(including a softhyphen) p0\n"},
      {"a hyphen before a capital stays and the word runs on",
       {text("the Anglo-", line_box(0)), text("Saxon lists", line_box(1))},
       "Para(the Anglo-Saxon lists) p0\n"},
      {"a hyphen inside a line keeps its space",
       {text("pre-", {0.1f, 0.1f, 0.1f, 0.012f}),
        text("and post-war", {0.21f, 0.1f, 0.3f, 0.012f})},
       "Para(pre- and post-war) p0\n"},
      {"code joins with line breaks",
       {hinted(text("a", line_box(0)), HintKind::CodeBlock{}),
        hinted(text("b", line_box(1)), HintKind::CodeBlock{})},
       "Code(plain) p0\n"},
      {"heading levels never join",
       {hinted(text("Part", line_box(0)), HintKind::Heading{2}),
        hinted(text("One", line_box(1)), HintKind::Heading{3})},
       "H2(Part) p0\nH3(One) p0\n"},
      {"lines of a guessed heading join",
       {guessed(text("Part", line_box(0)), HintKind::Heading{2}, 1.0f, "headings"),
        guessed(text("One", line_box(1)), HintKind::Heading{2}, 1.0f, "headings")},
       "H2(Part One) p0\n"},
      {"a piece set like a guessed heading further along its line joins it",
       {guessed(text("The", {0.1f, 0.1f, 0.08f, 0.03f}, 24.0f), HintKind::Heading{1}, 1.0f,
                "headings"),
        hinted(text("Crazy Ones", {0.2f, 0.1f, 0.3f, 0.03f}, 24.0f), HintKind::Paragraph{}),
        text("Body", {0.1f, 0.16f, 0.3f, 0.012f}, 10.0f)},
       "H1(The Crazy Ones) p0\nPara(Body) p0\n"},
      {"a number set apart before a guessed heading joins it",
       {text("1", {0.1f, 0.1f, 0.02f, 0.02f}, 16.0f),
        guessed(text("Introduction", {0.14f, 0.1f, 0.3f, 0.02f}, 16.0f), HintKind::Heading{2}, 1.0f,
                "headings")},
       "H2(1 Introduction) p0\n"},
      {"two declared headings stay two",
       {hinted(text("Part", line_box(0)), HintKind::Heading{2}),
        hinted(text("One", line_box(1)), HintKind::Heading{2})},
       "H2(Part) p0\nH2(One) p0\n"},
      {"runs of one line of a declared heading join",
       {hinted(text("Chapter", {0.1f, 0.1f, 0.2f, 0.012f}), HintKind::Heading{2}),
        hinted(text("3", {0.31f, 0.1f, 0.05f, 0.012f}), HintKind::Heading{2})},
       "H2(Chapter 3) p0\n"},
      {"paragraph hints always split",
       {hinted(text("A", line_box(0)), HintKind::Paragraph{}),
        hinted(text("B", line_box(1)), HintKind::Paragraph{})},
       "Para(A) p0\nPara(B) p0\n"},
      {"paragraph then block quote",
       {text("Said", line_box(0)),
        hinted(text("quoted", line_box(1)), HintKind::BlockQuote{}, 0.9f)},
       "Para(Said) p0\nBQ p0 (90%)\n"},
      {"empty pieces give no node", {text("", line_box(0)), text("", line_box(1))}, ""},
      {"a rule ends the paragraph",
       {text("Above", line_box(0)), rect(line_box(1)), text("below", line_box(1))},
       "Para(Above) p0\nPara(below) p0\n"},
      {"document title is a level-1 heading",
       {hinted(text("Report", line_box(0)), HintKind::DocumentTitle{}, 0.5f)},
       "H1(Report) p0\n"},
      {"cell content outside a table is text",
       {hinted(text("loose", line_box(0)), HintKind::ContainedInTableCell{1, 1, 0}, 0.7f)},
       "Para(loose) p0 (70%)\n"},
      {"emphasis then strong keeps italic",
       {hinted(hinted(hinted(text("both", line_box(0)), HintKind::Emphasis{}), HintKind::Strong{}),
               HintKind::Link{"u"})},
       "Para(both) p0 {emphasis=italic} {link_url=u}\n"},
  };
  // Every case sits on page 0 alone, so all expected nodes read p0.
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble({page(0, c.primitives)})), c.want) << c.name;

  // The dump shows a code block only as "Code(plain)", so its text is checked separately: its
  // lines join with a newline instead of a space.
  const AssemblyResult code =
      assemble({page(0, {hinted(text("a", line_box(0)), HintKind::CodeBlock{}),
                         hinted(text("b", line_box(1)), HintKind::CodeBlock{})})});
  EXPECT_EQ(code.root.children.at(0).kind.get_if<model::NodeKind::CodeBlock>()->text, "a\nb");
}

TEST(AssemblerText, OnAPageReadByPositionBlocksKeepToOneColumn) {
  // Two lines of the left column, then the right column's first line back at the top.
  std::vector<Primitive> primitives = {text("left one", {0.1f, 0.1f, 0.35f, 0.012f}),
                                       text("left two.", {0.1f, 0.114f, 0.35f, 0.012f}),
                                       text("right", {0.5f, 0.1f, 0.35f, 0.012f}),
                                       text("on", {0.86f, 0.1f, 0.04f, 0.012f})};
  engine::PageFlush by_position = page(0, primitives);
  // Read by position, the columns are kept apart; without the flag the primitives' own order is
  // followed and all four pieces join into one paragraph.
  by_position.by_position = true;
  EXPECT_EQ(dump(assemble({by_position})), "Para(left one left two.) p0\nPara(right on) p0\n");
  // A reader's own order (tagged) is followed across the columns.
  EXPECT_EQ(dump(assemble({page(0, primitives)})), "Para(left one left two. right on) p0\n");
  // A sentence broken off at the column's foot runs on in lower case at the next column's top
  // when no paragraph start was guessed there.
  primitives[1] = text("left two", {0.1f, 0.114f, 0.35f, 0.012f});
  // With "left two" no longer ending in a period, the lower-case "right" at the next column's top
  // continues the sentence, and all pieces join.
  by_position = page(0, primitives);
  by_position.by_position = true;
  EXPECT_EQ(dump(assemble({by_position})), "Para(left one left two right on) p0\n");
  // A capital at the column's top starts a new paragraph even though the previous line broke off
  // mid-sentence.
  primitives[2] = text("Right", {0.5f, 0.1f, 0.35f, 0.012f});
  by_position = page(0, primitives);
  by_position.by_position = true;
  EXPECT_EQ(dump(assemble({by_position})), "Para(left one left two) p0\nPara(Right on) p0\n");
  // A paragraph guessed to start there keeps the columns apart.
  primitives[2] = guessed(text("right", {0.5f, 0.1f, 0.35f, 0.012f}), HintKind::Paragraph{}, 0.7f,
                          "paragraphs");
  by_position = page(0, primitives);
  by_position.by_position = true;
  EXPECT_EQ(dump(assemble({by_position})), "Para(left one left two) p0\nPara(right on) p0 (70%)\n");
}

// A paragraph of several lines left open at the foot of a column, started below the next column's
// top: a paragraph start guessed at that top is overruled by a line of the column's measure in
// lower case, when nothing stands right above it.
TEST(AssemblerText, OnAPageReadByPositionAGuessedStartAtTheNextColumnsTopTakesUpTheSentence) {
  // The left paragraph starts at y 0.5, below the right column's top at 0.1, which is the
  // condition the header describes. Each case changes one thing: capitals, a piece too narrow to
  // count as a full line of the column (0.05 wide against 0.35), a line ending at 0.098 just above
  // the top line, or a left paragraph of a single line.
  struct Case {
    const char* name;
    std::vector<Primitive> left;
    std::vector<Primitive> right;
    const char* want;
  };
  const auto column_top = [](std::string content, float y, float width) {
    return guessed(text(std::move(content), {0.5f, y, width, 0.012f}), HintKind::Paragraph{}, 0.7f,
                   "paragraphs");
  };
  const std::vector<Primitive> two_lines = {text("left one", {0.1f, 0.5f, 0.35f, 0.012f}),
                                            text("left two", {0.1f, 0.514f, 0.35f, 0.012f})};
  // Where the guessed start is overruled the joined paragraph carries the guess's 70% confidence;
  // where it holds, only the right paragraph shows it.
  const Case cases[] = {
      {"runs on", two_lines, {column_top("right on", 0.1f, 0.35f)},
       "Para(left one left two right on) p0 (70%)\n"},
      {"in capitals", two_lines, {column_top("Right on", 0.1f, 0.35f)},
       "Para(left one left two) p0\nPara(Right on) p0 (70%)\n"},
      {"a short piece, no line of the column", two_lines, {column_top("right", 0.1f, 0.05f)},
       "Para(left one left two) p0\nPara(right) p0 (70%)\n"},
      {"text right above it",
       two_lines,
       {text("Above.", {0.5f, 0.086f, 0.35f, 0.012f}), column_top("right on", 0.1f, 0.35f)},
       "Para(left one left two) p0\nPara(Above.) p0\nPara(right on) p0 (70%)\n"},
      {"a paragraph of one line",
       {text("left one", {0.1f, 0.5f, 0.35f, 0.012f})},
       {column_top("right on", 0.1f, 0.35f)},
       "Para(left one) p0\nPara(right on) p0 (70%)\n"},
  };
  // The left column's pieces are placed before the right column's, so the right column's top comes
  // after the open paragraph in input order.
  for (const Case& c : cases) {
    std::vector<Primitive> primitives = c.left;
    primitives.insert(primitives.end(), c.right.begin(), c.right.end());
    engine::PageFlush flush = page(0, primitives);
    flush.by_position = true;
    EXPECT_EQ(dump(assemble({flush})), c.want) << c.name;
  }
}

// On a page read by position, a paragraph start guessed at the line right under a full line that
// breaks off inside its sentence is overruled when the line goes on with the sentence in lower
// case, in words: two of them will do ("individual retirement"), one alone does not.
TEST(AssemblerText, OnAPageReadByPositionAGuessedStartRightUnderTakesUpTheSentence) {
  // The upper line runs 0.4 wide and ends mid-sentence at y 0.512; the guessed start lies right
  // under it at 0.514. Only the word count and case of the lower line change between cases.
  struct Case {
    const char* name;
    const char* under;
    const char* want;
  };
  const Case cases[] = {
      {"a line of words", "month after it", "Para(Due by the month after it) p0 (70%)\n"},
      {"two words", "month ends", "Para(Due by the month ends) p0 (70%)\n"},
      {"one word", "month", "Para(Due by the) p0\nPara(month) p0 (70%)\n"},
      {"in capitals", "Month ends", "Para(Due by the) p0\nPara(Month ends) p0 (70%)\n"},
  };
  // Each case builds one by-position page of just the two lines.
  for (const Case& c : cases) {
    engine::PageFlush flush =
        page(0, {text("Due by the", {0.1f, 0.5f, 0.4f, 0.012f}),
                 guessed(text(c.under, {0.1f, 0.514f, 0.1f, 0.012f}), HintKind::Paragraph{}, 0.7f,
                         "paragraphs")});
    flush.by_position = true;
    EXPECT_EQ(dump(assemble({flush})), c.want) << c.name;
  }
}

// A paragraph left open at a page's foot runs on into the next page's first line, a paragraph
// start guessed there, when that line reads as the rest of its sentence: after a word or a word
// broken by a hyphen, not after a sentence's end.
TEST(AssemblerText, AGuessedStartOnTheNextPageTakesUpTheOpenSentence) {
  // The next page's line "resentations" is chosen so that the expected text shows exactly how it
  // was joined. After "rep-" the hyphen is removed and the word fuses into "representations";
  // after "their" a space is put in; after a sentence end or a lone dash following a space, the
  // guessed start holds and two paragraphs result.
  struct Case {
    const char* last_line;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"objects are given a key, their rep-",
       {"first line of the paragraph objects are given a key, their representations are keyed"}},
      {"objects are given a key, their",
       {"first line of the paragraph objects are given a key, their resentations are keyed"}},
      {"objects are given a key here.",
       {"first line of the paragraph objects are given a key here.", "resentations are keyed"}},
      {"objects are given a key, -",
       {"first line of the paragraph objects are given a key, -", "resentations are keyed"}},
  };
  // The open paragraph ends near the page's foot (0.814 to 0.826) and the next page's guessed
  // start sits at its top, both read by position.
  for (const Case& c : cases) {
    engine::PageFlush first =
        page(0, {text("first line of the paragraph", {0.1f, 0.8f, 0.4f, 0.012f}),
                 text(c.last_line, {0.1f, 0.814f, 0.4f, 0.012f})});
    engine::PageFlush second =
        page(1, {guessed(text("resentations are keyed", {0.1f, 0.1f, 0.3f, 0.012f}),
                         HintKind::Paragraph{}, 0.7f, "paragraphs")});
    first.by_position = second.by_position = true;
    const AssemblyResult result = assemble({first, second});
    // Only paragraphs are collected, in tree order, so the expected lists also check that the
    // joined paragraph stays where the first page put it.
    std::vector<std::string> found;
    for (const model::DocumentNode& node : result.root.children) {
      if (const auto* paragraph = node.kind.get_if<model::NodeKind::Paragraph>())
        found.push_back(paragraph->text);
    }
    EXPECT_EQ(found, c.want) << c.last_line;
  }
}

// A paragraph left open at a page's foot goes on past a figure and its caption at the next
// page's top, with the first line after the caption that reads as the rest of its sentence; it
// is emitted whole when it takes that line up.
TEST(AssemblerText, AnOpenSentenceGoesOnPastTheNextPagesFigureAndCaption) {
  // Each case varies the caption or the line under it. The open paragraph waits for the line under
  // a caption that starts "Figure 2." and ends a sentence, and only when that line begins in lower
  // case; then the caption comes first and the paragraph is emitted whole after it. A capital
  // start, a caption broken off mid-sentence or a line not worded like a caption leave the open
  // paragraph first and alone.
  struct Case {
    const char* name;
    const char* caption;
    const char* next;
    std::vector<std::string> want;
  };
  const std::string last_line = "inlined parts of outer loops within the inner loops (because";
  const std::string open = "Trace trees were first proposed for Java and " + last_line;
  const Case cases[] = {
      {"the rest of the sentence under the caption", "Figure 2. Time spent.",
       "inner loops become hot", {"Figure 2. Time spent.", open + " inner loops become hot"}},
      {"a new sentence under the caption", "Figure 2. Time spent.", "Inner loops become hot",
       {open, "Figure 2. Time spent.", "Inner loops become hot"}},
      {"a caption breaking off", "Figure 2. Time spent in", "inner loops become hot",
       {open, "Figure 2. Time spent in", "inner loops become hot"}},
      {"no caption", "Time spent on the loops.", "inner loops become hot",
       {open, "Time spent on the loops.", "inner loops become hot"}},
  };
  for (const Case& c : cases) {
    engine::PageFlush first =
        page(0, {text("Trace trees were first proposed for Java and", {0.1f, 0.8f, 0.4f, 0.012f}),
                 text(last_line, {0.1f, 0.814f, 0.4f, 0.012f})});
    // The 5-point "loop-a" stands for text inside the figure, above the caption; it is filtered
    // out of the collected paragraphs so the expectations show only the caption and the body text.
    engine::PageFlush second =
        page(1, {text("loop-a", {0.1f, 0.05f, 0.05f, 0.006f}, 5.0f),
                 guessed(text(c.caption, {0.1f, 0.1f, 0.4f, 0.012f}), HintKind::Paragraph{}, 0.7f,
                         "paragraphs"),
                 guessed(text(c.next, {0.1f, 0.15f, 0.4f, 0.012f}), HintKind::Paragraph{}, 0.7f,
                         "paragraphs")});
    // Unlike the preceding tests these pages are not read by position.
    const AssemblyResult result = assemble({first, second});
    std::vector<std::string> found;
    for (const model::DocumentNode& node : result.root.children) {
      const auto* paragraph = node.kind.get_if<model::NodeKind::Paragraph>();
      if (paragraph != nullptr && paragraph->text != "loop-a")
        found.push_back(paragraph->text);
    }
    EXPECT_EQ(found, c.want) << c.name;
  }
}

// Three guessed level-2 lines in a row: "2) Public" and "comment" join, but a line opening with
// its own number, like "2)" under "1) Call to order", starts the next heading.
TEST(AssemblerText, OnAPageReadByPositionANumberedLineUnderAGuessedHeadingIsTheNext) {
  auto guessed_head = [](std::string content, int line) {
    return guessed(text(std::move(content), line_box(line)), HintKind::Heading{2}, 1.0f,
                   "headings");
  };
  engine::PageFlush flush = page(0, {guessed_head("1) Call to order", 0),
                                     guessed_head("2) Public", 1), guessed_head("comment", 2)});
  flush.by_position = true;
  EXPECT_EQ(dump(assemble({flush})), "H2(1) Call to order) p0\nH2(2) Public comment) p0\n");
}

// Each call puts one rectangle between two lines; "first" spans y 0.1 to 0.112 and "second" starts
// at 0.114.
TEST(AssemblerText, OnAPageReadByPositionARuleEndsABlockAndABackdropDoesNot) {
  auto read_by_position = [](Primitive between) {
    engine::PageFlush flush =
        page(0, {text("first", {0.1f, 0.1f, 0.5f, 0.012f}), std::move(between),
                 text("second", {0.1f, 0.114f, 0.5f, 0.012f})});
    flush.by_position = true;
    return dump(assemble({flush}));
  };
  // A box as tall as the line, laid under it before it is drawn, and a thin rule.
  EXPECT_EQ(read_by_position(rect({0.1f, 0.113f, 0.5f, 0.014f})), "Para(first second) p0\n");
  EXPECT_EQ(read_by_position(rect({0.1f, 0.113f, 0.5f, 0.001f})),
            "Para(first) p0\nPara(second) p0\n");
  // A frame's edge drawn through the first line's glyphs, reaching past its left end (another
  // box's side, sorted after the line by its top), stands above its baseline: it parts the line
  // from nothing under it.
  EXPECT_EQ(read_by_position(rect({0.05f, 0.1035f, 0.2f, 0.001f})), "Para(first second) p0\n");
}

// The underline at 0.1105 lies inside the first line's box (0.1 to 0.112), near its foot.
TEST(AssemblerText, AnUnderlineEndsABlockOnlyBeforeTextStartingAnew) {
  // A link's underline drawn across the foot of its line, on a page read by position: the wrapped
  // rest of the link in lower case runs on; a new line in capitals starts a new paragraph.
  auto read_by_position = [](std::string next) {
    engine::PageFlush flush = page(
        0, {text("See the site", {0.1f, 0.1f, 0.5f, 0.012f}), rect({0.1f, 0.1105f, 0.5f, 0.001f}),
            text(std::move(next), {0.1f, 0.114f, 0.5f, 0.012f})});
    flush.by_position = true;
    return dump(assemble({flush}));
  };
  // Lower-case text after the underline runs on with the link's line; capitals start anew.
  EXPECT_EQ(read_by_position("of the club"), "Para(See the site of the club) p0\n");
  EXPECT_EQ(read_by_position("News Home"), "Para(See the site) p0\nPara(News Home) p0\n");
}

// ContinuesPrevious ties a primitive to the element before it, overriding gap, size and
// heading-level tests that would otherwise split them.
TEST(AssemblerText, ContinuationJoinsTheElementItContinues) {
  const auto cont = [](Primitive primitive) {
    return hinted(std::move(primitive), HintKind::ContinuesPrevious{});
  };
  const auto para = [](std::string content, int line) {
    return hinted(text(std::move(content), line_box(line)), HintKind::Paragraph{});
  };
  // Every list item in these cases is the same unordered level-0 item with no number given, so
  // only the continuation hints decide where one item ends.
  const HintKind bullet = HintKind::ListItem{0, false, std::nullopt};
  struct Case {
    const char* name;
    std::vector<Primitive> primitives;
    std::string want;
  };
  // Notable cases: the third line at line_box(9) still joins, a line-end hyphen after a letter is
  // kept but joined without a space, a dash after a space keeps its spaces, a continuation hint
  // given `true` puts its text on a new line inside the item, a rectangle inside a continued
  // element does not end it, and a SectionEnd on a continuation closes the section after the
  // joined text.
  const Case cases[] = {
      {"paragraph lines join however far apart",
       {para("One", 0), cont(para("line", 1)), cont(para("and more", 9))},
       "Para(One line and more) p0\n"},
      {"the next element is a paragraph of its own",
       {para("One", 0), cont(para("line", 1)), para("Two", 2)},
       "Para(One line) p0\nPara(Two) p0\n"},
      {"a hyphen at a line end is kept and the word runs on",
       {para("a well-", 0), cont(para("known case", 1))},
       "Para(a well-known case) p0\n"},
      {"a dash after a space is not a hyphen",
       {para("yes -", 0), cont(para("no", 1))},
       "Para(yes - no) p0\n"},
      {"a heading on two lines in two sizes",
       {hinted(text("Big", line_box(0), 18.0f), HintKind::Heading{1}),
        cont(hinted(text("title", line_box(3), 12.0f), HintKind::Heading{1}))},
       "H1(Big title) p0\n"},
      {"a list item body on two lines, without a list group",
       {hinted(text("1. First", line_box(0)), bullet),
        cont(hinted(text("wrapped", line_box(1)), bullet)),
        hinted(text("2. Second", line_box(2)), bullet)},
       "UList p0\n  LI(1. First wrapped) p0\n  LI(2. Second) p0\n"},
      {"a list item's block on a line of its own is a line of the item's text",
       {hinted(text("Headline", line_box(0)), bullet),
        hinted(hinted(text("Source ", line_box(1)), bullet), HintKind::ContinuesPrevious{true}),
        hinted(hinted(text("and more", line_box(2)), bullet), HintKind::ContinuesPrevious{})},
       "UList p0\n  LI(Headline\nSource and more) p0\n"},
      {"nothing open: the continuation opens its own block",
       {cont(para("Alone", 0))},
       "Para(Alone) p0\n"},
      {"an underline drawn inside the element does not end it",
       {para("see", 0), rect(line_box(0)), cont(para("here", 1))},
       "Para(see here) p0\n"},
      {"a rule between two blocks of plain text still parts them",
       {text("One", line_box(0)), rect(line_box(1)), text("Two", line_box(1))},
       "Para(One) p0\nPara(Two) p0\n"},
      {"the section closes after the joined text",
       {hinted(para("In", 0), HintKind::SectionStart{"S"}),
        hinted(cont(para("side", 1)), HintKind::SectionEnd{}), para("Out", 2)},
       "Section(L1) p0 {title=S}\n  Para(In side) p0\nPara(Out) p0\n"},
  };
  // All cases are single pages, so every node reads p0.
  for (const Case& c : cases)
    EXPECT_EQ(dump(assemble({page(0, c.primitives)})), c.want) << c.name;

  // An element running on to the next page: its text there joins the block, whatever the next
  // page's first line looks like; without the hint the block ends with the page.
  // A rule drawn at the foot of the first page (after the text, as the page draws it) does not
  // change that.
  const auto across = [&](bool continues, bool footer_rule) {
    Primitive next = para("ends here.", 0);
    if (continues)
      next = cont(std::move(next));
    std::vector<Primitive> first = {para("Starts on one page.", 40)};
    if (footer_rule)
      first.push_back(rect(line_box(45)));
    return dump(assemble({page(0, first), page(1, {next})}));
  };
  // Both expectations are run with and without the footer rule, whose presence must not change the
  // outcome.
  for (const bool footer_rule : {false, true}) {
    EXPECT_EQ(across(true, footer_rule), "Para(Starts on one page. ends here.) p0-1\n")
        << footer_rule;
    EXPECT_EQ(across(false, footer_rule), "Para(Starts on one page.) p0\nPara(ends here.) p1\n")
        << footer_rule;
  }
}

TEST(AssemblerText, HeadingDemotion) {
  // Ten body lines of 12 points count twice each: the histogram holds 20 at 12.0 before the
  // heading is dispatched (the heading itself adds its own counts at its own size).
  std::vector<Primitive> body;
  for (int i = 0; i < 10; ++i)
    body.push_back(hinted(text("body", line_box(2 * i + 4), 12.0f), HintKind::Paragraph{}));
  struct Case {
    const char* name;
    Primitive heading;
    std::string want_first;
  };
  const Case cases[] = {
      {"guessed heading in body size",
       guessed(text("Scope", line_box(40), 12.0f), HintKind::Heading{2}, 0.9f, "headings"),
       "Para(Scope) p0 (72%)\n"},
      {"guessed heading in a larger size",
       guessed(text("Scope", line_box(40), 16.0f), HintKind::Heading{2}, 0.9f, "headings"),
       "H2(Scope) p0 (90%)\n"},
      {"sentence as guessed heading",
       guessed(text("This is a sentence.", line_box(40), 16.0f), HintKind::Heading{2}, 1.0f,
               "headings"),
       "Para(This is a sentence.) p0 (80%)\n"},
      // A heading the format declares stays one, whatever its size or wording.
      {"declared heading in body size",
       hinted(text("Scope", line_box(40), 12.0f), HintKind::Heading{2}, 0.9f),
       "H2(Scope) p0 (90%)\n"},
      {"declared question", hinted(text("What is it?", line_box(40), 12.0f), HintKind::Heading{2}),
       "H2(What is it?) p0\n"},
      {"declared long heading with a comma",
       hinted(text("Results, discussion and a long list of what the survey found on the coast",
                   line_box(40), 16.0f),
              HintKind::Heading{3}),
       "H3(Results, discussion and a long\u2026) p0\n"},  // the dump shortens long texts
  };
  // Each case is the ten body paragraphs plus one heading, so exactly eleven top-level nodes are
  // expected and only the last one is compared.
  for (const Case& c : cases) {
    std::vector<Primitive> primitives = body;
    primitives.push_back(c.heading);
    const AssemblyResult result = assemble({page(0, primitives)});
    ASSERT_EQ(result.root.children.size(), 11u) << c.name;
    EXPECT_EQ(dump(result.root.children.back()), c.want_first) << c.name;
  }

  // The words of one line, each guessed a heading in body size, stay one paragraph.
  std::vector<Primitive> primitives = body;
  for (const auto& [word, x] : {std::pair{"Records", 0.1f}, {"for", 0.2f}, {"Individuals", 0.3f}}) {
    primitives.push_back(guessed(text(word, {x, 0.9f, 0.09f, 0.012f}, 12.0f), HintKind::Heading{2},
                                 0.9f, "headings"));
  }
  const AssemblyResult words = assemble({page(0, primitives)});
  EXPECT_EQ(dump(words.root.children.back()), "Para(Records for Individuals) p0 (72%)\n");

  // The histogram counts every text primitive twice when it is dispatched on its own.
  Assembler assembler = Assembler::with_defaults();
  assembler.process_page(page(0, body));
  EXPECT_EQ(assembler.font_sizes().total(), 20u);
  EXPECT_EQ(assembler.font_sizes().count(12.0f), 20u);
}

// The expected levels are reached only after both pages are seen: "Samples" at 13 pt, guessed
// level 1 on page 1, becomes H3 because 24 pt and 16 pt rank above it across the document,
// "Results" at 16 pt becomes H2 like "Methods", and 13.2 pt ranks with 13 pt.
TEST(AssemblerText, GuessedHeadingLevelsHoldForTheDocument) {
  // The page's look gave 13 pt level 1 on the second page, where it was the largest size, and
  // 16 pt level 3: sizes rank once for the document, below the largest size's level.
  const auto head = [](std::string words, int line, float size, std::uint8_t level) {
    return guessed(text(std::move(words), line_box(line), size), HintKind::Heading{level}, 1.0f,
                   "headings");
  };
  const AssemblyResult result =
      assemble({page(0, {head("Title", 0, 24.0f, 1), head("Methods", 4, 16.0f, 2)}),
                page(1, {head("Samples", 0, 13.0f, 1), head("Results", 4, 16.0f, 3),
                         head("Soil", 8, 13.2f, 2)})});
  EXPECT_EQ(dump(result.root),
            "Document p0-1\n  H1(Title) p0\n  H2(Methods) p0\n  H3(Samples) p1\n  H2(Results) p1\n"
            "  H3(Soil) p1\n");
}

// The 11-point heads span number depths one to three; "4 Results", depth one, appears only on page
// 1, yet the page-0 heads already expect H4 and H5 as if it were counted. "Report", the largest
// size, keeps its guessed level 2, and the 10-point "Notes" goes one level below the deepest
// 11-point head.
TEST(AssemblerText, NumberedHeadsOfOneSizeNestByTheirNumbersDepth) {
  // Heads set alike differ in level by their numbers' depth, the shallowest at the size's level;
  // a smaller size ranks under the deepest of them.
  const auto head = [](std::string words, int line, float size) {
    return guessed(text(std::move(words), line_box(line), size), HintKind::Heading{2}, 1.0f,
                   "headings");
  };
  const AssemblyResult result =
      assemble({page(0, {head("Report", 0, 16.0f), head("3.4.2. Blood pressure", 4, 11.0f),
                         head("3.5. Investigations", 8, 11.0f),
                         head("3.5.1. Households", 12, 11.0f), head("Notes", 16, 10.0f)}),
                page(1, {head("4 Results", 0, 11.0f), head("4.1 Counts", 4, 11.0f)})});
  EXPECT_EQ(dump(result.root),
            "Document p0-1\n  H2(Report) p0\n  H5(3.4.2. Blood pressure) p0\n"
            "  H4(3.5. Investigations) p0\n  H5(3.5.1. Households) p0\n  H6(Notes) p0\n"
            "  H3(4 Results) p1\n  H4(4.1 Counts) p1\n");
}

// The last line of page 3 sits at line_box(40), and page 4's first line at line_box(0). A
// page-footer primitive is added after page 4's first line, so continuation must skip it and it
// becomes the one expected artifact. The abbreviation "p." joins only when left edge and font size
// match the previous line exactly.
TEST(AssemblerText, ParagraphAcrossPages) {
  struct Case {
    const char* name;
    std::string last_on_page;
    Primitive first_on_next;
    std::string want;
  };
  const Case cases[] = {
      {"lower-case start continues", "the following", text("items are listed", line_box(0)),
       "Para(the following items are listed) p3-4\n"},
      {"sentence end and capital start", "the end of the matter.", text("Next part", line_box(0)),
       "Para(the end of the matter.) p3\nPara(Next part) p4\n"},
      {"abbreviation, same geometry", "see p.", text("Twelve", line_box(0)),
       "Para(see p. Twelve) p3-4\n"},
      {"abbreviation, other left edge", "see p.", text("Twelve", {0.3f, 0.1f, 0.6f, 0.012f}),
       "Para(see p.) p3\nPara(Twelve) p4\n"},
      {"abbreviation, other size", "see p.", text("Twelve", line_box(0), 11.0f),
       "Para(see p.) p3\nPara(Twelve) p4\n"},
      {"hinted paragraph never continues", "the following",
       hinted(text("items", line_box(0)), HintKind::Paragraph{}),
       "Para(the following) p3\nPara(items) p4\n"},
  };
  // The page footer comes after the first content: the continuation test looks past page
  // furniture.
  for (const Case& c : cases) {
    const AssemblyResult result = assemble(
        {page(3, {text(c.last_on_page, line_box(40))}),
         page(4, {c.first_on_next, hinted(text("4", line_box(60)), HintKind::PageFooter{})})});
    // Only the children are dumped, so the root's own line and any artifact lines stay out of the
    // comparison.
    std::string got;
    for (const auto& child : result.root.children)
      dump_node(child, 0, got);
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(result.artifacts.size(), 1u) << c.name;
  }
  // A running header at the top of page 4 is kept aside as an artifact by default, and the body
  // line under it still continues the paragraph.
  const AssemblyResult headed =
      assemble({page(3, {text("the following", line_box(40))}),
                page(4, {hinted(text("Running head", line_box(0)), HintKind::PageHeader{}),
                         text("items", line_box(2))})});
  EXPECT_EQ(dump(headed), "Para(the following items) p3-4\nartifact PgHdr p4\n")
      << "a running header set apart does not end the paragraph the page continues";
  // With `keep_artifacts` off the header becomes a node in the tree and stands between the two
  // lines, so they no longer join.
  engine::StructureConfig inline_artifacts;
  inline_artifacts.keep_artifacts = false;
  const AssemblyResult inlined =
      assemble({page(3, {text("the following", line_box(40))}),
                page(4, {hinted(text("Running head", line_box(0)), HintKind::PageHeader{}),
                         text("items", line_box(2))})},
               inline_artifacts);
  EXPECT_EQ(dump(inlined), "Para(the following) p3\nPgHdr p4\nPara(items) p4\n")
      << "a running header kept in the tree ends the paragraph";
}

// One section holds every kind of leaf: text and rectangle footnotes, sidebars of text, empty text
// and a rectangle, a linked image with bytes and alt text, and an image with no bytes or alt.
// Header and footer are artifacts. Only the sidebar with text gives a node; the empty and
// rectangle sidebars give none.
TEST(AssemblerLeaves, ArtifactsFootnotesSidebarsImages) {
  const std::vector<engine::PageFlush> pages = {
      page(0, {hinted(text(""), HintKind::SectionStart{"S"}),
               hinted(text("Header", {0.1f, 0.01f, 0.8f, 0.02f}), HintKind::PageHeader{}, 0.9f),
               hinted(text("Body", line_box(5)), HintKind::Paragraph{}),
               hinted(text("See note", line_box(20)), HintKind::Footnote{"1"}),
               hinted(rect(), HintKind::Footnote{"2"}),
               hinted(text("Aside", line_box(30)), HintKind::Sidebar{}),
               hinted(text(""), HintKind::Sidebar{}), hinted(rect(), HintKind::Sidebar{}),
               hinted(image({std::byte{0x0A}, std::byte{0xFF}, std::byte{0x00}}, "Logo"),
                      HintKind::Link{"https://x"}),
               image({}, std::nullopt, model::ImageFormat::Jpeg),
               hinted(text("Footer", {0.1f, 0.97f, 0.8f, 0.02f}), HintKind::PageFooter{}),
               hinted(text(""), HintKind::SectionEnd{})}),
  };
  EXPECT_EQ(dump(assemble(pages)),
            "Section(L1) p0 {title=S}\n"
            "  Para(Body) p0\n"
            "  Fn(1) p0\n"
            "  Fn(2) p0\n"
            "  Para(Aside) p0 {role=sidebar}\n"
            "  Img(PNG, Logo) p0 {image_data_hex=0aff00} {link_url=https://x}\n"
            "  Img(JPEG, no alt) p0\n"
            "artifact PgHdr p0 (90%)\n"
            "artifact PgFtr p0\n");
  // The header at y 0.01 lies above everything else; kept as an artifact it must not pull the
  // section's box up to the top.
  const AssemblyResult kept = assemble(pages);
  const model::DocumentNode& section = kept.root.children.at(0);
  EXPECT_GT(section.bbox.y, 0.05f) << "artifacts do not widen the section";
  // The footnote hinted on a rectangle has no text, so its node's text is empty.
  EXPECT_EQ(section.children.at(2).kind.get_if<model::NodeKind::Footnote>()->text, "");

  // With artifacts inline the header is the section's first child, and the section's box grows
  // from the header's top at 0.01 down to the footer's bottom at 0.97 + 0.02 = 0.99.
  engine::StructureConfig inline_artifacts;
  inline_artifacts.keep_artifacts = false;
  const AssemblyResult inlined = assemble(pages, inline_artifacts);
  EXPECT_TRUE(inlined.artifacts.empty());
  const model::DocumentNode& widened = inlined.root.children.at(0);
  EXPECT_EQ(dump(widened.children.front()), "PgHdr p0 (90%)\n");
  EXPECT_FLOAT_EQ(widened.bbox.y, 0.01f);
  EXPECT_FLOAT_EQ(widened.bbox.y + widened.bbox.height, 0.99f);
}

// Both flushes are page 0, so the footnote and the second item arrive without a page change; the
// footnote node is placed before the list, and the list is still open for the second item.
TEST(AssemblerPages, SamePageTwiceRunsNoPageChange) {
  // A second flush of page 0 keeps the open list although it starts with a paragraph.
  const AssemblyResult result =
      assemble({page(0, {hinted(text("\u2022 One"), HintKind::ListItem{0, false, 0})}),
                page(0, {hinted(text("Footnote text"), HintKind::Footnote{"1"}),
                         hinted(text("\u2022 Two"), HintKind::ListItem{0, false, 0})})});
  EXPECT_EQ(dump(result), "Fn(1) p0\nUList p0\n  LI(\u2022 One) p0\n  LI(\u2022 Two) p0\n");
}

}  // namespace
}  // namespace kivo::structure::assembler
