/*
 * Decodes whole HTML documents through the test_support helpers and checks what the reader keeps:
 * visible texts, warnings, white-space results, and each block's direction and language with their
 * origins. A last test calls for_each_style_declaration directly to pin down its splitting,
 * trimming and lower-casing.
 */
#include "formats/html/render.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/html/test_support.hpp"

namespace kivo::formats::html {
namespace {

using model::TextDirection;
using model::ValueOrigin;
using testing::block_with;
using testing::decode;
using testing::texts;
using testing::warning_texts;

// Each case puts its attributes on a div after a visible paragraph; hidden means only "before"
// survives.
TEST(HtmlRender, HidingAttributesAndDeclarations) {
  struct Case {
    const char* attributes;
    bool hidden;
  };
  const Case cases[] = {
      {"hidden", true},
      {"hidden=''", true},
      {"style='DISPLAY : None'", true},
      {"style='visibility: hidden'", true},
      {"style='visibility:collapse'", true},
      {"style='content-visibility:hidden'", true},
      {"style='display:none; display:block'", true},  // a later display never un-hides
      {"style='display:none !important'", true},      // a declaration marked important applies
      {"style='display: none ! IMPORTANT'", true},
      {"style='visibility:hidden!important'", true},
      {"style='display:block !important'", false},
      {"style='visibility:visible'", false},
      {"style='color:red; stray; ;'", false},
  };
  for (const Case& c : cases) {
    // The leading paragraph confirms that decoding still yields text when the target is dropped.
    const auto result = decode(std::string("<p>before</p><div ") + c.attributes + ">target</div>");
    const std::vector<std::string> want = c.hidden ? std::vector<std::string>{"before"}
                                                   : std::vector<std::string>{"before", "target"};
    EXPECT_EQ(texts(result), want) << c.attributes;
  }
}

// Elements a browser never shows, whatever their style, and their open or visible forms.
TEST(HtmlRender, ElementsNeverShown) {
  struct Case {
    const char* name;
    const char* markup;
    std::vector<std::string> want;
  };
  // In "closed dialog in a div's text" the dialog's text vanishes and the text on either side
  // joins into "xy".
  const Case cases[] = {
      {"closed dialog", "<dialog><p>Sign in</p></dialog>", {"before"}},
      {"open dialog", "<dialog open><p>Sign in</p></dialog>", {"before", "Sign in"}},
      {"closed dialog in a div's text", "<div>x<dialog>Sign in</dialog>y</div>", {"before", "xy"}},
      {"datalist options",
       "<input list=l><datalist id=l><option>Red<option>Blue</datalist>",
       {"before"}},
      {"datalist in a paragraph",
       "<p>pick<datalist><option>Red</datalist></p>",
       {"before", "pick"}},
  };
  for (const Case& c : cases) {
    const auto result = decode(std::string("<p>before</p>") + c.markup);
    EXPECT_EQ(texts(result), c.want) << c.name;
  }
}

// Warnings are compared in full, so each case fixes both the message wording and how many times a
// key is reported.
TEST(HtmlRender, UnsupportedCssIsReportedOncePerKey) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> warnings;
  };
  // Expected once, even though the second aside writes "display: FLEX": trimming and lower-casing
  // give both the key "display:flex".
  const std::string flex =
      "[p0] UnsupportedElement: HTML CSS display:flex is outside the supported rendered subset; "
      "content order is preserved but layout is not";
  // The last case expects no warning from a span inside a paragraph, even with a bad `dir` and a
  // float, so no context is derived for it.
  const Case cases[] = {
      {"flex twice then grid",
       "<aside style='display:flex'>a</aside><aside style='display: FLEX'>b</aside>"
       "<aside style='display:grid'>c</aside>",
       {flex,
        "[p0] UnsupportedElement: HTML CSS display:grid is outside the supported rendered subset; "
        "content order is preserved but layout is not"}},
      {"empty dir",
       "<p dir=''>x</p>",
       {"[p0] UnsupportedElement: HTML dir='' is not supported by the rendered subset and was "
        "ignored"}},
      {"dir value lower-cased",
       "<p dir=' Up '>x</p>",
       {"[p0] UnsupportedElement: HTML dir='up' is not supported by the rendered subset and was "
        "ignored"}},
      {"position and float defaults are silent",
       "<aside style='position:static;float:none;transform:none'>x</aside>",
       {}},
      {"position absolute",
       "<aside style='position:absolute'>x</aside>",
       {"[p0] UnsupportedElement: HTML CSS position:absolute is outside the supported rendered "
        "subset; geometry remains DOM-flow synthetic"}},
      {"float",
       "<aside style='float:left'>x</aside>",
       {"[p0] UnsupportedElement: HTML CSS float:left is outside the supported rendered subset; "
        "geometry remains DOM-flow synthetic"}},
      {"transform names no value",
       "<aside style='transform:rotate(3deg)'>x</aside>",
       {"[p0] UnsupportedElement: HTML CSS transform is outside the supported rendered subset; "
        "geometry remains DOM-flow synthetic"}},
      {"column-count 1",
       "<aside style='column-count:1'>x</aside>",
       {"[p0] UnsupportedElement: HTML multicolumn CSS (column-count) is outside the supported "
        "rendered subset; content order is preserved but layout is not"}},
      {"direction value",
       "<p style='direction:inherit'>x</p>",
       {"[p0] UnsupportedElement: HTML CSS direction:inherit is outside the supported rendered "
        "subset and was ignored"}},
      {"sideways writing mode",
       "<p style='writing-mode:sideways-rl'>x</p>",
       {"[p0] UnsupportedElement: HTML CSS writing-mode:sideways-rl is not supported by the "
        "rendered subset and was ignored"}},
      {"other writing modes are silent", "<p style='writing-mode:unknown'>x</p>", {}},
      {"list style",
       "<ul style='list-style-type:hiragana'><li>x</li></ul>",
       {"[p0] UnsupportedElement: HTML CSS list-style-type:hiragana is outside the supported "
        "rendered subset and was ignored for list ordering"}},
      {"colours and fonts are ignored", "<p style='color:red;font-size:40px'>x</p>", {}},
      {"a hidden element reports nothing", "<div style='display:none;float:left'>x</div>", {}},
      {"an inline span inside a paragraph gets no context",
       "<p>a <span dir='sideways' style='float:left'>b</span></p>",
       {}},
  };
  // Each case decodes a fresh document, so deduplication never carries from one case to the next.
  for (const Case& c : cases)
    EXPECT_EQ(warning_texts(decode(c.body)), c.warnings) << c.name;
}

