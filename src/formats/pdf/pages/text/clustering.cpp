#include "formats/pdf/pages/text/clustering.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "formats/pdf/engine/script_rules.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::pdf::pages::text::clustering {
namespace {

constexpr float kVerticalBandDeg = 20.0f;
constexpr float kSkewSampleBandDeg = 15.0f;
constexpr std::size_t kMinSkewSamples = 3;
constexpr float kSkewSpreadLimitDeg = 2.0f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kNegligibleAngleRad = 0.00001f;
constexpr float kMinSize = 1.0f;
constexpr float kLineTolerance = 0.3f;
// Of the size: how far before its x a combining mark without advance sorts in its line. Such a mark
// is drawn over the letter that ends where it stands, and a producer may place it a few hundredths
// of a point past the start of the next letter.
constexpr float kMarkBackEm = 0.1f;
// Sub- and superscripts are read by the rule the layout text reads them with.
using engine::script_rules::kMaxScriptChars;
using engine::script_rules::kMinScriptSize;
using engine::script_rules::kScriptReach;
using engine::script_rules::kScriptShift;
using engine::script_rules::kScriptSize;

// IEEE order with every NaN after all numbers (so -0 and +0 tie): a strict weak order.
bool less_nan_last(float a, float b) {
  if (std::isnan(a))
    return false;
  if (std::isnan(b))
    return true;
  return a < b;
}

float size_of(const types::RawChar& ch) {
  return ch.font_size >= kMinSize ? ch.font_size : kMinSize;
}

// Rotation reduced into [0, 360); NaN stays NaN.
float normalized_angle(float rotation) {
  if (rotation >= 0.0f && rotation < 360.0f)
    return rotation;  // what the remainder gives, without taking it
  float angle = std::fmod(rotation, 360.0f);
  if (angle < 0.0f)
    angle += 360.0f;
  return angle;
}

// Of the smaller size: the most the larger of two characters' sizes counts for their tolerance. A
// glyph drawn over several lines (a brace gathering them, a bracket) is on none of them: its size
// would otherwise chain those lines into one and interleave their characters, where the layout text
// reads each baseline apart.
constexpr float kMaxSizeRatio = 2.0f;

bool within_tolerance(float prev, float next, float prev_size, float next_size) {
  const float larger = std::max(prev_size, next_size);
  const float smaller = std::min(prev_size, next_size);
  return std::fabs(prev - next) <= kLineTolerance * std::min(larger, kMaxSizeRatio * smaller);
}

struct Placed {
  float x;
  float y;
  const types::RawChar* ch;
  float line_x;  // where it sorts in its line: x, for a turned run laid flat the run's start, for a
                 // mark without advance a little before x
  bool skewed;   // read along its group's skew
  std::size_t group = 0;  // the angle group whose lines it is read in
  // The character whose line it is read on (itself, or a script's base), and for a script stacked
  // over or under another script of that base, its row among them (from 1, in content order).
  std::size_t base = 0;
  std::size_t script_row = 0;
};

// Per character (content order), the character whose line it is read on: itself, or for a sub- or
// superscript (is_script_pair with the character before it, and the smaller of the two) and the
// characters that continue it at its size, the base glyph before them. A script longer than
// kMaxScriptChars is a line of its own. Empty when there is none.
std::vector<std::size_t> script_bases(std::span<const types::RawChar* const> chars) {
  std::vector<std::size_t> bases;
  std::size_t prev = chars.size();  // the last character that is not white space
  bool prev_script = false;
  std::size_t script_start = 0;  // first character of the script being read
  std::size_t script_chars = 0;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const types::RawChar& c = *chars[idx];
    if (c.ch == U' ' || c.ch == U'\t' || c.ch == U'\n')
      continue;
    bool script = false;
    if (prev < chars.size() && c.turned_run == 0 && chars[prev]->turned_run == 0) {
      const types::RawChar& p = *chars[prev];
      if (size_of(c) < size_of(p)) {
        script = is_script_pair(p, c);
      } else if (prev_script && std::fabs(size_of(c) - size_of(p)) <= 0.05f * size_of(p)) {
        const float end = p.advance > 0.0f ? p.origin_x + p.advance : p.bbox.x + p.bbox.width;
        script = std::fabs(c.origin_y - p.origin_y) <= 0.1f * size_of(p) &&
                 std::fabs(c.origin_x - end) <= kScriptReach * size_of(p);
      }
      // A subscript set under a superscript (or over a subscript) of the same base, both starting
      // where the base ends, is a script of that base too: a second script, not a second line.
      if (!script && prev_script && chars[bases[prev]]->turned_run == 0 &&
          is_script_pair(*chars[bases[prev]], c)) {
        script = true;
        prev_script = false;  // a script of its own, counted from here
      }
    }
    if (script) {
      if (bases.empty()) {
        bases.resize(chars.size());
        for (std::size_t each = 0; each < chars.size(); ++each)
          bases[each] = each;
      }
      bases[idx] = bases[prev];
      if (!prev_script) {
        script_start = idx;
        script_chars = 0;
      }
      if (++script_chars > kMaxScriptChars) {
        for (std::size_t back = script_start; back <= idx; ++back)
          bases[back] = back;
        script = false;
      }
    }
    prev = idx;
    prev_script = script;
  }
  return bases;
}

