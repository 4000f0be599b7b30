/*
 * Checks the tree helpers against fixed strings and counts. The cases cover every NodeKind display
 * text and its truncation limits, and the page and confidence parts of the indented dump. They
 * also cover text collection across kinds, chains of hundreds of thousands of nodes that copy,
 * compare and destroy must survive, and the map-like behaviour of the attribute map.
 */
#include "model/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kivo::model {
namespace {

// Builds a node with a full-page box and a hint-assembled source, so tests vary only the kind, the
// pages and the confidence.
DocumentNode node(NodeKind kind, std::uint32_t page = 0, std::uint32_t page_end = 1,
                  float confidence = 1.0f) {
  return DocumentNode::create(std::move(kind), BoundingBox{0, 0, 1, 1},
                              StructureSource::hint_assembled(), page, page_end, confidence);
}

TEST(NodeKindDisplay, EveryVariant) {
  // Repeating one multi-byte sequence makes the cut count characters rather than bytes: 30 fit the
  // 30-character limit, while 31 are cut to 30 plus an ellipsis.
  std::string thirty_one;
  for (int i = 0; i < 31; ++i)
    thirty_one += "\xC3\xA9";
  std::string thirty;
  for (int i = 0; i < 30; ++i)
    thirty += "\xC3\xA9";
  struct Case {
    NodeKind kind;
    std::string want;
  };
  // The cell text has 21 letters, one over the cell limit, so the 21st is replaced by the
  // ellipsis.
  const Case cases[] = {
      {NodeKind::Document{}, "Document"},
      {NodeKind::Section{1}, "Section(L1)"},
      {NodeKind::Heading{1, "Intro"}, "H1(Intro)"},
      {NodeKind::Heading{2, thirty}, "H2(" + thirty + ")"},
      {NodeKind::Paragraph{thirty_one}, "Para(" + thirty + "\u2026)"},
      {NodeKind::Table{3, 4}, "Table(3x4)"},
      {NodeKind::TableRow{}, "TR"},
      {NodeKind::TableCell{1, 2, 1, 1, "abcdefghijklmnopqrstu"},
       "TD(1,2: abcdefghijklmnopqrst\u2026)"},
      {NodeKind::List{true}, "OList"},
      {NodeKind::List{false}, "UList"},
      {NodeKind::ListItem{"item"}, "LI(item)"},
      {NodeKind::Image{"PNG", std::nullopt}, "Img(PNG, no alt)"},
      {NodeKind::Image{"JPEG", "a cat"}, "Img(JPEG, a cat)"},
      {NodeKind::CodeBlock{std::nullopt, "x = 1"}, "Code(plain)"},
      {NodeKind::CodeBlock{"python", "x = 1"}, "Code(python)"},
      {NodeKind::BlockQuote{"q"}, "BQ"},
      {NodeKind::PageHeader{"h"}, "PgHdr"},
      {NodeKind::PageFooter{"f"}, "PgFtr"},
      {NodeKind::Footnote{"3", "note"}, "Fn(3)"},
      {NodeKind::AlignedLine{{InlineSpan{"a"}, InlineSpan{"b"}}}, "Aligned(2spans)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_string(c.kind), c.want);
  // AlignedLine is the last of the 16 variants, so its index is 15; adding or reordering a kind
  // changes it.
  EXPECT_EQ(NodeKind(NodeKind::AlignedLine{}).index(), 15u);
}

TEST(FmtIndented, PagesAndConfidence) {
  struct Case {
    const char* name;
    std::uint32_t page;
    std::uint32_t page_end;
    float confidence;
    const char* want;
  };
  // These rows trace the unsigned span. A page_end equal to page or one past it shows one page, 6
  // shows p3-5, and 2 (below page 3) wraps and prints p3-1. The rounding rows pin what
  // percent_text gives for 0.999, 0.725 and NaN.
  const Case cases[] = {
      {"empty range", 3, 3, 1.0f, "TR p3\n"},
      {"one page", 3, 4, 1.0f, "TR p3\n"},
      {"three pages", 3, 6, 1.0f, "TR p3-5\n"},
      {"reversed range wraps", 3, 2, 1.0f, "TR p3-1\n"},
      {"confidence below one", 0, 1, 0.8f, "TR p0 (80%)\n"},
      {"0.999 rounds to 100", 0, 1, 0.999f, "TR p0 (100%)\n"},
      {"tie goes to even", 0, 1, 0.725f, "TR p0 (72%)\n"},
      {"NaN prints nothing", 0, 1, std::numeric_limits<float>::quiet_NaN(), "TR p0\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_string(node(NodeKind::TableRow{}, c.page, c.page_end, c.confidence)), c.want)
        << c.name;
  }
}

TEST(FmtIndented, NestedDump) {
  DocumentNode section = node(NodeKind::Section{1}, 0, 3);
  section.add_child(node(NodeKind::Heading{1, "Intro"}, 0, 1, 0.8f));
  DocumentNode root = node(NodeKind::Document{}, 0, 3);
  root.add_child(std::move(section));
  root.add_child(node(NodeKind::Paragraph{"tail"}, 2, 3));
  // Each level indents two more spaces, and page_end 3 prints as the inclusive range p0-2.
  EXPECT_EQ(to_string(root),
            "Document p0-2\n  Section(L1) p0-2\n    H1(Intro) p0 (80%)\n  Para(tail) p2\n");
  std::string out = "x\n";
  // Dumping a subtree into a non-empty string appends to it, starting at the given depth.
  root.children[0].fmt_indented(out, 1);
  EXPECT_EQ(out, "x\n  Section(L1) p0-2\n    H1(Intro) p0 (80%)\n");
}

TEST(NodeHelpers, CountDepthAndText) {
  DocumentNode paragraph = node(NodeKind::Paragraph{"a"});
  paragraph.add_child(node(NodeKind::Paragraph{""}));
  // The empty child still adds its separator, hence the trailing space.
  EXPECT_EQ(paragraph.all_text(), "a ");

  std::string out = "x";
  node(NodeKind::Paragraph{"b"}).collect_text(out);
  EXPECT_EQ(out, "x b");

  DocumentNode root = node(NodeKind::Document{});
  DocumentNode child = node(NodeKind::List{false});
  child.add_child(node(NodeKind::ListItem{"one"}));
  root.add_child(std::move(child));
  // Document, List and ListItem make three levels and three nodes, and a lone node counts 1 for
  // both.
  EXPECT_EQ(root.depth(), 3u);
  EXPECT_EQ(root.node_count(), 3u);
  EXPECT_EQ(node(NodeKind::TableRow{}).depth(), 1u);
  EXPECT_EQ(node(NodeKind::TableRow{}).node_count(), 1u);
}

TEST(NodeHelpers, CollectTextByKind) {
  DocumentNode root = node(NodeKind::Document{});
  root.add_child(node(NodeKind::Heading{1, "Title"}));
  DocumentNode table = node(NodeKind::Table{1, 2});
  DocumentNode row = node(NodeKind::TableRow{});
  row.add_child(node(NodeKind::TableCell{0, 0, 1, 1, "c1"}));
  row.add_child(node(NodeKind::TableCell{0, 1, 1, 1, "c2"}));
  table.add_child(std::move(row));
  root.add_child(std::move(table));
  root.add_child(node(NodeKind::Image{"PNG", "alt ignored"}));
  root.add_child(node(NodeKind::CodeBlock{"rust", "code"}));
  root.add_child(node(NodeKind::Footnote{"9", "note"}));
  root.add_child(node(NodeKind::AlignedLine{{InlineSpan{"s1"}, InlineSpan{""}, InlineSpan{"s3"}}}));
  root.add_child(node(NodeKind::PageHeader{"hdr"}));
  // Table, row, image and document add no text, the alt text and the footnote label are skipped,
  // and the empty middle span leaves a double space.
  EXPECT_EQ(root.all_text(), "Title c1 c2 code note s1  s3 hdr");
  EXPECT_EQ(node(NodeKind::Document{}).all_text(), "");
}

TEST(NodeHelpers, DeepTreeDoesNotRecurse) {
  // A chain of 100000 nodes: the helpers walk it without deep recursion.
  DocumentNode root = node(NodeKind::Section{1});
  DocumentNode* tip = &root;
  for (int i = 0; i < 100000; ++i) {
    tip->add_child(node(NodeKind::Paragraph{"p"}));
    tip = &tip->children.back();
  }
  // 100000 one-letter texts joined by single spaces give 2 × 100000 − 1 characters; the Section
  // root adds none.
  EXPECT_EQ(root.depth(), 100001u);
  EXPECT_EQ(root.node_count(), 100001u);
  EXPECT_EQ(root.all_text().size(), 2u * 100000u - 1u);
}

TEST(NodeHelpers, DeepTreeCopiesComparesAndDiesWithoutRecursion) {
  // 300000 nested nodes: recursive copies or destructors would run off the stack.
  DocumentNode root = node(NodeKind::Section{1});
  DocumentNode* tip = &root;
  for (int i = 0; i < 300000; ++i) {
    tip->add_child(node(NodeKind::Paragraph{"p"}));
    tip = &tip->children.back();
  }
  // Marking only the deepest node makes equality depend on walking to the bottom of the chain.
  tip->attributes.emplace("last", "yes");
  DocumentNode copy = root;
  EXPECT_EQ(copy.node_count(), 300001u);
  EXPECT_TRUE(copy == root);
  // Changing the original after copying shows that the copy holds separate nodes down to the
  // deepest one.
  tip->attributes["last"] = "changed";
  EXPECT_FALSE(copy == root) << "the deepest node differs";
  DocumentNode assigned;
  // Copy assignment goes through the temporary-then-move path, which must also handle the full
  // depth.
  assigned = copy;
  EXPECT_EQ(assigned.depth(), 300001u);
}

TEST(NodeAttributesMap, InsertsFindsComparesAndCopiesAsAMap) {
  DocumentNode paragraph = node(NodeKind::Paragraph{"p"});
  EXPECT_TRUE(paragraph.attributes.empty());
  EXPECT_EQ(paragraph.attributes.find("role"), nullptr);
  EXPECT_THROW((void)paragraph.attributes.at("role"), std::out_of_range);
  EXPECT_EQ(paragraph.attributes.begin(), paragraph.attributes.end());

  EXPECT_TRUE(paragraph.attributes.emplace("role", "header"));
  EXPECT_FALSE(paragraph.attributes.emplace("role", "sidebar")) << "the first value stays";
  EXPECT_FALSE(paragraph.attributes.try_emplace("role", "sidebar"));
  EXPECT_TRUE(paragraph.attributes.try_emplace(std::string("depth"), std::string("2")));
  EXPECT_EQ(paragraph.attributes.at("role"), "header");
  ASSERT_NE(paragraph.attributes.find("depth"), nullptr);
  EXPECT_EQ(*paragraph.attributes.find("depth"), "2");
  EXPECT_TRUE(paragraph.attributes.contains("depth"));
  EXPECT_EQ(paragraph.attributes.size(), 2u);
  std::vector<std::pair<std::string, std::string>> pairs(paragraph.attributes.begin(),
                                                         paragraph.attributes.end());
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs,
            (std::vector<std::pair<std::string, std::string>>{{"depth", "2"}, {"role", "header"}}));

  DocumentNode other = node(NodeKind::Paragraph{"p"});
  other.attributes.emplace("depth", "2");
  other.attributes["role"] = "header";
  // Pairs inserted in another order, one of them through operator[], still compare equal because
  // comparison is by contents.
  EXPECT_EQ(other, paragraph) << "the same pairs in another order";
  DocumentNode copy = paragraph;
  copy.attributes["role"] = "sidebar";
  EXPECT_EQ(paragraph.attributes.at("role"), "header") << "a copy holds its own map";
  EXPECT_FALSE(copy == paragraph);
  // A node without attributes differs from one with two, even when kind and text match.
  EXPECT_FALSE(node(NodeKind::Paragraph{"p"}) == paragraph);
}

TEST(TruncateChars, ThirtyAndThirtyOneCharacters) {
  std::string thirty;
  for (int i = 0; i < 30; ++i)
    thirty += "\xD0\x96";  // Ж
  EXPECT_EQ(truncate_chars(thirty, 30), thirty);
  // One character over the limit is cut back to 30, with an ellipsis appended.
  EXPECT_EQ(truncate_chars(thirty + "\xD0\x96", 30), thirty + "\u2026");
}

}  // namespace
}  // namespace kivo::model
