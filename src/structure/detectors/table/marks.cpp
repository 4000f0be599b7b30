#include "structure/detectors/table/marks.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::detectors::table::marks {
namespace {

// Shares of a candidate's texts that make it formulas or a plot's labels.
constexpr float kFormulaShare = 0.5f;
constexpr float kTickShare = 0.6f;
// Share of a candidate's texts (dashes and check marks aside) that must be words or numbers.
constexpr float kWordShare = 0.5f;
// Letters and digits of a code ("T3-C0", "A12"); formula variables with their subscripts have
// fewer.
constexpr long kCodeChars = 3;
// Longest formula piece (characters), fewest tick labels in a run, and how closely the steps of a
// run must agree (share of the step).
constexpr std::size_t kMaxPieceChars = 3;
constexpr std::size_t kMinTicks = 3;
constexpr double kStepAgreement = 0.1;
// Ticks of one axis share an alignment within this many text heights, and their spacing may vary
// by twice that (or a tenth of a step); a chart has two axes.
constexpr float kAlignHeights = 0.3f;
constexpr std::size_t kMinAxes = 2;
// Labels of an axis down the page stand at least this many text heights apart; a table's rows of
// evenly stepping figures stand closer.
constexpr float kAxisPitch = 2.0f;

bool relation_or_operation(char32_t ch) {
  switch (ch) {
    case U'=': case U'+': case U'<': case U'>': case U'\\': case U'|': case U'^':
    case U'\u2212': case U'\u00D7': case U'\u00F7': case U'\u00B1': case U'\u2208':
    case U'\u2209': case U'\u2282': case U'\u2286': case U'\u222A': case U'\u2229':
    case U'\u2211': case U'\u220F': case U'\u222B': case U'\u221A': case U'\u2192':
    case U'\u21D2': case U'\u2260': case U'\u2248': case U'\u2264': case U'\u2265':
    case U'\u2202': case U'\u2207': case U'\u2216': case U'\u2200': case U'\u2203':
      return true;
    default:
      return false;
  }
}

bool greek(char32_t ch) { return ch >= U'\u0391' && ch <= U'\u03C9'; }

bool latin_letter(char32_t ch) { return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z'); }

bool digit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

struct Piece {
  bool piece = false;  // a formula piece
  bool sign = false;   // a relation or operation sign among its characters
};

// A sign or a run of signs, or one letter (Latin or Greek) with a digit subscript.
Piece formula_piece(std::string_view content) {
  const std::vector<char32_t> chars = model::decode_utf8(model::trim(content));
  if (chars.empty() || chars.size() > kMaxPieceChars)
    return {};
  const bool signs = std::all_of(chars.begin(), chars.end(), relation_or_operation);
  const bool variable = (latin_letter(chars.front()) || greek(chars.front())) &&
                        std::all_of(chars.begin() + 1, chars.end(), digit);
  const bool has_sign = std::any_of(chars.begin(), chars.end(), relation_or_operation);
  return {signs || variable || (greek(chars.front()) && chars.size() == 1), has_sign};
}

// The number a text writes, if any: digits with at most one decimal point and thousands
// separators between groups of three, an optional minus and currency sign, an optional percent.
std::optional<double> number(std::string_view content) {
  std::string_view text = model::trim(content);
  if (text.empty() || text.size() > 16)
    return std::nullopt;
  bool negative = false;
  if (text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  } else if (text.substr(0, 3) == "\u2212") {
    negative = true;
    text.remove_prefix(3);
  }
  if (!text.empty() && text.front() == '$')
    text.remove_prefix(1);
  if (!text.empty() && text.back() == '%')
    text.remove_suffix(1);
  double value = 0.0;
  double scale = 0.0;
  std::size_t digits = 0;       // in the current group
  bool grouped = false;         // a thousands separator seen
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      any = true;
      ++digits;
      if (scale > 0.0) {
        value += (c - '0') / scale;
        scale *= 10.0;
      } else {
        value = value * 10.0 + (c - '0');
      }
    } else if (c == ',' && scale == 0.0 && digits > 0 && (!grouped || digits == 3) &&
               digits <= 3) {
      grouped = true;
      digits = 0;
    } else if (c == '.' && scale == 0.0 && (!grouped || digits == 3)) {
      scale = 10.0;
      digits = 0;
      grouped = false;
    } else {
      return std::nullopt;
    }
  }
  if (!any || (grouped && digits != 3))
    return std::nullopt;
  return negative ? -value : value;
}

