/*
 * Exercises XlsxDecoder end to end on workbooks that the test_workbook helpers assemble in memory
 * from XML parts and zip with zip_bytes. The tests check that sheets become pages in workbook
 * order with their names as headings. They also check that damaged or unusual sheets go to a
 * fallback reader without failing the workbook, and how native tables, notes and merged ranges
 * order or hide cells. One test feeds the same bytes to decode_borrowed and decode_passing_on and
 * requires the receiver to end up with what the whole decode keeps. Others cover shared strings,
 * sheet limits, skipped-cell warnings and metadata errors.
 */
#include "formats/xlsx/xlsx_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "formats/xlsx/test_workbook.hpp"
#include "formats/xlsx/workbook_support.hpp"

namespace kivo::formats::xlsx {
namespace {

using testing::texts;
using testing::workbook_parts;
using testing::worksheet;

// Collects the texts of one page's primitives in stored order; it dereferences text(), so every
// primitive here must be a text.
std::vector<std::string> contents_of_page(const model::DecodeResult& result, uint32_t page) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : result.primitives) {
    if (primitive.page == page)
      out.push_back(primitive.text()->content);
  }
  return out;
}

// On a failed decode it records a test failure with the error message and returns an empty result,
// so the caller's expectations fail instead of reading a missing value.
model::DecodeResult decode_ok(const testing::Parts& parts,
                              const std::vector<std::string>& encrypted = {}) {
  auto result = XlsxDecoder().decode(testing::zip_bytes(parts, encrypted));
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message());
  return result.ok() ? std::move(result).value() : model::DecodeResult{};
}

// One row holding the number 1 in A1, a cell the streaming reader takes.
const std::string kNumberRow = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";

TEST(XlsxDecoder, SheetsBecomePagesInWorkbookOrder) {
  // The middle sheet's cell has the unknown type "x" and no reference, which sends that sheet to
  // the fallback reader while the other two stream.
  const auto result =
      decode_ok(workbook_parts({{"One", worksheet(kNumberRow)},
                                {"Two", worksheet("<row><c t=\"x\"><v>odd</v></c></row>")},
                                {"Three", worksheet(kNumberRow)}}));
  EXPECT_EQ(result.metadata.page_count, 3u);
  EXPECT_EQ(result.metadata.format, model::DocumentFormat::Xlsx);
  EXPECT_EQ(result.metadata.pagination,
            (model::PaginationProvenance{model::ValueOrigin::Observed,
                                         model::PaginationBasis::WorkbookSheets}));
  // Each page opens with its sheet name, then its cell texts.
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"One", "1"}));
  // The sheet with a type the streaming reader does not know goes through the fallback reader.
  EXPECT_EQ(contents_of_page(result, 1), (std::vector<std::string>{"Two", "odd"}));
  EXPECT_EQ(contents_of_page(result, 2), (std::vector<std::string>{"Three", "1"}));
  // Emission order equals the index across the whole result, so numbering runs on across pages and
  // through the fallback sheet without gaps.
  for (size_t idx = 0; idx < result.primitives.size(); ++idx)
    EXPECT_EQ(result.primitives[idx].emission_order, idx);
}

TEST(XlsxDecoder, DamagedSheetFallsBackWithoutFailingTheWorkbook) {
  // C0 names row 0, a malformed reference: the bad sheet keeps B1 and D1 and drops C0, and the
  // sheets around it are read as usual.
  const auto result = decode_ok(
      workbook_parts({{"Good", worksheet(kNumberRow)},
                      {"Bad", worksheet("<row><c r=\"B1\"><v>5</v></c><c r=\"C0\"><v>6</v></c>"
                                        "<c r=\"D1\"><v>7</v></c></row>")},
                      {"Also good", worksheet(kNumberRow)}}));
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"Good", "1"}));
  EXPECT_EQ(contents_of_page(result, 1), (std::vector<std::string>{"Bad", "5", "7"}));
  EXPECT_EQ(contents_of_page(result, 2), (std::vector<std::string>{"Also good", "1"}));
}

