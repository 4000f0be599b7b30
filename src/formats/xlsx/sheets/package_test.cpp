/*
 * Tests the package helpers on small in-memory archives. They cover exact, case-sensitive part
 * lookup and the warnings each kind of read gives. They also cover filtering relationships by Type
 * suffix, with repeated Ids and entity unescaping, and sorting a worksheet's relationships into
 * tables, hyperlinks and the two comment lists. The last test covers the sheet list of a workbook
 * part. Each parser test ends with an ill-formed document (a stray or mismatched end tag) and
 * expects the error alternative rather than whatever was read before the fault.
 */
#include "formats/xlsx/sheets/package.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using testing::relationship;
using testing::rels;
using testing::TestArchive;
using testing::texts;

// The archive holds XL/Workbook.xml, so asking for xl/workbook.xml finds nothing: part names are
// matched case for case, and the read warns as for an absent part.
TEST(XlsxPackage, ReadsPartsByExactName) {
  TestArchive package(
      testing::Parts{{"XL/Workbook.xml", "<workbook/>"}, {"xl/styles.xml", "<styleSheet/>"}});
  std::vector<model::Warning> warnings;
  // Without a page the warning text has no prefix; with page 2 the next one reads "[p2] ...", as
  // the expected texts at the end show.
  EXPECT_FALSE(read_zip_entry_raw(package.archive(), "xl/workbook.xml", std::nullopt, warnings));
  EXPECT_FALSE(read_zip_entry_raw(package.archive(), "xl/_rels/workbook.xml.rels", 2u, warnings));
  // The optional read of the same absent part adds no third warning, which is why the expected
  // list holds exactly two.
  EXPECT_FALSE(read_zip_entry_optional(package.archive(), "xl/_rels/workbook.xml.rels",
                                       std::nullopt, warnings));
  // A part that is present reads the same through the optional call, and as_text shows its bytes
  // unchanged.
  const auto styles = read_zip_entry_optional(package.archive(), "xl/styles.xml", 0u, warnings);
  ASSERT_TRUE(styles);
  EXPECT_EQ(as_text(*styles), "<styleSheet/>");
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{"MissingPart: Worksheet XML part missing: xl/workbook.xml",
                                      "[p2] MissingPart: Worksheet XML part missing: "
                                      "xl/_rels/workbook.xml.rels"}));
}

TEST(XlsxPackage, RelationshipTargets) {
  const std::string xml =
      rels(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
           relationship("rId2", "chartsheet", "chartsheets/sheet1.xml") +
           relationship("rId3", "worksheet", "worksheets/old.xml") +
           relationship("rId3", "worksheet", "worksheets/sheet3.xml") +
           "<Relationship Id=\"rId4\" Type=\"x/worksheet\"/>" +
           "<Relationship Id=\"rId5\" Target=\"no-type.xml\"/>" +
           relationship("rId6", "hyperlink", "https://example.com/a?b=1&amp;c=2",
                        " TargetMode=\"External\""));
  // rId2 (chartsheet) fails the suffix. rId3 appears twice and keeps its later Target. rId4 has a
  // Type ending in worksheet but no Target, so it is dropped too.
  const auto worksheets = parse_relationship_targets(testing::bytes_of(xml), "worksheet");
  ASSERT_TRUE(std::holds_alternative<RelationshipTargets>(worksheets));
  EXPECT_EQ(
      std::get<RelationshipTargets>(worksheets),
      (RelationshipTargets{{"rId1", "worksheets/sheet1.xml"}, {"rId3", "worksheets/sheet3.xml"}}));
  // With no suffix, every relationship with both Id and Target counts, so rId5, which has no Type
  // at all, is included. The &amp; in rId6's Target comes back as a plain &.
  const auto all = parse_relationship_targets(testing::bytes_of(xml), std::nullopt);
  ASSERT_TRUE(std::holds_alternative<RelationshipTargets>(all));
  const auto& every = std::get<RelationshipTargets>(all);
  EXPECT_EQ(every.at("rId5"), "no-type.xml");
  EXPECT_EQ(every.at("rId6"), "https://example.com/a?b=1&c=2");
  EXPECT_FALSE(every.contains("rId4"));

  // A stray end tag after the root makes the part ill-formed: the result is the parser's error
  // text, not the relationships read before it.
  const auto broken = parse_relationship_targets(
      testing::bytes_of(rels(relationship("rId1", "worksheet", "a.xml")) + "</Extra>"),
      "worksheet");
  EXPECT_TRUE(std::holds_alternative<std::string>(broken));
}

