/*
 * Turns a structure element's attributes, and the traversal state around its content, into
 * semantic hints, a language, a list context and section facts. Attributes are looked up by exact
 * name, and some lookups fall back to a lower-cased or alternative spelling. Attribute values
 * become text through attribute_text, which accepts names and text strings only.
 * content_metadata_for adds hints in a fixed order: cell, list item, innermost link, innermost
 * block, source type, then expansion. Callers that compare hint lists rely on that order.
 * add_span_hint lets section boundaries repeat, while every other hint is added only once.
 */
#include "formats/pdf/tagged/semantics.hpp"

#include <array>
#include <limits>

#include "formats/pdf/engine/text_string.hpp"
#include "model/ascii_case.hpp"

namespace kivo::formats::pdf::tagged::semantics {
namespace {

using kivo::model::HintKind;

// Detector name for a list item whose list has no usable ListNumbering attribute. Such items are
// only inferred, at confidence 0.75.
constexpr std::string_view kListInference = "tagged-pdf-list-inference";
// Detector name for a list item inferred from a role-mapped source type of "listitem", at
// confidence 0.7.
constexpr std::string_view kRoleInference = "tagged-pdf-role-inference";

// Linear scan that returns the first attribute whose name matches exactly, so the match is
// case-sensitive. The returned pointer points into element.attributes and is valid only while that
// vector is left unchanged.
const engine::Object* find_attribute(const engine::StructElement& element, std::string_view name) {
  for (const engine::StructAttribute& attribute : element.attributes) {
    if (attribute.name == name)
      return &attribute.value;
  }
  return nullptr;
}

// Case-sensitive: "sect" is not a sectioning type.
bool is_sectioning(std::string_view type) {
  return type == "Part" || type == "Art" || type == "Sect" || type == "Div";
}

// The Sidebar case breaks out to the final return. Any kind not listed in the switch also ends up
// as a Sidebar hint.
SemanticHint block_hint(const model::BlockEntry& block) {
  switch (block.kind) {
    case model::BlockKind::Heading:
      return SemanticHint::from_format(HintKind::Heading{block.level});
    case model::BlockKind::Paragraph: return SemanticHint::from_format(HintKind::Paragraph{});
    case model::BlockKind::BlockQuote: return SemanticHint::from_format(HintKind::BlockQuote{});
    case model::BlockKind::CodeBlock: return SemanticHint::from_format(HintKind::CodeBlock{});
    case model::BlockKind::Sidebar: break;
  }
  return SemanticHint::from_format(HintKind::Sidebar{});
}

// The name is lower-cased first, so "Aside", "ASIDE" and "aside" all give a Sidebar hint. Only
// "listitem" gives a heuristic hint: an unordered item at depth 0. Every other match is
// format-derived, and an unknown name gives none.
std::optional<SemanticHint> source_type_hint(std::string_view source_type_name) {
  const std::string name = kivo::model::ascii_lower(source_type_name);
  if (name == "title" || name == "documenttitle")
    return SemanticHint::from_format(HintKind::DocumentTitle{});
  if (name == "aside" || name == "sidebar")
    return SemanticHint::from_format(HintKind::Sidebar{});
  if (name == "codeblock")
    return SemanticHint::from_format(HintKind::CodeBlock{});
  if (name == "blockquote")
    return SemanticHint::from_format(HintKind::BlockQuote{});
  if (name == "listitem")
    return SemanticHint::from_heuristic(HintKind::ListItem{0, false, std::nullopt}, 0.7f,
                                        kRoleInference);
  return std::nullopt;
}

}  // namespace

TaggedContentMetadata content_metadata_for(const TraversalState& state,
                                           std::optional<std::string> language,
                                           std::optional<std::string> expansion,
                                           std::optional<std::string_view> source_type_name) {
  TaggedContentMetadata metadata;
  // A header cell adds TableHeader for its column before its TableCell, so it still keeps its row
  // and column in the grid.
  if (state.cell) {
    const model::CellContext& cell = *state.cell;
    // A header cell keeps its place too: a row's header cell (a TH opening a row below the
    // first) stands in that row.
    if (cell.header)
      metadata.add_hint(SemanticHint::from_format(HintKind::TableHeader{cell.col}));
    metadata.add_hint(SemanticHint::from_format(
        HintKind::TableCell{cell.row, cell.col, cell.rowspan, cell.colspan}));
  }
  if (state.list_item) {
    const ListContext& list = *state.list_item;
    // Explicit numbering gives a format-derived item that carries the list's ordered flag. Without
    // it the item is a 0.75 heuristic and is always unordered.
    if (list.explicit_numbering) {
      metadata.add_hint(
          SemanticHint::from_format(HintKind::ListItem{list.depth, list.ordered, std::nullopt}));
    } else {
      metadata.add_hint(SemanticHint::from_heuristic(
          HintKind::ListItem{list.depth, false, std::nullopt}, 0.75f, kListInference));
    }
  }
  // Only the innermost link counts, because it is the last one pushed.
  if (!state.links.empty())
    metadata.add_hint(state.links.back());
  // Only the innermost block gives a hint. For example, a Heading inside a BlockQuote yields
  // Heading and nothing for the quote.
  if (!state.blocks.empty()) {
    metadata.add_hint(block_hint(state.blocks.back()));
    // A note's text (its label, its paragraphs) reads as one paragraph of the note; the sidebar
    // hint alone would make a node of every piece.
    if (state.blocks.back().kind == model::BlockKind::Sidebar)
      metadata.add_hint(SemanticHint::from_format(HintKind::Paragraph{}));
  }
  if (source_type_name) {
    if (std::optional<SemanticHint> hint = source_type_hint(*source_type_name))
      metadata.add_hint(std::move(*hint));
  }
  if (expansion)
    metadata.add_hint(SemanticHint::from_format(HintKind::ExpandedText{std::move(*expansion)}));
  // The origin is set before `language` is moved from. With no language the origin is left as it
  // was.
  if (language)
    metadata.language_origin = kivo::model::ValueOrigin::Observed;
  metadata.language = std::move(language);
  return metadata;
}

std::optional<SemanticHint> link_hint_for(const engine::StructElement& element) {
  // Only Link and Reference elements qualify. An element without attributes returns at once.
  if ((element.type != "Link" && element.type != "Reference") || element.attributes.empty())
    return std::nullopt;
  // Names are tried in the fixed order URI, Url, URL, whatever order the attributes were given in.
  // A present value that is not text, such as an integer URI, is skipped and the next name is
  // tried.
  for (const std::string_view name : {"URI", "Url", "URL"}) {
    const engine::Object* value = find_attribute(element, name);
    if (value == nullptr)
      continue;
    if (std::optional<std::string> url = attribute_text(*value))
      return SemanticHint::from_format(HintKind::Link{std::move(*url)});
  }
  return std::nullopt;
}

ListContext list_context_for(const engine::StructElement& element, std::uint8_t depth) {
  const engine::Object* value = find_attribute(element, "ListNumbering");
  // Falls back to the lower-cased key "listnumbering".
  if (value == nullptr)
    value = find_attribute(element, "listnumbering");
  // A missing or non-text attribute gives a list that is neither ordered nor explicit, at the
  // given depth.
  if (value == nullptr)
    return ListContext{false, false, depth};
  const std::optional<std::string> text = attribute_text(*value);
  if (!text)
    return ListContext{false, false, depth};
  const std::string style = kivo::model::ascii_lower(*text);
  // Compared after lower-casing, so "DISC" counts as unordered. Every other style, such as
  // "Decimal", counts as ordered.
  const bool unordered =
      style == "none" || style == "disc" || style == "circle" || style == "square";
  return ListContext{!unordered, true, depth};
}

std::optional<SemanticHint> section_start_hint_for(const engine::StructElement& element) {
  if (!is_sectioning(element.type))
    return std::nullopt;
  std::optional<std::string> title;
  // The first usable title wins. For "T", when no attribute of that name exists, the element's own
  // title field is used. If a "T" attribute exists but is not text, that field is not consulted.
  for (const std::string_view name : {"Title", "title", "T", "t"}) {
    if (const engine::Object* value = find_attribute(element, name)) {
      title = attribute_text(*value);
    } else if (name == "T") {
      title = model::normalize_text_value(element.title);
    }
    if (title)
      break;
  }
  // Every sectioning element yields a hint, with no title when none was found.
  return SemanticHint::from_format(HintKind::SectionStart{std::move(title)});
}

std::optional<std::string> extract_language_from_attributes(const engine::StructElement& element) {
  // The element's own lang wins once normalised; the tests expect " de-CH " to give "de-CH".
  // Otherwise only a string-valued Lang attribute is used, so a name value gives none.
  if (std::optional<std::string> own = model::normalize_text_value(element.lang))
    return own;
  const engine::Object* value = find_attribute(element, "Lang");
  if (value == nullptr || !value->is_string())
    return std::nullopt;
  return model::normalize_text_value(engine::decode_text_string(value->text()));
}

std::uint32_t attr_u32(const engine::StructElement& element, std::string_view name) {
  const engine::Object* value = find_attribute(element, name);
  if (value == nullptr)
    value = find_attribute(element, kivo::model::ascii_lower(name));
  if (value == nullptr || !value->is_int())
    return 1;
  const std::int64_t number = value->as_int();
  // Negative values and values above 4294967295 fall back to 1, while zero is kept.
  if (number < 0 || number > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
    return 1;
  return static_cast<std::uint32_t>(number);
}

std::optional<std::string> attribute_text(const engine::Object& value) {
  if (value.is_name())
    return model::normalize_text_value(value.text());
  if (value.is_string())
    return model::normalize_text_value(engine::decode_text_string(value.text()));
  return std::nullopt;
}

void add_hint_if_missing(std::vector<SemanticHint>& hints, SemanticHint hint) {
  // Linear check against the existing hints, so adding n hints costs O(n²).
  if (!kivo::model::contains_equal_hint(hints, hint))
    hints.push_back(std::move(hint));
}

bool is_section_boundary(const SemanticHint& hint) {
  return hint.kind.is<kivo::model::HintKind::SectionStart>() ||
         hint.kind.is<kivo::model::HintKind::SectionEnd>();
}

void add_span_hint(std::vector<SemanticHint>& hints, SemanticHint hint) {
  // Boundaries are appended even when an equal one is already present.
  if (is_section_boundary(hint)) {
    hints.push_back(std::move(hint));
    return;
  }
  add_hint_if_missing(hints, std::move(hint));
}

}  // namespace kivo::formats::pdf::tagged::semantics
