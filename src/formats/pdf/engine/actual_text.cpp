// Laying an /ActualText over the characters captured inside its marked content (actual_text.hpp).
#include "formats/pdf/engine/actual_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "model/bidi_text.hpp"
#include "model/unicode_normalize.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

bool is_control(char32_t ch) noexcept {
  return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

constexpr char32_t kUnread = 0xFFFD;

bool is_letter_or_digit(char32_t ch) noexcept {
  return u_isalnum(static_cast<UChar32>(ch)) != 0;
}

// The decomposition letters are compared in: the compatibility one, else (where the Unicode
// library carries no data for it, as in the wheel, which keeps only what the library compiles in)
// the canonical one; nullptr when neither can be had.
const UNormalizer2* letter_decomposition() noexcept {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = unorm2_getNFKDInstance(&status);
  if (U_SUCCESS(status) && nfkd != nullptr)
    return nfkd;
  status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  return U_SUCCESS(status) ? nfd : nullptr;
}

// The letters and digits of `text`, each in its compatibility decomposition without marks and
// case-folded: a presentation form reads as its letter, a ligature as its letters, "É" as "e".
std::u32string folded_letters(std::u32string_view text) {
  const UNormalizer2* decomposition = letter_decomposition();
  std::u32string out;
  for (const char32_t ch : text) {
    std::array<UChar, 32> parts{};
    int32_t length = -1;
    UErrorCode status = U_ZERO_ERROR;
    if (decomposition != nullptr) {
      length = unorm2_getDecomposition(decomposition, static_cast<UChar32>(ch), parts.data(),
                                       static_cast<int32_t>(parts.size()), &status);
    }
    if (length < 0 || U_FAILURE(status)) {  // no decomposition: the character itself
      if (is_letter_or_digit(ch))
        out.push_back(
            static_cast<char32_t>(u_foldCase(static_cast<UChar32>(ch), U_FOLD_CASE_DEFAULT)));
      continue;
    }
    for (int32_t at = 0; at < length;) {
      UChar32 part = 0;
      U16_NEXT(parts.data(), at, length, part);
      if (is_letter_or_digit(static_cast<char32_t>(part)))
        out.push_back(static_cast<char32_t>(u_foldCase(part, U_FOLD_CASE_DEFAULT)));
    }
  }
  return out;
}

// How a run over one character reads against the glyphs beside it: its text (letters compared as
// folded_letters gives them) names the glyph's own letter, the next glyph's, both or neither.
struct ChainReading {
  bool own = false;
  bool next = false;
};

ChainReading read_in_chain(std::span<const TextChar> chars, const ActualTextRun& run) {
  const std::u32string text = folded_letters(run.text);
  const char32_t own = chars[run.first_char].unicode;
  ChainReading reading;
  reading.own = text == folded_letters(std::u32string_view(&own, 1));
  if (run.first_char + 1 < chars.size()) {
    const char32_t next = chars[run.first_char + 1].unicode;
    reading.next = text == folded_letters(std::u32string_view(&next, 1));
  }
  return reading;
}

// Whether the runs of a chain (one character each, one after another) carry texts shifted by a
// glyph: every text that is not empty, over a glyph that is not white space, names the letter of
// the glyph after it, and one of them at least is not the glyph's own letter. An editor that
// wrote them so gives the last glyph of each word an empty text (the next glyph is a space) and
// may leave whole words under empty texts; the glyphs' own mapping is right.
bool is_shifted_chain(std::span<const TextChar> chars, std::span<const ActualTextRun> chain) {
  std::size_t shifted = 0;
  for (const ActualTextRun& run : chain) {
    if (run.text.empty() || model::is_white_space(chars[run.first_char].unicode))
      continue;
    if (run.text.size() > kActualTextSlack + kActualTextPerChar)
      return false;
    const ChainReading reading = read_in_chain(chars, run);
    if (!reading.next)
      return false;
    if (!reading.own)
      ++shifted;
  }
  return shifted > 0;
}

// The runs that stand in a chain whose texts are shifted by a glyph (is_shifted_chain): those
// glyphs read as their own mapping, the chain's empty texts included.
std::vector<bool> shifted_runs(std::span<const TextChar> chars,
                               std::span<const ActualTextRun> runs) {
  std::vector<bool> shifted(runs.size(), false);
  const auto one_char = [&](const ActualTextRun& run) {
    return run.char_count == 1 && run.first_char < chars.size();
  };
  std::size_t start = 0;
  for (std::size_t idx = 0; idx <= runs.size(); ++idx) {
    const bool continues = idx < runs.size() && idx > start && one_char(runs[idx]) &&
                           one_char(runs[idx - 1]) &&
                           runs[idx].first_char == runs[idx - 1].first_char + 1;
    if (continues)
      continue;
    const auto chain = std::span<const ActualTextRun>(runs).subspan(start, idx - start);
    if (chain.size() >= 2 && one_char(chain.front()) && is_shifted_chain(chars, chain))
      std::fill(shifted.begin() + static_cast<std::ptrdiff_t>(start),
                shifted.begin() + static_cast<std::ptrdiff_t>(idx), true);
    start = idx;
  }
  return shifted;
}

// Whether the run's text reads its characters no better than they read themselves: it holds
// white space only where they do (see apply_actual_text), or it holds more U+FFFD than they do
// (a producer that could not read its own glyphs either writes U+FFFD for them).
bool reads_no_better(std::span<const TextChar> covered, std::u32string_view text) {
  const auto is_space = [](const TextChar& ch) { return model::is_white_space(ch.unicode); };
  if (std::all_of(covered.begin(), covered.end(), is_space))
    return true;
  const auto unread = std::count_if(covered.begin(), covered.end(),
                                    [](const TextChar& ch) { return ch.unicode == kUnread; });
  return std::count(text.begin(), text.end(), kUnread) > unread;
}

struct Direction {
  double x = 1.0;
  double y = 0.0;
};

Direction direction_of(const TextChar& ch) noexcept {
  const double angle = static_cast<double>(ch.rotation) * kDegToRad;
  return Direction{std::cos(angle), std::sin(angle)};
}

// Lays `part` over `unit`: its advance (and its box, along the baseline) split evenly, in order.
void split_over(const TextChar& unit, std::u32string_view part, std::vector<TextChar>& out) {
  const std::size_t count = part.size();
  const Direction dir = direction_of(unit);
  const double share = static_cast<double>(unit.advance) / static_cast<double>(count);
  const bool along_x = std::fabs(dir.x) >= std::fabs(dir.y);
  const bool forward = along_x ? dir.x >= 0.0 : dir.y >= 0.0;
  const double slice = (along_x ? unit.box.width : unit.box.height) / static_cast<double>(count);
  for (std::size_t idx = 0; idx < count; ++idx) {
    TextChar ch = unit;
    ch.unicode = part[idx];
    ch.origin_x += dir.x * share * static_cast<double>(idx);
    ch.origin_y += dir.y * share * static_cast<double>(idx);
    ch.advance = static_cast<float>(share);
    const double offset = slice * static_cast<double>(forward ? idx : count - 1 - idx);
    if (along_x) {
      ch.box.x += offset;
      ch.box.width = slice;
    } else {
      ch.box.y += offset;
      ch.box.height = slice;
    }
    out.push_back(ch);
  }
}

// Whether `unit` stands on the line of `ch`: the same direction, its origin on ch's baseline
// within half a font size.
bool on_line_of(const TextChar& ch, const TextChar& unit) noexcept {
  if (std::fabs(ch.rotation - unit.rotation) > 1.0F)
    return false;
  const Direction dir = direction_of(ch);
  const double across =
      (unit.origin_x - ch.origin_x) * -dir.y + (unit.origin_y - ch.origin_y) * dir.x;
  return std::fabs(across) <= 0.5 * static_cast<double>(std::max(ch.font_size, unit.font_size));
}

// Widens `ch` over a covered character that takes no character of the text.
void absorb(TextChar& ch, const TextChar& unit) noexcept {
  const double right = std::max(ch.box.x + ch.box.width, unit.box.x + unit.box.width);
  const double top = std::max(ch.box.y + ch.box.height, unit.box.y + unit.box.height);
  ch.box.x = std::min(ch.box.x, unit.box.x);
  ch.box.y = std::min(ch.box.y, unit.box.y);
  ch.box.width = right - ch.box.x;
  ch.box.height = top - ch.box.y;
  const Direction dir = direction_of(ch);
  const double reach = (unit.origin_x - ch.origin_x) * dir.x +
                       (unit.origin_y - ch.origin_y) * dir.y + static_cast<double>(unit.advance);
  ch.advance = std::max(ch.advance, static_cast<float>(reach));
}

// Lays `text` over the covered characters of the first one's line (the text is read once, and a
// word it gives whole, such as one hyphenated over a line break, stays whole), in order: covered
// character idx of g takes the characters from ceil(idx * n / g) up to ceil((idx + 1) * n / g),
// so the first one always takes one. Covered characters on later lines take none.
void lay_over(std::span<const TextChar> covered, std::u32string_view text,
              std::vector<TextChar>& out) {
  std::size_t units = 1;
  while (units < covered.size() && on_line_of(covered[0], covered[units]))
    ++units;
  const std::size_t first_out = out.size();
  const auto bound = [&](std::size_t unit) { return (unit * text.size() + units - 1) / units; };
  for (std::size_t unit = 0; unit < units; ++unit) {
    const std::size_t from = bound(unit);
    const std::size_t to = bound(unit + 1);
    if (from < to) {
      split_over(covered[unit], text.substr(from, to - from), out);
    } else if (out.size() > first_out) {
      absorb(out.back(), covered[unit]);
    }
  }
}

}  // namespace

