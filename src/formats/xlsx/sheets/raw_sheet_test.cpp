/*
 * Checks the streaming worksheet reader end to end. Each test builds a one-part archive, streams
 * it as sheet 'S' on page 2 through process_sheet_raw into a vector, and compares the primitives'
 * texts, boxes and emission order and the warning texts. The tests cover how single cells are
 * rendered, how repeated cell warnings fold, how references and the sheet limits place cells, and
 * what truncated parts, empty sheets, notes and the header-row guess produce. In these tests the
 * first primitive of a non-empty result is the sheet title, so expected contents begin with "S".
 */
#include "formats/xlsx/sheets/raw_sheet.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using model::Primitive;
using testing::texts;
using testing::worksheet;

// One streamed sheet: its primitives' contents and the warnings.
struct Streamed {
  std::vector<Primitive> primitives;
  std::vector<model::Warning> warnings;
  Result<void> status;

  // Assumes every primitive is text: the title first, then the cells in emission order.
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    for (const Primitive& primitive : primitives)
      out.push_back(primitive.text()->content);
    return out;
  }
};

// Streams one worksheet, given as XML, under the name "S" with both trailing entry flags false;
// page 2 is why every expected warning begins with "[p2]".
Streamed stream(const std::string& sheet_xml, const std::vector<std::string>& shared = {},
                const workbook_support::WorkbookStyleProfile& styles = {},
                types::SheetNativeMetadata metadata = {}) {
  testing::TestArchive package(testing::Parts{{"xl/worksheets/sheet1.xml", sheet_xml}});
  SheetProcessingEntry entry{"S", std::move(metadata), "xl/worksheets/sheet1.xml", false, false};
  Streamed result;
  uint64_t counter = 0;
  // The counter starts at 0, so the title takes emission order 0 and the first cell takes 1.
  RawCellContext context{shared, styles, false, result.warnings, counter, 2};
  result.status = process_sheet_raw(package.archive(), entry, context, result.primitives);
  return result;
}

// Builds a style profile in which cell style index i uses codes[i]: each code gets a custom
// number-format id from 164 upward, and an xf pointing at it, in the same order.
workbook_support::WorkbookStyleProfile profile_of(const std::vector<std::string>& codes) {
  std::string xfs, fmts;
  for (size_t idx = 0; idx < codes.size(); ++idx) {
    fmts += "<numFmt numFmtId=\"" + std::to_string(164 + idx) + "\" formatCode=\"" + codes[idx] +
            "\"/>";
    xfs += "<xf numFmtId=\"" + std::to_string(164 + idx) + "\"/>";
  }
  testing::TestArchive styles(
      testing::Parts{{"xl/styles.xml", "<styleSheet><numFmts>" + fmts + "</numFmts><cellXfs>" +
                                           xfs + "</cellXfs></styleSheet>"}});
  std::vector<model::Warning> warnings;
  // Warnings from loading the styles are dropped; only the profile matters here.
  return workbook_support::load_style_profile(styles.archive(), warnings);
}

// The text of one cell, streamed alone in A1 of a sheet with a second row (so no header guess).
struct CellCase {
  const char* name;
  std::string cell;  // the <c> element
  std::string want;  // "" when no primitive is expected
  // The exact text of the one warning expected, or "" for none.
  std::string warning;
};