// Trace: the outer div states ltr and de-CH; the inner p states RTL, so its direction is Observed
// and its language Reconstructed. "plain" sits outside the div and keeps the root's Synthetic LTR.
// In "vertical", dir='auto' is applied before the style, and writing-mode:vertical-rl then sets
// top-to-bottom as Observed.
TEST(HtmlRender, LanguageAndDirectionOrigins) {
  const auto result = decode(
      "<div dir='ltr' lang='de-CH'><p dir=' RTL '>inner</p><blockquote>quote</blockquote>"
      "<p lang='  '>blank lang</p><p lang='En-gb'>own lang</p></div><p>plain</p>"
      "<p dir='rtl' style='writing-mode:horizontal-tb'>reset</p>"
      "<p style='writing-mode:vertical-rl' dir='auto'>vertical שלום</p>"
      "<div dir='rtl'><ul><li>item</li></ul></div>");
  struct Want {
    const char* text;
    TextDirection direction;
    ValueOrigin direction_origin;
    std::optional<std::string> lang;
    std::optional<ValueOrigin> lang_origin;
  };
  // The closing div with a list is decoded but not checked.
  const Want wants[] = {
      {"inner", TextDirection::Rtl, ValueOrigin::Observed, "de-CH", ValueOrigin::Reconstructed},
      {"quote", TextDirection::Ltr, ValueOrigin::Reconstructed, "de-CH",
       ValueOrigin::Reconstructed},
      {"blank lang", TextDirection::Ltr, ValueOrigin::Reconstructed, "de-CH",
       ValueOrigin::Reconstructed},
      {"own lang", TextDirection::Ltr, ValueOrigin::Reconstructed, "En-gb", ValueOrigin::Observed},
      {"plain", TextDirection::Ltr, ValueOrigin::Synthetic, std::nullopt, std::nullopt},
      {"reset", TextDirection::Ltr, ValueOrigin::Observed, std::nullopt, std::nullopt},
      {"vertical שלום", TextDirection::Ttb, ValueOrigin::Observed, std::nullopt, std::nullopt},
  };
  for (const Want& want : wants) {
    // Returns null when no block holds the text; ASSERT then ends the test before it is
    // dereferenced.
    const model::Primitive* block = block_with(result, want.text);
    ASSERT_NE(block, nullptr) << want.text;
    const auto& text = *block->text();
    EXPECT_EQ(text.direction, want.direction) << want.text;
    EXPECT_EQ(text.direction_origin, want.direction_origin) << want.text;
    EXPECT_EQ(text.language, want.lang) << want.text;
    EXPECT_EQ(text.language_origin, want.lang_origin) << want.text;
  }
}

TEST(HtmlRender, WhitespaceModes) {
  struct Case {
    const char* name;
    const char* body;
    const char* want;
  };
  // "pre ignores white-space normal" relies on the pre element always preserving, whatever its
  // style says.
  const Case cases[] = {
      {"pre-line keeps line breaks", "<div style='white-space:pre-line'>a  b\n\n  c</div>",
       "a b\n c"},
      {"pre style keeps everything inside a div", "<div style='white-space: PRE'>a  b</div>",
       "a  b"},
      {"nowrap collapses", "<div style='white-space:nowrap'>a \n b</div>", "a b"},
      {"pre ignores white-space normal", "<pre style='white-space:normal'>  a  b</pre>", "  a  b"},
      {"later declaration wins", "<div style='white-space:pre;white-space:normal'>a  b</div>",
       "a b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(texts(decode(c.body)), std::vector<std::string>{c.want}) << c.name;
}

// Empty pieces and "stray", which has no colon, are skipped; "a:b:c" splits at its first colon.
TEST(HtmlRender, StyleDeclarationsAreTrimmedAndLowerCased) {
  std::vector<std::pair<std::string, std::string>> seen;
  for_each_style_declaration(" Color : RED ;;stray; DISPLAY:None;a:b:c;",
                             [&](auto name, auto v) { seen.emplace_back(name, v); });
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {"color", "red"}, {"display", "none"}, {"a", "b:c"}}));
}

}  // namespace
}  // namespace kivo::formats::html
