// Span grouping over captured characters, and the UTF-8 helper shared by the engine.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/engine/script_rules.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// A gap wider than a fifth of an em along the baseline starts a new span, so "[(Hello) -300 (World)] TJ"
// reads as two spans rather than "HelloWorld" (nothing is synthesised in between).
constexpr double kMaxGapEm = 0.2;
// Overlap back by more than half an em (a new line, a column jump) also starts a new span.
constexpr double kMaxBackEm = 0.5;
// Baseline shift tolerated inside a span, in em (sub/superscripts change size anyway).
constexpr double kMaxBaselineShiftEm = 0.2;
constexpr double kPi = 3.14159265358979323846;
// Sub- and superscripts: at most kScriptSize and at least kMinScriptSize of the size of the glyph
// beside them, starting within kScriptReach of the larger size from where the glyph before ends
// (the rule every reading of the page shares).
constexpr double kScriptSize = script_rules::kScriptSize;
constexpr double kMinScriptSize = script_rules::kMinScriptSize;
constexpr double kScriptReach = script_rules::kScriptReach;
constexpr double kScriptShift = script_rules::kScriptShift;

// One of two characters read one after the other set as a sub- or superscript of the other: at
// most kScriptSize of its size, its baseline moved by kScriptShift, the boxes overlapping
// vertically, the later one starting where the earlier one ends.
bool script_pair(const TextChar& prev, const TextChar& next) {
  const double small = std::min(prev.font_size, next.font_size);
  const double large = std::max(prev.font_size, next.font_size);
  if (!(small < kScriptSize * large) || !(small >= kMinScriptSize * large) ||
      std::fabs(prev.rotation) > 1.0F || std::fabs(next.rotation) > 1.0F)
    return false;
  if (!(prev.box.y < next.box.y + next.box.height && next.box.y < prev.box.y + prev.box.height))
    return false;
  if (!(std::fabs(next.origin_y - prev.origin_y) >= kScriptShift * large))
    return false;  // a smaller glyph on the same baseline (Latin beside larger CJK) is no script
  return std::fabs(next.origin_x - (prev.origin_x + prev.advance)) <= kScriptReach * large;
}

bool same_style(const TextChar& prev, const TextChar& next) {
  return prev.font == next.font &&
         (std::fabs(prev.font_size - next.font_size) < 0.01F || script_pair(prev, next)) &&
         prev.fill == next.fill && prev.marked_content == next.marked_content &&
         prev.invisible == next.invisible && std::fabs(prev.rotation - next.rotation) < 0.5F;
}

constexpr double kNoGap = std::numeric_limits<double>::quiet_NaN();

// The gap from prev to next along prev's baseline in ems of prev's size, when next may continue
// prev's line at all (at most kMaxBackEm back, its baseline within kMaxBaselineShiftEm or set as a
// script); NaN otherwise. A combining mark has gap 0: it stays with the character it combines
// with, whatever the gap.
double line_gap_em(const TextChar& prev, const TextChar& next) {
  if (model::is_combining_mark(next.unicode))
    return 0.0;
  const double angle = static_cast<double>(prev.rotation) * kPi / 180.0;
  const double dir_x = std::cos(angle);
  const double dir_y = std::sin(angle);
  const double dx = next.origin_x - prev.origin_x;
  const double dy = next.origin_y - prev.origin_y;
  const double along = dx * dir_x + dy * dir_y - prev.advance;
  const double across = -dx * dir_y + dy * dir_x;
  const double em = std::max(static_cast<double>(prev.font_size), 1.0);
  if (!(along >= -kMaxBackEm * em) ||
      !(std::fabs(across) <= kMaxBaselineShiftEm * em || script_pair(prev, next)))
    return kNoGap;
  return along / em;
}

// The gap between two characters of one style along one line, else NaN.
double span_gap_em(const TextChar& prev, const TextChar& next) {
  return same_style(prev, next) ? line_gap_em(prev, next) : kNoGap;
}

