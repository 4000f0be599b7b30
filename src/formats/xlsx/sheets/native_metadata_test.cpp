/*
 * Tests the native metadata reader on small in-memory packages: merges, hyperlink URLs and their
 * warnings, table parts reached through relationships, and what survives when the worksheet or its
 * relationships part is ill-formed. read_metadata reads the sheet as index 1 named S, so every
 * expected warning starts with [p1] and quotes 'S'.
 */
#include "formats/xlsx/sheets/native_metadata.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using testing::relationship;
using testing::rels;
using testing::TestArchive;
using testing::texts;
using testing::worksheet;
using types::SheetHyperlink;
using types::SheetMergedRange;
using types::SheetNativeMetadata;
using types::SheetNativeTable;

// Tests that need relationships put their part at kRelsPath, where the reader looks for the
// relationships of kSheetPath.
constexpr const char* kSheetPath = "xl/worksheets/sheet1.xml";
constexpr const char* kRelsPath = "xl/worksheets/_rels/sheet1.xml.rels";

SheetNativeMetadata read_metadata(const std::string& sheet_xml, const testing::Parts& extra,
                                  std::vector<model::Warning>& warnings) {
  // Copies the extra parts and appends the worksheet under kSheetPath, leaving the caller's list
  // as it was.
  testing::Parts parts = extra;
  parts.emplace_back(kSheetPath, sheet_xml);
  TestArchive package(parts);
  return parse_sheet_native_metadata(package.archive(), "S", kSheetPath,
                                     testing::bytes_of(sheet_xml), 1, warnings);
}

// A table part with a fixed id and the given attributes, e.g. table_part("ref=\"B2:C4\"") gives a
// table element carrying ref="B2:C4".
std::string table_part(const std::string& table_attributes) {
  return "<table xmlns=\"m\" id=\"1\" " + table_attributes + "/>";
}

// Only a cell and no relationships part: default metadata, and the absent part must not warn.
TEST(XlsxNativeMetadata, EmptySheetHasNothing) {
  std::vector<model::Warning> warnings;
  EXPECT_EQ(read_metadata(worksheet("<row><c><v>1</v></c></row>"), {}, warnings),
            SheetNativeMetadata{});
  EXPECT_TRUE(warnings.empty());
}

TEST(XlsxNativeMetadata, MergedRangesAreSortedAndReversedCornersNormalised) {
  std::vector<model::Warning> warnings;
  // Inputs: D5:E6, the single cell B3, A1:C2 twice, the reversed H2:G1, an unparseable ref and a
  // merge with no ref.
  const auto metadata = read_metadata(
      worksheet("",
                "<mergeCells><mergeCell ref=\"D5:E6\"/><mergeCell ref=\"B3\"/>"
                "<mergeCell ref=\"A1:C2\"/><mergeCell ref=\"A1:C2\"/>"
                "<mergeCell ref=\"H2:G1\"/><mergeCell ref=\"bad\"/><mergeCell/></mergeCells>"),
      {}, warnings);
  // Sorted by row then column: both A1:C2 copies stay, H2:G1 becomes rows 0 to 1 and columns 6 to
  // 7 as {0, 6, 2, 2}, B3 is one cell {2, 1, 1, 1}, and the bad and missing refs vanish without
  // warnings.
  EXPECT_EQ(metadata.merges,
            (std::vector<SheetMergedRange>{
                {0, 0, 2, 3}, {0, 0, 2, 3}, {0, 6, 2, 2}, {2, 1, 1, 1}, {4, 3, 2, 2}}));
  EXPECT_TRUE(warnings.empty());
}

TEST(XlsxNativeMetadata, HyperlinkUrls) {
  // A1 to A6 cover each URL case in turn; the last four test a missing ref, a bad ref, and one
  // range written with its corners both ways.
  const std::string links =
      "<hyperlinks>"
      "<hyperlink ref=\"A1\" location=\"Sheet2!A1\"/>"
      "<hyperlink ref=\"A2\" r:id=\"rIdLink\" location=\"x\"/>"
      "<hyperlink ref=\"A3\" r:id=\"rIdLink\"/>"
      "<hyperlink ref=\"A4\" r:id=\"rIdMissing\" location=\"y\"/>"
      "<hyperlink ref=\"A5\" r:id=\"rIdMissing\"/>"
      "<hyperlink ref=\"A6\"/>"
      "<hyperlink location=\"nowhere\"/>"
      "<hyperlink ref=\"?!\" location=\"z\"/>"
      "<hyperlink ref=\"C8:B7\" location=\"b\"/>"
      "<hyperlink ref=\"B7:C8\" location=\"a\"/>"
      "</hyperlinks>";
  std::vector<model::Warning> warnings;
  const auto metadata =
      read_metadata(worksheet("", links),
                    {{kRelsPath, rels(relationship("rIdLink", "hyperlink", "https://example.com/T",
                                                   " TargetMode=\"External\""))}},
                    warnings);
  // Rows 0 to 3 come first, then the two B7:C8 links, whose equal corners let the URL decide, so
  // "#a" precedes "#b" though it came later. A5 and A6 get no URL; A4's unknown id falls back to
  // its location silently.
  EXPECT_EQ(metadata.hyperlinks, (std::vector<SheetHyperlink>{
                                     {"#Sheet2!A1", 0, 0, 0, 0},
                                     {"https://example.com/T#x", 1, 0, 1, 0},
                                     {"https://example.com/T", 2, 0, 2, 0},
                                     {"#y", 3, 0, 3, 0},
                                     {"#a", 6, 1, 7, 2},
                                     {"#b", 6, 1, 7, 2},
                                 }));
  // Scan warnings, for the missing and the bad ref, come first in document order; resolution
  // warnings for A5 and A6 follow.
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{
                "[p1] MalformedContent: Hyperlink metadata is missing a ref attribute in sheet 'S'",
                "[p1] MalformedContent: Hyperlink ref '?!' in sheet 'S' is malformed",
                "[p1] UnresolvedRelationship: Hyperlink relationship 'rIdMissing' could not be "
                "resolved for sheet 'S'",
                "[p1] MalformedContent: Hyperlink metadata in sheet 'S' did not expose either r:id "
                "or location",
            }));
}

