#pragma once
// Sides of filled rectangles that draw no rule: where a fill goes on past a side in the same colour
// (shading stripes stacked into one band, a cell's inner fill laid over the cell's own), the page
// shows no boundary there; and a fill standing clear inside the lines of a cell (a highlight behind
// one value, narrower than its column) is shading, not a cell of its own.

#include <cstdint>
#include <span>
#include <vector>

#include "model/primitives.hpp"
#include "structure/detectors/table/edges/edge.hpp"

namespace kivo::structure::detectors::table::edges {

// Bits of a rectangle's sides in a hidden-side mask.
inline constexpr std::uint8_t kTopSide = 1;
inline constexpr std::uint8_t kBottomSide = 2;
inline constexpr std::uint8_t kLeftSide = 4;
inline constexpr std::uint8_t kRightSide = 8;

// True for a fill without a drawn outline (the PDF decoder gives a fill-only path a stroke of no
// width): the rectangles whose sides hidden_sides judges.
bool unstroked_fill(const model::PrimitiveKind::Rectangle& rectangle);

// How hidden_sides looks past a fill's sides (page fractions).
struct HiddenReach {
  // A side is hidden when fills of its colour cover the strip this wide outside it.
  float continued = 0.001f;
  // Two opposite sides are hidden when drawn lines stand beside both, each farther than `clear`
  // and nearer than `inset`, and run along the fill's whole side.
  float clear = 0.005f;
  float inset = 0.05f;
};

// Per primitive, the sides (a mask of the bits above) of a filled, unstroked rectangle that draw
// no rule: those whose outer strip other fills of the same colour cover along the side's whole
// length and along which none of `lines` (the page's drawn lines, of any width) runs, and both
// sides across an axis when `lines` enclose the fill on that axis standing clear of it. Zero for every other primitive, and for the sides left unchecked
// when a page's fills are too many to compare within the step budget.
std::vector<std::uint8_t> hidden_sides(std::span<const model::Primitive> primitives,
                                       std::span<const Edge> lines, const HiddenReach& reach);

}  // namespace kivo::structure::detectors::table::edges
