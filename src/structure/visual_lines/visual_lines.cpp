/*
 * Groups a page's text primitives into visual rows and places each run on a character grid.
 * PageMetrics::from_primitives takes the median width per character of the text runs, and
 * collect_vertical_barriers picks out tall, thin lines and rectangles. group_visual_lines sorts
 * the non-blank text by y, then x, and joins each run to a recent row it overlaps vertically by
 * more than half. It refuses the join when a barrier stands in the gap or the row lies in another
 * column block, then assigns grid columns and sorts rows by y. render_line turns a row back into
 * padded text from those columns, and every ordering goes through float_total_less, so NaN and
 * signed zeros get a fixed place.
 */
#include "structure/visual_lines/visual_lines.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::visual_lines {
namespace {

// Grid column of a quotient: nearest integer, halves away from zero; negative and NaN give 0.
std::size_t grid_column(float quotient) {
  return model::saturating_round<std::size_t>(quotient);
}

float bottom_of(const model::BoundingBox& box) {
  return box.y + box.height;
}
float right_of(const model::BoundingBox& box) {
  return box.x + box.width;
}

// Ties on y fall back to x; under the total order, -0 sorts before +0 and NaN after every number,
// as the odd-coordinates test shows.
bool y_then_x_less(const model::BoundingBox& a, const model::BoundingBox& b) {
  if (model::float_total_less(a.y, b.y))
    return true;
  if (model::float_total_less(b.y, a.y))
    return false;
  return model::float_total_less(a.x, b.x);
}

// Points into the caller's span and into the Text content, so it is valid only while
// group_visual_lines runs; primitive_index is the position in that span, used for
// primitive_indices and the column-block lookup.
struct Candidate {
  std::size_t primitive_index = 0;
  const model::Primitive* primitive = nullptr;  // borrowed from the caller's span
  const std::string* text = nullptr;
};

// Barriers sorted by x (total order), for range queries on x.
class BarrierIndex {
 public:
  // Sorting by x lets separates binary-search past every barrier at or left of `left`.
  explicit BarrierIndex(std::vector<VerticalBarrier> barriers) : barriers_(std::move(barriers)) {
    std::stable_sort(barriers_.begin(), barriers_.end(),
                     [](const VerticalBarrier& a, const VerticalBarrier& b) {
                       return model::float_total_less(a.x, b.x);
                     });
  }

  // True when a barrier lies strictly between `left` and `right` and spans `center_y` (inclusive).
  bool separates(float left, float right, float center_y) const {
    // upper_bound skips barriers whose x is not greater than `left`, and the loop stops at the
    // first x that is not less than `right`, so only barriers inside the gap are tested.
    auto first = std::upper_bound(
        barriers_.begin(), barriers_.end(), left,
        [](float value, const VerticalBarrier& b) { return model::float_total_less(value, b.x); });
    for (auto it = first; it != barriers_.end() && model::float_total_less(it->x, right); ++it) {
      // Plain comparisons here, so a NaN centre or NaN barrier bounds never count as spanning.
      if (it->x > left && it->x < right && it->top <= center_y && center_y <= it->bottom)
        return true;
    }
    return false;
  }

