#include "structure/detectors/table/side_by_side.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>

#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::side_by_side {
namespace {

// A column is of labels (or of figures) when more than this share of its body texts are.
constexpr float kKindShare = 0.5f;
// Tables side by side stand at least this far apart (page fractions) in every row.
constexpr float kMinTableGap = 0.04f;
// The columns of tables of one layout end within this distance (page fractions) of each other,
// measured from each table's labels.
constexpr float kLayoutTolerance = 0.015f;

enum class Kind { Mixed, Labels, Figures };

struct Placed {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t colspan = 1;
};

std::optional<Placed> placed(const DetectedHint& detected) {
  if (const auto* cell = detected.hint.kind.get_if<model::HintKind::TableCell>())
    return Placed{cell->row, cell->col, std::max<std::uint32_t>(1, cell->colspan)};
  if (const auto* header = detected.hint.kind.get_if<model::HintKind::TableHeader>())
    return Placed{0, header->col, 1};
  return std::nullopt;
}

// Per column: its body texts counted by kind, their extent in each row, and whether a text of a
// column to its left spans it.
struct Column {
  std::size_t body = 0;
  std::size_t labels = 0;
  std::size_t figures = 0;
  bool spanned_into = false;
  std::map<std::uint32_t, std::pair<float, float>> extents;  // row: left, right
  Kind kind() const {
    const auto share = [&](std::size_t count) {
      return static_cast<float>(count) > kKindShare * static_cast<float>(body);
    };
    if (body == 0)
      return Kind::Mixed;
    if (share(labels))
      return Kind::Labels;
    return share(figures) ? Kind::Figures : Kind::Mixed;
  }
};

using Extents = std::map<std::uint32_t, std::pair<float, float>>;  // row: left, right

void widen(Extents& extents, std::uint32_t row, const model::BoundingBox& box) {
  const auto [extent, fresh] = extents.emplace(row, std::make_pair(box.x, box.x + box.width));
  if (!fresh) {
    extent->second.first = std::fmin(extent->second.first, box.x);
    extent->second.second = std::fmax(extent->second.second, box.x + box.width);
  }
}

// The narrowest white between the texts of `left` and `right` over the rows holding both;
// infinite when no row does.
float white_between(const Extents& left, const Extents& right) {
  float narrowest = std::numeric_limits<float>::infinity();
  for (const auto& [row, extent] : right) {
    const auto found = left.find(row);
    if (found != left.end())
      narrowest = std::fmin(narrowest, extent.first - found->second.second);
  }
  return narrowest;
}

// The left and right end of a column's texts over all its rows.
std::pair<float, float> extent_of(const Extents& extents) {
  float left = std::numeric_limits<float>::infinity();
  float right = -std::numeric_limits<float>::infinity();
  for (const auto& [row, extent] : extents) {
    left = std::fmin(left, extent.first);
    right = std::fmax(right, extent.second);
  }
  return {left, right};
}

// Which of `columns` (by rank) a header text stands over: the one whose body texts its extent
// overlaps most, else the nearest.
std::size_t over(const std::vector<Column>& found, std::span<const std::size_t> columns,
                 const model::BoundingBox& box) {
  std::size_t best = 0;
  float best_score = -std::numeric_limits<float>::infinity();
  for (std::size_t rank = 0; rank < columns.size(); ++rank) {
    const auto [left, right] = extent_of(found[columns[rank]].extents);
    // The overlap, negative for the distance apart.
    const float score = std::fmin(right, box.x + box.width) - std::fmax(left, box.x);
    if (score > best_score) {
      best = rank;
      best_score = score;
    }
  }
  return best;
}

}  // namespace