// The x each run of turned text starts at (its first character's origin), by run number.
std::vector<float> turned_run_starts(std::span<const types::RawChar* const> chars) {
  std::vector<float> starts;
  for (const types::RawChar* ch : chars) {
    if (ch->turned_run == 0)
      continue;
    if (starts.size() <= ch->turned_run)
      starts.resize(ch->turned_run + 1, std::numeric_limits<float>::quiet_NaN());
    if (std::isnan(starts[ch->turned_run]))
      starts[ch->turned_run] = ch->origin_x;
  }
  return starts;
}

// Characters whose angles lie further apart than this (degrees) belong to different angle groups:
// a page's level text and a picture of a page set on a slant beside it, each read along its own
// angle. The angles of one skewed scan's words scatter less.
constexpr float kAngleGroupGapDeg = 1.0f;

// Folded into (-180, 180].
float folded_angle(float rotation) {
  float angle = normalized_angle(rotation);
  if (angle > 180.0f)
    angle -= 360.0f;
  return angle;
}

// The skew of each group of characters set at one angle. The angles within the skew sample band
// fall into groups where sorted neighbours lie more than kAngleGroupGapDeg apart; a group of at
// least kMinSkewSamples whose angles spread by at most kSkewSpreadLimitDeg is read along its
// median angle, any other not at all. A character outside the band (and a turned run laid flat)
// takes the skew of the largest group: the page's. With one group, as on a page skewed whole or
// not at all, every character is read along the one skew.
class SkewGroups {
 public:
  struct Group {
    bool rotate = false;
    float cos_t = 1.0f;
    float sin_t = 0.0f;
    float theta = 0.0f;
    float pivot_x = 0.0f;  // the group's middle, about which it is turned level
    float pivot_y = 0.0f;
  };

  explicit SkewGroups(std::size_t count) : of_char_(count, 0) {}

  const Group& group_of(std::size_t idx) const { return groups_[of_char_[idx]]; }
  // The group whose lines the character is read in: a character of no group reads in the page's.
  std::size_t lines_of(std::size_t idx) const { return of_char_[idx] == 0 ? page_ : of_char_[idx]; }
  float page_theta() const { return groups_[page_].theta; }

  friend SkewGroups skew_of_groups(std::span<const types::RawChar* const> chars);

 private:
  std::vector<Group> groups_;
  std::vector<std::size_t> of_char_;  // per character, its group
  std::size_t page_ = 0;
};

