#include "output/spatial/word_runs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include <unicode/uchar.h>

#include "formats/pdf/engine/script_rules.hpp"
#include "formats/pdf/pages/text/word_gaps.hpp"
#include "model/unicode_text.hpp"
#include "output/spatial/layout_math.hpp"

namespace kivo::output::spatial::word_runs {
namespace {

namespace lm = layout_math;
namespace word_gaps = formats::pdf::pages::text::word_gaps;

constexpr float kNoGap = std::numeric_limits<float>::quiet_NaN();

constexpr float kSameLine = 0.5f;  // of the larger height: vertical tolerance of one line
constexpr float kMaxGap = 0.3f;    // of the run's height: horizontal gap tolerance inside a run
// Of the width the file gives a font's space: the widest gap between two glyphs of that font and
// size that still reads as a word space inside a run, where it exceeds kMaxGap (a producer that
// sets word spaces as gaps, a little wider than the space it does not draw).
constexpr float kSpaceGaps = 1.25f;
constexpr float kMinSize = 1.0f;  // floor of a character's size when spaces take a neighbour's font

// std::fmax for the per-character loops, written out so that it inlines: the same results, NaN
// operands included (the other operand wins).
float max_of(float a, float b) {
  return std::isnan(b) ? a : (a > b ? a : b);
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_bold_weight(std::uint16_t weight) {
  return weight == 600 || weight == 700 || weight == 800 || weight == 900;
}

// Rank of each font's cleaned name among the fonts the characters use (equal names share a rank),
// so the sort compares integers instead of texts.
std::vector<std::uint32_t> cleaned_name_ranks(std::span<const FontInfo> fonts) {
  std::vector<std::uint32_t> order(fonts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return fonts[a].cleaned < fonts[b].cleaned; });
  std::vector<std::uint32_t> rank(fonts.size() + 1,
                                  0);  // the extra slot ranks an out-of-table index (empty name)
  std::uint32_t next = 1;
  for (std::size_t pos = 0; pos < order.size(); ++pos) {
    if (pos > 0 && fonts[order[pos]].cleaned != fonts[order[pos - 1]].cleaned)
      ++next;
    rank[order[pos]] = fonts[order[pos]].cleaned.empty() ? 0 : next;
  }
  return rank;
}

// Sub- and superscripts: a glyph set at most kScriptSize of the size of the glyph drawn just before
// it, whose box overlaps that glyph's box and which starts where that glyph ends, belongs to that
// glyph's line (H2O, x0, 10 squared); so do the glyphs that continue it at its own size.
// The sizes and distances are those the tree's spans read scripts with (script_rules.hpp).
using formats::pdf::engine::script_rules::kMaxScriptChars;
using formats::pdf::engine::script_rules::kMinScriptSize;
using formats::pdf::engine::script_rules::kScriptReach;
using formats::pdf::engine::script_rules::kScriptShift;
using formats::pdf::engine::script_rules::kScriptSize;

bool starts_at_end_of(const PdfChar& base, const PdfChar& c, float em) {
  const float end = base.x + base.width;
  return c.x >= end - kScriptReach * em && c.x <= end + kScriptReach * em;
}

bool overlaps_vertically(const PdfChar& a, const PdfChar& b) {
  return a.y < b.y + b.height && b.y < a.y + a.height;
}

// Glyphs of one size whose boxes overlap by at least this share of the lower box stand on one
// baseline, whatever their fonts' boxes reach below it.
constexpr float kSharedHeight = 0.8f;

// True when the boxes of a and b overlap by most of the lower one's height: glyphs of two fonts on
// one baseline ("∗" and "+" raised after a name), whose boxes' bottoms differ by the fonts'
// descent.
bool shares_height(const PdfChar& a, const PdfChar& b) {
  const float overlap = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return overlap >= kSharedHeight * std::min(a.height, b.height);
}

// The baseline of c less that of p, from their boxes: a box reaches about kDescent of its size
// below the baseline.
float baseline_shift(const PdfChar& p, const PdfChar& c) {
  constexpr float kDescent = 0.2f;
  return (c.y - p.y) + kDescent * (c.size - p.size);
}

// True when c, drawn right after p, is a sub- or superscript on p's line: smaller than p, its
// baseline moved (a smaller glyph on the same baseline, such as Latin set beside larger CJK, is
// not one), or continuing a script p at p's size on its baseline (last_script: p is one).
bool is_script_of(const PdfChar& p, const PdfChar& c, bool last_script) {
  if (c.size < kScriptSize * p.size) {  // sizes unknown (0) never compare smaller
    return c.size >= kMinScriptSize * p.size && c.turned_run == 0 && p.turned_run == 0 &&
           overlaps_vertically(p, c) && std::fabs(baseline_shift(p, c)) >= kScriptShift * p.size &&
           starts_at_end_of(p, c, p.size);
  }
  return last_script && std::fabs(c.size - p.size) <= 0.05f * p.size &&
         (std::fabs(c.y - p.y) <= 0.1f * p.size || shares_height(p, c)) &&
         starts_at_end_of(p, c, p.size);
}

// Of the em of the glyph before a space: how far from where that glyph ends the space may start
// and still follow it on its line.
constexpr float kSpaceReachEm = 0.5f;
// Of the same em: how far back inside that glyph it may start.
constexpr float kSpaceBackEm = 0.2f;
// Of the same em: how far the box of such a space may stand above or below that glyph's.
constexpr float kSpaceShiftEm = 0.1f;

// True when `space`, drawn between `before` and `after` (nullptr: none), stands off their line by
// a little only and touches both: it starts where `before` ends (from kSpaceBackEm back inside it
// to kSpaceReachEm past it) and `after` starts within kSpaceReachEm of where it ends, the boxes of `before` and `after` stand at one height, and they
// leave no room between them that reads as a word gap by itself.
bool parts_words(const PdfChar& before, const PdfChar& space, const PdfChar* after) {
  if (after == nullptr || after->ch == U' ' || after->y != before.y)
    return false;
  const float em = em_of(before);
  return after->x - (before.x + before.width) < word_gaps::kWordGapEm * em &&
         std::fabs(space.y - before.y) <= kSpaceShiftEm * em &&
         space.x - (before.x + before.width) >= -kSpaceBackEm * em &&
         space.x - (before.x + before.width) <= kSpaceReachEm * em &&
         std::fabs(after->x - (space.x + space.width)) <= kSpaceReachEm * em;
}

// Per character, the grouping font rank (its own, or for a space on the line of the last non-space
// character, that one's; a character of a turned run laid flat groups with its run alone) and the y
// it is read on (line_y): its box y, or for a sub- or superscript, its base line's. line_y is left
// empty when the page has no sub- or superscript (then every character is read on its own box y).
std::vector<std::uint32_t> grouping_fonts(std::span<const PdfChar> chars,
                                          std::span<const FontInfo> fonts,
                                          std::vector<float>& line_y) {
  const std::vector<std::uint32_t> rank = cleaned_name_ranks(fonts);
  const auto rank_of = [&](const PdfChar& c) {
    return rank[std::min<std::size_t>(c.font, fonts.size())];
  };
  std::vector<std::uint32_t> out(chars.size());
  const auto turned_base = static_cast<std::uint32_t>(fonts.size() + 1);
  const PdfChar* last = nullptr;
  bool last_script = false;
  std::size_t script_start = 0;  // first character of the script being read
  std::size_t script_chars = 0;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const PdfChar& c = chars[idx];
    if (c.turned_run != 0) {
      out[idx] = turned_base + c.turned_run;
      continue;
    }
    out[idx] = rank_of(c);
    if (c.ch != U' ') {
      bool script = last != nullptr && (last_script || c.size < kScriptSize * last->size) &&
                    is_script_of(*last, c, last_script);
      if (script) {
        if (line_y.empty()) {
          line_y.reserve(chars.size());
          for (const PdfChar& each : chars)
            line_y.push_back(each.y);
        }
        line_y[idx] = line_y[static_cast<std::size_t>(last - chars.data())];
        if (!last_script) {
          script_start = idx;
          script_chars = 0;
        }
        if (++script_chars > kMaxScriptChars) {
          // Text this long beside a larger glyph (a drop cap, a large figure) is a line of its own.
          for (std::size_t back = script_start; back <= idx; ++back)
            line_y[back] = chars[back].y;
          script = false;
        }
      }
      last = &c;
      last_script = script;
      continue;
    }
    if (last != nullptr) {
      const float size = max_of(max_of(c.height, kMinSize), max_of(last->height, kMinSize));
      if (std::fabs(c.y - last->y) < kSameLine * size) {
        out[idx] = rank_of(*last);
        // A space drawn in a font of other extents (its box a little higher or lower) right
        // between two glyphs of one line, where the one before it ends and the one after it
        // starts, is read on their line, so that it stays between the words it parts.
        const auto last_idx = static_cast<std::size_t>(last - chars.data());
        const float last_y = line_y.empty() ? last->y : line_y[last_idx];
        if (c.y != last_y && last == &chars[idx - 1] &&
            parts_words(*last, c, idx + 1 < chars.size() ? &chars[idx + 1] : nullptr)) {
          if (line_y.empty()) {
            line_y.reserve(chars.size());
            for (const PdfChar& each : chars)
              line_y.push_back(each.y);
          }
          line_y[idx] = last_y;
        }
      }
    }
  }
  return out;
}

// True when c continues the glyph drawn before it (p) on its line: the same size, the same box
// height and bottom, starting where p ends.
bool continues_drawn(const PdfChar& p, const PdfChar& c) {
  const float em = em_of(c);
  return std::fabs(p.size - c.size) <= 0.05f * em && std::fabs(p.y - c.y) <= 0.1f * em &&
         starts_at_end_of(p, c, em);
}

// Glyphs a script drawn apart from its base holds at most: an index or a mark ("A", "i,j", "max");
// a longer string standing where a script would is a label of its own (a figure's, over the text).
constexpr std::size_t kMaxApartChars = 4;

// True when `next`, the glyph drawn after `base`, goes on with base's line past `script`: on its
// baseline at its size, starting after the script's middle and within kScriptRoomEm of base's end.
// A script drawn apart stands in the room its line leaves it; a glyph that merely starts where
// the last glyph of a line ends (text of the next column, a citation wrapped to the next line) has
// no line going on past it.
constexpr float kScriptRoomEm = 1.5f;
bool goes_on_after(const PdfChar& base, const PdfChar& next, const PdfChar& script) {
  const float em = em_of(base);
  return std::fabs(next.size - base.size) <= 0.05f * em && std::fabs(next.y - base.y) <= 0.1f * em &&
         next.x >= script.x + 0.5f * script.width && next.x <= base.x + base.width + kScriptRoomEm * em;
}

// Of the glyphs whose box ends near a script's start, how many are looked at before the search
// gives up (a page of glyphs stacked at one place).
constexpr std::size_t kMaxBaseLooks = 256;

// The glyphs that may be the base of a script drawn apart, by where they end and where their box
// stands: a grid of cells kEndCell points square over the page, each listing its glyphs.
class EndGrid {
 public:
  static constexpr float kEndCell = 16.0f;
  static constexpr std::size_t kMaxCells = 256;  // along each side

