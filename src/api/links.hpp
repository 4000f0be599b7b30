#pragma once
// Hyperlinks gathered from the link hints of decoded text primitives and pictures.

#include "model/geometry.hpp"
#include "model/primitives.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kivo::api::links {

struct Link {
  std::string text;  // anchor text
  std::string url;
  uint32_t page = 0;        // 1-based
  model::BoundingBox bbox;  // page fractions
};

// One pass in emission order. Every distinct link hint (url and anchor text) of a text primitive
// with content, or of a picture, gives a link in hint order; its text is the hint's anchor text,
// or else the primitive's whole content (a picture's alternative text). A hint without anchor text
// on a text primitive may continue the link of the previous primitive: consecutive text
// primitives (by emission counter, on one page, with the same url) join one link, unless the later
// one opens a list item of its own (without ContinuesPrevious) or says again, as words of its
// own, the words the link has so far. A table cell does not part them: one link laid over several
// cells of a sheet is one link. Text without links between two pieces (another column's line)
// leaves them joined when it lies wholly beside the horizontal band the two pieces span; anything
// else in between starts a new one. Joined pieces are separated by one space where the later one
// starts a new word (on a later line, or after a gap).
std::vector<Link> collect_links(std::span<const model::Primitive> primitives);

}  // namespace kivo::api::links
