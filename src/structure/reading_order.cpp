#include "structure/reading_order.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>
#include <utility>

#include "structure/layout/line_band.hpp"
#include "structure/layout/page_columns.hpp"

namespace kivo::structure {
namespace {

// Position keys compare as IEEE numbers (-0 equals +0, no tolerance), except that NaN sorts after every
// number so that the comparison stays a strict weak order (an "incomparable = equal" rule would not be
// transitive and is undefined behaviour for std::stable_sort).
bool key_less(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan)
    return !a_nan && b_nan;
  return a < b;
}

bool key_greater(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan)
    return !a_nan && b_nan;
  return a > b;
}

// Top to bottom, then left to right (right to left with rtl).
bool position_less(const model::BoundingBox& a, const model::BoundingBox& b, bool rtl) {
  if (key_less(a.y, b.y))
    return true;
  if (key_less(b.y, a.y))
    return false;
  return rtl ? key_greater(a.x, b.x) : key_less(a.x, b.x);
}

// Stable sort of positions into `primitives` by position order. Sorting positions instead of the
// primitives moves each primitive once (in apply_order) instead of O(n log n) times.
void sort_positions(std::vector<std::size_t>& positions,
                    const std::vector<model::Primitive>& primitives, bool rtl) {
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
    return position_less(primitives[a].bbox, primitives[b].bbox, rtl);
  });
}

// Rearranges `primitives` so that the k-th element is the one formerly at order[k] (a permutation).
void apply_order(std::vector<model::Primitive>& primitives, const std::vector<std::size_t>& order) {
  std::vector<model::Primitive> reordered;
  reordered.reserve(primitives.size());
  for (std::size_t position : order)
    reordered.push_back(std::move(primitives[position]));
  primitives = std::move(reordered);
}

// Items overlapping a line by more than this share of the smaller height sit on that line ...
constexpr float kSameLineOverlap = 0.5f;
// ... unless one is more than this many times as tall as the other (a drop cap, a figure).
constexpr float kMaxLineHeightRatio = 2.5f;

// The text's size in points; 0 for any other primitive.
float text_size(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  return text != nullptr ? text->font_size : 0.0f;
}

bool finite_box(const model::BoundingBox& box) {
  return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
         std::isfinite(box.height);
}

// True when the box sits on the line spanning [top, bottom] whose first item is `height` tall.
bool on_line(const model::BoundingBox& box, float top, float bottom, float height) {
  if (!(box.height > 0.0f) || !(height > 0.0f) || box.height > kMaxLineHeightRatio * height ||
      height > kMaxLineHeightRatio * box.height) {
    return false;
  }
  const float overlap = std::fmin(box.y + box.height, bottom) - std::fmax(box.y, top);
  return overlap > kSameLineOverlap * std::fmin(box.height, height);
}

// Items of a line looked at, at most, for one on which a piece sits ...
constexpr std::size_t kMaxLineItemsScanned = 32;

// ... true when the box's middle lies within one of the line's items (`line`, the nearest last) set
// in about its height: a subscript on a line opened by a tall bracket, too small for the bracket
// (the line's first item) but not for the word it goes with.
bool sits_on_item(const model::BoundingBox& box, std::span<const std::size_t> line,
                  const std::vector<model::Primitive>& primitives) {
  const float middle = box.y + box.height / 2.0f;
  const std::size_t scanned = std::min(line.size(), kMaxLineItemsScanned);
  return std::any_of(line.end() - static_cast<std::ptrdiff_t>(scanned), line.end(),
                     [&](std::size_t position) {
                       const model::BoundingBox& item = primitives[position].bbox;
                       return primitives[position].text() != nullptr &&
                              item.height <= kMaxLineHeightRatio * box.height &&
                              box.height <= kMaxLineHeightRatio * item.height &&
                              item.y <= middle && middle <= item.y + item.height;
                     });
}

