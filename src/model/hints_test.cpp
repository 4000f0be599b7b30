/*
 * Checks the hint model's display text and equality. It covers the short label each HintKind
 * variant prints, the percent-and-source text of a SemanticHint, and how from_heuristic clamps a
 * confidence and keeps its own copy of the detector name. It also covers which differences make
 * contains_equal_hint report no match, and how a Link splits into URL and anchor text. Most tests
 * are case tables run in a loop, with each case's name streamed into the failure message.
 */
#include "model/hints.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kivo::model {
namespace {

// A quiet NaN used to show that a NaN confidence passes through from_heuristic unclamped and that
// two NaN confidences never compare equal.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A ListItem label shows depth, "ol" or "ul" for the ordered flag, and the group or "-" when the
// group is absent. TableCell and TableCellContinuation print only their first two fields, and
// SectionStart adds its title in parentheses only when one is given.
TEST(HintKindDisplay, EveryVariant) {
  struct Case {
    HintKind kind;
    const char* want;
  };
  const Case cases[] = {
      {HintKind::Heading{2}, "H2"},
      {HintKind::Paragraph{}, "Para"},
      {HintKind::ListItem{1, true, std::nullopt}, "Li(d=1,ol,g=-)"},
      {HintKind::ListItem{1, false, 3}, "Li(d=1,ul,g=3)"},
      {HintKind::TableCell{2, 3, 4, 5}, "Td(2,3)"},
      {HintKind::TableCellContinuation{2, 3, 1, 1}, "TdCont(2,3)"},
      {HintKind::ContainedInTableCell{1, 2, 3}, "InTd(1,2,d=3)"},
      {HintKind::FlattenedFromTableCell{1, 2, 3}, "FlatTd(1,2,d=3)"},
      {HintKind::TableHeader{4}, "Th(4)"},
      {HintKind::BlockQuote{}, "BQ"},
      {HintKind::CodeBlock{}, "Code"},
      {HintKind::PageHeader{}, "PgHdr"},
      {HintKind::PageFooter{}, "PgFtr"},
      {HintKind::Footnote{"12"}, "Fn(12)"},
      {HintKind::Sidebar{}, "Side"},
      {HintKind::Link{"https://a.example/x"}, "Link(https://a.example/x)"},
      {HintKind::ExpandedText{"and so on"}, "Expand(and so on)"},
      {HintKind::Emphasis{}, "Em"},
      {HintKind::Strong{}, "Strong"},
      {HintKind::SectionStart{}, "SecStart"},
      {HintKind::SectionStart{"Intro"}, "SecStart(Intro)"},
      {HintKind::SectionEnd{}, "SecEnd"},
      {HintKind::DocumentTitle{}, "DocTitle"},
      {HintKind::ContinuesPrevious{}, "Cont"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_string(c.kind), c.want);
  // These pin variant positions: DocumentTitle is 20, ContinuesPrevious is 21 and ListItem is 2,
  // so inserting or reordering variants breaks them.
  EXPECT_EQ(HintKind(HintKind::DocumentTitle{}).index(), 20u);
  EXPECT_EQ(HintKind(HintKind::ContinuesPrevious{}).index(), 21u);
  EXPECT_EQ(HintKind(HintKind::ListItem{}).index(), 2u);
}

TEST(SemanticHintDisplay, KindPercentAndSource) {
  // A format-derived hint prints at 100% with source "format".
  EXPECT_EQ(to_string(SemanticHint::from_format(HintKind::Heading{2})), "H2(100%,format)");
  // The percentage is rounded, not truncated. 0.725f prints 72 and 0.735f prints 74, which agrees
  // with percent_text's documented ties-to-even on the 32-bit product.
  EXPECT_EQ(
      to_string(SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.725f, "ParagraphDetector")),
      "Para(72%,heuristic(ParagraphDetector))");
  EXPECT_EQ(to_string(SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.735f, "P")),
            "Para(74%,heuristic(P))");
  // A default-constructed HintSource is format-derived.
  EXPECT_EQ(to_string(HintSource{}), "format");
}

TEST(FromHeuristic, ClampsConfidenceAndCopiesDetector) {
  // Out-of-range confidences are clamped to 0..1, while an in-range value is kept exactly.
  EXPECT_EQ(SemanticHint::from_heuristic(HintKind::Paragraph{}, 1.5f, "d").confidence, 1.0f);
  EXPECT_EQ(SemanticHint::from_heuristic(HintKind::Paragraph{}, -0.2f, "d").confidence, 0.0f);
  EXPECT_EQ(SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.4f, "d").confidence, 0.4f);
  // NaN is not clamped; it stays NaN.
  EXPECT_TRUE(
      std::isnan(SemanticHint::from_heuristic(HintKind::Paragraph{}, kNaN, "d").confidence));

  std::string name = "TableDetector";
  const SemanticHint hint = SemanticHint::from_heuristic(HintKind::TableHeader{0}, 0.9f, name);
  // Changing the caller's string after construction leaves the hint's detector unchanged, so the
  // hint holds its own copy.
  name = "changed";
  EXPECT_EQ(hint.source.detector(), "TableDetector");
  EXPECT_FALSE(hint.source.is_format_derived());
}

