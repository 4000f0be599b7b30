#pragma once
// The text of a generic container in page order: the text between two children that are emitted
// on their own forms one block, so that text after a paragraph, a list or an image comes after
// it, and an inline link keeps its place in its sentence.

#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// True for an element inside a container's text that the walk emits on its own: blocks, lists,
// tables, images, form controls, containers, elements with a structural or text role, and a link
// that holds any of these. Everything else (inline elements, a link of inline content) is part of
// the text around it.
[[nodiscard]] bool is_emitted_on_its_own(const Node& element);

// Walks a container that emits its own text (a generic container, or an element with a text
// role): its text and inline elements gather into a run with the container's semantics and the
// Link hints of the links in it; each child emitted on its own ends the run (emitted when not
// blank) and is walked with walk_node where it stands; the last run follows the last child.
// In a list (`list` set), a child marked as a list item is an item of its own even when it is a
// link, which in running text stays in its sentence.
void walk_text_runs(const Node& element, const RenderContext& context, WalkState& state,
                    std::vector<model::Primitive>& primitives,
                    std::vector<model::Warning>& warnings, bool list = false);

}  // namespace kivo::formats::html