// Keeps what it receives, rolled back when told.
class Keeping final : public model::PrimitiveReceiver {
 public:
  void add(model::Primitive primitive) override { kept.push_back(std::move(primitive)); }
  // The mark is the count kept so far; roll_back cuts back to it and counts the call, so a test
  // can tell whether the decoder retracted anything.
  size_t mark() const override { return kept.size(); }
  void roll_back(size_t mark) override {
    kept.resize(mark);
    ++roll_backs;
  }
  std::vector<model::Primitive> kept;
  int roll_backs = 0;
};

// What a receiver may read of a primitive: everything but the box.
std::vector<std::string> unboxed(std::vector<model::Primitive> primitives) {
  // Sorting by page, then emission order, makes the comparison independent of the order in which
  // primitives arrived.
  std::stable_sort(primitives.begin(), primitives.end(), [](const auto& lhs, const auto& rhs) {
    return lhs.page != rhs.page ? lhs.page < rhs.page : lhs.emission_order < rhs.emission_order;
  });
  std::vector<std::string> out;
  for (const model::Primitive& primitive : primitives) {
    // Each line reads page#order and the text, then " bold" and each hint, e.g. "0#1 1" for the
    // number 1 on page 0; the bbox is left out.
    std::string line = std::to_string(primitive.page) + "#" +
                       std::to_string(primitive.emission_order) + " " + primitive.text()->content +
                       (primitive.text()->bold ? " bold" : "");
    for (const model::SemanticHint& hint : primitive.hints)
      line += " " + model::to_string(hint);
    out.push_back(std::move(line));
  }
  return out;
}

// Two native tables on rows 1 and 2 (A1:B2 and D1:E2) and a cell beside them (G2), then a row
// below them.
const std::string kTablesBesideSheet = worksheet(
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" "
    "t=\"inlineStr\"><is><t>b</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>d</t></is></c>"
    "<c r=\"E1\" t=\"inlineStr\"><is><t>e</t></is></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c><c r=\"D2\"><v>4</v></c>"
    "<c r=\"E2\"><v>5</v></c><c r=\"G2\" t=\"inlineStr\"><is><t>beside</t></is></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>below</t></is></c></row>",
    "<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/></tableParts>");
// The sheet's relationships name two table parts, whose ref attributes give the ranges A1:B2 and
// D1:E2.
const testing::Parts kTablesBesideParts = {
    {"xl/worksheets/_rels/sheet1.xml.rels",
     testing::rels(testing::relationship("rId1", "table", "../tables/table1.xml") +
                   testing::relationship("rId2", "table", "../tables/table2.xml"))},
    {"xl/tables/table1.xml", "<table ref=\"A1:B2\"/>"},
    {"xl/tables/table2.xml", "<table ref=\"D1:E2\"/>"},
};

// Each native table's cells come together, the cells beside them after them.
TEST(XlsxDecoder, NativeTablesAreReadTableByTable) {
  const auto result =
      decode_ok(workbook_parts({{"Tables", kTablesBesideSheet}}, kTablesBesideParts));
  // Row-by-row reading would give a b d e 1 2 4 5. Here table A1:B2 comes whole, then table D1:E2,
  // then G2 from row 2 and A3 from row 3.
  EXPECT_EQ(contents_of_page(result, 0),
            (std::vector<std::string>{"Tables", "a", "b", "1", "2", "d", "e", "4", "5", "beside",
                                      "below"}));
  // Storage order matches emission order, which strictly increases.
  for (size_t idx = 1; idx < result.primitives.size(); ++idx)
    EXPECT_LT(result.primitives[idx - 1].emission_order, result.primitives[idx].emission_order);
}

