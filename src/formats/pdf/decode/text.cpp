/*
 * Extracts one page's text and emits it as Text primitives. extract_page_text takes the span path
 * on page index 0 when that gives spans and the character path otherwise, counting every character
 * into the script tally. It then hands the spans to bind_and_emit. There, build_tagged_text_result
 * drops text artifacts, joins word pieces and binds the spans to the page's tagged structure.
 * SectionCarry holds section starts and the open text block from one page to the next: a page
 * without text leaves its boundaries there, and the next page with text opens them on its first
 * span. emit_tagged_text_primitives turns the bound spans into coverage warnings and Text
 * primitives.
 */
#include "formats/pdf/decode/text.hpp"

#include <algorithm>
#include <array>

#include "formats/pdf/artifact_text.hpp"
#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/tagged/model.hpp"
#include "model/unicode_text.hpp"
#include "formats/pdf/tagged/semantics.hpp"
#include "formats/pdf/tagged/text_apply.hpp"
#include "formats/pdf/pages/text/grouping.hpp"
#include "formats/pdf/pages/text/layout_path.hpp"
#include "formats/pdf/pages/text/reorder.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "formats/pdf/pages/text/word_pieces.hpp"
#include "model/ascii_case.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"
#include "pipeline/primitive_sink.hpp"