TEST(XlsxRawSheet, CellContent) {
  // Index 2 is the only shared string a case resolves; index 3 is one past the end.
  const std::vector<std::string> shared = {"zero", "one", "Hello World"};
  // Style 0 is a two-decimal number, 1 a date and 2 the text format; style 9, used once, has no
  // entry here and is expected to render as General.
  const auto styles = profile_of({"0.00", "yyyy-mm-dd", "@"});
  const CellCase cases[] = {
      {"General number shown as a spreadsheet shows it", "<c r=\"A1\"><v>1E3</v></c>", "1000", ""},
      {"General number without float noise", "<c r=\"A1\"><v>1.2010000000000001</v></c>", "1.201",
       ""},
      {"General number without trailing zeros", "<c r=\"A1\"><v>48.3302880000</v></c>", "48.330288",
       ""},
      {"General small number in plain notation", "<c r=\"A1\"><v>1.23E-2</v></c>", "0.0123", ""},
      {"General whole number written as a float", "<c r=\"A1\"><v>265.0</v></c>", "265", ""},
      {"General number of twelve digits shown whole", "<c r=\"A1\"><v>123456789012</v></c>",
       "123456789012", ""},
      {"General barcode of thirteen digits shown whole", "<c r=\"A1\"><v>4006381333931</v></c>",
       "4006381333931", ""},
      {"General number of sixteen digits goes scientific",
       "<c r=\"A1\"><v>2.92842138745913E+23</v></c>", "2.92842138745913E+23", ""},
      {"General negative number without trailing zeros", "<c r=\"A1\"><v>-0.50</v></c>", "-0.5",
       ""},
      {"General negative zero", "<c r=\"A1\"><v>-0.000</v></c>", "0", ""},
      {"General smallest plain magnitude", "<c r=\"A1\"><v>0.00010</v></c>", "0.0001", ""},
      {"General smaller magnitude goes scientific", "<c r=\"A1\"><v>0.00001</v></c>", "1E-05", ""},
      {"General sixteen digits rounded to fifteen", "<c r=\"A1\"><v>0.1234567890123456</v></c>",
       "0.123456789012346", ""},
      {"General value that is no number stays", "<c r=\"A1\"><v>n/a</v></c>", "n/a", ""},
      {"general keeps digits", "<c r=\"A1\" s=\"9\"><v>0.1</v></c>", "0.1", ""},
      {"styled number", "<c r=\"A1\" s=\"0\"><v>2.5</v></c>", "2.50", ""},
      {"styled date", "<c r=\"A1\" s=\"1\"><v>45000</v></c>", "2023-03-15", ""},
      {"styled date before the first day", "<c r=\"A1\" s=\"1\"><v>-45000.75</v></c>", "-45000.75",
       "[p2] MalformedContent: xlsx number format [malformed_format_code]: date serial out of "
       "range (format_code=\"yyyy-mm-dd\", value=\"-45000.75\")"},
      {"number under the text format shown as General",
       "<c r=\"A1\" s=\"2\"><v>12345.678900000001</v></c>", "12345.6789", ""},
      {"value under the text format that is no number stays", "<c r=\"A1\" s=\"2\"><v>n/a</v></c>",
       "n/a", ""},
      {"styled non-number", "<c r=\"A1\" s=\"0\"><v>abc</v></c>", "abc",
       "[p2] MalformedContent: Styled numeric cell in sheet 'S' carried non-numeric value 'abc'"},
      {"styled empty value", "<c r=\"A1\" s=\"0\"><v></v></c>", "",
       "[p2] MalformedContent: Styled numeric cell in sheet 'S' carried non-numeric value ''"},
      {"bool TRUE is false", "<c r=\"A1\" t=\"b\"><v>TRUE</v></c>", "false", ""},
      {"bool 1", "<c r=\"A1\" t=\"b\"><v>1</v></c>", "true", ""},
      {"error", "<c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>", "#ERR:#DIV/0!", ""},
      {"date text", "<c r=\"A1\" t=\"d\"><v>2024-01-02T00:00:00</v></c>", "2024-01-02T00:00:00",
       ""},
      {"formula string keeps its entity",
       "<c r=\"A1\" t=\"str\"><f>A2</f><v>Tom &amp; Jerry</v></c>", "Tom & Jerry", ""},
      {"inline rich string keeps inner spaces, not its phonetic run",
       "<c r=\"A1\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\">Hello </t></r>\n  "
       "<r><t>World</t></r><rPh><t>ph</t></rPh></is></c>",
       "Hello World", ""},
      {"inline string in a CDATA section",
       "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[a<b & c]]></t></is></c>", "a<b & c", ""},
      {"inline string escapes decoded",
       "<c r=\"A1\" t=\"inlineStr\"><is><t>first_x000D_second</t></is></c>", "first\rsecond", ""},
      {"formula string escapes decoded, an escaped underscore kept",
       "<c r=\"A1\" t=\"str\"><v>a_x005F_x0041_</v></c>", "a_x0041_", ""},
      {"inline text trimmed once", "<c r=\"A1\" t=\"inlineStr\"><is><t>  padded  </t></is></c>",
       "padded", ""},
      {"shared string", "<c r=\"A1\" t=\"s\"><v>2</v></c>", "Hello World", ""},
      {"shared string out of bounds", "<c r=\"A1\" t=\"s\"><v>3</v></c>", "",
       "[p2] PartialExtraction: Shared string index 3 is out of bounds in sheet 'S'"},
      {"shared string negative", "<c r=\"A1\" t=\"s\"><v>-1</v></c>", "",
       "[p2] MalformedContent: Shared string index '-1' is malformed in sheet 'S'"},
      {"formula without value", "<c r=\"A1\"><f>1+1</f></c>", "",
       "[p2] PartialExtraction: Formula cell in sheet 'S' had no cached value on the raw XLSX "
       "path; skipped cell content"},
      {"empty formula element is no formula", "<c r=\"A1\"><f/><v>4</v></c>", "4", ""},
      {"unknown type", "<c r=\"A1\" t=\"x\"><v>1</v></c>", "",
       "[p2] PartialExtraction: Unsupported raw XLSX cell type 'x' in sheet 'S'; skipped cell "
       "content"},
  };
  for (const CellCase& c : cases) {
    // The cell stands in B2 under a number in A1, so the first row is no guessed header.
    std::string cell = c.cell;
    // Every case must be written at A1: the six characters r="A1" are swapped for B2, and a case
    // without them would leave find with npos.
    cell.replace(cell.find("r=\"A1\""), 6, "r=\"B2\"");
    const Streamed result = stream(
        worksheet("<row r=\"1\"><c r=\"A1\"><v>0</v></c></row><row r=\"2\">" + cell + "</row>"),
        shared, styles);
    ASSERT_TRUE(result.status.ok()) << c.name << ": " << result.status.error().message();
    // The title and A1's "0" always come first; a case whose want is empty adds nothing, so it
    // checks that the cell gave no primitive at all.
    std::vector<std::string> want = {"S", "0"};
    if (!c.want.empty())
      want.push_back(c.want);
    EXPECT_EQ(result.contents(), want) << c.name;
    // Each case expects exactly its one warning, or none.
    EXPECT_EQ(texts(result.warnings),
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.name;
  }
}

// A warning that many cells of a sheet give is said once, with the number of cells.
TEST(XlsxRawSheet, RepeatedCellWarningsAreSaidOnce) {
  // Style 0's code is 300 zeros, over the 255-character limit its warning names, and style 1 is
  // "0.00". Rows 1 to 4 each hold a number under the overlong code in A, a formula without a
  // cached value in B, and a non-number under "0.00" in C; row 5 adds a fifth such formula. The A
  // cells still show their raw values.
  const auto styles = profile_of({std::string(300, '0'), "0.00"});
  std::string cells;
  for (int row = 1; row <= 4; ++row) {
    const std::string r = std::to_string(row);
    cells += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"0\"><v>" + r + "</v></c>" + "<c r=\"B" +
             r + "\"><f>1+1</f></c><c r=\"C" + r + "\" s=\"1\"><v>x" + r + "</v></c></row>";
  }
  cells += "<row r=\"5\"><c r=\"B5\"><f>2+2</f></c></row>";
  const Streamed result = stream(worksheet(cells), {}, styles);
  ASSERT_TRUE(result.status.ok());
  EXPECT_EQ(result.contents(),
            (std::vector<std::string>{"S", "1", "x1", "2", "x2", "3", "x3", "4", "x4"}));
  // The folded warning quotes only the first 32 characters of the code and an empty value, then
  // the count: 4 cells with the overlong code, 5 formula cells.
  std::vector<std::string> want = {
      "[p2] MalformedContent: xlsx number format [malformed_format_code]: format code longer than "
      "255 characters (format_code=\"" +
          std::string(32, '0') + "\", value=\"\") in 4 cells",
      "[p2] PartialExtraction: Formula cell in sheet 'S' had no cached value on the raw XLSX "
      "path; skipped cell content in 5 cells"};
  // Warnings naming each cell's own value stay one per cell.
  for (int row = 1; row <= 4; ++row)
    want.insert(want.begin() + row + 1,
                "[p2] MalformedContent: Styled numeric cell in sheet 'S' "
                "carried non-numeric value 'x" +
                    std::to_string(row) + "'");
  // Expected order: the two folded warnings first, then the four per-cell warnings in row order,
  // which the inserts at positions 2 to 5 build.
  EXPECT_EQ(texts(result.warnings), want);
}

// Serials a date or clock cannot show fold into one warning per format, whatever their values.
TEST(XlsxRawSheet, SerialsADateCannotShowAreSaidOncePerFormat) {
  const auto styles = profile_of({"yyyy-mm-dd", "h:mm"});
  // Style 0 holds -1.2, -2 and -1.2 (three cells), and style 1 holds -0.5 and -0.25 (two). Each
  // cell shows its raw value, and each format's folded warning quotes its first value, although
  // the values differ.
  const std::pair<const char*, const char*> kCells[] = {
      {"0", "-1.2"}, {"1", "-0.5"}, {"0", "-2"}, {"0", "-1.2"}, {"1", "-0.25"}};
  std::string cells;
  int row = 0;
  for (const auto& [style, value] : kCells) {
    const std::string r = std::to_string(++row);
    cells += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + style + "\"><v>" + value +
             "</v></c></row>";
  }
  const Streamed result = stream(worksheet(cells), {}, styles);
  ASSERT_TRUE(result.status.ok());
  EXPECT_EQ(result.contents(),
            (std::vector<std::string>{"S", "-1.2", "-0.5", "-2", "-1.2", "-0.25"}));
  const std::string said =
      "[p2] MalformedContent: xlsx number format [malformed_format_code]: date serial out of range";
  EXPECT_EQ(texts(result.warnings),
            (std::vector<std::string>{
                said + " (format_code=\"yyyy-mm-dd\", value=\"-1.2\") in 3 cells (value of the "
                       "first)",
                said + " (format_code=\"h:mm\", value=\"-0.5\") in 2 cells (value of the first)"}));
}

TEST(XlsxRawSheet, CellsWithoutReferencesFollowTheCursor) {
  // A cell without a reference takes the column after the previous cell, and a row without r takes
  // the next row. The values land at A1, C1, D1, A2 and A5, so the grid is 5 rows by 4 columns.
  const Streamed result = stream(worksheet(
      "<row><c><v>1</v></c><c r=\"C1\"><v>2</v></c><c><v>3</v></c></row><row><c><v>4</v></c></row>"
      "<row r=\"5\"><c><v>5</v></c></row>"));
  ASSERT_TRUE(result.status.ok());
  // Six primitives: the title and five cells.
  ASSERT_EQ(result.primitives.size(), 6u);
  // Grid of 5 rows and 4 columns.
  const struct {
    std::string content;
    float x, y;
  } want[] = {{"1", 0.0f, 0.0f},
              {"2", 0.5f, 0.0f},
              {"3", 0.75f, 0.0f},
              {"4", 0.0f, 0.2f},
              {"5", 0.0f, 0.8f}};
  for (size_t idx = 0; idx < 5; ++idx) {
    // Index 0 is the title, so cell idx sits at idx + 1 and carries that emission order.
    const Primitive& cell = result.primitives[idx + 1];
    EXPECT_EQ(cell.text()->content, want[idx].content);
    EXPECT_FLOAT_EQ(cell.bbox.x, want[idx].x) << want[idx].content;
    EXPECT_FLOAT_EQ(cell.bbox.y, want[idx].y) << want[idx].content;
    EXPECT_FLOAT_EQ(cell.bbox.width, 0.25f);
    EXPECT_FLOAT_EQ(cell.bbox.height, 0.2f);
    EXPECT_EQ(cell.page, 2u);
    EXPECT_EQ(cell.emission_order, idx + 1);
  }
}

TEST(XlsxRawSheet, MalformedReferenceEndsTheSheet) {
  // "C0" names row 0, which does not exist because rows count from 1, while "7" and "$" have no
  // column letters. Each one ends the sheet with a Decode error and leaves no primitive, not even
  // the title.
  for (const std::string ref : {"C0", "7", "$"}) {
    const Streamed result = stream(worksheet("<row><c r=\"" + ref + "\"><v>1</v></c></row>"));
    ASSERT_FALSE(result.status.ok()) << ref;
    EXPECT_EQ(result.status.error().message(),
              "Decode error in xlsx raw cell reference: Malformed cell reference '" + ref + "'");
    EXPECT_TRUE(result.primitives.empty()) << ref;
  }
}

TEST(XlsxRawSheet, CellsOutsideTheSheetLimitsAreSkipped) {
  // Column XFE is one past the 16384-column limit and row 4000000000 is past the 1048576-row
  // limit, so both cells are skipped and counted in one warning. Row 2 comes after the far row in
  // the part and is still read.
  const Streamed result =
      stream(worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"XFE1\"><v>2</v></c></row>"
                       "<row r=\"4000000000\"><c r=\"A4000000000\"><v>3</v></c></row>"
                       "<row r=\"2\"><c r=\"B2\"><v>4</v></c></row>"));
  ASSERT_TRUE(result.status.ok());
  EXPECT_EQ(result.contents(), (std::vector<std::string>{"S", "1", "4"}));
  // The grid is sized by the cells inside the limits only.
  EXPECT_FLOAT_EQ(result.primitives[2].bbox.x, 0.5f);
  EXPECT_FLOAT_EQ(result.primitives[2].bbox.y, 0.5f);
  EXPECT_EQ(texts(result.warnings),
            (std::vector<std::string>{
                "[p2] PartialExtraction: Sheet 'S': skipped 2 cell(s) outside the spreadsheet "
                "limits of 1048576 rows and 16384 columns"}));
}