SkewGroups skew_of_groups(std::span<const types::RawChar* const> chars) {
  SkewGroups skews(chars.size());
  std::vector<std::pair<float, std::size_t>> samples;  // (angle, character)
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    if (chars[idx]->turned_run != 0)
      continue;  // laid flat already
    const float angle = folded_angle(chars[idx]->rotation);
    if (std::fabs(angle) <= kSkewSampleBandDeg)
      samples.emplace_back(angle, idx);
  }
  // Level text gives samples of one angle, already in order: the sort is skipped.
  const auto by_angle = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(samples.begin(), samples.end(), by_angle))
    std::stable_sort(samples.begin(), samples.end(), by_angle);
  // Group 0 is the characters of no group, until the largest group is known.
  skews.groups_.emplace_back();
  std::size_t largest = 0;
  for (std::size_t begin = 0; begin < samples.size();) {
    std::size_t end = begin + 1;
    while (end < samples.size() && samples[end].first - samples[end - 1].first <= kAngleGroupGapDeg)
      ++end;
    SkewGroups::Group group;
    if (end - begin >= kMinSkewSamples && samples[begin].first == samples[end - 1].first) {
      // A group of one angle (level text): that angle, with no spread.
      group.theta = samples[begin].first * kDegToRad;
    } else if (end - begin >= kMinSkewSamples) {
      std::vector<float> angles;
      angles.reserve(end - begin);
      for (std::size_t at = begin; at < end; ++at)
        angles.push_back(samples[at].first);
      const float median = median_f32(angles);
      std::vector<float> deviations;
      deviations.reserve(angles.size());
      for (const float angle : angles)
        deviations.push_back(std::fabs(angle - median));
      if (median_f32(deviations) <= kSkewSpreadLimitDeg)
        group.theta = median * kDegToRad;
    }
    group.rotate = std::fabs(group.theta) >= kNegligibleAngleRad;
    group.cos_t = std::cos(group.theta);
    group.sin_t = std::sin(group.theta);
    const std::size_t number = skews.groups_.size();
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (std::size_t at = begin; at < end; ++at) {
      const types::RawChar& ch = *chars[samples[at].second];
      sum_x += ch.origin_x == 0.0f && ch.origin_y == 0.0f ? ch.bbox.x : ch.origin_x;
      sum_y += ch.origin_x == 0.0f && ch.origin_y == 0.0f ? ch.bbox.y : ch.origin_y;
      skews.of_char_[samples[at].second] = number;
    }
    const double count = static_cast<double>(end - begin);
    group.pivot_x = static_cast<float>(sum_x / count);
    group.pivot_y = static_cast<float>(sum_y / count);
    if (!std::isfinite(group.pivot_x) || !std::isfinite(group.pivot_y)) {
      group.pivot_x = 0.0f;
      group.pivot_y = 0.0f;
    }
    if (largest == 0 || end - begin > largest)
      skews.page_ = number;
    largest = std::max(largest, end - begin);
    skews.groups_.push_back(group);
    begin = end;
  }
  // Characters of no group (outside the band, not a number, turned runs) take the page's skew.
  skews.groups_[0] = skews.groups_[skews.page_];
  return skews;
}

// Two baselines of one line are read apart when at least kInterleavedGlyphs glyphs of one stand
// over glyphs of the other, each by more than kGlyphOverlapShare of the narrower glyph: their
// letters would interleave. A sub- or superscript, or a word set a little higher or lower, stands
// beside the glyphs of the line's baseline, not over them.
constexpr std::size_t kInterleavedGlyphs = 2;
constexpr float kGlyphOverlapShare = 0.5f;

// Where a character ends along its line.
float end_x(const Placed& placed) {
  const types::RawChar& ch = *placed.ch;
  return placed.x + (ch.advance > 0.0f ? ch.advance : ch.bbox.width);
}

bool is_glyph(const Placed& placed) {
  return !model::is_white_space(placed.ch->ch) && placed.ch->turned_run == 0;
}