std::u32string actual_text_chars(std::string_view utf8) {
  const std::string composed = model::to_nfc(utf8);
  std::u32string out;
  out.reserve(composed.size());
  for (std::size_t pos = 0; pos < composed.size();) {
    const model::DecodedChar decoded = model::decode_char(composed, pos);
    pos += decoded.length;
    if (!is_control(decoded.code_point))
      out.push_back(decoded.code_point);
    else if (model::is_white_space(decoded.code_point))
      out.push_back(U' ');
  }
  return out;
}

ActualTextApplied apply_actual_text(std::vector<TextChar>& chars,
                                    std::span<const ActualTextRun> runs) {
  ActualTextApplied applied;
  const std::vector<bool> shifted = shifted_runs(chars, runs);
  std::vector<TextChar> out;
  std::size_t copied = 0;  // characters before this index are in `out` or replaced
  for (const ActualTextRun& run : runs) {
    if (run.char_count == 0 || run.first_char < copied || run.first_char > chars.size() ||
        run.char_count > chars.size() - run.first_char)
      continue;
    const auto covered = std::span<const TextChar>(chars).subspan(run.first_char, run.char_count);
    if (reads_no_better(covered, run.text))
      continue;
    if (run.text.size() > kActualTextSlack + kActualTextPerChar * run.char_count) {
      ++applied.too_long;
      if (run.text.size() > applied.longest) {
        applied.longest = run.text.size();
        applied.longest_covers = run.char_count;
      }
      continue;
    }
    if (shifted[static_cast<std::size_t>(&run - runs.data())])
      continue;
    if (applied.replaced == 0)
      out.reserve(chars.size());
    const auto begin = chars.begin() + static_cast<std::ptrdiff_t>(run.first_char);
    out.insert(out.end(), chars.begin() + static_cast<std::ptrdiff_t>(copied), begin);
    // Right-to-left text is given in logical order; the page shows it the other way round.
    const std::optional<model::LogicalText> shown = model::visual_to_logical(run.text);
    lay_over(covered, shown ? std::u32string_view(shown->text) : std::u32string_view(run.text),
             out);
    copied = run.first_char + run.char_count;
    ++applied.replaced;
  }
  if (applied.replaced == 0)
    return applied;
  out.insert(out.end(), chars.begin() + static_cast<std::ptrdiff_t>(copied), chars.end());
  chars = std::move(out);
  return applied;
}

}  // namespace kivo::formats::pdf::engine::detail
