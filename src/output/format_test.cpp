/*
 * Checks three things: format names parse in any case, including Unicode lower-casing; unknown
 * names are rejected with the lower-cased input quoted; and each display name parses back to its
 * own format.
 */
#include "output/format.hpp"

#include <gtest/gtest.h>

namespace kivo::output {
namespace {

TEST(OutputFormatTest, ParsesNamesInAnyCase) {
  struct Case {
    const char* name;
    OutputFormat want;
  };
  const Case kCases[] = {
      {"json", OutputFormat::Json},         {"JSON", OutputFormat::Json},
      {"text", OutputFormat::Text},         {"Txt", OutputFormat::Text},
      {"markdown", OutputFormat::Markdown}, {"MD", OutputFormat::Markdown},
      {"mArKdOwN", OutputFormat::Markdown},
  };
  for (const Case& c : kCases) {
    const auto parsed = parse_output_format(c.name);
    ASSERT_TRUE(std::holds_alternative<OutputFormat>(parsed)) << "for case " << c.name;
    EXPECT_EQ(std::get<OutputFormat>(parsed), c.want) << "for case " << c.name;
  }
}

TEST(OutputFormatTest, RejectsOtherNamesWithLowerCasedInput) {
  struct Case {
    const char* name;
    const char* message;
  };
  // Names are not trimmed, so " JSON " fails and is quoted lower-cased with its spaces kept. The
  // empty name is rejected the same way, with nothing between the quotes.
  const Case kCases[] = {
      {"", "unknown format '' (expected: json, text, markdown/md)"},
      {" JSON ", "unknown format ' json ' (expected: json, text, markdown/md)"},
      {"HTML", "unknown format 'html' (expected: json, text, markdown/md)"},
      // Unicode lower-casing, not only ASCII.
      {"\xC3\x84MD", "unknown format '\xC3\xA4md' (expected: json, text, markdown/md)"},
  };
  for (const Case& c : kCases) {
    const auto parsed = parse_output_format(c.name);
    ASSERT_TRUE(std::holds_alternative<FormatParseError>(parsed)) << "for case " << c.name;
    EXPECT_EQ(std::get<FormatParseError>(parsed).message, c.message) << "for case " << c.name;
  }
}

TEST(OutputFormatTest, DisplayThenParseRoundTrips) {
  for (const OutputFormat format :
       {OutputFormat::Json, OutputFormat::Text, OutputFormat::Markdown}) {
    // Each to_string result must parse back to the same format. Renaming a display name without
    // teaching the parser the new name fails here.
    const auto parsed = parse_output_format(to_string(format));
    ASSERT_TRUE(std::holds_alternative<OutputFormat>(parsed)) << to_string(format);
    EXPECT_EQ(std::get<OutputFormat>(parsed), format);
  }
  EXPECT_EQ(to_string(OutputFormat::Markdown), "markdown");
}

}  // namespace
}  // namespace kivo::output