TEST(XlsxRawSheet, EmptySheets) {
  // Cells with no value give no cell primitive, but the sheet still gets its title; a worksheet
  // with no rows gives no primitive at all.
  const Streamed blank = stream(worksheet("<row><c r=\"A1\"/><c r=\"B2\" s=\"1\"/></row>"));
  ASSERT_TRUE(blank.status.ok());
  EXPECT_EQ(blank.contents(), (std::vector<std::string>{"S"}));
  const Streamed nothing = stream(worksheet(""));
  ASSERT_TRUE(nothing.status.ok());
  EXPECT_TRUE(nothing.primitives.empty());
}

TEST(XlsxRawSheet, PartEndingEarlyKeepsTheCellsBeforeTheCutWithTheirFormats) {
  const workbook_support::WorkbookStyleProfile dates = profile_of({"yyyy-mm-dd"});
  // Both A cells use the date style, and B2 is a plain number after the last date.
  const std::string xml = worksheet(
      "<row r=\"1\"><c r=\"A1\" s=\"0\"><v>45000</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"0\"><v>45001</v></c><c r=\"B2\"><v>7</v></c></row>");
  const std::string warning =
      "[p2] TruncatedContent: Sheet 'S': worksheet part xl/worksheets/sheet1.xml ends early; the "
      "cells after the cut are missing";
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<std::string> contents;
    std::vector<std::string> warnings;
  };
  // Each case cuts the part at a given length. Three characters past "<v>7" stops just before the
  // 7, so B2 is lost but A2 keeps its date format. Eleven characters past "<row r=\"2\">" stops
  // right after that start tag, so only row 1 remains. A cut gives a warning and never an error,
  // and an empty part gives no title.
  const Case kCases[] = {
      {"whole part", xml.size(), {"S", "2023-03-15", "2023-03-16", "7"}, {}},
      {"cut inside a value", xml.find("<v>7") + 3, {"S", "2023-03-15", "2023-03-16"}, {warning}},
      {"cut after a start tag", xml.find("<row r=\"2\">") + 11, {"S", "2023-03-15"}, {warning}},
      {"empty part", 0, {}, {warning}},
  };
  for (const Case& c : kCases) {
    const Streamed result = stream(xml.substr(0, c.length), {}, dates);
    ASSERT_TRUE(result.status.ok()) << c.name;
    EXPECT_EQ(result.contents(), c.contents) << c.name;
    EXPECT_EQ(texts(result.warnings), c.warnings) << c.name;
  }
}

