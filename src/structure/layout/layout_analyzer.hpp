#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"
#include "structure/layout/page_columns.hpp"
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
  // The same on a page set in columns (`columns` found over this list): no line or box spans two
  // column blocks, and the boxes come block by block in the blocks' reading order. Without an
  // override the columns are ignored.
  virtual std::vector<TextBox> analyze_in_columns(std::span<const model::Primitive> primitives,
                                                  const PageColumns& /*columns*/) const {
    return analyze(primitives);
  }
};

}  // namespace kivo::structure::layout
