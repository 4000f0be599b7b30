/*
 * Exercises four query walks: link collection over primitives, the table and outline walks over
 * node trees, and the processability classifier. Small helpers build primitives with
 * format-sourced hints, and the node trees come from the shared node and cell builders. Most tests
 * are case tables: each case's input goes through the function under test, the result is flattened
 * to strings or numbers, and it is compared in order. The case name is attached to every
 * expectation, so a failure names its case.
 */
#include "api/links.hpp"
#include "api/outline.hpp"
#include "api/processability.hpp"
#include "api/tables.hpp"

#include <gtest/gtest.h>

#include "model/test_nodes.hpp"

namespace kivo::api {
namespace {

using model::DocumentNode;
using model::NodeKind;

// Builds a text primitive with one Link hint per url, in the order given. The default box starts
// at x 0.1, y 0.1 and is 0.1 wide and 0.05 high, so a second piece at x 0.21 sits 0.01 to its
// right on the same line. Page is zero-based here: page 2 comes back as page 3.
model::Primitive text(std::string content, uint64_t order, std::vector<std::string> urls,
                      uint32_t page = 0, model::BoundingBox box = {0.1f, 0.1f, 0.1f, 0.05f}) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind::Text{std::move(content)};
  primitive.emission_order = order;
  primitive.page = page;
  primitive.bbox = box;
  for (auto& url : urls) {
    primitive.hints.push_back(
        model::SemanticHint::from_format(model::HintKind::Link{std::move(url)}));
  }
  return primitive;
}

// A text primitive whose link hints each name their own words: {url, anchor text} pairs.
model::Primitive anchored(std::string content, uint64_t order,
                          std::vector<std::pair<std::string, std::string>> links) {
  // Starts from a text primitive with no hints, so every link hint carries its own anchor words,
  // and they stay in the order of `links`.
  model::Primitive primitive = text(std::move(content), order, {});
  for (auto& [url, anchor] : links) {
    primitive.hints.push_back(
        model::SemanticHint::from_format(model::HintKind::Link{std::move(url), std::move(anchor)}));
  }
  return primitive;
}

// Builds the links through `anchored` first, then swaps the kind to an Image; the hints stay, so a
// picture is a link holder with optional alt text and no text content.
model::Primitive picture(std::optional<std::string> alt, uint64_t order,
                         std::vector<std::pair<std::string, std::string>> links) {
  model::Primitive primitive = anchored("", order, std::move(links));
  model::PrimitiveKind::Image image;
  image.alt_text = std::move(alt);
  primitive.kind = std::move(image);
  return primitive;
}

// A text primitive with `count` link hints naming `distinct` links in turn (url i, words "w" i).
model::Primitive cycling_links(int count, int distinct) {
  std::vector<std::pair<std::string, std::string>> links;
  for (int index = 0; index < count; ++index) {
    const std::string number = std::to_string(index % distinct);
    links.emplace_back("u" + number, "w" + number);
  }
  return anchored("words", 1, std::move(links));
}

// "w0|u0" ... for the first `count` links of cycling_links.
std::vector<std::string> cycled_texts(int count) {
  std::vector<std::string> texts;
  for (int index = 0; index < count; ++index)
    texts.push_back("w" + std::to_string(index) + "|u" + std::to_string(index));
  return texts;
}

// The primitive with one more format hint.
model::Primitive with(model::Primitive primitive, model::HintKind kind) {
  primitive.hints.push_back(model::SemanticHint::from_format(std::move(kind)));
  return primitive;
}

// A Line primitive has no text and no hints; the cases use it only as something that interrupts a
// run of linked text.
model::Primitive line(uint64_t order) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind::Line{};
  primitive.emission_order = order;
  return primitive;
}

