#include "structure/detectors/table/repeated_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "model/unicode_text.hpp"
#include "structure/detectors/table/lattice/detect.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::repeated_layout {
namespace {

// Words a column head holds at most; longer texts are lines of running text.
constexpr std::size_t kMaxHeadWords = 5;

// A row's texts left to right, with their left edges, and whether all of them are heads: words
// (letters, no digit), at most kMaxHeadWords of them.
struct HeadRow {
  std::vector<std::string_view> texts;
  std::vector<float> lefts;
  bool words = true;
};

HeadRow head_row_of(std::span<const std::size_t> texts,
                    std::span<const model::Primitive> primitives) {
  std::vector<std::size_t> indices(texts.begin(), texts.end());
  std::stable_sort(indices.begin(), indices.end(), [&](std::size_t lhs, std::size_t rhs) {
    return primitives[lhs].bbox.x < primitives[rhs].bbox.x;
  });
  HeadRow head;
  for (const std::size_t idx : indices) {
    const model::Primitive& primitive = primitives[idx];
    head.texts.push_back(model::trim(primitive.text()->content));
    head.lefts.push_back(primitive.bbox.x);
    const std::string_view text = head.texts.back();
    const auto words = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == ' '; }) + 1);
    head.words = head.words && wrapped::holds_letter(primitive) &&
                 !wrapped::holds_digit(primitive) && words <= kMaxHeadWords;
  }
  return head;
}

// A table's text as its cell hint places it.
struct PlacedText {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  bool one_column = true;
  std::size_t primitive_index = 0;
};

// Rows at the top of a table its head row may stand in, under a running head and a caption.
constexpr std::uint32_t kHeadSearchRows = 3;
// Rows a table has under its head row for its layout to be recorded.
constexpr std::uint32_t kRowsUnderHead = 2;

// The page row just above a row group, when it may be a head row set off from its table by a
// blank line: at most kHeadRowPitches of the group's row pitches above its first row, and none of
// its texts a cell of a table found already.
std::optional<float> head_above(std::span<const float> group, std::span<const float> page_rows,
                                std::span<const DetectedHint> found,
                                std::span<const stream::TextAnchor> anchors, float rt) {
  constexpr float kHeadRowPitches = 3.0f;
  const auto after =
      std::lower_bound(page_rows.begin(), page_rows.end(), group.front() - rt / 2.0f);
  if (group.size() < 2 || after == page_rows.begin())
    return std::nullopt;
  const float above = *(after - 1);
  std::vector<float> pitches;
  for (std::size_t row = 0; row + 1 < group.size(); ++row)
    pitches.push_back(group[row + 1] - group[row]);
  std::nth_element(pitches.begin(),
                   pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2),
                   pitches.end());
  if (!(group.front() - above <= kHeadRowPitches * pitches[pitches.size() / 2]))
    return std::nullopt;
  for (const stream::TextAnchor& anchor : anchors) {
    if (std::fabs(anchor.y - above) <= rt &&
        std::any_of(found.begin(), found.end(), [&](const DetectedHint& hint) {
          return hint.primitive_index == anchor.primitive_index;
        })) {
      return std::nullopt;
    }
  }
  return above;
}

// Records the layout of one table: its first row among the top kHeadSearchRows that is two texts
// or more in two columns or more, all words, with kRowsUnderHead rows under it.
void remember_table(TableLayouts& layouts, std::span<const PlacedText> texts,
                    std::span<const model::Primitive> primitives, float tolerance) {
  std::uint32_t rows = 0;
  for (const PlacedText& text : texts)
    rows = std::max(rows, text.row + 1);
  for (std::uint32_t head_row = 0; head_row < kHeadSearchRows && head_row + kRowsUnderHead < rows;
       ++head_row) {
    std::vector<std::size_t> in_head;
    std::set<std::uint32_t> head_columns;
    for (const PlacedText& text : texts) {
      if (text.row == head_row) {
        in_head.push_back(text.primitive_index);
        head_columns.insert(text.col);
      }
    }
    const HeadRow head = head_row_of(in_head, primitives);
    if (!head.words || head.texts.size() < 2 || head_columns.size() < 2)
      continue;
    // Each column's left and right ends, from the texts from the head row down, and whether rows
    // under the head fill it.
    struct Column {
      float left = std::numeric_limits<float>::infinity();
      float right = -std::numeric_limits<float>::infinity();
      bool body = false;
    };
    std::vector<Column> columns;
    for (const PlacedText& text : texts) {
      if (text.row < head_row || !text.one_column)
        continue;
      if (text.col >= columns.size())
        columns.resize(text.col + 1);
      Column& column = columns[text.col];
      const auto& box = primitives[text.primitive_index].bbox;
      column.left = std::fmin(column.left, box.x);
      column.right = std::fmax(column.right, box.x + box.width);
      column.body = column.body || text.row > head_row;
    }
    if (columns.size() < 2 || std::any_of(columns.begin(), columns.end(), [](const Column& column) {
          return !(column.left <= column.right);
        })) {
      return;
    }
    // Each column's edge lies midway between the texts of the column before it and its own.
    TableLayout layout;
    float before = 0.0f;
    for (const Column& column : columns) {
      layout.body_columns.push_back(column.body);
      if (layout.columns.empty()) {
        layout.columns.push_back(column.left - tolerance);
      } else {
        layout.columns.push_back(before < column.left ? (before + column.left) / 2.0f
                                                      : column.left - tolerance / 2.0f);
      }
      before = std::fmax(before, column.right);
    }
    layout.columns.push_back(before + tolerance / 2.0f);
    layout.heads.assign(head.texts.begin(), head.texts.end());
    layout.head_lefts = head.lefts;
    layouts.add(std::move(layout), tolerance);
    return;
  }
}

}  // namespace

