/*
 * Spots rule-like lines and bars near the top or bottom of tagged pages that repeat across pages
 * but are not marked as artifacts. note_paths runs once per page. It keeps only qualifying paths
 * in the top or bottom band and stores each one as a record keyed by kind, colour key, geometry
 * rounded to thousandths, and band. After every page has been noted, emit_warnings groups the
 * records by key and gives one SuspectedArtifact warning per page for each key found on two or
 * more pages.
 */
#include "formats/pdf/artifact_risk.hpp"

#include <bit>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::artifact_risk {
namespace {

using decode::paths::LineItem;
using decode::paths::RectItem;
using decode::paths::Rgb8;

// The band depth as a share of the normalized page height.
constexpr float kBand = 0.15f;

// Packs RGB into 24 bits, red highest; an absent colour gives 0.
std::uint32_t color_key(const std::optional<Rgb8>& color) {
  if (!color)
    return 0;
  return (std::uint32_t{(*color)[0]} << 16) | (std::uint32_t{(*color)[1]} << 8) | (*color)[2];
}

// Rounds to thousandths of the page, saturating to int16; for example, 0.1234 becomes 123.
std::int16_t thousandths(float value) {
  return kivo::model::saturating_round<std::int16_t>(value * 1000.0f);
}

using GroupKey =
    std::tuple<bool, std::uint32_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, bool>;

// The page is left out of the key so that the same pattern on different pages groups together.
GroupKey key_of(const PathRiskRecord& record) {
  return {record.rect,  record.color_key, record.x,     record.y,
          record.width, record.height,    record.bottom};
}

}  // namespace

void ArtifactRiskCollector::note_paths(std::span<const decode::paths::PdfPathItem> items,
                                       const kivo::model::PageDimensions& dims, std::uint32_t page,
                                       bool is_tagged,
                                       const tagged::model::TaggedPageContext* page_context) {
  // Only tagged pages whose context has reading items are considered.
  if (!is_tagged || page_context == nullptr || page_context->reading_items.empty() || items.empty())
    return;
  // Line width is in points and is scaled by the page width, with a floor of 1 so the division is
  // safe.
  const float divisor = dims.effective_width > 1.0f ? dims.effective_width : 1.0f;
  for (const decode::paths::PdfPathItem& item : items) {
    kivo::model::BoundingBox box;
    std::uint32_t key = 0;
    bool rect = false;
    if (const auto* line = std::get_if<LineItem>(&item)) {
      box = dims.normalize_bbox(true, std::fmin(line->x0, line->x1), std::fmin(line->y0, line->y1),
                                std::fabs(line->x1 - line->x0), std::fabs(line->y1 - line->y0));
      const float length = std::fmax(box.width, box.height);
      const float thickness = std::fmax(line->width / divisor, std::fmin(box.width, box.height));
      // Keeps lines at least a quarter of the page long and at most 0.02 thick; a 1-point line on
      // a 612-point page is about 0.0016 thick.
      if (!(length >= 0.25f && thickness <= 0.02f))
        continue;
      key = color_key(line->color);
    } else {
      const auto& rectangle = std::get<RectItem>(item);
      box = dims.normalize_bbox(true, rectangle.x, rectangle.y, rectangle.width, rectangle.height);
      const float w = box.width;
      const float h = box.height;
      // A horizontal bar, a vertical bar, or a large block.
      const bool shaped =
          (w >= 0.2f && h <= 0.05f) || (w <= 0.05f && h >= 0.2f) || (w >= 0.4f && h >= 0.04f);
      const std::uint32_t fill = color_key(rectangle.fill);
      // Skips rectangles with no fill and a stroke wider than 8.
      if (!shaped || !(rectangle.stroke_width <= 8.0f || fill != 0))
        continue;
      // Rotating the stroke key keeps a red stroke (0x1FE0000) apart from a red fill (0xFF0000).
      key = std::rotl(color_key(rectangle.stroke), 1) ^ fill;
      rect = true;
    }
    bool bottom = false;
    // The top band is tested first, so a box that starts high and reaches the bottom band counts
    // as top.
    if (box.y <= kBand) {
      bottom = false;
    } else if (box.y + box.height >= 1.0f - kBand) {
      bottom = true;
    } else {
      continue;
    }
    records_.push_back(PathRiskRecord{rect, key, thousandths(box.x), thousandths(box.y),
                                      thousandths(box.width), thousandths(box.height), bottom,
                                      page});
  }
}

void ArtifactRiskCollector::emit_warnings(std::vector<kivo::model::Warning>& warnings) const {
  // Maps each key to the set of distinct pages it appears on.
  std::map<GroupKey, std::set<std::uint32_t>> pages_of;
  for (const PathRiskRecord& record : records_)
    pages_of[key_of(record)].insert(record.page);
  std::set<std::pair<std::uint32_t, GroupKey>> reported;
  for (const PathRiskRecord& record : records_) {
    const GroupKey key = key_of(record);
    const std::size_t pages = pages_of[key].size();
    // Needs at least two pages. Records that repeat the same key on one page give only one warning
    // there.
    if (pages < 2 || !reported.insert({record.page, key}).second)
      continue;
    warnings.push_back(kivo::model::Warning{
        kivo::model::str_cat("Detected repeated untagged PDF ", record.rect ? "rect" : "line",
                             " pattern in the ", record.bottom ? "bottom" : "top",
                             " page band across ", std::to_string(pages),
                             " pages; left unfiltered because the content stream does not mark it "
                             "as /Artifact"),
        record.page, kivo::model::WarningKind::SuspectedArtifact});
  }
}

}  // namespace kivo::formats::pdf::artifact_risk