// One baseline of a line: the characters of one y (line[begin, end), left to right), and the line
// it is read in.
struct Row {
  std::size_t begin;
  std::size_t end;
  std::size_t glyphs = 0;  // characters other than white space
  float size = 0.0f;       // its largest glyph
  std::size_t line = 0;
};

// True when rows a and b of `line` interleave (kInterleavedGlyphs): a walk over both left to right.
bool rows_interleave(std::span<const Placed> line, const Row& a, const Row& b) {
  if (a.glyphs < kInterleavedGlyphs || b.glyphs < kInterleavedGlyphs)
    return false;
  std::size_t over = 0;
  std::size_t at_a = a.begin;
  for (std::size_t at_b = b.begin; at_b < b.end; ++at_b) {
    const Placed& glyph = line[at_b];
    if (!is_glyph(glyph))
      continue;
    const float x0 = glyph.x;
    const float x1 = end_x(glyph);
    while (at_a < a.end && !(end_x(line[at_a]) > x0))
      ++at_a;  // a's glyphs ending before this one starts end before every later one of b too
    for (std::size_t other = at_a; other < a.end && line[other].x < x1; ++other) {
      if (!is_glyph(line[other]))
        continue;
      const float overlap = std::min(x1, end_x(line[other])) - std::max(x0, line[other].x);
      const float narrower = std::min(x1 - x0, end_x(line[other]) - line[other].x);
      if (overlap > kGlyphOverlapShare * narrower) {
        if (++over >= kInterleavedGlyphs)
          return true;
        break;
      }
    }
  }
  return false;
}

// Sorts the characters of one line (placed, top first) left to right into out. Baselines the
// tolerance took together whose glyphs stand over each other (rows_interleave: a small line set
// under a heading's baseline, over the same width) are lines of their own, read top first, as the
// layout text reads each baseline apart: sorting them together would interleave their letters.
// Sub- and superscripts, words set a little higher or lower and a glyph drawn apart (an accent)
// stay in the line. A line holding characters read along a skew has no baselines of its own to
// part by.
template <class ByX>
void emit_line(std::span<Placed> line, const ByX& by_x, std::vector<const types::RawChar*>& out) {
  const auto emit = [&](std::span<Placed> part) {
    if (!std::is_sorted(part.begin(), part.end(), by_x))
      std::stable_sort(part.begin(), part.end(), by_x);
    for (const Placed& placed : part)
      out.push_back(placed.ch);
  };
  const bool skewed =
      std::any_of(line.begin(), line.end(), [](const Placed& placed) { return placed.skewed; });
  if (skewed || line.size() < 4 || line.front().y == line.back().y) {
    emit(line);
    return;
  }
  std::vector<Row> rows;
  for (std::size_t idx = 0; idx < line.size(); ++idx) {
    if (rows.empty() || line[idx].y != line[rows.back().begin].y)
      rows.push_back(Row{idx, idx});
    rows.back().end = idx + 1;
    if (is_glyph(line[idx])) {
      ++rows.back().glyphs;
      rows.back().size = std::max(rows.back().size, size_of(*line[idx].ch));
    }
  }
  // The size of the line's main row, the one of most glyphs.
  const float line_size =
      std::max_element(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.glyphs < b.glyphs;
      })->size;
  // Short rows set in a script's size against the line's main row hold sub- and superscripts:
  // two of them standing over each other are scripts stacked after one base, not two lines.
  const auto script_row = [line_size](const Row& row) {
    return row.glyphs <= kMaxScriptChars && row.size < kScriptSize * line_size &&
           row.size >= kMinScriptSize * line_size;
  };
  const auto apart = [&](const Row& a, const Row& b) {
    return !(script_row(a) && script_row(b)) && rows_interleave(line, a, b);
  };
  // Each row joins the first line none of whose rows it interleaves with; a row of fewer glyphs
  // than interleaving takes stays in the first, and is not looked at again.
  std::vector<std::vector<std::size_t>> lines(1);
  std::vector<std::vector<std::size_t>> checked(1);  // per line, its rows that may interleave
  for (std::size_t idx = 0; idx < rows.size(); ++idx) {
    Row& row = rows[idx];
    if (row.glyphs >= kInterleavedGlyphs) {
      while (row.line < checked.size() &&
             std::any_of(checked[row.line].begin(), checked[row.line].end(),
                         [&](std::size_t other) { return apart(rows[other], row); })) {
        ++row.line;
      }
      if (row.line == checked.size()) {
        checked.emplace_back();
        lines.emplace_back();
      }
      checked[row.line].push_back(idx);
    }
    lines[row.line].push_back(idx);
  }
  if (lines.size() == 1) {
    emit(line);
    return;
  }
  std::vector<Placed> parted;
  parted.reserve(line.size());
  for (const std::vector<std::size_t>& members : lines) {
    const std::size_t start = parted.size();
    for (const std::size_t idx : members)
      parted.insert(parted.end(), line.begin() + static_cast<std::ptrdiff_t>(rows[idx].begin),
                    line.begin() + static_cast<std::ptrdiff_t>(rows[idx].end));
    emit(std::span<Placed>(parted).subspan(start));
  }
}