  EndGrid(std::span<const PdfChar> chars, std::span<const float> line_y) {
    for (std::uint32_t at = 0; at < chars.size(); ++at) {
      const PdfChar& b = chars[at];
      if (b.ch != U' ' && b.size > 0.0f && b.turned_run == 0 && std::isfinite(b.x + b.width) &&
          std::isfinite(b.y) && (line_y.empty() || line_y[at] == b.y))
        members_.push_back(at);
    }
    if (members_.empty())
      return;
    x0_ = y0_ = std::numeric_limits<float>::infinity();
    float x1 = -x0_;
    float y1 = -y0_;
    for (const std::uint32_t at : members_) {
      x0_ = std::fmin(x0_, chars[at].x + chars[at].width);
      x1 = std::fmax(x1, chars[at].x + chars[at].width);
      y0_ = std::fmin(y0_, chars[at].y);
      y1 = std::fmax(y1, chars[at].y);
    }
    nx_ = cells_over(x1 - x0_);
    ny_ = cells_over(y1 - y0_);
    cell_w_ = std::fmax((x1 - x0_) / static_cast<float>(nx_), kEndCell);
    cell_h_ = std::fmax((y1 - y0_) / static_cast<float>(ny_), kEndCell);
    std::vector<std::uint32_t> counts(nx_ * ny_ + 1, 0);
    for (const std::uint32_t at : members_)
      ++counts[cell_of(chars[at]) + 1];
    for (std::size_t cell = 1; cell < counts.size(); ++cell)
      counts[cell] += counts[cell - 1];
    starts_ = counts;
    std::vector<std::uint32_t> sorted(members_.size());
    for (const std::uint32_t at : members_)
      sorted[counts[cell_of(chars[at])]++] = at;
    members_ = std::move(sorted);
  }