TEST(XlsxRawSheet, NotesOnEmptyAndMissingCells) {
  // Note keys are zero-based (row, column): {0, 1} is B1, an empty cell; {3, 3} is D4, which has
  // no cell element; {0, 0} is A1.
  types::SheetNativeMetadata metadata;
  metadata.comments[{0, 1}] = "on empty";
  metadata.comments[{3, 3}] = "a\nb";
  metadata.comments[{0, 0}] = "on value";
  const Streamed result =
      stream(worksheet("<row><c r=\"A1\"><v>42</v></c><c r=\"B1\"/></row>"), {}, {}, metadata);
  ASSERT_TRUE(result.status.ok());
  // A note follows the cell's value as " [note: ...]", stands alone on a cell without text, and
  // has its line break turned into a space.
  EXPECT_EQ(result.contents(), (std::vector<std::string>{"S", "42 [note: on value]",
                                                         "[note: on empty]", "[note: a b]"}));
  // The note at D4 widens the grid to 4 x 4.
  EXPECT_FLOAT_EQ(result.primitives[3].bbox.x, 0.75f);
  EXPECT_FLOAT_EQ(result.primitives[3].bbox.y, 0.75f);
}

TEST(XlsxRawSheet, HeaderRowGuess) {
  // Row 1 holds only string cells, one shared (index 0, "A") and one inline, and row 2 holds a
  // number, so row 1 is guessed as a header. The guess gives a warning, A1 becomes bold, B1 gets a
  // TableHeader hint and A2 a TableCell hint.
  const Streamed guessed = stream(worksheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" "
                                            "t=\"inlineStr\"><is><t>B</t></is></c></row>"
                                            "<row><c r=\"A2\"><v>1</v></c></row>"),
                                  {"A"});
  ASSERT_TRUE(guessed.status.ok());
  EXPECT_EQ(texts(guessed.warnings),
            (std::vector<std::string>{
                "[p2] HeuristicInference: Sheet 'S' has no native SpreadsheetML table metadata; "
                "treating row 1 as a header via all-string fallback heuristic"}));
  ASSERT_EQ(guessed.primitives.size(), 4u);
  EXPECT_TRUE(guessed.primitives[1].text()->bold);
  EXPECT_EQ(guessed.primitives[2].hints[0].kind, model::HintKind(model::hint_kind::TableHeader{1}));
  EXPECT_EQ(guessed.primitives[3].hints[0].kind,
            model::HintKind(model::hint_kind::TableCell{1, 0, 1, 1}));

  // Here B1 is a cell element with no value. It keeps row 1 from counting as all strings, so no
  // guess is made and no warning is given.
  const Streamed mixed = stream(worksheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c "
                                          "r=\"B1\"/></row><row><c r=\"A2\"><v>1</v></c></row>"),
                                {"A"});
  EXPECT_TRUE(mixed.warnings.empty());
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
