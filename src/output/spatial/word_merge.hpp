#pragma once
// The merge of adjacent placed records shared by both word twins (merge_cross_font_adjacent_placed). Internal to the
// layout renderers; callers use output::spatial::words or output::markdown::words.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "output/spatial/layout_math.hpp"

namespace kivo::output::spatial::word_merge {

// Record needs text, link, x, y, width, height, leading_space, trailing_space and, when kStyled, bold and italic.
// Records are sorted by y then x (stable, total order) and each is joined to the record before it when their gap is
// within 0.3 of the larger height, their y within half of it and their links the same; joined texts are separated by one space when a
// space flag says so, else by the column distance (at least one). columns is the grid width.
template <class Record, bool kStyled>
std::vector<Record> merge_adjacent(std::vector<Record> records, std::size_t columns) {
  namespace lm = layout_math;
  if (records.size() < 2)
    return records;
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    const std::int32_t ya = lm::total_order_key(a.y);
    const std::int32_t yb = lm::total_order_key(b.y);
    if (ya != yb)
      return ya < yb;
    return lm::total_order_key(a.x) < lm::total_order_key(b.x);
  });
  const float scale = std::max(static_cast<float>(columns > 0 ? columns - 1 : 0), 1.0f);
  const auto column = [scale](float v) { return lm::round_i64(v * scale); };
  // A gap wider than the grid never arises from in-frame geometry; the cap keeps hostile geometry from asking for
  // an unbounded run of spaces.
  const long double max_spaces = static_cast<long double>(std::max<std::size_t>(columns, 1));

  struct Entry {
    Record record;
    std::size_t span = 0;  // scalar values of the joined text, inserted spaces included
    std::size_t chars = 0;
    std::size_t bold_chars = 0;
    std::size_t italic_chars = 0;
  };
  std::vector<Entry> entries;
  entries.reserve(records.size());
  for (Record& w : records) {
    const std::size_t w_chars = lm::count_scalars(w.text);
    if (!entries.empty()) {
      Entry& p = entries.back();
      const float size = std::fmax(p.record.height, w.height);
      const float gap = w.x - (p.record.x + p.record.width);
      // Records of different links stay apart, so a link keeps to the words it covers.
      const bool adjacent = -0.3f * size <= gap && gap <= 0.3f * size &&
                            std::fabs(p.record.y - w.y) < 0.5f * size && p.record.link == w.link;
      if (adjacent) {
        std::size_t spaces = 1;
        if (!p.record.trailing_space && !w.leading_space) {
          const long double n =
              static_cast<long double>(column(w.x)) -
              (static_cast<long double>(column(p.record.x)) + static_cast<long double>(p.span));
          spaces = n < 1.0L ? 1 : static_cast<std::size_t>(std::min(n, max_spaces));
        }
        p.record.text.append(spaces, ' ');
        p.record.text += w.text;
        p.span += spaces + w_chars;
        p.record.width = w.x + w.width - p.record.x;
        p.record.height = std::fmax(p.record.height, w.height);
        p.record.trailing_space = w.trailing_space;
        if (!p.record.link)
          p.record.link = std::move(w.link);
        p.chars += w_chars;
        if constexpr (kStyled) {
          if (w.bold)
            p.bold_chars += w_chars;
          if (w.italic)
            p.italic_chars += w_chars;
          p.record.bold = p.chars <= 2 * p.bold_chars;
          p.record.italic = p.chars <= 2 * p.italic_chars;
        }
        continue;
      }
    }
    Entry entry{std::move(w), w_chars, w_chars, 0, 0};
    if constexpr (kStyled) {
      entry.bold_chars = entry.record.bold ? w_chars : 0;
      entry.italic_chars = entry.record.italic ? w_chars : 0;
    }
    entries.push_back(std::move(entry));
  }
  std::vector<Record> out;
  out.reserve(entries.size());
  for (Entry& e : entries)
    out.push_back(std::move(e.record));
  return out;
}

}  // namespace kivo::output::spatial::word_merge
