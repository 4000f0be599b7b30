#include "structure/detectors/table/figures.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

namespace kivo::structure::detectors::table::figures {
namespace {

// Drawing marks, in text heights: a box whose sides are both below kMarkHeights and one below
// kMarkThin, the longer at least kMarkLeast (an arrowhead, a dot; a check box is as tall as its
// text, and the square a rule's width wide that joins two rules is none), a stroke running at
// least kSlant both across and down.
constexpr float kMarkHeights = 1.0f;
constexpr float kMarkLeast = 0.25f;
constexpr float kMarkThin = 0.75f;
constexpr float kSlant = 0.2f;
// A slanted stroke rises at least this much for its run (or runs for its rise): a path whose
// box is long and thin is drawn as the line across its box, nearly level or upright.
constexpr float kSlope = 0.25f;
constexpr std::size_t kMinMarks = 4;
constexpr std::size_t kTextsPerMark = 5;
// Glyph advances of a monospaced text agree within this share of their median; a text needs this
// many advances to be judged.
constexpr float kSameAdvance = 0.05f;
constexpr std::size_t kMinAdvances = 3;
constexpr float kMonospacedShare = 0.4f;
constexpr float kCommentRowShare = 1.0f / 3.0f;
// A column of a table's symbols: marks alike within this many text heights, in this many rows.
constexpr float kSymbolSlack = 0.1f;
constexpr std::size_t kSymbolRows = 3;

// The distinct texts of a candidate, each once.
std::vector<std::size_t> text_indices(std::span<const cells::TextAssignment> assignments,
                                      std::span<const model::Primitive> primitives) {
  std::vector<std::size_t> out;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.primitive_index < primitives.size() &&
        primitives[assignment.primitive_index].text() != nullptr) {
      out.push_back(assignment.primitive_index);
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

float median_height(std::span<const std::size_t> texts,
                    std::span<const model::Primitive> primitives) {
  std::vector<float> heights;
  for (const std::size_t idx : texts)
    heights.push_back(primitives[idx].bbox.height);
  if (heights.empty())
    return 0.0f;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end(), model::FloatTotalLess{});
  return *middle;
}

// True for a drawing mark no table's rule is (see inside_drawn_figure).
bool drawing_mark(const model::Primitive& primitive, float height) {
  if (const auto* line = primitive.kind.get_if<model::PrimitiveKind::Line>()) {
    const float dx = std::fabs(line->end.x - line->start.x);
    const float dy = std::fabs(line->end.y - line->start.y);
    return dx > kSlant * height && dy > kSlant * height &&
           std::fmin(dx, dy) >= kSlope * std::fmax(dx, dy);
  }
  if (primitive.kind.get_if<model::PrimitiveKind::Rectangle>() != nullptr) {
    const float low = std::fmin(primitive.bbox.width, primitive.bbox.height);
    const float high = std::fmax(primitive.bbox.width, primitive.bbox.height);
    return high < kMarkHeights * height && low < kMarkThin * height &&
           high >= kMarkLeast * height;
  }
  return false;
}

// True when the text's glyphs stand one advance apart: a monospaced font.
bool monospaced(const model::PrimitiveKind::Text& text) {
  if (!text.char_positions)
    return false;
  const std::vector<model::CharPosition>& chars = *text.char_positions;
  std::vector<float> advances;
  for (std::size_t idx = 1; idx < chars.size(); ++idx)
    advances.push_back(chars[idx].bbox.x - chars[idx - 1].bbox.x);
  if (advances.size() < kMinAdvances)
    return false;
  std::vector<float> sorted = advances;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end(), model::FloatTotalLess{});
  const float advance = *middle;
  return advance > 0.0f && std::all_of(advances.begin(), advances.end(), [&](float step) {
           return std::fabs(step - advance) <= kSameAdvance * advance;
         });
}

// A comment marker: "//" or "/*" alone or before a space or a letter ("// load", "/*sum"); "#",
// "--" or ";" before a space and more ("# note", "-- count"). Alone, those three are an empty cell's
// dash or a number sign; "#3" is a number, "#tag" a tag, "--all" an option and "-----" a rule.
bool comment_start(std::string_view content) {
  for (const std::string_view marker : {std::string_view("//"), std::string_view("/*")}) {
    if (!content.starts_with(marker))
      continue;
    const std::string_view rest = content.substr(marker.size());
    return rest.empty() || rest.front() == ' ' ||
           std::isalpha(static_cast<unsigned char>(rest.front())) != 0;
  }
  for (const std::string_view marker :
       {std::string_view("#"), std::string_view("--"), std::string_view(";")}) {
    if (content.starts_with(marker)) {
      const std::string_view rest = content.substr(marker.size());
      return rest.starts_with(' ') && !model::trim(rest).empty();
    }
  }
  return false;
}

// Drops the marks that stand as a column of a table's symbols: wholly inside one cell each, in
// at least kSymbolRows rows of one grid column, at one left edge and of one size (within
// kSymbolSlack text heights). A figure's arrowheads and dots point and lie where its lines go.
void drop_cell_symbols(const cells::Table& table, float height,
                       std::set<std::array<long, 4>>& marks) {
  constexpr float kGrain = 1e4f;
  const auto value = [](long grains) { return static_cast<float>(grains) / kGrain; };
  // Marks inside one cell, by grid column.
  std::map<std::size_t, std::vector<std::array<long, 4>>> by_column;
  for (const std::array<long, 4>& mark : marks) {
    const float x = value(mark[0]);
    const float y = value(mark[1]);
    const std::optional<cells::GridCell> cell = table.cell_at(x, y);
    if (cell && cell == table.cell_at(x + value(mark[2]), y + value(mark[3])))
      by_column[cell->col].push_back(mark);
  }
  const long slack = std::lround(kSymbolSlack * height * kGrain);
  for (const auto& [col, column] : by_column) {
    for (const std::array<long, 4>& mark : column) {
      const auto alike = std::count_if(column.begin(), column.end(), [&](const auto& other) {
        return std::labs(other[0] - mark[0]) <= slack && std::labs(other[2] - mark[2]) <= slack &&
               std::labs(other[3] - mark[3]) <= slack;
      });
      if (static_cast<std::size_t>(alike) >= kSymbolRows)
        marks.erase(mark);
    }
  }
}

}  // namespace

