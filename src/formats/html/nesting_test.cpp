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
      {"pre nests", repeat("<pre>", 4), 3, 15},
      {"a cell closes what was left open in it",
       "<table><tr>" + repeat("<td><font face=a><div>x", 50) + "</table>" + repeat("<div>", 3), 3,
       std::string::npos},
      {"a table's end closes its open cell", repeat("<table><td><i><div>x</table>", 50), 3,
       std::string::npos},
      {"cells outside a table close nothing", repeat("<td><div>x</td>", 4), 3, 49},
      {"a td inside svg is no cell", "<table><td><svg>" + repeat("<td><div>", 4), 3, 47},
      {"a table straight inside a table closes it",
       "<table><table></table>" + repeat("<td><div>x</td>", 4), 3, 71},
  };
  for (const Case& c : kCases) {
    const std::size_t want = c.want == std::string::npos ? c.html.size() : c.want;
    EXPECT_EQ(parse_length_within_nesting(c.html, c.max_depth), want) << c.name;
  }
}

TEST(HtmlFormatting, StartTagsPastTheOpenLimitAreDropped) {
  struct Case {
    const char* name;
    std::string html;
    std::string want;  // empty: nothing to drop
    std::size_t tags = 0;
  };
  const Case kCases[] = {
      {"nested past the limit", "<b><i><u>x</u></i></b>", "<b><i>x</u></i></b>", 1},
      {"closed ones free their place", repeat("<b>x</b><EM>y</em>", 5), ""},
      {"left open in paragraphs", "<p><b c=1>x<p><b c=2>y<p><b c=3>z<p><b c=4>w",
       "<p><b c=1>x<p><b c=2>y<p>z<p>w", 2},
      {"a cell forgets what was left open in it", "<table><tr><td><b><i>x<td><u>y</table><s>z", ""},
      {"cells outside a table forget nothing", "<td><b><i>x</td><u>y", "<td><b><i>x</td>y", 1},
      {"quoted '>' in a dropped tag", "<b><i><s title='>'>x", "<b><i>x", 1},
      {"a and nobr are not counted", repeat("<a>x<nobr>", 5), ""},
      {"comments and scripts are not tags", "<!-- <b><b><b> --><script>'<b><b><b>'</script>", ""},
      {"names in any case", "<B><I><U>x", "<B><I>x", 1},
  };
  for (const Case& c : kCases) {
    const std::optional<DroppedFormatting> got = without_excess_formatting(c.html, 2);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->html, c.want) << c.name;
    EXPECT_EQ(got->tags, c.tags) << c.name;
  }
}

TEST(HtmlAttributes, TagsKeepTheirFirstAttributes) {
  struct Case {
    const char* name;
    std::string html;
    std::string want;  // empty: nothing to trim
    std::size_t elements = 0;
  };
  const Case kCases[] = {
      {"at the limit", "<p a=1 b='x'>t</p>", ""},
      {"past the limit", "<p a=1 b c='x' d>t</p><i e f g h>u</i>", "<p a=1 b >t</p><i e f >u</i>",
       2},
      {"quoted values may hold '>' and blanks", "<p a='>' b=\"x y\" c=z d>t",
       "<p a='>' b=\"x y\" >t", 1},
      {"slashes and blanks around '='", "<p/a = 1/b /c/d e/>t", "<p/a = 1/b /c/>t", 1},
      {"end tags are read alike", "<p>t</p a b c d>", "<p>t</p a b >", 1},
      {"comments and scripts are not tags", "<!-- <p a b c d> --><script><p a b c d></script>", ""},
      {"unclosed tag keeps its first attributes", "<p a b c d e", "<p a b ", 1},
  };
  for (const Case& c : kCases) {
    const std::optional<TrimmedAttributes> got = without_excess_attributes(c.html, 2);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->html, c.want) << c.name;
    EXPECT_EQ(got->elements, c.elements) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
