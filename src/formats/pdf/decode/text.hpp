#pragma once
// The text of one PDF page: the span path on the first page, the character path elsewhere (and
// on the first page when it gives no span), then binding and emission as Text primitives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
struct PageContent;
}

namespace kivo::formats::pdf::decode::text {

// One span on its way to becoming a Text primitive, with what the structure says about it.
struct TaggedTextSpan {
  types::TextSpan span{};
  std::vector<model::SemanticHint> hints{};
  std::optional<std::string> language{};
  std::optional<model::ValueOrigin> language_origin{};
  model::GeometryProvenance geometry{};
};

// A page's spans in output order with the coverage counts of the structure binding.
struct TaggedTextResult {
  std::vector<TaggedTextSpan> spans{};
  std::size_t fallback_spans = 0;
  std::size_t unmatched_items = 0;
  std::size_t unanchored_hints = 0;
};

// What the decoder hands to extract_page_text for one page; every field is borrowed.
struct PageTextContext {
  // The page's capture (characters and spans), or the library's failure.
  const engine::Outcome<engine::PageContent>* content = nullptr;
  model::PageDimensions page_dims{};
  std::uint64_t* order_counter = nullptr;
  std::vector<model::Warning>* warnings = nullptr;
  std::vector<model::Primitive>* primitives = nullptr;
  std::vector<char32_t>* chars = nullptr;  // the document's characters, for language inference
  std::size_t page_index = 0;
  const std::optional<std::string>* declared_language = nullptr;
  std::uint32_t page = 0;
};

// Extracts, binds and emits the page's text; appends its characters to `chars`. A failed capture
// gives the warning "Failed to extract text from page N: <error>" (MalformedContent) and no text.
void extract_page_text(PageTextContext& context);

// The binding of a page without tagged structure: every span in the given order, without hints
// or language, observed physical-page geometry, all counts 0.
TaggedTextResult build_untagged_text_result(std::vector<types::TextSpan> spans);

// Coverage warnings, then one Text primitive per span in order, each taking the next emission
// order. A span without a language of its own takes the declared one (Reconstructed); an
// Ltr/Estimated span under a right-to-left primary language subtag becomes Rtl/Reconstructed.
void emit_tagged_text_primitives(TaggedTextResult result, std::uint32_t page,
                                 const std::optional<std::string>& declared_language,
                                 std::uint64_t& emission_order,
                                 std::vector<model::Warning>& warnings,
                                 std::vector<model::Primitive>& primitives);

// True when the language tag's primary subtag (before "-" or "_", ASCII case-insensitive) is
// one of ar, fa, he, iw, ps, sd, ug, ur, yi.
bool is_rtl_language(std::string_view tag) noexcept;

}  // namespace kivo::formats::pdf::decode::text
