/*
 * Table tests for the text checks the assembler applies: the heading check, list item markers, and
 * whether text starts a paragraph's continuation or ends a sentence. Each case is named so a
 * failure reports which text went wrong.
 */
#include "structure/assembler/visual.hpp"

#include <gtest/gtest.h>

#include <string>

#include "structure/assembler/markers.hpp"

namespace kivo::structure::assembler {
namespace {

struct TextCase {
  const char* name;
  std::string text;
  bool want;
};

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += piece;
  return out;
}

TEST(HeadingTextLooksValid, TableOfCases) {
  const std::string sixty_with_comma =
      "Results of the survey, broken down by region and by quarters";
  std::string sixty_plain = sixty_with_comma;
  // Index 21 is the comma after "survey"; a space there gives the same 60 characters with no
  // comma, so the pair isolates the comma rule.
  sixty_plain[21] = ' ';
  const TextCase cases[] = {
      {"plain chapter", "Chapter 3", true},
      {"numbered scope", "2.1 Scope", true},
      {"number then full stop", "Chapter 3.", true},
      {"sentence full stop", "Introduction.", false},
      {"lone full stop", ".", false},
      {"question", "What now?", false},
      {"exclamation", "Stop!", true},
      {"numbered sentence start", "1. Introduction", false},
      {"lower-case label", "a. Scope", false},
      {"capital label", "A. Scope", true},
      {"dot space capital at start", ". The end", false},
      {"initials", "U.S. Army Report", true},
      {"sentence break", "Results. The end", false},
      {"title abbreviation", "Meet Dr. Smith", false},
      {"60 chars with comma", sixty_with_comma, false},
      {"60 chars without comma", sixty_plain, true},
      {"empty", "", false},
      {"white space only", " \t\u00a0 ", false},
      {"100 characters", std::string(100, 'x'), true},
      {"101 characters", std::string(101, 'x'), false},
      {"30 multi-byte characters", repeat("\u00e9", 30), true},
      {"101 multi-byte characters", repeat("\u00e9", 101), false},
      {"surrounding white space", "  Overview \n", true},
  };
  // Guards the length the pair depends on: 60 is past the 50-character comma limit.
  ASSERT_EQ(sixty_with_comma.size(), 60u);
  for (const TextCase& c : cases)
    EXPECT_EQ(heading_text_looks_valid(c.text), c.want) << c.name;
}

TEST(HasItemMarker, TableOfCases) {
  // Labels must be followed by white space or end the text, except that "- " does not count.
  // Numbers go up to three digits, or two inside parentheses, and "2006." alone at a line end is
  // no marker. A stop after a word of prose ("jit.", "VMs.", "Python.") is no marker, while short
  // roman numerals and single letters are.
  const TextCase cases[] = {
      {"bullet and space", "\u2022 One", true},
      {"bullet alone", "\u2022", true},
      {"bullet glued to text", "\u2022One", false},
      {"en dash and tab", "\u2013\tnext", true},
      {"hyphen item", "- item", true},
      {"hyphen alone with space", "- ", false},
      {"asterisk item", "* x", true},
      {"roman in parentheses", "(iv) text", true},
      {"reference number in brackets", "[12] A. Author", true},
      {"reference number alone", "[3]", true},
      {"bracketed word", "[sic] text", false},
      {"three-digit number", "120. text", true},
      {"a year ending a line", "2006.", false},
      {"two digits in parentheses", "(12) text", true},
      {"three digits in parentheses", "(123) text", false},
      {"unknown roman", "(xv) text", false},
      {"paren label glued", "(iv)text", false},
      {"letter in parentheses at end", "(a)", true},
      {"upper-case roman", "(VIII) text", true},
      {"plain label with paren", "3b) text", true},
      {"capital with full stop", "A. text", true},
      {"numbered", "1. Apply the coating evenly", true},
      {"label too long", "abcdefg. text", false},
      {"label glued to text", "1.text", false},
      {"leading white space ignored", "   2) x", true},
      {"wrapped line", "across the surface.", false},
      {"word ending a sentence on a wrapped line", "Python. In Master's Thesis", false},
      {"word ending the item's last line", "jit.", false},
      {"plural ending a sentence", "VMs. Many programs", false},
      {"roman numeral with full stop", "xii. text", true},
      {"upper-case roman with paren", "IV) text", true},
      {"empty", "", false},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(has_item_marker(c.text), c.want) << c.name;
}

TEST(ParagraphContinuationText, StartsAndEnds) {
  // Lower case, including non-ASCII letters, a closing bracket or an ellipsis continue a
  // paragraph; a capital, a digit or empty text do not.
  const TextCase starts[] = {
      {"lower case", "items are listed", true},
      {"capital", "The next", false},
      {"accented lower case", "\u00e9t\u00e9", true},
      {"closing bracket", "] and", true},
      {"ellipsis", "\u2026 more", true},
      {"digit", "3 more", false},
      {"empty", "", false},
  };
  for (const TextCase& c : starts)
    EXPECT_EQ(starts_with_continuation(c.text), c.want) << c.name;
  // "see p." and "the following" do not end a sentence, while "at last." does and "why? " does
  // even with white space trailing.
  const TextCase ends[] = {
      {"open phrase", "the following", false}, {"sentence", "the end of the matter.", true},
      {"abbreviation", "see p.", false},       {"question with trailing space", "why? ", true},
      {"five-byte word", "at last.", true},    {"empty", "", false},
  };
  for (const TextCase& c : ends)
    EXPECT_EQ(ends_sentence(c.text), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::structure::assembler
