#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Splits a page's unhinted text, read as lines in page order, into paragraphs. Consecutive lines of
// one column, one size and a steady pitch, with no non-text primitive between them, form a run: the
// pitch is steady up to gap_factor ems (the font size over the page height; the line's height where
// the context has no page size, as on the engine's pages), or up to the page's usual pitch when that
// is wider (double spacing), and no more than the run's first pitch afterwards. A run splits into
// paragraphs where a line ends short of the measure before a new sentence, around a head standing
// on a line of its own (short, ending no sentence; or all in bold over plain text) and, in text set
// flush left, at an indented line (under a hanging first line: where the lines come back out).
// Beside a picture (an image or a large drawn shape) the measure ends, and the lines start, where
// the picture lets them. Proposes one Paragraph hint, named "ParagraphDetector", for the first
// primitive of each paragraph.
class ParagraphDetector final : public StructureDetector {
 public:
  struct Settings {
    float gap_factor = 1.5f;  // ems of line pitch above which a paragraph ends; > 0
    float confidence = 0.7f;  // of every hint, 0..1
  };

  ParagraphDetector() = default;
  explicit ParagraphDetector(Settings settings) : settings_(settings) {}

  // "paragraph".
  std::string_view name() const override;
  std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                   const DetectionContext& context) const override;

  // Resets each out-of-range setting to its default and returns one message per reset setting.
  std::vector<std::string> validate();
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace kivo::structure::detectors
