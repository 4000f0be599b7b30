#include "formats/pdf/tagged/flow.hpp"

#include <array>

namespace kivo::formats::pdf::tagged::flow {
namespace {

// Types that run inline beside text and stand as a block alone.
constexpr std::array<std::string_view, 4> kEitherTypes = {"Code", "Formula", "Figure", "Form"};
// Types that are blocks whatever they hold (with the PDF 2.0 names a role map may leave).
constexpr std::array<std::string_view, 30> kBlockTypes = {
    "Document", "DocumentFragment", "Sect",  "P",      "H",       "H1",     "H2",    "H3",
    "H4",       "H5",               "H6",    "L",      "LI",      "LBody",  "Table", "TR",
    "TH",       "TD",               "THead", "TBody",  "TFoot",   "Caption", "TOC",  "TOCI",
    "Index",    "Note",             "FENote", "Aside", "BlockQuote", "Title"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& types, std::string_view type) {
  for (const std::string_view listed_type : types) {
    if (listed_type == type)
      return true;
  }
  return false;
}

}  // namespace

bool is_heading_type(std::string_view type) {
  return type == "H" ||
         (type.size() == 2 && type[0] == 'H' && type[1] >= '1' && type[1] <= '6');
}

std::vector<Flow> element_flows(const engine::StructTree& tree) {
  std::vector<Flow> flows(tree.elements.size(), Flow::Block);
  // Elements are stored in depth-first preorder, so every child comes after its parent: walking
  // backwards settles the children first.
  for (std::size_t idx = tree.elements.size(); idx-- > 0;) {
    const engine::StructElement& element = tree.elements[idx];
    const std::string_view type = element.type;
    if (listed(kEitherTypes, type)) {
      flows[idx] = Flow::Either;
      continue;
    }
    if (listed(kBlockTypes, type))
      continue;
    // The inline types (Span, Link, Reference, Quote, Lbl, Em, Strong, Annot, ...) and the
    // grouping ones (NonStruct, Div, Part, Art, custom types): inline unless a child element is a
    // block (a Quote around paragraphs, a Div around a list). Content pieces never are. A Quote
    // of text alone runs inline beside text (a quotation inside a sentence) and stands as a block
    // alone (a block quote between paragraphs).
    bool holds_block = false;
    for (const engine::StructChild& child : element.children) {
      if (child.kind == engine::StructChild::Kind::Element && child.element > idx &&
          child.element < flows.size() && flows[child.element] == Flow::Block) {
        holds_block = true;
        break;
      }
    }
    if (holds_block)
      flows[idx] = Flow::Block;
    else
      flows[idx] = type == "Quote" ? Flow::Either : Flow::Inline;
  }
  return flows;
}

}  // namespace kivo::formats::pdf::tagged::flow
