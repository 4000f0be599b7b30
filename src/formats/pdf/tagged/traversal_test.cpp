/*
 * Checks the structure walk through the loader. Each test builds a small structure tree with
 * TreeBuilder and loads it as a marked, non-suspect document. It then reads back what the walk
 * left in the page contexts: per-MCID hints and languages, reading items with their text blocks
 * and section brackets, alternate-text candidates, semantic nodes and the closing warnings. The
 * helpers turn the context into plain vectors, so a test compares a whole sequence at once. Where
 * a test compares node indices with builder indices, it relies on the builder adding elements in
 * the order the walk visits them.
 */
#include "formats/pdf/tagged/traversal.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/pdf/engine/test_support.hpp"
#include "formats/pdf/tagged/load.hpp"
#include "formats/pdf/tagged/test_tree.hpp"

namespace kivo::formats::pdf::tagged {
namespace {

using engine::Object;
using kivo::model::HintKind;
using kivo::model::SemanticHint;
using kivo::model::Warning;
using kivo::model::WarningKind;
using testing::TreeBuilder;

// MarkInfo{true, false, false} is the marked, non-suspect case of the decision table below, so the
// tree is always walked.
model::TaggedPdfContext walk(const engine::StructTree& tree, std::vector<Warning>& warnings) {
  return load::build_tagged_pdf_context(engine::MarkInfo{true, false, false},
                                        std::optional<engine::StructTree>(tree), warnings);
}

// Order is kept, so a test checks both which warnings were raised and the order they came in.
std::vector<std::string> messages(const std::vector<Warning>& warnings) {
  std::vector<std::string> out;
  for (const Warning& warning : warnings)
    out.push_back(warning.message);
  return out;
}

// The hints the page's metadata holds for an MCID.
std::vector<SemanticHint> hints_of(const model::TaggedPdfContext& context, std::uint32_t page,
                                   std::uint32_t mcid) {
  // A page that got no context yields no hints rather than dereferencing a null pointer.
  const model::TaggedPageContext* page_context = context.page(page);
  return page_context != nullptr ? page_context->metadata_for_mcid(mcid).hints
                                 : std::vector<SemanticHint>{};
}

TEST(TaggedTraversal, TableCellsRowsAndSpans) {
  TreeBuilder b;
  const auto table = b.add("Table");
  const auto head = b.add("THead", table);
  // Entering a TR takes the table's next row number as its row (0 here), resets the column to 0
  // and advances the row counter. Leaving restores in_row, row and column but keeps the counter,
  // so the body's row is 1.
  const auto row0 = b.add("TR", head);
  const auto th = b.add("TH", row0);
  b.mcid(th, 0);
  const auto body = b.add("TBody", table);
  const auto row1 = b.add("TR", body);
  const auto td0 = b.add("TD", row1);
  b.mcid(td0, 1);
  const auto td1 = b.add("TD", row1);
  // Columns in row 1 advance by each cell's span: td0 sits at 0 and moves the column to 1, td1
  // sits at 1 and moves it to 4 with ColSpan 3, and td2 sits at 4.
  b.attr(td1, "ColSpan", Object::integer(3));
  b.mcid(td1, 2);
  const auto td2 = b.add("TD", row1);
  // A ColSpan of 0 is raised to 1 by the max in enter_element, so td2 still spans one column.
  b.attr(td2, "ColSpan", Object::integer(0));
  b.mcid(td2, 3);
  // After its row is left, in_row is false again, so neither this cell nor after_row gets a
  // CellContext and their MCIDs carry no table hint.
  const auto stray = b.add("TD", table);  // directly under the table: no row
  b.mcid(stray, 4);
  const auto after_row = b.add("TD", body);
  b.mcid(after_row, 5);

  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_TRUE(context.is_tagged);
  // The cell hints follow CellContext's order after the header flag: row, column, row span, column
  // span; only the TH adds the header hint.
  EXPECT_EQ(hints_of(context, 0, 0),
            (std::vector<SemanticHint>{SemanticHint::from_format(HintKind::TableHeader{0}),
                                       SemanticHint::from_format(HintKind::TableCell{0, 0, 1, 1})}));
  EXPECT_EQ(hints_of(context, 0, 1),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::TableCell{1, 0, 1, 1})});
  EXPECT_EQ(hints_of(context, 0, 2),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::TableCell{1, 1, 1, 3})});
  EXPECT_EQ(hints_of(context, 0, 3),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::TableCell{1, 4, 1, 1})});
  EXPECT_TRUE(hints_of(context, 0, 4).empty());
  EXPECT_TRUE(hints_of(context, 0, 5).empty());
}

