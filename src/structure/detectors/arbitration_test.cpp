#include "structure/detectors/arbitration.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "structure/test_primitives.hpp"

namespace kivo::structure::detectors {
namespace {

using testing::box;
using testing::heuristic_hint;
using testing::text;

// Proposes fixed hints: (primitive index, confidence), named after its detector.
class FixedDetector final : public StructureDetector {
 public:
  FixedDetector(std::string detector, std::vector<std::pair<std::size_t, float>> proposals,
                model::HintKind kind = model::hint_kind::Paragraph{})
      : detector_(std::move(detector)), proposals_(std::move(proposals)), kind_(std::move(kind)) {}
  std::string_view name() const override { return "fixed"; }
  std::vector<DetectedHint> detect(std::span<const model::Primitive>,
                                   const DetectionContext&) const override {
    std::vector<DetectedHint> out;
    for (const auto& [index, confidence] : proposals_)
      out.push_back({heuristic_hint(confidence, detector_, kind_), index});
    return out;
  }

 private:
  std::string detector_;
  std::vector<std::pair<std::size_t, float>> proposals_;
  model::HintKind kind_;
};

// Records the page it was shown, to check the detectors see the context and the unchanged primitives.
class SpyDetector final : public StructureDetector {
 public:
  explicit SpyDetector(std::vector<std::size_t>* hint_counts) : hint_counts_(hint_counts) {}
  std::string_view name() const override { return "spy"; }
  std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                   const DetectionContext& context) const override {
    for (const model::Primitive& primitive : primitives)
      hint_counts_->push_back(primitive.hints.size());
    hint_counts_->push_back(context.page);
    return {};
  }

 private:
  std::vector<std::size_t>* hint_counts_;  // owned by the test
};

using Detectors = std::vector<std::unique_ptr<StructureDetector>>;

// Detector name of each primitive's hints, joined by ",", per primitive.
std::vector<std::string> hint_sources(const std::vector<model::Primitive>& primitives) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : primitives) {
    std::string sources;
    for (const model::SemanticHint& hint : primitive.hints) {
      if (!sources.empty())
        sources += ",";
      sources += hint.source.is_format_derived() ? std::string("format")
                                                 : std::string(hint.source.detector());
    }
    out.push_back(sources);
  }
  return out;
}

std::vector<model::Primitive> page_of(std::size_t count) {
  std::vector<model::Primitive> page;
  for (std::size_t idx = 0; idx < count; ++idx)
    page.push_back(text("p", box(0.1f, 0.1f, 0.1f, 0.02f)));
  return page;
}

TEST(DetectorArbitration, PicksOneWinnerPerPrimitive) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<std::size_t, float>>>
        detectors;  // detector i is named "d<i>"
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"equal confidence: the first detector wins", {{{0, 0.7f}}, {{0, 0.7f}}}, {"d0", ""}},
      {"higher confidence wins", {{{0, 0.6f}}, {{0, 0.8f}}}, {"d1", ""}},
      {"lower later proposal is dropped", {{{1, 0.9f}}, {{1, 0.5f}}}, {"", "d0"}},
      {"within one detector the earlier of equals wins",
       {{{0, 0.5f}, {0, 0.5f}}, {{1, 0.4f}}},
       {"d0", "d1"}},
      {"index equal to the count is ignored", {{{2, 0.9f}, {0, 0.3f}}}, {"d0", ""}},
      {"NaN confidence never replaces", {{{0, 0.2f}}, {{0, std::nanf("")}}}, {"d0", ""}},
      {"no proposals", {{}}, {"", ""}},
  };
  for (const Case& c : cases) {
    Detectors detectors;
    for (std::size_t idx = 0; idx < c.detectors.size(); ++idx) {
      detectors.push_back(
          std::make_unique<FixedDetector>("d" + std::to_string(idx), c.detectors[idx]));
    }
    std::vector<model::Primitive> page = page_of(2);
    apply_detectors(page, detectors, DetectionContext{});
    EXPECT_EQ(hint_sources(page), c.want) << c.name;
  }
}

