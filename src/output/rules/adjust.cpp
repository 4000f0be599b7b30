#include "output/rules/adjust.hpp"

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

void follow_ends(GridRule::Vertical& v, const std::vector<Noted>& noted) {
  for (const Noted& n : noted) {
    if (std::fabs(n.y - v.y_top) < kEndReach) {
      v.row_start = n.row;
      break;
    }
  }
  for (const Noted& n : noted) {
    if (std::fabs(n.y - v.y_bottom) < kEndReach) {
      v.row_end = n.row;
      break;
    }
  }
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
  std::vector<GridRule> out;
  out.reserve(kept.size());
  for (GridRule& rule : kept) {
    if (auto* v = std::get_if<GridRule::Vertical>(&rule.rule)) {
      follow_ends(*v, noted);
      if (v->row_start >= v->row_end)
        continue;
    }
    out.push_back(std::move(rule));
  }
  return out;
}

}  // namespace kivo::output::rules::adjust