std::vector<Part> split(std::span<const DetectedHint> hints,
                        std::span<const model::Primitive> primitives, std::span<const float> xs) {
  if (xs.size() < 5)
    return {};
  const std::size_t columns = xs.size() - 1;
  std::vector<Column> found(columns);
  struct Head {
    std::size_t primitive_index = 0;
    std::uint32_t row = 0;
    model::BoundingBox box;
    bool label = false;
    bool figure = false;
  };
  std::vector<Head> heads;  // the texts of the first row
  for (const DetectedHint& detected : hints) {
    const std::optional<Placed> at = placed(detected);
    if (!at || at->col >= columns || detected.primitive_index >= primitives.size())
      continue;
    const model::Primitive& primitive = primitives[detected.primitive_index];
    const bool label = wrapped::holds_letter(primitive);
    const bool figure = !label && wrapped::holds_digit(primitive);
    if (at->row == 0) {
      heads.push_back({detected.primitive_index, at->row, primitive.bbox, label, figure});
      continue;
    }
    Column& column = found[at->col];
    ++column.body;
    column.labels += label ? 1 : 0;
    column.figures += figure ? 1 : 0;
    widen(column.extents, at->row, primitive.bbox);
    for (std::uint32_t spanned = at->col + 1; spanned < at->col + at->colspan && spanned < columns;
         ++spanned) {
      found[spanned].spanned_into = true;
    }
  }
  // The columns holding body text; a table starts at each column of labels after one of figures.
  std::vector<std::size_t> filled;
  for (std::size_t col = 0; col < columns; ++col) {
    if (found[col].body > 0)
      filled.push_back(col);
  }
  if (filled.empty())
    return {};
  std::vector<std::size_t> starts{filled.front()};
  std::vector<std::size_t> widths{1};  // filled columns of each part
  for (std::size_t idx = 1; idx < filled.size(); ++idx) {
    const Column& column = found[filled[idx]];
    if (column.kind() == Kind::Labels && found[filled[idx - 1]].kind() == Kind::Figures &&
        !column.spanned_into) {
      starts.push_back(filled[idx]);
      widths.push_back(1);
    } else {
      ++widths.back();
    }
  }
  if (starts.size() < 2 || widths.front() < 2 ||
      std::any_of(widths.begin(), widths.end(), [&](std::size_t w) { return w != widths.front(); }))
    return {};
  // Every part has the shape of the first: a column of labels, then columns of figures.
  std::vector<Extents> parts(starts.size());
  std::size_t part = 0;
  for (std::size_t idx = 0; idx < filled.size(); ++idx) {
    const std::size_t col = filled[idx];
    const Column& column = found[col];
    const bool first = part + 1 < starts.size() && col == starts[part + 1];
    if (first)
      ++part;
    const bool leads = col == starts[part];
    if (column.kind() != (leads ? Kind::Labels : Kind::Figures) ||
        (!leads && column.spanned_into)) {
      return {};
    }
    for (const auto& [row, extent] : column.extents) {
      widen(parts[part], row,
            model::BoundingBox{extent.first, 0.0f, extent.second - extent.first, 0.0f});
    }
  }
  starts.front() = 0;  // the first table takes any empty columns left of its labels
  // Each part has a header of its own: first-row labels, no figure, none reaching over the left
  // edge of a part.
  std::vector<bool> headed(starts.size(), false);
  std::sort(heads.begin(), heads.end(),
            [](const Head& a, const Head& b) { return a.primitive_index < b.primitive_index; });
  heads.erase(std::unique(heads.begin(), heads.end(),
                          [](const Head& a, const Head& b) {
                            return a.primitive_index == b.primitive_index;
                          }),
              heads.end());
  std::vector<Part> out(starts.size());
  for (std::size_t col : filled) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), col);
    out[static_cast<std::size_t>(after - starts.begin()) - 1].columns.push_back(col);
  }
  for (const Head& head : heads) {
    if (head.figure)
      return {};
    const float left = head.box.x;
    for (std::size_t idx = 0; idx < starts.size(); ++idx) {
      const float edge = xs[starts[idx]];
      if (idx > 0 && left < edge && edge < left + head.box.width)
        return {};
      const float end = idx + 1 < starts.size() ? xs[starts[idx + 1]] : xs.back();
      if (edge <= left && left < end) {
        headed[idx] = headed[idx] || head.label;
        widen(parts[idx], head.row, head.box);
        out[idx].heads.push_back({head.primitive_index, over(found, out[idx].columns, head.box)});
      }
    }
  }
  if (std::find(headed.begin(), headed.end(), false) != headed.end())
    return {};
  // The tables repeat one layout: each column's texts end as far right of the table's labels in
  // each table (a wider table beside a narrower one is one table's further columns).
  std::vector<float> first_ends;
  for (std::size_t idx = 0; idx < out.size(); ++idx) {
    const float left = extent_of(found[out[idx].columns.front()].extents).first;
    for (std::size_t rank = 0; rank < out[idx].columns.size(); ++rank) {
      const float end = extent_of(found[out[idx].columns[rank]].extents).second - left;
      if (idx == 0) {
        first_ends.push_back(end);
      } else if (!(std::fabs(end - first_ends[rank]) <= kLayoutTolerance)) {
        return {};
      }
    }
  }
  // A clear white parts the tables in every row.
  for (std::size_t idx = 1; idx < parts.size(); ++idx) {
    const float white = white_between(parts[idx - 1], parts[idx]);
    if (!std::isfinite(white) || !(white >= kMinTableGap))
      return {};
  }
  return out;
}

}  // namespace kivo::structure::detectors::table::side_by_side
