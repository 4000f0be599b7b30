#include "formats/pdf/pages/text_slant.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kivo::formats::pdf::pages::text_slant {
namespace {

// Within this many degrees of level a glyph stands upright; others are left as they are.
constexpr float kUprightDeg = 1.0F;
// Two characters share a baseline when their origins differ across it by less than this (points).
constexpr double kSameBaseline = 0.01;
// Neighbouring pieces of one line: the next starts at most this many ems past the end of the one
// before, and its baseline lies within kMaxStepEm of that one's.
constexpr double kMaxPieceGapEm = 3.0;
constexpr double kMaxStepEm = 0.3;
// A slope is measured over at least this many ems along the line.
constexpr double kMinRunEm = 2.0;
// Slopes measured at least, the least slope that is a slant (about a fifth of a degree) and the
// most (about six degrees; steeper is no scan's skew), and the share of measures on the slant's
// side that it takes.
constexpr std::size_t kMinMeasures = 8;
constexpr double kMinSlope = 0.004;
constexpr double kMaxSlope = 0.1;
constexpr double kAgreeingShare = 0.75;

bool is_upright(const engine::TextChar& ch) {
  return ch.rotation >= -kUprightDeg && ch.rotation <= kUprightDeg;
}

bool is_blank(char32_t ch) {
  return ch <= 0x20 || ch == 0xA0;
}

struct Piece {
  const engine::TextChar* first = nullptr;
  const engine::TextChar* last = nullptr;
  // A space stands between two of its glyphs: several words set on one level baseline, as a page
  // set level sets its lines (an OCR layer over a skewed scan sets each word on its own).
  bool words = false;
};

// The stretches of upright characters on one baseline, in content order.
std::vector<Piece> level_pieces(const std::vector<engine::TextChar>& chars) {
  std::vector<Piece> pieces;
  bool blank_after_last = false;  // a blank was drawn since the open piece's last glyph
  for (const engine::TextChar& ch : chars) {
    if (!is_upright(ch))
      continue;
    if (is_blank(ch.unicode)) {
      blank_after_last = true;
      continue;
    }
    if (!pieces.empty()) {
      Piece& open = pieces.back();
      if (std::fabs(ch.origin_y - open.last->origin_y) < kSameBaseline &&
          ch.origin_x >= open.last->origin_x && ch.font_size == open.last->font_size) {
        open.last = &ch;
        open.words = open.words || blank_after_last;
        blank_after_last = false;
        continue;
      }
    }
    pieces.push_back({&ch, &ch});
    blank_after_last = false;
  }
  return pieces;
}

}  // namespace

double text_slope(const engine::PageContent& content) {
  const std::vector<Piece> pieces = level_pieces(content.chars);
  // Measured from the first piece of each line to every later piece of it: the further apart, the
  // less a word's own unevenness counts.
  std::vector<double> slopes;
  const Piece* line_start = pieces.empty() ? nullptr : &pieces.front();
  for (std::size_t idx = 1; idx < pieces.size(); ++idx) {
    const Piece& before = pieces[idx - 1];
    const Piece& after = pieces[idx];
    const double em = std::max(static_cast<double>(before.last->font_size), 1.0);
    const double end = before.last->origin_x + before.last->advance;
    const double gap = after.first->origin_x - end;
    const double step = after.first->origin_y - before.last->origin_y;
    // Pieces of several words are lines set level: the step from one to the next piece on its
    // baseline's height (the line of the next column, set a little higher or lower) is no slant.
    if (before.words || after.words ||
        !(std::fabs(after.first->font_size - before.last->font_size) <= 0.5F && gap > -0.5 * em &&
          gap <= kMaxPieceGapEm * em && std::fabs(step) <= kMaxStepEm * em)) {
      line_start = &after;
      continue;
    }
    const double run = after.first->origin_x - line_start->first->origin_x;
    if (run > kMinRunEm * em)
      slopes.push_back((after.first->origin_y - line_start->first->origin_y) / run);
  }
  if (slopes.size() < kMinMeasures)
    return 0.0;
  std::vector<double> sorted = slopes;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  if (!(std::fabs(median) >= kMinSlope && std::fabs(median) <= kMaxSlope))
    return 0.0;
  // The measures on the slant's side, within half of it: level pieces of ordinary text measure 0.
  const auto agreeing = std::count_if(slopes.begin(), slopes.end(), [median](double slope) {
    return std::fabs(slope - median) <= 0.5 * std::fabs(median);
  });
  if (static_cast<double>(agreeing) < kAgreeingShare * static_cast<double>(slopes.size()))
    return 0.0;
  return median;
}

void level_text(engine::PageContent& content, const model::PageDimensions& dims, double slope) {
  if (slope == 0.0)
    return;
  const double middle = static_cast<double>(dims.crop_box.x) + 0.5 * dims.crop_box.width;
  for (engine::TextChar& ch : content.chars) {
    if (!is_upright(ch))
      continue;
    const double shift = -slope * (ch.origin_x - middle);
    ch.origin_y += shift;
    ch.box.y += shift;
  }
  for (engine::TextSpan& span : content.spans) {
    const std::span<const engine::TextChar> chars = content.chars_of(span);
    if (chars.empty())
      continue;
    double x0 = chars.front().box.x;
    double y0 = chars.front().box.y;
    double x1 = x0 + chars.front().box.width;
    double y1 = y0 + chars.front().box.height;
    for (const engine::TextChar& ch : chars) {
      x0 = std::min(x0, ch.box.x);
      y0 = std::min(y0, ch.box.y);
      x1 = std::max(x1, ch.box.x + ch.box.width);
      y1 = std::max(y1, ch.box.y + ch.box.height);
    }
    span.box = {x0, y0, x1 - x0, y1 - y0};
  }
}

}  // namespace kivo::formats::pdf::pages::text_slant
