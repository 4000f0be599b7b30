#include "structure/engine/mono_columns.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/engine/wide_gaps.hpp"

namespace kivo::structure::engine {
namespace {

// Character advances of a monospaced run are whole numbers of one pitch (a place the run leaves
// without a character is blank) within this share of the pitch; a run needs this many characters.
constexpr float kOnPitch = 0.05f;
constexpr std::size_t kMinChars = 8;
// Runs of one block: pitches within this share of each other, first characters on the block's grid
// within kOnPitch of a pitch, a line's top at most kLineStep of its height under the top of the
// line above (a blank line between them steps twice a line's pitch, and a box is about as tall).
constexpr float kSamePitch = 0.02f;
constexpr float kLineStep = 1.4f;
constexpr std::size_t kMinLines = 3;
// A column gap: text on at most one line in kLinesPerCrossing, and at least kWideLines lines
// leaving kWidePlaces places blank there.
constexpr std::size_t kLinesPerCrossing = 8;
constexpr std::size_t kWideLines = 2;
constexpr long kWidePlaces = 2;
// A dot leader: at least this many dots in a row, single spaces between them allowed.
constexpr std::size_t kLeaderDots = 2;
// A block wider than this many places is no line of text set on a grid.
constexpr long kMaxPlaces = 1000;

// A monospaced run of the page.
struct MonoRun {
  std::size_t primitive_index = 0;
  float pitch = 0.0f;  // advance of one character
  float left = 0.0f;   // left of the first character
  float top = 0.0f;
  float bottom = 0.0f;
  std::vector<long> places;  // each character's place, counted from the first character
  std::vector<bool> ink;     // the character shows text: no white space, no leader's dot
  std::vector<bool> letter;  // the character is a letter
  bool rule = false;         // dashes only: a rule drawn in text
};

bool is_letter(char32_t ch) {
  if (ch < 0x80)
    return std::isalpha(static_cast<unsigned char>(ch)) != 0;
  return ch >= 0xC0 && !model::is_white_space(ch) && !model::is_punctuation(ch);
}

bool is_dot(char32_t ch) {
  return ch == U'.' || ch == U'\u00B7' || ch == U'\u2026';
}

// Marks the dots of the run's leaders as no text.
void clear_leaders(const std::vector<model::CharPosition>& chars, std::vector<bool>& ink) {
  for (std::size_t idx = 0; idx < chars.size();) {
    if (!is_dot(chars[idx].ch)) {
      ++idx;
      continue;
    }
    std::size_t end = idx;
    std::size_t dots = 0;
    while (end < chars.size()) {
      if (is_dot(chars[end].ch)) {
        dots += chars[end].ch == U'\u2026' ? kLeaderDots : 1;
        ++end;
      } else if (chars[end].ch == U' ' && end + 1 < chars.size() && is_dot(chars[end + 1].ch)) {
        ++end;
      } else {
        break;
      }
    }
    if (dots >= kLeaderDots)
      std::fill(ink.begin() + static_cast<std::ptrdiff_t>(idx),
                ink.begin() + static_cast<std::ptrdiff_t>(end), false);
    idx = end;
  }
}

// The run as a MonoRun, or nullopt when it is no monospaced horizontal run.
std::optional<MonoRun> mono_run(const model::Primitive& primitive, std::size_t index) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr || primitive.has_format_hints() ||
      text->direction != model::TextDirection::Ltr || !text->char_positions ||
      text->char_positions->size() < kMinChars)
    return std::nullopt;
  const std::vector<model::CharPosition>& chars = *text->char_positions;
  const auto advance_to = [&chars](std::size_t idx) {
    return chars[idx].bbox.x - chars[idx - 1].bbox.x;
  };
  // The pitch is the median advance; the advances are taken again in order below.
  std::vector<float> advances;
  advances.reserve(chars.size());
  for (std::size_t idx = 1; idx < chars.size(); ++idx)
    advances.push_back(advance_to(idx));
  const auto middle = advances.begin() + static_cast<std::ptrdiff_t>(advances.size() / 2);
  std::nth_element(advances.begin(), middle, advances.end(), model::FloatTotalLess{});
  MonoRun run;
  run.primitive_index = index;
  run.pitch = *middle;
  if (!(run.pitch > 0.0f) || !std::isfinite(run.pitch))
    return std::nullopt;
  run.places.reserve(chars.size());
  run.places.push_back(0);
  for (std::size_t idx = 1; idx < chars.size(); ++idx) {
    const float steps = advance_to(idx) / run.pitch;
    const float whole = std::round(steps);
    if (!(whole >= 1.0f) || !(std::fabs(steps - whole) <= kOnPitch) ||
        whole > static_cast<float>(kMaxPlaces))
      return std::nullopt;
    run.places.push_back(run.places.back() + static_cast<long>(whole));
  }
  // Proportional runs are mostly turned away by their advances above, before this longer check.
  if (run.places.back() > kMaxPlaces || !chars_spell_text(*text))
    return std::nullopt;
  run.left = chars.front().bbox.x;
  run.top = primitive.bbox.y;
  run.bottom = primitive.bbox.y + primitive.bbox.height;
  run.ink.resize(chars.size());
  run.letter.resize(chars.size());
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    run.ink[idx] = !model::is_white_space(chars[idx].ch);
    run.letter[idx] = is_letter(chars[idx].ch);
  }
  run.rule = model::is_text_rule(text->content);
  clear_leaders(chars, run.ink);
  return run;
}

