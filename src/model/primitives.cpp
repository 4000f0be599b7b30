/*
 * Implements the Primitive hint builders, the display text of primitives, directions and colours,
 * and the small-capitals font test. The rvalue builders append to the primitive's own hint list
 * and move it out. The const& builders copy first and hand the copy to the rvalue ones, so both
 * share one body. Each operator<< only forwards to the matching to_string, so streamed text and
 * returned text never disagree.
 */
#include "model/primitives.hpp"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "model/str_cat.hpp"
#include "model/utf8.hpp"

namespace kivo::model {
namespace {

// Text content longer than this many bytes is cut in the display text.
constexpr std::size_t kDisplayContentBytes = 40;

// Writes one byte as two lower-case hex digits, high nibble first: 10 gives "0a" and 255 gives
// "ff".
void append_hex_byte(std::string& out, std::uint8_t value) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += kDigits[value >> 4];
  out += kDigits[value & 0x0F];
}

}  // namespace

Primitive Primitive::with_hint(SemanticHint hint) && {
  hints.push_back(std::move(hint));
  return std::move(*this);
}

Primitive Primitive::with_hint(SemanticHint hint) const& {
  // The copy is a temporary, so this calls the && overload and leaves *this unchanged.
  return Primitive(*this).with_hint(std::move(hint));
}

Primitive Primitive::with_hints(std::vector<SemanticHint> more) && {
  hints.insert(hints.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  return std::move(*this);
}

Primitive Primitive::with_hints(std::vector<SemanticHint> more) const& {
  return Primitive(*this).with_hints(std::move(more));
}

bool Primitive::has_format_hints() const noexcept {
  // any_of over an empty hint list is false, so a primitive without hints has no format hints.
  return std::any_of(hints.begin(), hints.end(),
                     [](const SemanticHint& h) { return h.source.is_format_derived(); });
}

std::string_view to_string(TextDirection direction) noexcept {
  switch (direction) {
    case TextDirection::Ltr: return "LTR";
    case TextDirection::Rtl: return "RTL";
    case TextDirection::BiDi: return "BiDi";
    case TextDirection::Ttb: return "TTB";
  }
  // Reached only for a value outside the four enumerators, which then shows as "LTR".
  return "LTR";
}

std::string to_string(const Color& color) {
  std::string out = "#";
  append_hex_byte(out, color.r);
  append_hex_byte(out, color.g);
  append_hex_byte(out, color.b);
  // Opaque colours stay six digits. Any other alpha, 0 included, adds two more: {255, 0, 0, 128}
  // gives "#ff000080".
  if (color.a != 255)
    append_hex_byte(out, color.a);
  return out;
}

std::string to_string(const Primitive& primitive) {
  std::string out = primitive.kind.visit(Overloaded{
      [](const PrimitiveKind::Text& text) {
        return str_cat("Text(", truncate_bytes(text.content, kDisplayContentBytes), ")");
      },
      [](const PrimitiveKind::Line&) { return std::string("Line"); },
      [](const PrimitiveKind::Rectangle&) { return std::string("Rect"); },
      [](const PrimitiveKind::Image& image) {
        return str_cat("Image(", to_string(image.format), ")");
      },
  });
  // Every kind ends the same way: a rectangle on page 7 becomes "Rect p7 " followed by the box
  // text.
  out += " p";
  out += std::to_string(primitive.page);
  out += ' ';
  out += to_string(primitive.bbox);
  return out;
}

std::ostream& operator<<(std::ostream& os, TextDirection direction) {
  return os << to_string(direction);
}
std::ostream& operator<<(std::ostream& os, const Color& color) {
  return os << to_string(color);
}
std::ostream& operator<<(std::ostream& os, const Primitive& primitive) {
  return os << to_string(primitive);
}

bool is_small_capitals_font(std::string_view font_name) {
  // Any "Caps" in the name matches, so "LMRomanCaps10-Regular" and "Minion-SmallCaps" return here
  // before the suffix test.
  if (font_name.find("Caps") != std::string_view::npos)
    return true;
  // The style suffix after the family: "TimesSC", "Minion-RegularSC", "Garamond-SC".
  return font_name.size() > 2 && font_name.substr(font_name.size() - 2) == "SC" &&
         !(font_name[font_name.size() - 3] >= 'A' && font_name[font_name.size() - 3] <= 'Z');
}

}  // namespace kivo::model
