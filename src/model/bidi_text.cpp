/*
 * Turns one line from visual order into logical order using ICU's bidi reordering in inverse mode.
 * visual_to_logical counts right-to-left and left-to-right letters to choose the paragraph
 * direction. It then converts the line to UTF-16, recording which input character each code unit
 * came from, and asks ICU for the visual map of the reordered text. Walking that map yields each
 * input character once, mirrored when it sits at an odd, right-to-left level.
 * visual_to_logical_utf8 wraps this for UTF-8 and returns its input unchanged when no reordering
 * applies.
 */
#include "model/bidi_text.hpp"

#include <cstdint>
#include <memory>

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "model/utf8.hpp"

namespace kivo::model {
namespace {

struct BidiCloser {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// Covers the Hebrew-type and Arabic letter classes. Digits and neutrals count as neither
// right-to-left nor left-to-right.
bool is_rtl_class(UCharDirection direction) {
  return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

}  // namespace

std::optional<LogicalText> visual_to_logical(std::u32string_view visual) {
  std::size_t rtl = 0;
  std::size_t ltr = 0;
  for (const char32_t ch : visual) {
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(ch));
    rtl += is_rtl_class(direction) ? 1 : 0;
    ltr += direction == U_LEFT_TO_RIGHT ? 1 : 0;
  }
  // The limit is half of INT32_MAX because each character may become two UTF-16 units and ICU
  // takes an int32_t length.
  if (rtl == 0 || visual.size() > static_cast<std::size_t>(INT32_MAX / 2))
    return std::nullopt;

  // UTF-16 for ICU, with the input index of every code unit.
  std::u16string units;
  std::vector<std::size_t> unit_source;
  units.reserve(visual.size());
  unit_source.reserve(visual.size());
  for (std::size_t idx = 0; idx < visual.size(); ++idx) {
    const char32_t ch = visual[idx];
    // A supplementary character becomes a surrogate pair. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and
    // 0xDC00 | 0x200 = 0xDE00, and both units map back to the same input index.
    if (ch >= 0x10000 && ch <= 0x10FFFF) {
      units.push_back(static_cast<char16_t>(0xD7C0 + (ch >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (ch & 0x3FF)));
      unit_source.push_back(idx);
      unit_source.push_back(idx);
    } else {
      // A lone surrogate or a value past U+10FFFF becomes one U+FFFD unit, so every input
      // character still yields at least one unit.
      units.push_back(ch <= 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF) ? static_cast<char16_t>(ch)
                                                                      : u'\uFFFD');
      unit_source.push_back(idx);
    }
  }

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_open());
  if (!bidi)
    return std::nullopt;
  // Inverse mode treats the given text as visual and reorders it into logical order.
  ubidi_setReorderingMode(bidi.get(), UBIDI_REORDER_INVERSE_LIKE_DIRECT);
  // The line is right to left only when right-to-left letters outnumber left-to-right ones; a tie
  // stays left to right.
  const UBiDiLevel level = rtl > ltr ? 1 : 0;
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), level, nullptr, &status);
  if (U_FAILURE(status))
    return std::nullopt;
  const int32_t length = ubidi_getResultLength(bidi.get());
  if (length < 0)
    return std::nullopt;
  std::vector<int32_t> map(static_cast<std::size_t>(length));
  // For each output position, map holds the index of the input unit shown there.
  ubidi_getVisualMap(bidi.get(), map.data(), &status);
  if (U_FAILURE(status))
    return std::nullopt;

  LogicalText out;
  out.text.reserve(visual.size());
  out.source.reserve(visual.size());
  std::vector<bool> taken(visual.size(), false);
  for (const int32_t unit : map) {
    // Negative entries stand for marks ICU inserted, which have no input unit.
    if (unit < 0 || static_cast<std::size_t>(unit) >= units.size())
      continue;
    const std::size_t idx = unit_source[static_cast<std::size_t>(unit)];
    if (taken[idx])
      continue;  // the second unit of a surrogate pair
    taken[idx] = true;
    char32_t ch = visual[idx];
    // Odd levels are right to left, and there a character such as a bracket is replaced by its
    // mirror.
    if ((ubidi_getLevelAt(bidi.get(), unit) & 1) != 0)
      ch = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(ch)));
    out.text.push_back(ch);
    out.source.push_back(idx);
  }
  // Each input character must appear exactly once; any other count gives nullopt.
  if (out.text.size() != visual.size())
    return std::nullopt;
  return out;
}

// Returns the input text unchanged when there is nothing to reorder or it cannot be reordered.
std::string visual_to_logical_utf8(std::string_view visual) {
  const std::vector<char32_t> chars = decode_utf8(visual);
  const std::optional<LogicalText> logical =
      visual_to_logical(std::u32string_view(chars.data(), chars.size()));
  if (!logical)
    return std::string(visual);
  std::string out;
  out.reserve(visual.size());
  for (const char32_t ch : logical->text)
    append_utf8(out, ch);
  return out;
}

}  // namespace kivo::model