bool inside_drawn_figure(const cells::Table& table,
                         std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives, bool every_cell_ruled) {
  if (table.row_positions.empty() || table.column_positions.empty())
    return false;
  const std::vector<std::size_t> texts = text_indices(assignments, primitives);
  const float height = median_height(texts, primitives);
  if (texts.empty() || !(height > 0.0f))
    return false;
  // Marks on the figure's outline count with those inside it.
  const float left = table.column_positions.front() - height;
  const float right = table.column_positions.back() + height;
  const float top = table.row_positions.front() - height;
  const float bottom = table.row_positions.back() + height;
  // Marks drawn twice (filled, then stroked) count once.
  std::set<std::array<long, 4>> marks;
  for (const model::Primitive& primitive : primitives) {
    const model::BoundingBox& box = primitive.bbox;
    if (box.x < left || box.x + box.width > right || box.y < top ||
        box.y + box.height > bottom || !drawing_mark(primitive, height)) {
      continue;
    }
    constexpr float kGrain = 1e4f;
    marks.insert({std::lround(box.x * kGrain), std::lround(box.y * kGrain),
                  std::lround(box.width * kGrain), std::lround(box.height * kGrain)});
  }
  if (every_cell_ruled)
    drop_cell_symbols(table, height, marks);
  return marks.size() >= kMinMarks && marks.size() * kTextsPerMark >= texts.size();
}

bool code_listing(std::span<const cells::TextAssignment> assignments,
                  std::span<const model::Primitive> primitives) {
  std::size_t all_chars = 0;
  std::size_t mono_chars = 0;
  for (const std::size_t idx : text_indices(assignments, primitives)) {
    const model::PrimitiveKind::Text& text = *primitives[idx].text();
    const std::size_t size = model::trim(text.content).size();
    all_chars += size;
    mono_chars += monospaced(text) ? size : 0;
  }
  if (all_chars == 0 ||
      static_cast<float>(mono_chars) < kMonospacedShare * static_cast<float>(all_chars)) {
    return false;
  }
  // Each row's texts left to right.
  std::map<std::size_t, std::map<float, std::string_view, model::FloatTotalLess>> rows;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.primitive_index >= primitives.size())
      continue;
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    if (const auto* text = primitive.text())
      rows[assignment.row].emplace(primitive.bbox.x, model::trim(text->content));
  }
  std::size_t spread = 0;
  std::size_t commented = 0;
  for (const auto& [row, texts] : rows) {
    if (texts.size() < 2)
      continue;
    ++spread;
    // A comment after the line's code, or a block comment closed on the line.
    const bool comment =
        std::any_of(std::next(texts.begin()), texts.end(),
                    [](const auto& entry) { return comment_start(entry.second); }) ||
        std::any_of(texts.begin(), texts.end(),
                    [](const auto& entry) { return entry.second.ends_with("*/"); });
    commented += comment ? 1 : 0;
  }
  return spread > 0 &&
         static_cast<float>(commented) >= kCommentRowShare * static_cast<float>(spread);
}

}  // namespace kivo::structure::detectors::table::figures