void extend_box(Box& box, const Box& add) {
  const double x0 = std::min(box.x, add.x);
  const double y0 = std::min(box.y, add.y);
  const double x1 = std::max(box.x + box.width, add.x + add.width);
  const double y1 = std::max(box.y + box.height, add.y + add.height);
  box = Box{x0, y0, x1 - x0, y1 - y0};
}

TextSpan start_span(const TextChar& ch, std::uint32_t idx) {
  TextSpan span;
  span.first_char = idx;
  span.box = ch.box;
  span.font_size = ch.font_size;
  span.rotation = ch.rotation;
  span.font = ch.font;
  span.fill = ch.fill;
  span.marked_content = ch.marked_content;
  span.invisible = ch.invisible;
  return span;
}

}  // namespace

namespace {

bool letter_like(char32_t ch) {
  return model::is_white_space(ch) || u_isalnum(static_cast<UChar32>(ch)) != 0;
}

// Two letters or digits, or one of them beside white space.
bool letter_pair(char32_t a, char32_t b) {
  return letter_like(a) && letter_like(b) &&
         !(model::is_white_space(a) && model::is_white_space(b));
}

}  // namespace

bool is_letter_spacing(const GapNeighbours& chars, double gap_em, double before_em,
                       double after_em) noexcept {
  constexpr double kMaxLetterSpacingEm = 0.5;
  constexpr double kSpacingMatchEm = 0.08;
  if (!(gap_em <= kMaxLetterSpacingEm))
    return false;
  const bool matches_before = letter_pair(chars.before_prev, chars.prev) &&
                              std::fabs(gap_em - before_em) <= kSpacingMatchEm;
  const bool matches_after =
      letter_pair(chars.next, chars.after_next) && std::fabs(gap_em - after_em) <= kSpacingMatchEm;
  // Punctuation beside a letter keeps the spacing its word sets on the letter's side ("SUMMARY:",
  // "(NOTE"); a run of punctuation (a dot leader) keeps its spans.
  if (letter_like(chars.prev))
    return letter_like(chars.next) ? matches_before || matches_after : matches_before;
  return letter_like(chars.next) && matches_after;
}

std::vector<TextSpan> group_spans(std::span<const TextChar> chars) {
  std::vector<TextSpan> spans;
  double before = kNoGap;  // the gap before the last character, inside its span (else NaN)
  // A gap measured by the look ahead: the one before the character at index `ahead_of`.
  std::uint32_t ahead_of = 0;
  double ahead = kNoGap;
  for (std::uint32_t idx = 0; idx < chars.size(); ++idx) {
    const TextChar& ch = chars[idx];
    double gap = kNoGap;
    if (idx > 0)
      gap = ahead_of == idx ? ahead : span_gap_em(chars[idx - 1], ch);
    bool continues = gap <= kMaxGapEm;
    if (!continues && gap <= 1.0) {  // only then can it be letter spacing: spare the look ahead
      GapNeighbours around{idx >= 2 ? chars[idx - 2].unicode : U'\0', chars[idx - 1].unicode,
                           ch.unicode, U'\0'};
      if (idx + 1 < chars.size()) {
        around.after_next = chars[idx + 1].unicode;
        ahead_of = idx + 1;
        ahead = span_gap_em(ch, chars[idx + 1]);
      }
      continues = is_letter_spacing(around, gap, before, ahead_of == idx + 1 ? ahead : kNoGap);
    }
    if (spans.empty() || !continues) {
      spans.push_back(start_span(ch, idx));
      before = kNoGap;
    } else {
      extend_box(spans.back().box, ch.box);
      before = gap;
    }
    TextSpan& span = spans.back();
    ++span.char_count;
    model::append_utf8(span.text, ch.unicode);
  }
  for (TextSpan& span : spans)
    model::read_drawn_soft_hyphens(span.text);
  return spans;
}

}  // namespace kivo::formats::pdf::engine
