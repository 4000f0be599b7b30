#include "formats/pdf/pages/text/turned_runs.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kivo::formats::pdf::pages::text::turned_runs {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
// A baseline more than this many degrees off upright is turned; below it is the slight skew of a
// scanned page, which the line clustering corrects on its own.
constexpr float kUprightToleranceDeg = 1.0F;
// A character within this many degrees of a quarter turn reads in that quarter; further off, it is
// diagonal (a stamp, a slanted heading) and says nothing of how the page is read.
constexpr float kQuarterToleranceDeg = 20.0F;
// Two characters belong to one run when their angles differ by at most this much.
constexpr float kSameAngleDeg = 0.5F;
// Along the baseline, from where the previous character left the pen, in ems: a word gap may be
// wide, a step back (kerning, a mark) is short.
constexpr double kMaxGapEm = 1.5;
constexpr double kMaxBackEm = 0.5;
// Across the baseline, in ems.
constexpr double kMaxShiftEm = 0.25;
// Of the font size: a shift across the baseline smaller than this is rounding, not a raised or
// lowered glyph.
constexpr double kOnBaselineEm = 0.05;
// Of the font size: the flat box's extent below and above the baseline.
constexpr double kBelowEm = 0.2;
constexpr double kAboveEm = 0.8;

// The angle reduced into (-180, 180].
float signed_angle(float degrees) {
  float angle = std::fmod(degrees, 360.0F);
  if (angle > 180.0F)
    angle -= 360.0F;
  else if (angle <= -180.0F)
    angle += 360.0F;
  return angle;
}

bool is_upright(float rotation) {
  // The common case is decided without reducing the angle.
  return (rotation >= -kUprightToleranceDeg && rotation <= kUprightToleranceDeg) ||
         !(std::fabs(signed_angle(rotation)) > kUprightToleranceDeg);
}

bool is_turned(const engine::TextChar& ch) {
  return !is_upright(ch.rotation);
}

// The baseline direction of each quarter turn; the direction across it is 90 degrees further.
struct Axes {
  double dir_x;
  double dir_y;
};
constexpr Axes kQuarterAxes[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};

bool is_blank(char32_t ch) {
  return ch <= 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0xA0;
}

// True when next continues the line of prev (both turned, content order).
bool continues_run(const engine::TextChar& prev, const engine::TextChar& next) {
  if (std::fabs(signed_angle(prev.rotation - next.rotation)) > kSameAngleDeg)
    return false;
  const double angle = static_cast<double>(prev.rotation) * kDegToRad;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  const double dx = next.origin_x - prev.origin_x;
  const double dy = next.origin_y - prev.origin_y;
  const double along = dx * dir_x + dy * dir_y - prev.advance;
  const double across = -dx * dir_y + dy * dir_x;
  const double em = std::max(static_cast<double>(prev.font_size), 1.0);
  return along <= kMaxGapEm * em && along >= -kMaxBackEm * em &&
         std::fabs(across) <= kMaxShiftEm * em;
}

// Where `to` lies from `from` on the turned axes of `from`: along its baseline and across it
// (positive above the baseline).
struct Offset {
  double along = 0.0;
  double across = 0.0;
};

Offset offset_between(const engine::TextChar& from, const engine::TextChar& to) {
  const double angle = static_cast<double>(from.rotation) * kDegToRad;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  const double dx = to.origin_x - from.origin_x;
  const double dy = to.origin_y - from.origin_y;
  return {dx * dir_x + dy * dir_y, -dx * dir_y + dy * dir_x};
}

// Of the font size: how far below the previous run's start the next one starts when it is the
// next line of one turned block (a box of several lines set at one angle).
constexpr double kMinLinePitchEm = 0.8;
constexpr double kMaxLinePitchEm = 2.0;
// Of the font size: how far two lines of one block may differ in size.
constexpr double kBlockSizeShare = 0.1;

// True when a run at this angle is set square to the page, within a degree: upright, a quarter or
// a half turn. Off the page's reading direction such runs are the turned heads of a table's narrow
// columns, a chart's axis titles or the level words of a page of vertical writing, whose lines
// each read where they start, in their cell, beside their axis or in their column.
bool square_to_page(float rotation) {
  const float angle = std::fabs(signed_angle(rotation));
  const float off_quarter = std::fabs(angle - 90.0F * std::round(angle / 90.0F));
  return off_quarter <= kUprightToleranceDeg;
}

