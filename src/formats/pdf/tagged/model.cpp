/*
 * Holds the helpers of the tagged model: text value normalization, the rule for when a list item's
 * part starts a line, and the per-page maps that merge MCID metadata and collect alternate-text
 * candidates. Page contexts are looked up by page index, with null for pages the structure does
 * not touch.
 */
#include "formats/pdf/tagged/model.hpp"

#include <algorithm>

#include "model/unicode_normalize.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::tagged::model {

std::optional<std::string> normalize_text_value(std::optional<std::string_view> value) {
  if (!value)
    return std::nullopt;
  // Composing comes before trimming, so the trim sees composed characters. `trimmed` views
  // `composed` and is copied out before the buffer goes away.
  const std::string composed = kivo::model::to_nfc(*value);
  const std::string_view trimmed = kivo::model::trim(composed);
  if (trimmed.empty())
    return std::nullopt;
  return std::string(trimmed);
}

bool starts_part_line(const TextBlock& before, const TextBlock& block, std::string_view text) {
  // Equal part numbers never start a line. For different parts, a block part always starts one,
  // and any other part does unless its text starts in lower case.
  return block.part != before.part &&
         (block.part_is_block || !kivo::model::starts_lower_case(text));
}

void TaggedContentMetadata::add_hint(SemanticHint hint) {
  if (!kivo::model::contains_equal_hint(hints, hint))
    hints.push_back(std::move(hint));
}

void TaggedPageContext::merge_metadata(std::uint32_t mcid, const TaggedContentMetadata& metadata) {
  // operator[] creates an empty entry for an unseen MCID, so even merging empty metadata registers
  // the MCID.
  TaggedContentMetadata& entry = mcid_metadata[mcid];
  for (const SemanticHint& hint : metadata.hints)
    entry.add_hint(hint);
  // Language and origin are copied together, and only while the entry has none, so a later,
  // different language is ignored.
  if (!entry.language) {
    entry.language = metadata.language;
    entry.language_origin = metadata.language_origin;
  }
}

TaggedContentMetadata TaggedPageContext::metadata_for_mcid(
    std::optional<std::uint32_t> mcid) const {
  if (!mcid)
    return {};
  const auto found = mcid_metadata.find(*mcid);
  return found != mcid_metadata.end() ? found->second : TaggedContentMetadata{};
}

void TaggedPageContext::add_alt_text_candidate(std::uint32_t mcid, const std::string& text) {
  std::vector<std::string>& texts = alt_text_candidates[mcid];
  // The linear duplicate check keeps candidates in first-arrival order, which is the order
  // Ambiguous results report.
  if (std::find(texts.begin(), texts.end(), text) == texts.end())
    texts.push_back(text);
}

ImageAltTextResolution TaggedPageContext::resolve_alt_text_for_mcid(
    std::optional<std::uint32_t> mcid) const {
  if (!mcid)
    return {};
  const auto found = alt_text_candidates.find(*mcid);
  // A present but empty candidate list resolves as Absent, the same as a missing MCID.
  if (found == alt_text_candidates.end() || found->second.empty())
    return {};
  if (found->second.size() == 1)
    return {ImageAltTextResolution::Kind::Unique, found->second};
  return {ImageAltTextResolution::Kind::Ambiguous, found->second};
}

const TaggedPageContext* TaggedPdfContext::page(std::uint32_t page_index) const {
  const auto found = pages.find(page_index);
  return found != pages.end() ? &found->second : nullptr;
}

}  // namespace kivo::formats::pdf::tagged::model