TEST(TaggedTraversal, ColumnAdvanceSaturates) {
  TreeBuilder b;
  const auto row = b.add("TR", b.add("Table"));
  const auto wide = b.add("TD", row);
  // The column counter advances with saturating_add: 0 plus 4294967295 gives 4294967295, and
  // adding the next cell's 1 stays there instead of wrapping to 0.
  b.attr(wide, "ColSpan", Object::integer(4294967295LL));
  const auto next = b.add("TD", row);
  b.mcid(next, 0);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  EXPECT_EQ(hints_of(context, 0, 0), std::vector<SemanticHint>{SemanticHint::from_format(
                                         HintKind::TableCell{0, 4294967295U, 1, 1})});
}

TEST(TaggedTraversal, ListsLinksBlocksAndLanguage) {
  TreeBuilder b;
  const auto doc = b.add("Document");
  b[doc].lang = "en";
  const auto list = b.add("L", doc);
  // A list's depth is the number of lists already open: 0 here, 1 for the nested list.
  b.attr(list, "ListNumbering", Object::name("Decimal"));
  const auto item = b.add("LI", list);
  const auto body = b.add("LBody", item);
  b.mcid(body, 0);
  // Unlike the outer list this one sets no ListNumbering, and its item comes back with an inferred
  // hint of confidence 0.75 at depth 1.
  const auto nested = b.add("L", body);
  const auto inner = b.add("LI", nested);
  b.mcid(inner, 1);
  // With no list open, an LI sets list_item to nothing, so MCID 2 gets no list hint.
  const auto lonely = b.add("LI", doc);  // outside any list
  b.mcid(lonely, 2);
  const auto quote = b.add("Quote", doc);
  const auto para = b.add("P", quote);
  // An element's own language wins, else its parent's. "fr" reaches the link below but not the
  // sibling P, which inherits "en" from the Document through the Quote.
  b[para].lang = "fr";
  b.mcid(para, 3);
  const auto link = b.add("Link", para);
  // The link hint is pushed on entry and popped on leaving. The link runs inline in the paragraph,
  // so its MCID carries the link hint and the paragraph's hint.
  b.attr(link, "URI", Object::string("https://e.x"));
  b.mcid(link, 4);
  const auto sibling = b.add("P", quote);
  b.mcid(sibling, 5);

  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const model::TaggedPageContext* page = context.page(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(hints_of(context, 0, 0), std::vector<SemanticHint>{SemanticHint::from_format(
                                         HintKind::ListItem{0, true, std::nullopt})});
  EXPECT_EQ(hints_of(context, 0, 1),
            std::vector<SemanticHint>{SemanticHint::from_heuristic(
                HintKind::ListItem{1, false, std::nullopt}, 0.75f, "tagged-pdf-list-inference")});
  EXPECT_TRUE(hints_of(context, 0, 2).empty());
  // The innermost block only: a paragraph inside a quote is a paragraph.
  EXPECT_EQ(hints_of(context, 0, 3),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::Paragraph{})});
  EXPECT_EQ(hints_of(context, 0, 4),
            (std::vector<SemanticHint>{SemanticHint::from_format(HintKind::Link{"https://e.x"}),
                                       SemanticHint::from_format(HintKind::Paragraph{})}));
  EXPECT_EQ(page->metadata_for_mcid(3).language, "fr");
  EXPECT_EQ(page->metadata_for_mcid(4).language, "fr");  // inherited from its paragraph
  EXPECT_EQ(page->metadata_for_mcid(5).language, "en");  // the sibling does not see "fr"
  EXPECT_EQ(page->metadata_for_mcid(0).language, "en");
}

