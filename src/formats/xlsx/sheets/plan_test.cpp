/*
 * Tests build_sheet_processing_plan on archives assembled by the shared test helpers. It covers
 * reading date1904, per-sheet paths and value modes, and which sheet keeps its worksheet bytes. It
 * also covers unresolved and missing relationships, the cell-style number-format profile, and the
 * warnings for broken or unreadable parts. Every case builds a fresh package and warning list. The
 * exact warning texts are compared wherever their order or page matters.
 */
#include "formats/xlsx/sheets/plan.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using number_format::CellNumberFormat;
using testing::relationship;
using testing::rels;
using testing::texts;
using testing::workbook_parts;
using testing::worksheet;

// Zips the parts and plans them. `encrypted` goes to zip_bytes; DamagedStylesWarn uses it to get a
// part that exists but fails to read.
SheetProcessingPlan plan_of(const testing::Parts& parts, std::vector<model::Warning>& warnings,
                            const std::vector<std::string>& encrypted = {}) {
  const std::vector<std::byte> bytes = testing::zip_bytes(parts, encrypted);
  return build_sheet_processing_plan(bytes, warnings);
}

// Wraps a body in a styleSheet root in the SpreadsheetML main namespace.
std::string styles_xml(const std::string& body) {
  return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + body +
         "</styleSheet>";
}