 private:
  std::vector<VerticalBarrier> barriers_;
};

// The row p joins, searching back from the most recent row, or nothing.
// Rows of another column block (`row_keys` parallel to rows, when columns are known) are passed over.
std::optional<std::size_t> matching_row(const std::vector<VisualLine>& rows,
                                        const model::BoundingBox& box,
                                        const std::vector<std::size_t>* row_keys, std::size_t key) {
  // Walks rows from newest to oldest; candidates arrive sorted by y, so the newest rows are the
  // lowest and the likeliest match.
  for (std::size_t offset = rows.size(); offset > 0; --offset) {
    const std::size_t row_idx = offset - 1;
    const model::BoundingBox& row = rows[row_idx].bbox;
    // A row of another block is never joined, but it can still end the search once the box starts
    // more than two of its heights below its top.
    if (row_keys != nullptr && (*row_keys)[row_idx] != key) {
      if (box.y > row.y + 2.0f * row.height)
        return std::nullopt;
      continue;
    }
    const float smaller = std::min(box.height, row.height);
    float overlap = std::min(bottom_of(box), bottom_of(row)) - std::max(box.y, row.y);
    // Disjoint boxes give a negative overlap and NaN coordinates a NaN one; both become 0 and
    // cannot match.
    if (!(overlap > 0.0f))
      overlap = 0.0f;
    // Strictly more than half: heights 0.25 at y 0.25 and 0.375 overlap by 0.125, ratio exactly
    // 0.5, so they do not join; a zero smaller height never joins.
    if (smaller > 0.0f && overlap / smaller > 0.5f)
      return row_idx;
    // For a row at y 0.5 with height 0.02, a box starting below 0.54 stops the search, since older
    // rows lie higher still.
    if (box.y > row.y + 2.0f * row.height)
      return std::nullopt;
  }
  return std::nullopt;
}

// `right`: the right edge of the row's rightmost span (kept as the row grows, so a long row is not
// walked again for every span it takes).
bool barrier_refuses(const VisualLine& row, float right, const model::BoundingBox& box,
                     const BarrierIndex& barriers) {
  // Barriers matter only when there is a gap: a run starting at or left of the row's right edge
  // joins whatever barriers exist, and a NaN x also skips the test.
  if (!(right < box.x))
    return false;
  // The barrier must span the vertical centre of the row's current box.
  return barriers.separates(right, box.x, row.bbox.y + row.bbox.height / 2.0f);
}

// Spans are reordered by x here, while primitive_indices keep joining order.
void assign_columns(VisualLine& row, float char_width) {
  std::stable_sort(row.spans.begin(), row.spans.end(),
                   [](const AlignedSpan& a, const AlignedSpan& b) {
                     return model::float_total_less(a.bbox.x, b.bbox.x);
                   });
  std::size_t next = 0;
  for (AlignedSpan& span : row.spans) {
    // A run starts at its rounded x in character widths, but never before the previous run's end
    // plus one: with width 0.01, "abcde" at 0.10 takes column 10 and ends at 15, so "xy" at 0.13
    // moves to 16.
    span.column = std::max(grid_column(span.bbox.x / char_width), next);
    const std::size_t extent =
        std::max(grid_column(span.bbox.width / char_width), model::utf8_char_count(span.text));
    next = model::saturating_add(model::saturating_add(span.column, extent), 1);
  }
}

}  // namespace

// Only Text runs with at least one character and a positive width are sampled; NaN widths fail the
// test and drop out.
PageMetrics PageMetrics::from_primitives(std::span<const model::Primitive> primitives) {
  std::vector<float> samples;
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.kind.get_if<model::primitive_kind::Text>();
    if (text == nullptr)
      continue;
    const std::size_t chars = model::utf8_char_count(text->content);
    if (chars == 0 || !(primitive.bbox.width > 0.0f))
      continue;
    samples.push_back(primitive.bbox.width / static_cast<float>(chars));
  }
  PageMetrics metrics;
  // With no sample, char_width keeps its default value.
  if (samples.empty())
    return metrics;
  std::stable_sort(samples.begin(), samples.end(), model::FloatTotalLess{});
  // With an even count, this picks the upper middle: four samples give index 2.
  metrics.char_width = samples[samples.size() / 2];
  return metrics;
}

std::vector<VerticalBarrier> collect_vertical_barriers(
    std::span<const model::Primitive> primitives) {
  std::vector<VerticalBarrier> barriers;
  for (const model::Primitive& primitive : primitives) {
    if (!primitive.kind.is<model::primitive_kind::Line>() &&
        !primitive.kind.is<model::primitive_kind::Rectangle>()) {
      continue;
    }
    const model::BoundingBox& box = primitive.bbox;
    // Zero-width lines qualify; the barrier sits at the horizontal centre of the box and runs from
    // its top to its bottom.
    if (box.height > 0.02f && box.height > 3.0f * box.width) {
      barriers.push_back(VerticalBarrier{box.x + box.width / 2.0f, box.y, box.y + box.height});
    }
  }
  return barriers;
}

