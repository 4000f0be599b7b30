#include "formats/pdf/engine/covered_text.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kivo::formats::pdf::engine::detail {
namespace {

double centre_x(const TextChar& ch) {
  return ch.box.x + ch.box.width / 2.0;
}
double centre_y(const TextChar& ch) {
  return ch.box.y + ch.box.height / 2.0;
}

// Whether `next`, captured right after `prev`, continues its string: the same font and size on
// the same baseline, starting about where `prev` ends.
bool same_string(const TextChar& prev, const TextChar& next) {
  const double reach = 0.5 * std::max(prev.font_size, 0.1F);
  return next.font == prev.font && next.font_size == prev.font_size &&
         std::fabs(next.origin_y - prev.origin_y) <= 0.01 * reach &&
         std::fabs(next.origin_x - (prev.origin_x + prev.advance)) <= reach;
}

// Characters looked at per character of the page, at most, before the covers look through an
// index of the characters rather than at all of those drawn before them.
constexpr std::size_t kScanShare = 8;

}  // namespace

std::vector<std::size_t> covered_chars(std::span<const TextChar> chars,
                                       std::span<const Cover> covers) {
  std::vector<std::size_t> hidden;
  const bool any = std::any_of(covers.begin(), covers.end(),
                               [](const Cover& cover) { return cover.chars_before > 0; });
  if (!any)
    return hidden;
  std::vector<bool> is_hidden(chars.size(), false);
  const auto hide_under = [&](const Cover& cover, std::size_t idx) {
    const TextChar& ch = chars[idx];
    const double x = centre_x(ch);
    const double y = centre_y(ch);
    if (idx < cover.chars_before && !ch.invisible && x >= cover.box.x &&
        x <= cover.box.x + cover.box.width && y >= cover.box.y &&
        y <= cover.box.y + cover.box.height)
      is_hidden[idx] = true;
  };
  // A few covers look at the characters drawn before each of them; many, at the characters of
  // their own band only, found through the characters sorted by the height of their centres.
  std::size_t scans = 0;
  for (const Cover& cover : covers)
    scans += std::min(cover.chars_before, chars.size());
  if (scans <= kScanShare * chars.size()) {
    for (const Cover& cover : covers) {
      for (std::size_t idx = 0; idx < std::min(cover.chars_before, chars.size()); ++idx)
        hide_under(cover, idx);
    }
  } else {
    std::vector<std::size_t> by_y(chars.size());
    std::iota(by_y.begin(), by_y.end(), std::size_t{0});
    std::sort(by_y.begin(), by_y.end(), [&](std::size_t a, std::size_t b) {
      return centre_y(chars[a]) < centre_y(chars[b]);
    });
    for (const Cover& cover : covers) {
      if (cover.chars_before == 0)
        continue;
      auto it =
          std::lower_bound(by_y.begin(), by_y.end(), cover.box.y,
                           [&](std::size_t idx, double y) { return centre_y(chars[idx]) < y; });
      for (; it != by_y.end() && centre_y(chars[*it]) <= cover.box.y + cover.box.height; ++it)
        hide_under(cover, *it);
    }
  }
  // A string is hidden whole or not at all: one whose glyphs a fill covers only in part (a word
  // cut by the edge of a box drawn over it) still shows the rest, and is read as drawn. White
  // space alone shows nothing either way: it stays, to part the words around it.
  std::size_t first = 0;
  while (first < chars.size()) {
    std::size_t end = first + 1;
    while (end < chars.size() && same_string(chars[end - 1], chars[end]))
      ++end;
    const bool whole =
        std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(first),
                    chars.begin() + static_cast<std::ptrdiff_t>(end), [&](const TextChar& ch) {
                      const auto idx = static_cast<std::size_t>(&ch - chars.data());
                      return is_hidden[idx] || ch.unicode == U' ';
                    });
    const bool blank = std::all_of(chars.begin() + static_cast<std::ptrdiff_t>(first),
                                   chars.begin() + static_cast<std::ptrdiff_t>(end),
                                   [](const TextChar& ch) { return ch.unicode == U' '; });
    for (std::size_t idx = first; idx < end; ++idx) {
      if (whole && !blank && is_hidden[idx])
        hidden.push_back(idx);
    }
    first = end;
  }
  return hidden;
}

void drop_chars(std::vector<TextChar>& chars, std::span<const std::size_t> hidden,
                std::vector<ActualTextRun>& runs) {
  if (hidden.empty())
    return;
  // kept_before[idx]: the characters kept among the first idx.
  std::vector<std::size_t> kept_before(chars.size() + 1, 0);
  std::size_t next_hidden = 0;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const bool drop = next_hidden < hidden.size() && hidden[next_hidden] == idx;
    next_hidden += drop ? 1 : 0;
    kept_before[idx + 1] = kept_before[idx] + (drop ? 0 : 1);
  }
  for (ActualTextRun& run : runs) {
    const std::size_t first = std::min(run.first_char, chars.size());
    const std::size_t end = std::min(run.first_char + run.char_count, chars.size());
    run.first_char = kept_before[first];
    run.char_count = kept_before[end] - kept_before[first];
  }
  std::size_t out = 0;
  next_hidden = 0;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    if (next_hidden < hidden.size() && hidden[next_hidden] == idx) {
      ++next_hidden;
      continue;
    }
    chars[out++] = chars[idx];
  }
  chars.resize(out);
}

}  // namespace kivo::formats::pdf::engine::detail
