#pragma once
// List markers and definition terms at the start of a text.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kivo::structure::detectors::list {

enum class ListMarker { None, Unordered, Ordered };

// The marker at the start of `text` (leading white space ignored): a bullet character followed by a
// space, a tab or nothing; "- " or "* " followed by more text; or a numbering label ("3.", "12)",
// "(a)", "XII.", a reference number "[1]" to "[999]") followed by a space or nothing.
ListMarker detect_list_prefix(std::string_view text);

// True when `text` (leading white space ignored) starts with a bullet glyph proper (not a dash)
// followed by a space, a tab or nothing: a mark that leads an item wherever a line starts with it.
bool starts_with_bullet_glyph(std::string_view text);

// True for a label of 1 to 6 bytes that is a decimal number 1..99 (one leading '+' allowed in a
// longer label), a single ASCII letter, or a Roman numeral 1..20 in any letter case.
bool is_ordered_label(std::string_view label);

// The number of a decimal label opening `text` (leading white space ignored), closed by "." or
// ")" or set in square brackets, before a space or the text's end ("12. Apples" and "[12] Apples"
// give 12); nothing for any other opening.
std::optional<unsigned> leading_item_number(std::string_view text);

// True when a line opening with a label "N." or "N)" runs on in an item's sentence rather than
// opening the next item: the line before it (`before`) breaks off inside its sentence (it ends in
// a lower-case ASCII letter, a comma, a hyphen or an en dash), and the label's number is not the
// one after `previous`, the number of the open item ("... reaching a level of" / "1. Since ...",
// "pages 291–" / "300. ACM"). A line opening with a label in brackets never runs on.
bool number_runs_on(std::string_view before, std::optional<unsigned> previous,
                    std::string_view line);

// True when a line opening with a label "N." or "N)" goes on with the sentence of an item that has
// no number of its own (a bullet's): the line before it (`before`) breaks off inside its sentence
// as for `number_runs_on`, so the number ends that sentence ("... enough for the median to become"
// / "1. Since a single ..."). Whether the line before fills its measure is for the caller to see.
bool number_ends_sentence(std::string_view before, std::string_view line);

// True when `line` opens with a label of one letter ("D.", "d)", "(d)"; leading white space
// ignored).
bool opens_with_letter_label(std::string_view line);

// True when the label opening `line` comes right after the one opening `open` in a sequence of
// letters or of Roman numerals in one letter case ("b." after "a.", "IV." after "III.", "v)"
// after "iv)").
bool label_follows(std::string_view open, std::string_view line);

// True when `text` ends with a note's number (one to three digits, set in the text's piece after
// a space) right after a sentence's end: "!", "?", or a full stop after a word of four small
// letters or more ("... the inner loop. 2"; "Fig. 2" and "pp. 12" are no sentence's end).
bool note_number_after_sentence(std::string_view text);

// Byte position of the colon in the trimmed text when it starts with a definition term: a term of
// one to four words, a colon, a space, and a non-empty definition.
std::optional<std::size_t> detect_definition_prefix(std::string_view text);

}  // namespace kivo::structure::detectors::list
