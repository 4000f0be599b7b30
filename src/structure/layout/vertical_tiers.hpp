#pragma once
// Tiers of vertical writing on a page read turned. A page of Japanese or Chinese columns is often
// cut across into tiers, one above the other, each a block of columns read right to left, the
// tiers from the top down. Read turned, each column lies as a level line and the tiers stand side
// by side, a line of one tier beside a line of the next: the tiers are the bands along the lines
// between gutters no line of vertical writing crosses, read from the left (the top of the page as
// printed). The layout renderers stack the same tiers (output/spatial/vertical_tiers.hpp), so the
// tree reads a tier's lines before the next tier as text() does.

#include <span>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::structure::layout {

// Of an em: the least extent of a tier, along its lines and across them (three columns of three
// cells), so that a stray mark beyond a gutter makes no tier.
inline constexpr float kMinTierEm = 3.0f;

// An extent along the lines of a page read turned.
struct TierBand {
  float low = 0.0f;
  float high = 0.0f;
};

// The tiers along the lines of vertical writing, from the extents along them of its lines (or of
// their characters), in any order, set in `em`: the extents joined where less than 0.4 em apart,
// ascending. Fewer than two, or one shorter than kMinTierEm: empty. The tree and the layout
// renderers cut tiers through this one function, so both read a page's tiers alike.
std::vector<TierBand> tier_bands(std::vector<TierBand> extents, float em);

// The middles of the gutters between the tiers of a page of vertical writing (most of its text
// primitives written down, most of their characters CJK), ascending: the bands along the lines of
// its vertical writing cut at every white at least 0.4 em wide that no such line crosses, each band
// at least 3 em long and 3 em across (lines of three characters, three lines). Fewer than two
// tiers, or a band too small to be one: empty (most pages).
std::vector<float> vertical_tier_cuts(std::span<const model::Primitive> primitives);

}  // namespace kivo::structure::layout