  // Calls visit(glyph) for the glyphs ending within [x_lo, x_hi] whose box bottom lies within
  // [y_lo, y_hi] (and some more of their cells), at most kMaxBaseLooks of them.
  template <class Visit>
  void for_each(float x_lo, float x_hi, float y_lo, float y_hi, Visit visit) const {
    if (members_.empty())
      return;
    std::size_t looks = 0;
    const auto [ix0, ix1] = span_of(x_lo, x_hi, x0_, cell_w_, nx_);
    const auto [iy0, iy1] = span_of(y_lo, y_hi, y0_, cell_h_, ny_);
    for (std::size_t ix = ix0; ix <= ix1; ++ix) {
      for (std::size_t iy = iy0; iy <= iy1; ++iy) {
        const std::size_t cell = ix * ny_ + iy;
        for (std::uint32_t pos = starts_[cell]; pos < starts_[cell + 1]; ++pos) {
          if (++looks > kMaxBaseLooks)
            return;
          visit(members_[pos]);
        }
      }
    }
  }

 private:
  static std::size_t cells_over(float extent) {
    const float cells = std::ceil(extent / kEndCell);
    return cells >= 1.0f ? std::min(static_cast<std::size_t>(std::fmin(cells, 1e6f)), kMaxCells)
                         : 1;
  }
  static std::size_t index_of(float v, float origin, float cell, std::size_t count) {
    const float at = std::floor((v - origin) / cell);
    if (!(at > 0.0f))
      return 0;
    return std::min(static_cast<std::size_t>(std::fmin(at, 1e6f)), count - 1);
  }
  static std::pair<std::size_t, std::size_t> span_of(float lo, float hi, float origin, float cell,
                                                     std::size_t count) {
    return {index_of(lo, origin, cell, count), index_of(hi, origin, cell, count)};
  }
  std::size_t cell_of(const PdfChar& b) const {
    return index_of(b.x + b.width, x0_, cell_w_, nx_) * ny_ + index_of(b.y, y0_, cell_h_, ny_);
  }

