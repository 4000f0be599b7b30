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
// Outlines cross when they overlap by more than this many text heights both ways; an outline
// holds another that reaches past it by no more than kOutlineSlack text heights.
constexpr float kCrossing = 1.0f;
constexpr float kOutlineSlack = 0.25f;
// Pairs of outlines compared per outline, at most: the search stays linear on a page of
// thousands of boxes.
constexpr std::size_t kOutlinePairsEach = 32;
// Crossing outlines that make a candidate a drawing's, for every four of its texts.
constexpr std::size_t kCrossingsPerFourTexts = 3;
// A text's own box: a filled box round it, at most kOwnBoxPad text heights wider than the text and
// kOwnBoxHeight text heights tall. Boxes wider than kOwnBoxWidest (page fractions) are no text's.
// A candidate whose texts sit in their own boxes, at least kOwnBoxTexts of them and kOwnBoxShare
// of all, is a drawing's tags.
constexpr float kOwnBoxPad = 1.5f;
constexpr float kOwnBoxHeight = 2.5f;
constexpr float kOwnBoxWidest = 0.3f;
constexpr std::size_t kOwnBoxTexts = 4;
constexpr float kOwnBoxShare = 0.75f;
// Boxes looked at per text, at most, among those that start left of its centre.
constexpr std::size_t kOwnBoxLooks = 64;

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
  if (chars.size() < kMinAdvances + 1)
    return false;
  const auto step_to = [&chars](std::size_t idx) {
    return chars[idx].bbox.x - chars[idx - 1].bbox.x;
  };
  // The median advance; the advances are taken again in order below.
  std::vector<float> advances;
  advances.reserve(chars.size() - 1);
  for (std::size_t idx = 1; idx < chars.size(); ++idx)
    advances.push_back(step_to(idx));
  const auto middle = advances.begin() + static_cast<std::ptrdiff_t>(advances.size() / 2);
  std::nth_element(advances.begin(), middle, advances.end(), model::FloatTotalLess{});
  const float advance = *middle;
  if (!(advance > 0.0f))
    return false;
  for (std::size_t idx = 1; idx < chars.size(); ++idx) {
    if (!(std::fabs(step_to(idx) - advance) <= kSameAdvance * advance))
      return false;
  }
  return true;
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

// How two outlines lie along one axis, each given by its start and end.
enum class Overlap { Apart, Nested, Staggered };

Overlap overlap_along(float start_a, float end_a, float start_b, float end_b, float crossing,
                      float slack) {
  if (std::fmin(end_a, end_b) - std::fmax(start_a, start_b) <= crossing)
    return Overlap::Apart;
  const bool a_in_b = start_a >= start_b - slack && end_a <= end_b + slack;
  const bool b_in_a = start_b >= start_a - slack && end_b <= end_a + slack;
  return a_in_b || b_in_a ? Overlap::Nested : Overlap::Staggered;
}

// Number of unfilled outlines inside [left, right] x [top, bottom] that cross another one: both
// overlap by more than kCrossing text heights each way and, along one axis at least, each
// reaches past the other (a drawing's connectors, the boxes of its slanted strokes). Cell
// outlines meet edge to edge or nest; a row's outline and a column's cross as a plus, each
// holding the other along one axis. Stops counting at `enough`.
std::size_t crossing_outlines(std::span<const model::Primitive> primitives, float left, float right,
                              float top, float bottom, float height, std::size_t enough) {
  std::vector<model::BoundingBox> outlines;
  for (const model::Primitive& primitive : primitives) {
    const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
    const model::BoundingBox& box = primitive.bbox;
    if (rectangle == nullptr || rectangle->fill || !rectangle->stroke || box.x < left ||
        box.x + box.width > right || box.y < top || box.y + box.height > bottom) {
      continue;
    }
    outlines.push_back(box);
  }
  std::sort(outlines.begin(), outlines.end(),
            [](const model::BoundingBox& a, const model::BoundingBox& b) {
              return model::FloatTotalLess{}(a.y, b.y);
            });
  const float crossing = kCrossing * height;
  const float slack = kOutlineSlack * height;
  std::vector<bool> crosses(outlines.size(), false);
  std::size_t found = 0;
  for (std::size_t first = 0; first < outlines.size() && found < enough; ++first) {
    const model::BoundingBox& a = outlines[first];
    const std::size_t last = std::min(outlines.size(), first + 1 + kOutlinePairsEach);
    for (std::size_t second = first + 1; second < last; ++second) {
      const model::BoundingBox& b = outlines[second];
      if (b.y >= a.y + a.height - crossing)
        break;
      const Overlap across = overlap_along(a.x, a.x + a.width, b.x, b.x + b.width, crossing, slack);
      const Overlap down = overlap_along(a.y, a.y + a.height, b.y, b.y + b.height, crossing, slack);
      if (across == Overlap::Apart || down == Overlap::Apart ||
          (across == Overlap::Nested && down == Overlap::Nested)) {
        continue;
      }
      for (const std::size_t idx : {first, second}) {
        if (!crosses[idx]) {
          crosses[idx] = true;
          ++found;
        }
      }
    }
  }
  return found;
}