TEST(TaggedTraversal, AFormulaInAParagraphIsPartOfItAndOneOnItsOwnIsABlock) {
  TreeBuilder b;
  const auto sect = b.add("Sect");
  const auto para = b.add("P", sect);
  b.mcid(para, 0);
  // Inside the P the formula is flowing: it opens no block, so MCIDs 0 to 2 all belong to the P's
  // block, node 1.
  const auto inline_formula = b.add("Formula", para);
  b.mcid(inline_formula, 1);
  b.mcid(para, 2);
  // Directly under the Sect the formula is not flowing. enter_element pushes a paragraph role for
  // it, and it becomes block 3, its own node, holding MCIDs 3 and 4.
  const auto display = b.add("Formula", sect);
  b.mcid(display, 3);
  b.mcid(display, 4);
  const auto cell_table = b.add("Table", sect);
  // The TD holds one text, so it becomes block 6; the formula inside it is flowing and takes that
  // block.
  const auto cell = b.add("TD", b.add("TR", cell_table));
  b.mcid(cell, 5);
  b.mcid(b.add("Formula", cell), 6);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const SemanticHint paragraph = SemanticHint::from_format(HintKind::Paragraph{});
  // Node indices in visiting order: Sect 0, P 1, inline Formula 2, display Formula 3, Table 4,
  // TR 5, TD 6, Formula in the cell 7.
  std::vector<std::pair<std::uint32_t, std::optional<std::size_t>>> blocks;
  for (const model::TaggedReadingItem& item : context.page(0)->reading_items) {
    if (const auto* content = std::get_if<model::ContentItem>(&item))
      blocks.emplace_back(content->mcid, content->block ? std::optional<std::size_t>(content->block->id)
                                                        : std::nullopt);
  }
  // Each pair is (MCID, block id), the id being the node index of the element that opened the
  // block.
  const std::vector<std::pair<std::uint32_t, std::optional<std::size_t>>> want = {
      {0, 1}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 6}, {6, 6}};
  EXPECT_EQ(blocks, want);
  EXPECT_EQ(hints_of(context, 0, 1), std::vector<SemanticHint>{paragraph});
  EXPECT_EQ(hints_of(context, 0, 3), std::vector<SemanticHint>{paragraph});
  // The formula in a cell stays the cell's: no paragraph of its own.
  const std::vector<SemanticHint> in_cell = hints_of(context, 0, 6);
  EXPECT_EQ(std::count(in_cell.begin(), in_cell.end(), paragraph), 0);
  EXPECT_EQ(in_cell, hints_of(context, 0, 5));
}

TEST(TaggedTraversal, ReadingItemsFollowStructureOrderWithSectionBrackets) {
  TreeBuilder b;
  const auto sect = b.add("Sect");
  b.attr(sect, "Title", Object::string("Intro"));
  const auto second = b.add("P", sect);
  // The third argument places the content on a page. MCIDs 2 and 1 go on page 0 and MCID 0 on page
  // 1, added out of numeric order so that reading items are seen to follow the tree.
  b.mcid(second, 2, 0);
  const auto first = b.add("P", sect);
  b.mcid(first, 1, 0);
  const auto later = b.add("P", sect);
  b.mcid(later, 0, 1);
  // This Sect still counts as a section, but its page list is empty, so
  // push_page_scoped_reading_item drops both brackets.
  const auto empty = b.add("Sect");  // no content and no page: no brackets

  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  // Five nodes: the Sect, its three paragraphs and the empty Sect.
  ASSERT_EQ(context.semantic_nodes.size(), 5U);
  // A node's pages are the sorted pages of its descendant MCIDs, plus its own page when it has
  // one.
  EXPECT_EQ(context.semantic_nodes[sect].pages, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_TRUE(context.semantic_nodes[empty].pages.empty());
  EXPECT_EQ(context.semantic_nodes[sect].children,
            (std::vector<std::size_t>{second, first, later}));

  const model::TaggedPageContext* page0 = context.page(0);
  const model::TaggedPageContext* page1 = context.page(1);
  ASSERT_NE(page0, nullptr);
  ASSERT_NE(page1, nullptr);
  ASSERT_EQ(page0->reading_items.size(), 3U);
  // The section start goes on the first page of the Sect's page list; the end, a hint for the item
  // before it, goes on the last. So page 0 opens with it and page 1 closes with the end.
  const auto* start = std::get_if<model::HintItem>(&page0->reading_items[0]);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->hint, SemanticHint::from_format(HintKind::SectionStart{"Intro"}));
  EXPECT_EQ(std::get<model::ContentItem>(page0->reading_items[1]).mcid, 2U);
  EXPECT_EQ(std::get<model::ContentItem>(page0->reading_items[2]).mcid, 1U);
  ASSERT_EQ(page1->reading_items.size(), 2U);
  EXPECT_EQ(std::get<model::ContentItem>(page1->reading_items[0]).mcid, 0U);
  EXPECT_TRUE(std::holds_alternative<model::HintForPreviousItem>(page1->reading_items[1]));
  // The later paragraph is missing here because its only MCID lies on page 1.
  EXPECT_EQ(page0->semantic_nodes, (std::vector<std::size_t>{sect, second, first}));
}

