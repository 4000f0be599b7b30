#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"
#include "structure/layout/layout_types.hpp"

namespace kivo::structure::layout {

// Finds the text boxes of a page. Implementations keep no per-call state.
class LayoutAnalyzer {
 public:
  virtual ~LayoutAnalyzer() = default;
  // Static name of the analyser.
  virtual std::string_view name() const = 0;
  // The page's text boxes from its primitives in reading order; empty when the page has none.
  virtual std::vector<TextBox> analyze(std::span<const model::Primitive> primitives) const = 0;
};

}  // namespace kivo::structure::layout