// Position order with a line tolerance: top to bottom, and text items that share a line left to
// right (right to left with rtl), whatever their heights. Other primitives keep their own place.
// `positions` already top to bottom when `sorted`.
void sort_in_lines(std::vector<std::size_t>& positions,
                   const std::vector<model::Primitive>& primitives, bool rtl, bool sorted) {
  if (!sorted)
    sort_positions(positions, primitives, false);
  std::vector<layout::BandPiece> pieces;
  pieces.reserve(positions.size());
  for (std::size_t position : positions) {
    if (primitives[position].text() != nullptr)
      pieces.push_back(layout::BandPiece{primitives[position].bbox.height,
                                         text_size(primitives[position])});
  }
  layout::LineBand band{layout::TallPieces(std::move(pieces))};
  auto line_start = positions.begin();
  float height = 0.0f;
  bool text_line = false;
  auto close_line = [&](auto end) {
    std::stable_sort(line_start, end, [&](std::size_t a, std::size_t b) {
      return rtl ? key_greater(primitives[a].bbox.x, primitives[b].bbox.x)
                 : key_less(primitives[a].bbox.x, primitives[b].bbox.x);
    });
  };
  for (auto it = positions.begin(); it != positions.end(); ++it) {
    const model::Primitive& primitive = primitives[*it];
    const model::BoundingBox& box = primitive.bbox;
    const bool is_text = primitive.text() != nullptr && finite_box(box);
    if (it != positions.begin() && text_line && is_text &&
        (on_line(box, band.top(), band.bottom(), height) ||
         (height > kMaxLineHeightRatio * box.height &&
          sits_on_item(box, std::span<const std::size_t>(line_start, it), primitives)))) {
      band.add(box, text_size(primitive));
      continue;
    }
    close_line(it);
    line_start = it;
    band.start(box, text_size(primitive));
    height = box.height;
    text_line = is_text;
  }
  close_line(positions.end());
}

// The block's text in the search's top-to-bottom order merged with its other primitives sorted by
// position; ties go to the text.
std::vector<std::size_t> merge_block(std::span<const std::size_t> text,
                                     std::vector<std::size_t>& others,
                                     const std::vector<model::Primitive>& primitives) {
  sort_positions(others, primitives, false);
  std::vector<std::size_t> merged;
  merged.reserve(text.size() + others.size());
  std::merge(text.begin(), text.end(), others.begin(), others.end(), std::back_inserter(merged),
             [&](std::size_t a, std::size_t b) {
               return key_less(primitives[a].bbox.y, primitives[b].bbox.y);
             });
  return merged;
}

// Reads the page block by block (layout::PageColumns: bands from the top, columns left to right, or
// right to left with rtl), each block in line order. Primitives without a finite box come last, in
// position order. Without columns the page is one block. Returns the order applied: the k-th
// primitive now is the one formerly at order[k].
std::vector<std::size_t> order_by_columns(std::vector<model::Primitive>& primitives, bool rtl,
                                          const layout::PageColumns* columns) {
  if (primitives.size() < 2)
    return std::vector<std::size_t>(primitives.size(), 0);
  std::vector<std::size_t> unplaced;
  std::vector<std::size_t> order;
  order.reserve(primitives.size());
  if (columns == nullptr) {
    std::vector<std::size_t> block;
    for (std::size_t idx = 0; idx < primitives.size(); ++idx)
      (finite_box(primitives[idx].bbox) ? block : unplaced).push_back(idx);
    sort_in_lines(block, primitives, rtl, false);
    order = std::move(block);
  } else {
    std::vector<bool> is_text(primitives.size(), false);
    for (std::size_t block_idx = 0; block_idx < columns->block_count(); ++block_idx) {
      for (std::size_t idx : columns->block_text(block_idx))
        is_text[idx] = true;
    }
    std::vector<std::vector<std::size_t>> others(columns->block_count());
    for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
      if (is_text[idx])
        continue;
      (finite_box(primitives[idx].bbox) ? others[columns->block_of()[idx]] : unplaced)
          .push_back(idx);
    }
    for (std::size_t block_idx = 0; block_idx < columns->block_count(); ++block_idx) {
      std::vector<std::size_t> block =
          merge_block(columns->block_text(block_idx), others[block_idx], primitives);
      sort_in_lines(block, primitives, rtl, true);
      order.insert(order.end(), block.begin(), block.end());
    }
  }
  sort_positions(unplaced, primitives, rtl);
  order.insert(order.end(), unplaced.begin(), unplaced.end());
  apply_order(primitives, order);
  return order;
}

}  // namespace

