/*
 * Checks the display text of warnings and DazError values, and the value-or-error behaviour of
 * Result. The display checks compare whole strings. parse_digit and describe are small helpers:
 * the first returns a DazError in place of a value, and the second passes that error up unchanged.
 */
#include "model/warning.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "model/daz_error.hpp"
#include "model/result.hpp"

namespace kivo::model {
namespace {

TEST(WarningDisplay, WithAndWithoutPage) {
  EXPECT_EQ(to_string(Warning{"lost text", 2, WarningKind::PartialExtraction}),
            "[p2] PartialExtraction: lost text");
  EXPECT_EQ(to_string(Warning{"no media", std::nullopt, WarningKind::MissingMedia}),
            "MissingMedia: no media");
  // Page 0 is a known page, not an absent one, so it still gets the tag.
  EXPECT_EQ(to_string(Warning{"m", 0, WarningKind::MalformedContent}), "[p0] MalformedContent: m");
}

TEST(WarningDisplay, KindNamesInOrder) {
  const std::array<const char*, 14> names = {
      "MissingPart",        "UnresolvedStyle",       "UnresolvedRelationship", "MissingMedia",
      "UnsupportedElement", "TrackedChangeResolved", "UnexpectedStructure",    "TruncatedContent",
      "PartialExtraction",  "ApproximatePagination", "HeuristicInference",     "FilteredArtifact",
      "SuspectedArtifact",  "MalformedContent"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Casting each index walks the enumerators in declaration order. Reordering WarningKind, or
    // changing a name, fails here.
    EXPECT_EQ(to_string(static_cast<WarningKind>(i)), names[i]);
  }
}

TEST(DazErrorDisplay, EveryVariant) {
  struct Case {
    DazError error;
    const char* want;
  };
  // The cases must stay in variant order, because index() is expected to run from 0 for io to 9
  // for invalid_utf8. Adding a variant in the middle shifts every later index.
  const Case cases[] = {
      {DazError::io("No such file or directory"), "I/O error: No such file or directory"},
      {DazError::zip("Not a zip archive"), "ZIP error: Not a zip archive"},
      {DazError::xml("unexpected end"), "XML parsing error: unexpected end"},
      {DazError::unsupported_format("xyz"), "Unsupported format: xyz"},
      {DazError::encrypted(), "Document is encrypted and text extraction is restricted"},
      {DazError::missing_part("word/document.xml"), "Missing required part: word/document.xml"},
      {DazError::unresolved_relationship("rId7"), "Unresolved relationship: rId7"},
      {DazError::unresolved_style("Heading1"), "Unresolved style: Heading1"},
      {DazError::decode("page 3", "bad xref"), "Decode error in page 3: bad xref"},
      {DazError::invalid_utf8("byte 4"), "Invalid UTF-8: byte 4"},
  };
  std::size_t index = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.want);
    EXPECT_EQ(c.error.index(), index++);
  }
  // The error_code overload takes its text from the code's message(), which is platform-defined.
  // So the expected string is built the same way instead of being written out.
  const DazError from_code =
      DazError::io(std::make_error_code(std::errc::no_such_file_or_directory));
  EXPECT_EQ(from_code.message(),
            "I/O error: " + std::make_error_code(std::errc::no_such_file_or_directory).message());
}

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9')
    return DazError::invalid_utf8(std::string(1, c));
  return c - '0';
}

Result<std::string> describe(char c) {
  Result<int> digit = parse_digit(c);
  // Returning digit.error() turns the DazError into a Result<std::string>. The same failure is
  // passed up under a different value type.
  if (!digit)
    return digit.error();
  return "digit " + std::to_string(*digit);
}

TEST(Result, ValueOrError) {
  const Result<int> good = parse_digit('7');
  ASSERT_TRUE(good.ok());
  EXPECT_TRUE(static_cast<bool>(good));
  EXPECT_EQ(good.value(), 7);
  const Result<int> bad = parse_digit('x');
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Invalid UTF-8: x");
  EXPECT_EQ(bad.value_or(-1), -1);

  EXPECT_EQ(describe('4').value(), "digit 4");
  EXPECT_EQ(describe('q').error(), DazError::invalid_utf8("q"));
  Result<std::string> text = std::string("moved");
  EXPECT_EQ(text->size(), 5u);
  const std::string taken = std::move(text).value();
  EXPECT_EQ(taken, "moved");

  // A default-constructed Result<void> counts as success. Assigning a DazError makes it a failure
  // whose variant can be tested with is<>.
  const Result<void> fine;
  EXPECT_TRUE(fine.ok());
  const Result<void> failed = DazError::encrypted();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(failed.error().is<DazError::Encrypted>());
}

}  // namespace
}  // namespace kivo::model