TEST(CollectLinks, JoiningRules) {
  struct Case {
    const char* name;
    std::vector<model::Primitive> primitives;
    std::vector<std::string> want_texts;  // "text|url"
  };
  // Box arithmetic behind the spacing cases: a piece at x 0.1 with width 0.1 ends at 0.2. A next
  // piece starting at 0.21 leaves a gap and is expected to get a space, while one starting at
  // exactly 0.2 touches it and is expected to be joined without one. A piece at y 0.16 lies below
  // one spanning y 0.1 to 0.15, so it counts as the next line. In the column case the plain text
  // spans x 0.1 to 0.5, left of both link pieces (x 0.8 and 0.55), and the pieces are expected to
  // join.
  const Case cases[] = {
      {"consecutive counters join",
       {text("a", 7, {"u"}), text("b", 8, {"u"}), text("c", 9, {"u"})},
       {"abc|u"}},
      {"a gap in the counter splits",
       {text("a", 7, {"u"}), text("b", 8, {"u"}), text("c", 10, {"u"})},
       {"ab|u", "c|u"}},
      {"a line in between splits",
       {text("a", 7, {"u"}), line(8), text("c", 9, {"u"})},
       {"a|u", "c|u"}},
      {"another url splits", {text("a", 1, {"u"}), text("b", 2, {"v"})}, {"a|u", "b|v"}},
      {"another page splits", {text("a", 1, {"u"}), text("b", 2, {"u"}, 1)}, {"a|u", "b|u"}},
      {"empty url skipped for the next hint", {text("a", 1, {"", "v"})}, {"a|v"}},
      {"empty content gives no link", {text("", 1, {"u"})}, {}},
      {"pieces apart on one line are two words",
       {text("Mozilla", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
        text("Corporation", 2, {"u"}, 0, {0.21f, 0.1f, 0.2f, 0.05f})},
       {"Mozilla Corporation|u"}},
      {"touching pieces (a change of style) stay one word",
       {text("bold", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
        text("face", 2, {"u"}, 0, {0.2f, 0.1f, 0.1f, 0.05f})},
       {"boldface|u"}},
      {"a piece on the next line is a new word",
       {text("first", 1, {"u"}, 0, {0.5f, 0.1f, 0.1f, 0.05f}),
        text("second", 2, {"u"}, 0, {0.1f, 0.16f, 0.1f, 0.05f})},
       {"first second|u"}},
      {"a piece ending in a non-ASCII letter is still a word",
       {text("voil\xC3\xA0", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
        text("ici", 2, {"u"}, 0, {0.21f, 0.1f, 0.1f, 0.05f})},
       {"voil\xC3\xA0 ici|u"}},
      {"a piece ending in a no-break space adds no space",
       {text("a\xC2\xA0", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
        text("b", 2, {"u"}, 0, {0.21f, 0.1f, 0.1f, 0.05f})},
       {"a\xC2\xA0"
        "b|u"}},
      {"every hint of a primitive, in order, with its own words",
       {anchored("see one and two", 1, {{"u", "one"}, {"v", "two"}})},
       {"one|u", "two|v"}},
      {"one url twice with different words gives two links",
       {anchored("a b", 1, {{"u", "a"}, {"u", "b"}})},
       {"a|u", "b|u"}},
      {"an equal hint counts once", {anchored("a b", 1, {{"u", "a"}, {"u", "a"}})}, {"a|u"}},
      {"equal hints among many count once, in the order first met",
       {cycling_links(120, 50)},
       cycled_texts(50)},
      {"hints without words take the whole text", {text("all", 1, {"u", "v"})}, {"all|u", "all|v"}},
      {"a link with its own words is never continued",
       {anchored("x", 1, {{"u", "x"}}), text("y", 2, {"u"}), anchored("z", 3, {{"u", "z"}})},
       {"x|u", "y|u", "z|u"}},
      {"a linked picture gives its alternative text",
       {picture("Logo", 1, {{"u", ""}}), picture(std::nullopt, 2, {{"v", ""}}),
        picture("Alt", 3, {{"w", "own"}})},
       {"Logo|u", "|v", "own|w"}},
      {"another column's line in between joins a link broken across lines",
       {text("https:", 1, {"u"}, 0, {0.8f, 0.10f, 0.1f, 0.02f}),
        text("left column", 2, {}, 0, {0.1f, 0.11f, 0.4f, 0.03f}),
        text("//host/path", 3, {"u"}, 0, {0.55f, 0.12f, 0.3f, 0.02f})},
       {"https: //host/path|u"}},
      {"text within the link's band in between splits",
       {text("a", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
        text("plain", 2, {}, 0, {0.25f, 0.1f, 0.1f, 0.05f}),
        text("b", 3, {"u"}, 0, {0.4f, 0.1f, 0.1f, 0.05f})},
       {"a|u", "b|u"}},
      {"text in between a link's lines within its column splits",
       {text("a", 1, {"u"}, 0, {0.5f, 0.1f, 0.1f, 0.05f}),
        text("plain", 2, {}, 0, {0.1f, 0.16f, 0.3f, 0.05f}),
        text("b", 3, {"u"}, 0, {0.1f, 0.22f, 0.1f, 0.05f})},
       {"a|u", "b|u"}},
      {"a picture in between ends a joined link",
       {text("a", 1, {"u"}), picture("p", 2, {{"u", ""}}), text("b", 3, {"u"})},
       {"a|u", "p|u", "b|u"}},
      {"the same words again on the next line are a second link",
       {text("Cora Lind", 1, {"u"}, 0, {0.1f, 0.1f, 0.2f, 0.05f}),
        text("Cora  Lind", 2, {"u"}, 0, {0.1f, 0.16f, 0.2f, 0.05f})},
       {"Cora Lind|u", "Cora  Lind|u"}},
      {"the same letter touching the last one stays in its word",
       {text("t", 1, {"u"}, 0, {0.1f, 0.1f, 0.02f, 0.05f}),
        text("t", 2, {"u"}, 0, {0.12f, 0.1f, 0.02f, 0.05f})},
       {"tt|u"}},
      {"a piece opening a list item starts a new link",
       {with(text("World", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
             model::HintKind::ListItem{0, false, std::nullopt}),
        with(text("World Home", 2, {"u"}, 0, {0.15f, 0.16f, 0.2f, 0.05f}),
             model::HintKind::ListItem{1, false, std::nullopt})},
       {"World|u", "World Home|u"}},
      {"a piece continuing its list item stays in the link",
       {with(text("Read the", 1, {"u"}, 0, {0.1f, 0.1f, 0.1f, 0.05f}),
             model::HintKind::ListItem{0, false, std::nullopt}),
        with(with(text("story", 2, {"u"}, 0, {0.1f, 0.16f, 0.1f, 0.05f}),
                  model::HintKind::ListItem{0, false, std::nullopt}),
             model::HintKind::ContinuesPrevious{})},
       {"Read the story|u"}},
  };
  // Each link is flattened to "text|url", so both its words and its url are compared, in the order
  // collect_links returns them.
  for (const Case& test_case : cases) {
    auto links = links::collect_links(test_case.primitives);
    std::vector<std::string> texts;
    for (const auto& link : links)
      texts.push_back(link.text + "|" + link.url);
    EXPECT_EQ(texts, test_case.want_texts) << test_case.name;
  }
}

TEST(CollectLinks, JoinedBoxIsTheUnionAndPageIsOneBased) {
  auto links = links::collect_links(
      std::vector<model::Primitive>{text("a", 1, {"u"}, 2, {0.1f, 0.2f, 0.1f, 0.1f}),
                                    text("b", 2, {"u"}, 2, {0.3f, 0.1f, 0.2f, 0.1f})});
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].page, 3u);
  EXPECT_EQ(links[0].url, "u");
  EXPECT_FLOAT_EQ(links[0].bbox.x, 0.1f);
  EXPECT_FLOAT_EQ(links[0].bbox.y, 0.1f);
  EXPECT_FLOAT_EQ(links[0].bbox.width, 0.4f);
  EXPECT_FLOAT_EQ(links[0].bbox.height, 0.2f);
}

using model::testing::cell;
using model::testing::node;

// The expectations list tables in pre-order: outer, then inner, then flat. Each first_page is the
// node's third argument plus one, and last_page equals its fourth argument. The exception is flat:
// its 3 is not beyond its page, so last_page falls back to its first page, 6. The inner table is
// listed in its own right with its own cell, even though it also lends that cell to the outer
// table.
TEST(TablesWalk, PagesCellsAndNesting) {
  DocumentNode inner = node(NodeKind::Table{1, 1}, {}, 2, 3);
  inner.add_child(cell(0, 0, "inner"));
  DocumentNode row = node(NodeKind::TableRow{});
  row.add_child(cell(0, 0, "a"));
  row.add_child(inner);
  DocumentNode outer = node(NodeKind::Table{1, 2}, {}, 2, 4);
  outer.add_child(row);
  DocumentNode flat = node(NodeKind::Table{1, 1}, {}, 5, 3);  // page_end not beyond page
  DocumentNode root = node(NodeKind::Document{});
  root.add_child(outer);
  root.add_child(flat);

  auto tables = tables::walk(root);
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0].first_page, 3u);
  EXPECT_EQ(tables[0].last_page, 4u);
  ASSERT_EQ(tables[0].cells.size(),
            2u);  // a table directly under a row lends its cells to the outer one
  EXPECT_EQ(tables[0].cells[0].text, "a");
  EXPECT_EQ(tables[0].cells[1].text, "inner");
  EXPECT_EQ(tables[1].cells[0].text, "inner");
  EXPECT_EQ(tables[1].last_page, 3u);
  EXPECT_EQ(tables[2].first_page, 6u);
  EXPECT_EQ(tables[2].last_page, 6u);
}

// Headings are collected across the nested section in pre-order, and their text is trimmed at both
// ends. A heading that is only blanks still gives an entry, with empty text, rather than being
// dropped.
TEST(OutlineWalk, HeadingsInPreOrderTrimmed) {
  DocumentNode section = node(NodeKind::Section{1});
  section.add_child(node(NodeKind::Heading{2, "  Sub  "}, {}, 1, 2));
  DocumentNode root = node(NodeKind::Document{});
  root.add_child(node(NodeKind::Heading{1, "Top"}));
  root.add_child(section);
  root.add_child(node(NodeKind::Heading{3, "   "}));
  auto entries = outline::walk(root);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].text, "Top");
  EXPECT_EQ(entries[1].text, "Sub");
  EXPECT_EQ(entries[1].page, 2u);
  EXPECT_EQ(entries[1].level, 2);
  EXPECT_EQ(entries[2].text, "");
}

