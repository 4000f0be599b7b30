#include "model/seen_links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::model {
namespace {

using Link = HintKind::Link;

// Many links, some repeated long after their first showing: each is new exactly once, whether the
// set still compares them in its list or has moved them to its hash set.
TEST(SeenLinks, EachLinkIsNewOnceHoweverManyCome) {
  std::vector<Link> links;
  for (int round = 0; round < 3; ++round) {
    for (int index = 0; index < 40; ++index)
      links.emplace_back("https://example.com/" + std::to_string(index), "words");
  }
  links.emplace_back("https://example.com/0", "other words");  // same url, other anchor
  links.emplace_back("https://example.com/0");                 // same url, no anchor
  SeenLinks seen;
  std::vector<std::size_t> new_at;
  for (std::size_t index = 0; index < links.size(); ++index) {
    if (seen.insert(links[index]))
      new_at.push_back(index);
  }
  std::vector<std::size_t> want;
  for (std::size_t index = 0; index < 40; ++index)
    want.push_back(index);
  want.push_back(120);
  want.push_back(121);
  EXPECT_EQ(new_at, want);
}

}  // namespace
}  // namespace kivo::model