namespace kivo::formats::pdf::decode::text {
namespace {

// Two-letter primary subtags that is_rtl_language compares against after lower-casing; every entry
// has two letters, matching the size check there.
constexpr std::array<std::string_view, 9> kRtlLanguages = {"ar", "fa", "he", "iw", "ps",
                                                           "sd", "ug", "ur", "yi"};

// A default-constructed context that bind_and_emit binds to when the page context's `tagged`
// pointer is null, so later calls can take a reference.
const tagged::model::TaggedPdfContext kUntagged{};

// Carried section starts open on the page's first span.
void open_carried_sections(TaggedTextResult& result, SectionCarry& carry) {
  if (result.spans.empty() || carry.starts.empty())
    return;
  // The carried starts come first and the span's own hints are merged in after them, so a carried
  // SectionStart precedes, for example, the span's own Heading hint; clear() leaves the moved-from
  // vector in a known empty state.
  std::vector<model::SemanticHint> hints = std::move(carry.starts);
  carry.starts.clear();
  for (model::SemanticHint& hint : result.spans.front().hints)
    tagged::semantics::add_span_hint(hints, std::move(hint));
  result.spans.front().hints = std::move(hints);
}

// A page whose first span belongs to the text block the previous text ended in continues it (on
// a line of its own when it starts another part of a list item's text).
void continue_carried_block(TaggedTextResult& result, SectionCarry& carry) {
  if (result.spans.empty())
    return;
  const std::string_view first_text = result.spans.front().span.text;
  // Continuation needs the same block, and then at least one of these: the block is not by
  // position, the previous text did not end a sentence, or the new text starts in lower case. For
  // example, a positional block whose last page ended "done." and whose next page starts "Next"
  // gets no hint.
  if (carry.open_block && result.first_block == carry.open_block &&
      (!carry.open_block->by_position || !carry.open_ended ||
       kivo::model::starts_lower_case(first_text))) {
    const bool new_line =
        tagged::model::starts_part_line(*carry.open_block, *result.first_block, first_text);
    tagged::semantics::add_hint_if_missing(
        result.spans.front().hints,
        model::SemanticHint::from_format(model::HintKind::ContinuesPrevious{new_line}));
  }
  // Updated for every page with spans, whether or not it continued the block; back() is safe
  // because an empty page returned above.
  carry.open_block = result.last_block;
  carry.open_ended = kivo::model::ends_sentence(result.spans.back().span.text);
}

void bind_and_emit(PageTextContext& context, std::vector<types::TextSpan> spans) {
  const tagged::model::TaggedPdfContext& tagged =
      context.tagged != nullptr ? *context.tagged : kUntagged;
  std::vector<std::uint32_t> textless;
  // Textless MCIDs are computed only for a tagged document with a successful capture, because the
  // capture is dereferenced.
  if (tagged.is_tagged && context.content->ok())
    textless = textless_mcids(**context.content);
  TaggedTextResult result =
      build_tagged_text_result(std::move(spans), context.page, tagged, context.artifact_plan,
                               *context.warnings, &context.page_dims, textless);
  // Boundaries are placed before this page's primitives are emitted, so an end closes on earlier
  // text; starts pushed here are then opened on this page's first span by the next call, when the
  // page has one.
  if (context.section_carry != nullptr) {
    // The ends that found no text are added to the count that emission reports as unanchored
    // boundary hints.
    result.unanchored_hints += place_unplaced_boundaries(
        std::move(result.unplaced_boundaries), *context.section_carry, *context.primitives);
    open_carried_sections(result, *context.section_carry);
    continue_carried_block(result, *context.section_carry);
  }
  emit_tagged_text_primitives(std::move(result), context.page, *context.declared_language,
                              *context.order_counter, *context.warnings, *context.primitives);
}

// The span path of the first page; false when it gives no span and the character path must run.
bool try_span_path(PageTextContext& context, const engine::PageContent& content) {
  // A capture without layout spans, or one whose spans convert to none, sends the caller to the
  // character path.
  if (content.spans.empty())
    return false;
  std::vector<types::TextSpan> spans =
      pages::text::layout_path::layout_spans_to_text_spans(content, context.page_dims);
  if (spans.empty())
    return false;
  // Reordering within marked content runs only for tagged documents, after the general reorder.
  pages::text::reorder::reorder_spans(spans);
  if (context.tagged != nullptr && context.tagged->is_tagged)
    pages::text::reorder::reorder_within_marked_content(spans);
  // On this path the characters are counted from the spans' UTF-8 text, because the character path
  // that would count them does not run.
  for (const types::TextSpan& span : spans) {
    for (const char32_t ch : pages::text::decode_utf8(span.text))
      context.scripts->add(ch);
  }
  bind_and_emit(context, std::move(spans));
  return true;
}

}  // namespace

bool is_rtl_language(std::string_view tag) noexcept {
  // When neither separator is present, find_first_of gives npos and substr keeps the whole tag:
  // "AR_eg" gives "AR", which lowers to "ar" and matches, while "heb" fails the two-letter check.
  const std::size_t cut = tag.find_first_of("-_");
  const std::string_view primary = tag.substr(0, cut);
  if (primary.size() != 2)
    return false;
  std::array<char, 2> lower{};
  for (std::size_t idx = 0; idx < 2; ++idx) {
    lower[idx] = model::ascii_lower(primary[idx]);
  }
  const std::string_view key(lower.data(), 2);
  for (const std::string_view rtl : kRtlLanguages) {
    if (key == rtl)
      return true;
  }
  return false;
}

void extract_page_text(PageTextContext& context) {
  const engine::Outcome<engine::PageContent>& capture = *context.content;
  // Only page index 0 tries the span path; when that path returns false, control falls through to
  // the character path below.
  if (context.page_index == 0 && capture.ok() && try_span_path(context, *capture))
    return;
  // A failed capture emits no text and leaves the section carry untouched, so its waiting starts
  // go on to a later page.
  if (!capture.ok()) {
    context.warnings->push_back(model::Warning{
        model::str_cat("Failed to extract text from page ", std::to_string(context.page_index),
                       ": ", capture.error().message),
        context.page, model::WarningKind::MalformedContent});
    return;
  }
  const std::vector<types::RawChar> raw = pages::text::grouping::to_raw_chars(*capture);
  for (const types::RawChar& ch : raw)
    context.scripts->add(ch.ch);
  bind_and_emit(context, pages::text::grouping::group_chars_into_spans(raw, context.page_dims));
}

TaggedTextResult build_tagged_text_result(std::vector<types::TextSpan> spans, std::uint32_t page,
                                          const tagged::model::TaggedPdfContext& tagged,
                                          const std::vector<artifact_text::TextArtifactRule>* rules,
                                          std::vector<model::Warning>& warnings,
                                          const model::PageDimensions* dims,
                                          std::span<const std::uint32_t> textless_mcids) {
  if (rules != nullptr && !rules->empty())
    spans = artifact_text::suppress_text_artifacts(std::move(spans), *rules, page, warnings);
  if (dims != nullptr)
    spans = pages::text::word_pieces::join_word_pieces(std::move(spans), *dims);
  // A tagged document whose structure has no context for this page keeps physical order, like an
  // untagged one.
  const tagged::model::TaggedPageContext* context = tagged.is_tagged ? tagged.page(page) : nullptr;
  if (context == nullptr)
    return build_untagged_text_result(std::move(spans));
  // A page with structure but no span keeps only its HintItem and HintForPreviousItem hints, in
  // reading order, for place_unplaced_boundaries; other items are skipped and all counts stay 0.
  if (spans.empty()) {
    TaggedTextResult result;
    for (const tagged::model::TaggedReadingItem& item : context->reading_items) {
      if (const auto* start = std::get_if<tagged::model::HintItem>(&item))
        result.unplaced_boundaries.push_back(start->hint);
      else if (const auto* end = std::get_if<tagged::model::HintForPreviousItem>(&item))
        result.unplaced_boundaries.push_back(end->hint);
    }
    return result;
  }
  // Without reading items, the spans are bound by MCID alone.
  if (context->reading_items.empty())
    return tagged::text_apply::bind_spans_by_mcid(std::move(spans), *context);
  return tagged::text_apply::bind_spans_to_reading_items(std::move(spans), *context,
                                                         textless_mcids);
}

std::vector<std::uint32_t> textless_mcids(const engine::PageContent& content) {
  const std::vector<engine::MarkedContent>& marked = content.marked_contents;
  // Indexed by marked-content position rather than by MCID; a character whose marked_content index
  // is out of range belongs to no entry and is ignored.
  std::vector<bool> inked(marked.size(), false);
  for (const engine::TextChar& ch : content.chars) {
    if (ch.marked_content < marked.size() && !model::is_white_space(ch.unicode))
      inked[ch.marked_content] = true;
  }
  std::vector<std::uint32_t> with_ink;
  std::vector<std::uint32_t> without;
  for (std::size_t idx = 0; idx < marked.size(); ++idx) {
    // Marked content without an MCID is skipped.
    if (marked[idx].mcid)
      (inked[idx] ? with_ink : without).push_back(*marked[idx].mcid);
  }
  std::sort(with_ink.begin(), with_ink.end());
  std::sort(without.begin(), without.end());
  // Only `without` is deduplicated, because `with_ink` is used just for binary search; for
  // example, MCID 9 marked around a no-break space in one context and around "b" in another is in
  // `with_ink` and is removed here.
  without.erase(std::unique(without.begin(), without.end()), without.end());
  // One MCID may be marked in several contexts (nested tags); any visible character in one counts.
  std::erase_if(without, [&](std::uint32_t mcid) {
    return std::binary_search(with_ink.begin(), with_ink.end(), mcid);
  });
  return without;
}

std::size_t place_unplaced_boundaries(std::vector<model::SemanticHint> boundaries,
                                      SectionCarry& carry,
                                      std::vector<model::Primitive>& primitives) {
  // Boundaries are handled in order; any hint that is not a SectionEnd, not only a SectionStart,
  // waits in the carry.
  std::size_t unanchored = 0;
  for (model::SemanticHint& hint : boundaries) {
    if (!hint.kind.is<model::HintKind::SectionEnd>()) {
      carry.starts.push_back(std::move(hint));
      continue;
    }
    // An end cancels the most recently waiting start, last in, first out.
    if (!carry.starts.empty()) {
      carry.starts.pop_back();  // a section without any text: neither bracket is shown
      continue;
    }
    // The search runs backward over everything emitted so far, skipping non-text primitives such
    // as lines.
    auto last_text = std::find_if(primitives.rbegin(), primitives.rend(),
                                  [](const model::Primitive& p) { return p.text() != nullptr; });
    if (last_text == primitives.rend()) {
      ++unanchored;
      continue;
    }
    tagged::semantics::add_span_hint(last_text->hints, std::move(hint));
  }
  return unanchored;
}

TaggedTextResult build_untagged_text_result(std::vector<types::TextSpan> spans) {
  TaggedTextResult result;
  result.spans.reserve(spans.size());
  for (types::TextSpan& span : spans) {
    // Fields in order: the span, no hints, no language, no language origin, then observed
    // physical-page geometry.
    result.spans.push_back(
        TaggedTextSpan{std::move(span),
                       {},
                       std::nullopt,
                       std::nullopt,
                       model::GeometryProvenance{model::ValueOrigin::Observed,
                                                 model::GeometrySpace::PhysicalPage}});
  }
  return result;
}

void emit_tagged_text_primitives(TaggedTextResult result, std::uint32_t page,
                                 const std::optional<std::string>& declared_language,
                                 std::uint64_t& emission_order,
                                 std::vector<model::Warning>& warnings,
                                 std::vector<model::Primitive>& primitives) {
  const std::string page_text = std::to_string(page);
  const auto warn = [&](std::string message) {
    warnings.push_back(
        model::Warning{std::move(message), page, model::WarningKind::PartialExtraction});
  };
  // The warnings go out in a fixed order: unmatched items, fallback spans, coverage, then
  // unanchored hints.
  if (result.unmatched_items > 0) {
    warn(model::str_cat("Tagged PDF structure tree on page ", page_text, " referenced ",
                        std::to_string(result.unmatched_items),
                        " text item(s) that could not be matched to extracted spans"));
  }
  if (result.fallback_spans > 0) {
    warn(model::str_cat("Tagged PDF page ", page_text, " emitted ",
                        std::to_string(result.fallback_spans),
                        " text span(s) in physical fallback order because they were not bound into "
                        "the structure tree"));
  }
  // The coverage summary appears only when spans fell back or items went unmatched; unanchored
  // hints alone do not trigger it.
  if (result.fallback_spans > 0 || result.unmatched_items > 0) {
    const std::size_t total = result.spans.size();
    // Clamped at 0. With 10 spans and 3 fallback spans, 7 count as bound.
    const std::size_t bound = total > result.fallback_spans ? total - result.fallback_spans : 0;
    warn(model::str_cat(
        "Tagged PDF page ", page_text, " structure coverage: ", std::to_string(bound), " of ",
        std::to_string(total), " emitted text span(s) were bound to the structure tree, with ",
        std::to_string(result.fallback_spans), " fallback span(s) and ",
        std::to_string(result.unmatched_items), " unmatched structure item(s)"));
  }
  if (result.unanchored_hints > 0) {
    warn(model::str_cat(
        "Tagged PDF page ", page_text, " emitted ", std::to_string(result.unanchored_hints),
        " structural boundary hint(s) that could not be anchored to text spans on this page"));
  }

  pipeline::VectorSink sink(primitives);
  for (TaggedTextSpan& tagged : result.spans) {
    types::TextSpan& span = tagged.span;
    model::PrimitiveKind::Text text;
    // The span's own language wins and keeps its origin; otherwise the declared language applies
    // as Reconstructed; with neither, the language stays empty.
    if (tagged.language) {
      text.language = std::move(tagged.language);
      text.language_origin = tagged.language_origin;
    } else if (declared_language) {
      text.language = declared_language;
      text.language_origin = model::ValueOrigin::Reconstructed;
    }
    // Only an Ltr direction that was Estimated is overridden. Digits "12" estimated Ltr under
    // "he-IL" become Rtl/Reconstructed, while a Reconstructed Ltr span keeps its direction.
    if (span.direction == model::TextDirection::Ltr &&
        span.direction_origin == model::ValueOrigin::Estimated && text.language &&
        is_rtl_language(*text.language)) {
      span.direction = model::TextDirection::Rtl;
      span.direction_origin = model::ValueOrigin::Reconstructed;
    }
    text.content = std::move(span.text);
    text.font_name = std::move(span.font_name);
    // Empty positions stay nullopt rather than becoming an empty list.
    if (!span.char_positions.empty())
      text.char_positions = std::move(span.char_positions);
    text.font_size = span.font_size;
    text.bold = span.bold;
    text.italic = span.italic;
    text.color = span.color;
    text.direction = span.direction;
    text.direction_origin = span.direction_origin;

    model::Primitive primitive;
    primitive.kind = model::PrimitiveKind(std::move(text));
    primitive.bbox = span.bbox;
    primitive.page = page;
    // Post-increment, so a counter shared across pages leaves off at the number of primitives
    // emitted.
    primitive.emission_order = emission_order++;
    primitive.geometry = tagged.geometry;
    // The span's hints are attached to the primitive, and the sink appends the result to
    // `primitives`.
    sink.emit(std::move(primitive).with_hints(std::move(tagged.hints)));
  }
}

}  // namespace kivo::formats::pdf::decode::text