TEST(TaggedTraversal, ActualTextAcrossPagesAndFigureAltText) {
  TreeBuilder b;
  const auto span = b.add("Span");
  // With ActualText set, the walk does not visit the span's children. It binds the descendant
  // MCIDs as one ActualTextItem per page and makes no node for the inner span.
  b[span].actual_text = "Replacement";
  const auto inner = b.add("Span", span);
  b.mcid(inner, 4, 2);
  // drop_repeated_mcids keeps the first of the two equal entries, so page 2's item lists MCID 4
  // once.
  b.mcid(inner, 4, 2);  // listed once
  b.mcid(span, 5, 3);
  const auto figure = b.add("Figure");
  // Alt text is read only for Figure, Formula and Form; each descendant MCID, here 3 and 7 on page
  // 0, gets it as a candidate.
  b[figure].alt = "A chart";
  b.mcid(figure, 3);
  b.mcid(figure, 7);

  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(context.semantic_nodes.size(), 2U);  // no node for the span's child
  for (const auto& [page, mcids] :
       {std::pair<std::uint32_t, std::vector<std::uint32_t>>{2, {4}}, {3, {5}}}) {
    const model::TaggedPageContext* context_page = context.page(page);
    ASSERT_NE(context_page, nullptr);
    ASSERT_EQ(context_page->reading_items.size(), 1U) << page;
    const auto& item = std::get<model::ActualTextItem>(context_page->reading_items[0]);
    EXPECT_EQ(item.text, "Replacement");
    EXPECT_EQ(item.mcids, mcids);
  }
  const model::TaggedPageContext* page0 = context.page(0);
  ASSERT_NE(page0, nullptr);
  EXPECT_EQ(page0->resolve_alt_text_for_mcid(3).texts, std::vector<std::string>{"A chart"});
  EXPECT_EQ(page0->resolve_alt_text_for_mcid(7).texts, std::vector<std::string>{"A chart"});
}

TEST(TaggedTraversal, UnboundCountersBecomeClosingWarnings) {
  TreeBuilder b;
  // The figure has alt text and no MCIDs, so alt_text becomes 1 and expansion 1. Its actual text
  // then adds 1 to actual_text and 1 more to expansion. The two spans add 2 to actual_text, giving
  // the counts 1, 2 and 3 in the messages below.
  const auto figure = b.add("Figure");  // alt + actual text + expansion, no marked content
  b[figure].alt = "Alt";
  b[figure].actual_text = "Actual";
  b[figure].expansion = "Exp";
  for (int count = 0; count < 2; ++count)
    b[b.add("Span")].actual_text = "Lonely";
  const auto link = b.add("Link");
  engine::StructChild objr;
  objr.kind = engine::StructChild::Kind::ObjectRef;
  objr.object = engine::Ref{12, 0};
  // The link has no text block around it, and an ObjectRef does not run inline, so it is visited
  // on its own. The reference is stored on the link's node and counted once.
  b[link].children.push_back(objr);

  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  EXPECT_EQ(messages(warnings),
            (std::vector<std::string>{
                "Tagged PDF contains 1 figure/formula/form alt-text entries without descendant "
                "MCID bindings on the same page",
                "Tagged PDF contains 2 /E expansion entries without descendant MCID bindings on "
                "the same page",
                "Tagged PDF contains 3 /ActualText entries without descendant MCID bindings on the "
                "same page",
                "Tagged PDF contains 1 structure-tree ObjectRef entries; captured in the semantic "
                "graph but not yet anchored to emitted primitives"}));
  for (const Warning& warning : warnings) {
    EXPECT_EQ(warning.kind, WarningKind::PartialExtraction);
    // These counts cover the whole document, so the warnings carry no page.
    EXPECT_FALSE(warning.page);
  }
  EXPECT_EQ(context.semantic_nodes[link].object_refs.size(), 1U);
}