// Notes of cells without a value stand among the cells in sheet order. A cell written after a
// later one (row 3 after row 4) keeps its value and its note, although the note, taken for the note
// of an empty cell when row 4 came, has gone out alone already.
TEST(XlsxDecoder, NotesOfEmptyCellsStandInSheetOrder) {
  // B1 has a note but no cell; A3 has a note and a value, but its row is written after row 4.
  const testing::Parts notes = {
      {"xl/worksheets/_rels/sheet1.xml.rels",
       testing::rels(testing::relationship("rId1", "comments", "../comments1.xml"))},
      {"xl/comments1.xml",
       "<comments><authors><author>Ann</author></authors><commentList>"
       "<comment ref=\"B1\" authorId=\"0\"><text><t>empty one</t></text></comment>"
       "<comment ref=\"A3\" authorId=\"0\"><text><t>late one</t></text></comment>"
       "</commentList></comments>"},
  };
  const auto result = decode_ok(workbook_parts(
      {{"Notes", worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                           "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"
                           "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row>")}},
      notes));
  // Expected sequence: 1, then B1's note, 3, A3's note alone, 4, and finally 7 with the same note
  // attached, so that note appears twice.
  EXPECT_EQ(contents_of_page(result, 0),
            (std::vector<std::string>{"Notes", "1", "[note: Ann: empty one]", "3",
                                      "[note: Ann: late one]", "4", "7 [note: Ann: late one]"}));
}

TEST(XlsxDecoder, PassingOnHandsOnWhatTheDecodeKeeps) {
  const std::string kInline = "t=\"inlineStr\"><is><t>";
  const struct {
    const char* name;
    testing::Parts parts;
    // Whether the receiver must be told to roll back at least once during the decode.
    bool rolls_back;
  } cases[] = {
      {"plain sheets",
       workbook_parts({{"One", worksheet(kNumberRow)}, {"Two", worksheet(kNumberRow)}}), false},
      {"guessed header rows, one written after the row below it",
       workbook_parts(
           {{"Head",
             worksheet("<row><c r=\"A1\" " + kInline + "H</t></is></c><c r=\"B1\" " + kInline +
                       "I</t></is></c></row><row><c r=\"A2\"><v>1</v></c></row>")},
            {"Late", worksheet("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c "
                               "r=\"A1\" " +
                               kInline + "H</t></is></c></row>")}}),
       false},
      {"header ruled out by a later cell of row 1",
       workbook_parts({{"Mixed", worksheet("<row><c r=\"A1\" " + kInline +
                                           "H</t></is></c><c r=\"B1\"><v>2</v></c></row><row><c "
                                           "r=\"A2\"><v>1</v></c></row>")}}),
       false},
      {"native tables side by side, with cells beside them",
       workbook_parts({{"Tables", kTablesBesideSheet}}, kTablesBesideParts), false},
      {"sheet without cells takes its title back",
       workbook_parts({{"Nothing", worksheet("")}, {"One", worksheet(kNumberRow)}}), true},
      {"sheet whose streaming fails after its first cells",
       workbook_parts({{"Bad", worksheet("<row><c r=\"B1\"><v>5</v></c><c r=\"C0\"><v>6</v></c>"
                                         "<c r=\"D1\"><v>7</v></c></row>")}}),
       true},
  };
  for (const auto& c : cases) {
    // Both decodes read the same bytes; the receiver gets what the passing-on decode hands out,
    // while its result keeps none.
    const std::vector<std::byte> bytes = testing::zip_bytes(c.parts);
    const auto whole = XlsxDecoder().decode_borrowed(bytes);
    Keeping receiver;
    const auto passed = XlsxDecoder().decode_passing_on(bytes, receiver);
    ASSERT_TRUE(whole.ok() && passed.ok()) << c.name;
    EXPECT_TRUE(passed.value().primitives.empty()) << c.name;
    EXPECT_FALSE(whole.value().primitives.empty()) << c.name;
    // Receiver and whole decode must agree on every field unboxed prints; boxes are not compared.
    EXPECT_EQ(unboxed(receiver.kept), unboxed(whole.value().primitives)) << c.name;
    EXPECT_EQ(texts(passed.value().warnings), texts(whole.value().warnings)) << c.name;
    EXPECT_EQ(passed.value().metadata, whole.value().metadata) << c.name;
    // Roll backs happen exactly in the cases that expect them: the empty sheet's title, and the
    // cells streamed before the bad C0 reference.
    EXPECT_EQ(receiver.roll_backs > 0, c.rolls_back) << c.name;
  }
}