  std::vector<std::uint32_t> members_;
  std::vector<std::uint32_t> starts_;
  float x0_ = 0.0f;
  float y0_ = 0.0f;
  float cell_w_ = kEndCell;
  float cell_h_ = kEndCell;
  std::size_t nx_ = 1;
  std::size_t ny_ = 1;
};

// The glyph of another line that c, a glyph which starts a string of its own, is a sub- or
// superscript of (is_script_of): of those `grid` finds near where c starts, the one whose baseline
// stands nearest to c's, whose line goes on past c (goes_on_after) and whose box holds c's middle
// height (a script reaches from its base's line into the next one's boxes, never past their
// middle), a box of at most two ems. Returns chars.size() when there is none.
std::size_t script_base(std::span<const PdfChar> chars, const EndGrid& grid, std::size_t idx) {
  const PdfChar& c = chars[idx];
  // A base is at most this much larger than c, and its box at most two of its ems high.
  const float largest = em_of(c) / kMinScriptSize;
  const float reach = kScriptReach * largest;
  const float middle = c.y + 0.5f * c.height;
  std::size_t best = chars.size();
  float best_shift = 0.0f;
  grid.for_each(c.x - reach, c.x + reach, c.y - 2.0f * largest, c.y + c.height,
                [&](std::uint32_t at) {
    const PdfChar& base = chars[at];
    const float end = base.x + base.width;
    if (at == idx || end < c.x - reach || end > c.x + reach ||
        !(c.size < kScriptSize * base.size) || !(base.height <= 2.0f * base.size) ||
        !is_script_of(base, c, false) || middle < base.y || middle > base.y + base.height)
      return;
    if (at + 1 >= chars.size() || at + 1 == idx || !goes_on_after(base, chars[at + 1], c))
      return;
    const float shift = std::fabs(baseline_shift(base, c));
    if (!(shift < kSameLine * base.size))
      return;  // a glyph of the next line's height
    if (best == chars.size() || shift < best_shift) {
      best = at;
      best_shift = shift;
    }
  });
  return best;
}

// Sub- and superscripts drawn apart from their base glyph (some producers set a line's scripts
// after the whole line, each a string of its own): a glyph drawn right after larger text (or such
// a script) that does not stand beside the glyph drawn before it, and that is a script of a glyph of another line by size, shift and place
// (script_base), is read on that glyph's line and in its grouping font, and so are the glyphs
// that continue it, kMaxApartChars at most (longer text is a line of its own).
void read_scripts_drawn_apart(std::span<const PdfChar> chars, std::vector<std::uint32_t>& group,
                              std::vector<float>& line_y) {
  // A glyph that starts where the glyph drawn before it ends, beside it, stays with it.
  const auto read_apart = [&](std::size_t idx) {
    const PdfChar& c = chars[idx];
    if (c.ch == U' ' || !(c.size > 0.0f) || c.turned_run != 0 ||
        (!line_y.empty() && line_y[idx] != c.y))
      return false;
    const PdfChar& p = chars[idx - 1];
    return !(overlaps_vertically(p, c) && starts_at_end_of(p, c, max_of(em_of(p), em_of(c))));
  };
  std::optional<EndGrid> grid;
  std::size_t attached_end = 0;  // where the last script read on its base's line ends
  for (std::size_t idx = 1; idx < chars.size(); ++idx) {
    const PdfChar& c = chars[idx];
    // It follows larger text, or a script read so.
    if (!(c.size < kScriptSize * chars[idx - 1].size) && attached_end != idx)
      continue;
    if (!read_apart(idx))
      continue;
    // The string it starts, cut short once it is longer than a script drawn apart holds.
    std::size_t end = idx + 1;
    std::size_t glyphs = 1;
    for (; end < chars.size() && glyphs <= kMaxApartChars &&
           continues_drawn(chars[end - 1], chars[end]);
         ++end)
      glyphs += chars[end].ch != U' ';
    if (glyphs > kMaxApartChars)
      continue;
    if (!grid)
      grid.emplace(chars, line_y);
    const std::size_t base = script_base(chars, *grid, idx);
    if (base == chars.size())
      continue;
    if (line_y.empty()) {
      line_y.reserve(chars.size());
      for (const PdfChar& each : chars)
        line_y.push_back(each.y);
    }
    for (std::size_t at = idx; at < end; ++at) {
      line_y[at] = line_y[base];
      group[at] = group[base];
    }
    attached_end = end;
    idx = end - 1;
  }
}

// True for an accent drawn as a glyph of its own: a combining mark, or a spacing accent or
// modifier letter set over the letter beside it.
bool is_accent(char32_t c) {
  if (c < 0x5E)  // nothing below the circumflex is an accent
    return false;
  const std::int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_MODIFIER_SYMBOL || type == U_MODIFIER_LETTER || model::is_combining_mark(c);
}

// Of the larger em: how far a glyph may stand from the glyphs either side of it and still touch
// them. Word breaks drawn as gaps start near 0.17 em.
constexpr float kInterposedTouchEm = 0.08f;
// Of the larger em: how far a glyph on their baseline may be kerned into either of them.
constexpr float kInterposedKernEm = 0.15f;

// True when c stands between prev and next touching both: neither gap wider than
// kInterposedTouchEm, neither overlap deeper than kInterposedKernEm, c starting after prev starts
// and before next starts. A glyph raised or lowered off their baseline (by at least a script's shift;
// the caller keeps it within half the line's height) may be kerned into either neighbour, as long
// as it starts after prev starts and ends before next ends: the letters of a logo set up and down
// within its word. One on their baseline must be in another font (own_font: in theirs). Accents
// drawn as glyphs of their own are left where they are.
bool touches_between(const PdfChar& prev, const PdfChar& c, const PdfChar& next, bool own_font) {
  const float reach = kInterposedTouchEm * max_of(em_of(prev), em_of(next));
  const float before = c.x - (prev.x + prev.width);
  const float after = next.x - (c.x + c.width);
  if (!is_accent(c.ch) && std::fabs(baseline_shift(prev, c)) >= kScriptShift * prev.size)
    return before <= reach && after <= reach && c.x > prev.x && c.x + c.width < next.x + next.width;
  const float kern = kInterposedKernEm * max_of(em_of(prev), em_of(next));
  return !own_font && before <= reach && after <= reach && before >= -kern && after >= -kern &&
         c.x > prev.x && c.x < next.x;
}

// A glyph drawn between two glyphs of one font on their line, touching both, is read with them: it
// takes their grouping font and their line, so that the run holds it in its place rather than
// passing over it. It may be in another font (a decimal point taken from a formula font between
// digits, a symbol inside a word, a word's first letter after the space before it), or raised or
// lowered by a fraction of the line's height and kerned into its neighbours (the letters of a logo
// set up and down within its word; its baseline within an em of theirs, whatever their boxes
// reach). In Markdown only a glyph of their emphasis does, which keeps its own.
void read_interposed_glyphs(std::span<const PdfChar> chars, std::span<const FontInfo> fonts,
                            bool styled, std::vector<std::uint32_t>& group,
                            std::vector<float>& line_y) {
  const auto style = [&](const PdfChar& c) {
    const FontInfo* font = c.font < fonts.size() ? &fonts[c.font] : nullptr;
    return std::pair{is_bold_weight(c.weight) || (font != nullptr && font->bold),
                     c.italic || (font != nullptr && font->italic)};
  };
  for (std::size_t idx = 1; idx + 1 < chars.size(); ++idx) {
    if (group[idx - 1] != group[idx + 1])
      continue;
    // Most glyphs are read with the one before them already.
    if (group[idx] == group[idx - 1] &&
        (line_y.empty() ? chars[idx].y == chars[idx - 1].y : line_y[idx] == line_y[idx - 1]))
      continue;
    const PdfChar& prev = chars[idx - 1];
    const PdfChar& c = chars[idx];
    const PdfChar& next = chars[idx + 1];
    if (c.ch == U' ' || next.ch == U' ' || !(c.width > 0.0f) ||
        c.turned_run != 0 || prev.turned_run != 0 || next.turned_run != 0)
      continue;
    // Neighbours read on a line other than their own are scripts: the glyphs between them are
    // left to the script rules.
    const float prev_y = line_y.empty() ? prev.y : line_y[idx - 1];
    const float next_y = line_y.empty() ? next.y : line_y[idx + 1];
    const float c_y = line_y.empty() ? c.y : line_y[idx];
    if (prev_y != prev.y || next_y != next.y || prev_y != next_y ||
        (group[idx] == group[idx - 1] && c_y == prev_y) ||
        !(std::fabs(c.y - prev.y) < kSameLine * max_of(c.height, prev.height)) ||
        !(std::fabs(baseline_shift(prev, c)) < max_of(em_of(prev), em_of(c))))
      continue;
    if (!touches_between(prev, c, next, group[idx] == group[idx - 1]))
      continue;
    if (styled && style(c) != style(prev))
      continue;
    if (line_y.empty()) {
      line_y.reserve(chars.size());
      for (const PdfChar& each : chars)
        line_y.push_back(each.y);
    }
    group[idx] = group[idx - 1];
    line_y[idx] = prev_y;
  }
}

// Pages in at most this many stretches already in order are merged rather than sorted.
constexpr std::size_t kMaxMergedStretches = 64;

// Sorts `keys` by `before`, a strict total order. A page is mostly a few stretches already in
// order (the body, then a header or footer drawn last, a column after a column): those are merged
// pairwise, which costs far less than sorting every key again; a page in many pieces is sorted.
template <class Key, class Before>
void sort_in_stretches(std::vector<Key>& keys, Before before) {
  std::vector<std::size_t> bounds{0};
  for (std::size_t idx = 1; idx < keys.size(); ++idx) {
    if (before(keys[idx], keys[idx - 1])) {
      if (bounds.size() > kMaxMergedStretches) {
        std::sort(keys.begin(), keys.end(), before);
        return;
      }
      bounds.push_back(idx);
    }
  }
  bounds.push_back(keys.size());
  while (bounds.size() > 2) {
    std::vector<std::size_t> merged{0};
    std::size_t first = 0;
    for (; first + 2 < bounds.size(); first += 2) {
      std::inplace_merge(keys.begin() + static_cast<std::ptrdiff_t>(bounds[first]),
                         keys.begin() + static_cast<std::ptrdiff_t>(bounds[first + 1]),
                         keys.begin() + static_cast<std::ptrdiff_t>(bounds[first + 2]), before);
      merged.push_back(bounds[first + 2]);
    }
    if (first + 1 < bounds.size() && merged.back() != bounds.back())
      merged.push_back(bounds.back());  // an odd stretch out waits for the next round
    bounds = std::move(merged);
  }
}

// Where a character sorts along its line: its x, or for a combining mark without width, a little
// before it. Such a mark is drawn over the letter that ends where it stands, and a producer may
// place it a few hundredths of a point past the start of the next letter.
float sort_x(const PdfChar& c) {
  constexpr float kMarkBackEm = 0.1f;
  if (c.width <= 0.0f && model::is_combining_mark(c.ch))
    return c.x - kMarkBackEm * em_of(c);
  return c.x;
}

// Of the em of the glyph drawn before: how far back from where that glyph ends a glyph must start
// to begin a word of its own over it. The document tree's spans are cut at the same distance.
constexpr float kOverlaidBackEm = 0.5f;

// Words drawn over the end of the word before them: where one string sets a word back inside the
// one it drew just before (a cell's text running into its neighbour's), sorting the glyphs by x
// would read the two words' letters among each other.
struct OverlaidWords {
  // Per character, the character whose place in the line it sorts at: itself, or for the glyphs
  // of an overlaid word, the last glyph of the word it is drawn over. Empty when the page has none.
  std::vector<std::uint32_t> sort_as;
  // Per character (when sort_as is not empty), whether it starts an overlaid word.
  std::vector<bool> starts;
};

// Where the word of glyph `last` starts: the x of the first of the glyphs drawn up to it on its
// line and in its grouping font, each following the one before without a break (no space before
// it, a gap at most a word break's, not back more than kOverlaidBackEm).
float word_start(std::span<const PdfChar> chars, std::span<const std::uint32_t> group,
                 std::span<const float> line_y, std::size_t last) {
  std::size_t first = last;
  while (first > 0) {
    const PdfChar& p = chars[first - 1];
    const PdfChar& c = chars[first];
    const float gap = c.x - (p.x + p.width);
    const bool same_line = group[first - 1] == group[first] && p.turned_run == 0 &&
                           (line_y.empty() ? p.y == c.y : line_y[first - 1] == line_y[first]);
    if (!same_line || model::is_white_space(p.ch) || gap < -kOverlaidBackEm * em_of(p) ||
        gap > word_gaps::kWordGapEm * em_of(p))
      break;
    --first;
  }
  return chars[first].x;
}

// A glyph starts an overlaid word when it is drawn right after another on that glyph's line and
// in its grouping font, more than kOverlaidBackEm back from where that glyph ends but not before
// the start of its word; neither glyph is an accent (one set over its letter starts no word) and
// the earlier one is no space. The glyphs drawn after it continue the overlaid word as long as a
// run would hold them (neither back that far again nor past a run's gap) and sort in the order
// drawn, all at the place of the glyph the word starts after: the overlaid word reads whole after
// the word it is drawn over.
OverlaidWords overlaid_words(std::span<const PdfChar> chars, std::span<const std::uint32_t> group,
                             std::span<const float> line_y) {
  OverlaidWords out;
  const auto same_line = [&](std::size_t idx) {
    return group[idx] == group[idx - 1] && chars[idx].turned_run == 0 &&
           chars[idx - 1].turned_run == 0 &&
           (line_y.empty() ? chars[idx].y == chars[idx - 1].y : line_y[idx] == line_y[idx - 1]);
  };
  bool overlaid = false;  // the glyph before belongs to an overlaid word
  for (std::size_t idx = 1; idx < chars.size(); ++idx) {
    const PdfChar& p = chars[idx - 1];
    const PdfChar& c = chars[idx];
    const float gap = c.x - (p.x + p.width);
    const bool back = gap < -kOverlaidBackEm * em_of(p);
    if (overlaid) {
      overlaid = !back && !(gap > kMaxGap * max_of(p.height, c.height)) && same_line(idx);
      if (overlaid)
        out.sort_as[idx] = out.sort_as[idx - 1];
    }
    if (!back || !same_line(idx) || model::is_white_space(p.ch) || is_accent(p.ch) ||
        is_accent(c.ch) || c.x < word_start(chars, group, line_y, idx - 1))
      continue;
    if (out.sort_as.empty()) {
      out.sort_as.resize(chars.size());
      std::iota(out.sort_as.begin(), out.sort_as.end(), 0u);
      out.starts.assign(chars.size(), false);
    }
    out.sort_as[idx] = out.sort_as[idx - 1];
    out.starts[idx] = true;
    overlaid = true;
  }
  return out;
}

std::vector<std::uint32_t> reading_order(std::span<const PdfChar> chars,
                                         std::span<const std::uint32_t> group,
                                         std::span<const float> line_y,
                                         std::span<const std::uint32_t> sort_as) {
  // Top to bottom, then by grouping font, then left to right; ties keep extraction order. The keys
  // are computed once, and a page already in that order (most are) is not sorted at all.
  struct Key {
    std::int32_t y = 0;
    std::uint32_t group = 0;
    std::int32_t x = 0;
    std::uint32_t index = 0;
  };
  std::vector<Key> keys(chars.size());
  for (std::uint32_t idx = 0; idx < keys.size(); ++idx) {
    const float y = line_y.empty() ? chars[idx].y : line_y[idx];
    const PdfChar& placed = chars[sort_as.empty() ? idx : sort_as[idx]];
    const float x = placed.width > 0.0f ? placed.x : sort_x(placed);
    keys[idx] = {lm::total_order_key(y), group[idx], lm::total_order_key(x), idx};
  }
  const auto before = [](const Key& a, const Key& b) {
    if (a.y != b.y)
      return a.y > b.y;
    if (a.group != b.group)
      return a.group < b.group;
    if (a.x != b.x)
      return a.x < b.x;
    return a.index < b.index;
  };
  sort_in_stretches(keys, before);
  std::vector<std::uint32_t> order;
  order.reserve(keys.size());
  for (const Key& key : keys)
    order.push_back(key.index);
  return order;
}

// True when `script`, smaller than c and raised over c's baseline, is set as a superscript before
// c (a note's number before its text; the caller takes c a letter or digit: a bracket or a
// comma after a raised mark closes the text the mark belongs to).
bool raised_before(const PdfChar& script, const PdfChar& c) {
  return c.size > 0.0f && script.size < kScriptSize * c.size &&
         script.size >= kMinScriptSize * c.size && overlaps_vertically(script, c) &&
         baseline_shift(script, c) <= -kScriptShift * c.size;
}

// The open run while walking the sorted characters. Besides the text it keeps, per character,
// the gap before it in ems (NaN where no word break can be: the first character, and wherever
// word_gaps::may_break_between says so), from which emit places the spaces the page did not draw.
struct OpenRun {
  std::u32string text;
  std::vector<float> gaps_em;
  float x0 = 0.0f;
  float y0 = 0.0f;
  float right = 0.0f;
  float size = 0.0f;
  float last_em = 0.0f;
  std::size_t count = 0;
  std::size_t bold = 0;
  std::size_t italic = 0;
  std::int32_t link = -1;
  bool turned = false;
  // While the run holds only glyphs that may be a superscript opening its line (read on their own
  // line, of one size), its first glyph; a larger glyph after them on their baseline less the
  // shift starts a word of its own, where a note's text follows its number: forced_break is its
  // place in the text (0 for none).
  std::optional<PdfChar> opening;
  std::size_t forced_break = 0;
  std::vector<std::size_t> word_spaces;  // where word_space_before took a glyph in
  std::uint32_t last_font = 0;  // the font and size of the glyph added last
  float last_size = 0.0f;

