/*
 * Checks the four rewrites of nesting.hpp with small limits (depth 3, two open formatting
 * elements, two attributes), so a handful of tags is enough to cross them. Each table pairs an
 * input with the expected rewrite and count. An empty expected string stands for "no value
 * returned", which keeps an unchanged document apart from a rewritten one. check_drops serves both
 * tests whose functions return DroppedTags; the attribute and form tests repeat its loop for their
 * own result types.
 */
#include "formats/html/nesting.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace kivo::formats::html {
namespace {

// Concatenates `count` copies of `part`; a count of 0 gives an empty string.
std::string repeat(std::string_view part, std::size_t count) {
  std::string out;
  for (std::size_t idx = 0; idx < count; ++idx)
    out += part;
  return out;
}

// One table row. Because an empty `want` means no value is expected, a case whose rewrite would be
// an empty string cannot be written here.
struct DropCase {
  const char* name;
  std::string html;
  std::string want;  // empty: nothing to drop
  // Left at 0 in rows that expect nothing dropped, since it is never compared there.
  std::size_t tags = 0;
};

// Takes the function as a callable so each test can bind its own limit in a lambda.
template <typename Drop>
void check_drops(std::span<const DropCase> cases, Drop drop) {
  for (const DropCase& c : cases) {
    const std::optional<DroppedTags> got = drop(c.html);
    // The function must say "nothing dropped" by returning no value, not by returning the input
    // unchanged.
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    // ASSERT inside a helper returns from check_drops only, so a missing value skips the remaining
    // rows of that table rather than dereferencing an empty optional.
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->html, c.want) << c.name;
    EXPECT_EQ(got->tags, c.tags) << c.name;
  }
}

// Worked example for the first row: with depth 3, five nested divs keep the first three start tags
// and lose the fourth and fifth, so tags is 2.
TEST(HtmlNesting, BlocksNestedTooDeepLoseTheirStartTags) {
  const DropCase kCases[] = {
      {"nested divs past the limit", repeat("<div>", 5) + "x", "<div><div><div>x", 2},
      {"lists nest through ul", repeat("<ul><li>", 4), "<ul><li><ul><li><ul><li><li>", 1},
      {"an end tag past the limit closes the block around", repeat("<div>", 4) + "x</div>y</div>",
       "<div><div><div>x</div>y</div>", 1},
      {"closed siblings never nest", repeat("<div>a</div>", 50), ""},
      {"items without end tags do not count", "<ul>" + repeat("<li>item", 50) + "</ul>", ""},
      {"tags in comments do not count", "<!-- <div><div><div> -->" + repeat("<div>", 3), ""},
      {"tags in scripts do not count",
       "<script>var s = '<div><div><div>';</script>" + repeat("<div>", 3), ""},
      {"names in any case", repeat("<DIV class=a>", 4), repeat("<DIV class=a>", 3), 1},
      {"empty", "", ""},
      {"lone angle bracket at the end", "a <", ""},
      {"pre nests", repeat("<pre>x", 4), repeat("<pre>x", 3) + "x", 1},
      {"a cell closes what was left open in it",
       "<table><tr>" + repeat("<td><font face=a><div>x", 50) + "</table>" + repeat("<div>", 3), ""},
      {"a table's end closes its open cell", repeat("<table><td><i><div>x</table>", 50), ""},
      {"cells outside a table close nothing", repeat("<td><div>x</td>", 4),
       repeat("<td><div>x</td>", 3) + "<td>x</td>", 1},
      {"a td inside svg is no cell", "<table><td><svg>" + repeat("<td><div>", 4),
       "<table><td><svg>" + repeat("<td><div>", 3) + "<td>", 1},
      {"a table straight inside a table closes it",
       "<table><table></table>" + repeat("<td><div>x</td>", 4),
       "<table><table></table>" + repeat("<td><div>x</td>", 3) + "<td>x</td>", 1},
  };
  // Depth 3 makes a fourth nested block the first to be dropped, e.g. the fourth ul in "lists nest
  // through ul", whose li tags are never counted.
  check_drops(kCases, [](std::string_view html) { return without_excess_nesting(html, 3); });
}

TEST(HtmlFormatting, StartTagsPastTheOpenLimitAreDropped) {
  // With two allowed open, "<b><i><u>" loses the <u> start tag while its "</u>" stays in the
  // output, matching nothing.
  const DropCase kCases[] = {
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
  // Limit 2: a third formatting element still open is the first dropped.
  check_drops(kCases, [](std::string_view html) { return without_excess_formatting(html, 2); });
}

// With two allowed, "<p a=1 b c='x' d>" keeps "a=1 b " with the blank before the first dropped
// attribute, and each tag that lost attributes counts once, so two elements in that row.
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
    // The limit of 2 is fixed for every row of this table.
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

// Only end tags named exactly "form", in any case, get "<!---->" inserted before them; names that
// merely start with "form" and end tags inside comments or raw text do not.
TEST(HtmlForms, EachFormEndTagIsMarked) {
  struct Case {
    const char* name;
    std::string html;
    std::string want;  // empty: nothing marked
  };
  const Case kCases[] = {
      {"text ending a form", "<form>Notice</form>B", "<form>Notice<!----></form>B"},
      {"names in any case, two forms", "<FORM>a</Form><form>b</form >",
       "<FORM>a<!----></Form><form>b<!----></form >"},
      {"no form", "<div>a</div>", ""},
      {"other names starting alike", "<formx>a</formx></forms>", ""},
      {"in a comment", "<!-- </form> -->", ""},
      {"in a script or a textarea", "<script>'</form>'</script><textarea></form></textarea>", ""},
  };
  for (const Case& c : kCases) {
    // No value means no form end tag was found outside comments and raw-text elements.
    const std::optional<std::string> got = with_form_text_kept(c.html);
    if (c.want.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace kivo::formats::html
