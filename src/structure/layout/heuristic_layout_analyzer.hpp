#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "structure/layout/layout_analyzer.hpp"
#include "structure/layout/layout_types.hpp"

namespace kivo::structure::layout {

// The layout analyser the engine installs by default: the page's non-blank text primitives become
// spans, spans become lines, lines become boxes (greedy below 50 lines, R-tree from 50), and the
// boxes are put into reading order.
class HeuristicLayoutAnalyzer final : public LayoutAnalyzer {
 public:
  HeuristicLayoutAnalyzer() = default;
  explicit HeuristicLayoutAnalyzer(LayoutSettings settings) : settings_(settings) {}

  // "HeuristicLayoutAnalyzer".
  std::string_view name() const override;
  // The page's text boxes in reading order; empty when the page has no non-blank text. Span
  // primitive indices count every primitive of the page.
  std::vector<TextBox> analyze(std::span<const model::Primitive> primitives) const override;
  // The same, block by block: each column block's spans are grouped and ordered on their own.
  std::vector<TextBox> analyze_in_columns(std::span<const model::Primitive> primitives,
                                          const PageColumns& columns) const override;

  const LayoutSettings& settings() const { return settings_; }

 private:
  std::vector<TextBox> boxes_of(std::span<const TextSpan> spans) const;

  LayoutSettings settings_;
};

}  // namespace kivo::structure::layout