TEST(TaggedLoad, DecisionTable) {
  TreeBuilder b;
  // One paragraph with MCID 0: a walked tree gives it a page context, which is what the
  // pages.empty() check below tells apart.
  b.mcid(b.add("P", std::nullopt, 0), 0);
  const engine::StructTree tree = b.tree;
  const engine::Outcome<engine::MarkInfo> failed_mark_info(engine::EngineError{"bad MarkInfo"});
  struct Case {
    const char* name;
    engine::Outcome<engine::MarkInfo> mark_info;
    engine::Outcome<std::optional<engine::StructTree>> tree;
    bool tagged;
    std::vector<std::string> want;
  };
  // A missing tree, a tree error or a suspect flag leave the document untagged. An unreadable
  // MarkInfo does not: the tree is still walked, with two warnings.
  const Case cases[] = {
      {"untagged", engine::MarkInfo{}, std::optional<engine::StructTree>(), false, {}},
      {"marked without tree",
       engine::MarkInfo{true, false, false},
       std::optional<engine::StructTree>(),
       false,
       {"PDF declares /MarkInfo.Marked but does not expose a readable structure tree"}},
      {"tree error",
       engine::MarkInfo{true, false, false},
       engine::EngineError{"broken"},
       false,
       {"Failed to parse tagged PDF structure tree: broken"}},
      {"suspect",
       engine::MarkInfo{true, true, false},
       std::optional<engine::StructTree>(tree),
       false,
       {"Tagged PDF structure tree is marked suspect; falling back to physical text order"}},
      {"marked",
       engine::MarkInfo{true, false, false},
       std::optional<engine::StructTree>(tree),
       true,
       {}},
      {"MarkInfo unreadable",
       failed_mark_info,
       std::optional<engine::StructTree>(tree),
       true,
       {"Failed to read PDF MarkInfo metadata: bad MarkInfo",
        "PDF exposes a structure tree but /MarkInfo.Marked is false; using structure-derived "
        "order and hints"}},
  };
  for (const Case& c : cases) {
    std::vector<Warning> warnings;
    const model::TaggedPdfContext context =
        load::build_tagged_pdf_context(c.mark_info, c.tree, warnings);
    EXPECT_EQ(context.is_tagged, c.tagged) << c.name;
    // The page map stays empty exactly when the tree was not walked.
    EXPECT_EQ(context.pages.empty(), !c.tagged) << c.name;
    EXPECT_EQ(messages(warnings), c.want) << c.name;
  }
}

TEST(TaggedLoad, CyclicStructureTreeFromAFile) {
  const engine::Document document = engine::testing::expect_open("cyclic_struct.pdf", "pdf");
  std::vector<Warning> warnings;
  // The file's tree holds a cycle. Loading still yields a tagged context, and the element met
  // again is reported in a warning containing "reached twice".
  const model::TaggedPdfContext context = load::load_tagged_pdf_context(document, warnings);
  EXPECT_TRUE(context.is_tagged);
  bool reported = false;
  for (const Warning& warning : warnings)
    reported = reported || warning.message.find("reached twice") != std::string::npos;
  EXPECT_TRUE(reported);
}

// (MCID, text block) of every content item of page 0, in reading order.
std::vector<std::pair<std::uint32_t, std::optional<model::TextBlock>>> content_blocks(
    const model::TaggedPdfContext& context) {
  std::vector<std::pair<std::uint32_t, std::optional<model::TextBlock>>> out;
  for (const model::TaggedReadingItem& item : context.page(0)->reading_items) {
    if (const auto* content = std::get_if<model::ContentItem>(&item))
      out.emplace_back(content->mcid, content->block);
  }
  return out;
}

