#include "structure/detectors/table/lattice/framed_rows.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "structure/detectors/table/wrapped.hpp"

namespace kivo::structure::detectors::table::lattice::framed {
namespace {

// A row's figures stand midway (within this many text heights) between the two lines of its
// label, each at most kLabelPitch text heights from them; the rest of a label beside figures
// wrapped onto a line of its own stands at most kRestGap text heights under it.
constexpr float kMidwaySlack = 0.3f;
constexpr float kLabelPitch = 1.5f;
constexpr float kRestGap = 0.3f;

}  // namespace

// The column index of each of a line's texts (by centre), ascending and distinct.
std::vector<std::size_t> columns_of(const TextLine& line, std::span<const float> xs) {
  std::vector<std::size_t> out;
  for (const Placed& text : line.texts) {
    out.push_back(static_cast<std::size_t>(
        std::upper_bound(xs.begin(), xs.end(), text.cx(), model::FloatTotalLess{}) - xs.begin()));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Joins `line` into `row`: its texts, its extent and its centre as the row's last.
void join_line(TextLine& row, const TextLine& line) {
  row.texts.insert(row.texts.end(), line.texts.begin(), line.texts.end());
  row.y0 = std::fmin(row.y0, line.y0);
  row.y1 = std::fmax(row.y1, line.y1);
  row.last_cy = line.cy;
}

// Body lines with a row label set on two lines and the row's figures on one line centred
// between them joined into one line: a line of figures without a text in the first column,
// standing midway between a line above and a line below that hold the first column only, each
// within a line's pitch.
std::vector<TextLine> centred_labels_joined(std::span<const TextLine> body,
                                            std::span<const float> xs,
                                            std::span<const model::Primitive> primitives,
                                            float height) {
  // Most of a line's texts are figures.
  const auto of_figures = [&](const TextLine& line) {
    std::size_t figures = 0;
    for (const Placed& text : line.texts) {
      const model::Primitive& primitive = primitives[text.primitive_index];
      figures += wrapped::holds_digit(primitive) && !wrapped::holds_letter(primitive) ? 1 : 0;
    }
    return 2 * figures > line.texts.size();
  };
  // columns_of counts from the grid's left edge: the first column is 1.
  const auto label_only = [&](const TextLine& line) {
    const std::vector<std::size_t> columns = columns_of(line, xs);
    return columns.size() == 1 && columns.front() <= 1;
  };
  std::vector<TextLine> out;
  std::size_t idx = 0;
  while (idx < body.size()) {
    if (idx + 2 < body.size() && label_only(body[idx]) && label_only(body[idx + 2])) {
      const TextLine& above = body[idx];
      const TextLine& middle = body[idx + 1];
      const TextLine& below = body[idx + 2];
      const std::vector<std::size_t> columns = columns_of(middle, xs);
      const float up = middle.cy - above.cy;
      const float down = below.cy - middle.cy;
      if (!columns.empty() && columns.front() > 1 && of_figures(middle) && up > 0.0f &&
          down > 0.0f &&
          std::fabs(up - down) <= kMidwaySlack * height && up <= kLabelPitch * height &&
          down <= kLabelPitch * height) {
        TextLine joined = above;
        join_line(joined, middle);
        join_line(joined, below);
        joined.cy = middle.cy;
        out.push_back(std::move(joined));
        idx += 3;
        continue;
      }
    }
    out.push_back(body[idx]);
    ++idx;
  }
  return out;
}

namespace {

// True when `line` holds the rest of the label `label` (a text of several words) ran out of room
// for: one text, starting with a lower-case letter after a `lone` label (a row of its own), else
// shorter than the label and indented from it, whose first word would not have fitted after the
// label within the widest other text of its column.
bool label_rest(const Placed& label, const TextLine& line, std::span<const TextLine> body,
                std::span<const float> xs, std::span<const model::Primitive> primitives,
                bool lone) {
  if (line.texts.size() != 1)
    return false;
  const std::string_view label_text =
      model::trim(primitives[label.primitive_index].text()->content);
  if (label_text.find(' ') == std::string_view::npos)
    return false;
  const Placed& rest = line.texts.front();
  const std::string_view content = primitives[rest.primitive_index].text()->content;
  const std::string_view words = model::trim(content);
  if (words.empty() || (lone && std::islower(static_cast<unsigned char>(words.front())) == 0))
    return false;
  const auto column_of = [&](const Placed& text) {
    return std::upper_bound(xs.begin(), xs.end(), text.cx(), model::FloatTotalLess{}) - xs.begin();
  };
  const auto column = column_of(label);
  float reach = label.x1;
  for (const TextLine& other : body) {
    for (const Placed& text : other.texts) {
      if (text.primitive_index != label.primitive_index && column_of(text) == column)
        reach = std::fmax(reach, text.x1);
    }
  }
  // The first word and the space before it, at the rest's mean character width.
  const std::size_t first_word =
      model::utf8_char_count(words.substr(0, std::min(words.find(' '), words.size()))) + 1;
  const float char_width = (rest.x1 - rest.x0) / static_cast<float>(std::max<std::size_t>(
                                                     1, model::utf8_char_count(content)));
  return label.x1 + char_width * static_cast<float>(first_word) > reach &&
         (lone || (rest.x0 > label.x0 + kMargin && rest.x1 - rest.x0 < label.x1 - label.x0));
}

}  // namespace

// The body lines gathered into rows: a line that goes on the cells of the row above (a wrapped
// description under its record) joins that row, and so does the rest of a group label (a row
// holding one label of words and nothing else) wrapped onto the next line in its column.
std::vector<TextLine> rows_of(std::span<const TextLine> body, std::span<const float> xs,
                              std::span<const model::Primitive> primitives, float height) {
  std::vector<TextLine> rows;
  std::vector<std::size_t> lead;  // the columns of the current row's first line
  const Placed* label = nullptr;  // the current row's label: its one text, or its first of several
  bool alone = false;             // the label is its row's one text
  for (const TextLine& line : body) {
    std::vector<std::size_t> columns = columns_of(line, xs);
    const bool words_only =
        std::all_of(line.texts.begin(), line.texts.end(), [&](const Placed& text) {
          return wrapped::holds_letter(primitives[text.primitive_index]);
        });
    const float gap = rows.empty() ? 0.0f : line.y0 - rows.back().y1;
    const bool rest = label != nullptr && words_only && columns.size() == 1 &&
                      columns.front() == lead.front() &&
                      gap <= (alone ? 1.0f : kRestGap) * height &&
                      label_rest(*label, line, body, xs, primitives, alone);
    const bool continues =
        !rows.empty() && (rest || wrapped::continues_row(lead, {columns, words_only, gap}, height));
    const Placed& first = line.texts.front();
    alone = line.texts.size() == 1;
    const bool named = wrapped::holds_letter(primitives[first.primitive_index]);
    label = !continues && named ? &first : nullptr;
    if (!continues) {
      rows.push_back(line);
      lead = std::move(columns);
      continue;
    }
    join_line(rows.back(), line);
  }
  return rows;
}

}  // namespace kivo::structure::detectors::table::lattice::framed
