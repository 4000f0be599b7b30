/*
 * Drives parse_body_xml through the walk_test_support helpers: each test builds body XML, walks it
 * with chosen styles, numbering, relationships and a starting page and y, then compares the
 * described primitives, the warnings and the written-back counters with expected values. A
 * description reads as page, y, quoted text, then kind and hints such as Para, H1, Li, Link, Fn,
 * Side, InTd and Td. Table-driven tests start each case from fresh WalkInputs, so no case sees
 * another's output. The cases pin down text joining, tracked changes, alternate content, links,
 * fields, list and run properties, direction, truncation and very deep nesting.
 */
#include "formats/docx/body/events.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"

namespace kivo::formats::docx::body {
namespace {

using testing::describe_all;
using testing::para;
using testing::walk_body;
using testing::WalkInputs;
using testing::warning_texts;

// Three hyperlink relationships: two external targets and one whose last field is false. That
// internal one is why 'rIdInt' warns as not surfaced instead of giving a link. Any id not listed
// here, such as 'rId9', is unknown.
types::RelationshipMap link_relationships() {
  types::RelationshipMap relationships;
  relationships["rIdExt"] = types::Relationship{
      types::RelType::from_uri("http://x/relationships/hyperlink"), "https://example.com/a", true};
  relationships["rIdOther"] = types::Relationship{
      types::RelType::from_uri("http://x/relationships/hyperlink"), "https://other.example/", true};
  relationships["rIdInt"] = types::Relationship{
      types::RelType::from_uri("http://x/relationships/hyperlink"), "#bookmark", false};
  return relationships;
}

// A paragraph of `rounds` x `distinct` hyperlinks to bookmarks p0, p1 ... in turn, each with its
// bookmark's name as its words; and the description of the one primitive it gives.
std::string cycling_hyperlinks(int rounds, int distinct) {
  std::string body = "<w:p>";
  for (int round = 0; round < rounds; ++round) {
    // Every link shares rIdExt and differs only by its anchor, so two links are equal exactly when
    // their bookmark names are. With rounds 3 and distinct 20 that makes 60 hyperlinks but only 20
    // distinct links.
    for (int index = 0; index < distinct; ++index) {
      const std::string name = "p" + std::to_string(index);
      body += "<w:hyperlink r:id=\"rIdExt\" w:anchor=\"" + name + "\"><w:r><w:t>" + name +
              "</w:t></w:r></w:hyperlink>";
    }
  }
  return body + "</w:p>";
}

std::string cycling_hyperlinks_described(int rounds, int distinct) {
  std::string text;
  std::string links;
  for (int index = 0; index < distinct; ++index) {
    const std::string name = "p" + std::to_string(index);
    text += name;
    links += " Link(https://example.com/a#" + name + "|" + name + ")";
  }
  // The words repeat for every round, because a hyperlink's run text stays in the paragraph even
  // when its link duplicates an earlier one.
  std::string all_text;
  for (int round = 0; round < rounds; ++round)
    all_text += text;
  return "p0 y0.00 '" + all_text + "' Para" + links;
}

// One table row. The body goes into the test document; primitives and warnings hold the expected
// describe_all and warning_texts strings in emission order. An empty warnings list means the walk
// must warn about nothing.
struct WalkCase {
  const char* name;
  std::string body;
  std::vector<std::string> primitives;
  std::vector<std::string> warnings;
};

// Tabs, line breaks and carriage returns become single spaces, and a non-breaking hyphen becomes
// '-'. An optional hyphen, instruction text and an entity XML does not predefine add nothing. Text
// outside w:t is dropped even inside CDATA. Each deletion or insertion element in these cases
// gives one TrackedChangeResolved warning. moveFrom counts as a deletion, while moveTo is read
// with no warning of its own.
TEST(BodyWalk, EventsBecomeParagraphsOnTheFlow) {
  // In the expected strings y grows by 0.02 for each paragraph. The three empty paragraphs before
  // 'after' move it to 0.04 in all, and a paragraph emptied by moveFrom still pushes 'moved' down
  // to 0.02. Two page breaks put 'a b c' at the top of page 2, with 'next' following at 0.02.
  const WalkCase cases[] = {
      {"runs join without separator",
       "<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t>lo</w:t></w:r></w:p>",
       {"p0 y0.00 'Hello' Para"},
       {}},
      {"empty paragraphs still advance the cursor",
       "<w:p/><w:p></w:p><w:p><w:r><w:t></w:t></w:r></w:p>" + para("after"),
       {"p0 y0.04 'after' Para"},
       {}},
      {"text keeps its spaces", para("  two  spaces "), {"p0 y0.00 '  two  spaces ' Para"}, {}},
      {"page breaks inside one paragraph emit it once on the last page",
       "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t><w:br w:type=\"page\"/>"
       "<w:t>c</w:t></w:r></w:p>" +
           para("next"),
       {"p2 y0.00 'a b c' Para", "p2 y0.02 'next' Para"},
       {}},
      {"a page break written with an end tag is no break",
       "<w:p><w:r><w:br w:type=\"page\"></w:br><w:t>x</w:t></w:r></w:p>",
       {"p0 y0.00 'x' Para"},
       {}},
      {"tabs and line breaks separate words, instruction text adds nothing",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/>"
       "<w:instrText>PAGE</w:instrText><w:t>d</w:t></w:r></w:p>",
       {"p0 y0.00 'a b c d' Para"},
       {}},
      {"a non-breaking hyphen is a hyphen, an optional one shows nothing",
       "<w:p><w:r><w:t>555</w:t><w:noBreakHyphen/><w:t>1234 co</w:t><w:softHyphen/>"
       "<w:t>operation</w:t></w:r><w:r><w:tab/><w:noBreakHyphen/></w:r>"
       "<w:del w:id=\"1\"><w:r><w:noBreakHyphen/></w:r></w:del></w:p>",
       {"p0 y0.00 '555-1234 cooperation -' Para"},
       {"[p0] TrackedChangeResolved: DOCX body flow on page 0 skipped a deletion (tracked "
        "change)"}},
      {"a run holding only a tab still separates its neighbours",
       "<w:p><w:r><w:t>left</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>right</w:t></w:r></w:p>",
       {"p0 y0.00 'left right' Para"},
       {}},
      {"deleted text is dropped, inserted text is read",
       "<w:p><w:r><w:t>keep </w:t></w:r><w:del w:id=\"1\"><w:r><w:delText>gone</w:delText></w:r>"
       "</w:del><w:ins w:id=\"2\"><w:r><w:t>new</w:t></w:r></w:ins></w:p>",
       {"p0 y0.00 'keep new' Para"},
       {"[p0] TrackedChangeResolved: DOCX body flow on page 0 skipped a deletion (tracked change)",
        "[p0] TrackedChangeResolved: DOCX body flow on page 0 accepted an insertion (tracked "
        "change)"}},
      {"moved-from text is dropped like a deletion, moved-to text read once",
       "<w:p><w:moveFrom w:id=\"3\"><w:r><w:t>moved</w:t></w:r></w:moveFrom></w:p>"
       "<w:p><w:moveTo w:id=\"4\"><w:r><w:t>moved</w:t></w:r></w:moveTo></w:p>",
       {"p0 y0.02 'moved' Para"},
       {"[p0] TrackedChangeResolved: DOCX body flow on page 0 skipped a deletion (tracked "
        "change)"}},
      {"the mc:Choice branch is skipped and the fallback read",
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>choice</w:t></mc:Choice>"
       "<mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>",
       {"p0 y0.00 'fallback' Para"},
       {}},
      {"a choice nested in a skipped choice does not end the skip early",
       "<w:p><w:r><mc:AlternateContent><mc:Choice><mc:AlternateContent><mc:Choice/>"
       "<mc:Fallback><w:t>inner</w:t></mc:Fallback></mc:AlternateContent><w:t>outer</w:t>"
       "</mc:Choice><mc:Fallback><w:t>shown</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>",
       {"p0 y0.00 'shown' Para"},
       {}},
      {"references inside w:t", para("a&amp;b&#x41;&#66;&nbsp;c"), {"p0 y0.00 'a&bABc' Para"}, {}},
      {"text outside w:t is dropped, CDATA inside it is text",
       "<w:p>loose<w:r>run<w:t><![CDATA[cdata]]>kept</w:t></w:r><![CDATA[out]]></w:p>",
       {"p0 y0.00 'cdatakept' Para"},
       {}},
      {"runs in content controls, smart tags and simple fields join their paragraph",
       "<w:p><w:sdt><w:sdtContent><w:r><w:t>a</w:t></w:r></w:sdtContent></w:sdt><w:smartTag>"
       "<w:r><w:t>b</w:t></w:r></w:smartTag><w:fldSimple><w:r><w:t>c</w:t></w:r></w:fldSimple></"
       "w:p>",
       {"p0 y0.00 'abc' Para"},
       {}},
      {"external hyperlink gives one link for two runs",
       "<w:p><w:hyperlink r:id=\"rIdExt\"><w:r><w:t>li</w:t></w:r><w:r><w:t>nk</w:t></w:r>"
       "</w:hyperlink><w:r><w:t> after</w:t></w:r></w:p>",
       {"p0 y0.00 'link after' Para Link(https://example.com/a|link)"},
       {}},
      {"each hyperlink of a paragraph is a link with its own words",
       "<w:p><w:r><w:t>See </w:t></w:r><w:hyperlink r:id=\"rIdExt\"><w:r><w:t>one</w:t></w:r>"
       "</w:hyperlink><w:r><w:t> or </w:t></w:r><w:hyperlink r:id=\"rIdOther\"><w:r><w:t>two"
       "</w:t></w:r></w:hyperlink><w:hyperlink r:id=\"rIdExt\"><w:r><w:t>three</w:t></w:r>"
       "</w:hyperlink></w:p>",
       {"p0 y0.00 'See one or twothree' Para Link(https://example.com/a|one) "
        "Link(https://other.example/|two) Link(https://example.com/a|three)"},
       {}},
      {"equal hyperlinks among many are added once, in the order first met",
       cycling_hyperlinks(3, 20),
       {cycling_hyperlinks_described(3, 20)},
       {}},
      {"a bookmark of the target is its fragment",
       "<w:p><w:hyperlink w:anchor=\"part\" r:id=\"rIdExt\"><w:r><w:t>x</w:t></w:r></w:hyperlink>"
       "<w:hyperlink r:id=\"rIdExt\" w:anchor=\"\"><w:r><w:t>y</w:t></w:r></w:hyperlink></w:p>",
       {"p0 y0.00 'xy' Para Link(https://example.com/a#part|x) Link(https://example.com/a|y)"},
       {}},
      {"internal and unknown hyperlinks warn and give no link",
       "<w:p><w:hyperlink r:id=\"rIdInt\"><w:r><w:t>in</w:t></w:r></w:hyperlink>"
       "<w:hyperlink r:id=\"rId9\"><w:r><w:t>out</w:t></w:r></w:hyperlink>"
       "<w:hyperlink w:anchor=\"x\"><w:r><w:t>anchor</w:t></w:r></w:hyperlink></w:p>",
       {"p0 y0.00 'inoutanchor' Para"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 references internal hyperlink "
        "relationship 'rIdInt' which is not surfaced as a link hint",
        "[p0] UnresolvedRelationship: DOCX body flow on page 0 references hyperlink relationship "
        "'rId9' which was not found in document relationships"}},
      {"a HYPERLINK field's result is its link; a field of another kind is not",
       "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK &quot;https://example.com/f&quot; "
       "\\o &quot;tip&quot; </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
       "<w:r><w:t>the site</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
       "<w:r><w:t xml:space=\"preserve\"> on page </w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       {"p0 y0.00 'See the site on page 4' Para Link(https://example.com/f|the site)"},
       {}},
      {"a simple HYPERLINK field links its content, a bookmark of this document does not",
       "<w:p><w:fldSimple w:instr=\"HYPERLINK https://example.com/s\"><w:r><w:t>simple</w:t></w:r>"
       "</w:fldSimple><w:fldSimple w:instr=\"HYPERLINK \\l &quot;_Toc1&quot;\"><w:r><w:t> toc</w:t>"
       "</w:r></w:fldSimple></w:p>",
       {"p0 y0.00 'simple toc' Para Link(https://example.com/s|simple)"},
       {}},
      {"a field link whose end mark is lost ends with its paragraph",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>HYPERLINK \"https://e.com/\""
       "</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>cut</w:t></w:r></w:p>" +
           para("plain"),
       {"p0 y0.00 'cut' Para Link(https://e.com/|cut)", "p0 y0.02 'plain' Para"},
       {}},
      {"note and comment references",
       "<w:p><w:r><w:t>see</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r>"
       "<w:r><w:commentReference w:id=\"5\"/></w:r><w:r><w:endnoteReference/></w:r></w:p>",
       {"p0 y0.00 'see' Para Fn(2) Side"},
       {"[p0] MalformedContent: DOCX body flow on page 0 contains a footnote/endnote reference "
        "missing w:id"}},
      {"references in a table cell leave the paragraph a cell of its row",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/>"
       "</w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r><w:r>"
       "<w:commentReference w:id=\"5\"/></w:r></w:p></w:tc></w:tr></w:tbl>" +
           para("after"),
       {"p0 y0.00 'a' Para InTd(0,0,d=0) Td(0,0,1x1)", "p0 y0.02 'b' Para InTd(0,1,d=0) Td(0,1,1x1)",
        "p0 y0.04 'after' Para"},
       {}},
  };
  // Each case gets fresh inputs carrying the three link relationships. So 'rId9' is unknown and
  // gives an UnresolvedRelationship warning, while a hyperlink with only w:anchor and no r:id
  // gives neither a link nor a warning.
  for (const WalkCase& c : cases) {
    WalkInputs inputs;
    inputs.relationships = link_relationships();
    const testing::WalkOutput out = walk_body(c.body, inputs);
    // Links follow the kind in the order first met. A HYPERLINK field links only its result text
    // between separate and end, a field with the l switch (a bookmark here) gives none, and a PAGE
    // field's result is plain text.
    EXPECT_EQ(describe_all(out.primitives), c.primitives) << c.name;
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
    // No case stops the walk. A lost field end mark just ends the link with its paragraph, and a
    // note reference missing w:id is reported as MalformedContent.
    EXPECT_FALSE(out.stopped_on_error) << c.name;
  }
}

// The pPrChange and rPrChange blocks hold properties from before a revision, and the walk must
// keep the current ones. The old Normal style, list 4 and centring are ignored, so the paragraph
// stays H1 at x 0.025. The old not-bold, italic run properties leave the text bold and upright.
// Because numbering holds list 4 at level 0, reading the old numPr would show up as a list item.
TEST(BodyWalk, RevisionMarksKeepTheCurrentProperties) {
  types::StyleMap styles;
  styles["Heading1"] =
      types::ResolvedStyle{"heading 1", "Heading1", {}, {}, {}, {}, 0, {}, {}, {}, {}};
  types::NumberingMap numbering;
  numbering[{"4", 0}] = true;
  WalkInputs inputs;
  inputs.styles = styles;
  inputs.numbering = numbering;
  const testing::WalkOutput out = walk_body(
      "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:pPrChange w:id=\"1\"><w:pPr>"
      "<w:pStyle w:val=\"Normal\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"4\"/></w:numPr>"
      "<w:jc w:val=\"center\"/></w:pPr></w:pPrChange></w:pPr>"
      "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"2\"><w:rPr><w:b w:val=\"0\"/><w:i/></w:rPr>"
      "</w:rPrChange></w:rPr><w:t>Title</w:t></w:r></w:p>",
      inputs);
  EXPECT_EQ(describe_all(out.primitives), std::vector<std::string>{"p0 y0.00 'Title' H1"});
  ASSERT_EQ(out.primitives.size(), 1u);
  const model::PrimitiveKind::Text& text = *out.primitives[0].text();
  EXPECT_TRUE(text.bold);
  EXPECT_FALSE(text.italic);
  EXPECT_FLOAT_EQ(out.primitives[0].bbox.x, 0.025f);  // still left-aligned
  EXPECT_TRUE(out.warnings.empty());
}

// Numbering comes from the style's num_id and num_level unless the paragraph's own numPr replaces
// part of it. The map, keyed by list id and level, gives true for ordered (ol) and false for
// unordered (ul).
TEST(BodyWalk, ListNumberingFromTheParagraphStyle) {
  WalkInputs inputs;
  types::ResolvedStyle bullet;
  bullet.style_id = "ListBullet";
  bullet.num_id = "3";
  inputs.styles["ListBullet"] = bullet;
  types::ResolvedStyle number;
  number.style_id = "ListNumber2";
  number.num_id = "5";
  number.num_level = 1;
  inputs.styles["ListNumber2"] = number;
  types::ResolvedStyle off;
  off.style_id = "Off";
  off.num_id = "0";
  inputs.styles["Off"] = off;
  inputs.numbering[{"3", 0}] = false;
  inputs.numbering[{"3", 2}] = false;
  inputs.numbering[{"5", 1}] = true;
  inputs.numbering[{"9", 0}] = true;
  // 'deeper' keeps ListBullet's list 3 but takes level 2 from ilvl and hits {3,2} false, so it is
  // ul at depth 2. 'own list' keeps level 0 but takes list 9 and hits {9,0} true, so it is ol. A
  // numId of 0, set directly or through the Off style, removes the list and leaves Para.
  const testing::WalkOutput out = walk_body(
      para("bullet", "<w:pStyle w:val=\"ListBullet\"/>") +
          para("numbered", "<w:pStyle w:val=\"ListNumber2\"/>") +
          para("deeper",
               "<w:pStyle w:val=\"ListBullet\"/><w:numPr><w:ilvl w:val=\"2\"/></w:numPr>") +
          para("own list",
               "<w:pStyle w:val=\"ListBullet\"/><w:numPr><w:numId w:val=\"9\"/></w:numPr>") +
          para("removed",
               "<w:pStyle w:val=\"ListBullet\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr>") +
          para("style off", "<w:pStyle w:val=\"Off\"/>") + para("plain"),
      inputs);
  EXPECT_EQ(describe_all(out.primitives),
            (std::vector<std::string>{
                "p0 y0.00 'bullet' Li(d=0,ul,g=-)", "p0 y0.02 'numbered' Li(d=1,ol,g=-)",
                "p0 y0.04 'deeper' Li(d=2,ul,g=-)", "p0 y0.06 'own list' Li(d=0,ol,g=-)",
                "p0 y0.08 'removed' Para", "p0 y0.10 'style off' Para", "p0 y0.12 'plain' Para"}));
  EXPECT_TRUE(out.warnings.empty());
}

// Math run text joins the surrounding runs with no separator: 'Area ', the equation's pieces and '
// of a circle.' become one string. A paragraph holding only an equation still gives a primitive,
// whose font comes from the math run's rFonts. An equation inside w:del is dropped with the rest
// of the deletion.
TEST(BodyWalk, EquationTextIsReadAsRunText) {
  const std::string math_run = "<m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\"/></w:rPr><m:t>";
  const testing::WalkOutput out = walk_body(
      "<w:p><w:r><w:t xml:space=\"preserve\">Area </w:t></w:r><m:oMath>" + math_run +
      "A=\xCF\x80</m:t></m:r><m:sSup><m:sSupPr><m:ctrlPr><w:rPr><w:b/></w:rPr></m:ctrlPr>"
      "</m:sSupPr><m:e>" +
      math_run + "r</m:t></m:r></m:e><m:sup>" + math_run +
      "2</m:t></m:r></m:sup></m:sSup></m:oMath><w:r><w:t xml:space=\"preserve\"> of a "
      "circle.</w:t></w:r></w:p>"
      // A paragraph that holds nothing but an equation, and an equation inside a deletion.
      "<w:p><m:oMathPara><m:oMath>" +
      math_run + "E=m</m:t></m:r></m:oMath></m:oMathPara></w:p>" +
      "<w:p><w:r><w:t>kept</w:t></w:r><w:del w:id=\"1\"><m:oMath>" + math_run +
      "gone</m:t></m:r></m:oMath></w:del></w:p>");
  EXPECT_EQ(describe_all(out.primitives),
            (std::vector<std::string>{"p0 y0.00 'Area A=\xCF\x80r2 of a circle.' Para",
                                      "p0 y0.02 'E=m' Para", "p0 y0.04 'kept' Para"}));
  ASSERT_EQ(out.primitives.size(), 3u);
  EXPECT_EQ(out.primitives[1].text()->font_name, "Cambria Math");
}

// Paragraphs inside a text box are emitted as their own primitives, flagged Side, before the
// paragraph hosting the drawing. The host's runs on either side of the box then join as 'before
// after', so the box does not split its host.
TEST(BodyWalk, TextBoxKeepsItsHostParagraph) {
  const std::string text_box =
      "<w:r><w:drawing><wp:inline><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>"
      "<w:p><w:r><w:t>box one</w:t></w:r></w:p><w:p><w:r><w:t>box two</w:t></w:r></w:p>"
      "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:inline></w:drawing>"
      "</w:r>";
  const testing::WalkOutput out = walk_body("<w:p><w:r><w:t>before </w:t></w:r>" + text_box +
                                            "<w:r><w:t>after</w:t></w:r></w:p>" + para("next"));
  EXPECT_EQ(
      describe_all(out.primitives),
      (std::vector<std::string>{"p0 y0.00 'box one' Side Para", "p0 y0.02 'box two' Side Para",
                                "p0 y0.04 'before after' Para", "p0 y0.06 'next' Para"}));
}

TEST(BodyWalk, RunPropertiesComeFromTheFirstRunTheEmphasisFromMostCharacters) {
  types::StyleMap styles;
  // The Quote style supplies the font Georgia, a color and size 28, which the Quote case below
  // expects to read as 14 pt.
  styles["Quote"] =
      types::ResolvedStyle{"Quote", "Quote", "Georgia", "00FF00", {}, 28, {}, true, true, {}, {}};
  struct Case {
    const char* name;
    std::string body;
    std::string font;
    float size_pt;
    bool bold;
    bool italic;
    std::optional<model::Color> color;
  };
  // Sizes are in half points: 21 gives 10.5 pt, and 0 falls back to the 11 pt default. Among the
  // first run's rFonts the hAnsi value Arial wins over ascii and eastAsia, and that run's color
  // becomes opaque red. Emphasis is not taken from the first run: 'mostly bold' has 22 of 25
  // non-space characters bold and still expects false. Plain white space between italic runs still
  // leaves the paragraph italic.
  const Case cases[] = {
      {"defaults", para("x"), "Calibri", 11.0f, false, false, std::nullopt},
      {"half points",
       "<w:p><w:r><w:rPr><w:sz w:val=\"21\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
       "Calibri",
       10.5f,
       false,
       false,
       {}},
      {"zero size",
       "<w:p><w:r><w:rPr><w:sz w:val=\"0\"/></w:rPr><w:t>x</w:t></w:r></w:p>",
       "Calibri",
       11.0f,
       false,
       false,
       {}},
      {"first run decides",
       "<w:p><w:r><w:rPr><w:b/><w:rFonts w:eastAsia=\"X\" w:hAnsi=\"Arial\" w:ascii=\"Y\"/>"
       "<w:color w:val=\"FF0000\"/></w:rPr><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>",
       "Arial", 11.0f, false, false, model::Color{255, 0, 0, 255}},
      {"a bold lead-in leaves the paragraph plain",
       "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Note:</w:t></w:r><w:r><w:t xml:space=\"preserve\">"
       " switch it off first</w:t></w:r></w:p>",
       "Calibri", 11.0f, false, false, std::nullopt},
      {"italic but for white space",
       "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>see</w:t></w:r><w:r><w:t xml:space=\"preserve\">"
       "    </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>the manual</w:t></w:r></w:p>",
       "Calibri", 11.0f, false, true, std::nullopt},
      {"mostly bold is not bold",
       "<w:p><w:r><w:t>The </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>reporting and collection"
       "</w:t></w:r></w:p>",
       "Calibri", 11.0f, false, false, std::nullopt},
      {"paragraph style starts every run",
       "<w:p><w:pPr><w:pStyle w:val=\"Quote\"/></w:pPr><w:r><w:rPr><w:i w:val=\"false\"/>"
       "<w:color w:val=\"auto\"/></w:rPr><w:t>q</w:t></w:r></w:p>",
       "Georgia", 14.0f, true, false, std::nullopt},
  };
  // In the Quote case the run overrides its paragraph style. Italic is turned off with val false,
  // and color auto clears the style's color to none. The style's font, size and bold remain.
  for (const Case& c : cases) {
    WalkInputs inputs;
    inputs.styles = styles;
    const testing::WalkOutput out = walk_body(c.body, inputs);
    ASSERT_EQ(out.primitives.size(), 1u) << c.name;
    const model::PrimitiveKind::Text& text = *out.primitives[0].text();
    EXPECT_EQ(text.font_name, c.font) << c.name;
    EXPECT_FLOAT_EQ(text.font_size, c.size_pt) << c.name;
    EXPECT_EQ(text.bold, c.bold) << c.name;
    EXPECT_EQ(text.italic, c.italic) << c.name;
    EXPECT_EQ(text.color, c.color) << c.name;
  }
}

// Paragraph bidi gives Rtl as Observed. A run-level rtl gives the paragraph Rtl only as
// Reconstructed, and lang w:bidi sets the language as Observed. A paragraph with neither is Ltr
// with no language and no language origin.
TEST(BodyWalk, DirectionAndLanguage) {
  const testing::WalkOutput out = walk_body(
      "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t>b</w:t></w:r><w:r><w:rPr><w:lang w:bidi=\"he-IL\"/>"
      "</w:rPr><w:t>c</w:t></w:r></w:p>" +
      para("d"));
  ASSERT_EQ(out.primitives.size(), 3u);
  EXPECT_EQ(out.primitives[0].text()->direction, model::TextDirection::Rtl);
  EXPECT_EQ(out.primitives[0].text()->direction_origin, model::ValueOrigin::Observed);
  EXPECT_EQ(out.primitives[1].text()->direction, model::TextDirection::Rtl);
  EXPECT_EQ(out.primitives[1].text()->direction_origin, model::ValueOrigin::Reconstructed);
  EXPECT_EQ(out.primitives[1].text()->language, "he-IL");
  EXPECT_EQ(out.primitives[1].text()->language_origin, model::ValueOrigin::Observed);
  EXPECT_EQ(out.primitives[2].text()->direction, model::TextDirection::Ltr);
  EXPECT_EQ(out.primitives[2].text()->language, std::nullopt);
  EXPECT_EQ(out.primitives[2].text()->language_origin, std::nullopt);
}

// Cutting six characters past the start of 'lost' ends the part inside the closing tag of w:t,
// which surfaces as an XML parse error. The walk stops with one UnexpectedStructure warning,
// 'kept' stays, and the unfinished paragraph is never emitted.
TEST(BodyWalk, TruncatedPartKeepsWhatCameBefore) {
  const std::string xml = testing::document_xml(para("kept") + "<w:p><w:r><w:t>lost</w:t></w:r>");
  const testing::WalkOutput out = testing::walk_xml(xml.substr(0, xml.find("lost") + 6));
  EXPECT_TRUE(out.stopped_on_error);
  EXPECT_EQ(describe_all(out.primitives), std::vector<std::string>{"p0 y0.00 'kept' Para"});
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0].kind, model::WarningKind::UnexpectedStructure);
  EXPECT_TRUE(out.warnings[0].message.starts_with("DOCX body flow on page 0 XML parse error: "))
      << out.warnings[0].message;
}

// stopped_on_error must match whether a warning is expected. A cut inside 'words' leaves 5 open
// elements and a cut just after the second paragraph's start tag leaves 3; the difference of two
// is the w:r and w:t open in the first case. Either way the half-read paragraph is dropped. An
// empty part gets its own message, holding no element.
TEST(BodyWalk, PartEndingEarlyIsReported) {
  const std::string xml = testing::document_xml(para("kept") + para("second words"));
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<std::string> primitives;
    std::vector<std::string> warnings;
  };
  const std::string kept = "p0 y0.00 'kept' Para";
  const Case kCases[] = {
      {"whole part", xml.size(), {kept, "p0 y0.02 'second words' Para"}, {}},
      {"cut inside text",
       xml.find("words"),
       {kept},
       {"[p0] TruncatedContent: DOCX body flow on page 0 part ends early, inside 5 open elements; "
        "what "
        "followed is missing"}},
      {"cut after a start tag",
       xml.find("<w:p>", xml.find("kept")) + 5,
       {kept},
       {"[p0] TruncatedContent: DOCX body flow on page 0 part ends early, inside 3 open elements; "
        "what "
        "followed is missing"}},
      {"empty part",
       0,
       {},
       {"[p0] TruncatedContent: DOCX body flow on page 0 part holds no XML element"}},
  };
  for (const Case& c : kCases) {
    const testing::WalkOutput out = testing::walk_xml(xml.substr(0, c.length));
    EXPECT_EQ(out.stopped_on_error, !c.warnings.empty()) << c.name;
    EXPECT_EQ(describe_all(out.primitives), c.primitives) << c.name;
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
  }
}

