#pragma once
// Internal to the engine: marked content whose /ActualText says what its glyphs read as (a
// missing-glyph box standing for a character a printer had no font for, a ligature for its
// letters, a symbol for its name). The capture notes each such sequence with the characters
// captured inside it; once the page is captured, apply_actual_text puts the text in their place,
// at their place and in their boxes, so every reader of the page's characters reads it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine::detail {

// One marked-content sequence with /ActualText, the outermost of its nest, closed by its EMC.
struct ActualTextRun {
  std::size_t first_char = 0;  // index into the page's characters
  std::size_t char_count = 0;  // characters captured inside it, nested sequences and forms too
  std::u32string text;         // what they read as; empty: they read as nothing
};

// An /ActualText longer than kActualTextSlack plus kActualTextPerChar characters per character it
// covers reads as no part of the page: its characters keep their own text. The allowance takes a
// ligature, a cluster of combining marks or an emoji sequence drawn as one glyph, and a formula
// whose signs are drawn as lines.
inline constexpr std::size_t kActualTextPerChar = 16;
inline constexpr std::size_t kActualTextSlack = 64;

// What apply_actual_text did.
struct ActualTextApplied {
  std::size_t replaced = 0;        // runs whose text took the place of their characters
  std::size_t too_long = 0;        // runs left as drawn: text far longer than what it covers
  std::size_t longest = 0;         // the longest of those, characters
  std::size_t longest_covers = 0;  // ... and the characters it covers
};

// The characters of a decoded /ActualText (UTF-8), composed (NFC, as the structure tree's texts
// are): controls that are white space become spaces, other controls are left out.
std::u32string actual_text_chars(std::string_view utf8);

// Puts the text of each run in place of its characters: a text replaces the glyphs it covers, an
// empty one hides them. `runs` are in character order and do not overlap. A run changes nothing
// when it covers no character; when it covers white space only (a space glyph paints nothing
// whose reading is in doubt, and its /ActualText either names the kind of space, no-break,
// zero-width or a tab, as browsers and layout programs write them, or repeats a character drawn
// beside it, a list's bullet drawn in a symbol font); when it stands in a chain of runs over one
// character each, one after another, whose texts are shifted along it: texts naming the letters
// of a glyph one to three ahead of their own (two at least) are more than twice those naming
// their own glyph's and no fewer than those naming neither (letters compared without marks,
// presentation forms and ligatures as their letters, Persian forms as the Arabic letters): an
// editor's texts misplaced by a glyph, drifting by a glyph more on each line, where every glyph
// of the chain, under an empty text too, keeps its own reading; and when its text holds more
// U+FFFD than its characters (the producer could not read them either: a tab leader's dots
// written as a tab and a U+FFFD per dot). The text is read once, on the line of the first
// covered character (a word hyphenated over a line break stays whole): it is laid over
// the covered characters of that line in order, as evenly as it goes: with as many characters as
// they are, one on each; with more, a covered character's advance is split among its share (a
// ligature); with fewer, a covered character left without one widens the box of the character
// before it.
// Covered characters on later lines read as nothing.
// Each new character keeps the font, size, colour, marked content and visibility of the
// character it is laid on. Right-to-left text is laid in the order the page shows it, as the
// capture lays the letters of a right-to-left ligature. May throw (allocation).
ActualTextApplied apply_actual_text(std::vector<TextChar>& chars,
                                    std::span<const ActualTextRun> runs);

}  // namespace kivo::formats::pdf::engine::detail