TEST(XlsxDecoder, FallbackCellsKeepTheirSheetPositions) {
  // C3's cell has type "x", so the fallback reader places it, carrying a link to Target!A1.
  const auto result = decode_ok(workbook_parts(
      {{"Offset",
        worksheet("<row r=\"3\"><c r=\"C3\" t=\"x\"><v>a</v></c><c r=\"D3\"><v>2</v></c>"
                  "</row>",
                  "<hyperlinks><hyperlink ref=\"C3\" location=\"Target!A1\"/></hyperlinks>")}}));
  ASSERT_EQ(result.primitives.size(), 3u);
  const model::Primitive& cell = result.primitives[1];
  EXPECT_EQ(cell.text()->content, "a");
  // x = 2/4 and y = 2/3 match column C and row 3 counted from A1 on a grid four columns wide and
  // three rows high.
  EXPECT_FLOAT_EQ(cell.bbox.x, 0.5f);
  EXPECT_FLOAT_EQ(cell.bbox.y, 2.0f / 3.0f);
  ASSERT_EQ(cell.hints.size(), 2u);
  // Only the second hint is checked: a link whose target is the in-workbook location prefixed with
  // '#' and whose text is the cell's.
  EXPECT_EQ(cell.hints[1].kind, model::HintKind(model::hint_kind::Link{"#Target!A1", "a"}));
}

TEST(XlsxDecoder, FallbackSkipsCellsOutsideTheSheetLimits) {
  // XFE is column 16385, one past the last column, and row 2000000 is past the last row; both
  // cells are skipped under one warning counting 2.
  const auto result = decode_ok(workbook_parts(
      {{"Far", worksheet("<row r=\"1\"><c r=\"A1\" t=\"x\"><v>near</v></c>"
                         "<c r=\"XFE1\" t=\"x\"><v>far</v></c></row>"
                         "<row r=\"2000000\"><c r=\"B2000000\"><v>2</v></c></row>")}}));
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"Far", "near"}));
  ASSERT_EQ(result.primitives.size(), 2u);
  // With only A1 left, that cell fills the whole page.
  EXPECT_EQ(result.primitives[1].bbox, (model::BoundingBox{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(texts(result.warnings),
            (std::vector<std::string>{
                "[p0] PartialExtraction: Sheet 'Far': skipped 2 cell(s) outside the spreadsheet "
                "limits of 1048576 rows and 16384 columns"}));
}

TEST(XlsxDecoder, SharedStringsShowTheirTextOnly) {
  // A phonetic reading is no cell text; "_xHHHH_" escapes stand for their characters, in cell
  // text and in the sheet's name.
  const std::string sheet =
      worksheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>");
  // The first si has two runs plus a phonetic run and its properties; only the two runs' bytes are
  // joined. In the second, _x000A_ becomes a newline and _x005F_ an underscore, after which
  // "x0041_" stays plain text.
  const std::string strings =
      "<sst><si><r><t>\xE6\x9D\xB1</t></r><r><t>\xE4\xBA\xAC</t></r>"
      "<rPh sb=\"0\" eb=\"2\"><t>\xE3\x83\x88\xE3\x82\xA6</t></rPh><phoneticPr fontId=\"1\"/></si>"
      "<si><t>line_x000A_break_x005F_x0041_</t></si></sst>";
  auto result =
      decode_ok(workbook_parts({{"A_x0020_B", sheet}}, {{"xl/sharedStrings.xml", strings}}));
  EXPECT_EQ(contents_of_page(result, 0),
            (std::vector<std::string>{"A B", "\xE6\x9D\xB1\xE4\xBA\xAC", "line\nbreak_x0041_"}));
  EXPECT_TRUE(result.warnings.empty());
}

TEST(XlsxDecoder, FallbackReportsCellsWithAMalformedReference) {
  // Three cells carry a malformed reference (C0 twice, and B without a row), yet the warning
  // counts 2; only A1 is shown.
  const std::string sheet = worksheet(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C0\"><v>2</v></c><c r=\"B\"><v>3</v></c>"
      "<c r=\"C0\"/></row>");
  auto result = decode_ok(workbook_parts({{"Bad", sheet}}));
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"Bad", "1"}));
  EXPECT_EQ(texts(result.warnings),
            (std::vector<std::string>{
                "[p0] PartialExtraction: Sheet 'Bad': skipped 2 cell(s) whose reference is "
                "malformed"}));
}