// A letter of a word: Latin, Greek, Cyrillic, Hebrew, Arabic and the scripts after them.
bool word_letter(char32_t ch) {
  if (latin_letter(ch))
    return true;
  if (ch < 0xC0 || ch == 0xD7 || ch == 0xF7)
    return false;
  return ch <= 0x24F || (ch >= 0x370 && ch <= 0x6FF) || ch >= 0x3040;
}

// True for a word: two letters in a row, or one letter of a script written without spaces.
bool word(std::span<const char32_t> chars) {
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    if (chars[idx] >= 0x3040 && word_letter(chars[idx]))
      return true;
    if (idx + 1 < chars.size() && word_letter(chars[idx]) && word_letter(chars[idx + 1]))
      return true;
  }
  return false;
}

// Dashes, dots and check marks standing for an empty or ticked cell.
bool placeholder(char32_t ch) {
  switch (ch) {
    case U'-': case U'.': case U'\u2013': case U'\u2014': case U'\u2012': case U'\u2022':
    case U'\u2713': case U'\u2714': case U'\u2717': case U'\u2718': case U'\u25CF':
    case U'\u25CB': case U'\u00B7':
      return true;
    default:
      return false;
  }
}

// Digits without letters: a figure, a date, a code.
bool figure(std::string_view content) {
  bool digits = false;
  for (const char c : content) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte) != 0 || byte >= 0x80)
      return false;
    digits = digits || (c >= '0' && c <= '9');
  }
  return digits;
}

struct Tick {
  double value = 0.0;
  float along = 0.0f;   // the centre along the run
  float across = 0.0f;  // the alignment position across it
  std::size_t primitive_index = 0;
};

// Marks the ticks of `sorted` (ascending by `along`) that stand in runs of at least kMinTicks
// stepping by one amount at one spacing.
void mark_steady_runs(std::span<const Tick> sorted, float slack, std::vector<std::size_t>& run_of,
                      std::vector<float>& steps) {
  std::size_t first = 0;
  while (first + 1 < sorted.size()) {
    const double value_step = sorted[first + 1].value - sorted[first].value;
    const double place_step = sorted[first + 1].along - sorted[first].along;
    std::size_t last = first + 1;
    if (value_step != 0.0 && place_step > 0.0) {
      while (last + 1 < sorted.size()) {
        const double value = sorted[last + 1].value - sorted[last].value;
        const double place = sorted[last + 1].along - sorted[last].along;
        if (std::fabs(value - value_step) > kStepAgreement * std::fabs(value_step) ||
            std::fabs(place - place_step) > std::fmax(kStepAgreement * place_step, slack))
          break;
        ++last;
      }
    }
    if (last + 1 - first >= kMinTicks) {
      // The same labels found again by another alignment keep the run they were given.
      std::size_t run = 0;
      for (std::size_t idx = first; idx <= last && run == 0; ++idx)
        run = run_of[sorted[idx].primitive_index];
      if (run == 0) {
        steps.push_back(static_cast<float>(place_step));
        run = steps.size();
      }
      for (std::size_t idx = first; idx <= last; ++idx)
        run_of[sorted[idx].primitive_index] = run;
      first = last;
    } else {
      ++first;
    }
  }
}

