#pragma once
// Text tests behind list-item merging and paragraph continuation across pages.

#include <string_view>

namespace kivo::structure::assembler {

// True when the text, leading white space ignored, starts with a list-item marker: a bullet
// (alone or followed by a space or tab), "- " or "* " followed by more text, a parenthesised
// label such as "(a)", "(12)" or "(iv)", a reference number in brackets ("[1]" to "[999]"), or a
// plain label of 1 to 6 ASCII letters or digits (a number of at most three digits; letters alone
// one letter or a Roman numeral up to xx) closed by "." or ")"; a label must be followed by a space
// or end the text.
bool has_item_marker(std::string_view text);

// True when the text starts with a character that continues a sentence from the previous
// page: a lower-case letter or one of ! ) , - . : ; ? ] U+2013 U+2014 U+2026.
bool starts_with_continuation(std::string_view text);

// True when the text, trailing white space ignored, ends a sentence: it ends with "!" or "?",
// or with "." after a last word of at least 5 bytes (shorter words are taken as abbreviations),
// or with a note's number after a sentence's end ("... the inner loop. 2").
bool ends_sentence(std::string_view text);

}  // namespace kivo::structure::assembler