// Proposes given hints as they stand.
class HintsDetector final : public StructureDetector {
 public:
  explicit HintsDetector(std::vector<DetectedHint> hints) : hints_(std::move(hints)) {}
  std::string_view name() const override { return "hints"; }
  std::vector<DetectedHint> detect(std::span<const model::Primitive>,
                                   const DetectionContext&) const override {
    return hints_;
  }

 private:
  std::vector<DetectedHint> hints_;
};

// A header hint proposed right after a cell hint for the same primitive, by the same detector and
// with the same confidence, is added beside it (a header row below the first keeps its row); the
// pair loses together to a stronger proposal, and a header proposal alone still competes.
TEST(DetectorArbitration, HeaderBesideItsCellHint) {
  const model::HintKind cell = model::hint_kind::TableCell{1, 2, 1, 3};
  const model::HintKind header = model::hint_kind::TableHeader{2};
  const auto proposal = [](std::size_t index, float confidence, const model::HintKind& kind,
                           const char* detector = "table") {
    return DetectedHint{heuristic_hint(confidence, detector, kind), index};
  };
  Detectors detectors;
  detectors.push_back(std::make_unique<HintsDetector>(std::vector<DetectedHint>{
      proposal(0, 0.85f, cell), proposal(0, 0.85f, header),  // kept together
      proposal(1, 0.85f, cell), proposal(1, 0.85f, header),  // beaten below
      proposal(2, 0.85f, header), proposal(2, 0.85f, cell),  // header first: one hint
      proposal(3, 0.85f, cell), proposal(3, 0.65f, header),  // weaker header: dropped
  }));
  detectors.push_back(std::make_unique<HintsDetector>(
      std::vector<DetectedHint>{proposal(1, 0.9f, model::hint_kind::Paragraph{}, "paragraph"),
                                proposal(0, 0.85f, header, "other")}));
  std::vector<model::Primitive> page = page_of(4);
  apply_detectors(page, detectors, DetectionContext{});
  ASSERT_EQ(page[0].hints.size(), 2u);
  EXPECT_EQ(page[0].hints[0].kind, cell);
  EXPECT_EQ(page[0].hints[1].kind, header);
  EXPECT_EQ(hint_sources(page),
            (std::vector<std::string>{"table,table", "paragraph", "table", "table"}));
  EXPECT_EQ(page[2].hints[0].kind, header);
  EXPECT_EQ(page[3].hints[0].kind, cell);
}

// A table proposal that wins over a top-level heading proposal keeps the heading behind it (after
// its header hint), so that the title stands when the table proposal is dropped; a heading of a
// lower level, or another kind of proposal, is not kept.
TEST(DetectorArbitration, TitleStaysBehindATableProposal) {
  const model::HintKind cell = model::hint_kind::TableCell{0, 1, 1, 1};
  const model::HintKind header = model::hint_kind::TableHeader{1};
  const model::HintKind title = model::hint_kind::Heading{1};
  const auto proposal = [](std::size_t index, float confidence, const model::HintKind& kind,
                           const char* detector) {
    return DetectedHint{heuristic_hint(confidence, detector, kind), index};
  };
  Detectors detectors;
  detectors.push_back(std::make_unique<HintsDetector>(std::vector<DetectedHint>{
      proposal(0, 0.5f, title, "heading"),
      proposal(1, 0.5f, model::hint_kind::Heading{2}, "heading"),
      proposal(2, 0.6f, model::hint_kind::Paragraph{}, "paragraph"),
      proposal(3, 0.5f, title, "heading")}));
  detectors.push_back(std::make_unique<HintsDetector>(std::vector<DetectedHint>{
      proposal(0, 0.65f, cell, "table"), proposal(1, 0.65f, cell, "table"),
      proposal(2, 0.65f, cell, "table"), proposal(3, 0.65f, cell, "table"),
      proposal(3, 0.65f, header, "table")}));
  std::vector<model::Primitive> page = page_of(4);
  apply_detectors(page, detectors, DetectionContext{});
  EXPECT_EQ(hint_sources(page), (std::vector<std::string>{"table,heading", "table", "table",
                                                          "table,table,heading"}));
  EXPECT_EQ(page[0].hints[1].kind, title);
  EXPECT_EQ(page[3].hints[1].kind, header);
  EXPECT_EQ(page[3].hints[2].kind, title);
}