std::vector<VisualLine> group_visual_lines(std::span<const model::Primitive> primitives,
                                           const PageMetrics& metrics,
                                           const layout::PageColumns* columns) {
  std::vector<Candidate> candidates;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const auto* text = primitives[idx].kind.get_if<model::primitive_kind::Text>();
    // Runs whose content is_blank reports as blank, such as spaces, tabs and no-break spaces,
    // never reach any row.
    if (text != nullptr && !model::is_blank(text->content))
      candidates.push_back({idx, &primitives[idx], &text->content});
  }
  if (candidates.empty())
    return {};
  // Barriers come from every primitive on the page, not just the text runs.
  const BarrierIndex barriers(collect_vertical_barriers(primitives));
  // Stable, so runs with equal y and x keep their primitive order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     return y_then_x_less(a.primitive->bbox, b.primitive->bbox);
                   });

  std::vector<VisualLine> rows;
  std::vector<float> row_rights;      // parallel to rows
  std::vector<std::size_t> row_keys;  // blocks of the rows, parallel to rows, with columns
  // Block keys are used only when block_of has exactly one entry per primitive; otherwise
  // `columns` is ignored and every key is 0.
  const bool keyed = columns != nullptr && columns->block_of().size() == primitives.size();
  for (const Candidate& candidate : candidates) {
    const model::BoundingBox& box = candidate.primitive->bbox;
    AlignedSpan span{*candidate.text, 0, candidate.primitive_index, box};
    const std::size_t key = keyed ? columns->block_of()[candidate.primitive_index] : 0;
    const std::optional<std::size_t> row_idx =
        matching_row(rows, box, keyed ? &row_keys : nullptr, key);
    // When a barrier refuses the nearest match, a new row opens; older rows are not tried.
    if (row_idx && !barrier_refuses(rows[*row_idx], row_rights[*row_idx], box, barriers)) {
      VisualLine& row = rows[*row_idx];
      // Keeps the rightmost edge for barrier_refuses without walking the row's spans again.
      row_rights[*row_idx] = std::max(row_rights[*row_idx], right_of(box));
      row.bbox = model::box_union(row.bbox, box);
      row.spans.push_back(std::move(span));
      // primitive_indices record joining order, which differs from the x order that assign_columns
      // later gives the spans.
      row.primitive_indices.push_back(candidate.primitive_index);
    } else {
      VisualLine row;
      row.bbox = box;
      row.spans.push_back(std::move(span));
      row.primitive_indices.push_back(candidate.primitive_index);
      rows.push_back(std::move(row));
      // The stored right edge never goes below 0, even for a run lying at negative x.
      row_rights.push_back(std::max(0.0f, right_of(box)));
      if (keyed)
        row_keys.push_back(key);
    }
  }
  // Columns are assigned once per row, after every run has joined, so each row is sorted by x only
  // once.
  for (VisualLine& row : rows)
    assign_columns(row, metrics.char_width);
  // Rows are ordered by top y only; rows with equal y keep the order in which they opened.
  std::stable_sort(rows.begin(), rows.end(), [](const VisualLine& a, const VisualLine& b) {
    return model::float_total_less(a.bbox.y, b.bbox.y);
  });
  return rows;
}

std::string render_line(const VisualLine& line) {
  std::string out;
  std::size_t cursor = 0;
  for (const AlignedSpan& span : line.spans) {
    // Padding is added only when the cursor is behind the span's column, so an overlapping span is
    // appended directly.
    if (cursor < span.column)
      out.append(std::min(span.column - cursor, kMaxRenderPadding), ' ');
    out += span.text;
    // The cursor counts UTF-8 characters, not bytes: "été" advances it by 3.
    cursor = model::saturating_add(span.column, model::utf8_char_count(span.text));
  }
  // Shrinking to the size of trim_end's result drops trailing white space in place: "  ab" plus
  // two blanks plus "cd " becomes "  ab  cd".
  out.resize(model::trim_end(out).size());
  return out;
}

}  // namespace kivo::structure::visual_lines