TEST(XlsxPackage, SheetRelationshipsSortedByKind) {
  using List = std::vector<std::pair<std::string, std::string>>;
  const std::string xml =
      rels(relationship("rId1", "hyperlink", "https://example.com/a", " TargetMode=\"External\"") +
           relationship("rId2", "table", "../tables/table1.xml") +
           relationship("rId3", "comments", "../comments1.xml") +
           relationship("rId4", "drawing", "../drawings/drawing1.xml") +
           relationship("rId5", "pivotTable", "../pivotTables/pivotTable1.xml") +
           relationship("rId6", "2017/10/relationships/threadedComment", "../threaded1.xml") +
           relationship("rId7", "comments", "../comments2.xml") +
           relationship("rId3", "comments", "../comments3.xml") +
           relationship("rId1", "hyperlink", "https://example.com/b?c=1&amp;d=2") +
           "<Relationship Id=\"rId8\" Type=\"x/hyperlink\"/>" +
           "<Relationship Id=\"rId9\" Target=\"no-type.xml\"/>");
  // The drawing and pivotTable relationships match no kind and are dropped; rId8 lacks a Target
  // and rId9 a Type, so neither lands in any list.
  const auto parsed = parse_sheet_relationships(testing::bytes_of(xml));
  ASSERT_TRUE(std::holds_alternative<SheetRelationships>(parsed));
  const SheetRelationships& found = std::get<SheetRelationships>(parsed);
  EXPECT_EQ(found.tables, (RelationshipTargets{{"rId2", "../tables/table1.xml"}}));
  // rId1 is listed twice as a hyperlink: the map keeps the second Target, unescaped.
  EXPECT_EQ(found.hyperlinks, (RelationshipTargets{{"rId1", "https://example.com/b?c=1&d=2"}}));
  // An Id keeps its first place and its last Target.
  EXPECT_EQ(found.comments, (List{{"rId3", "../comments3.xml"}, {"rId7", "../comments2.xml"}}));
  // The Type ending threadedComment goes to the threaded list alone; the comments list holds only
  // the two "comments" Ids.
  EXPECT_EQ(found.threaded, (List{{"rId6", "../threaded1.xml"}}));

  const auto broken = parse_sheet_relationships(
      testing::bytes_of(rels(relationship("rId1", "hyperlink", "a")) + "</Extra>"));
  EXPECT_TRUE(std::holds_alternative<std::string>(broken));
}

TEST(XlsxPackage, SheetDescriptors) {
  // The cases are a prefixed element with a prefixed id (x:sheet, x:id), a sheet with no id at all
  // (dropped), a hidden sheet (kept in place) and a name with an escaped ampersand.
  const std::string xml =
      "<workbook xmlns:r=\"r\" xmlns:x=\"x\"><sheets>"
      "<sheet name=\"Data\" sheetId=\"3\" r:id=\"rId1\"/>"
      "<x:sheet name=\"Second\" x:id=\"rId2\"></x:sheet>"
      "<sheet name=\"NoId\" sheetId=\"2\"/>"
      "<sheet name=\"Hidden\" state=\"hidden\" sheetId=\"1\" r:id=\"rId4\"/>"
      "<sheet name=\"Tom &amp; Jerry\" r:id=\"rId5\"/>"
      "</sheets></workbook>";
  const auto sheets = parse_workbook_sheet_descriptors(testing::bytes_of(xml));
  ASSERT_TRUE(std::holds_alternative<std::vector<SheetDescriptor>>(sheets));
  EXPECT_EQ(
      std::get<std::vector<SheetDescriptor>>(sheets),
      (std::vector<SheetDescriptor>{
          {"Data", "rId1"}, {"Second", "rId2"}, {"Hidden", "rId4"}, {"Tom & Jerry", "rId5"}}));
  // The sheet element is closed with </sheet> while <sheets> is open, so the whole list is
  // refused, not cut short.
  const auto broken = parse_workbook_sheet_descriptors(
      testing::bytes_of("<workbook><sheets><sheet name=\"A\" r:id=\"rId1\"/></sheet></workbook>"));
  EXPECT_TRUE(std::holds_alternative<std::string>(broken));
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
