#pragma once
// The PDF reader's own records for page text: a positioned character of the character path and
// a text span as both text paths produce it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/geometry.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::pdf::types {

// One positioned character, in the page's user space (points, y growing upward, (x, y) the
// lower-left corner of the box).
struct RawChar {
  std::string font_name{};              // subset tag removed
  std::optional<std::uint32_t> mcid{};  // marked-content identifier of its content
  bool artifact = false;                // drawn inside an /Artifact sequence
  char32_t ch = 0;
  model::RawBox bbox{};
  float font_size = 0.0f;
  float color[3] = {0.0f, 0.0f, 0.0f};  // fill colour, red, green, blue in 0..1
  float origin_x = 0.0f;                // glyph origin on the baseline
  float origin_y = 0.0f;
  float advance = 0.0f;   // advance width; 0 when unknown
  float rotation = 0.0f;  // glyph rotation, degrees
  bool bold = false;
  bool italic = false;
  // 1-based run of turned text on an upright page, laid flat where it starts (origin and box are
  // then the flat ones; rotation stays as drawn); 0 for other characters. Line clustering reads
  // such a run along one line and keeps it whole.
  std::uint32_t turned_run = 0;
  // A glyph of vertical writing (upright in its column), on a page read as it stands or turned.
  bool vertical_writing = false;
};

// A run of text in one font, size, style, colour and direction, in page fractions.
struct TextSpan {
  std::string text{};  // never empty, no Unicode white space at either end
  std::string font_name{};
  std::vector<model::CharPosition> char_positions{};
  std::optional<std::uint32_t> mcid{};
  bool artifact = false;      // its first character was drawn inside an /Artifact sequence
  model::BoundingBox bbox{};  // origin top-left, y downward
  float font_size = 0.0f;     // points
  bool bold = false;
  bool italic = false;
  std::optional<model::Color> color{};  // absent for black
  model::TextDirection direction = model::TextDirection::Ltr;
  model::ValueOrigin direction_origin = model::ValueOrigin::Estimated;
};

}  // namespace kivo::formats::pdf::types
