/*
 * Runs opens_with_list_bullet over a table of lines and streams each line into the failure
 * message.
 */
#include "model/list_bullets.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace kivo::model {
namespace {

TEST(ListBullets, ABulletOpensAnItemBeforeASpaceATabOrNothing) {
  struct Case {
    std::string_view text;
    bool want;
  };
  // A bullet needs a space, a tab or the end of text after it. Empty and white-space-only text
  // fail, and U+2024 is outside the accepted set.
  const Case cases[] = {
      {"\u2022 First item", true},   {"  \u25E6\tindented", true}, {"\u2013", true},
      {"\u2022item", false},         {"- dash", false},           {"1. number", false},
      {"", false},                   {" \t", false},              {"\u2024 one dot leader", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(opens_with_list_bullet(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace kivo::model
