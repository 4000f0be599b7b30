#include "output/markdown/grid.hpp"

#include <algorithm>

#include "model/unicode_text.hpp"
#include "output/spatial/grid_layout.hpp"
#include "output/spatial/layout_math.hpp"

namespace kivo::output::markdown::grid {
namespace {

namespace lm = spatial::layout_math;
namespace grid_layout = spatial::grid_layout;

// Columns of blanks that one run may swallow to join the next run of the same style: words of one
// line set a few columns apart share one pair of markers, while runs further apart (other columns
// of a table or a page) keep their own.
constexpr std::size_t kRunJoinGap = 4;

struct Insertion {
  std::size_t position = 0;
  bool opening = false;
  std::u32string marker;
};

bool same_style(const FormattedRun& a, const FormattedRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.link == b.link;
}

// Blanks and punctuation: a stretch of them has no style of its own. Between two runs of one
// style it takes theirs; anywhere else it stays plain.
bool is_neutral(char32_t ch) {
  return model::is_white_space(ch) || model::is_punctuation(ch);
}

// True when the cells from `from` up to `to` (exclusive) are all blanks or punctuation.
bool only_neutral(std::u32string_view cells, std::size_t from, std::size_t to) {
  for (std::size_t pos = from; pos < to && pos < cells.size(); ++pos) {
    if (!is_neutral(cells[pos]))
      return false;
  }
  return true;
}

// Runs of one style join across blanks and punctuation (up to kRunJoinGap columns), so markers
// open and close around whole runs ("*x, y*", not "*x**,* *y*"). An emphasis run of nothing but
// punctuation opens no markers of its own: it joins a run of its style beside it, or stays plain.
// Link runs always keep their own markup.
std::vector<FormattedRun> merge_runs(std::vector<FormattedRun> runs, std::u32string_view cells) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const FormattedRun& a, const FormattedRun& b) { return a.start < b.start; });
  const auto neutral = [cells](const FormattedRun& run) {
    return !run.link && only_neutral(cells, run.start, run.end);
  };
  std::vector<FormattedRun> merged;
  std::vector<bool> merged_neutral;  // the merged run holds punctuation only
  for (FormattedRun& run : runs) {
    const bool run_neutral = neutral(run);
    if (!merged.empty() && same_style(merged.back(), run) &&
        run.start <= merged.back().end + kRunJoinGap &&
        only_neutral(cells, merged.back().end, run.start)) {
      merged.back().end = std::max(merged.back().end, run.end);
      merged_neutral.back() = merged_neutral.back() && run_neutral;
      continue;
    }
    merged.push_back(std::move(run));
    merged_neutral.push_back(run_neutral);
  }
  std::vector<FormattedRun> out;
  out.reserve(merged.size());
  for (std::size_t idx = 0; idx < merged.size(); ++idx) {
    if (!merged_neutral[idx])
      out.push_back(std::move(merged[idx]));
  }
  return out;
}

// The runs of one word written at `col`: one for the word, or one per styled part when it joins
// pieces of several styles (and is neither a link nor set right to left, where the cells do not
// follow its characters one for one).
void add_word_runs(const placement::PlacedWord& w, std::u32string_view text, std::size_t col,
                   std::vector<FormattedRun>& runs) {
  if (!w.parts.empty() && !w.link && text == lm::to_u32(w.text)) {
    for (const spatial::layout_words::StyledPart& part : w.parts) {
      const std::size_t end = std::min(part.end, text.size());
      if ((part.bold || part.italic) && part.begin < end)
        runs.push_back({std::nullopt, col + part.begin, col + end, part.bold, part.italic});
    }
    return;
  }
  if (w.bold || w.italic || w.link)
    runs.push_back({w.link, col, col + text.size(), w.bold, w.italic});
}

std::vector<Insertion> insertions_for(const std::vector<FormattedRun>& merged, std::size_t length) {
  std::vector<Insertion> out;
  for (const FormattedRun& run : merged) {
    const std::size_t s = std::min(length, run.start);
    const std::size_t e = std::min(length, run.end);
    if (run.start >= e)
      continue;
    std::string open;
    std::string close;
    if (run.bold)
      open += "**";
    if (run.italic)
      open += "*";
    if (run.link) {
      open += "[";
      close.append("](").append(*run.link).append(")");
    }
    if (run.italic)
      close += "*";
    if (run.bold)
      close += "**";
    out.push_back({s, true, lm::to_u32(open)});
    out.push_back({e, false, lm::to_u32(close)});
  }
  std::stable_sort(out.begin(), out.end(), [](const Insertion& a, const Insertion& b) {
    if (a.position != b.position)
      return a.position < b.position;
    return !a.opening && b.opening;
  });
  return out;
}