// The kinds of page 0's reading items: 'S' a section start, 'E' a section end, else the MCID.
std::vector<std::string> item_kinds(const model::TaggedPdfContext& context) {
  std::vector<std::string> out;
  for (const model::TaggedReadingItem& item : context.page(0)->reading_items) {
    // Actual-text items add no entry, so only section brackets and content MCIDs are listed.
    if (std::holds_alternative<model::HintItem>(item))
      out.emplace_back("S");
    else if (std::holds_alternative<model::HintForPreviousItem>(item))
      out.emplace_back("E");
    else if (const auto* content = std::get_if<model::ContentItem>(&item))
      out.push_back(std::to_string(content->mcid));
  }
  return out;
}

TEST(TaggedTraversal, InlineRunsOutsideParagraphsAreOneBlockLaidOutByPosition) {
  // A browser's print: a Div holding NonStruct pieces, a Link and a Code word flat, then a heading,
  // then more pieces; a run of nothing but a Code element stands alone.
  TreeBuilder b;
  // The Div's first child is no heading, so it brackets no section.
  const auto div = b.add("Div");
  b.mcid(b.add("NonStruct", div), 0);
  const auto link = b.add("Link", div);
  b.mcid(b.add("NonStruct", link), 1);
  // The first four children (the NonStruct, the Link, this Code and the Div's own MCID 3) run
  // inline. The NonStruct pieces are Inline flow, so the run gets a by-position block numbered
  // from the run counter. The Code inside it is flowing and opens no code block.
  b.mcid(b.add("Code", div), 2);
  b.mcid(div, 3);
  // The heading is a block, so it ends the run; the NonStruct after it starts a new run with the
  // next run number.
  b.mcid(b.add("H2", div), 4);
  b.mcid(b.add("NonStruct", div), 5);
  b.mcid(b.add("P", div), 6);
  // This last Code is a run with no Inline-flow element and no marked content. stands_alone then
  // sets no run block, and the Code opens its own code block.
  b.mcid(b.add("Code", div), 7);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 8U);
  const std::optional<model::TextBlock> run = blocks[0].second;
  ASSERT_TRUE(run && run->by_position);
  for (std::size_t idx = 1; idx < 4; ++idx)
    EXPECT_EQ(blocks[idx].second, run) << idx;
  EXPECT_FALSE(blocks[4].second->by_position);  // the heading
  ASSERT_TRUE(blocks[5].second && blocks[5].second->by_position);
  EXPECT_NE(blocks[5].second, run);  // a run of its own after the heading
  EXPECT_FALSE(blocks[6].second->by_position);  // the paragraph
  EXPECT_FALSE(blocks[7].second->by_position);  // the code block standing alone
  // in_run adds this inferred paragraph hint, confidence 0.9, to every MCID of a run.
  const SemanticHint inferred = SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.9f,
                                                             "tagged-pdf-role-inference");
  // Inline elements open no block of their own: the word of code is text of the run.
  EXPECT_EQ(hints_of(context, 0, 2), std::vector<SemanticHint>{inferred});
  EXPECT_EQ(hints_of(context, 0, 7),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::CodeBlock{})});
  // No Div opening with a heading here: no section.
  EXPECT_EQ(item_kinds(context), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST(TaggedTraversal, SectionsComeFromSectsAndGroupsLedByAHeading) {
  TreeBuilder b;
  const auto sect = b.add("Sect");
  b.mcid(b.add("H1", sect), 0);
  // The Part's first child element is a P, not a heading, so opens_section is false for it.
  const auto part = b.add("Part", sect);  // a text unit: no section
  b.mcid(b.add("P", part), 1);
  const auto div = b.add("Div", sect);  // opens with a heading: a section
  b.mcid(b.add("H2", div), 2);
  b.mcid(b.add("P", div), 3);
  const auto para = b.add("P", sect);  // a note in a paragraph closes nothing around it
  b.mcid(para, 4);
  // The Note is deferred until the paragraph's own MCIDs 4 and 5 are bound. The Sect inside it has
  // a text block around it, so it opens no section.
  const auto note = b.add("Note", para);
  const auto note_sect = b.add("Sect", note);
  b.mcid(b.add("P", note_sect), 6);
  b.mcid(para, 5);
  const auto cell = b.add("TD", b.add("TR", b.add("Table", sect)));
  // With a table open, opens_section returns false, so the Sect in the cell adds no brackets; the
  // final end belongs to the outer Sect.
  b.mcid(b.add("Sect", cell), 7);  // nor does a section inside a table
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  // The note follows its paragraph's text, which stays one block.
  EXPECT_EQ(item_kinds(context),
            (std::vector<std::string>{"S", "0", "1", "S", "2", "3", "E", "4", "5", "6", "7", "E"}));
  const auto blocks = content_blocks(context);
  EXPECT_EQ(blocks[4].second, blocks[5].second);
  // The note does not lead with a label, so its paragraph is not item text and opens a block of
  // its own.
  EXPECT_NE(blocks[6].second, blocks[5].second);
}

TEST(TaggedTraversal, AListItemsLabelAndBodyParagraphsAreOneBlock) {
  TreeBuilder b;
  const auto list = b.add("L");
  // The LI opens the block, with its own node index, and marks it as item text. The label and the
  // P inside LBody and Part therefore add no block of their own.
  const auto item = b.add("LI", list);
  b.mcid(b.add("Lbl", item), 0);
  const auto body = b.add("LBody", item);
  b.mcid(b.add("P", b.add("Part", body)), 1);
  // An LI is no block role, so item_text is false and the nested LI opens its own block under its
  // own index.
  const auto nested = b.add("LI", b.add("L", body));
  b.mcid(b.add("Lbl", nested), 2);
  b.mcid(b.add("P", b.add("LBody", nested)), 3);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 4U);
  EXPECT_EQ(blocks[0].second, (model::TextBlock{item, false}));
  EXPECT_EQ(blocks[1].second, (model::TextBlock{item, false}));
  EXPECT_EQ(blocks[2].second, (model::TextBlock{nested, false}));
  EXPECT_EQ(blocks[3].second, (model::TextBlock{nested, false}));
  EXPECT_EQ(item_kinds(context), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(TaggedTraversal, AListItemsChildrenAndTheBlocksInsideItArePartsOfItsText) {
  // As a browser tags a news list: a label, a headline (H3 around a link), then the source in a
  // NonStruct; and an item of a title link and a teaser, both inline.
  TreeBuilder b;
  const auto list = b.add("L");
  const auto item = b.add("LI", list);
  b.mcid(b.add("Lbl", item), 0);
  // Each begin_part draws the next number from one shared counter. The Lbl starts a part, and the
  // H3 child starts the next. The H3 itself, being a block in a list item, starts one more as a
  // block part, which MCID 1 gets. Leaving it starts another, and the NonStruct after it starts a
  // block part because it follows a block.
  b.mcid(b.add("NonStruct", b.add("Link", b.add("H3", item))), 1);
  b.mcid(b.add("NonStruct", b.add("NonStruct", item)), 2);
  const auto other = b.add("LI", list);
  // The second item's children all run inline, so each starts a plain part, still drawn from the
  // shared counter: no part number repeats across the two items.
  b.mcid(b.add("NonStruct", b.add("Link", other)), 3);
  b.mcid(b.add("NonStruct", other), 4);
  b.mcid(b.add("NonStruct", other), 5);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 6U);
  for (std::size_t idx = 0; idx < 3; ++idx)
    EXPECT_EQ(blocks[idx].second, (model::TextBlock{item, false})) << idx;
  for (std::size_t idx = 3; idx < 6; ++idx)
    EXPECT_EQ(blocks[idx].second, (model::TextBlock{other, false})) << idx;
  std::vector<std::size_t> parts;
  std::vector<bool> block_parts;
  for (const auto& [mcid, block] : blocks) {
    parts.push_back(block->part);
    block_parts.push_back(block->part_is_block);
  }
  // Every child is a part of its own; the headline is a block and so is what follows it.
  for (std::size_t idx = 1; idx < parts.size(); ++idx)
    EXPECT_NE(parts[idx], parts[idx - 1]) << idx;
  EXPECT_EQ(block_parts, (std::vector<bool>{false, true, true, false, false, false}));
  // The headline's content is a heading of the item.
  const std::vector<SemanticHint> headline = hints_of(context, 0, 1);
  // The H3 opens no block of its own, yet it still pushes its heading role, level 3 read from the
  // digit in its type.
  EXPECT_NE(
      std::find(headline.begin(), headline.end(), SemanticHint::from_format(HintKind::Heading{3})),
      headline.end());
}

TEST(TaggedTraversal, AQuoteOfTextRunsInsideALineAndStandsAsABlockAlone) {
  TreeBuilder b;
  const auto div = b.add("Div");
  b.mcid(b.add("NonStruct", div), 0);
  // Inside the Div's run the Quote is flowing, so it pushes no block-quote role and shares the
  // run's block.
  b.mcid(b.add("Quote", div), 1);  // a quotation inside a sentence
  b.mcid(b.add("NonStruct", div), 2);
  const auto doc = b.add("Document");
  b.mcid(b.add("P", doc), 3);
  // The Quote and the Code form a run with no marked content or Inline-flow element. So no run
  // block is set, and each opens its own block.
  b.mcid(b.add("Quote", doc), 4);  // standing alone, then code
  b.mcid(b.add("Code", doc), 5);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 6U);
  ASSERT_TRUE(blocks[0].second && blocks[0].second->by_position);
  EXPECT_EQ(blocks[1].second, blocks[0].second);
  EXPECT_EQ(blocks[2].second, blocks[0].second);
  const SemanticHint quote = SemanticHint::from_format(HintKind::BlockQuote{});
  const std::vector<SemanticHint> inside = hints_of(context, 0, 1);
  EXPECT_EQ(std::find(inside.begin(), inside.end(), quote), inside.end());
  EXPECT_EQ(hints_of(context, 0, 4), std::vector<SemanticHint>{quote});
  EXPECT_EQ(hints_of(context, 0, 5),
            std::vector<SemanticHint>{SemanticHint::from_format(HintKind::CodeBlock{})});
  EXPECT_NE(blocks[4].second, blocks[5].second);
}