// True when the run chars[first, last) is the line right below the run chars[prev_first,
// prev_last) in one turned block: at the same angle (not square to the page) and size, a line's
// pitch further down across the baseline, and overlapping it along the baseline.
bool continues_block(std::span<const engine::TextChar> chars, std::size_t prev_first,
                     std::size_t prev_last, std::size_t first, std::size_t last) {
  const engine::TextChar& above = chars[prev_first];
  const engine::TextChar& start = chars[first];
  const double em = std::max(static_cast<double>(above.font_size), 1.0);
  if (square_to_page(above.rotation) ||
      std::fabs(signed_angle(above.rotation - start.rotation)) > kSameAngleDeg ||
      std::fabs(static_cast<double>(above.font_size - start.font_size)) > kBlockSizeShare * em)
    return false;
  const Offset down = offset_between(above, start);
  if (!(-down.across >= kMinLinePitchEm * em && -down.across <= kMaxLinePitchEm * em))
    return false;
  const engine::TextChar& above_end = chars[prev_last - 1];
  const double above_length = offset_between(above, above_end).along +
                              std::max(static_cast<double>(above_end.advance), 0.0);
  const engine::TextChar& end = chars[last - 1];
  const double length =
      offset_between(start, end).along + std::max(static_cast<double>(end.advance), 0.0);
  return down.along < above_length && down.along + length > 0.0;
}

// Lays the run chars[first, last) flat along `quarter` about the origin of chars[pivot], the
// start of the turned block the run is a line of (the run's own start when it stands alone): the
// block's lines keep their places to each other, as they read turned back.
void lay_run_flat(std::span<const engine::TextChar> chars, std::size_t first, std::size_t last,
                  std::size_t pivot, std::uint32_t run, std::uint8_t quarter,
                  std::vector<FlatChar>& out) {
  const Axes axes = kQuarterAxes[quarter & 3U];
  const engine::TextChar& start = chars[first];
  const engine::TextChar& origin = chars[pivot];
  const Offset from_pivot = pivot == first ? Offset{} : offset_between(origin, start);
  for (std::size_t idx = first; idx < last; ++idx) {
    const engine::TextChar& ch = chars[idx];
    const Offset own = offset_between(start, ch);
    double across = own.across;
    const double em = static_cast<double>(ch.font_size);
    if (std::fabs(across) < kOnBaselineEm * em)
      across = 0.0;  // rounding of the turn: the run's characters share one baseline exactly
    const double along = own.along + from_pivot.along;
    across += from_pivot.across;
    FlatChar& flat = out[idx];
    flat.run = run;
    flat.origin_x = origin.origin_x + along * axes.dir_x - across * axes.dir_y;
    flat.origin_y = origin.origin_y + along * axes.dir_y + across * axes.dir_x;
    // The advance along the direction, from kBelowEm under the baseline to kAboveEm over it.
    const double advance = std::max(static_cast<double>(ch.advance), 0.0);
    const double depth = (kBelowEm + kAboveEm) * em;
    switch (quarter & 3U) {
      case 0:
        flat.box = engine::Box{flat.origin_x, flat.origin_y - kBelowEm * em, advance, depth};
        break;
      case 1:
        flat.box = engine::Box{flat.origin_x - kAboveEm * em, flat.origin_y, depth, advance};
        break;
      case 2:
        flat.box =
            engine::Box{flat.origin_x - advance, flat.origin_y - kAboveEm * em, advance, depth};
        break;
      default:
        flat.box =
            engine::Box{flat.origin_x - kBelowEm * em, flat.origin_y - advance, depth, advance};
        break;
    }
  }
}

// Where the text read along a quarter lies: the extent of its boxes along the reading direction,
// and how far down (across the lines, in reading order) its lowest box reaches.
struct TextExtent {
  double along_min = HUGE_VAL;
  double along_max = -HUGE_VAL;
  double down_min = HUGE_VAL;
  double down_max = -HUGE_VAL;
  bool empty() const { return !(along_min <= along_max); }
};

// The extent of a box projected on the reading axes of `axes`: along it, and down across it.
void add_box(TextExtent& extent, const engine::Box& box, const Axes& axes) {
  const double xs[2] = {box.x, box.x + box.width};
  const double ys[2] = {box.y, box.y + box.height};
  for (const double x : xs) {
    for (const double y : ys) {
      const double along = x * axes.dir_x + y * axes.dir_y;
      const double down = x * axes.dir_y - y * axes.dir_x;
      extent.along_min = std::min(extent.along_min, along);
      extent.along_max = std::max(extent.along_max, along);
      extent.down_min = std::min(extent.down_min, down);
      extent.down_max = std::max(extent.down_max, down);
    }
  }
}

// A run at least this long, set at a quarter turn to the page's reading direction and lying wholly
// beside the page's text across that direction (an identifier printed up the margin, as preprint
// servers stamp papers), is a margin note; an axis title or a turned label is shorter, a stamp
// across the page is diagonal.
constexpr std::size_t kMarginNoteChars = 20;
// Of the note's font size: how far below the page's lowest text a margin note is laid.
constexpr double kMarginNoteGapEm = 1.5;