TEST(XlsxDecoder, SharedStrings) {
  const std::string sheet =
      worksheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>");
  // Index 0 joins two runs and keeps the preserved trailing space. Index 1 is an empty si. Index 2
  // decodes character references and &amp;, keeps the CDATA text literally, drops the unknown
  // &bogus; and composes e with U+0301 into one character (NFC).
  const std::string strings =
      "<sst><si><r><t xml:space=\"preserve\">Hello </t></r><r><t>World</t></r></si><si/>"
      "<si><t>Caf&#233;&amp;<![CDATA[<kept>]]>e&#x301;&bogus;</t></si></sst>";
  auto result = decode_ok(workbook_parts({{"S", sheet}}, {{"xl/sharedStrings.xml", strings}}));
  EXPECT_EQ(contents_of_page(result, 0),
            (std::vector<std::string>{"S", "Hello World", "Caf\xC3\xA9&<kept>\xC3\xA9"}));
  EXPECT_TRUE(result.warnings.empty());

  // No shared strings part at all: each shared-string cell is empty with a warning.
  result = decode_ok(workbook_parts({{"S", sheet}}));
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"S"}));
  // Both shared-string cells are dropped, each with its own out-of-bounds warning naming its index
  // and sheet.
  EXPECT_EQ(texts(result.warnings),
            (std::vector<std::string>{
                "[p0] PartialExtraction: Shared string index 0 is out of bounds in sheet 'S'",
                "[p0] PartialExtraction: Shared string index 2 is out of bounds in sheet 'S'"}));

  // A damaged shared strings part is reported, and the sheet is read by the fallback reader.
  result = decode_ok(workbook_parts({{"S", sheet}, {"T", worksheet(kNumberRow)}},
                                    {{"xl/sharedStrings.xml", "<sst><si><t>x</t></sst>"}}));
  // The damaged part's warning comes first, and sheet T, which uses no shared strings, still
  // reads.
  EXPECT_EQ(contents_of_page(result, 1), (std::vector<std::string>{"T", "1"}));
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_EQ(result.warnings[0].message,
            "Failed to read shared strings part xl/sharedStrings.xml; sheets that use it are read "
            "without their shared strings");
}

TEST(XlsxDecoder, MissingWorkbookRelationshipsReadThroughTheFallback) {
  testing::Parts parts = workbook_parts({{"Only", worksheet(kNumberRow)}});
  // Removes the second part that workbook_parts built; the workbook must still read its one sheet.
  parts.erase(parts.begin() + 1);
  const auto result = decode_ok(parts);
  EXPECT_EQ(result.metadata.page_count, 1u);
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"Only", "1"}));
}

TEST(XlsxDecoder, WorkbookWithoutSheetsHasOnePage) {
  // A workbook with no sheets: decode and metadata both give one page, and there are no
  // primitives.
  const auto result = decode_ok(workbook_parts({}));
  EXPECT_EQ(result.metadata.page_count, 1u);
  EXPECT_TRUE(result.primitives.empty());
  const auto metadata = XlsxDecoder().metadata(testing::zip_bytes(workbook_parts({})));
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata->page_count, 1u);
}

