/*
 * Exercises parse_styles on small style parts built in memory. The tests cover basedOn merging,
 * which property tags are read and where, and the warnings and counters for missing, cyclic and
 * too-deep chains. They also cover list numbering through inheritance and missing or broken parts.
 * parse wraps a body in a w:styles root inside a test package and collects styles, warnings and
 * counts; style builds one paragraph w:style with the given id.
 */
#include "formats/docx/styles.hpp"

#include <gtest/gtest.h>

#include "formats/docx/package_test_support.hpp"

namespace kivo::formats::docx::styles {
namespace {

using testing::TestPackage;
using testing::texts;
using types::ResolvedStyle;

// Holds everything one parse_styles call returns or fills, so each test can check all three.
struct Parsed {
  types::StyleMap styles;
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
};

// The body is placed inside a w:styles root with the WordprocessingML namespace and stored as
// word/styles.xml; no other part is added.
Parsed parse(const std::string& body) {
  TestPackage package(testing::Parts{
      {"word/styles.xml",
       "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" +
           body + "</w:styles>"}});
  Parsed parsed;
  parsed.styles = parse_styles(package.archive(), parsed.warnings, parsed.counts);
  return parsed;
}

std::string style(const std::string& id, const std::string& inner) {
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\">" + inner + "</w:style>";
}

TEST(DocxStyles, BasedOnChainMerges) {
  // Normal is a root style, Heading1 builds on it and Quiet builds on Heading1, so Quiet sees
  // values from three levels.
  const Parsed parsed = parse(
      style("Normal",
            "<w:name w:val=\"Normal\"/><w:rPr><w:rFonts w:hAnsi=\"Calibri\" w:ascii=\"Arial\"/>"
            "<w:sz w:val=\"22\"/><w:b/><w:color w:val=\"FF0000\"/></w:rPr>") +
      style("Heading1",
            "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
            "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:sz w:val=\"32\"/><w:i/></w:rPr>") +
      style("Quiet",
            "<w:basedOn w:val=\"Heading1\"/><w:rPr><w:b w:val=\"0\"/><w:color "
            "w:val=\"auto\"/></w:rPr>"));
  EXPECT_TRUE(parsed.warnings.empty());
  ASSERT_EQ(parsed.styles.size(), 3u);

  const ResolvedStyle& normal = parsed.styles.at("Normal");
  // The fields follow ResolvedStyle's declaration order: name, style_id, font, color, based_on,
  // sz, outline_lvl, bold, italic, num_id, num_level. The font is Calibri because hAnsi is written
  // before ascii.
  EXPECT_EQ(normal, (ResolvedStyle{"Normal",
                                   "Normal",
                                   "Calibri",
                                   "FF0000",
                                   std::nullopt,
                                   22u,
                                   std::nullopt,
                                   true,
                                   std::nullopt,
                                   {},
                                   {}}));
  const ResolvedStyle& heading = parsed.styles.at("Heading1");
  // Heading1 keeps its own name, size 32, outline level 0 and italic, and takes the font, color
  // and bold of Normal.
  EXPECT_EQ(
      heading,
      (ResolvedStyle{
          "heading 1", "Heading1", "Calibri", "FF0000", "Normal", 32u, 0, true, true, {}, {}}));
  const ResolvedStyle& quiet = parsed.styles.at("Quiet");
  // Quiet's name is empty because names are never inherited. Its b with val 0 turns the inherited
  // bold off, and size and italic come through Heading1.
  EXPECT_EQ(quiet, (ResolvedStyle{
                       "", "Quiet", "Calibri", "auto", "Heading1", 32u, 0, false, true, {}, {}}));
}

TEST(DocxStyles, PropertyEdgeCases) {
  const Parsed parsed = parse(
      style("A",
            "<w:rPr><w:sz w:val=\"abc\"/><w:rFonts w:eastAsia=\"MS Mincho\"/></w:rPr>"
            "<w:pPr><w:outlineLvl w:val=\"300\"/></w:pPr>") +
      style("B",
            "<w:rPr><w:sz w:val=\"+24\"/><w:sz w:val=\"x\"/></w:rPr><w:pPr><w:outlineLvl "
            "w:val=\"2\"/>"
            "<w:outlineLvl w:val=\"bad\"/></w:pPr>") +
      // Properties outside rPr / pPr, or written with start and end tags, are not read.
      style(
          "C",
          "<w:sz w:val=\"40\"/><w:b/><w:rPr><w:i></w:i><w:color w:val=\"00FF00\"></w:color></w:rPr>"
          "<w:rPr><w:outlineLvl w:val=\"1\"/></w:rPr>") +
      // A table style condition's rPr still sets the style's run properties.
      style("T", "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>") +
      // With two val attributes under different prefixes the later counts.
      style(
          "V",
          "<w:rPr><w:sz w:val=\"20\" x:val=\"30\"/></w:rPr><w:name w:val=\"one\" w:val=\"two\"/>") +
      style("", "<w:name w:val=\"no id\"/>") + "<w:style><w:name w:val=\"missing id\"/></w:style>");
  EXPECT_TRUE(parsed.warnings.empty());
  // The style with an empty styleId and the one without any are dropped, leaving A, B, C, T and V.
  EXPECT_EQ(parsed.styles.size(), 5u);
  // In A, the non-numeric size, the eastAsia-only font and the outline level above 255 all leave
  // their fields unset.
  EXPECT_EQ(parsed.styles.at("A"), (ResolvedStyle{"",
                                                  "A",
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  {},
                                                  {}}));
  // In B, later tags that fail to parse keep the earlier values 24 and 2.
  EXPECT_EQ(parsed.styles.at("B").sz, 24u);
  EXPECT_EQ(parsed.styles.at("B").outline_lvl, 2);
  // In C, sz and b outside rPr are ignored, and so are i and color written with start and end
  // tags. An outlineLvl inside rPr is ignored too.
  EXPECT_EQ(parsed.styles.at("C"), (ResolvedStyle{"",
                                                  "C",
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  std::nullopt,
                                                  {},
                                                  {}}));
  EXPECT_EQ(parsed.styles.at("T").bold, true);
  // For V the test expects the later val under another prefix to give sz 30, while a repeated
  // w:val leaves the name at the first value.
  EXPECT_EQ(parsed.styles.at("V").sz, 30u);
  EXPECT_EQ(parsed.styles.at("V").name, "one");
}

TEST(DocxStyles, UnresolvedAndCyclicChains) {
  // A and B share the parent Missing, which is not defined; Self names itself as its parent.
  const Parsed parsed =
      parse(style("A", "<w:basedOn w:val=\"Missing\"/><w:rPr><w:b/></w:rPr>") +
            style("B", "<w:basedOn w:val=\"Missing\"/>") +
            style("Self", "<w:basedOn w:val=\"Self\"/><w:rPr><w:sz w:val=\"20\"/></w:rPr>"));
  // Warnings follow the sorted ids A, B and Self, and Missing warns once for each style that
  // reaches it.
  EXPECT_EQ(texts(parsed.warnings),
            (std::vector<std::string>{
                "UnresolvedStyle: Style 'Missing' referenced but not defined in styles.xml",
                "UnresolvedStyle: Style 'Missing' referenced but not defined in styles.xml",
                "UnresolvedStyle: Style inheritance depth exceeded (10) resolving 'Self' "
                "\xE2\x80\x94 possible "
                "circular reference"}));
  EXPECT_EQ(parsed.counts.unresolved_style_references, 2u);
  EXPECT_EQ(parsed.counts.style_depth_exceeded, 1u);
  // A keeps its own bold and its basedOn even though the parent is missing.
  EXPECT_EQ(parsed.styles.at("A").bold, true);
  EXPECT_EQ(parsed.styles.at("A").based_on, "Missing");
  // Self still has its size, because each recursive level lays its own value back over the empty
  // style returned at the depth limit.
  EXPECT_EQ(parsed.styles.at("Self").sz, 20u);
}

TEST(DocxStyles, DepthLimitAllowsTenAncestors) {
  // S0 based on S1 ... based on S11: resolving S0 merges S0..S10 and stops at S11 with a warning.
  std::string body;
  auto id_of = [](int level) { return std::string("S").append(std::to_string(level)); };
  for (int level = 0; level <= 11; ++level) {
    const std::string parent = level < 11 ? "<w:basedOn w:val=\"" + id_of(level + 1) + "\"/>" : "";
    const std::string size = level == 10 ? "<w:rPr><w:sz w:val=\"10\"/></w:rPr>" : "";
    const std::string bold = level == 11 ? "<w:rPr><w:b/></w:rPr>" : "";
    body += style(id_of(level), parent + size + bold);
  }
  const Parsed parsed = parse(body);
  // S0 gets the size from S10, its tenth ancestor, but not the bold of S11, which lies past the
  // limit.
  EXPECT_EQ(parsed.styles.at("S0").sz, 10u);
  EXPECT_EQ(parsed.styles.at("S0").bold, std::nullopt);
  // S1 reaches S11 at depth 10, within the limit, so it takes the bold; only resolving S0 warns.
  EXPECT_EQ(parsed.styles.at("S1").bold, true);
  EXPECT_EQ(texts(parsed.warnings),
            std::vector<std::string>{
                "UnresolvedStyle: Style inheritance depth exceeded (10) resolving 'S11' "
                "\xE2\x80\x94 possible circular reference"});
}

TEST(DocxStyles, ListNumberingInheritsThroughBasedOn) {
  // Builds a pPr holding a numPr; an empty level leaves out the ilvl tag.
  const auto num_pr = [](const std::string& level, const std::string& id) {
    return "<w:pPr><w:numPr>" + (level.empty() ? "" : "<w:ilvl w:val=\"" + level + "\"/>") +
           "<w:numId w:val=\"" + id + "\"/></w:numPr></w:pPr>";
  };
  const Parsed parsed =
      parse(style("ListBullet", "<w:name w:val=\"List Bullet\"/>" + num_pr("", "3")) +
            style("ListBullet2",
                  "<w:basedOn w:val=\"ListBullet\"/>" +
                      std::string("<w:pPr><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr>")) +
            style("Renumbered", "<w:basedOn w:val=\"ListBullet2\"/>" + num_pr("", "8")) +
            style("Unlisted", "<w:basedOn w:val=\"ListBullet\"/>" + num_pr("", "0")) +
            // A numId in run properties is not the paragraph's numbering.
            style("RunOnly", "<w:rPr><w:numId w:val=\"4\"/></w:rPr>"));
  EXPECT_TRUE(parsed.warnings.empty());
  const auto numbering = [&](const char* id) {
    const ResolvedStyle& resolved = parsed.styles.at(id);
    return std::pair(resolved.num_id, resolved.num_level);
  };
  using Numbering = std::pair<std::optional<std::string>, std::optional<uint8_t>>;
  // ListBullet2 inherits numId 3 and adds level 1, and Renumbered replaces the numId but keeps
  // level 1. Unlisted keeps the string "0" as written, and a numId inside rPr is never read.
  EXPECT_EQ(numbering("ListBullet"), (Numbering{"3", std::nullopt}));
  EXPECT_EQ(numbering("ListBullet2"), (Numbering{"3", 1}));
  EXPECT_EQ(numbering("Renumbered"), (Numbering{"8", 1}));
  EXPECT_EQ(numbering("Unlisted"), (Numbering{"0", std::nullopt}));
  EXPECT_EQ(numbering("RunOnly"), (Numbering{std::nullopt, std::nullopt}));
}

TEST(DocxStyles, MissingAndMalformedParts) {
  // A package without word/styles.xml gives an empty map and one MissingPart warning.
  TestPackage empty(testing::Parts{{"word/document.xml", "<w:document/>"}});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  EXPECT_TRUE(parse_styles(empty.archive(), warnings, counts).empty());
  EXPECT_EQ(texts(warnings),
            std::vector<std::string>{
                "MissingPart: Optional style part missing: word/styles.xml. Paragraphs will use "
                "decoder defaults."});

  // The misspelled end tag makes the tokenizer fail inside Open, so only Done survives, with one
  // warning and one count.
  const Parsed broken = parse(style("Done", "<w:rPr><w:b/></w:rPr>") +
                              "<w:style w:styleId=\"Open\"><w:rPr><w:i/></w:rPr></w:styel>");
  ASSERT_EQ(broken.styles.size(), 1u);
  EXPECT_EQ(broken.styles.at("Done").bold, true);
  ASSERT_EQ(broken.warnings.size(), 1u);
  EXPECT_TRUE(texts(broken.warnings)[0].starts_with(
      "MalformedContent: XML parse error in styles.xml: end tag"));
  EXPECT_EQ(broken.counts.malformed_auxiliary_xml, 1u);
}

}  // namespace
}  // namespace kivo::formats::docx::styles