// Moves the flat run out[first, last) so that its start stands at `along` and `down` on the
// reading axes.
void move_run(std::size_t first, std::size_t last, const Axes& axes, double along, double down,
              std::vector<FlatChar>& out) {
  const FlatChar start = out[first];
  const double start_along = start.origin_x * axes.dir_x + start.origin_y * axes.dir_y;
  const double start_down = start.origin_x * axes.dir_y - start.origin_y * axes.dir_x;
  const double shift_along = along - start_along;
  const double shift_down = down - start_down;
  // Along and down in user space: along is (dir_x, dir_y), down is (dir_y, -dir_x).
  const double dx = shift_along * axes.dir_x + shift_down * axes.dir_y;
  const double dy = shift_along * axes.dir_y - shift_down * axes.dir_x;
  for (std::size_t idx = first; idx < last; ++idx) {
    FlatChar& flat = out[idx];
    flat.origin_x += dx;
    flat.origin_y += dy;
    flat.box.x += dx;
    flat.box.y += dy;
  }
}

// Moves the flat run chars[first, last) of a margin note below the page's text, starting at its
// left edge (in reading order), so that it reads as a line of its own after the page's text
// instead of across its lines and columns.
void move_below(std::span<const engine::TextChar> chars, std::size_t first, std::size_t last,
                const Axes& axes, const TextExtent& text, std::vector<FlatChar>& out) {
  const double em = std::max(static_cast<double>(chars[first].font_size), 1.0);
  move_run(first, last, axes, text.along_min, text.down_max + kMarginNoteGapEm * em, out);
}

// Of the first run's font size: how far above the page's first line the runs set before its
// lines are laid (their baseline), and the widest gap left between two of them.
constexpr double kHeadGapEm = 1.0;
constexpr double kHeadRunGapEm = 1.0;

// A run [first, last) of the characters.
struct Run {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Lays the runs that stand in the margin where the page's lines start (a header across the top
// of a page of vertical writing) on one line ahead of the page's first line, from where the
// page's text starts, in the order they stand in along their own baseline; the gaps between them
// are kept up to kHeadRunGapEm, so that the line is no longer than their text.
void move_ahead(std::span<const engine::TextChar> chars, std::vector<Run> runs, const Axes& axes,
                const TextExtent& text, std::vector<FlatChar>& out) {
  if (runs.empty())
    return;
  const engine::TextChar& lead = chars[runs.front().first];
  const double angle = static_cast<double>(lead.rotation) * kDegToRad;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  const auto own_along = [&](const engine::TextChar& ch) {
    return ch.origin_x * dir_x + ch.origin_y * dir_y;
  };
  std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
    return own_along(chars[a.first]) < own_along(chars[b.first]);
  });
  const double em = std::max(static_cast<double>(lead.font_size), 1.0);
  const double down = text.down_min - kHeadGapEm * em;
  double along = text.along_min;
  for (std::size_t run_idx = 0; run_idx < runs.size(); ++run_idx) {
    const Run& run = runs[run_idx];
    move_run(run.first, run.last, axes, along, down, out);
    TextExtent flat;
    for (std::size_t pos = run.first; pos < run.last; ++pos)
      add_box(flat, out[pos].box, axes);
    if (run_idx + 1 == runs.size())
      break;
    const engine::TextChar& end = chars[run.last - 1];
    const double gap = own_along(chars[runs[run_idx + 1].first]) - own_along(end) -
                       std::max(static_cast<double>(end.advance), 0.0);
    along = flat.along_max + std::clamp(gap, 0.0, kHeadRunGapEm * em);
  }
}

// Of the extent of the page's lines across them: the least the runs of the margin before the
// lines must cover together to be laid ahead of them; and, in ems of their font, the most they
// may reach beyond the lines. A header stands over the columns of the page; the labels turned up
// the margin of a drawing's frame run far beyond the few lines of its title block.
constexpr double kHeadMinShare = 0.5;
constexpr double kHeadOverhangEm = 2.0;

bool stands_over_the_lines(std::span<const engine::TextChar> chars, std::span<const Run> runs,
                           const Axes& axes, const TextExtent& text) {
  TextExtent covered;
  double em = 1.0;
  for (const Run& run : runs) {
    for (std::size_t pos = run.first; pos < run.last; ++pos) {
      add_box(covered, chars[pos].box, axes);
      em = std::max(em, static_cast<double>(chars[pos].font_size));
    }
  }
  return covered.down_max - covered.down_min >= kHeadMinShare * (text.down_max - text.down_min) &&
         covered.down_min >= text.down_min - kHeadOverhangEm * em &&
         covered.down_max <= text.down_max + kHeadOverhangEm * em;
}