// Writes the cells with the markers, paying back marker widths with blanks outside runs. A marker
// never touches a neighbouring word: an opening marker leaves one blank after a word before it,
// and the repayment never takes the last blank before a word.
std::string build_line(std::u32string_view cells, const std::vector<Insertion>& insertions) {
  std::u32string out;
  out.reserve(cells.size() + 16);
  std::size_t depth = 0;
  std::size_t debt = 0;
  std::size_t next = 0;
  for (std::size_t pos = 0; pos < cells.size(); ++pos) {
    for (; next < insertions.size() && insertions[next].position == pos; ++next) {
      const Insertion& ins = insertions[next];
      const std::size_t width = ins.marker.size();
      if (ins.opening) {
        std::size_t blanks = 0;
        while (blanks < out.size() && out[out.size() - 1 - blanks] == U' ')
          ++blanks;
        const bool after_text = blanks < out.size();
        const std::size_t spare = after_text && blanks > 0 ? blanks - 1 : blanks;
        const std::size_t removed = std::min(width, spare);
        out.resize(out.size() - removed);
        out += ins.marker;
        ++depth;
        debt += width - removed;
      } else {
        out += ins.marker;
        depth = depth > 0 ? depth - 1 : 0;
        debt += width;
      }
    }
    const char32_t ch = cells[pos];
    if (depth == 0 && debt > 0) {
      const bool last_blank = pos + 1 < cells.size() && cells[pos + 1] != U' ';
      if (ch == U' ' && !last_blank) {
        --debt;
        continue;
      }
      // The next word ends the repayment; the rest of a word whose part closed a run does not
      // ("**0**8", then the blanks after it repay).
      if (ch != U' ' && pos > 0 && cells[pos - 1] == U' ')
        debt = 0;
    }
    out.push_back(ch);
  }
  for (; next < insertions.size(); ++next)
    out += insertions[next].marker;
  return lm::to_utf8(lm::trim_end(out));
}

}  // namespace

std::optional<std::string> render_row(std::u32string_view cells, std::vector<FormattedRun> runs) {
  const std::u32string_view trimmed = lm::trim_end(cells);
  if (trimmed.empty())
    return std::nullopt;
  if (runs.empty())
    return lm::to_utf8(trimmed);
  const std::vector<FormattedRun> merged = merge_runs(std::move(runs), trimmed);
  return build_line(trimmed, insertions_for(merged, trimmed.size()));
}

std::vector<std::string> render_page(std::span<const placement::PlacedWord> placed,
                                     std::span<const rules::RuleSegment> segments,
                                     const spatial::SpatialOptions& options, float aspect) {
  return render_owned_page(std::vector<placement::PlacedWord>(placed.begin(), placed.end()),
                           segments, options, aspect);
}

std::vector<std::string> render_owned_page(std::vector<placement::PlacedWord> placed,
                                           std::span<const rules::RuleSegment> segments,
                                           const spatial::SpatialOptions& options, float aspect) {
  grid_layout::LaidOutWords<spatial::layout_words::Styled> laid =
      grid_layout::lay_out_words<spatial::layout_words::Styled>(std::move(placed), segments,
                                                                options.cols, aspect);
  std::vector<placement::PlacedWord>& merged = laid.words;
  grid_layout::CharGrid& grid = laid.grid;
  std::vector<std::string> lines;
  std::vector<std::vector<FormattedRun>> row_runs(grid.rows);
  for (std::size_t idx = 0; idx < merged.size(); ++idx) {
    placement::PlacedWord& w = merged[idx];
    const std::u32string text = lm::grid_text(w.text);
    const std::size_t row = grid.word_rows[idx];
    const std::size_t col = grid.word_cols[idx];
    add_word_runs(w, text, col, row_runs[row]);
    grid_layout::write_text(grid.cells[row], col, text);
  }
  for (std::size_t row = 0; row < grid.rows; ++row) {
    if (auto line = render_row(grid.cells[row], std::move(row_runs[row])))
      lines.push_back(std::move(*line));
  }
  return lines;
}

}  // namespace kivo::output::markdown::grid
