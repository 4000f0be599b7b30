// Span-path rules: direction from letters, reading order of spans, and the language guess.
#include <gtest/gtest.h>

#include "formats/pdf/pages/text/language.hpp"
#include "formats/pdf/pages/text/reorder.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"

namespace kivo::formats::pdf::pages::text {
namespace {

TEST(PdfSpanRules, DirectionFromLetters) {
  struct Case {
    const char* text;
    model::TextDirection direction;
    model::ValueOrigin origin;
  };
  const Case cases[] = {
      {"Total 12", model::TextDirection::Ltr, model::ValueOrigin::Reconstructed},
      {"12.50", model::TextDirection::Ltr, model::ValueOrigin::Estimated},
      {"שלום", model::TextDirection::Rtl, model::ValueOrigin::Reconstructed},
      {"مرحبا world", model::TextDirection::BiDi, model::ValueOrigin::Reconstructed},
      {"\xEF\xAC\xAA", model::TextDirection::Ltr,
       model::ValueOrigin::Reconstructed},  // U+FB2A is not in the RTL ranges
      {"", model::TextDirection::Ltr, model::ValueOrigin::Estimated},
  };
  for (const Case& c : cases) {
    const DirectionFacts facts = direction_from_letters(decode_utf8(c.text));
    EXPECT_EQ(facts.direction, c.direction) << c.text;
    EXPECT_EQ(facts.origin, c.origin) << c.text;
  }
}

TEST(PdfSpanRules, ChannelBytesAndTrim) {
  EXPECT_EQ(channel_byte(0.002f), 0);
  EXPECT_EQ(channel_byte(0.5f), 127);
  EXPECT_EQ(channel_byte(1.5f), 255);
  EXPECT_EQ(channel_byte(-1.0f), 0);
  EXPECT_EQ(channel_byte(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(trim_white_space("\xE3\x80\x80 a b\xC2\xA0\n"),
            "a b");  // U+3000 and U+00A0 are white space
  EXPECT_EQ(trim_white_space(" \t "), "");
  EXPECT_EQ(decode_utf8("a\xFF"), (std::vector<char32_t>{'a', 0xFFFD}));
}

types::TextSpan span_at(const char* text, float x, float y, float height = 0.02f) {
  types::TextSpan span;
  span.text = text;
  span.bbox = model::BoundingBox{x, y, 0.1f, height};
  return span;
}

std::string order_of(const std::vector<types::TextSpan>& spans) {
  std::string out;
  for (const types::TextSpan& span : spans)
    out += span.text;
  return out;
}

TEST(PdfSpanReorder, SlotsByTopThenX) {
  // Tops differing by 0.2 of the height share a slot (ordered by x); 0.31 of it do not.
  std::vector<types::TextSpan> same = {span_at("b", 0.5f, 0.100f), span_at("a", 0.1f, 0.104f)};
  reorder::reorder_spans(same);
  EXPECT_EQ(order_of(same), "ab");
  std::vector<types::TextSpan> apart = {span_at("b", 0.1f, 0.1062f), span_at("a", 0.5f, 0.100f)};
  reorder::reorder_spans(apart);
  EXPECT_EQ(order_of(apart), "ab");
  std::vector<types::TextSpan> page = {span_at("d", 0.5f, 0.3f), span_at("c", 0.1f, 0.3f),
                                       span_at("b", 0.5f, 0.1f), span_at("a", 0.1f, 0.1f)};
  reorder::reorder_spans(page);
  EXPECT_EQ(order_of(page), "abcd");
}

TEST(PdfSpanReorder, MarkedContentKeepsItsLinesApart) {
  // Two lines of one marked content (MCID 1) and, between their tops, a lowered letter and a
  // larger heading of the next column: the page's slots drift across both lines, the spans of
  // MCID 1 still read line by line, in the places they hold.
  const auto marked = [](const char* text, float x, float y, std::uint32_t mcid,
                         float height = 0.018f) {
    types::TextSpan span = span_at(text, x, y, height);
    span.mcid = mcid;
    return span;
  };
  std::vector<types::TextSpan> page = {
      marked("a", 0.12f, 0.3652f, 1), marked("b", 0.39f, 0.3652f, 1),
      marked("E", 0.36f, 0.3680f, 2), marked("H", 0.55f, 0.3747f, 3, 0.0262f),
      marked("c", 0.12f, 0.3805f, 1), span_at("-", 0.9f, 0.3805f)};
  reorder::reorder_spans(page);
  ASSERT_EQ(order_of(page), "acEbH-");
  reorder::reorder_within_marked_content(page);
  EXPECT_EQ(order_of(page), "abEcH-");
}

TEST(PdfLanguageInference, ScriptsDecide) {
  struct Case {
    const char* text;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"Hello Привет Γειά", std::nullopt},
      {"Latin text with one \xE3\x82\xA2", "ja"},  // one Katakana letter
      {"中文の", "ja"},
      {"한국어 漢字", "ko"},
      {"中文", "zh"},
      {"اب אב", "he"},                             // equal counts: Hebrew
      {"ابت אב", "ar"},                            // one more Arabic letter
      {"\xEF\xAC\x9D\xE1\x84\x80", std::nullopt},  // U+FB1D and a Hangul Jamo count for nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language::infer_document_language_tag(decode_utf8(c.text)), c.tag) << c.text;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::pages::text