// Scripts of one base whose characters, read by x, change rows at least this often are stacked
// over each other so that their letters would interleave ("x" with "2k" over "ij").
constexpr std::size_t kStackedRowChanges = 2;

// Puts each sub- or superscript (`bases`, script_bases) on its base's line. Where the scripts of
// one base stand stacked over each other, each script row is read whole where the first of them
// starts, the rows in content order: "x2k ij", not "x2ikj". Other scripts sort by their own x.
void read_scripts_on_base_lines(std::vector<Placed>& placed, std::span<const std::size_t> bases) {
  for (std::size_t idx = 0; idx < placed.size(); ++idx)
    placed[idx].base = idx;
  std::vector<std::pair<std::size_t, std::size_t>> scripts;  // (base, character)
  for (std::size_t idx = 0; idx < bases.size(); ++idx) {
    if (bases[idx] != idx)
      scripts.emplace_back(bases[idx], idx);
  }
  std::stable_sort(scripts.begin(), scripts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> members;
  for (std::size_t begin = 0; begin < scripts.size();) {
    std::size_t end = begin;
    members.clear();
    while (end < scripts.size() && scripts[end].first == scripts[begin].first)
      members.push_back(scripts[end++].second);
    // Rows by their own y, numbered in content order.
    std::vector<float> row_ys;
    std::vector<std::size_t> row_of(members.size());
    for (std::size_t at = 0; at < members.size(); ++at) {
      const float y = placed[members[at]].y;
      const auto found = std::find(row_ys.begin(), row_ys.end(), y);
      row_of[at] = static_cast<std::size_t>(found - row_ys.begin()) + 1;
      if (found == row_ys.end())
        row_ys.push_back(y);
    }
    std::vector<std::size_t> by_x(members.size());
    for (std::size_t at = 0; at < by_x.size(); ++at)
      by_x[at] = at;
    std::stable_sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) {
      return less_nan_last(placed[members[a]].x, placed[members[b]].x);
    });
    std::size_t changes = 0;
    float start = placed[members[by_x.front()]].line_x;
    for (std::size_t at = 1; at < by_x.size(); ++at)
      changes += row_of[by_x[at]] != row_of[by_x[at - 1]] ? 1 : 0;
    for (std::size_t at = 0; at < members.size(); ++at) {
      Placed& script = placed[members[at]];
      script.y = placed[scripts[begin].first].y;
      script.base = scripts[begin].first;
      if (changes >= kStackedRowChanges) {
        script.line_x = start;
        script.script_row = row_of[at];
      }
    }
    begin = end;
  }
}

}  // namespace

