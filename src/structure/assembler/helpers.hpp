#pragma once
// Primitive helpers every assembler builder uses, the box union, and the running font-size
// histogram behind heading demotion.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "model/geometry.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"

namespace kivo::structure::assembler {

// Text of a node built from the primitive: a text's content, an image's alternative text (empty
// when it has none), empty for lines and rectangles.
std::string primitive_text(const model::Primitive& primitive);

// Source of a node built from the primitive: HeuristicDetected with the detector and confidence
// of the first hint when that hint is heuristic, else HintAssembled. The first hint decides,
// whichever hint governs the role.
model::StructureSource primitive_source(const model::Primitive& primitive);

using model::box_union;

// Running histogram of text font sizes, bucketed to 0.1 point, never cleared during a run.
class FontSizeHistogram {
 public:
  // Key of a size in points: size x 10, rounded half away from zero, saturated (NaN gives 0).
  static std::uint32_t key(float size_pt);
  // Adds one count at the key of the size.
  void record(float size_pt);
  // Sum of all counts.
  std::uint64_t total() const { return total_; }
  // Count at the key of the size.
  std::uint32_t count(float size_pt) const;
  // The most frequent key divided by 10; 0 when empty. Among equal counts the smallest key wins.
  float body_size() const;

 private:
  std::unordered_map<std::uint32_t, std::uint32_t> counts_;
  std::uint64_t total_ = 0;
  std::uint32_t best_key_ = 0;
  std::uint32_t best_count_ = 0;
};

// True when a heading primitive is really body text: a text whose content fails
// heading_text_looks_valid, or (once the histogram holds at least 20 counts) a text whose size is
// within 5 percent of the body size, both sizes above 3 points. Never true for other kinds.
bool should_demote_heading(const FontSizeHistogram& histogram, const model::Primitive& primitive);

}  // namespace kivo::structure::assembler
