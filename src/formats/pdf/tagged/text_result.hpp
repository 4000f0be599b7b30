#pragma once
// A page's text spans bound to its tagged structure, on their way to becoming Text primitives.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/tagged/model.hpp"
#include "formats/pdf/types.hpp"
#include "model/hints.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::pdf::tagged {

// One span with what the structure says about it.
struct TaggedTextSpan {
  types::TextSpan span{};
  std::vector<kivo::model::SemanticHint> hints{};  // no two equal
  std::optional<std::string> language{};
  std::optional<kivo::model::ValueOrigin> language_origin{};
  kivo::model::GeometryProvenance geometry{};  // Reconstructed for an /ActualText replacement
};

// A page's spans in output order with the coverage counts of the structure binding.
struct TaggedTextResult {
  std::vector<TaggedTextSpan> spans{};
  std::size_t fallback_spans = 0;
  std::size_t unmatched_items = 0;
  std::size_t unanchored_hints = 0;
  // Section boundaries (SectionStart, SectionEnd) of a page that has reading items but no span,
  // in reading order: the decoder anchors them on the pages around it.
  std::vector<kivo::model::SemanticHint> unplaced_boundaries{};
  // The text blocks (semantic node indices) of the first and the last span, when those spans
  // belong to one: an element running on from one page to the next continues there.
  std::optional<model::TextBlock> first_block{};
  std::optional<model::TextBlock> last_block{};
};

}  // namespace kivo::formats::pdf::tagged
