#pragma once
// The text of one PDF page: the span path on the first page, the character path elsewhere (and
// on the first page when it gives no span), then binding and emission as Text primitives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/pdf/engine/outcome.hpp"
#include "formats/pdf/pages/text/language.hpp"
#include "formats/pdf/tagged/text_result.hpp"
#include "formats/pdf/types.hpp"
#include "model/geometry.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/provenance.hpp"
#include "model/warning.hpp"

namespace kivo::formats::pdf::engine {
struct PageContent;
}
namespace kivo::formats::pdf::tagged::model {
struct TaggedPdfContext;
}
namespace kivo::formats::pdf::artifact_text {
struct TextArtifactRule;
}

namespace kivo::formats::pdf::decode::text {

using tagged::TaggedTextResult;
using tagged::TaggedTextSpan;

// Section starts of pages without text wait here for the next Text primitive of the document;
// `open_block` is the text block of the last text span emitted, so that a page whose first span
// belongs to the same block continues it; `open_ended` says that span ended a sentence (a run of
// inline content then goes on in a paragraph of its own).
struct SectionCarry {
  std::vector<model::SemanticHint> starts{};
  std::optional<tagged::model::TextBlock> open_block{};
  bool open_ended = false;
};

// What the decoder hands to extract_page_text for one page; every field is borrowed.
struct PageTextContext {
  // The page's capture (characters and spans), or the library's failure.
  const engine::Outcome<engine::PageContent>* content = nullptr;
  model::PageDimensions page_dims{};
  std::uint64_t* order_counter = nullptr;
  std::vector<model::Warning>* warnings = nullptr;
  std::vector<model::Primitive>* primitives = nullptr;
  // The scripts of the document's characters so far, for language inference.
  pages::text::language::ScriptCounts* scripts = nullptr;
  std::size_t page_index = 0;
  const std::optional<std::string>* declared_language = nullptr;
  std::uint32_t page = 0;
  // The document's tagged structure; nullptr reads as an untagged document.
  const tagged::model::TaggedPdfContext* tagged = nullptr;
  // This page's text artifact rules; nullptr when it has none.
  const std::vector<artifact_text::TextArtifactRule>* artifact_plan = nullptr;
  // Section boundaries waiting across pages without text; nullptr drops them.
  SectionCarry* section_carry = nullptr;
};

// Extracts, binds and emits the page's text; counts its characters into `scripts`. A failed capture
// gives the warning "Failed to extract text from page N: <error>" (MalformedContent) and no text.
void extract_page_text(PageTextContext& context);

// Removes the page's text artifacts (when `rules` is given and not empty), joins the pieces of
// one word (pages::text::word_pieces, when the page's dimensions are given), then binds the spans
// to the page's tagged structure; an untagged document or a page the structure does not touch
// keeps the physical order without hints. A page with reading items but no span keeps its section
// boundaries in `unplaced_boundaries`. `textless_mcids` are the page's MCIDs around no visible
// character (see textless_mcids below).
TaggedTextResult build_tagged_text_result(std::vector<types::TextSpan> spans, std::uint32_t page,
                                          const tagged::model::TaggedPdfContext& tagged,
                                          const std::vector<artifact_text::TextArtifactRule>* rules,
                                          std::vector<model::Warning>& warnings,
                                          const model::PageDimensions* dims = nullptr,
                                          std::span<const std::uint32_t> textless_mcids = {});

// The MCIDs, ascending, that the page's content marks only around characters that are white
// space, or around images and paths alone: a structure item of one of them has no text to bind.
std::vector<std::uint32_t> textless_mcids(const engine::PageContent& content);

// Places the section boundaries of a page without text: an end closes on the last Text primitive
// emitted so far (or cancels a start still waiting), a start waits in `carry` for the next Text
// primitive. Returns the number of ends that had nothing to close on.
std::size_t place_unplaced_boundaries(std::vector<model::SemanticHint> boundaries,
                                      SectionCarry& carry,
                                      std::vector<model::Primitive>& primitives);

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
