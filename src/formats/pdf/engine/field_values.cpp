#include "formats/pdf/engine/field_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Of the font size: no letter of the base-14 fonts the library draws fields with is narrower than
// this (a quote in Times is 0.18 em), and no two lines stand closer (they stand a font's ascent
// and descent apart, above one em). Reckoning with these, lines that show are never left out.
constexpr float kNarrowestLetterEm = 0.18F;
constexpr float kClosestLinesEm = 0.9F;

bool is_line_break(char ch) noexcept {
  return ch == '\n' || ch == '\r';
}

// The advance of the character starting with byte `ch`, in points, reckoned as narrow as a letter
// can be: a control character draws nothing, a UTF-8 continuation byte belongs to the character
// before it.
float narrowest_advance(char ch, float letter) noexcept {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte < 0x20U || (byte & 0xC0U) == 0x80U)
    return 0.0F;
  return letter;
}

// Where the line starting at `from` ends (one past its line break, or past the last space before
// the box's width is passed), as the library breaks a line.
std::size_t line_end(std::string_view value, std::size_t from, float width, float letter) {
  float x = 0.0F;
  std::size_t after_space = 0;
  for (std::size_t at = from; at < value.size(); ++at) {
    const char ch = value[at];
    if (is_line_break(ch))
      return at + 1;
    if (ch == ' ')
      after_space = at + 1;
    x += narrowest_advance(ch, letter);
    if (after_space != 0 && x > width)
      return after_space;
  }
  return value.size();
}

constexpr std::string_view kWhiteSpace = " \n\r\t";

// The number a token reads as in whole (as the C library reads it: "nan" and "inf" are numbers),
// or nothing.
std::optional<float> number_of(std::string_view token) noexcept {
  char text[64];
  if (token.empty() || token.size() >= sizeof text)
    return std::nullopt;
  std::copy(token.begin(), token.end(), text);
  text[token.size()] = '\0';
  char* end = nullptr;
  const float number = std::strtof(text, &end);
  if (end != text + token.size())
    return std::nullopt;
  return number;
}

}  // namespace

ShownPart shown_part(std::string_view value, const FieldBox& box, std::size_t work_allowed) {
  ShownPart part;
  const float size = box.font_size > 0.0F && std::isfinite(box.font_size) ? box.font_size
                                                                          : kAutomaticMultiLineSize;
  const float height = std::isfinite(box.height) ? std::max(box.height, 0.0F) : 0.0F;
  const float width = std::isfinite(box.width) ? std::max(box.width, 0.0F) : 0.0F;
  // Two lines more than fit whole: one cut by the box's bottom, one whose top just shows.
  const double fit = std::floor(static_cast<double>(height) / (size * kClosestLinesEm)) + 2.0;
  const std::size_t lines_shown = fit < static_cast<double>(value.size()) + 1.0
                                      ? static_cast<std::size_t>(fit)
                                      : value.size() + 1;
  const float letter = size * kNarrowestLetterEm;
  std::size_t lines = 0;
  while (part.bytes < value.size() && lines < lines_shown) {
    const std::size_t end = line_end(value, part.bytes, width, letter);
    const std::size_t work = (lines + 1) * end;
    if (lines > 0 && work > work_allowed) {
      part.cut_short = true;
      break;
    }
    part.bytes = end;
    part.work = work;
    ++lines;
  }
  return part;
}

std::optional<FontSizeToken> broken_font_size(std::string_view appearance,
                                              float box_side) noexcept {
  std::optional<FontSizeToken> size_token;
  std::optional<FontSizeToken> first_number;
  std::size_t at = 0;
  while (at < appearance.size()) {
    const std::size_t start = appearance.find_first_not_of(kWhiteSpace, at);
    if (start == std::string_view::npos)
      break;
    const std::size_t end =
        std::min(appearance.find_first_of(kWhiteSpace, start), appearance.size());
    at = end;
    const std::string_view token = appearance.substr(start, end - start);
    if (token.front() == '/')
      continue;
    if (const std::optional<float> number = number_of(token)) {
      if (!first_number)
        first_number = FontSizeToken{start, token.size(), *number};
      continue;
    }
    if (token == "Tf")
      size_token = first_number;
    first_number.reset();
  }
  if (!size_token)
    return std::nullopt;
  const float size = size_token->size;
  if (std::isfinite(size) && size >= 0.0F && size <= std::max(box_side, 0.0F))
    return std::nullopt;
  return size_token;
}

}  // namespace kivo::formats::pdf::engine::detail