bool is_script_pair(const types::RawChar& earlier, const types::RawChar& later) noexcept {
  const float small = std::min(size_of(earlier), size_of(later));
  const float large = std::max(size_of(earlier), size_of(later));
  if (!(small < kScriptSize * large) || !(small >= kMinScriptSize * large))
    return false;
  if (!(earlier.bbox.y < later.bbox.y + later.bbox.height &&
        later.bbox.y < earlier.bbox.y + earlier.bbox.height))
    return false;
  if (!(std::fabs(later.origin_y - earlier.origin_y) >= kScriptShift * large))
    return false;  // a smaller glyph on the same baseline (Latin beside larger CJK) is no script
  const float end = earlier.advance > 0.0f ? earlier.origin_x + earlier.advance
                                           : earlier.bbox.x + earlier.bbox.width;
  const float start = earlier.advance > 0.0f ? later.origin_x : later.bbox.x;
  return std::fabs(start - end) <= kScriptReach * large;
}

bool is_vertical_rotation(float rotation_deg) noexcept {
  const float angle = normalized_angle(rotation_deg);
  return std::fabs(angle - 90.0f) <= kVerticalBandDeg ||
         std::fabs(angle - 270.0f) <= kVerticalBandDeg;
}

float median_f32(std::span<const float> values) {
  if (values.empty())
    return 0.0f;
  std::vector<float> sorted(values.begin(), values.end());
  std::stable_sort(sorted.begin(), sorted.end(), less_nan_last);
  const std::size_t n = sorted.size();
  if (n % 2 == 1)
    return sorted[n / 2];
  return (sorted[n / 2 - 1] + sorted[n / 2]) * 0.5f;
}

std::vector<const types::RawChar*> order_horizontal_chars_by_line(
    std::span<const types::RawChar* const> chars) {
  // Per character its angle group's skew (see skew_of_groups), by position in `chars`.
  const SkewGroups skews = skew_of_groups(chars);
  const float page_theta = skews.page_theta();

  const std::vector<float> run_starts = turned_run_starts(chars);
  std::vector<Placed> placed;
  placed.reserve(chars.size());
  const std::vector<std::size_t> bases = script_bases(chars);
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    const types::RawChar* ch = chars[idx];
    float x = ch->origin_x;
    float y = ch->origin_y;
    if (x == 0.0f && y == 0.0f) {
      x = ch->bbox.x;
      y = ch->bbox.y;
    }
    const SkewGroups::Group& group = skews.group_of(idx);
    if (group.rotate) {
      // Rotated about the group's middle: a group keeps its place among the page's other text.
      const float dx = x - group.pivot_x;
      const float dy = y - group.pivot_y;
      placed.push_back(Placed{group.pivot_x + dx * group.cos_t + dy * group.sin_t,
                              group.pivot_y + dy * group.cos_t - dx * group.sin_t, ch, 0.0f, true});
    } else {
      placed.push_back(Placed{x, y, ch, 0.0f, false});
    }
    placed.back().group = skews.lines_of(idx);
    placed.back().line_x = ch->turned_run != 0 && std::fabs(page_theta) < kNegligibleAngleRad
                               ? run_starts[ch->turned_run]
                               : placed.back().x;
    if (ch->advance <= 0.0f && model::is_combining_mark(ch->ch))
      placed.back().line_x -= kMarkBackEm * size_of(*ch);  // see kMarkBackEm
  }
  read_scripts_on_base_lines(placed, bases);
  const auto top_first = [](const Placed& a, const Placed& b) {
    if (less_nan_last(b.y, a.y))
      return true;  // y descending: top first
    if (less_nan_last(a.y, b.y))
      return false;
    return less_nan_last(a.x, b.x);
  };
  // A page drawn in reading order is in this order already: the sort is skipped.
  if (!std::is_sorted(placed.begin(), placed.end(), top_first))
    std::stable_sort(placed.begin(), placed.end(), top_first);

  std::vector<const types::RawChar*> out;
  out.reserve(placed.size());
  // Left to right; a turned run laid flat sorts whole at its start.
  const auto by_x = [](const Placed& a, const Placed& b) {
    if (less_nan_last(a.line_x, b.line_x))
      return true;
    if (less_nan_last(b.line_x, a.line_x))
      return false;
    if (a.ch->turned_run != b.ch->turned_run)
      return a.ch->turned_run < b.ch->turned_run;
    if (a.base == b.base && a.script_row != b.script_row)
      return a.script_row < b.script_row;
    return less_nan_last(a.x, b.x);
  };
  // Lines are cut within each angle group, so that no line of one group chains lines of another
  // into one; the lines of all groups then follow each other top first.
  const bool one_group = std::all_of(placed.begin(), placed.end(), [&](const Placed& each) {
    return each.group == placed.front().group;
  });
  if (!one_group) {
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.group < b.group; });
  }
  struct Cut {
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Cut> lines;
  std::size_t line_start = 0;
  for (std::size_t idx = 1; idx <= placed.size(); ++idx) {
    const bool cut = idx == placed.size() || placed[idx - 1].group != placed[idx].group ||
                     !within_tolerance(placed[idx - 1].y, placed[idx].y,
                                       size_of(*placed[idx - 1].ch), size_of(*placed[idx].ch));
    if (!cut)
      continue;
    lines.push_back({line_start, idx});
    line_start = idx;
  }
  if (!one_group) {
    std::stable_sort(lines.begin(), lines.end(), [&placed](const Cut& a, const Cut& b) {
      return less_nan_last(placed[b.begin].y, placed[a.begin].y);
    });
  }
  for (const Cut& line : lines)
    emit_line(std::span<Placed>(placed).subspan(line.begin, line.end - line.begin), by_x, out);
  return out;
}