// Splits `ticks` into lines sharing an alignment (`across` within `tolerance` of the line's
// first), ordered along each line, and marks the steady runs of each.
void mark_aligned_runs(std::vector<Tick> ticks, float tolerance, std::vector<std::size_t>& run_of,
                       std::vector<float>& steps) {
  std::sort(ticks.begin(), ticks.end(), [](const Tick& a, const Tick& b) {
    return model::float_total_less(a.across, b.across);
  });
  std::size_t first = 0;
  while (first < ticks.size()) {
    std::size_t end = first + 1;
    while (end < ticks.size() && ticks[end].across - ticks[first].across <= tolerance)
      ++end;
    std::vector<Tick> line(ticks.begin() + static_cast<std::ptrdiff_t>(first),
                           ticks.begin() + static_cast<std::ptrdiff_t>(end));
    std::sort(line.begin(), line.end(), [](const Tick& a, const Tick& b) {
      return model::float_total_less(a.along, b.along);
    });
    mark_steady_runs(line, 2.0f * tolerance, run_of, steps);
    first = end;
  }
}

// A tick label placed by its centre.
struct Placed {
  double value = 0.0;
  float x = 0.0f;
  float y = 0.0f;
  std::size_t primitive_index = 0;
};

// Marks the runs of labels along slanted axes (a plot drawn in perspective): at least kMinTicks
// numbers, each the same step (within `slack` each way, and within kStepAgreement of the value
// step) across and down the page from the one before, the step rising at least kMinSlope of its
// run or running that much of its rise. Each label looks for the next among the kSlantNeighbours
// after it across the page, so a page of figures costs a bounded search per label.
void mark_slanted_runs(std::vector<Placed> labels, float slack, std::vector<std::size_t>& run_of,
                       std::vector<float>& steps) {
  constexpr std::size_t kSlantNeighbours = 8;
  constexpr float kMinSlope = 0.1f;
  std::sort(labels.begin(), labels.end(),
            [](const Placed& a, const Placed& b) { return model::float_total_less(a.x, b.x); });
  const auto slanted = [&](float dx, float dy) {
    const float run = std::fabs(dx);
    const float rise = std::fabs(dy);
    return run > slack && rise > slack && std::fmin(run, rise) >= kMinSlope * std::fmax(run, rise);
  };
  for (std::size_t first = 0; first < labels.size(); ++first) {
    if (run_of[labels[first].primitive_index] != 0)
      continue;
    const std::size_t end = std::min(labels.size(), first + 1 + kSlantNeighbours);
    for (std::size_t second = first + 1; second < end; ++second) {
      const float dx = labels[second].x - labels[first].x;
      const float dy = labels[second].y - labels[first].y;
      const double value_step = labels[second].value - labels[first].value;
      if (!slanted(dx, dy) || value_step == 0.0)
        continue;
      std::vector<std::size_t> run{first, second};
      bool grew = true;
      while (grew) {
        grew = false;
        const Placed& last = labels[run.back()];
        const std::size_t stop = std::min(labels.size(), run.back() + 1 + kSlantNeighbours);
        for (std::size_t next = run.back() + 1; next < stop; ++next) {
          const Placed& candidate = labels[next];
          if (std::fabs(candidate.x - last.x - dx) <= slack &&
              std::fabs(candidate.y - last.y - dy) <= slack &&
              std::fabs(candidate.value - last.value - value_step) <=
                  kStepAgreement * std::fabs(value_step)) {
            run.push_back(next);
            grew = true;
            break;
          }
        }
      }
      if (run.size() < kMinTicks)
        continue;
      steps.push_back(std::hypot(dx, dy));
      for (const std::size_t idx : run)
        run_of[labels[idx].primitive_index] = steps.size();
      break;
    }
  }
}

}  // namespace

bool mostly_formula_pieces(std::span<const cells::TextAssignment> assignments,
                           std::span<const model::Primitive> primitives) {
  std::size_t texts = 0;
  std::size_t pieces = 0;
  bool sign = false;
  for (const cells::TextAssignment& assignment : assignments) {
    const auto* text = primitives[assignment.primitive_index].text();
    if (text == nullptr)
      continue;
    ++texts;
    const Piece piece = formula_piece(text->content);
    pieces += piece.piece ? 1 : 0;
    sign = sign || piece.sign;
  }
  return sign && texts > 0 &&
         static_cast<float>(pieces) >= kFormulaShare * static_cast<float>(texts);
}

