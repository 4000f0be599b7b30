#pragma once
// UTF-8 text helpers shared by the assembler's builders, on top of the model's UTF-8 decoding and
// Unicode white space (model/utf8.hpp, model/unicode_text.hpp): an ill-formed byte is one
// character of its own and never white space.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/geometry.hpp"
#include "model/primitives.hpp"

namespace kivo::structure::assembler {

// First character, absent for empty text.
std::optional<char32_t> first_char(std::string_view text);
// True when the first character is white space (false for empty text).
bool starts_with_white(std::string_view text);
// True when the last character is white space (false for empty text).
bool ends_with_white(std::string_view text);
// The text after the last white-space character (the whole text when it has none).
std::string_view last_word(std::string_view text);
// Unicode Lowercase property.
bool is_lowercase_char(char32_t ch);
// Appends `more` to the text of a block found from the page's look. On a new line a word broken at
// the line end runs on whole:
// a soft hyphen, or a hyphen between a letter and a lower-case letter, is dropped; a hyphen before
// another letter stays. Otherwise a single space goes between, unless either side has white space.
void join_line(std::string& text, std::string_view more, bool new_line);
// Appends the next line or part of one element the file itself marks as running on: after a
// single space, unless either side has white space there or `text` ends with a hyphen after a
// letter and `more` starts with a letter (the hyphen is kept as printed and the word runs on; a
// soft hyphen is dropped later).
void append_element_text(std::string& text, std::string_view more);
// Where a piece of text starts and ends on its line (page fractions): the box, the left and right
// edges of its first and last visible characters, the left edge of the last one, their mean width,
// and whether white space was drawn before or after them.
struct PieceEdges {
  model::BoundingBox box{};
  float ink_left = 0.0f;
  float ink_right = 0.0f;
  float last_char_left = 0.0f;
  float char_width = 0.0f;
  bool white_before = false;
  bool white_after = false;
};
// The edges of a primitive's text: from its character positions when it has them, else from its
// box and the length of its text; no character width for a text laid on a sheet's grid.
PieceEdges piece_edges(const model::Primitive& primitive);
// Whether `next` follows `last` on its line with no white space and no wider gap than a fraction
// of a character between them (nor drawn over it by half a character): pieces of one word, a link
// and its punctuation.
bool pieces_touch(const PieceEdges& last, const PieceEdges& next);
// Whether `next` continues the word `last` ends on its line: no white space between, and it starts
// inside `last`'s ink or at most a fraction of a character after it while reaching further right
// by half a character (a letter kerned under its neighbour, as a logo's raised letter is), not
// drawn over it nor over its last letter.
bool pieces_abut(const PieceEdges& last, const PieceEdges& next);
// Whether `next` is kerned back into the ink `last` ends with and reaches past it on its line, no
// white space between: a letter of another size set into its neighbour, as a script set after a
// word never is.
bool pieces_kern_in(const PieceEdges& last, const PieceEdges& next);
// Whether `next` is a sub- or superscript set after the word `last` ends (sizes in points): smaller
// than it, its baseline raised or lowered against last's, on last's line, starting where last's
// ink ends or within a small gap, no white space between ("UF" and a lowered "L", "m" and a raised
// "2").
bool script_after(const PieceEdges& last, float last_size, const PieceEdges& next, float next_size);
// Whether `next` goes on the word a script `script` ends (its closing bracket, its punctuation): no
// white space between, touching it or within a small gap on its line.
bool goes_on_script(const PieceEdges& script, const PieceEdges& next);
// The last piece of a block's text on its page, as the next piece may go on it: its edges, its font
// size, and whether it is a script set on its base word (or a piece going on with such a script).
struct LastPiece {
  PieceEdges edges{};
  std::optional<float> size;
  bool script = false;
};
// How a piece goes on the word `last` ends on its line.
struct ScriptJoin {
  bool on_word = false;  // joins with no space: a script set on the word, or touching such a script
  bool script = false;   // it is a script, or a piece in the script's size going on with it
};
// How `next` (set in `next_size`) goes on the word that `last` ends: a sub- or superscript set on
// it (script_after), or a piece going on with the script it ends (goes_on_script).
ScriptJoin script_join(const LastPiece& last, const PieceEdges& next, std::optional<float> next_size);
// Appends the next piece of a block found from the page's look (a paragraph's, a heading's, a list
// item's) on the page of `last`: with no space when it goes on the word `last` ends (script_join),
// else as join_line; `last` becomes the piece.
void join_piece(std::string& text, std::string_view more, LastPiece& last, const PieceEdges& next,
                std::optional<float> next_size, bool new_line);
// Appends a part of one element that follows the part before it (`last`) on the same page: with no
// space when the two touch on one line (pieces of one word, a link and its punctuation), else as
// append_element_text. `line_breaks` (code) keeps the pieces of one line on it, a space apart
// when they do not touch, and starts every other piece on a line of its own.
void append_element_piece(std::string& text, std::string_view more, const PieceEdges& last,
                          const PieceEdges& next, bool line_breaks);
// Removes every soft hyphen (U+00AD): it never shows in an element's text.
void drop_soft_hyphens(std::string& text);

}  // namespace kivo::structure::assembler
