#include "formats/html/nesting.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::formats::html {
namespace {

std::string repeat(std::string_view part, std::size_t count) {
  std::string out;
  for (std::size_t idx = 0; idx < count; ++idx)
    out += part;
  return out;
}

TEST(HtmlNesting, CutsWhereBlocksNestTooDeep) {
  struct Case {
    const char* name;
    std::string html;
    std::size_t max_depth;
    std::size_t want;  // npos: the whole text
  };
  const std::string deep = repeat("<div>", 5) + "x";
  const std::string lists = repeat("<ul><li>", 4);
  const std::string closed = repeat("<div>a</div>", 50);
  const std::string unclosed_items = "<ul>" + repeat("<li>item", 50) + "</ul>";
  const std::string commented = "<!-- <div><div><div> -->" + repeat("<div>", 2);
  const std::string scripted = "<script>var s = '<div><div><div>';</script>" + repeat("<div>", 2);
  const std::string upper = repeat("<DIV class=a>", 4);
  const Case kCases[] = {
      {"nested divs cut at the first too deep", deep, 3, 15},
      {"lists nest through ul", lists, 3, 24},
      {"closed siblings never nest", closed, 3, std::string::npos},
      {"items without end tags do not count", unclosed_items, 3, std::string::npos},
      {"tags in comments do not count", commented, 2, std::string::npos},
      {"tags in scripts do not count", scripted, 2, std::string::npos},
      {"names in any case", upper, 3, 39},
      {"empty", "", 3, std::string::npos},
      {"lone angle bracket at the end", "a <", 3, std::string::npos},
  };
  for (const Case& c : kCases) {
    const std::size_t want = c.want == std::string::npos ? c.html.size() : c.want;
    EXPECT_EQ(parse_length_within_nesting(c.html, c.max_depth), want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
