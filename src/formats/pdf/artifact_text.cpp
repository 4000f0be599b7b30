/*
 * Builds a per-page plan of text to drop as pagination artifacts, once per document, and later
 * filters each page's spans with it. Planning captures every page and turns span boxes to the page
 * as it reads. plan_page then sorts the spans in the top and bottom bands: marked pagination
 * artifacts become rules at once, while unbound band text that may repeat becomes a candidate.
 * add_heuristic_rules turns candidates seen on two or more pages into rules. Captures kept within
 * the byte budget are stored for take_capture, and suppress_text_artifacts matches spans by MCID
 * or by normalized text and band.
 */
#include "formats/pdf/artifact_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>
#include <unordered_map>

#include "formats/pdf/engine/document.hpp"
#include "formats/pdf/metadata.hpp"
#include "formats/pdf/pages/page_turn.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_normalize.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::artifact_text {
namespace {

using kivo::model::Warning;
using kivo::model::WarningKind;

enum class Band : std::uint8_t { None, Top, Bottom };

// Bands are the top and bottom 15% of the page.
constexpr double kBandFraction = 0.15;

double clamp_unit(double value) {
  return std::clamp(value, 0.0, 1.0);
}

// Position is the distance from the top edge of the crop box as the page reads, and extent is the
// box's size along that direction. Both are divided by effective_height and clamped to [0, 1].
// Example on a 612 x 792 crop at the origin, unrotated: a box with y 770 and height 12 gives 792 -
// 782 = 10, and 10 / 792 ≈ 0.013 is in the top band.
Band band_of(const engine::Box& box, const model::PageDimensions& dims) {
  const model::RawBox& crop = dims.crop_box;
  double position = 0.0;
  double extent = 0.0;
  switch (dims.rotation) {
    case 90:
      position = crop.width - (box.x - crop.x);
      extent = box.width;
      break;
    case 180:
      position = box.y + box.height - crop.y;
      extent = box.height;
      break;
    case 270:
      position = box.x - crop.x;
      extent = box.width;
      break;
    default:
      position = crop.height - (box.y + box.height - crop.y);
      extent = box.height;
      break;
  }
  const double height = dims.effective_height;
  position = clamp_unit(position / height);
  extent = clamp_unit(extent / height);
  // Top is tested first, so a box that starts in the top band and also reaches into the bottom
  // band counts as Top.
  if (position <= kBandFraction)
    return Band::Top;
  if (position + extent >= 1.0 - kBandFraction)
    return Band::Bottom;
  return Band::None;
}

bool is_numeric_char(char32_t ch) {
  if (ch >= '0' && ch <= '9')
    return true;
  // ICU's numeric type also covers digits and numerals of other scripts, so full-width or
  // Arabic-Indic digits count as numeric as well.
  return u_getIntPropertyValue(static_cast<UChar32>(ch), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// Repetition candidates need four characters and at least one that is not numeric.
bool may_repeat(std::string_view text) {
  // Length is counted in code points, not bytes: "ABC" (3) is rejected, "12" is all numeric, and
  // "Page 1" (6, with letters) passes.
  const std::vector<char32_t> chars = kivo::model::decode_utf8(text);
  if (chars.size() < 4)
    return false;
  return !std::all_of(chars.begin(), chars.end(), is_numeric_char);
}

// Heuristics run only on pages of a tagged document whose context has reading items.
const tagged::model::TaggedPageContext* heuristic_page(
    const tagged::model::TaggedPdfContext& tagged, std::uint32_t page) {
  if (!tagged.is_tagged)
    return nullptr;
  const tagged::model::TaggedPageContext* context = tagged.page(page);
  // A null result means the document is untagged, the page has no context, or the context has no
  // reading items. In each of these cases plan_page adds only marked rules.
  return context != nullptr && !context->reading_items.empty() ? context : nullptr;
}

// A capture's approximate size in memory.
std::size_t capture_bytes(const engine::PageContent& content) {
  // Only an estimate used against kCaptureBudgetBytes. Span text counts by capacity and images by
  // their byte buffers; all other records count by their struct size alone.
  std::size_t bytes = sizeof(engine::PageContent) +
                      content.chars.size() * sizeof(engine::TextChar) +
                      content.paths.size() * sizeof(engine::PathRecord) +
                      (content.lines.size() + content.rectangles.size()) * sizeof(engine::Drawing) +
                      content.marked_contents.size() * sizeof(engine::MarkedContent);
  for (const engine::TextSpan& span : content.spans)
    bytes += sizeof(engine::TextSpan) + span.text.capacity();
  for (const engine::ImageRecord& image : content.images)
    bytes += sizeof(engine::ImageRecord) + image.bytes.size();
  return bytes;
}

std::uint32_t page_u32(std::size_t page_index) {
  // Indices past the 32-bit range all map to UINT32_MAX.
  return static_cast<std::uint32_t>(std::min<std::size_t>(page_index, UINT32_MAX));
}

}  // namespace

void TextArtifactSuppressionPlan::add_rule(std::uint32_t page, TextArtifactRule rule) {
  // The map creates the page's vector on its first rule.
  rules[page].push_back(std::move(rule));
}

std::optional<engine::Outcome<engine::PageContent>> TextArtifactSuppressionPlan::take_capture(
    std::size_t page_index) {
  if (page_index >= captures.size() || !captures[page_index])
    return std::nullopt;
  // Moving out of an optional leaves it engaged, so the reset is what makes a second take for the
  // same page return nullopt.
  std::optional<engine::Outcome<engine::PageContent>> taken = std::move(captures[page_index]);
  captures[page_index].reset();
  return taken;
}

const std::vector<TextArtifactRule>* TextArtifactSuppressionPlan::rules_for(
    std::uint32_t page) const {
  const auto found = rules.find(page);
  // The pointer stays valid only while `rules` is not modified.
  return found != rules.end() ? &found->second : nullptr;
}

std::optional<std::string> normalize_artifact_text(std::string_view text) {
  // NFC runs first so that a decomposed "e" plus combining acute compares equal to the precomposed
  // letter.
  const std::string composed = kivo::model::to_nfc(text);
  std::string out;
  out.reserve(composed.size());
  bool space_pending = false;
  for (std::size_t pos = 0; pos < composed.size();) {
    const kivo::model::DecodedChar decoded = kivo::model::decode_char(composed, pos);
    if (kivo::model::is_white_space(decoded.code_point)) {
      // The flag is set only once some text has been written, which drops leading white space. A
      // trailing run is never flushed, which trims the end, and any run collapses to one space.
      // For example, "  Annual\t report \n 2026 " becomes "Annual report 2026".
      space_pending = !out.empty();
    } else {
      if (space_pending)
        out.push_back(' ');
      space_pending = false;
      out.append(composed, pos, decoded.length);
    }
    pos += decoded.length;
  }
  // Text that is empty or only white space yields nullopt, and callers then skip the span.
  if (out.empty())
    return std::nullopt;
  return out;
}

std::vector<PlanningSpan> planning_spans(const engine::PageContent& content) {
  std::vector<PlanningSpan> spans;
  spans.reserve(content.spans.size());
  for (const engine::TextSpan& span : content.spans) {
    // MCID and artifact kind stay empty for spans outside any marked content.
    PlanningSpan planning{span.text, span.box, std::nullopt, std::nullopt};
    if (const engine::MarkedContent* marked = content.marked_content_of(span.marked_content)) {
      planning.mcid = marked->mcid;
      planning.artifact = marked_content::artifact_kind_of(*marked);
    }
    spans.push_back(std::move(planning));
  }
  return spans;
}

void plan_page(std::uint32_t page, const model::PageDimensions& dims,
               std::span<const PlanningSpan> spans, const tagged::model::TaggedPdfContext& tagged,
               TextArtifactSuppressionPlan& plan,
               std::vector<HeuristicArtifactCandidate>& candidates) {
  // The heuristic context is looked up once per page; marked rules below do not depend on it.
  const tagged::model::TaggedPageContext* context = heuristic_page(tagged, page);
  for (const PlanningSpan& span : spans) {
    std::optional<std::string> text = normalize_artifact_text(span.text);
    if (!text)
      continue;
    const Band band = band_of(span.box, dims);
    if (band == Band::None)
      continue;
    const bool bottom = band == Band::Bottom;
    // Marked pagination artifacts become non-heuristic rules before the context check, so they
    // need no reading items and no repetition.
    if (span.artifact && marked_content::is_pagination(*span.artifact)) {
      plan.add_rule(page, TextArtifactRule{std::move(*text), span.mcid, bottom, false});
      continue;
    }
    if (context == nullptr)
      continue;
    // A span whose MCID has metadata on the page is bound to the structure tree and is never a
    // repetition candidate.
    if (span.mcid && context->mcid_metadata.contains(*span.mcid))
      continue;
    if (!may_repeat(*text))
      continue;
    candidates.push_back(HeuristicArtifactCandidate{std::move(*text), span.mcid, page, bottom});
  }
}

void add_heuristic_rules(const std::vector<HeuristicArtifactCandidate>& candidates,
                         TextArtifactSuppressionPlan& plan) {
  // Index 0 holds the top band and index 1 the bottom band, so the same text in opposite bands
  // never pools its pages. The std::set counts distinct pages, so text that appears twice on one
  // page counts once.
  std::unordered_map<std::string, std::set<std::uint32_t>> pages_by_group[2];
  for (const HeuristicArtifactCandidate& candidate : candidates)
    pages_by_group[candidate.bottom ? 1 : 0][candidate.text].insert(candidate.page);
  for (const HeuristicArtifactCandidate& candidate : candidates) {
    // Every candidate in a qualifying group gets its own rule, so a page that repeats the text may
    // hold identical rules.
    if (pages_by_group[candidate.bottom ? 1 : 0][candidate.text].size() >= 2) {
      plan.add_rule(candidate.page,
                    TextArtifactRule{candidate.text, candidate.mcid, candidate.bottom, true});
    }
  }
}

TextArtifactSuppressionPlan build_text_artifact_suppression_plan(
    const engine::Document& document, const tagged::model::TaggedPdfContext& tagged,
    std::vector<Warning>& warnings, const engine::CaptureOptions& page_options) {
  TextArtifactSuppressionPlan plan;
  const engine::Outcome<std::size_t> count = document.count_pages();
  // If the page count fails, the result is an empty plan with no captures and a single warning.
  if (!count.ok()) {
    warnings.push_back(
        Warning{"Failed to count PDF pages during artifact qualification: " + count.error().message,
                std::nullopt, WarningKind::PartialExtraction});
    return plan;
  }
  // Default options with paths and images turned off. They are used once the budget is spent, and
  // those captures are planned from and then dropped.
  engine::CaptureOptions text_only;
  text_only.paths = false;
  text_only.images = false;
  std::vector<HeuristicArtifactCandidate> candidates;
  std::size_t kept_bytes = 0;
  for (std::size_t page_index = 0; page_index < *count; ++page_index) {
    const std::uint32_t page = page_u32(page_index);
    const model::PageDimensions dims = metadata::extract_page_dims(document, page_index, warnings);
    // The budget is checked before capturing, so the capture that crosses it is still kept. For
    // example, at 60 MiB kept, a 10 MiB page is kept and the total reaches 70 MiB, after which
    // later pages are captured as text only.
    const bool keep = page_index == 0 || kept_bytes < kCaptureBudgetBytes;
    engine::Outcome<engine::PageContent> content =
        document.capture_page(page_index, keep ? page_options : text_only);
    // A failed capture is reported, left out of planning and never kept.
    if (!content.ok()) {
      warnings.push_back(Warning{
          kivo::model::str_cat("Failed to extract PDF spans during artifact qualification on page ",
                               std::to_string(page_index), ": ", content.error().message),
          page, WarningKind::PartialExtraction});
    } else {
      // Bands are those of the page as it reads, as the decode reads a page drawn turned.
      const std::uint8_t turns = pages::page_turn::upright_turns(*content);
      // Boxes and dimensions must be turned by the same number of turns, or band_of would measure
      // against the wrong edge.
      std::vector<PlanningSpan> spans = planning_spans(*content);
      for (PlanningSpan& span : spans)
        span.box = pages::page_turn::turned_box(span.box, dims, turns);
      plan_page(page, pages::page_turn::turned_dimensions(dims, turns), spans, tagged, plan,
                candidates);
    }
    if (keep && content.ok()) {
      kept_bytes += capture_bytes(*content);
      // The vector grows only up to the last kept page. Later or failed pages have no entry or an
      // empty one, which take_capture treats as none.
      plan.captures.resize(page_index + 1);
      plan.captures[page_index] = std::move(content);
    }
  }
  // Heuristic rules are added after all pages are planned, so on each page they follow its marked
  // rules.
  add_heuristic_rules(candidates, plan);
  return plan;
}

std::vector<types::TextSpan> suppress_text_artifacts(std::vector<types::TextSpan> spans,
                                                     std::span<const TextArtifactRule> rules,
                                                     std::uint32_t page,
                                                     std::vector<Warning>& warnings) {
  std::size_t marked = 0;
  std::size_t repeated = 0;
  std::vector<types::TextSpan> kept;
  kept.reserve(spans.size());
  for (types::TextSpan& span : spans) {
    const kivo::model::BoundingBox& box = span.bbox;
    // These boxes are page fractions with y pointing down, so no rotation or clamping applies
    // here. For example, y 0.95 with height 0.02 reaches 0.97 ≥ 0.85 and is Bottom, while y 0.02
    // is Top.
    const Band region = box.y <= kBandFraction                      ? Band::Top
                        : box.y + box.height >= 1.0 - kBandFraction ? Band::Bottom
                                                                    : Band::None;
    std::optional<std::string> text;
    // Text is normalized only in the bands, so mid-page spans can match by MCID alone.
    if (region != Band::None)
      text = normalize_artifact_text(span.text);
    const TextArtifactRule* match = nullptr;
    for (const TextArtifactRule& rule : rules) {
      // The first matching rule decides whether the span counts as marked or repeated. A span
      // without an MCID, or a rule without one, can match only by text.
      const bool by_mcid = span.mcid && rule.mcid && *span.mcid == *rule.mcid;
      // The band must agree: a bottom rule never matches a top-band span, and a top rule never
      // matches a bottom-band span.
      const bool by_text = text && *text == rule.text && rule.bottom == (region == Band::Bottom);
      if (by_mcid || by_text) {
        match = &rule;
        break;
      }
    }
    if (match == nullptr) {
      kept.push_back(std::move(span));
    } else if (match->heuristic) {
      ++repeated;
    } else {
      ++marked;
    }
  }
  // Each call adds at most one warning, which carries both counts.
  if (marked > 0 || repeated > 0) {
    std::string message;
    if (marked > 0 && repeated > 0) {
      message =
          kivo::model::str_cat("Suppressed ", std::to_string(marked),
                               " tagged pagination artifact span(s) and ", std::to_string(repeated),
                               " repeated top/bottom residual span(s) from tagged PDF text output");
    } else if (marked > 0) {
      message = kivo::model::str_cat("Suppressed ", std::to_string(marked),
                                     " tagged PDF pagination artifact span(s) from text output");
    } else {
      message =
          kivo::model::str_cat("Suppressed ", std::to_string(repeated),
                               " repeated top/bottom residual span(s) from tagged PDF text output");
    }
    warnings.push_back(Warning{std::move(message), page, WarningKind::FilteredArtifact});
  }
  return kept;
}

}  // namespace kivo::formats::pdf::artifact_text
