#pragma once
// How a structure element's content flows: inside a line (a link, a span, a word of code) or as a
// block of its own (a paragraph, a heading, a list, a table). Inline-level content never ends a
// paragraph; a grouping element (NonStruct, Div, Part, Art, a custom type) flows inline when it
// holds content pieces and inline elements only. Code, a formula, a figure and a Quote of text
// alone flow either way: inline beside other text, a block when they stand alone.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/structure_tree.hpp"
#include "formats/pdf/tagged/model.hpp"

namespace kivo::formats::pdf::tagged::flow {

using model::Flow;

// True for the heading types: H and H1 to H6.
bool is_heading_type(std::string_view type);

// The flow of every element of the tree, by element index.
std::vector<Flow> element_flows(const engine::StructTree& tree);

}  // namespace kivo::formats::pdf::tagged::flow