void TaggedOrderResolver::reorder(std::vector<model::Primitive>& /*primitives*/) const {}

void SimpleResolver::reorder(std::vector<model::Primitive>& primitives) const {
  const bool found_here =
      columns_ && columns_->block_of().size() == primitives.size() && columns_->block_count() == 1;
  order_by_columns(primitives, rtl_, found_here ? &*columns_ : nullptr);
}

void ColumnAwareResolver::reorder(std::vector<model::Primitive>& primitives) const {
  reorder_with_columns(primitives);
}

layout::PageColumns ColumnAwareResolver::reorder_with_columns(
    std::vector<model::Primitive>& primitives) const {
  if (columns_ && columns_->block_of().size() == primitives.size())
    return columns_->permuted(order_by_columns(primitives, rtl_, &*columns_));
  const layout::PageColumns columns = layout::PageColumns::find(primitives, min_column_gap_, rtl_);
  return columns.permuted(order_by_columns(primitives, rtl_, &columns));
}

float hint_coverage(std::span<const model::Primitive> primitives) {
  std::size_t content = 0;
  std::size_t hinted_content = 0;
  std::size_t hinted = 0;
  for (const model::Primitive& primitive : primitives) {
    const bool hints = !primitive.hints.empty();
    hinted += hints ? 1 : 0;
    if (primitive.kind.is<model::primitive_kind::Text>() ||
        primitive.kind.is<model::primitive_kind::Image>()) {
      ++content;
      hinted_content += hints ? 1 : 0;
    }
  }
  if (content == 0)
    return static_cast<float>(hinted) / static_cast<float>(primitives.size());
  return static_cast<float>(hinted_content) / static_cast<float>(content);
}

namespace {

// True when the reader laid the whole page on a sheet's grid: it emits a sheet in reading order
// already (each table's cells together, then the cells beside it), which reading by position would
// interleave row by row.
bool laid_on_grid(std::span<const model::Primitive> primitives) {
  return std::all_of(primitives.begin(), primitives.end(), [](const model::Primitive& primitive) {
    return primitive.geometry.space == model::GeometrySpace::LogicalGrid;
  });
}

}  // namespace

std::unique_ptr<ReadingOrderResolver> select_resolver(std::span<const model::Primitive> primitives,
                                                      float hint_coverage_threshold,
                                                      float min_column_gap) {
  if (primitives.empty())
    return std::make_unique<TaggedOrderResolver>();
  std::size_t ltr = 0;
  std::size_t rtl = 0;
  for (const model::Primitive& primitive : primitives) {
    if (const auto* text = primitive.kind.get_if<model::primitive_kind::Text>()) {
      if (text->direction == model::TextDirection::Ltr)
        ++ltr;
      // Vertical writing takes no side: a page of it is read turned, its columns lying as level
      // lines from the top, and a column set down a page read upright says nothing of its lines.
      if (text->direction == model::TextDirection::Rtl)
        ++rtl;
    }
  }
  if (hint_coverage_threshold <= hint_coverage(primitives) || laid_on_grid(primitives))
    return std::make_unique<TaggedOrderResolver>();
  const bool right_to_left = rtl > ltr;
  layout::PageColumns columns =
      layout::PageColumns::find(primitives, min_column_gap, right_to_left);
  if (!columns.has_columns())
    return std::make_unique<SimpleResolver>(right_to_left, std::move(columns));
  return std::make_unique<ColumnAwareResolver>(min_column_gap, right_to_left, std::move(columns));
}

}  // namespace kivo::structure
