#pragma once
// Word breaks that a PDF draws as positions rather than as space characters. Many producers (TeX
// above all) place each word where it belongs and draw no space between them, so a gap along the
// baseline is the only sign of a word break. A gap counts as a break when it is wider than the
// text's own letter spacing by more than a fraction of the font size: ordinary and kerned text has
// a letter spacing near zero, letter-spaced text keeps its words whole because every gap inside a
// word is about as wide as its neighbours.

#include <span>
#include <vector>

namespace kivo::formats::pdf::pages::text::word_gaps {

// Extra gap, in ems of the font size, beyond the local letter spacing that makes a word break.
// Word gaps of justified TeX text start near 0.17 em; gaps inside words stay below 0.1 em.
inline constexpr float kWordGapEm = 0.15f;

// Gaps on one side of a gap that give its local letter spacing.
inline constexpr std::size_t kSpacingWindow = 3;

// True for characters of scripts written without spaces between words (Han, kana and their
// punctuation and full-width forms; Thai, Lao, Khmer, Myanmar): a gap beside one is part of the
// typesetting, never a word break.
bool writes_without_spaces(char32_t ch) noexcept;

// True when the gap between two neighbours may be a word break at all: neither is white space, the
// later is not a combining mark, and neither belongs to a script written without spaces.
bool may_break_between(char32_t before, char32_t after) noexcept;

// For a run of characters on one line, gaps_em[i] is the gap in ems between character i - 1 and
// character i (gaps_em[0] is not read). A gap that is NaN takes no part (next to a space or a
// combining mark, or unknown). The result has the same length; true at i means a space belongs
// before character i: its gap exceeds by more than kWordGapEm the smallest known gap among the
// kSpacingWindow gaps on each side (taken as 0 when negative or when there is none).
std::vector<bool> word_breaks(std::span<const float> gaps_em);

// word_breaks(gaps_em)[idx], reading only the gaps of the window around idx: whether a space
// belongs before character idx. False for idx 0 and past the end.
bool breaks_before(std::span<const float> gaps_em, std::size_t idx);

}  // namespace kivo::formats::pdf::pages::text::word_gaps
