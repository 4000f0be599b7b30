#include "api/debug_quote.hpp"

#include <gtest/gtest.h>

namespace kivo::api {
namespace {

TEST(DebugQuote, EscapesLikeADebugRepresentation) {
  const std::pair<const char*, const char*> cases[] = {
      {"Annual report", "\"Annual report\""},
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
      {"caf\xC3\xA9 \xE6\x97\xA5", "\"caf\xC3\xA9 \xE6\x97\xA5\""},  // letters stay as they are
      {"e\xCC\x81", "\"e\\u{301}\""},                                // combining mark
      {"\x01\xE2\x80\x8B", "\"\\u{1}\\u{200b}\""},  // control and format characters
      {"\xC2\xA0", "\"\\u{a0}\""},                  // a space other than U+0020
      {"bad\xFF", "\"bad\xEF\xBF\xBD\""},           // malformed UTF-8
  };
  for (const auto& [input, want] : cases) {
    EXPECT_EQ(debug_quote(input), want) << input;
  }
  EXPECT_EQ(debug_quote(std::string_view("\0", 1)), "\"\\0\"");
}

}  // namespace
}  // namespace kivo::api