TEST(BodyWalk, LongPagesGrowPastTheBottomAndCountersAdvance) {
  std::string body;
  for (int index = 0; index < 60; ++index)
    body += para("line");
  WalkInputs inputs;
  inputs.page = 3;
  inputs.y = 0.5f;
  const testing::WalkOutput out = walk_body(body, inputs);
  ASSERT_EQ(out.primitives.size(), 60u);
  EXPECT_EQ(out.primitives.back().page, 3u);
  EXPECT_NEAR(out.primitives.back().bbox.y, 0.5f + 59 * 0.02f, 1e-4);
  EXPECT_GT(out.primitives.back().bbox.y, 1.0f);
  EXPECT_NEAR(out.y, 0.5f + 60 * 0.02f, 1e-4);
  EXPECT_EQ(out.emission_counter, 60u);
  EXPECT_EQ(out.primitives[59].emission_order, 59u);
  EXPECT_EQ(out.primitives[0].geometry.origin, model::ValueOrigin::Reconstructed);
  EXPECT_EQ(out.primitives[0].geometry.space, model::GeometrySpace::LogicalPage);
}

}  // namespace
}  // namespace kivo::formats::docx::body

namespace kivo::formats::docx::body {
namespace {

// Twenty thousand text boxes, each nested in the previous one's run, must walk to completion. Each
// box's paragraphs come out before their host, so the innermost 'core' is first and the outermost
// host's 'h' is last, 20001 primitives in all.
TEST(BodyWalk, DeepNestingOfTextBoxesAndChoicesStaysLinear) {
  constexpr int kLevels = 20000;
  std::string boxes;
  for (int level = 0; level < kLevels; ++level)
    boxes += "<w:p><w:r><w:t>h</w:t><w:txbxContent>";
  boxes += testing::para("core");
  for (int level = 0; level < kLevels; ++level)
    boxes += "</w:txbxContent></w:r></w:p>";
  const testing::WalkOutput box_out = testing::walk_body(boxes);
  ASSERT_EQ(box_out.primitives.size(), static_cast<size_t>(kLevels) + 1);
  EXPECT_EQ(box_out.primitives.front().text()->content, "core");
  EXPECT_EQ(box_out.primitives.back().text()->content, "h");

  // Each skipped Choice opens another AlternateContent, so the walk must match all 20000 nested
  // levels before reaching 'shown'. 'hidden' at the bottom must never be read.
  std::string choices = "<w:p><w:r>";
  for (int level = 0; level < kLevels; ++level)
    choices += "<mc:AlternateContent><mc:Choice>";
  choices += "<w:t>hidden</w:t>";
  for (int level = 0; level < kLevels; ++level)
    choices += "</mc:Choice></mc:AlternateContent>";
  choices += "<w:t>shown</w:t></w:r></w:p>";
  const testing::WalkOutput choice_out = testing::walk_body(choices);
  EXPECT_EQ(testing::describe_all(choice_out.primitives),
            std::vector<std::string>{"p0 y0.00 'shown' Para"});
}

}  // namespace
}  // namespace kivo::formats::docx::body