TEST(XlsxPlan, DateSystem) {
  // Only the first workbookPr counts, so the case with a bare one before date1904="1" reads false.
  // "yes" is not an accepted spelling, and an empty string leaves no workbookPr at all.
  const struct {
    std::string workbook_pr;
    bool want;
  } cases[] = {
      {"<workbookPr date1904=\"1\"/>", true},
      {"<workbookPr date1904=\"True\"/>", true},
      {"<workbookPr date1904=\"TRUE\"></workbookPr>", true},
      {"<workbookPr date1904=\"yes\"/>", false},
      {"<workbookPr date1904=\"false\"/>", false},
      {"<workbookPr/><workbookPr date1904=\"1\"/>", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::vector<model::Warning> warnings;
    // The third argument carries the workbookPr markup under test; the one sheet is empty because
    // only the date system is checked.
    const auto plan = plan_of(workbook_parts({{"A", worksheet("")}}, {}, c.workbook_pr), warnings);
    EXPECT_EQ(plan.date1904, c.want) << c.workbook_pr;
  }
}

TEST(XlsxPlan, EntriesPathsAndValueModes) {
  // Missing is given an empty body and its part is then erased, so its relationship resolves but
  // the read fails.
  testing::Parts parts =
      workbook_parts({{"Numbers", worksheet("<row><c><v>1</v></c></row>")},
                      {"Missing", ""},
                      {"Strings", worksheet("<row><c t=\"s\"><v>0</v></c></row>",
                                            "<mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>")},
                      {"Odd", worksheet("<row><c t=\"x\"><v>1</v></c></row>")}});
  parts.erase(parts.begin() + 3);  // xl/worksheets/sheet2.xml
  std::vector<model::Warning> warnings;
  const auto plan = plan_of(parts, warnings);
  ASSERT_EQ(plan.entries.size(), 4u);
  const struct {
    std::string name;
    std::string path;
    bool needs_workbook;
    bool needs_shared_strings;
  } want[] = {{"Numbers", "xl/worksheets/sheet1.xml", false, false},
              {"Missing", "xl/worksheets/sheet2.xml", true, false},
              {"Strings", "xl/worksheets/sheet3.xml", false, true},
              {"Odd", "xl/worksheets/sheet4.xml", true, false}};
  for (size_t idx = 0; idx < 4; ++idx) {
    EXPECT_EQ(plan.entries[idx].name, want[idx].name);
    EXPECT_EQ(plan.entries[idx].worksheet_path, want[idx].path) << want[idx].name;
    EXPECT_EQ(plan.entries[idx].needs_workbook, want[idx].needs_workbook) << want[idx].name;
    EXPECT_EQ(plan.entries[idx].needs_shared_strings, want[idx].needs_shared_strings)
        << want[idx].name;
  }
  // The mergeCell of Strings reaches the metadata only because its part was read.
  EXPECT_EQ(plan.entries[2].metadata.merges.size(), 1u);
  // The only warning is the missing part at page 1; Odd's unknown cell type adds none while
  // planning.
  EXPECT_EQ(texts(warnings),
            (std::vector<std::string>{
                "[p1] MissingPart: Worksheet XML part missing: xl/worksheets/sheet2.xml"}));
}

// At most one worksheet's bytes are held by the plan: those of the last sheet, when no earlier
// sheet streams (the sheet loop reads nothing else before it); every other streaming sheet is
// read again by the loop.
TEST(XlsxPlan, HoldsTheBytesOfOneWorksheetAtMost) {
  const std::string streams = worksheet("<row><c><v>1</v></c></row>");
  const std::string needs_workbook = worksheet("<row><c t=\"x\"><v>1</v></c></row>");
  // In the last case, A streams, so C counts as having an earlier streaming sheet and drops its
  // bytes even though B between them needs the workbook.
  const struct {
    std::vector<std::pair<std::string, std::string>> sheets;
    std::vector<bool> kept;
  } cases[] = {
      {{{"Only", streams}}, {true}},
      {{{"First", streams}, {"Second", streams}}, {false, false}},
      {{{"Workbook", needs_workbook}, {"Streams", streams}}, {false, true}},
      {{{"Streams", streams}, {"Workbook", needs_workbook}}, {false, false}},
      {{{"A", streams}, {"B", needs_workbook}, {"C", streams}}, {false, false, false}},
  };
  for (const auto& c : cases) {
    std::vector<model::Warning> warnings;
    const auto plan = plan_of(workbook_parts(c.sheets), warnings);
    ASSERT_EQ(plan.entries.size(), c.kept.size());
    for (size_t idx = 0; idx < c.kept.size(); ++idx) {
      EXPECT_EQ(plan.entries[idx].worksheet_bytes.has_value(), c.kept[idx])
          << c.sheets.size() << " sheets, sheet " << idx;
    }
    // None of these packages warns, so the byte rule is checked on its own.
    EXPECT_TRUE(warnings.empty());
  }
}

// rId2 is a chartsheet relationship and so absent from the worksheet map. The Chart entry has no
// path, keeps needs_workbook and warns at page 1.
TEST(XlsxPlan, ChartSheetAndMissingRelationships) {
  testing::Parts parts = workbook_parts({{"Data", worksheet("")}});
  parts[0].second =
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Data\" r:id=\"rId1\"/>"
      "<sheet name=\"Chart\" r:id=\"rId2\"/></sheets></workbook>";
  parts[1].second = rels(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                         relationship("rId2", "chartsheet", "chartsheets/sheet1.xml"));
  std::vector<model::Warning> warnings;
  auto plan = plan_of(parts, warnings);
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_FALSE(plan.entries[1].worksheet_path);
  EXPECT_TRUE(plan.entries[1].needs_workbook);
  EXPECT_EQ(texts(warnings), (std::vector<std::string>{
                                 "[p1] UnresolvedRelationship: Worksheet relationship 'rId2' for "
                                 "sheet 'Chart' could not be resolved"}));

  // parts[1] is the workbook relationships part. Without it the plan stops before any entry, and
  // the warning carries no page.
  parts.erase(parts.begin() + 1);
  warnings.clear();
  plan = plan_of(parts, warnings);
  EXPECT_TRUE(plan.entries.empty());
  EXPECT_EQ(texts(warnings), (std::vector<std::string>{"MissingPart: Worksheet XML part missing: "
                                                       "xl/_rels/workbook.xml.rels"}));
}

TEST(XlsxPlan, StyleProfile) {
  // Only cellXfs makes styles: the cellStyleXfs xf with 14 is not among the nine codes, and the
  // numFmts block after cellXfs declares 166.
  const std::string styles = styles_xml(
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"&amp;quot;kg&amp;quot; 0\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"200\"/>"
      "<xf numFmtId=\"+14\"/><xf numFmtId=\"-1\"/><xf numFmtId=\" 1\"/><xf/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs>"
      "<numFmts><numFmt numFmtId=\"166\" formatCode=\"0%\"/></numFmts>");
  std::vector<model::Warning> warnings;
  const auto plan =
      plan_of(workbook_parts({{"A", worksheet("")}}, {{"xl/styles.xml", styles}}), warnings);
  EXPECT_TRUE(warnings.empty());
  const auto& profile = plan.styles;
  // Style by style: 200 has no numFmt and gives none. "+14" is read as built-in 14 (m/d/yyyy),
  // while "-1", " 1" and a missing id give none. The doubly escaped quotes of 165 come out as
  // plain quotes. 166, declared only after cellXfs, gives none.
  const std::vector<std::optional<std::string>> codes = {"General",    "0.000",      std::nullopt,
                                                         "m/d/yyyy",   std::nullopt, std::nullopt,
                                                         std::nullopt, "\"kg\" 0",   std::nullopt};
  ASSERT_EQ(profile.codes.size(), codes.size());
  for (size_t idx = 0; idx < codes.size(); ++idx) {
    EXPECT_EQ(profile.codes[idx] ? std::optional<std::string>(*profile.codes[idx]) : std::nullopt,
              codes[idx])
        << idx;
  }
  ASSERT_EQ(profile.formats.size(), codes.size());
  for (size_t idx = 0; idx < codes.size(); ++idx) {
    // A style without a code has a default-constructed format.
    EXPECT_EQ(profile.formats[idx], codes[idx]
                                        ? number_format::parse_excel_number_format(*codes[idx])
                                        : CellNumberFormat{})
        << idx;
  }
  // Style 3 (the "+14" code) is a date. No style, and index 9, one past the end, both fall back to
  // General.
  EXPECT_EQ(profile.format_for_style(1).kind, CellNumberFormat::Kind::Number);
  EXPECT_EQ(profile.format_for_style(3).kind, CellNumberFormat::Kind::DateTime);
  EXPECT_EQ(profile.format_for_style(std::nullopt).kind, CellNumberFormat::Kind::General);
  EXPECT_EQ(profile.format_for_style(static_cast<uint32_t>(codes.size())).kind,
            CellNumberFormat::Kind::General);
  // General gets no compiled formatter, so style 0 gives null while the 0.000 code of style 1 gets
  // one.
  EXPECT_NE(profile.compiled_for_style(1), nullptr);
  EXPECT_EQ(profile.compiled_for_style(0), nullptr);
}

TEST(XlsxPlan, StylesNamingOneFormatShareIt) {
  // A code longer than spreadsheets take, with a long unit after the number, named by many
  // styles: each style holds the one code, and is classed so that its cells reach the number
  // formatter and its warning.
  const std::string unit(10000, 'u');
  std::string xfs;
  // 1000 styles name format 164; one more, at index 1000, names built-in 4.
  for (int idx = 0; idx < 1000; ++idx)
    xfs += "<xf numFmtId=\"164\"/>";
  const std::string styles =
      styles_xml("<numFmts><numFmt numFmtId=\"164\" formatCode=\"0 &quot;" + unit +
                 "&quot;\"/></numFmts><cellXfs>" + xfs + "<xf numFmtId=\"4\"/></cellXfs>");
  std::vector<model::Warning> warnings;
  const auto plan =
      plan_of(workbook_parts({{"A", worksheet("")}}, {{"xl/styles.xml", styles}}), warnings);
  const auto& profile = plan.styles;
  ASSERT_EQ(profile.codes.size(), 1001U);
  ASSERT_NE(profile.codes[0], nullptr);
  EXPECT_EQ(*profile.codes[0], "0 \"" + unit + "\"");
  // This compares pointers: every style naming 164 shares one string rather than its own copy.
  EXPECT_EQ(profile.codes[999], profile.codes[0]);
  const CellNumberFormat plain_number{
      .kind = CellNumberFormat::Kind::Number, .prefix = {}, .suffix = {}};
  // The code runs past 255 characters, so the style is classed as a plain number with no prefix or
  // suffix, even though the code ends in a quoted unit.
  EXPECT_EQ(profile.format_for_style(999), plain_number);
  ASSERT_NE(profile.compiled_for_style(999), nullptr);
  EXPECT_EQ(profile.compiled_for_style(999), profile.compiled_for_style(0));
  // The shared compiled formatter shows 12 with no unit and gives one warning, and styles 0 and
  // 999 point at the same formatter.
  const number_format::FormattedValue shown = profile.compiled_for_style(999)->format(12.0, false);
  EXPECT_EQ(shown.text, "12");
  EXPECT_EQ(shown.warnings.size(), 1U);
  // A code of at most 255 characters is classed as before.
  EXPECT_EQ(profile.format_for_style(1000), number_format::parse_excel_number_format("#,##0.00"));
}

TEST(XlsxPlan, OnlyTheLastCellXfsBlockCounts) {
  std::vector<model::Warning> warnings;
  const auto plan = plan_of(
      workbook_parts({{"A", worksheet("")}},
                     {{"xl/styles.xml", styles_xml("<cellXfs><xf numFmtId=\"14\"/></cellXfs>"
                                                   "<cellXfs><xf numFmtId=\"10\"/></cellXfs>")}}),
      warnings);
  // Of two cellXfs blocks only the second counts, so the one style has built-in 10, "0.00%".
  ASSERT_EQ(plan.styles.codes.size(), 1U);
  ASSERT_NE(plan.styles.codes[0], nullptr);
  EXPECT_EQ(*plan.styles.codes[0], "0.00%");
}

TEST(XlsxPlan, DamagedStylesWarn) {
  const std::string complete = styles_xml("<cellXfs><xf numFmtId=\"14\"/></cellXfs>");
  std::vector<model::Warning> warnings;
  // Trailing markup after the root makes the styles part ill-formed: there are no formats and one
  // warning without a page.
  auto plan = plan_of(
      workbook_parts({{"A", worksheet("")}}, {{"xl/styles.xml", complete + "<extra></wrong>"}}),
      warnings);
  EXPECT_TRUE(plan.styles.formats.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].message.starts_with("Failed to parse xl/styles.xml: "))
      << warnings[0].message;
  EXPECT_FALSE(warnings[0].page);

  // A styles part that exists but cannot be opened is reported too: dates would otherwise show as
  // bare serial numbers without a word.
  warnings.clear();
  plan = plan_of(workbook_parts({{"A", worksheet("")}}, {{"xl/styles.xml", complete}}), warnings,
                 {"xl/styles.xml"});
  EXPECT_TRUE(plan.styles.formats.empty());
  ASSERT_EQ(warnings.size(), 1u);
  // A part that exists but fails to read warns PartialExtraction, not MissingPart.
  EXPECT_EQ(warnings[0].kind, model::WarningKind::PartialExtraction);
  EXPECT_TRUE(warnings[0].message.starts_with("Failed to read ZIP part 'xl/styles.xml': "))
      << warnings[0].message;

  warnings.clear();
  // The helpers' default package plans with no warning, so the two warnings above come from the
  // styles part alone.
  plan = plan_of(workbook_parts({{"A", worksheet("")}}), warnings);
  EXPECT_TRUE(warnings.empty());
}

TEST(XlsxPlan, NotAZipGivesAnEmptyPlan) {
  std::vector<model::Warning> warnings;
  const std::string junk = "not a zip";
  // Bytes that are not a ZIP stop the plan at the reopen step, with exactly one warning and no
  // entries.
  const auto plan = build_sheet_processing_plan(testing::bytes_of(junk), warnings);
  EXPECT_TRUE(plan.entries.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(
      warnings[0].message.starts_with("Failed to reopen XLSX ZIP for sheet metadata parsing: "));
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
