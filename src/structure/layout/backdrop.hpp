#pragma once
// Backdrops: boxes and thick bars drawn behind text, as opposed to rules that part it.

#include "model/primitives.hpp"

namespace kivo::structure::layout {

// True for a filled or framed box, or a bar drawn as a thick stroke, as tall as a line of text or
// taller (at least 0.008 of the page, about 6 points on a letter page): a backdrop behind a line (a
// highlight, a white bar a producer lays under every line) or around a block, which parts no
// paragraph, unlike a rule.
bool is_backdrop(const model::Primitive& primitive);

}  // namespace kivo::structure::layout
