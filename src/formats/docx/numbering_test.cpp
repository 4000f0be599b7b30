/*
 * Tests parse_numbering and is_ordered on small numbering parts built from string helpers. Each
 * test writes abstract and concrete definitions, parses them from an in-memory package, and checks
 * the (numId, level) lookups, the warnings and the issue counters.
 */
#include "formats/docx/numbering.hpp"

#include <gtest/gtest.h>

#include "formats/docx/package_test_support.hpp"

namespace kivo::formats::docx::numbering {
namespace {

using testing::TestPackage;
using testing::texts;

// Holds all three outputs of parse_numbering so a test can check them together.
struct Parsed {
  types::NumberingMap numbering;
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
};

// Wraps `body` in a w:numbering root and stores it as word/numbering.xml of a fresh package; the
// parse results are returned by value.
Parsed parse(const std::string& body) {
  TestPackage package(
      testing::Parts{{"word/numbering.xml", "<w:numbering>" + body + "</w:numbering>"}});
  Parsed parsed;
  parsed.numbering = parse_numbering(package.archive(), parsed.warnings, parsed.counts);
  return parsed;
}

// Each level also carries a w:start element, which the parser skips, so every test shows that
// unrelated children are harmless.
std::string level(const std::string& ilvl, const std::string& inner) {
  return "<w:lvl w:ilvl=\"" + ilvl + "\"><w:start w:val=\"1\"/>" + inner + "</w:lvl>";
}

std::string format(const std::string& value) {
  return "<w:numFmt w:val=\"" + value + "\"/>";
}

// `extra` goes after the abstractNumId link inside the num, where the level-override case places
// its lvlOverride.
std::string num(const std::string& id, const std::string& abstract_id,
                const std::string& extra = "") {
  return "<w:num w:numId=\"" + id + "\"><w:abstractNumId w:val=\"" + abstract_id + "\"/>" + extra +
         "</w:num>";
}

TEST(DocxNumbering, LevelsThroughNumberingDefinitions) {
  // Abstract 1 records levels 0, 1, 3, 4 and 5: level 2 has no numFmt and the level with ilvl "x"
  // does not parse. Five levels under three numbering ids give the 15 entries checked below.
  const Parsed parsed = parse(
      "<w:abstractNum w:abstractNumId=\"1\">" + level("0", format("decimal")) +
      level("1", format("bullet")) + level("2", "") + level("x", format("decimal")) +
      level("3", format("none")) + level("4", format("Bullet")) + level("5", format("upperRoman")) +
      "</w:abstractNum>" + num("5", "1") + num("6", "1") +
      // A level override never records anything: no abstract definition is current inside a num.
      num("7", "1",
          "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\">" + format("bullet") +
              "</w:lvl></w:lvlOverride>"));
  EXPECT_TRUE(parsed.warnings.empty());
  for (std::string_view id : {"5", "6", "7"}) {
    EXPECT_EQ(is_ordered(parsed.numbering, id, 0), true) << id;
    EXPECT_EQ(is_ordered(parsed.numbering, id, 1), false) << id;
    EXPECT_EQ(is_ordered(parsed.numbering, id, 2), std::nullopt) << id;  // no numFmt
    EXPECT_EQ(is_ordered(parsed.numbering, id, 3), false) << id;         // "none"
    EXPECT_EQ(is_ordered(parsed.numbering, id, 4), true)
        << id;  // only exactly "bullet" is unordered
    EXPECT_EQ(is_ordered(parsed.numbering, id, 5), true) << id;
  }
  EXPECT_EQ(parsed.numbering.size(), 15u);
  // "1" is only an abstract id, and lookups are keyed by numbering id.
  EXPECT_EQ(is_ordered(parsed.numbering, "1", 0), std::nullopt);
}

TEST(DocxNumbering, ElementFormsThatAreNotRead) {
  // Level 0 uses a numFmt with start and end tags and num 8 uses such an abstractNumId; neither is
  // read, so num 8 has no link and gives no warning.
  const Parsed parsed =
      parse("<w:abstractNum w:abstractNumId=\"2\">" +
            level("0", "<w:numFmt w:val=\"bullet\"></w:numFmt>") + level("1", format("bullet")) +
            "</w:abstractNum>" +
            "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"2\"></w:abstractNumId></w:num>" +
            num("9", "2"));
  EXPECT_TRUE(parsed.warnings.empty());
  EXPECT_EQ(is_ordered(parsed.numbering, "8", 1), std::nullopt);
  EXPECT_EQ(is_ordered(parsed.numbering, "9", 0), std::nullopt);
  EXPECT_EQ(is_ordered(parsed.numbering, "9", 1), false);
}

TEST(DocxNumbering, MissingAbstractDefinitions) {
  // Abstract 3 has only a level without numFmt, so it records nothing and num 12 warns as a
  // missing reference, like 10 and 11, which point to an undefined 9.
  const Parsed parsed =
      parse("<w:abstractNum w:abstractNumId=\"3\">" + level("0", "") + "</w:abstractNum>" +
            num("10", "9") + num("11", "9") + num("12", "3"));
  EXPECT_TRUE(parsed.numbering.empty());
  EXPECT_EQ(
      texts(parsed.warnings),
      (std::vector<std::string>{
          "PartialExtraction: Numbering definition '10' references missing abstract numbering '9'",
          "PartialExtraction: Numbering definition '11' references missing abstract numbering '9'",
          "PartialExtraction: Numbering definition '12' references missing abstract numbering "
          "'3'"}));
  EXPECT_EQ(parsed.counts.missing_abstract_numbering, 3u);
}

TEST(DocxNumbering, MissingAndMalformedParts) {
  TestPackage empty(testing::Parts{{"word/document.xml", "<w:document/>"}});
  std::vector<model::Warning> warnings;
  types::DocxPackageIssueCounts counts;
  EXPECT_TRUE(parse_numbering(empty.archive(), warnings, counts).empty());
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(counts, types::DocxPackageIssueCounts{});

  // Definitions read before the error are still combined.
  const Parsed broken =
      parse("<w:abstractNum w:abstractNumId=\"1\">" + level("0", format("decimal")) +
            "</w:abstractNum>" + num("4", "1") + "<w:num w:numId=\"5\"></w:nmu>");
  EXPECT_EQ(is_ordered(broken.numbering, "4", 0), true);
  ASSERT_EQ(broken.warnings.size(), 1u);
  EXPECT_TRUE(texts(broken.warnings)[0].starts_with(
      "MalformedContent: XML parse error in numbering.xml: end tag"));
  EXPECT_EQ(broken.counts.malformed_auxiliary_xml, 1u);
}

}  // namespace
}  // namespace kivo::formats::docx::numbering