TEST(DetectorArbitration, FormatHintsBlockHeuristicOnesDoNot) {
  std::vector<model::Primitive> page = page_of(3);
  page[0] = std::move(page[0])
                .with_hint(heuristic_hint(0.8f, "page_number"))
                .with_hint(testing::format_hint());
  page[1] = std::move(page[1]).with_hint(heuristic_hint(0.8f, "page_number"));
  Detectors detectors;
  detectors.push_back(std::make_unique<FixedDetector>(
      "d0", std::vector<std::pair<std::size_t, float>>{{0, 1.0f}, {1, 0.5f}, {2, 0.5f}}));
  apply_detectors(page, detectors, DetectionContext{});
  EXPECT_EQ(hint_sources(page),
            (std::vector<std::string>{"page_number,format", "page_number,d0", "d0"}));
  EXPECT_FLOAT_EQ(page[1].hints.back().confidence, 0.5f);
}

TEST(DetectorArbitration, WordsMarkedOnlyInlineTakeAListItem) {
  // A link's words inside an item's sentence (a format Link hint) take the item's proposal; words
  // with a format role, or a proposal of another kind, stay as the format has them.
  const auto link = model::SemanticHint::from_format(model::hint_kind::Link{"https://example.org"});
  const model::HintKind item = model::hint_kind::ListItem{0, false, 0};
  for (const bool list : {true, false}) {
    std::vector<model::Primitive> page = page_of(3);
    page[0] = std::move(page[0]).with_hint(link);
    page[1] = std::move(page[1]).with_hint(link).with_hint(testing::format_hint());
    Detectors detectors;
    detectors.push_back(std::make_unique<FixedDetector>(
        "d0", std::vector<std::pair<std::size_t, float>>{{0, 0.75f}, {1, 0.75f}, {2, 0.75f}},
        list ? item : model::HintKind{model::hint_kind::Paragraph{}}));
    apply_detectors(page, detectors, DetectionContext{});
    EXPECT_EQ(hint_sources(page),
              (std::vector<std::string>{list ? "format,d0" : "format", "format,format", "d0"}))
        << list;
  }
}

TEST(DetectorArbitration, DetectorsSeeUnchangedPageAndContext) {
  std::vector<std::size_t> seen;
  Detectors detectors;
  detectors.push_back(
      std::make_unique<FixedDetector>("d0", std::vector<std::pair<std::size_t, float>>{{0, 0.9f}}));
  detectors.push_back(std::make_unique<SpyDetector>(&seen));
  std::vector<model::Primitive> page = page_of(2);
  DetectionContext context;
  context.page = 7;
  apply_detectors(page, detectors, context);
  // The second detector sees no hint from the first: hints are written after every detector ran.
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 0, 7}));
  EXPECT_EQ(page[0].hints.size(), 1u);
}

TEST(DetectorArbitration, NoDetectorsChangeNothing) {
  std::vector<model::Primitive> page = page_of(2);
  apply_detectors(page, Detectors{}, DetectionContext{});
  EXPECT_EQ(hint_sources(page), (std::vector<std::string>{"", ""}));
}