// The stretches of blank places between two characters that show text: (last place before, first
// place after), with the character indices either side.
struct Stretch {
  long from = 0;  // first blank place
  long to = 0;    // last blank place
  std::size_t before = 0;
  std::size_t after = 0;
};

std::vector<Stretch> inner_stretches(const MonoRun& run, long offset) {
  std::vector<Stretch> out;
  std::optional<std::size_t> last;
  for (std::size_t idx = 0; idx < run.ink.size(); ++idx) {
    if (!run.ink[idx])
      continue;
    if (last && run.places[idx] > run.places[*last] + 1)
      out.push_back({offset + run.places[*last] + 1, offset + run.places[idx] - 1, *last, idx});
    last = idx;
  }
  return out;
}

// Parts the runs of one block at its column gaps into `out`.
void part_block(std::span<const MonoRun> block, std::span<const model::Primitive> page,
                std::vector<std::vector<model::Primitive>>& out) {
  const float pitch = block.front().pitch;
  float origin = block.front().left;
  for (const MonoRun& run : block)
    origin = std::fmin(origin, run.left);
  std::vector<long> offsets;
  long width = 0;
  std::size_t lines = 0;
  for (const MonoRun& run : block) {
    // A run this far from the block's left edge sets no line of it (and its place would not fit).
    const float offset = (run.left - origin) / pitch;
    if (!(offset >= 0.0f && offset <= static_cast<float>(kMaxPlaces)))
      return;
    offsets.push_back(std::lround(offset));
    width = std::max(width, offsets.back() + run.places.back() + 1);
    lines += run.rule ? 0 : 1;
  }
  if (lines < kMinLines || width > kMaxPlaces)
    return;
  std::vector<std::size_t> inked(static_cast<std::size_t>(width), 0);
  std::vector<std::size_t> wide(static_cast<std::size_t>(width), 0);
  for (std::size_t run_idx = 0; run_idx < block.size(); ++run_idx) {
    const MonoRun& run = block[run_idx];
    if (run.rule)
      continue;
    for (std::size_t idx = 0; idx < run.ink.size(); ++idx) {
      if (run.ink[idx])
        ++inked[static_cast<std::size_t>(offsets[run_idx] + run.places[idx])];
    }
    for (const Stretch& stretch : inner_stretches(run, offsets[run_idx])) {
      if (stretch.to - stretch.from + 1 < kWidePlaces)
        continue;
      for (long place = stretch.from; place <= stretch.to; ++place)
        ++wide[static_cast<std::size_t>(place)];
    }
  }
  const std::size_t crossing = lines / kLinesPerCrossing;
  const auto is_gap = [&](long place) {
    const auto at = static_cast<std::size_t>(place);
    return inked[at] <= crossing && wide[at] >= kWideLines;
  };
  for (std::size_t run_idx = 0; run_idx < block.size(); ++run_idx) {
    const MonoRun& run = block[run_idx];
    const auto first = static_cast<std::size_t>(
        std::find(run.ink.begin(), run.ink.end(), true) - run.ink.begin());
    const auto last = static_cast<std::size_t>(
        run.ink.rend() - std::find(run.ink.rbegin(), run.ink.rend(), true));
    if (run.rule || first >= last)
      continue;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t begin = first;
    for (const Stretch& stretch : inner_stretches(run, offsets[run_idx])) {
      // One space between two words is a word gap, wherever it stands ("Design effect" over two
      // columns); between figures ("960 1,040") it may part columns.
      if (stretch.from == stretch.to && run.letter[stretch.before] && run.letter[stretch.after])
        continue;
      bool cut = false;
      for (long place = stretch.from; place <= stretch.to && !cut; ++place)
        cut = is_gap(place);
      if (cut) {
        ranges.emplace_back(begin, stretch.before + 1);
        begin = stretch.after;
      }
    }
    if (ranges.empty())
      continue;
    ranges.emplace_back(begin, last);
    out[run.primitive_index] = parts_of_run(page[run.primitive_index], ranges);
  }
}

}  // namespace

std::vector<std::vector<model::Primitive>> parts_at_column_gaps(
    std::span<const model::Primitive> page) {
  std::vector<std::vector<model::Primitive>> out(page.size());
  std::vector<MonoRun> runs;
  for (std::size_t idx = 0; idx < page.size(); ++idx) {
    if (std::optional<MonoRun> run = mono_run(page[idx], idx))
      runs.push_back(std::move(*run));
  }
  if (runs.size() < kMinLines)
    return out;
  std::stable_sort(runs.begin(), runs.end(), [](const MonoRun& a, const MonoRun& b) {
    return model::FloatTotalLess{}(a.top, b.top);
  });
  std::size_t first = 0;
  for (std::size_t idx = 1; idx <= runs.size(); ++idx) {
    bool joins = false;
    if (idx < runs.size()) {
      const MonoRun& run = runs[idx];
      const MonoRun& head = runs[first];
      const float places = (run.left - head.left) / head.pitch;
      joins = std::fabs(run.pitch - head.pitch) <= kSamePitch * head.pitch &&
              std::fabs(places - std::round(places)) <= kOnPitch &&
              run.top - runs[idx - 1].top <= kLineStep * (run.bottom - run.top);
    }
    if (joins)
      continue;
    part_block(std::span<const MonoRun>(runs).subspan(first, idx - first), page, out);
    first = idx;
  }
  return out;
}

}  // namespace kivo::structure::engine