// Any one difference in confidence, detector, span, source kind or variant makes the hint unequal
// to base.
TEST(ContainsEqualHint, EqualityRules) {
  const SemanticHint base =
      SemanticHint::from_heuristic(HintKind::TableCell{1, 2, 1, 1}, 0.7f, "TableDetector");
  struct Case {
    const char* name;
    SemanticHint other;
    bool want;
  };
  const Case cases[] = {
      {"identical", base, true},
      {"confidence differs",
       SemanticHint::from_heuristic(HintKind::TableCell{1, 2, 1, 1}, 0.75f, "TableDetector"),
       false},
      {"detector differs",
       SemanticHint::from_heuristic(HintKind::TableCell{1, 2, 1, 1}, 0.7f, "Other"), false},
      {"one span differs",
       SemanticHint::from_heuristic(HintKind::TableCell{1, 2, 1, 2}, 0.7f, "TableDetector"), false},
      {"source differs",
       SemanticHint{HintKind::TableCell{1, 2, 1, 1}, 0.7f, HintSource::FormatDerived{}}, false},
      {"variant differs",
       SemanticHint::from_heuristic(HintKind::TableCellContinuation{1, 2, 1, 1}, 0.7f,
                                    "TableDetector"),
       false},
  };
  // A Paragraph hint sits before base, so a match must be found past the first element.
  const std::vector<SemanticHint> list = {SemanticHint::from_format(HintKind::Paragraph{}), base};
  for (const Case& c : cases)
    EXPECT_EQ(contains_equal_hint(list, c.other), c.want) << c.name;
  // An empty list never contains a hint.
  EXPECT_FALSE(contains_equal_hint({}, base));
}

// Equality compares confidences as floats, so NaN matches nothing and -0 matches +0. An absent
// optional differs from a present one even when that one is 0 or empty, and link text is compared
// byte for byte, with case kept.
TEST(ContainsEqualHint, PayloadsAndConfidences) {
  const auto fmt = [](HintKind kind, float confidence = 1.0f) {
    return SemanticHint::from_format(kind, confidence);
  };
  struct Case {
    const char* name;
    SemanticHint a;
    SemanticHint b;
    bool want;
  };
  const Case cases[] = {
      {"NaN confidence equals nothing", fmt(HintKind::Paragraph{}, kNaN),
       fmt(HintKind::Paragraph{}, kNaN), false},
      {"-0 equals +0", fmt(HintKind::Paragraph{}, -0.0f), fmt(HintKind::Paragraph{}, 0.0f), true},
      {"both groups absent", fmt(HintKind::ListItem{1, true, {}}),
       fmt(HintKind::ListItem{1, true, {}}), true},
      {"group absent vs present", fmt(HintKind::ListItem{1, true, {}}),
       fmt(HintKind::ListItem{1, true, 0}), false},
      {"ordered differs", fmt(HintKind::ListItem{1, true, {}}),
       fmt(HintKind::ListItem{1, false, {}}), false},
      {"titles absent", fmt(HintKind::SectionStart{}), fmt(HintKind::SectionStart{}), true},
      {"title absent vs empty", fmt(HintKind::SectionStart{}), fmt(HintKind::SectionStart{""}),
       false},
      {"titles equal", fmt(HintKind::SectionStart{"A"}), fmt(HintKind::SectionStart{"A"}), true},
      {"link bytes differ", fmt(HintKind::Link{"http://a"}), fmt(HintKind::Link{"http://A"}),
       false},
      {"depth differs", fmt(HintKind::ContainedInTableCell{1, 1, 1}),
       fmt(HintKind::ContainedInTableCell{1, 1, 2}), false},
      {"levels equal", fmt(HintKind::Heading{3}), fmt(HintKind::Heading{3}), true},
      {"header col differs", fmt(HintKind::TableHeader{1}), fmt(HintKind::TableHeader{2}), false},
  };
  for (const Case& c : cases) {
    const std::vector<SemanticHint> list = {c.a};
    EXPECT_EQ(contains_equal_hint(list, c.b), c.want) << c.name;
  }
}

// Link stores a URL and an optional anchor text, and url() and anchor_text() return them
// separately.
TEST(LinkHint, UrlAndAnchorText) {
  using namespace std::string_view_literals;
  struct Case {
    const char* name;
    HintKind::Link link;
    std::string_view url;
    std::string_view anchor_text;
  };
  const Case cases[] = {
      {"url alone", HintKind::Link{"https://a.example/x"}, "https://a.example/x", ""},
      {"url and words", HintKind::Link{"https://a.example/x", "the words"}, "https://a.example/x",
       "the words"},
      {"no url, words", HintKind::Link{"", "words"}, "", "words"},
      {"a NUL ends the url", HintKind::Link{"https://a\0b"sv, "w"}, "https://a", "w"},
      {"a NUL in the words stays", HintKind::Link{"u", "a\0b"sv}, "u", "a\0b"sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.link.url(), c.url) << c.name;
    EXPECT_EQ(c.link.anchor_text(), c.anchor_text) << c.name;
  }
  // Links with the same URL differ when their anchor texts differ, and a missing anchor text
  // differs from a present one.
  EXPECT_NE(HintKind::Link("u", "a"), HintKind::Link("u", "b"));
  EXPECT_NE(HintKind::Link("u"), HintKind::Link("u", "a"));
}

}  // namespace
}  // namespace kivo::model