TEST(XlsxDecoder, WorkbookListingNoSheetsReadsTheWorksheetPartsItHolds) {
  testing::Parts parts =
      workbook_parts({{"One", worksheet(kNumberRow)}, {"Two", worksheet(kNumberRow)}},
                     {{"xl/worksheets/sheet10.xml", worksheet(kNumberRow)},
                      {"xl/worksheets/_rels/sheet1.xml.rels", testing::rels("")}});
  // The workbook part is replaced by one with an empty sheet list, leaving three worksheet parts
  // in the package: sheet1, sheet2 and sheet10.
  parts[0].second =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/>"
      "</workbook>";
  const auto result = decode_ok(parts);
  EXPECT_EQ(result.metadata.page_count, 3u);
  // Pages take the part names and run in numeric order, so sheet10 follows sheet2; metadata counts
  // the same three.
  EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"sheet1", "1"}));
  EXPECT_EQ(contents_of_page(result, 1), (std::vector<std::string>{"sheet2", "1"}));
  EXPECT_EQ(contents_of_page(result, 2), (std::vector<std::string>{"sheet10", "1"}));
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_EQ(texts(result.warnings)[0],
            "MalformedContent: xl/workbook.xml lists no sheets; read the 3 worksheet parts the "
            "package holds instead");
  const auto metadata = XlsxDecoder().metadata(testing::zip_bytes(parts));
  ASSERT_TRUE(metadata.ok());
  EXPECT_EQ(metadata->page_count, 3u);
}

// Sheets naming one worksheet part: it is read once, for the first of them; the others keep their
// page and name. Both for a part the streaming reader takes and for one the fallback reader takes.
TEST(XlsxDecoder, AWorksheetPartNamedBySeveralSheetsIsReadOnce) {
  // Runs once with cells the streaming reader takes, and once with a type "x" cell that sends the
  // part to the fallback reader.
  for (const std::string& cells : {kNumberRow, std::string("<row><c t=\"x\"><v>odd</v></c></row>")}) {
    testing::Parts parts = workbook_parts({{"First", worksheet(cells)}, {"Own", worksheet(kNumberRow)}});
    // First, Again and Third all name rId1 and Own names rId2, so four sheets share two worksheet
    // parts.
    parts[0].second =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
        std::string(testing::kRelNs) +
        "\"><sheets><sheet name=\"First\" r:id=\"rId1\"/><sheet name=\"Again\" r:id=\"rId1\"/>"
        "<sheet name=\"Own\" r:id=\"rId2\"/><sheet name=\"Third\" r:id=\"rId1\"/></sheets>"
        "</workbook>";
    const auto result = decode_ok(parts);
    EXPECT_EQ(result.metadata.page_count, 4u);
    const std::string value = cells == kNumberRow ? "1" : "odd";
    EXPECT_EQ(contents_of_page(result, 0), (std::vector<std::string>{"First", value}));
    EXPECT_EQ(contents_of_page(result, 1), (std::vector<std::string>{"Again"}));
    EXPECT_EQ(contents_of_page(result, 2), (std::vector<std::string>{"Own", "1"}));
    EXPECT_EQ(contents_of_page(result, 3), (std::vector<std::string>{"Third"}));
    // One warning counts the three sheets naming the part and the two left with only their names.
    EXPECT_EQ(texts(result.warnings),
              (std::vector<std::string>{
                  "[p0] UnexpectedStructure: Worksheet part xl/worksheets/sheet1.xml is named by 3 "
                  "sheets; its cells are read once, for sheet 'First', and the other 2 sheets show "
                  "only their names"}));
  }
}