TEST(XlsxNativeMetadata, LocationLinksNeedNoRelationshipsPart) {
  std::vector<model::Warning> warnings;
  // No relationships part is supplied: one link has only a location, one only an r:id, and a table
  // part is named.
  const auto metadata =
      read_metadata(worksheet("",
                              "<hyperlinks><hyperlink ref=\"B2\" location=\"'Other sheet'!A1\"/>"
                              "<hyperlink ref=\"B3\" r:id=\"rId1\"/></hyperlinks><tableParts>"
                              "<tablePart r:id=\"rId2\"/></tableParts>"),
                    {}, warnings);
  // The location link keeps its quoted sheet name after the '#'; the r:id link warns and is
  // dropped, and the table is dropped without any warning.
  EXPECT_EQ(metadata.hyperlinks, (std::vector<SheetHyperlink>{{"#'Other sheet'!A1", 1, 1, 1, 1}}));
  EXPECT_TRUE(metadata.tables.empty());
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{"[p1] UnresolvedRelationship: Hyperlink relationship 'rId1' "
                                      "could not be resolved for sheet 'S'"}));
}

TEST(XlsxNativeMetadata, Tables) {
  // Each case pairs a table part with its expected result and one expected warning, empty for
  // none.
  const struct {
    const char* name;
    std::string table_xml;
    std::optional<SheetNativeTable> want;
    std::string warning;
  } cases[] = {
      {"header count absent", table_part("ref=\"B2:C4\""), SheetNativeTable{1, 1, 3, 2, 1}, ""},
      {"header count 0", table_part("ref=\"B2:C4\" headerRowCount=\"0\""),
       SheetNativeTable{1, 1, 3, 2, 0}, ""},
      {"header count +2", table_part("ref=\"B2:C4\" headerRowCount=\"+2\""),
       SheetNativeTable{1, 1, 3, 2, 2}, ""},
      {"header count abc", table_part("ref=\"B2:C4\" headerRowCount=\"abc\""),
       SheetNativeTable{1, 1, 3, 2, 1}, ""},
      {"header count with blank", table_part("ref=\"B2:C4\" headerRowCount=\" 0\""),
       SheetNativeTable{1, 1, 3, 2, 1}, ""},
      {"reversed corners", table_part("ref=\"C4:B2\""), SheetNativeTable{1, 1, 3, 2, 1}, ""},
      {"nested table element", "<wrapper><table ref=\"A1:B2\"/></wrapper>",
       SheetNativeTable{0, 0, 1, 1, 1}, ""},
      {"no ref", table_part(""), std::nullopt,
       "[p1] MalformedContent: SpreadsheetML table in sheet 'S' is missing a ref attribute"},
      {"bad ref", table_part("ref=\"ZZ\""), std::nullopt,
       "[p1] MalformedContent: SpreadsheetML table ref 'ZZ' in sheet 'S' is malformed"},
      {"no table element", "<other/>", std::nullopt,
       "[p1] MalformedContent: SpreadsheetML table metadata for sheet 'S' did not contain a "
       "table root element"},
  };
  // Fresh warnings per case, so each case's texts are checked on their own.
  for (const auto& c : cases) {
    std::vector<model::Warning> warnings;
    EXPECT_EQ(parse_table_xml(testing::bytes_of(c.table_xml), "S", 1, warnings), c.want) << c.name;
    EXPECT_EQ(texts(warnings),
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.name;
  }
}

TEST(XlsxNativeMetadata, TablePartsResolvedThroughRelationships) {
  std::vector<model::Warning> warnings;
  // Names rId2, rId1 twice, the unknown rId9, and rId3, whose target part is absent from the
  // package.
  const auto metadata =
      read_metadata(worksheet("",
                              "<tableParts><tablePart r:id=\"rId2\"/><tablePart r:id=\"rId1\"/>"
                              "<tablePart r:id=\"rId1\"/><tablePart r:id=\"rId9\"/>"
                              "<tablePart r:id=\"rId3\"/></tableParts>"),
                    {{kRelsPath, rels(relationship("rId1", "table", "../tables/table1.xml") +
                                      relationship("rId2", "table", "/xl/tables/table2.xml") +
                                      relationship("rId3", "table", "../tables/missing.xml"))},
                     {"xl/tables/table1.xml", table_part("ref=\"A1:B3\" headerRowCount=\"2\"")},
                     {"xl/tables/table2.xml", table_part("ref=\"A1:B3\"")}},
                    warnings);
  // All three tables span A1:B3, so the stable sort keeps reading order: rId2 with header 1, then
  // rId1 twice with header 2; rId9 and rId3 add nothing.
  EXPECT_EQ(metadata.tables,
            (std::vector<SheetNativeTable>{{0, 0, 2, 1, 1}, {0, 0, 2, 1, 2}, {0, 0, 2, 1, 2}}));
  // The absent table part warns with the same missing-part text used for any part read through
  // read_zip_entry_raw.
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{
                "[p1] UnresolvedRelationship: Table relationship 'rId9' could not be resolved "
                "for sheet 'S'",
                "[p1] MissingPart: Worksheet XML part missing: xl/tables/missing.xml"}));
}

