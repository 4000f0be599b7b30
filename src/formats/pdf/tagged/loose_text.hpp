#pragma once
// Where text no structure item claims goes on a tagged page. A glyph drawn outside every marked
// content at a formula's place (a radical sign, a fence) belongs to that formula (FormulaAreas). A
// text drawn so beside bound text on its line (a field's placeholder after its label) follows that
// text, one right under an output line it reaches across (a printed link address) runs on from
// that line, and one bound text is drawn over has no place in its words (BoundLines). Each lookup
// goes through an index sorted once and looks at a bounded few candidates.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "formats/pdf/tagged/model.hpp"
#include "formats/pdf/tagged/text_result.hpp"
#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"

namespace kivo::formats::pdf::tagged::loose_text {

// Where a formula's spans lie, and its first and last output spans.
struct FormulaArea {
  std::size_t node = 0;
  kivo::model::BoundingBox box;
  std::size_t first = 0;  // indices into the output spans
  std::size_t last = 0;
};

// The formulas of one page, in the order their spans are output.
class FormulaAreas {
 public:
  // The formula of semantic node `node` output a span with box `box` at output index `at`.
  void note(std::size_t node, const kivo::model::BoundingBox& box, std::size_t at);

  // The formula a glyph drawn outside every marked content belongs to: the one whose area holds
  // the glyph's middle height and reaches it across (touching it, within half its height); null
  // when none does. Areas are looked up by their tops (sorted once), the closest few above the
  // glyph's middle only.
  const FormulaArea* around(const kivo::model::BoundingBox& box);

 private:
  std::vector<FormulaArea> areas_;   // in order met
  std::vector<std::size_t> by_top_;  // areas_ indices by area top
};

// A text placed after an output span because of the line above it.
struct Below {
  kivo::model::BoundingBox box;
  float size = 0.0f;   // font size
  std::size_t at = 0;  // index into the output spans
};

// The output spans standing on the line of a text, at most a few of the text's heights away from
// it: the nearest ending left of it and any other; and whether one is drawn over it.
struct Beside {
  std::optional<std::size_t> left;
  std::optional<std::size_t> other;  // any not left of it
  bool overlaid = false;
};

// A page's output spans (the bound ones, all out) looked up by the bottoms of their boxes. The
// spans and their text blocks must outlive the index and stay as they are while it is used.
class BoundLines {
 public:
  BoundLines(std::span<const TaggedTextSpan> output,
             std::span<const std::optional<model::TextBlock>> blocks);

  // The output spans standing on the line of a text drawn outside every marked content with box
  // `box` (a field's label before its placeholder on the left, a link's title right of a
  // picture's alternative text).
  Beside beside(const kivo::model::BoundingBox& box);

  // For each of `spans`, true when it is a text no item claimed (`claimed` false, no MCID) that
  // bound text is drawn over, or a piece touching such a text on its line (its other letters).
  // The texts are looked at from the top down and from left to right.
  std::vector<bool> overlaid_texts(std::span<const types::TextSpan> spans,
                                   const std::vector<bool>& claimed);

  // The output span a text drawn outside every marked content goes after: on the nearest line
  // above it that reaches across it, ending close above it and set in the text's size (a printed
  // link address runs on in its link's size; a paragraph under a heading, or set in another size,
  // is no part of that line's element), the last in output order of the spans of that line's
  // text block (of the span reaching across when it has none); a text `placed` so before it
  // counts as a line too. A heading's line takes nothing: text drawn under it is not its own.
  std::optional<std::size_t> line_above(const types::TextSpan& text, std::span<const Below> placed);

 private:
  void index_bottoms();

  std::span<const TaggedTextSpan> output_;
  std::span<const std::optional<model::TextBlock>> blocks_;
  std::vector<std::size_t> by_bottom_;  // output_ indices by box bottom
};

}  // namespace kivo::formats::pdf::tagged::loose_text
