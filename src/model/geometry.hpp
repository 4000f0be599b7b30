#pragma once
// Geometry value types: boxes and points in page fractions, raw boxes in source units, and a
// page's dimensions with the conversion from source coordinates into page fractions.

#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace kivo::model {

// A rectangle as fractions of the page: origin at the top-left corner, y growing downward.
// Readers with real page geometry clamp all four values to 0..1; readers laying content on a
// synthetic flow (DOCX, HTML, XLSX) may exceed 1.
struct BoundingBox {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool operator==(const BoundingBox&) const = default;
};

// True when the two boxes stand on one line of text: their vertical extents overlap by more than
// half the lower one's height (a raised or lowered piece of a line still does).
[[nodiscard]] inline bool share_a_line(const BoundingBox& a, const BoundingBox& b) noexcept {
  const float overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return overlap > 0.5f * std::min(a.height, b.height);
}

// An unnormalised rectangle in the reader's source units (PDF user-space points), origin and
// direction as the source defines them (in PDF, x, y is the lower-left corner).
struct RawBox {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  bool operator==(const RawBox&) const = default;
};

// A point in page fractions (origin top-left, y downward).
struct Point {
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const Point&) const = default;
};

// One page's geometry. The conversions use crop_box for the origin and the effective size as divisors.
struct PageDimensions {
  RawBox media_box{};          // the page's media box, source units
  RawBox crop_box{};           // the visible region, source units; the only box the conversions use
  std::uint16_t rotation = 0;  // degrees: 0, 90, 180 or 270; any other value is treated as 0
  float effective_width = 0.0f;   // page width in source units; divisor of x and width
  float effective_height = 0.0f;  // page height in source units; divisor of y and height

  // Source box (x, y, width, height) -> page fractions: origin offset, optional y flip (true when
  // the source's y axis grows upward, as in PDF), rotation, division by the effective size,
  // each value clamped to 0..1 (NaN passes). 32-bit arithmetic throughout; never fails.
  [[nodiscard]] BoundingBox normalize_bbox(bool flip_y, float x, float y, float width,
                                           float height) const noexcept;

  // Source point -> page fractions, same steps as normalize_bbox.
  [[nodiscard]] Point normalize_point(bool flip_y, float x, float y) const noexcept;

  bool operator==(const PageDimensions&) const = default;
};

// "[(" x ", " y ") " width "x" height "]": x and y with three decimals, width and height shortest,
// e.g. [(0.123, 0.500) 0.25x0.0625].
// Smallest box holding both; where one side's value is NaN the other's is taken.
[[nodiscard]] BoundingBox box_union(const BoundingBox& a, const BoundingBox& b) noexcept;

[[nodiscard]] std::string to_string(const BoundingBox& box);
// "(" x ", " y ")" with shortest floats (not a display text of the model; for diagnostics).
[[nodiscard]] std::string to_string(const Point& point);
// "Page(" effective_width "x" effective_height ", rot=" rotation "°)", e.g. Page(612x792, rot=0°).
[[nodiscard]] std::string to_string(const PageDimensions& dims);

// Debug forms listing the fields in order, e.g. RawBox { x: 0, y: 0, width: 612, height: 792 }.
[[nodiscard]] std::string debug_string(const RawBox& box);
[[nodiscard]] std::string debug_string(const PageDimensions& dims);

std::ostream& operator<<(std::ostream& os, const BoundingBox& box);
std::ostream& operator<<(std::ostream& os, const RawBox& box);
std::ostream& operator<<(std::ostream& os, const Point& point);
std::ostream& operator<<(std::ostream& os, const PageDimensions& dims);

}  // namespace kivo::model