  // True when the gap before c, wider than a run's gap, is a word space set as a gap between
  // two glyphs in their font's own measure: c is drawn right after the run's last glyph
  // (`drawn_next`: nothing of the line was drawn in the gap), in its font and size, at most
  // kSpaceGaps of the width the file gives that font's space (`space_width`, in ems; 0: none).
  // Neither glyph is a digit: a figure set a gap before or after text ends or starts a table's
  // cell as often as a word.
  bool word_space_before(const PdfChar& c, float space_width, bool drawn_next) const {
    const float gap = c.x - right;
    return drawn_next && !text.empty() && gap > kMaxGap * size && c.font == last_font &&
           c.size == last_size && gap <= kSpaceGaps * space_width * c.size &&
           !model::is_white_space(c.ch) && !model::is_white_space(text.back()) &&
           !model::is_combining_mark(c.ch) && u_isdigit(static_cast<UChar32>(c.ch)) == 0 &&
           u_isdigit(static_cast<UChar32>(text.back())) == 0;
  }
  // `word_space`: word_space_before(c).
  bool accepts(const PdfChar& c, float c_y, std::int32_t c_link, bool word_space) const {
    if (c_link != link && !(c.ch == U' ' && c_link < 0))
      return false;  // a link over part of a line ends the run at its edge
    if (!(std::fabs(c_y - y0) < kSameLine * max_of(c.height, size)))
      return false;
    if (!text.empty() && model::is_combining_mark(c.ch))
      return true;  // a mark stays with the character it combines with, whatever the gap
    if (word_space)
      return true;
    const float gap = c.x - right;
    return !(gap > kMaxGap * size || gap < -kMaxGap * size);  // a NaN gap is not refused
  }
  void add(const PdfChar& c, bool is_bold, bool is_italic) {
    last_font = c.font;
    last_size = c.size;
    const char32_t before = text.empty() ? U' ' : text.back();
    const bool measurable = word_gaps::may_break_between(before, c.ch) && last_em > 0.0f;
    gaps_em.push_back(measurable ? (c.x - right) / last_em : kNoGap);
    if (opening) {
      if (u_isalnum(static_cast<UChar32>(c.ch)) != 0 && raised_before(*opening, c))
        forced_break = text.size();
      const float em = em_of(c);
      const bool same_script = std::fabs(opening->size - c.size) <= 0.05f * em &&
                               std::fabs(opening->y - c.y) <= 0.1f * em;
      if (forced_break != 0 || model::is_white_space(c.ch) || !same_script ||
          count >= kMaxScriptChars)
        opening.reset();
    }
    text.push_back(c.ch);
    right = max_of(right, c.x + c.width);
    size = max_of(size, c.height);
    if (!model::is_combining_mark(c.ch))
      last_em = em_of(c);
    ++count;
    bold += is_bold;
    italic += is_italic;
  }
  void restart(const PdfChar& c, float c_y, bool is_bold, bool is_italic, std::int32_t c_link) {
    last_font = c.font;
    last_size = c.size;
    link = c_link;
    turned = c.turned_run != 0;
    text.assign(1, c.ch);
    gaps_em.assign(1, kNoGap);
    x0 = c.x;
    y0 = c_y;
    right = c.x + c.width;
    size = c.height;
    last_em = em_of(c);
    count = 1;
    bold = is_bold;
    italic = is_italic;
    forced_break = 0;
    word_spaces.clear();
    opening.reset();
    if (c_y == c.y && !model::is_white_space(c.ch))
      opening = c;
  }
};

// The run's text with a space wherever a gap marks a word break.
std::u32string spaced_text(const OpenRun& run) {
  if (run.gaps_em.size() != run.text.size())
    return run.text;
  std::vector<bool> breaks = word_gaps::word_breaks(run.gaps_em);
  if (run.forced_break != 0)
    breaks[run.forced_break] = true;
  for (const std::size_t at : run.word_spaces)
    breaks[at] = true;
  std::u32string out;
  out.reserve(run.text.size() + run.text.size() / 4);
  for (std::size_t idx = 0; idx < run.text.size(); ++idx) {
    if (breaks[idx])
      out.push_back(U' ');
    out.push_back(run.text[idx]);
  }
  return out;
}

void emit(const OpenRun& run, std::vector<Run>& out) {
  std::u32string spaced = spaced_text(run);
  model::read_drawn_soft_hyphens(spaced);
  std::u32string_view text = spaced;
  const bool leading = !text.empty() && text.front() == U' ';
  const bool trailing = !text.empty() && text.back() == U' ';
  while (!text.empty() && lm::is_white_space(text.front()))
    text.remove_prefix(1);
  text = lm::trim_end(text);
  if (text.empty())
    return;
  out.push_back({lm::to_utf8(text), run.x0, run.y0, run.right - run.x0, run.size,
                 2 * run.bold >= run.count, 2 * run.italic >= run.count, leading, trailing,
                 run.link, run.turned});
}

}  // namespace