bool mostly_symbols(std::span<const cells::TextAssignment> assignments,
                    std::span<const model::Primitive> primitives) {
  // Judged cell by cell: a cell's pieces may be set one by one ("(n = 432)" in five texts).
  std::map<std::pair<std::size_t, std::size_t>, std::string> cells;
  for (const cells::TextAssignment& assignment : assignments) {
    const auto* text = primitives[assignment.primitive_index].text();
    if (text == nullptr)
      continue;
    std::string& cell = cells[{assignment.row, assignment.col}];
    cell.append(cell.empty() ? "" : " ").append(model::trim(text->content));
  }
  std::size_t counted = 0;
  std::size_t worded = 0;
  for (const auto& [at, content] : cells) {
    const std::vector<char32_t> chars = model::decode_utf8(content);
    if (chars.empty() || std::all_of(chars.begin(), chars.end(), [](char32_t ch) {
          return placeholder(ch) || ch == U' ';
        })) {
      continue;
    }
    ++counted;
    // The whole cell a number, or a piece of it a word, a code or a number of several digits
    // (a formula's subscripts are single digits).
    bool substantive = number(content).has_value();
    std::size_t start = 0;
    while (!substantive && start < chars.size()) {
      std::size_t end = start;
      while (end < chars.size() && chars[end] != U' ')
        ++end;
      const std::span<const char32_t> piece(chars.data() + start, end - start);
      const auto alphanumerics = std::count_if(piece.begin(), piece.end(), [](char32_t ch) {
        return word_letter(ch) || digit(ch);
      });
      const auto digits = std::count_if(piece.begin(), piece.end(), digit);
      substantive = word(piece) || alphanumerics >= kCodeChars || digits >= 2;
      start = end + 1;
    }
    worded += substantive ? 1 : 0;
  }
  return counted > 0 && static_cast<float>(worded) < kWordShare * static_cast<float>(counted);
}

TickRuns tick_runs(std::span<const model::Primitive> primitives) {
  TickRuns out;
  std::vector<std::size_t> run_of(primitives.size(), 0);
  std::vector<float> heights;
  std::vector<Tick> lefts;
  std::vector<Tick> centres;
  std::vector<Tick> rights;
  std::vector<Tick> rows;
  std::vector<Placed> placed;
  for (std::size_t idx = 0; idx < primitives.size(); ++idx) {
    const auto* text = primitives[idx].text();
    if (text == nullptr)
      continue;
    const std::optional<double> value = number(text->content);
    if (!value)
      continue;
    const model::BoundingBox& box = primitives[idx].bbox;
    const float cy = box.y + box.height / 2.0f;
    const float cx = box.x + box.width / 2.0f;
    heights.push_back(box.height);
    lefts.push_back({*value, cy, box.x, idx});
    centres.push_back({*value, cy, cx, idx});
    rights.push_back({*value, cy, box.x + box.width, idx});
    rows.push_back({*value, cx, cy, idx});
    placed.push_back({*value, cx, cy, idx});
  }
  if (heights.size() < kMinTicks) {
    out.run_of = std::move(run_of);
    return out;
  }
  std::nth_element(heights.begin(),
                   heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2), heights.end(),
                   model::FloatTotalLess{});
  const float height = heights[heights.size() / 2];
  const float tolerance = kAlignHeights * height;
  // A number in a run down the page and in one across it is a value of a grid of figures
  // stepping evenly both ways (a times table, a calendar), not an axis's label; so is one of a run
  // down the page set at a table's row pitch.
  std::vector<float> steps;  // the spacing of each run, by its number less one
  std::vector<std::size_t> across(primitives.size(), 0);
  for (std::vector<Tick>* ticks : {&lefts, &centres, &rights})
    mark_aligned_runs(std::move(*ticks), tolerance, run_of, steps);
  out.first_across = steps.size() + 1;
  mark_aligned_runs(std::move(rows), tolerance, across, steps);
  // Runs along a slanted axis count with the runs across the page.
  mark_slanted_runs(std::move(placed), tolerance, across, steps);
  for (std::size_t idx = 0; idx < run_of.size(); ++idx) {
    if (run_of[idx] == 0) {
      run_of[idx] = across[idx];
    } else if (across[idx] != 0 || steps[run_of[idx] - 1] < kAxisPitch * height) {
      run_of[idx] = 0;
    }
  }
  out.run_of = std::move(run_of);
  return out;
}

