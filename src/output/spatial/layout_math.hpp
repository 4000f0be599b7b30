#pragma once
// Numeric and text helpers shared by the layout-preserving renderers (plain text and Markdown): the IEEE 754 total
// order of 32-bit floats, rounding to grid indices, Unicode White_Space, and UTF-8 <-> scalar values.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "model/bidi_text.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::output::spatial::layout_math {

// Key whose signed order is the IEEE 754 total order of x: -NaN < -inf < negatives < -0 < +0 < positives < +inf <
// +NaN. (model::float_total_less puts every NaN last; the layout renderers order a negative NaN first.)
inline std::int32_t total_order_key(float x) {
  auto bits = std::bit_cast<std::int32_t>(x);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// x rounded half away from zero, as a grid index: negative values and NaN give 0, too large values the largest index.
inline std::size_t round_index(float x) {
  return model::saturating_round<std::size_t>(x);
}

// x rounded half away from zero as a signed 64-bit integer: NaN gives 0, out-of-range values the nearest limit.
inline std::int64_t round_i64(float x) {
  return model::saturating_round<std::int64_t>(x);
}

using model::is_white_space;  // the Unicode White_Space property

inline std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      model::append_utf8(out, c);
  }
  return out;
}

// Decodes UTF-8 that this library produced (well formed); a stray byte decodes as U+FFFD rather than failing.
inline std::u32string to_u32(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t len = lead < 0x80    ? 1
                            : lead >= 0xF0 ? 4
                            : lead >= 0xE0 ? 3
                            : lead >= 0xC0 ? 2
                                           : 0;
    if (len == 0 || i + len > text.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += len;
  }
  return out;
}

// A word's text as the grid writes it: right-to-left text stands on the page in visual order and
// is written in logical order, the order it is read and searched in (the same number of cells).
inline std::u32string grid_text(std::string_view text) {
  std::u32string visual = to_u32(text);
  if (std::optional<model::LogicalText> logical = model::visual_to_logical(visual))
    return std::move(logical->text);
  return visual;
}

// Number of Unicode scalar values in well-formed UTF-8.
inline std::size_t count_scalars(std::string_view text) {
  return model::utf8_char_count(text);
}

// text with Unicode White_Space removed from its end.
inline std::u32string_view trim_end(std::u32string_view text) {
  // A grid row ends in the spaces it was padded with: they go first, one comparison each.
  while (!text.empty() && text.back() == U' ')
    text.remove_suffix(1);
  while (!text.empty() && is_white_space(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace kivo::output::spatial::layout_math
