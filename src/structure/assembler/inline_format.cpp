/*
 * Turns a primitive's semantic hints into inline formatting in two forms: attribute pairs for
 * document nodes, and an InlineFormat of bold, italic and link for one aligned-line run.
 * inline_attribute maps each hint to at most one pair, and both attribute functions go through it,
 * so their keys always match. extract_inline_format reads the hints itself and adds the text
 * primitive's own flags. Every function reads only its arguments; there is no shared state.
 */
#include "structure/assembler/inline_format.hpp"

#include "model/unicode_text.hpp"

namespace kivo::structure::assembler {
namespace {

using model::HintKind;

// The attribute of one hint, or nothing for hints that carry no inline formatting.
std::optional<std::pair<std::string, std::string>> inline_attribute(
    const model::SemanticHint& hint) {
  using Pair = std::optional<std::pair<std::string, std::string>>;
  // The catch-all branch gives nothing for every other hint kind. Emphasis and Strong share the
  // "emphasis" key and differ only in value.
  return hint.kind.visit(model::Overloaded{
      [](const HintKind::Link& k) -> Pair {
        return std::pair<std::string, std::string>{"link_url", std::string(k.url())};
      },
      [](const HintKind::ExpandedText& k) -> Pair {
        return std::pair<std::string, std::string>{"expanded_text", k.text};
      },
      [](const HintKind::Emphasis&) -> Pair {
        return std::pair<std::string, std::string>{"emphasis", "italic"};
      },
      [](const HintKind::Strong&) -> Pair {
        return std::pair<std::string, std::string>{"emphasis", "bold"};
      },
      [](const auto&) -> Pair { return std::nullopt; },
  });
}

// A link marks a whole run unless it names only some of the run's words.
bool covers_whole_text(const HintKind::Link& link, const model::PrimitiveKind::Text* text) {
  // An empty anchor names no words, so the link covers whatever the run holds.
  if (link.anchor_text().empty())
    return true;
  // Both sides are trimmed, so anchor "Go" covers " Go ". A non-text primitive has no words to
  // compare, so an anchored link never covers it.
  return text != nullptr && model::trim(link.anchor_text()) == model::trim(text->content);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> inline_attribute_pairs(
    std::span<const model::SemanticHint> hints) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const model::SemanticHint& hint : hints) {
    if (auto attribute = inline_attribute(hint))
      pairs.push_back(std::move(*attribute));
  }
  return pairs;
}

void propagate_inline_metadata(std::span<const model::SemanticHint> hints,
                               model::DocumentNode& node) {
  for (const model::SemanticHint& hint : hints) {
    if (auto attribute = inline_attribute(hint))
      node.attributes.try_emplace(attribute->first, attribute->second);
  }
}

InlineFormat extract_inline_format(const model::Primitive& primitive) {
  InlineFormat format;
  const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
  if (text != nullptr) {
    format.bold = text->bold;
    format.italic = text->italic;
  }
  // Hints only ever set the flags, never clear them. Each covering Link overwrites the previous
  // one, so the last covering link wins.
  for (const model::SemanticHint& hint : primitive.hints) {
    if (hint.kind.is<HintKind::Strong>())
      format.bold = true;
    if (hint.kind.is<HintKind::Emphasis>())
      format.italic = true;
    const auto* link = hint.kind.get_if<HintKind::Link>();
    if (link != nullptr && covers_whole_text(*link, text))
      format.link = std::string(link->url());
  }
  return format;
}

}  // namespace kivo::structure::assembler
