#include "formats/pdf/annotations/links.hpp"

#include <algorithm>
#include <cmath>

#include "formats/pdf/annotations/extract.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::annotations {
namespace {

constexpr float kMinCoverage = 0.5f;
constexpr float kLinkConfidence = 0.95f;

bool has_link_hint(const model::Primitive& primitive) {
  return std::any_of(
      primitive.hints.begin(), primitive.hints.end(),
      [](const model::SemanticHint& hint) { return hint.kind.is<model::HintKind::Link>(); });
}

// The best link for a box, or nullptr: coverage of the box's width at least one half, a strict
// vertical overlap, then the highest score (the later link on a tie).
const extract::LinkAnnotation* best_link(const model::BoundingBox& box,
                                         std::span<const extract::LinkAnnotation> links) {
  if (!(box.width > 0.0f))
    return nullptr;
  const extract::LinkAnnotation* best = nullptr;
  float best_score = 0.0f;
  for (const extract::LinkAnnotation& link : links) {
    const model::BoundingBox& rect = link.rect;
    float overlap = std::min(rect.x + rect.width, box.x + box.width) - std::max(rect.x, box.x);
    if (overlap < 0.0f)
      overlap = 0.0f;
    const float coverage = overlap / box.width;
    if (!(coverage >= kMinCoverage))
      continue;
    if (!(std::min(rect.y + rect.height, box.y + box.height) > std::max(rect.y, box.y)))
      continue;
    const float cx = box.x + box.width / 2.0f;
    const float cy = box.y + box.height / 2.0f;
    const float lcx = rect.x + rect.width / 2.0f;
    const float lcy = rect.y + rect.height / 2.0f;
    const float score = 0.25f / (1.0f + std::fabs(cx - lcx) + std::fabs(cy - lcy)) + coverage;
    if (best == nullptr || !model::float_total_less(score, best_score)) {
      best = &link;
      best_score = score;
    }
  }
  return best;
}

}  // namespace

void apply_link_annotations(const engine::Document& document, std::size_t page_index,
                            const model::PageDimensions& dims,
                            std::span<model::Primitive> primitives,
                            std::vector<model::Warning>& warnings,
                            const engine::Object* page_dict) {
  engine::Outcome<std::vector<extract::LinkAnnotation>> links =
      extract::extract_link_annotations_inner(document, page_index, dims, page_dict);
  if (!links.ok()) {
    const std::string& message = links.error().message;
    if (message.find("No /Annots") != std::string::npos ||
        message.find("not found in") != std::string::npos)
      return;
    const auto page = static_cast<std::uint32_t>(std::min<std::size_t>(page_index, UINT32_MAX));
    warnings.push_back(
        model::Warning{model::str_cat("Page ", std::to_string(page_index),
                                      ": failed to extract link annotations: ", message),
                       page, model::WarningKind::PartialExtraction});
    return;
  }
  attach_link_hints(primitives, page_index, *links);
}

void attach_link_hints(std::span<model::Primitive> primitives, std::size_t page_index,
                       std::span<const extract::LinkAnnotation> links) {
  if (links.empty())
    return;
  for (model::Primitive& primitive : primitives) {
    if (primitive.page != page_index || primitive.text() == nullptr || has_link_hint(primitive))
      continue;
    if (const extract::LinkAnnotation* link = best_link(primitive.bbox, links)) {
      primitive.hints.push_back(
          model::SemanticHint::from_format(model::HintKind::Link{link->uri}, kLinkConfidence));
    }
  }
}

}  // namespace kivo::formats::pdf::annotations
