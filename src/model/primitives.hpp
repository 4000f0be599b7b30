#pragma once
// Primitives: the positioned content items every reader emits, in emission order, with the
// semantic hints attached to them. This list is the contract between readers and the rest.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/geometry.hpp"
#include "model/hints.hpp"
#include "model/image.hpp"
#include "model/out_of_line.hpp"
#include "model/provenance.hpp"
#include "model/tagged_union.hpp"

namespace kivo::model {

// Writing direction of a text primitive.
enum class TextDirection : std::uint8_t {
  Ltr,   // left to right
  Rtl,   // right to left
  BiDi,  // mixes right-to-left and left-to-right letters
  Ttb,   // vertical writing
};

// An sRGB colour with alpha; a = 255 is opaque.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  bool operator==(const Color&) const = default;
};

// One character's box (page fractions, clamped to 0..1).
struct CharPosition {
  char32_t ch = 0;
  BoundingBox bbox{};

  bool operator==(const CharPosition&) const = default;
};

// Payload records of PrimitiveKind, in variant order.
namespace primitive_kind {
struct Text {
  std::string content{};
  std::string font_name{};
  // Per-character boxes when the reader has them. Held out of line like the language: most text
  // kept for a whole document has neither.
  OutOfLine<std::vector<CharPosition>> char_positions{};
  OutOfLine<std::string> language{};  // language tag
  float font_size = 0.0f;             // points
  bool bold = false;
  bool italic = false;
  std::optional<Color> color{};
  TextDirection direction = TextDirection::Ltr;
  ValueOrigin direction_origin = ValueOrigin::Observed;
  std::optional<ValueOrigin> language_origin{};  // absent whenever language is absent

  bool operator==(const Text&) const = default;
};
struct Line {
  Point start{};       // page fractions
  Point end{};         // page fractions
  float width = 0.0f;  // stroke width as a fraction of the page width
  std::optional<Color> color{};

  bool operator==(const Line&) const = default;
};
struct Rectangle {
  std::optional<float> stroke_width{};  // page fractions
  std::optional<Color> fill{};
  std::optional<Color> stroke{};

  bool operator==(const Rectangle&) const = default;
};
struct Image {
  std::vector<std::byte> data{};  // the encoded image, possibly empty
  std::optional<std::string> alt_text{};
  ImageFormat format = ImageFormat::Unknown;

  bool operator==(const Image&) const = default;
};
}  // namespace primitive_kind

// What a primitive is, with its payload: Text, Line, Rectangle or Image.
struct PrimitiveKind : TaggedUnion<primitive_kind::Text, primitive_kind::Line,
                                   primitive_kind::Rectangle, primitive_kind::Image> {
  using Text = primitive_kind::Text;
  using Line = primitive_kind::Line;
  using Rectangle = primitive_kind::Rectangle;
  using Image = primitive_kind::Image;
  using TaggedUnion::TaggedUnion;

  bool operator==(const PrimitiveKind&) const = default;
};

// One positioned content item. A plain value owned by whoever holds it.
struct Primitive {
  std::vector<SemanticHint> hints{};  // proposed roles, in the order attached
  PrimitiveKind kind{};
  BoundingBox bbox{};  // page fractions, origin top-left, y downward
  std::uint64_t emission_order =
      0;  // reader's running counter; consecutive values = emitted one after the other
  std::uint32_t page = 0;  // 0-based page index
  GeometryProvenance geometry{};

  // Appends one hint; builder style (moves from an rvalue, copies from an lvalue).
  [[nodiscard]] Primitive with_hint(SemanticHint hint) &&;
  [[nodiscard]] Primitive with_hint(SemanticHint hint) const&;
  // Appends every hint of `more` in order after the existing ones.
  [[nodiscard]] Primitive with_hints(std::vector<SemanticHint> more) &&;
  [[nodiscard]] Primitive with_hints(std::vector<SemanticHint> more) const&;

  // True when at least one hint is format-derived; false for no hints.
  [[nodiscard]] bool has_format_hints() const noexcept;

  // The text payload, or nullptr for other kinds.
  [[nodiscard]] const PrimitiveKind::Text* text() const noexcept {
    return kind.get_if<PrimitiveKind::Text>();
  }
  [[nodiscard]] PrimitiveKind::Text* text() noexcept { return kind.get_if<PrimitiveKind::Text>(); }

  bool operator==(const Primitive&) const = default;
};

// "LTR", "RTL", "BiDi", "TTB".
[[nodiscard]] std::string_view to_string(TextDirection direction) noexcept;
// "#rrggbb", plus "aa" when a is not 255; lower-case hex.
[[nodiscard]] std::string to_string(const Color& color);
// "Text(" content ") p" page " " box (content over 40 bytes cut at a character boundary, then "…"),
// "Line p" page " " box, "Rect p" page " " box, "Image(" format ") p" page " " box.
[[nodiscard]] std::string to_string(const Primitive& primitive);

// True for a font whose name marks small capitals ("LMRomanCaps10-Regular", "Minion-SmallCaps",
// "TimesSC"): lower-case letters drawn as small capitals, the style of a head set in body size.
bool is_small_capitals_font(std::string_view font_name);

std::ostream& operator<<(std::ostream& os, TextDirection direction);
std::ostream& operator<<(std::ostream& os, const Color& color);
std::ostream& operator<<(std::ostream& os, const Primitive& primitive);

}  // namespace kivo::model