// Lays flat along `quarter` every run of characters for which `off` holds; margin notes go below
// the page's text.
template <typename Off>
std::vector<FlatChar> lay_runs_flat(std::span<const engine::TextChar> chars, std::uint8_t quarter,
                                    Off off) {
  const Axes axes = kQuarterAxes[quarter & 3U];
  // The extent of the page's text, measured when a run long enough to be a margin note comes.
  std::optional<TextExtent> page_text;
  const auto text_extent = [&]() -> const TextExtent& {
    if (!page_text) {
      page_text.emplace();
      for (const engine::TextChar& ch : chars) {
        if (!off(ch) && !is_blank(ch.unicode))
          add_box(*page_text, ch.box, axes);
      }
    }
    return *page_text;
  };
  std::vector<FlatChar> out(chars.size());
  std::vector<Run> ahead;  // runs of the margin before the lines, laid ahead of the first line
  std::uint32_t runs = 0;
  std::optional<Run> previous;  // the run laid flat last
  std::size_t pivot = 0;        // the start of the turned block it is a line of
  std::size_t idx = 0;
  while (idx < chars.size()) {
    if (!off(chars[idx])) {
      ++idx;
      continue;
    }
    std::size_t last = idx + 1;
    while (last < chars.size() && off(chars[last]) && continues_run(chars[last - 1], chars[last]))
      ++last;
    if (!previous || !continues_block(chars, previous->first, previous->last, idx, last))
      pivot = idx;
    previous = Run{idx, last};
    lay_run_flat(chars, idx, last, pivot, ++runs, quarter, out);
    const float across =
        std::fabs(signed_angle(chars[idx].rotation - 90.0F * static_cast<float>(quarter & 3U)));
    if (std::fabs(across - 90.0F) <= kQuarterToleranceDeg && !text_extent().empty()) {
      const TextExtent& text = text_extent();
      TextExtent run;
      for (std::size_t pos = idx; pos < last; ++pos)
        add_box(run, chars[pos].box, axes);
      const bool before = run.along_max < text.along_min;
      if (last - idx >= kMarginNoteChars) {
        if (before || run.along_min > text.along_max)
          move_below(chars, idx, last, axes, text, out);
      } else if (before) {
        // Laid flat where it starts, a run of the margin before the lines reaches into them.
        TextExtent flat;
        for (std::size_t pos = idx; pos < last; ++pos)
          add_box(flat, out[pos].box, axes);
        if (flat.along_max > text.along_min)
          ahead.push_back({idx, last});
      }
    }
    idx = last;
  }
  if (!ahead.empty() && stands_over_the_lines(chars, ahead, axes, text_extent()))
    move_ahead(chars, std::move(ahead), axes, text_extent(), out);
  return out;
}

}  // namespace

std::vector<FlatChar> lay_flat(std::span<const engine::TextChar> chars) {
  if (std::none_of(chars.begin(), chars.end(), is_turned))
    return {};  // most pages
  std::size_t turned = 0;
  std::size_t counted = 0;
  for (const engine::TextChar& ch : chars) {
    if (is_blank(ch.unicode))
      continue;
    ++counted;
    turned += is_turned(ch) ? 1 : 0;
  }
  if (turned == 0 || 2 * turned > counted)
    return {};
  return lay_runs_flat(chars, 0, is_turned);
}

std::uint8_t reading_quarter(std::span<const engine::TextChar> chars) {
  std::size_t votes[4] = {0, 0, 0, 0};
  for (const engine::TextChar& ch : chars) {
    if (is_blank(ch.unicode))
      continue;
    if (ch.rotation >= -kUprightToleranceDeg && ch.rotation <= kUprightToleranceDeg) {
      ++votes[0];
      continue;
    }
    float angle = signed_angle(ch.rotation);
    if (!std::isfinite(angle))
      continue;
    if (angle < 0.0F)
      angle += 360.0F;
    const float nearest = std::round(angle / 90.0F);
    if (std::fabs(angle - nearest * 90.0F) <= kQuarterToleranceDeg)
      ++votes[static_cast<std::size_t>(nearest) & 3U];
  }
  std::uint8_t best = 0;
  for (std::uint8_t quarter = 1; quarter < 4; ++quarter) {
    if (votes[quarter] > votes[best])
      best = quarter;
  }
  return best;
}

std::vector<FlatChar> lay_flat_along(std::span<const engine::TextChar> chars,
                                     std::uint8_t quarter) {
  const float reference = 90.0F * static_cast<float>(quarter & 3U);
  const auto off = [reference](const engine::TextChar& ch) {
    return !is_upright(ch.rotation - reference);
  };
  if (std::none_of(chars.begin(), chars.end(), off))
    return {};
  return lay_runs_flat(chars, quarter, off);
}

}  // namespace kivo::formats::pdf::pages::text::turned_runs
