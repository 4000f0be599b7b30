#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structure/detectors/structure_detector.hpp"

namespace kivo::structure::detectors {

// Proposes ListItem hints, named "ListDetector", with a depth from the indentation against the
// page's common left edge, an ordered flag and a group number. Text boxes (or, without boxes,
// single primitives) starting with a bullet or numbering label are items; runs of equally indented
// blocks and runs of definition lines are items too when enabled (both off by default).
class ListDetector final : public StructureDetector {
 public:
  struct Settings {
    float prefix_confidence = 0.75f;      // items found by their marker; 0..1
    float indent_confidence = 0.55f;      // items found by indentation or as definitions; 0..1
    float min_indent = 0.02f;             // smallest indentation that nests (page widths); > 0
    float indent_step = 0.03f;            // indentation per nesting level
    bool detect_indent_runs = false;      // runs of 3+ equally indented blocks
    bool detect_definition_runs = false;  // runs of 3+ "Term: definition" lines (no boxes only)
  };

  ListDetector() = default;
  explicit ListDetector(Settings settings) : settings_(settings) {}

  // "list".
  std::string_view name() const override;
  // Hints sorted by primitive index, each with its group number.
  std::vector<DetectedHint> detect(std::span<const model::Primitive> primitives,
                                   const DetectionContext& context) const override;

  // Resets each out-of-range setting among the first three and returns one message per reset.
  std::vector<std::string> validate();
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace kivo::structure::detectors