// One hundred thousand nested sections with a single heading at the bottom; the walk must reach it
// and return one entry at this depth.
TEST(OutlineWalk, SurvivesVeryDeepTrees) {
  DocumentNode root = node(NodeKind::Document{});
  DocumentNode* tip = &root;
  for (int depth = 0; depth < 100000; ++depth) {
    tip->add_child(node(NodeKind::Section{1}));
    // The pointer stays valid because, from here on, only the new node's own children vector
    // grows, never the vector that holds it.
    tip = &tip->children.back();
  }
  tip->add_child(node(NodeKind::Heading{1, "deep"}));
  EXPECT_EQ(outline::walk(root).size(), 1u);
  // Tear the chain down iteratively; the node's own destructor recurses.
  while (!root.children.empty()) {
    // The only child is moved out before clearing, so the clear destroys a node that has no
    // children left. Each pass frees one level, and no destructor runs at a depth greater than
    // one.
    DocumentNode next = std::move(root.children.back());
    root.children.clear();
    root = std::move(next);
  }
}

// Only the kind matters to the classification; the text and the optional field are fixed.
model::Warning warning(model::WarningKind kind) {
  return model::Warning{"w", std::nullopt, kind};
}

// Three metadata variants: three observed physical pages; the same pages with synthetic
// single-page pagination, which adds ApproximatePagination; and no pages at all. Degradations come
// out in variant order, not warning order: MalformedContent is given first but listed after
// PartialExtraction. Degradations are still listed when a blocker is present. The undecodable flag
// turns EmptyContent into DecodeFailed only when no page has text.
TEST(Processability, Classification) {
  using model::WarningKind;
  model::DocumentMetadata observed;
  observed.page_count = 3;
  observed.pagination = {model::ValueOrigin::Observed, model::PaginationBasis::PhysicalPages};
  model::DocumentMetadata synthetic = observed;
  synthetic.pagination = {model::ValueOrigin::Synthetic, model::PaginationBasis::SingleLogicalPage};
  model::DocumentMetadata empty = observed;
  empty.page_count = 0;

  struct Case {
    const char* name;
    model::DocumentMetadata metadata;
    std::vector<model::Warning> warnings;
    uint32_t heuristic_pages;
    uint32_t pages_with_content;
    processability::Health health;
    std::vector<std::string> blockers;
    std::vector<std::string> degradations;
    bool undecodable_data = false;  // the reader met data it cannot decode
  };
  const Case cases[] = {
      {"clean", observed, {}, 0, 3, processability::Health::Ok, {}, {}},
      {"scanned pages", observed, {}, 0, 0, processability::Health::Blocked, {"EmptyContent"}, {}},
      {"no pages, no text", empty, {}, 0, 0, processability::Health::Blocked, {"EmptyContent"}, {}},
      {"synthetic pagination",
       synthetic,
       {},
       0,
       1,
       processability::Health::Degraded,
       {},
       {"ApproximatePagination"}},
      {"heuristics and warnings",
       observed,
       {warning(WarningKind::MalformedContent), warning(WarningKind::PartialExtraction),
        warning(WarningKind::UnsupportedElement), warning(WarningKind::TrackedChangeResolved),
        warning(WarningKind::HeuristicInference)},
       2,
       3,
       processability::Health::Degraded,
       {},
       {"HeuristicStructure", "PartialExtraction", "MalformedContent", "OtherWarnings"}},
      {"degradations listed beside a blocker",
       observed,
       {warning(WarningKind::MissingMedia)},
       0,
       0,
       processability::Health::Blocked,
       {"EmptyContent"},
       {"MissingMedia"}},
      // Without text because its data could not be decoded: a failed decode, not an empty one.
      {"no text, undecodable data",
       empty,
       {warning(WarningKind::PartialExtraction)},
       0,
       0,
       processability::Health::Blocked,
       {"DecodeFailed"},
       {"PartialExtraction"},
       true},
      {"text despite undecodable data",
       observed,
       {warning(WarningKind::PartialExtraction)},
       0,
       2,
       processability::Health::Degraded,
       {},
       {"PartialExtraction"},
       true},
  };
  // Besides the issue names, every case checks that is_processable means exactly "no blockers" and
  // that warning_count counts every warning passed in, whatever its kind.
  for (const Case& test_case : cases) {
    auto report =
        processability::from_inputs(test_case.metadata, test_case.warnings,
                                    test_case.heuristic_pages, test_case.pages_with_content,
                                    test_case.undecodable_data);
    std::vector<std::string> blockers, degradations;
    for (const auto& issue : report.blockers)
      blockers.emplace_back(processability::kind_name(issue));
    for (const auto& issue : report.degradations)
      degradations.emplace_back(processability::kind_name(issue));
    EXPECT_EQ(report.health, test_case.health) << test_case.name;
    EXPECT_EQ(blockers, test_case.blockers) << test_case.name;
    EXPECT_EQ(degradations, test_case.degradations) << test_case.name;
    EXPECT_EQ(report.is_processable, test_case.blockers.empty()) << test_case.name;
    EXPECT_EQ(report.warning_count, test_case.warnings.size()) << test_case.name;
  }
}

// Four heuristic pages give HeuristicStructure with pages 4. UnsupportedElement and
// TrackedChangeResolved have no issue of their own, so all three warnings fold into one
// OtherWarnings with count 3. It comes after HeuristicStructure, following their variant indices.
TEST(Processability, PayloadsCarryCounts) {
  model::DocumentMetadata metadata;
  metadata.page_count = 1;
  std::vector<model::Warning> warnings = {warning(model::WarningKind::UnsupportedElement),
                                          warning(model::WarningKind::UnsupportedElement),
                                          warning(model::WarningKind::TrackedChangeResolved)};
  auto report = processability::from_inputs(metadata, warnings, 4, 1);
  ASSERT_EQ(report.degradations.size(), 2u);
  EXPECT_EQ(report.degradations[0].get_if<processability::issue::HeuristicStructure>()->pages, 4u);
  EXPECT_EQ(report.degradations[1].get_if<processability::issue::OtherWarnings>()->count, 3u);
}

}  // namespace
}  // namespace kivo::api