std::vector<const types::RawChar*> cluster_chars_into_lines(std::span<const types::RawChar> chars) {
  std::vector<const types::RawChar*> horizontal;
  std::vector<const types::RawChar*> vertical;
  for (const types::RawChar& ch : chars) {
    const bool down = ch.turned_run == 0 && is_vertical_rotation(ch.rotation);  // see turned_run
    (down ? vertical : horizontal).push_back(&ch);
  }
  std::vector<const types::RawChar*> out;
  out.reserve(chars.size());
  if (!horizontal.empty())
    out = order_horizontal_chars_by_line(horizontal);
  if (vertical.empty())
    return out;

  // Columns left to right; columns of text read downward (vertical writing, text turned clockwise)
  // follow each other from the right.
  std::size_t downward = 0;
  for (const types::RawChar* ch : vertical)
    downward += std::fabs(normalized_angle(ch->rotation) - 270.0f) <= kVerticalBandDeg ? 1 : 0;
  const bool right_to_left = 2 * downward > vertical.size();
  std::stable_sort(vertical.begin(), vertical.end(),
                   [right_to_left](const types::RawChar* a, const types::RawChar* b) {
                     return right_to_left ? less_nan_last(b->bbox.x, a->bbox.x)
                                          : less_nan_last(a->bbox.x, b->bbox.x);
                   });
  const auto top_first = [](const types::RawChar* a, const types::RawChar* b) {
    return less_nan_last(b->bbox.y, a->bbox.y);
  };
  std::size_t column_start = 0;
  for (std::size_t idx = 1; idx <= vertical.size(); ++idx) {
    const bool cut = idx == vertical.size() ||
                     !within_tolerance(vertical[idx - 1]->bbox.x, vertical[idx]->bbox.x,
                                       size_of(*vertical[idx - 1]), size_of(*vertical[idx]));
    if (!cut)
      continue;
    std::stable_sort(vertical.begin() + static_cast<std::ptrdiff_t>(column_start),
                     vertical.begin() + static_cast<std::ptrdiff_t>(idx), top_first);
    out.insert(out.end(), vertical.begin() + static_cast<std::ptrdiff_t>(column_start),
               vertical.begin() + static_cast<std::ptrdiff_t>(idx));
    column_start = idx;
  }
  return out;
}

}  // namespace kivo::formats::pdf::pages::text::clustering