std::vector<Run> build_runs(std::span<const PdfChar> chars, std::span<const FontInfo> fonts,
                            bool styled, std::span<const std::int32_t> char_link) {
  std::vector<Run> out;
  if (chars.empty())
    return out;
  out.reserve(chars.size() / 5 + 1);
  std::vector<float> line_y;
  std::vector<std::uint32_t> group = grouping_fonts(chars, fonts, line_y);
  read_scripts_drawn_apart(chars, group, line_y);
  read_interposed_glyphs(chars, fonts, styled, group, line_y);
  const OverlaidWords overlaid = overlaid_words(chars, group, line_y);
  const std::vector<std::uint32_t> order = reading_order(chars, group, line_y, overlaid.sort_as);
  const auto font_of = [&](const PdfChar& c) -> const FontInfo* {
    return c.font < fonts.size() ? &fonts[c.font] : nullptr;
  };
  OpenRun run;
  for (std::size_t pos = 0; pos < order.size(); ++pos) {
    const PdfChar& c = chars[order[pos]];
    if (is_control(c.ch))
      continue;
    bool is_bold = false;
    bool is_italic = false;
    const FontInfo* font = font_of(c);
    if (styled) {
      is_bold = is_bold_weight(c.weight) || (font != nullptr && font->bold);
      is_italic = c.italic || (font != nullptr && font->italic);
    }
    const std::int32_t c_link = order[pos] < char_link.size() ? char_link[order[pos]] : -1;
    const float c_y = line_y.empty() ? c.y : line_y[order[pos]];
    const bool starts_overlaid = !overlaid.starts.empty() && overlaid.starts[order[pos]];
    const bool word_space =
        pos > 0 && c.x - run.right > kMaxGap * run.size && font != nullptr &&
        run.word_space_before(c, font->space_width, order[pos] == order[pos - 1] + 1);
    if (pos > 0 && !starts_overlaid && run.accepts(c, c_y, c_link, word_space)) {
      run.add(c, is_bold, is_italic);
      if (word_space)
        run.word_spaces.push_back(run.text.size() - 1);
      continue;
    }
    if (pos > 0)
      emit(run, out);
    run.restart(c, c_y, is_bold, is_italic, c_link);
  }
  emit(run, out);
  return out;
}

}  // namespace kivo::output::spatial::word_runs
