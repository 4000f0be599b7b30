#include "structure/detectors/table/prose.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "structure/layout/sentence_line.hpp"

namespace kivo::structure::detectors::table::prose {
namespace {

// The share of a candidate's characters that must stand in sentence lines for it to be prose.
constexpr float kSentenceShare = 0.6f;
// Texts wider than this (page fractions) are lines of running text; a candidate whose texts are
// mostly such lines is a page of columns of prose, not a table.
constexpr float kProseLineWidth = 0.25f;
constexpr float kProseShare = 0.6f;
// A run of at least this many words is a piece of running text; half of the texts being such runs
// makes a candidate prose.
constexpr std::size_t kRunWords = 5;
constexpr float kRunShare = 0.5f;
// Font sizes closer than this (points) are one size.
constexpr float kSameSize = 0.5f;
// Running text cut into words: its filled cells hold at most this many words on average, its words
// fill at least this many columns (the words of a line spread across the grid), and at least this
// share of its characters stand in rows that read as sentences.
constexpr float kWordsPerCell = 3.0f;
constexpr std::size_t kWordColumns = 4;
constexpr float kSentenceRowShare = 0.5f;

// A column set flush right: at least kFlushTexts texts, kFlushShare of them ending within
// kFlushSlack (page fractions) of the column's median right edge, their left edges spread over
// more than kRaggedLeft. Running text starts its lines flush left; word runs set flush right with
// ragged starts are a table column's cells (descriptions beside their labels).
constexpr std::size_t kFlushTexts = 3;
constexpr float kFlushShare = 0.8f;
constexpr float kFlushSlack = 0.01f;
constexpr float kRaggedLeft = 0.05f;

std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    words += !space && !in_word ? 1 : 0;
    in_word = !space;
  }
  return words;
}

// The grid column of a cell or header hint; none for other hints.
std::optional<std::uint32_t> hint_column(const DetectedHint& hint) {
  if (const auto* cell = hint.hint.kind.get_if<model::HintKind::TableCell>())
    return cell->col;
  if (const auto* header = hint.hint.kind.get_if<model::HintKind::TableHeader>())
    return header->col;
  return std::nullopt;
}

// The grid columns of a candidate whose texts are set flush right (see kFlushTexts).
std::set<std::uint32_t> flush_right_columns(std::span<const DetectedHint> hints,
                                            std::span<const model::Primitive> primitives) {
  // Per column, the left and right edges of its distinct texts.
  std::map<std::uint32_t, std::vector<std::pair<float, float>>> edges_by_column;
  std::set<std::size_t> seen;
  for (const DetectedHint& hint : hints) {
    const std::optional<std::uint32_t> col = hint_column(hint);
    if (!col || hint.primitive_index >= primitives.size() ||
        primitives[hint.primitive_index].text() == nullptr ||
        !seen.insert(hint.primitive_index).second) {
      continue;
    }
    const model::BoundingBox& box = primitives[hint.primitive_index].bbox;
    edges_by_column[*col].emplace_back(box.x, box.x + box.width);
  }
  std::set<std::uint32_t> flush;
  for (auto& [col, edges] : edges_by_column) {
    if (edges.size() < kFlushTexts)
      continue;
    std::vector<float> rights;
    for (const auto& [left, right] : edges)
      rights.push_back(right);
    const auto middle = rights.begin() + static_cast<std::ptrdiff_t>(rights.size() / 2);
    std::nth_element(rights.begin(), middle, rights.end(), model::FloatTotalLess{});
    const float median_right = *middle;
    std::size_t flush_texts = 0;
    float least_left = 1.0f;
    float most_left = 0.0f;
    for (const auto& [left, right] : edges) {
      if (!(std::fabs(right - median_right) <= kFlushSlack))
        continue;
      ++flush_texts;
      least_left = std::fmin(least_left, left);
      most_left = std::fmax(most_left, left);
    }
    if (static_cast<float>(flush_texts) >= kFlushShare * static_cast<float>(edges.size()) &&
        most_left - least_left > kRaggedLeft) {
      flush.insert(col);
    }
  }
  return flush;
}

}  // namespace

bool mostly_wide_lines(std::span<const DetectedHint> hints,
                       std::span<const model::Primitive> primitives) {
  std::size_t wide = 0;
  for (const DetectedHint& hint : hints) {
    if (hint.primitive_index < primitives.size() &&
        primitives[hint.primitive_index].bbox.width > kProseLineWidth) {
      ++wide;
    }
  }
  return static_cast<float>(wide) >= kProseShare * static_cast<float>(hints.size());
}