// True when a box wider than `fitted_width` of `boxes` (sorted by left edge) holds `own`: the
// shaded cell round a text's own background (a header set as a page of the web draws it).
bool in_shaded_cell(const model::BoundingBox& own, float fitted_width,
                    std::span<const model::BoundingBox> boxes) {
  auto end = std::upper_bound(boxes.begin(), boxes.end(), own.x,
                              [](float x, const model::BoundingBox& box) { return x < box.x; });
  std::size_t looks = 0;
  while (end != boxes.begin() && looks++ < kOwnBoxLooks) {
    const model::BoundingBox& box = *--end;
    if (box.x + kOwnBoxWidest < own.x)
      break;
    if (box.width > fitted_width && box.x + box.width >= own.x + own.width && box.y <= own.y &&
        box.y + box.height >= own.y + own.height) {
      return true;
    }
  }
  return false;
}

// True when a filled box of `boxes` (sorted by left edge) is the text's own (see kOwnBoxPad), and
// no shaded cell holds it.
bool in_own_box(const model::BoundingBox& text, std::span<const model::BoundingBox> boxes,
                float height) {
  const float cx = text.x + text.width / 2.0f;
  const float cy = text.y + text.height / 2.0f;
  // Boxes starting at or left of the text's centre, nearest first.
  auto end = std::upper_bound(boxes.begin(), boxes.end(), cx,
                              [](float x, const model::BoundingBox& box) { return x < box.x; });
  std::size_t looks = 0;
  while (end != boxes.begin() && looks++ < kOwnBoxLooks) {
    const model::BoundingBox& box = *--end;
    if (box.x + kOwnBoxWidest < cx)
      break;
    const bool holds = cx <= box.x + box.width && box.y <= cy && cy <= box.y + box.height;
    const bool fitted = box.width >= text.width - kOwnBoxPad * height / 4.0f &&
                        box.width <= text.width + kOwnBoxPad * height &&
                        box.height <= kOwnBoxHeight * height;
    if (holds && fitted)
      return !in_shaded_cell(box, text.width + kOwnBoxPad * height, boxes);
  }
  return false;
}

}  // namespace

bool texts_in_own_boxes(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives) {
  const std::vector<std::size_t> texts = text_indices(assignments, primitives);
  const float height = median_height(texts, primitives);
  if (texts.size() < kOwnBoxTexts || !(height > 0.0f))
    return false;
  std::vector<model::BoundingBox> boxes;
  for (const model::Primitive& primitive : primitives) {
    const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
    if (rectangle != nullptr && rectangle->fill && primitive.bbox.width <= kOwnBoxWidest &&
        primitive.bbox.height <= kOwnBoxHeight * height) {
      boxes.push_back(primitive.bbox);
    }
  }
  if (boxes.size() < kOwnBoxTexts)
    return false;
  std::sort(boxes.begin(), boxes.end(),
            [](const model::BoundingBox& a, const model::BoundingBox& b) {
              return model::FloatTotalLess{}(a.x, b.x);
            });
  const auto boxed = std::count_if(texts.begin(), texts.end(), [&](std::size_t idx) {
    return in_own_box(primitives[idx].bbox, boxes, height);
  });
  return static_cast<std::size_t>(boxed) >= kOwnBoxTexts &&
         static_cast<float>(boxed) >= kOwnBoxShare * static_cast<float>(texts.size());
}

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
  const std::size_t enough =
      std::max(kMinMarks, (texts.size() + kTextsPerMark - 1) / kTextsPerMark);
  // Connectors join the labels, most of them to several; a plot's curves are a few crossing
  // strokes beside many tick labels.
  const std::size_t joined = std::max(kMinMarks, (kCrossingsPerFourTexts * texts.size() + 3) / 4);
  return marks.size() >= enough ||
         crossing_outlines(primitives, left, right, top, bottom, height, joined) >= joined;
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
