/*
 * Tests Primitive's hint builders, the value behaviour of its out-of-line text fields, the display
 * text of primitives, directions, image formats and colours, and the small-capitals font test.
 * Most cases start from text_primitive, a text item on page 2 with a fixed box, so the expected
 * text strings share one suffix. The display tests list their cases in tables and tag each failed
 * expectation with the case name.
 */
#include "model/primitives.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::model {
namespace {

Primitive text_primitive(std::string content) {
  Primitive p;
  p.kind = PrimitiveKind::Text{.content = std::move(content)};
  p.page = 2;
  p.bbox = BoundingBox{0.1f, 0.2f, 0.5f, 0.25f};
  return p;
}

TEST(PrimitiveBuilders, WithHintAndWithHintsKeepOrder) {
  const SemanticHint h1 = SemanticHint::from_format(HintKind::Heading{1});
  const SemanticHint h2 = SemanticHint::from_format(HintKind::Strong{});
  const SemanticHint h3 = SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.5f, "d");

  Primitive p = text_primitive("a").with_hint(h1);
  // Appending an empty list to an lvalue yields an equal copy and leaves p as it was, so p can
  // still be moved from below.
  const Primitive unchanged = p.with_hints({});
  EXPECT_EQ(unchanged, p);
  // Moving p selects the rvalue overload, and the new hints follow h1 in the order given.
  const Primitive built = std::move(p).with_hints({h2, h3});
  EXPECT_EQ(built.hints, (std::vector<SemanticHint>{h1, h2, h3}));
  const Primitive copy = built.with_hint(h1);  // lvalue: copies, original untouched
  EXPECT_EQ(built.hints.size(), 3u);
  EXPECT_EQ(copy.hints.back(), h1);
}

TEST(PrimitiveValues, LanguageAndBoxesAreOptionalValuesOfTheirOwn) {
  Primitive with = text_primitive("ab");
  PrimitiveKind::Text& text = *with.text();
  EXPECT_FALSE(text.language.has_value());
  EXPECT_EQ(text.language, std::nullopt);
  text.language = std::string("de");
  // Two boxes are enough to show that a copy's pop_back leaves the original with both.
  text.char_positions = std::vector<CharPosition>{{U'a', {}}, {U'b', {}}};

  Primitive copy = with;
  // The copy's holders own their own heap values, so changing them must not reach with.
  copy.text()->language = std::string("fr");
  copy.text()->char_positions->pop_back();
  EXPECT_EQ(*with.text()->language, "de") << "a copy holds its own values";
  EXPECT_EQ(with.text()->char_positions->size(), 2u);
  EXPECT_NE(copy, with);

  copy = with;
  EXPECT_EQ(copy, with);
  EXPECT_EQ(copy.text()->language, std::optional<std::string>("de"));
  copy.text()->char_positions = std::vector<CharPosition>{};
  EXPECT_NE(copy, with) << "present but empty is not equal to two boxes";
  // Emptying both holders, one by reset and one by assigning nullopt, makes them equal again,
  // since two empty holders compare equal.
  copy.text()->char_positions.reset();
  with.text()->char_positions = std::nullopt;
  EXPECT_EQ(copy, with);
  EXPECT_NE(text_primitive("ab"), with) << "a language differs from none";
  // value_or returns the held string when there is one and builds a string from the fallback only
  // when the holder is empty.
  EXPECT_EQ(with.text()->language.value_or("none"), "de");
  EXPECT_EQ(text_primitive("ab").text()->language.value_or("none"), "none");
}

TEST(PrimitiveBuilders, HasFormatHints) {
  const SemanticHint heuristic = SemanticHint::from_heuristic(HintKind::Paragraph{}, 0.5f, "d");
  EXPECT_FALSE(text_primitive("a").has_format_hints());
  // Heuristic hints, even repeated, leave the answer false. One format hint anywhere in the list
  // makes it true.
  EXPECT_FALSE(text_primitive("a").with_hints({heuristic, heuristic}).has_format_hints());
  EXPECT_TRUE(text_primitive("a")
                  .with_hints({heuristic, SemanticHint::from_format(HintKind::Paragraph{}, 0.1f),
                               heuristic})
                  .has_format_hints());
}

