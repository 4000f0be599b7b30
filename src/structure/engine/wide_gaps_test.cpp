/*
 * Tests the parting of text runs at wide white-space gaps on runs built with synthetic character
 * boxes, so every gap width is known exactly. The case table checks which runs are parted and into
 * which trimmed texts. A second test checks one part's box, characters and order, and a third
 * passes the parts through part_runs and remaps a text span's index with boxes_on_parted_page.
 */
#include "structure/engine/wide_gaps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/utf8.hpp"
#include "structure/test_primitives.hpp"

namespace kivo::structure::engine {
namespace {

using testing::box;

constexpr float kGlyph = 0.01f;  // width of a letter or digit
constexpr float kSpace = 0.005f;

// A run set from x 0.1 with character boxes: letters kGlyph wide, spaces kSpace wide, unless
// `space` says otherwise.
model::Primitive run(const std::string& content, float space = kSpace) {
  std::vector<model::CharPosition> chars;
  float x = 0.1f;
  for (const char32_t ch : model::decode_utf8(content)) {
    // Only the ASCII space takes `space`; other characters, commas and brackets included, are
    // kGlyph wide, so the run's median non-space width is kGlyph and a wide gap must leave more
    // than 0.02 between its neighbours.
    const float width = ch == U' ' ? space : kGlyph;
    chars.push_back({ch, box(x, 0.2f, width, 0.012f)});
    x += width;
  }
  // The run's box spans its characters exactly: it starts at 0.1 and its width is the final x less
  // 0.1.
  model::Primitive primitive = testing::text(content, box(0.1f, 0.2f, x - 0.1f, 0.012f));
  primitive.text()->char_positions = std::move(chars);
  // A value other than the default, so a part with the same order shows it was copied from the
  // run.
  primitive.emission_order = 7;
  return primitive;
}

std::vector<std::string> part_texts(const model::Primitive& primitive) {
  std::vector<std::string> out;
  for (const model::Primitive& part : parts_at_wide_gaps(primitive))
    out.push_back(part.text()->content);
  return out;
}

TEST(WideGaps, PartsRunsAtWideRunsOfSpacesOnly) {
  struct Case {
    const char* name;
    model::Primitive primitive;
    std::vector<std::string> want;
  };
  // Without character boxes nothing can be measured, so the run must stay whole.
  model::Primitive unboxed = run("141,000          799,750");
  unboxed.text()->char_positions = std::nullopt;
  // The characters still hold the ten spaces while the content has one, so the boxes no longer
  // spell the text and the run stays whole.
  model::Primitive misspelt = run("141,000          799,750");
  misspelt.text()->content = "141,000 799,750";
  // Traced with a median of 0.01: ten spaces leave 0.05 and seven and five leave 0.035 and 0.025,
  // all above 0.02, so those runs part; two or three spaces are fewer than four however wide, the
  // 0.05 word space is a single character, and spaces with no text on one side are no gap.
  const Case cases[] = {
      {"two figures ten spaces apart", run("141,000          799,750"), {"141,000", "799,750"}},
      {"three parts", run("22,100  (2)       59,900     7"), {"22,100  (2)", "59,900", "7"}},
      {"a note two spaces after its figure", run("10,000  (1)"), {}},
      {"three narrow spaces", run("end.   Next"), {}},
      {"one wide word space", run("total value", 0.05f), {}},
      {"spaces at the ends only", run("     373,250     "), {}},
      {"no character boxes", unboxed, {}},
      {"boxes that do not spell the text", misspelt, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(part_texts(c.primitive), c.want) << c.name;
}

TEST(WideGaps, PartsKeepTheirOwnCharactersAndBoxOnTheRunsLine) {
  const model::Primitive whole = run("12     34");
  const std::vector<model::Primitive> parts = parts_at_wide_gaps(whole);
  ASSERT_EQ(parts.size(), 2u);
  const model::Primitive& right = parts[1];
  // The right part starts after "12" and five spaces, at 0.1 + 0.02 + 0.025 = 0.145, and is only
  // the two digits wide because white space is left out of a part's box.
  EXPECT_NEAR(right.bbox.x, 0.1f + 2 * kGlyph + 5 * kSpace, 1e-6f);
  EXPECT_NEAR(right.bbox.width, 2 * kGlyph, 1e-6f);
  // A part's y and height are the run's own, not the union of its characters' boxes.
  EXPECT_FLOAT_EQ(right.bbox.y, whole.bbox.y);
  EXPECT_FLOAT_EQ(right.bbox.height, whole.bbox.height);
  ASSERT_TRUE(right.text()->char_positions);
  EXPECT_EQ(right.text()->char_positions->size(), 2u);
  EXPECT_EQ(right.emission_order, whole.emission_order);
}

TEST(WideGaps, PartedPageReplacesTheRunsAndMovesTheBoxes) {
  const std::vector<model::Primitive> page = {testing::text("a", box(0.1f, 0.1f, 0.1f, 0.01f)),
                                              run("12     34"),
                                              testing::text("b", box(0.1f, 0.3f, 0.1f, 0.01f))};
  const std::vector<std::size_t> parted = {1};
  const std::vector<std::vector<model::Primitive>> parts = {parts_at_wide_gaps(page[1])};
  const PartedPage out = part_runs(page, parted, parts);
  ASSERT_EQ(out.primitives.size(), 4u);
  EXPECT_EQ(out.primitives[1].text()->content, "12");
  EXPECT_EQ(out.primitives[2].text()->content, "34");
  EXPECT_EQ(out.primitives[3].text()->content, "b");
  // "a" stays at 0, the run's first part takes 1 and "b" moves from 2 to 3 behind the extra part.
  EXPECT_EQ(out.first_of, (std::vector<std::size_t>{0, 1, 3}));

  layout::TextSpan span;
  // A span on "b", index 2 on the old page, must point at 3 on the parted one.
  span.primitive_index = 2;
  layout::TextLine line;
  line.spans.push_back(span);
  layout::TextBox text_box;
  text_box.lines.push_back(line);
  const auto moved = boxes_on_parted_page(std::vector<layout::TextBox>{text_box}, out.first_of);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->front().lines.front().spans.front().primitive_index, 3u);
  // An absent list of boxes stays absent.
  EXPECT_FALSE(boxes_on_parted_page(std::nullopt, out.first_of));
}

}  // namespace
}  // namespace kivo::structure::engine
