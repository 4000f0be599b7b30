#include "formats/pdf/engine/content_repair.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::formats::pdf::engine {
namespace {

std::vector<std::size_t> openers(std::string_view text) {
  return stray_array_openers(std::as_bytes(std::span(text.data(), text.size())));
}

TEST(StrayArrayOpeners, OnlyArraysThatAnOperatorOrTheEndReaches) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"closed arrays of operands", "BT [(a) -2 (b)] TJ [1 2] 0 d ET", {}},
      {"nested and with a dictionary", "/P <</A [1 [2]]>> BDC [[1] (x)] TJ EMC", {}},
      {"an opener before an operator", "BT (a) Tj\n[\n(b) Tj ET", {10}},
      {"two openers the end reaches", "[ [ 1 2", {0, 2}},
      {"brackets in strings, names and comments", "(a[b) Tj /N[ame Tj % [ comment\n<5B> Tj", {11}},
      {"an escaped parenthesis keeps the string open", "(a\\) [ ) Tj", {}},
      {"inline image data is read over", "BI /W 1 /H 1 ID [\x01 EI [(x)] TJ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(openers(c.content), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