TEST(PrimitiveDisplay, KindsAndTheFortyByteCut) {
  const std::string forty(40, 'a');
  Primitive line;
  line.kind = PrimitiveKind::Line{};
  Primitive rect;
  rect.kind = PrimitiveKind::Rectangle{};
  rect.page = 7;
  Primitive image;
  image.kind = PrimitiveKind::Image{.format = ImageFormat::Png};
  struct Case {
    const char* name;
    Primitive primitive;
    std::string want;
  };
  // Forty bytes stay whole, and a forty-first byte cuts the text to forty plus the ellipsis. With
  // 39 a's, the two bytes of é and then z, a cut at 40 would split é, so only the 39 a's are kept.
  const Case cases[] = {
      {"short text", text_primitive("Hello"), "Text(Hello) p2 [(0.100, 0.200) 0.5x0.25]"},
      {"40 bytes whole", text_primitive(forty), "Text(" + forty + ") p2 [(0.100, 0.200) 0.5x0.25]"},
      {"41 bytes cut", text_primitive(forty + "b"),
       "Text(" + forty + "\u2026) p2 [(0.100, 0.200) 0.5x0.25]"},
      {"cut inside a letter", text_primitive(std::string(39, 'a') + "\xC3\xA9z"),
       "Text(" + std::string(39, 'a') + "\u2026) p2 [(0.100, 0.200) 0.5x0.25]"},
      {"line", line, "Line p0 [(0.000, 0.000) 0x0]"},
      {"rectangle", rect, "Rect p7 [(0.000, 0.000) 0x0]"},
      {"image", image, "Image(PNG) p0 [(0.000, 0.000) 0x0]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_string(c.primitive), c.want) << c.name;
}

TEST(PrimitiveDisplay, EnumsAndColors) {
  EXPECT_EQ(to_string(TextDirection::Ltr), "LTR");
  EXPECT_EQ(to_string(TextDirection::Rtl), "RTL");
  EXPECT_EQ(to_string(TextDirection::BiDi), "BiDi");
  EXPECT_EQ(to_string(TextDirection::Ttb), "TTB");
  // The names follow the ImageFormat enumerators in order, so casting 0 to 7 checks each name and
  // fails if the enum is reordered.
  const char* formats[] = {"PNG", "JPEG", "GIF", "BMP", "TIFF", "SVG", "WebP", "Unknown"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(to_string(static_cast<ImageFormat>(i)), formats[i]);
  EXPECT_EQ(to_string(Color{255, 0, 0, 255}), "#ff0000");
  EXPECT_EQ(to_string(Color{255, 0, 0, 128}), "#ff000080");
  EXPECT_EQ(to_string(Color{0, 10, 255, 255}), "#000aff");
  // Fully transparent black keeps its alpha digits, since only an alpha of 255 drops them.
  EXPECT_EQ(to_string(Color{0, 0, 0, 0}), "#00000000");
}

TEST(PrimitiveFonts, SmallCapitalsByName) {
  // The false cases cover each rule: "Times-Roman" has neither mark, "DISC" has a capital before
  // SC, "SC" alone is too short, and "" has nothing.
  const std::pair<const char*, bool> cases[] = {
      {"LMRomanCaps10-Regular", true}, {"ABCDEF+Minion-SmallCaps", true}, {"TimesSC", true},
      {"Minion-RegularSC", true},      {"Garamond-SC", true},             {"Times-Roman", false},
      {"DISC", false},                 {"SC", false},                     {"", false}};
  for (const auto& [name, small] : cases)
    EXPECT_EQ(is_small_capitals_font(name), small) << name;
}

}  // namespace
}  // namespace kivo::model
