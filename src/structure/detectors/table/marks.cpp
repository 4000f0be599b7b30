#include "structure/detectors/table/marks.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::detectors::table::marks {
namespace {

// Shares of a candidate's texts that make it formulas or a plot's labels.
constexpr float kFormulaShare = 0.5f;
constexpr float kTickShare = 0.6f;
// Longest formula piece (characters), fewest tick labels in a run, and how closely the steps of a
// run must agree (share of the step).
constexpr std::size_t kMaxPieceChars = 3;
constexpr std::size_t kMinTicks = 3;
constexpr double kStepAgreement = 0.1;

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

// The number a text writes (digits, at most one decimal point, an optional minus), if any.
std::optional<double> number(std::string_view content) {
  const std::string_view text = model::trim(content);
  if (text.empty() || text.size() > 12)
    return std::nullopt;
  double value = 0.0;
  double scale = 0.0;
  bool digits = false;
  std::size_t idx = 0;
  const bool negative = text[0] == '-';
  if (negative)
    ++idx;
  for (; idx < text.size(); ++idx) {
    const char c = text[idx];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale > 0.0) {
        value += (c - '0') / scale;
        scale *= 10.0;
      } else {
        value = value * 10.0 + (c - '0');
      }
    } else if (c == '.' && scale == 0.0) {
      scale = 10.0;
    } else {
      return std::nullopt;
    }
  }
  if (!digits)
    return std::nullopt;
  return negative ? -value : value;
}

struct Tick {
  double value;
  float at;  // the centre along the run
};

// True when the ticks, in page order, step by one amount at one spacing.
bool steady(std::vector<Tick>& ticks) {
  if (ticks.size() < kMinTicks)
    return false;
  std::sort(ticks.begin(), ticks.end(), [](const Tick& a, const Tick& b) { return a.at < b.at; });
  const double value_step = ticks[1].value - ticks[0].value;
  const double place_step = ticks[1].at - ticks[0].at;
  if (value_step == 0.0 || !(place_step > 0.0))
    return false;
  for (std::size_t idx = 2; idx < ticks.size(); ++idx) {
    const double value = ticks[idx].value - ticks[idx - 1].value;
    const double place = ticks[idx].at - ticks[idx - 1].at;
    if (std::fabs(value - value_step) > kStepAgreement * std::fabs(value_step) ||
        std::fabs(place - place_step) > kStepAgreement * place_step)
      return false;
  }
  return true;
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

bool mostly_tick_labels(std::span<const cells::TextAssignment> assignments,
                        std::span<const model::Primitive> primitives) {
  // The numbers of each row, placed by their horizontal centres: a row of numbers only whose steps
  // agree is a run of ticks. Columns of steady numbers (years, serial numbers) are common in
  // tables, and a row of them there comes with a row label.
  std::map<std::size_t, std::vector<Tick>> rows;
  std::map<std::size_t, bool> row_numbers_only;
  std::size_t texts = 0;
  for (const cells::TextAssignment& assignment : assignments) {
    const model::Primitive& primitive = primitives[assignment.primitive_index];
    const auto* text = primitive.text();
    if (text == nullptr)
      continue;
    ++texts;
    const std::optional<double> value = number(text->content);
    row_numbers_only.try_emplace(assignment.row, true);
    if (!value) {
      row_numbers_only[assignment.row] = false;
      continue;
    }
    const model::BoundingBox& box = primitive.bbox;
    rows[assignment.row].push_back({*value, box.x + box.width / 2.0f});
  }
  std::size_t ticks = 0;
  for (auto& [row, run] : rows) {
    if (row_numbers_only[row] && steady(run))
      ticks += run.size();
  }
  return texts > 0 && static_cast<float>(ticks) >= kTickShare * static_cast<float>(texts);
}

}  // namespace kivo::structure::detectors::table::marks
