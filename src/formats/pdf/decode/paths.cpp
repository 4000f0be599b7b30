/*
 * Turns a page's vector drawing records into Line and Rectangle primitives. Painted paths are
 * first classified into LineItem or RectItem by the shape of their box. Separate rectangle and
 * line records are converted as they are. merge_path_items then drops those rectangles and lines
 * that a classified path already covers or repeats, looking up candidates in an R-tree over the
 * kept envelopes. paths_to_primitives finally normalises each item to page fractions and appends
 * it, taking numbers from a caller-owned emission counter.
 */
#include "formats/pdf/decode/paths.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"

namespace kivo::formats::pdf::decode::paths {
namespace {

// Classification thresholds in points: a box whose long side is under 0.5 is dropped; a short side
// under 2 or an aspect under 0.1 makes a line; a line is never thinner than 0.5.
constexpr float kMinLongSide = 0.5f;
constexpr float kMaxLineShortSide = 2.0f;
constexpr float kMaxLineAspect = 0.1f;
constexpr float kMinLineWidth = 0.5f;
// The area floor keeps the covered-share division finite for zero-area items; "covered" means a
// share strictly above one half.
constexpr float kMinArea = 0.001f;
constexpr float kMaxCoveredShare = 0.5f;
constexpr Rgb8 kBlack{0, 0, 0};
// Envelopes closer than this on every side are the same drawing (points).
constexpr float kSameEnvelope = 0.01f;

// Each channel goes through channel_byte separately; there is no alpha here, and opaque() adds 255
// later.
Rgb8 to_rgb8(const engine::Rgb& rgb) {
  return Rgb8{pages::text::channel_byte(rgb.r), pages::text::channel_byte(rgb.g),
              pages::text::channel_byte(rgb.b)};
}

std::optional<Rgb8> to_rgb8(const std::optional<engine::Rgb>& rgb) {
  if (!rgb)
    return std::nullopt;
  return to_rgb8(*rgb);
}

// Larger of two values where a NaN operand yields the other one.
float max_ignoring_nan(float a, float b) {
  if (std::isnan(a))
    return b;
  if (std::isnan(b))
    return a;
  return a > b ? a : b;
}

// Axis-aligned box in user-space points; line envelopes are always ordered, but a rectangle with a
// negative size gives x1 < x0 or y1 < y0.
struct Envelope {
  float x0, y0, x1, y1;
};

// Lines are sorted into min/max so a reversed line has the same envelope; rectangles are taken as
// stored, signs included.
Envelope envelope_of(const PdfPathItem& item) {
  if (const auto* line = std::get_if<LineItem>(&item)) {
    return Envelope{std::min(line->x0, line->x1), std::min(line->y0, line->y1),
                    std::max(line->x0, line->x1), std::max(line->y0, line->y1)};
  }
  const auto& rect = std::get<RectItem>(item);
  return Envelope{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// The comparison is false for NaN, so NaN also clamps to 0.
float non_negative(float value) {
  return value > 0.0f ? value : 0.0f;
}  // NaN gives 0

bool same_envelope(const Envelope& a, const Envelope& b) {
  return std::fabs(a.x0 - b.x0) <= kSameEnvelope && std::fabs(a.y0 - b.y0) <= kSameEnvelope &&
         std::fabs(a.x1 - b.x1) <= kSameEnvelope && std::fabs(a.y1 - b.y1) <= kSameEnvelope;
}

// More than half of the item's area lies in the kept box, or the item repeats it exactly (the
// area test alone never drops a horizontal or vertical line, whose area is zero).
bool covers(const Envelope& box, const Envelope& item) {
  if (same_envelope(item, box))
    return true;
  // Boxes apart vertically are rejected early; horizontal separation needs no test because the x
  // overlap then clamps to 0.
  if (box.y0 > item.y1 || box.y1 < item.y0)
    return false;
  // Example: item x 40..140 against box 0..100, both 100 high: overlap 60*100 = 6000 over area
  // 10000 is 0.6, so covered; at x 50 the share is exactly 0.5 and the item is not covered. A
  // horizontal line has area 0, floored to 0.001, and overlap 0, so only the repeat test can drop
  // it.
  const float area = std::max((item.x1 - item.x0) * (item.y1 - item.y0), kMinArea);
  const float overlap = non_negative(std::min(item.x1, box.x1) - std::max(item.x0, box.x0)) *
                        non_negative(std::min(item.y1, box.y1) - std::max(item.y0, box.y0));
  return overlap / area > kMaxCoveredShare;
}

bool is_finite(const Envelope& box) {
  return std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
         std::isfinite(box.y1);
}

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using IndexPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using IndexBox = bg::model::box<IndexPoint>;

// The kept boxes, indexed: a box can cover an item only when it intersects the item's envelope
// grown by the repeat tolerance, so one query finds every candidate of the exact test. Boxes with
// a coordinate that is not finite stay outside the index and are tested one by one.
class KeptIndex {
 public:
  // Finite, well-ordered boxes are bulk-loaded into the tree with their index; the rest go to
  // unindexed_. Only a pointer to kept is stored, so that vector must outlive the index.
  explicit KeptIndex(const std::vector<Envelope>& kept) {
    std::vector<std::pair<IndexBox, std::size_t>> entries;
    entries.reserve(kept.size());
    for (std::size_t idx = 0; idx < kept.size(); ++idx) {
      const Envelope& box = kept[idx];
      if (is_finite(box) && box.x0 <= box.x1 && box.y0 <= box.y1) {
        entries.emplace_back(IndexBox(IndexPoint(box.x0, box.y0), IndexPoint(box.x1, box.y1)), idx);
      } else {
        unindexed_.push_back(box);
      }
    }
    tree_ = Tree(entries.begin(), entries.end());
    kept_ = &kept;
  }

  // Unindexed kept boxes (NaN, infinite or inverted) are never returned by the tree, so each is
  // tested directly first.
  bool is_covered(const Envelope& item) const {
    for (const Envelope& box : unindexed_) {
      if (covers(box, item))
        return true;
    }
    // This linear scan also revisits the unindexed boxes; that is harmless because covers has no
    // side effects.
    if (!is_finite(item) || item.x0 > item.x1 || item.y0 > item.y1) {
      // Envelopes the index cannot express are tested against every kept box.
      return std::any_of(kept_->begin(), kept_->end(),
                         [&item](const Envelope& box) { return covers(box, item); });
    }
    // The query is grown by the repeat tolerance, so a kept box up to 0.01 away on each side,
    // which can only match as a repeat, still intersects. Any box with positive overlap intersects
    // the item itself.
    const IndexBox query(IndexPoint(item.x0 - kSameEnvelope, item.y0 - kSameEnvelope),
                         IndexPoint(item.x1 + kSameEnvelope, item.y1 + kSameEnvelope));
    for (auto it = tree_.qbegin(bgi::intersects(query)); it != tree_.qend(); ++it) {
      if (covers((*kept_)[it->second], item))
        return true;
    }
    return false;
  }

 private:
  using Tree = bgi::rtree<std::pair<IndexBox, std::size_t>, bgi::quadratic<16>>;
  Tree tree_;
  std::vector<Envelope> unindexed_;
  const std::vector<Envelope>* kept_ = nullptr;
};

// Path colours carry no alpha, so every emitted colour is fully opaque.
model::Color opaque(const Rgb8& rgb) {
  return model::Color{rgb[0], rgb[1], rgb[2], 255};
}

// Appends a vector primitive in place (observed, physical-page geometry, no hints).
void append_primitive(std::vector<model::Primitive>& primitives, model::PrimitiveKind kind,
                      const model::BoundingBox& bbox, std::uint64_t emission_order,
                      std::uint32_t page) {
  // The element is constructed in place and then filled; hints stay default-empty.
  model::Primitive& primitive = primitives.emplace_back();
  primitive.kind = std::move(kind);
  primitive.bbox = bbox;
  primitive.emission_order = emission_order;
  primitive.page = page;
  primitive.geometry =
      model::GeometryProvenance{model::ValueOrigin::Observed, model::GeometrySpace::PhysicalPage};
}

}  // namespace

// Sizes can arrive negative (the box is taken as origin plus signed size), so the magnitudes
// decide the class.
std::optional<PdfPathItem> classify_path_record(const engine::PathRecord& path) {
  const auto x = static_cast<float>(path.box.x);
  const auto y = static_cast<float>(path.box.y);
  const auto width = static_cast<float>(path.box.width);
  const auto height = static_cast<float>(path.box.height);
  float w = std::fabs(width);
  float h = std::fabs(height);
  // A NaN side takes the other side's value; if both are NaN, long_side is NaN and the negated
  // test below rejects it.
  if (std::isnan(w))
    w = h;
  if (std::isnan(h))
    h = w;
  const float long_side = std::max(w, h);
  const float short_side = std::min(w, h);
  // Written as a negation so that NaN also returns nothing.
  if (!(long_side >= kMinLongSide))
    return std::nullopt;
  // Example: 100 x 5 has short side 5 (not under 2), but 5/100 = 0.05 < 0.1, so it is a line of
  // width max(1, 5, 0.5) = 5. 100 x 20 gives 0.2 and becomes a rectangle. The 0.001 floor guards
  // the division.
  if (short_side < kMaxLineShortSide || short_side / std::max(long_side, 0.001f) < kMaxLineAspect) {
    const float line_width =
        max_ignoring_nan(max_ignoring_nan(path.line_width, short_side), kMinLineWidth);
    // The endpoints use the signed width and height, so the line runs corner to corner of the box
    // in the drawn direction.
    return LineItem{x,          y,          x + width,
                    y + height, line_width, path.stroke ? to_rgb8(*path.stroke) : kBlack};
  }
  // The rectangle keeps the raw line width; the fill stays optional, but a missing stroke becomes
  // black.
  return RectItem{x,
                  y,
                  w,
                  h,
                  path.line_width,
                  to_rgb8(path.fill),
                  path.stroke ? to_rgb8(*path.stroke) : kBlack};
}

// Order is preserved; records rejected by classification are skipped without a trace.
std::vector<PdfPathItem> paths_to_path_items(std::span<const engine::PathRecord> paths) {
  std::vector<PdfPathItem> items;
  items.reserve(paths.size());
  for (const engine::PathRecord& path : paths) {
    if (std::optional<PdfPathItem> item = classify_path_record(path))
      items.push_back(*item);
  }
  return items;
}

// No defaults are applied: an absent stroke stays absent, unlike in classify_path_record.
PdfPathItem rectangle_item(const engine::Drawing& rectangle) {
  return RectItem{static_cast<float>(rectangle.box.x),
                  static_cast<float>(rectangle.box.y),
                  static_cast<float>(rectangle.box.width),
                  static_cast<float>(rectangle.box.height),
                  rectangle.line_width,
                  to_rgb8(rectangle.fill),
                  to_rgb8(rectangle.stroke)};
}

PdfPathItem line_item(const engine::Drawing& line) {
  const auto x = static_cast<float>(line.box.x);
  const auto y = static_cast<float>(line.box.y);
  return LineItem{x,
                  y,
                  x + static_cast<float>(line.box.width),
                  y + static_cast<float>(line.box.height),
                  line.line_width,
                  line.stroke ? to_rgb8(*line.stroke) : kBlack};
}

// Only rectangles and lines are filtered, and each is tested against the original kept paths only.
// Two overlapping extras therefore both survive, as does an extra line that crosses an accepted
// extra rectangle.
std::vector<PdfPathItem> merge_path_items(std::vector<PdfPathItem> kept,
                                          std::vector<PdfPathItem> rectangles,
                                          std::vector<PdfPathItem> lines) {
  // Nothing to filter: kept is returned unchanged.
  if (rectangles.empty() && lines.empty())
    return kept;
  std::vector<PdfPathItem> merged;
  merged.reserve(kept.size() + rectangles.size() + lines.size());
  // Nothing can cover anything, so every rectangle and then every line is kept.
  if (kept.empty()) {
    merged.insert(merged.end(), rectangles.begin(), rectangles.end());
    merged.insert(merged.end(), lines.begin(), lines.end());
    return merged;
  }
  std::vector<Envelope> kept_boxes;
  kept_boxes.reserve(kept.size());
  for (const PdfPathItem& item : kept)
    kept_boxes.push_back(envelope_of(item));
  // kept_boxes outlives the index because both live until this function returns.
  const KeptIndex index(kept_boxes);
  // kept is moved only after its envelopes are copied; the index holds boxes and positions, not
  // the items.
  merged = std::move(kept);
  for (std::vector<PdfPathItem>* extra : {&rectangles, &lines}) {
    for (PdfPathItem& item : *extra) {
      if (!index.is_covered(envelope_of(item)))
        merged.push_back(std::move(item));
    }
  }
  return merged;
}

void paths_to_primitives(std::span<const PdfPathItem> items, const model::PageDimensions& dims,
                         std::uint32_t page, std::uint64_t& emission_order,
                         std::vector<model::Primitive>& primitives) {
  // Flooring the divisor at 1 avoids division by zero for degenerate pages. On a 612 pt page a
  // 6.12 pt width becomes 0.01.
  const float width_divisor = dims.effective_width > 1.0f ? dims.effective_width : 1.0f;
  for (const PdfPathItem& item : items) {
    if (const auto* line = std::get_if<LineItem>(&item)) {
      model::PrimitiveKind::Line out;
      out.start = dims.normalize_point(true, line->x0, line->y0);
      out.end = dims.normalize_point(true, line->x1, line->y1);
      out.width = line->width / width_divisor;
      out.color = opaque(line->color);
      // Each side of the box is at least the line's width, so a horizontal line gets a box as tall
      // as its stroke instead of zero height.
      const model::BoundingBox bbox{std::min(out.start.x, out.end.x),
                                    std::min(out.start.y, out.end.y),
                                    std::max(out.width, std::fabs(out.end.x - out.start.x)),
                                    std::max(out.width, std::fabs(out.end.y - out.start.y))};
      append_primitive(primitives, model::PrimitiveKind(out), bbox, emission_order++, page);
      continue;
    }
    const auto& rect = std::get<RectItem>(item);
    model::PrimitiveKind::Rectangle out;
    out.stroke_width = rect.stroke_width / width_divisor;
    if (rect.fill)
      out.fill = opaque(*rect.fill);
    if (rect.stroke)
      out.stroke = opaque(*rect.stroke);
    // The rectangle keeps its stored signed size; normalize_bbox receives it unchanged.
    const model::BoundingBox bbox =
        dims.normalize_bbox(true, rect.x, rect.y, rect.width, rect.height);
    append_primitive(primitives, model::PrimitiveKind(out), bbox, emission_order++, page);
  }
}

}  // namespace kivo::formats::pdf::decode::paths