TEST(TaggedTraversal, ANotesLabelAndParagraphAreOneParagraphAfterTheParagraphHoldingIt) {
  // A footnote inside a paragraph: a note (FENote read as Note) of a label and a Part holding
  // the note's paragraph. The note comes after the paragraph's own content, its label and its
  // paragraph one block, both read as a paragraph of the note.
  TreeBuilder b;
  const auto para = b.add("P");
  b.mcid(para, 0);
  // The Note is visited after both of the P's MCIDs, so MCID 1 keeps the P's block and the reading
  // order is 0, 1, 2, 3.
  const auto note = b.add("Note", para);
  // The note leads with a Lbl, so its block counts as item text. The label and the P below share
  // the note's block, and a P inside a note pushes no paragraph role of its own.
  b.mcid(b.add("Lbl", note), 2);
  b.mcid(b.add("P", b.add("Part", note)), 3);
  b.mcid(para, 1);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  EXPECT_EQ(item_kinds(context), (std::vector<std::string>{"0", "1", "2", "3"}));
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 4U);
  EXPECT_EQ(blocks[1].second, (model::TextBlock{para, false}));
  EXPECT_EQ(blocks[2].second, (model::TextBlock{note, false}));
  EXPECT_EQ(blocks[3].second, (model::TextBlock{note, false}));
  const std::vector<SemanticHint> note_text = {SemanticHint::from_format(HintKind::Sidebar{}),
                                               SemanticHint::from_format(HintKind::Paragraph{})};
  EXPECT_EQ(hints_of(context, 0, 2), note_text);
  EXPECT_EQ(hints_of(context, 0, 3), note_text);
}

TEST(TaggedTraversal, ANoteWithoutALabelKeepsItsParagraphsApart) {
  // A float set aside as a note: its caption paragraph and the figure beside it are no one text.
  TreeBuilder b;
  const auto note = b.add("Note");
  const auto caption = b.add("P", note);
  b.mcid(caption, 0);
  // A Figure is no block role and holds no one text, so it takes the note's block. The caption P,
  // in a note led by no label, opens its own.
  b.mcid(b.add("Figure", note), 1);
  std::vector<Warning> warnings;
  const model::TaggedPdfContext context = walk(b.tree, warnings);
  const auto blocks = content_blocks(context);
  ASSERT_EQ(blocks.size(), 2U);
  EXPECT_EQ(blocks[0].second, (model::TextBlock{caption, false}));
  EXPECT_EQ(blocks[1].second, (model::TextBlock{note, false}));
}

}  // namespace
}  // namespace kivo::formats::pdf::tagged
