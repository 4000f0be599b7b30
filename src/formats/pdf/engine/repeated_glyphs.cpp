// Glyphs painted again over themselves (capture_state.hpp: RepeatedGlyphs). Plain C++; no MuPDF
// call is made here.
#include <algorithm>
#include <cmath>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Grid cell of the index of run starts, in points.
constexpr double kCellPt = 2.0;
// The offset of a repeat: at most 0.3 of the glyph's advance (at least a tenth of an em), and at
// most 1 pt or, in larger type, a tenth of an em. Fake bold moves the second painting by a few
// hundredths of an em, a drop shadow by a few more; the next letter of a word stands a full
// advance on.
constexpr double kOffsetOfAdvance = 0.3;
constexpr double kOffsetPt = 1.0;
constexpr double kOffsetOfEm = 0.1;
// Beyond any type a page sets: keeps the cells searched around a glyph few.
constexpr double kMaxOffsetPt = 8.0;

std::uint64_t cell_key(char32_t ch, std::int64_t cell_x, std::int64_t cell_y) {
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 22) - 1;
  return (static_cast<std::uint64_t>(ch) << 44) |
         ((static_cast<std::uint64_t>(cell_x) & kMask) << 22) |
         (static_cast<std::uint64_t>(cell_y) & kMask);
}

double offset_limit(const TextChar& ch) {
  const double advance = std::max(static_cast<double>(ch.advance), 0.1 * ch.font_size);
  const double by_size = std::min(kMaxOffsetPt, std::max(kOffsetPt, kOffsetOfEm * ch.font_size));
  return std::min(by_size, kOffsetOfAdvance * advance);
}

// True when `later` is `earlier` painted again: the same character, size, angle and visibility,
// its origin within the offset limit.
bool repeats(const TextChar& earlier, const TextChar& later) {
  if (earlier.unicode != later.unicode || earlier.invisible != later.invisible ||
      std::fabs(earlier.font_size - later.font_size) > 0.1F * later.font_size ||
      std::fabs(earlier.rotation - later.rotation) > 1.0F)
    return false;
  const double limit = offset_limit(later);
  return std::fabs(earlier.origin_x - later.origin_x) <= limit &&
         std::fabs(earlier.origin_y - later.origin_y) <= limit;
}

}  // namespace

bool RepeatedGlyphs::check(std::span<const TextChar> chars, const TextChar& ch) {
  if (next_ < chars.size()) {
    if (repeats(chars[next_], ch)) {
      ++next_;
      return true;
    }
  }
  next_ = kNone;
  // A run starts here: the start of a repeat of an earlier run, or a run start to remember. The
  // cells searched are those within the glyph's offset limit: four for text up to 10 pt.
  const double limit = offset_limit(ch);
  const double lo_x = std::floor((ch.origin_x - limit) / kCellPt);
  const double lo_y = std::floor((ch.origin_y - limit) / kCellPt);
  const double hi_x = std::floor((ch.origin_x + limit) / kCellPt);
  const double hi_y = std::floor((ch.origin_y + limit) / kCellPt);
  constexpr double kFarCell = 1e12;  // beyond any page; also keeps the casts below defined
  if (!(std::fabs(lo_x) < kFarCell) || !(std::fabs(lo_y) < kFarCell) ||
      !(std::fabs(hi_x) < kFarCell) || !(std::fabs(hi_y) < kFarCell))
    return false;
  const auto cell_x = static_cast<std::int64_t>(lo_x);
  const auto cell_y = static_cast<std::int64_t>(lo_y);
  const auto cells_x = static_cast<std::int64_t>(hi_x) - cell_x;
  const auto cells_y = static_cast<std::int64_t>(hi_y) - cell_y;
  for (std::int64_t dx = 0; dx <= cells_x; ++dx) {
    for (std::int64_t dy = 0; dy <= cells_y; ++dy) {
      const auto found = run_starts_.find(cell_key(ch.unicode, cell_x + dx, cell_y + dy));
      if (found != run_starts_.end() && found->second < chars.size() &&
          repeats(chars[found->second], ch)) {
        next_ = found->second + 1;
        return true;
      }
    }
  }
  const auto own_x = static_cast<std::int64_t>(std::floor(ch.origin_x / kCellPt));
  const auto own_y = static_cast<std::int64_t>(std::floor(ch.origin_y / kCellPt));
  run_starts_[cell_key(ch.unicode, own_x, own_y)] = static_cast<std::uint32_t>(chars.size());
  return false;
}

}  // namespace kivo::formats::pdf::engine::detail