// Content a workbook holds but the reader cannot show is reported, never dropped in silence.
TEST(XlsxDecoder, SilentlyEmptySheetsAndHiddenCellsWarn) {
  const std::string cells =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row><row r=\"3\"><c r=\"C3\"><v>3</v></c></row>";
  // The same cells with a type the streaming reader leaves to the fallback reader.
  const std::string fallback_cells =
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
      "<row r=\"2\"><c r=\"B2\" t=\"x\"><v>2</v></c></row><row r=\"3\"><c "
      "r=\"C3\"><v>3</v></c></row>";
  // A merge from A1 to the last cell covers the whole sheet, so B2 and C3 are hidden behind A1.
  const std::string whole_sheet = "<mergeCells><mergeCell ref=\"A1:XFD1048576\"/></mergeCells>";
  const std::string hidden_warning =
      "[p0] PartialExtraction: Sheet 'Merged': merged ranges hide 2 cell(s) with content, the "
      "first at B2; only the top-left cell of a merged range is read";
  // A worksheet relationship that points back at xl/workbook.xml; that sheet's page is expected to
  // be empty, without even its name.
  const testing::Parts aimed_at_workbook = {
      {"xl/_rels/workbook.xml.rels",
       testing::rels(testing::relationship("rId1", "worksheet", "/xl/workbook.xml"))}};
  const struct {
    const char* name;
    testing::Parts parts;
    std::vector<std::string> want_page;
    std::vector<std::string> want_warnings;
  } cases[] = {
      {"relationship aimed at the workbook part",
       workbook_parts({{"Loop", worksheet(kNumberRow)}}, aimed_at_workbook),
       {},
       {"[p0] UnresolvedRelationship: Worksheet relationship 'rId1' for sheet 'Loop' points at "
        "xl/workbook.xml, whose root element is <workbook>, not a worksheet; the sheet reads "
        "empty"}},
      {"merge over the whole sheet, streamed",
       workbook_parts({{"Merged", worksheet(cells, whole_sheet)}}),
       {"Merged", "1"},
       {hidden_warning}},
      {"merge over the whole sheet, fallback reader",
       workbook_parts({{"Merged", worksheet(fallback_cells, whole_sheet)}}),
       {"Merged", "1"},
       {hidden_warning}},
      {"merge over empty cells hides nothing",
       workbook_parts(
           {{"Merged", worksheet(cells, "<mergeCells><mergeCell ref=\"C3:E9\"/></mergeCells>")}}),
       {"Merged", "1", "2", "3"},
       {}},
  };
  // The last case merges C3:E9. C3 is its top-left cell and the rest is empty, so nothing is
  // hidden and no warning is raised.
  for (const auto& c : cases) {
    const auto result = decode_ok(c.parts);
    EXPECT_EQ(contents_of_page(result, 0), c.want_page) << c.name;
    EXPECT_EQ(texts(result.warnings), c.want_warnings) << c.name;
  }
}

TEST(XlsxDecoder, MetadataErrors) {
  const std::string junk = "plain text";
  const struct {
    const char* name;
    std::vector<std::byte> bytes;
    std::string prefix;
  } cases[] = {
      {"not a zip",
       std::vector<std::byte>(testing::bytes_of(junk).begin(), testing::bytes_of(junk).end()),
       "Unsupported format: Not a valid XLSX ZIP: "},
      {"no workbook part", testing::zip_bytes({{"word/document.xml", "<document/>"}}),
       "Unsupported format: Not a valid XLSX: Missing required part: xl/workbook.xml"},
      {"ill-formed workbook part",
       testing::zip_bytes({{"xl/workbook.xml", "<workbook><sheets></workbook>"}}),
       "Unsupported format: Not a valid XLSX: Decode error in xlsx workbook inspection: Failed to "
       "parse xl/workbook.xml: "},
  };
  for (const auto& c : cases) {
    // Each case must fail with a message starting with its prefix. Non-ZIP bytes fail at opening;
    // a ZIP without the workbook part, or with an ill-formed one, is rewrapped as "Not a valid
    // XLSX: " followed by the inner message.
    const auto metadata = XlsxDecoder().metadata(c.bytes);
    ASSERT_FALSE(metadata.ok()) << c.name;
    EXPECT_TRUE(metadata.error().message().starts_with(c.prefix))
        << c.name << ": " << metadata.error().message();
  }
  // The extensions come back in the order of kExtensions.
  const auto extensions = XlsxDecoder().supported_extensions();
  EXPECT_EQ(std::vector<std::string_view>(extensions.begin(), extensions.end()),
            (std::vector<std::string_view>{"xlsx", "xlsm"}));
}

}  // namespace
}  // namespace kivo::formats::xlsx
