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

#include "formats/pdf/engine/arabic_forms.hpp"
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

// Letters that fonts draw alike and map apart: the Persian and Urdu forms of Arabic letters
// (Farsi yeh, alef maksura, heh doachashmee, heh goal, keheh) read as the Arabic letter.
char32_t alike_letter(char32_t ch) noexcept {
  switch (ch) {
    case 0x06CC:
    case 0x0649:
      return 0x064A;
    case 0x06BE:
    case 0x06C1:
      return 0x0647;
    case 0x06A9:
      return 0x0643;
    default:
      return ch;
  }
}

// Appends the letters and digits of `ch` in `decomposition` (nullptr: none), without marks and
// case-folded.
void append_folded(char32_t ch, const UNormalizer2* decomposition, std::u32string& out) {
  std::array<UChar, 32> parts{};
  int32_t length = -1;
  UErrorCode status = U_ZERO_ERROR;
  if (decomposition != nullptr) {
    length = unorm2_getDecomposition(decomposition, static_cast<UChar32>(ch), parts.data(),
                                     static_cast<int32_t>(parts.size()), &status);
  }
  if (length < 0 || U_FAILURE(status)) {  // no decomposition: the character itself
    if (is_letter_or_digit(ch))
      out.push_back(alike_letter(
          static_cast<char32_t>(u_foldCase(static_cast<UChar32>(ch), U_FOLD_CASE_DEFAULT))));
    return;
  }
  for (int32_t at = 0; at < length;) {
    UChar32 part = 0;
    U16_NEXT(parts.data(), at, length, part);
    if (is_letter_or_digit(static_cast<char32_t>(part)))
      out.push_back(alike_letter(static_cast<char32_t>(u_foldCase(part, U_FOLD_CASE_DEFAULT))));
  }
}

// The letters and digits of `text`, each in its compatibility decomposition without marks and
// case-folded: a presentation form reads as its letter, a ligature as its letters, "É" as "e".
// Arabic presentation forms are read by a table of our own first, so that they fold where the
// library offers only the canonical decomposition.
std::u32string folded_letters(std::u32string_view text) {
  const UNormalizer2* decomposition = letter_decomposition();
  std::u32string out;
  for (const char32_t ch : text) {
    const std::u32string_view letters = arabic_form_letters(ch);
    if (letters.empty()) {
      append_folded(ch, decomposition, out);
      continue;
    }
    for (const char32_t letter : letters)
      append_folded(letter, decomposition, out);
  }
  return out;
}

// Glyphs ahead of its own whose letters a misplaced text may name: the producer's texts drift by
// a glyph more on each line.
constexpr std::size_t kMaxShift = 3;

// Whether `text` (letters as folded_letters gives them) names the letters of a drawn character:
// the one holds the other, as a text of one letter stands over a ligature of two.
bool names_letters(const std::u32string& text, char32_t drawn) {
  const std::u32string letters = folded_letters(std::u32string_view(&drawn, 1));
  if (letters.empty())
    return false;
  return text.find(letters) != std::u32string::npos || letters.find(text) != std::u32string::npos;
}

// How the runs of a chain read against their glyphs: texts naming the glyph's own letters only,
// the letters of a glyph a little ahead only, or neither.
struct ChainTally {
  std::size_t own = 0;
  std::size_t ahead = 0;
  std::size_t neither = 0;
};

void tally_run(std::span<const TextChar> chars, const ActualTextRun& run, ChainTally& tally) {
  const std::u32string text = folded_letters(run.text);
  if (text.empty() || model::is_white_space(chars[run.first_char].unicode))
    return;  // an empty text, or one of punctuation only, names no letter
  const bool own = names_letters(text, chars[run.first_char].unicode);
  bool ahead = false;
  for (std::size_t step = 1; step <= kMaxShift && run.first_char + step < chars.size() && !ahead;
       ++step)
    ahead = names_letters(text, chars[run.first_char + step].unicode);
  if (own && !ahead)
    ++tally.own;
  else if (ahead && !own)
    ++tally.ahead;
  else if (!own && !ahead)
    ++tally.neither;
}

// Whether the runs of a chain (one character each, one after another) carry texts shifted along
// it: texts that name the letters of a glyph a little ahead of their own (the next one, or a few
// more where the producer's count drifts line by line) are more than twice those that name their
// own glyph's, and no fewer than those that name neither. An editor that wrote them so gives the
// last glyphs of each word an empty text and may leave whole words under empty texts; the glyphs'
// own mapping is right.
bool is_shifted_chain(std::span<const TextChar> chars, std::span<const ActualTextRun> chain) {
  ChainTally tally;
  for (const ActualTextRun& run : chain) {
    if (run.text.size() > kActualTextSlack + kActualTextPerChar)
      return false;
    tally_run(chars, run, tally);
  }
  return tally.ahead >= 2 && tally.ahead > 2 * tally.own && tally.ahead >= tally.neither;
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
