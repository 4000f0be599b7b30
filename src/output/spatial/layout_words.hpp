#pragma once
// The words of both layout renderers, told once: a page's characters into words, the words placed
// into the unit frame, and the merge of adjacent placed words across font changes. A style tag
// picks the variant: Plain for the plain text (output::spatial::words and ::placement name it),
// Styled for the Markdown, whose words also carry bold and italic (output::markdown::words and
// ::placement name it). Internal to the layout renderers.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "output/rules/rule.hpp"

#include "output/spatial/page_chars.hpp"
#include "output/spatial/page_steps.hpp"

namespace kivo::output::spatial::layout_words {

// The variant tags.
struct Plain {};
struct Styled {};

template <class Style>
constexpr bool kStyled = std::is_same_v<Style, Styled>;

// Where a word's geometry lives: PageUnits as built from the characters (y upward), UnitFrame once
// placed. The two are kept apart as types, so an unplaced word cannot reach a grid.
struct PageUnits {};
struct UnitFrame {};

template <class Style, class Units>
struct Word;

// A run of characters on one line in one grouping font, often several space-separated words. In
// page units: x, y the box of the run's first character, width its right edge minus x, height the
// largest character height. In the unit frame: x and width as fractions of the content width from
// its left edge, y as a fraction of the content height downward from its top edge, height as a
// fraction of the content width.
template <class Units>
struct Word<Plain, Units> {
  std::string text;                 // trimmed of white space at both ends; never empty
  std::optional<std::string> link;  // the URI of the link rectangle holding its characters
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool leading_space = false;   // the untrimmed run began with U+0020
  bool trailing_space = false;  // the untrimmed run ended with U+0020
  bool turned = false;          // turned text laid flat on an upright page
  // The URIs of other links among the words joined into this one (plain text only joins words
  // of different links: it shows links after the line, not around their words).
  std::vector<std::string> more_links{};
};

// A stretch of a styled word in a style of its own: characters [begin, end) of its text, counted
// in Unicode scalar values.
struct StyledPart {
  std::size_t begin;
  std::size_t end;
  bool bold;
  bool italic;
};

// The same with the run's style.
template <class Units>
struct Word<Styled, Units> {
  std::string text;
  std::optional<std::string> link;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  bool bold = false;    // at least half of the characters are bold (weight 600-900 or font name)
  bool italic = false;  // at least half are italic (the italic flag or font name)
  bool leading_space = false;
  bool trailing_space = false;
  bool turned = false;
  // Pieces of other styles joined into the word ("un" + "bold" + "ed"): every character's style
  // in order, bold and italic above then being what all of them share. Empty when the word has
  // one style.
  std::vector<StyledPart> parts;  // no default member initializer: g++ 12 fails on one here
};

template <class Style>
using RawWord = Word<Style, PageUnits>;
template <class Style>
using PlacedWord = Word<Style, UnitFrame>;

// Words of one page from its characters in extraction order; a word takes the URI of the link
// rectangle holding its characters' centres, a run being cut at the edges of each rectangle; fonts
// is the table the characters' font indices refer to (a styled one for Styled). Order: top line
// first; within one exact y, grouping font by grouping font, each left to right.
template <class Style>
std::vector<RawWord<Style>> group_chars_into_words(std::span<const PdfChar> chars,
                                                   std::span<const FontInfo> fonts,
                                                   std::span<const page_steps::LinkRect> links);

// The words mapped into the frame (min_x, min_y, x_span, y_span) in page units, y turned to run
// downward; words with empty text are skipped. Input order is kept. Takes the words over, so their
// texts move rather than copy.
template <class Style>
std::vector<PlacedWord<Style>> place_words(std::vector<RawWord<Style>> words, float min_x,
                                           float x_span, float min_y, float y_span);

// Joins neighbouring placed words of one line (gap within 0.3 of the larger height, y within half
// of it, the same link), left to right, with one space between them (none between touching pieces
// of one word). A styled record that absorbs others is bold (italic) when at least half of its
// characters come from bold (italic) records. In the plain text a piece that sorts after its right
// neighbour joins in front of it, unless one of the unit-frame `rulings` stands between them.
// Pieces of one line the first pass leaves apart are joined by their places along the line, their
// y compared with their heights through `aspect`, the frame's height over its width.
template <class Style>
std::vector<PlacedWord<Style>> merge_cross_font_adjacent_placed(
    std::vector<PlacedWord<Style>> placed, std::span<const rules::RuleSegment> rulings = {},
    float aspect = 1.0f);

}  // namespace kivo::output::spatial::layout_words