// Proposes a cell (0, col) of table `table` for each given primitive.
class TableCellDetector final : public StructureDetector {
 public:
  explicit TableCellDetector(std::vector<std::pair<std::size_t, std::uint32_t>> cells)
      : cells_(std::move(cells)) {}
  std::string_view name() const override { return "cells"; }
  std::vector<DetectedHint> detect(std::span<const model::Primitive>,
                                   const DetectionContext&) const override {
    std::vector<DetectedHint> out;
    std::uint32_t col = 0;
    for (const auto& [index, table] : cells_) {
      out.push_back({model::SemanticHint::from_heuristic(
                         model::hint_kind::TableCell{0, col++, 1, 1}, 0.8f, "cells"),
                     index, table});
    }
    return out;
  }

 private:
  std::vector<std::pair<std::size_t, std::uint32_t>> cells_;
};

TEST(DetectorArbitration, TablesWhoseTextsInterleaveAreReadWhole) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint32_t>> cells;  // primitive, table
    std::vector<std::string> order;                            // of the texts after
  };
  const std::vector<Case> cases = {
      // Two tables side by side read row by row: a, b of the left one, c, d of the right one.
      {"side by side", {{1, 0}, {2, 1}, {3, 0}, {4, 1}}, {"t", "a", "c", "b", "d", "n"}},
      // One table under the other keeps the page's order.
      {"one under the other", {{1, 0}, {2, 0}, {3, 1}, {4, 1}}, {"t", "a", "b", "c", "d", "n"}},
      // One table with text between its rows keeps it too.
      {"one table", {{1, 0}, {3, 0}}, {"t", "a", "b", "c", "d", "n"}},
  };
  for (const Case& c : cases) {
    std::vector<model::Primitive> page;
    for (const char* content : {"t", "a", "b", "c", "d", "n"})
      page.push_back(text(content, box(0.1f, 0.1f, 0.1f, 0.02f)));
    Detectors detectors;
    detectors.push_back(std::make_unique<TableCellDetector>(c.cells));
    const std::vector<TableOf> tables = apply_detectors(page, detectors, DetectionContext{});
    ASSERT_EQ(tables.size(), page.size()) << c.name;
    EXPECT_FALSE(tables[0]) << c.name;
    ASSERT_TRUE(tables[1]) << c.name;
    EXPECT_EQ(tables[1]->second, c.cells.front().second) << c.name;
    const std::vector<std::size_t> order = read_tables_whole(page, tables);
    std::vector<std::string> texts;
    for (const model::Primitive& primitive : page)
      texts.push_back(primitive.text()->content);
    EXPECT_EQ(texts, c.order) << c.name;
    EXPECT_EQ(order.empty(), c.order == (std::vector<std::string>{"t", "a", "b", "c", "d", "n"}))
        << c.name;
  }
}

TEST(DetectorArbitration, TablesSideBySideAreReadLeftToRight) {
  // The right table's head takes two lines, so its first text comes first on the page: r0 (right,
  // upper head line), then the row l0 (left) r1 (right), then l1 r2.
  std::vector<model::Primitive> page;
  const std::vector<std::pair<const char*, float>> texts = {
      {"t", 0.1f}, {"r0", 0.5f}, {"l0", 0.1f}, {"r1", 0.5f}, {"l1", 0.1f}, {"r2", 0.5f}};
  for (const auto& [content, x] : texts)
    page.push_back(text(content, box(x, 0.1f, 0.1f, 0.02f)));
  Detectors detectors;
  detectors.push_back(std::make_unique<TableCellDetector>(
      std::vector<std::pair<std::size_t, std::uint32_t>>{{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}));
  const std::vector<TableOf> tables = apply_detectors(page, detectors, DetectionContext{});
  read_tables_whole(page, tables);
  std::vector<std::string> read;
  for (const model::Primitive& primitive : page)
    read.push_back(primitive.text()->content);
  EXPECT_EQ(read, (std::vector<std::string>{"t", "l0", "l1", "r0", "r1", "r2"}));
}

}  // namespace
}  // namespace kivo::structure::detectors