bool mostly_tick_labels(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives, const TickRuns& found) {
  // Columns of steady numbers (years, serial numbers) are common in tables, beside figures that
  // step unevenly; a plot's labels are its axes' ticks and words (its titles and legend).
  std::size_t texts = 0;
  std::size_t figures = 0;
  std::vector<std::size_t> runs;  // of the ticks, one entry a tick
  std::vector<std::size_t> text_rows;
  // The rows and the values of each run across.
  std::map<std::size_t, std::pair<std::vector<std::size_t>, std::vector<double>>> across;
  for (const cells::TextAssignment& assignment : assignments) {
    const std::size_t idx = assignment.primitive_index;
    const auto* text = primitives[idx].text();
    if (text == nullptr)
      continue;
    ++texts;
    text_rows.push_back(assignment.row);
    const std::size_t run = idx < found.run_of.size() ? found.run_of[idx] : 0;
    if (run != 0) {
      runs.push_back(run);
      if (run >= found.first_across) {
        across[run].first.push_back(assignment.row);
        across[run].second.push_back(number(text->content).value_or(0.0));
      }
    } else if (figure(text->content)) {
      ++figures;
    }
  }
  if (texts == 0)
    return false;
  // A chart has at most two value axes across the page, and stacked plots repeat their axis's
  // labels: more runs of other values, level each in a row of its own and in half the candidate's
  // rows or more, are rows of a table whose figures step evenly along the row (a base and its
  // multiples). A slanted axis's labels stand in rows of their own.
  std::vector<std::size_t> level_rows;
  std::vector<std::vector<double>> level_values;
  for (auto& [run, found_run] : across) {
    const std::vector<std::size_t>& rows = found_run.first;
    std::vector<double>& values = found_run.second;
    if (std::all_of(rows.begin(), rows.end(), [&](std::size_t row) { return row == rows.front(); })) {
      level_rows.push_back(rows.front());
      std::sort(values.begin(), values.end());
      level_values.push_back(values);
    }
  }
  std::sort(level_rows.begin(), level_rows.end());
  level_rows.erase(std::unique(level_rows.begin(), level_rows.end()), level_rows.end());
  std::sort(level_values.begin(), level_values.end());
  level_values.erase(std::unique(level_values.begin(), level_values.end()), level_values.end());
  std::sort(text_rows.begin(), text_rows.end());
  text_rows.erase(std::unique(text_rows.begin(), text_rows.end()), text_rows.end());
  if (level_values.size() > kMinAxes && 2 * level_rows.size() >= text_rows.size())
    return false;
  const std::size_t ticks = runs.size();
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  // A chart has at most two value axes down the page: more runs of evenly stepping figures side
  // by side are columns of a table.
  const auto down = static_cast<std::size_t>(std::count_if(
      runs.begin(), runs.end(), [&](std::size_t run) { return run < found.first_across; }));
  if (down > kMinAxes)
    return false;
  if (static_cast<float>(ticks) >= kTickShare * static_cast<float>(texts))
    return true;
  // No figure but the ticks of two axes or more: a chart with its titles and legend.
  return figures == 0 && runs.size() >= kMinAxes && ticks >= 2 * kMinTicks;
}

}  // namespace kivo::structure::detectors::table::marks
