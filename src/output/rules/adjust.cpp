#include "output/rules/adjust.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kivo::output::rules::adjust {
namespace {

constexpr float kEndReach =
    0.501f;  // rows; how far a vertical end may lie from a horizontal rule it follows

struct Noted {
  float y = 0.0f;
  std::size_t row = 0;
};

bool is_free(std::size_t row, const TextRowMap& text_rows) {
  return !text_rows.contains(row);
}

// The row a horizontal rule on a text row moves to, or nothing when it is dropped.
std::optional<std::size_t> moved_row(const GridRule::Horizontal& h, float text_pos,
                                     const TextRowMap& text_rows, std::size_t rows) {
  const bool has_up = h.row > 0;
  const bool has_down = h.row + 1 < rows;
  const auto try_up = [&]() -> std::optional<std::size_t> {
    if (has_up && is_free(h.row - 1, text_rows))
      return h.row - 1;
    return std::nullopt;
  };
  const auto try_down = [&]() -> std::optional<std::size_t> {
    if (has_down && is_free(h.row + 1, text_rows))
      return h.row + 1;
    return std::nullopt;
  };
  if (h.y < text_pos) {
    if (auto r = try_up())
      return r;
    return try_down();
  }
  if (h.y > text_pos) {
    if (auto r = try_down())
      return r;
    return try_up();
  }
  return std::nullopt;  // exactly at the text, or NaN
}

// The horizontal rules kept, ordered by position (ties in the order noted), so that the rules
// within reach of a vertical end are found by two binary searches rather than a pass over all of
// them for every end. A rule at a NaN position is never within reach and is left out.
class NotedIndex {
 public:
  explicit NotedIndex(const std::vector<Noted>& noted) {
    by_y_.reserve(noted.size());
    for (std::size_t order = 0; order < noted.size(); ++order) {
      if (!std::isnan(noted[order].y))
        by_y_.push_back({noted[order].y, noted[order].row, order});
    }
    std::sort(by_y_.begin(), by_y_.end(), [](const Entry& a, const Entry& b) {
      return a.y < b.y || (a.y == b.y && a.order < b.order);
    });
  }

  // The row of the first rule noted within kEndReach of `y`, as the distance |rule - y| is
  // computed in float; the rules it holds for are one stretch of the ordering.
  std::optional<std::size_t> first_within_reach(float y) const {
    const auto first = std::partition_point(by_y_.begin(), by_y_.end(),
                                            [y](const Entry& e) { return e.y - y <= -kEndReach; });
    const auto last = std::partition_point(first, by_y_.end(),
                                           [y](const Entry& e) { return e.y - y < kEndReach; });
    std::optional<std::size_t> row;
    std::size_t best = 0;
    for (auto at = first; at != last; ++at) {
      if (!row || at->order < best) {
        row = at->row;
        best = at->order;
      }
    }
    return row;
  }

 private:
  struct Entry {
    float y;
    std::size_t row;
    std::size_t order;
  };
  std::vector<Entry> by_y_;
};

void follow_ends(GridRule::Vertical& v, const NotedIndex& noted) {
  if (const std::optional<std::size_t> row = noted.first_within_reach(v.y_top))
    v.row_start = *row;
  if (const std::optional<std::size_t> row = noted.first_within_reach(v.y_bottom))
    v.row_end = *row;
}

}  // namespace

std::vector<GridRule> adjust_rules(std::vector<GridRule> rules, const TextRowMap& text_rows,
                                   std::size_t rows) {
  std::vector<GridRule> kept;
  kept.reserve(rules.size());
  std::vector<Noted> noted;
  for (GridRule& rule : rules) {
    auto* h = std::get_if<GridRule::Horizontal>(&rule.rule);
    if (h == nullptr) {
      kept.push_back(std::move(rule));
      continue;
    }
    if (const auto text = text_rows.find(h->row); text != text_rows.end()) {
      const auto row = moved_row(*h, text->second, text_rows, rows);
      if (!row)
        continue;
      h->row = *row;
    }
    noted.push_back({h->y, h->row});
    kept.push_back(std::move(rule));
  }
  const NotedIndex index(noted);
  std::vector<GridRule> out;
  out.reserve(kept.size());
  for (GridRule& rule : kept) {
    if (auto* v = std::get_if<GridRule::Vertical>(&rule.rule)) {
      follow_ends(*v, index);
      if (v->row_start >= v->row_end)
        continue;
    }
    out.push_back(std::move(rule));
  }
  return out;
}

}  // namespace kivo::output::rules::adjust
