// Warnings given by many elements: told once with their count, those alike but for their numbers a
// few at a time, and of one kind only so many in all.
#include "model/repeated_warnings.hpp"

#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace kivo::model {
namespace {

// Defaults to UnresolvedRelationship, the kind most cases share.
Warning on_page(std::string message, std::uint32_t page,
                WarningKind kind = WarningKind::UnresolvedRelationship) {
  return Warning{std::move(message), page, kind};
}

std::vector<std::string> texts_of(const std::vector<Warning>& warnings) {
  std::vector<std::string> texts;
  for (const Warning& warning : warnings)
    texts.push_back(to_string(warning));
  return texts;
}

// The messages differ only in the index, so all of them mask to "Link 'rId#' not found" on page 0
// and form one alike group.
std::vector<Warning> numbered(std::size_t count) {
  std::vector<Warning> warnings;
  for (std::size_t idx = 0; idx < count; ++idx)
    warnings.push_back(on_page("Link 'rId" + std::to_string(idx) + "' not found", 0));
  return warnings;
}

// Warnings of one kind with names of three letters: none alike, 2704 of them.
std::vector<Warning> lettered() {
  // Names of letters alone give masking nothing to merge. 26 first letters times 26 second letters
  // times 4 third letters give the count.
  std::vector<Warning> warnings;
  for (char first = 'a'; first <= 'z'; ++first)
    for (char second = 'a'; second <= 'z'; ++second)
      for (char third = 'a'; third <= 'd'; ++third)
        warnings.push_back(
            on_page(std::string("Style '") + first + second + third + "' missing", 1));
  return warnings;
}

struct FoldCase {
  const char* name;
  std::vector<Warning> given;
  std::size_t count;  // warnings told
  std::string first;  // the first and last told
  std::string last;
};

TEST(RepeatedWarnings, ManyElementsGiveFewWarnings) {
  // numbered(25) keeps rId0 to rId19 and counts the other five on rId0. lettered() keeps 2000 and
  // adds one summary, 2001 in all, with 2704 - 2000 = 704 counted in it. That summary has no page,
  // so its text has no page prefix.
  const FoldCase cases[] = {
      {"identical ones told once with their count",
       {on_page("Link 'x' not found", 0), on_page("Other", 0), on_page("Link 'x' not found", 0)},
       2,
       "[p0] UnresolvedRelationship: Link 'x' not found in 2 places",
       "[p0] UnresolvedRelationship: Other"},
      {"another page or kind is another warning",
       {on_page("Same", 0), on_page("Same", 1), on_page("Same", 0, WarningKind::MissingMedia)},
       3,
       "[p0] UnresolvedRelationship: Same",
       "[p0] MissingMedia: Same"},
      {"alike but for their numbers: the first twenty listed", numbered(25), kMaxListedAlike,
       "[p0] UnresolvedRelationship: Link 'rId0' not found; 5 more warnings like it but for their "
       "numbers not listed",
       "[p0] UnresolvedRelationship: Link 'rId19' not found"},
      {"twenty alike are all listed", numbered(20), 20,
       "[p0] UnresolvedRelationship: Link 'rId0' not found",
       "[p0] UnresolvedRelationship: Link 'rId19' not found"},
      {"of one kind at most 2000 listed", lettered(), kMaxListedWarningsPerKind + 1,
       "[p1] UnresolvedRelationship: Style 'aaa' missing",
       "UnresolvedRelationship: 704 more warnings of this kind not listed; only the first 2000 "
       "are"},
  };
  for (const FoldCase& test_case : cases) {
    std::vector<Warning> warnings = test_case.given;
    // Folding in place through fold_repeated_warnings runs add and settle together with the
    // default element name.
    fold_repeated_warnings(warnings, kRepeatedWarningElements);
    const std::vector<std::string> told = texts_of(warnings);
    ASSERT_EQ(told.size(), test_case.count) << test_case.name;
    EXPECT_EQ(told.front(), test_case.first) << test_case.name;
    EXPECT_EQ(told.back(), test_case.last) << test_case.name;
  }
}

TEST(RepeatedWarnings, SheetCellsAreNamedAsSuch) {
  RepeatedWarnings cells;
  // MalformedContent is the last kind the counters cover, so this also shows that the highest kind
  // is kept and counted.
  cells.add(on_page("Unreadable format", 2, WarningKind::MalformedContent));
  cells.add(on_page("Unreadable format", 2, WarningKind::MalformedContent));
  std::vector<Warning> out;
  // Only the count suffix names the elements, so passing "cells" turns " in 2 places" into " in 2
  // cells".
  cells.settle(out, "cells");
  EXPECT_EQ(texts_of(out),
            std::vector<std::string>{"[p2] MalformedContent: Unreadable format in 2 cells"});
}

}  // namespace
}  // namespace kivo::model