bool mostly_word_runs(std::span<const DetectedHint> hints,
                      std::span<const model::Primitive> primitives) {
  const std::set<std::uint32_t> flush_right = flush_right_columns(hints, primitives);
  std::size_t texts = 0;
  std::size_t runs = 0;
  std::size_t previous = primitives.size();
  for (const DetectedHint& hint : hints) {
    // A primitive's hints come together (a header hint right after its cell hint).
    if (hint.primitive_index >= primitives.size() || hint.primitive_index == previous)
      continue;
    previous = hint.primitive_index;
    const auto* text = primitives[hint.primitive_index].text();
    if (text == nullptr)
      continue;
    ++texts;
    const std::optional<std::uint32_t> col = hint_column(hint);
    const bool in_flush_column = col && flush_right.contains(*col);
    runs += !in_flush_column && word_count(text->content) >= kRunWords ? 1 : 0;
  }
  return texts > 0 && static_cast<float>(runs) >= kRunShare * static_cast<float>(texts);
}

bool reads_as_sentences(std::span<const DetectedHint> hints,
                        std::span<const model::Primitive> primitives) {
  std::size_t all_chars = 0;
  std::size_t sentence_chars = 0;
  const model::PrimitiveKind::Text* first = nullptr;  // the first sentence line's text
  bool one_font = true;
  std::size_t previous = primitives.size();
  for (const DetectedHint& hint : hints) {
    // A primitive's hints come together (a header hint right after its cell hint).
    if (hint.primitive_index >= primitives.size() || hint.primitive_index == previous)
      continue;
    previous = hint.primitive_index;
    const model::Primitive& primitive = primitives[hint.primitive_index];
    const auto* text = primitive.text();
    if (text == nullptr)
      continue;
    const std::string_view content = model::trim(text->content);
    all_chars += content.size();
    if (!layout::is_sentence_line(content))
      continue;
    sentence_chars += content.size();
    if (first == nullptr) {
      first = text;
    } else {
      one_font = one_font && text->font_name == first->font_name &&
                 std::fabs(text->font_size - first->font_size) < kSameSize;
    }
  }
  return all_chars > 0 && one_font &&
         static_cast<float>(sentence_chars) >= kSentenceShare * static_cast<float>(all_chars);
}

bool rows_are_sentences(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives) {
  // Row, column and left edge of each text, so a cell and a row read left to right.
  std::vector<std::tuple<std::size_t, std::size_t, float, std::string_view>> placed;
  placed.reserve(assignments.size());
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.primitive_index >= primitives.size())
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    const auto* text = primitive.text();
    if (text == nullptr)
      continue;
    const std::string_view content = model::trim(text->content);
    if (!content.empty())
      placed.emplace_back(assignment.row, assignment.col, primitive.bbox.x, content);
  }
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)) ||
           (std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) &&
            model::FloatTotalLess{}(std::get<2>(a), std::get<2>(b)));
  });
  std::size_t cells = 0;
  std::size_t words = 0;
  std::set<std::size_t> columns;
  std::size_t all_chars = 0;
  std::size_t sentence_chars = 0;
  std::string cell;
  std::string line;
  for (std::size_t idx = 0; idx < placed.size(); ++idx) {
    const auto& [row, col, x, content] = placed[idx];
    if (!cell.empty())
      cell += ' ';
    cell += content;
    const bool next_in_row = idx + 1 < placed.size() && std::get<0>(placed[idx + 1]) == row;
    if (next_in_row && std::get<1>(placed[idx + 1]) == col)
      continue;
    ++cells;
    words += word_count(cell);
    columns.insert(col);
    if (!line.empty())
      line += ' ';
    line += cell;
    cell.clear();
    if (next_in_row)
      continue;
    all_chars += line.size();
    sentence_chars += layout::is_sentence_line(line) ? line.size() : 0;
    line.clear();
  }
  return columns.size() >= kWordColumns &&
         static_cast<float>(words) <= kWordsPerCell * static_cast<float>(cells) &&
         static_cast<float>(sentence_chars) >= kSentenceRowShare * static_cast<float>(all_chars);
}

}  // namespace kivo::structure::detectors::table::prose
