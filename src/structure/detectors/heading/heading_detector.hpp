#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Proposes levelled Heading hints, named "HeadingDetector", for unhinted text set in a font both
// larger than the body text and rare in the document read so far; failing that, for short bold
// lines in capitals (level 2, 0.72) or shaped like titles (level 2, 0.71), and for lines led by a
// subsection number whose number follows the sequence of the document's numbered lines (level 2,
// 0.71; it reads and fills the context's numbering). A paragraph set large, an author's name over
// an address, a line that leaves its statement open (ending in a semicolon, or in a colon over the
// one word it introduces), bold points each wrapped over its lines a blank line apart, and a bold
// label among labels with their clauses after them are no headings; the paragraph rules leave lines
// set large to these rules, so each such line or point gets a Paragraph hint (0.7) instead.
// Proposes nothing while the font histogram is empty.
class HeadingDetector final : public StructureDetector {
 public:
  struct Settings {
    std::size_t min_chars = 3;      // fewest characters of a candidate
    std::size_t max_chars = 200;    // most characters of a candidate
    float percentile = 0.1f;        // largest share of text at the size or larger; (0, 1]
    float min_size_ratio = 1.15f;   // heading size over body size; >= 1
    float bold_confidence = 0.8f;   // size-based heading in bold; 0..1
    float plain_confidence = 0.5f;  // size-based heading not in bold; 0..1
  };

  HeadingDetector() = default;
  explicit HeadingDetector(Settings settings) : settings_(settings) {}

  // "heading".
  std::string_view name() const override;
  // At most one hint per primitive, in page order; reads the context's font histogram.
  std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                   const DetectionContext& context) const override;

  // Resets each out-of-range float setting and returns one message per reset setting.
  std::vector<std::string> validate();
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace kivo::structure::detectors
