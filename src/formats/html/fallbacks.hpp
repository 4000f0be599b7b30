#pragma once
// The generic-container fallback: inline text placed straight into a `div`-like container is
// emitted as a block whose meaning comes from a text-level `role`, or is guessed and reported.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/html/dom.hpp"
#include "formats/html/types.hpp"
#include "model/warning.hpp"

namespace kivo::formats::html {

// What a fallback text block is taken to be.
struct FallbackSemantics {
  enum class Kind : std::uint8_t { Paragraph, Heading, BlockQuote, CodeBlock, Sidebar };
  Kind kind = Kind::Paragraph;
  std::uint8_t level = 1;  // 1..6, for Heading only

  bool operator==(const FallbackSemantics&) const = default;
};

// html, body, div, main, header, footer, aside, nav, form.
[[nodiscard]] bool is_generic_container(GumboTag tag) noexcept;

// "paragraph", "heading", "blockquote", "code block", "sidebar".
[[nodiscard]] std::string_view label(FallbackSemantics semantics) noexcept;

// The semantics named by a text-level `role` (paragraph, heading with aria-level, blockquote,
// code, note, doc-note, complementary); none for any other role or none.
[[nodiscard]] std::optional<FallbackSemantics> semantic_role_from_attributes(const Node& element);
// The role's semantics, else Sidebar for `aside`, else Paragraph.
[[nodiscard]] FallbackSemantics fallback_text_semantics(const Node& element);
// True for the generic container tags and for any element with a text-level role.
[[nodiscard]] bool should_emit_generic_text_container(const Node& element);
// Reports once per tag and label that a div, nav, main, form, header or footer gave text whose
// semantics were guessed; nothing when the element's role named them.
void report_generic_container_fallback_if_needed(const Node& element, FallbackSemantics semantics,
                                                 WalkState& state,
                                                 std::vector<model::Warning>& warnings);

}  // namespace kivo::formats::html