TEST(XlsxNativeMetadata, IllFormedRelationshipsPartIsToldForCommentsAndLinks) {
  // The part is read once: its error is told for the legacy and threaded comments and for the
  // tables and hyperlinks, and no link needing it (nor its comment part) is followed.
  std::vector<model::Warning> warnings;
  // The trailing "</Extra>" after the relationships document makes the part ill-formed.
  const auto metadata = read_metadata(
      worksheet("", "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks>"),
      {{kRelsPath, rels(relationship("rId1", "hyperlink", "https://example.com/") +
                        relationship("rId2", "comments", "../comments1.xml")) +
                       "</Extra>"},
       {"xl/comments1.xml", "<comments><commentList><comment ref=\"A1\"><text><t>note</t></text>"
                            "</comment></commentList></comments>"}},
      warnings);
  EXPECT_TRUE(metadata.hyperlinks.empty());
  EXPECT_TRUE(metadata.comments.empty());
  const std::vector<std::string> told = texts(warnings);
  // Exactly three warnings: one from each comment kind and one from the table and hyperlink step.
  ASSERT_EQ(told.size(), 3u) << ::testing::PrintToString(told);
  const char* const starts[] = {
      "[p1] MalformedContent: Failed to scan worksheet relationships for legacy comments in sheet "
      "'S': ",
      "[p1] MalformedContent: Failed to scan worksheet relationships for threaded comments in "
      "sheet 'S': ",
      "[p1] MalformedContent: Failed to parse worksheet relationships "
      "'xl/worksheets/_rels/sheet1.xml.rels': "};
  // Checked by prefix, since each message ends with the tokenizer's error text.
  for (std::size_t k = 0; k < told.size(); ++k)
    EXPECT_TRUE(told[k].starts_with(starts[k])) << told[k];
}

TEST(XlsxNativeMetadata, XmlErrorKeepsWhatCameBefore) {
  std::vector<model::Warning> warnings;
  // The unclosed broken element meets the worksheet's end tag, so the error comes after every
  // merge, link and table part.
  const std::string sheet =
      "<worksheet xmlns:r=\"r\"><mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>"
      "<hyperlinks><hyperlink ref=\"C3\" r:id=\"rId1\"/></hyperlinks>"
      "<tableParts><tablePart r:id=\"rId2\"/></tableParts><broken></worksheet>";
  const auto metadata =
      read_metadata(sheet,
                    {{kRelsPath, rels(relationship("rId1", "hyperlink", "https://example.com/") +
                                      relationship("rId2", "table", "../tables/table1.xml"))},
                     {"xl/tables/table1.xml", table_part("ref=\"A1:B3\"")}},
                    warnings);
  // What came before the error survives; A1:B1 gives {0, 0, 1, 2}.
  EXPECT_EQ(metadata.merges, (std::vector<SheetMergedRange>{{0, 0, 1, 2}}));
  EXPECT_EQ(metadata.hyperlinks,
            (std::vector<SheetHyperlink>{{"https://example.com/", 2, 2, 2, 2}}));
  EXPECT_EQ(metadata.tables, (std::vector<SheetNativeTable>{{0, 0, 2, 1, 1}}));
  // The relationships and table parts are well formed, so the sheet's parse error is the only
  // warning.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(
      warnings[0].message.starts_with("Failed to parse native sheet metadata for sheet 'S': "))
      << warnings[0].message;
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