void remember(TableLayouts* layouts, std::span<const DetectedHint> hints,
              std::span<const model::Primitive> primitives, float tolerance) {
  if (layouts == nullptr)
    return;
  std::map<std::uint32_t, std::vector<PlacedText>> tables;
  for (const DetectedHint& detected : hints) {
    const auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>();
    if (cell != nullptr && detected.primitive_index < primitives.size() &&
        primitives[detected.primitive_index].text() != nullptr) {
      tables[detected.table].push_back(
          {cell->row, cell->col, cell->colspan == 1, detected.primitive_index});
    }
  }
  for (const auto& [number, texts] : tables)
    remember_table(*layouts, texts, primitives, tolerance);
}

std::vector<DetectedHint> continued_layout(
    const TableSettings& settings, const TableLayouts* layouts, std::span<const float> group,
    std::span<const float> page_rows, std::span<const DetectedHint> found,
    std::span<const stream::TextAnchor> anchors, std::span<const model::Primitive> primitives,
    float xt, float rt, float bottom) {
  if (layouts == nullptr || layouts->empty() || group.size() < settings.min_rows)
    return {};
  std::vector<float> rows(group.begin(), group.end());
  if (const std::optional<float> above = head_above(group, page_rows, found, anchors, rt))
    rows.insert(rows.begin(), *above);
  // Per row, its texts and the right end of the widest.
  std::vector<std::vector<std::size_t>> in_row(rows.size());
  std::vector<float> right_ends(rows.size(), -std::numeric_limits<float>::infinity());
  for (const stream::TextAnchor& anchor : anchors) {
    if (!(rows.front() - rt <= anchor.y && anchor.y <= rows.back() + rt) ||
        anchor.primitive_index >= primitives.size() ||
        primitives[anchor.primitive_index].text() == nullptr) {
      continue;
    }
    const auto after = std::lower_bound(rows.begin(), rows.end(), anchor.y);
    std::size_t row = static_cast<std::size_t>(after - rows.begin());
    if (row == rows.size() || (row > 0 && anchor.y - rows[row - 1] < *after - anchor.y))
      --row;
    if (!(std::fabs(anchor.y - rows[row]) <= rt))
      continue;
    in_row[row].push_back(anchor.primitive_index);
    right_ends[row] = std::fmax(right_ends[row], anchor.x + anchor.width);
  }
  for (std::size_t first = 0; first + settings.min_rows <= rows.size(); ++first) {
    const HeadRow head = head_row_of(in_row[first], primitives);
    const TableLayout* layout = head.words ? layouts->find(head.texts, head.lefts, xt) : nullptr;
    if (layout == nullptr)
      continue;
    // The table ends above a row with a text set out left of its columns, across one of their
    // edges or in a column only its head row fills (a note under the table, a page's footer).
    std::vector<float> xs = layout->columns;
    const auto in_columns = [&](std::size_t row) {
      return std::none_of(in_row[row].begin(), in_row[row].end(), [&](std::size_t idx) {
        const model::BoundingBox& box = primitives[idx].bbox;
        const auto after = std::upper_bound(xs.begin(), xs.end() - 1, box.x);
        if (after == xs.begin())
          return true;
        const auto col = static_cast<std::size_t>(after - xs.begin()) - 1;
        if (col < layout->body_columns.size() && !layout->body_columns[col])
          return true;
        return std::any_of(xs.begin() + 1, xs.end() - 1, [&](float edge) {
          return box.x < edge && box.x + box.width > edge + xt;
        });
      });
    };
    std::size_t end = first + 1;
    while (end < rows.size() && in_columns(end)) {
      xs.back() = std::fmax(xs.back(), right_ends[end] + xt / 2.0f);
      ++end;
    }
    if (end - first < settings.min_rows)
      return {};
    const std::vector<float> records = stream::record_rows(
        std::span<const float>(rows).subspan(first, end - first), anchors, xs, rt, primitives);
    std::vector<float> ys;
    for (const float row : records)
      ys.push_back(row - rt / 2.0f);
    if (end < rows.size()) {
      bottom = rows[end - 1] + rt / 2.0f;
      for (const stream::TextAnchor& anchor : anchors) {
        if (std::fabs(anchor.y - rows[end - 1]) <= rt)
          bottom = std::fmax(bottom, anchor.y + anchor.height);
      }
    }
    ys.push_back(bottom);
    return lattice::grid_to_hints(settings, xs, ys, primitives, settings.stream_confidence,
                                  lattice::GridHeader{1, {}});
  }
  return {};
}

}  // namespace kivo::structure::detectors::table::repeated_layout
