/*
 * Table-driven tests for reference parsing, the attribute readers and the streaming decision. Each
 * failure message carries the case's input or name, so the failing row is visible at once.
 */
#include "formats/xlsx/sheets/cells.hpp"

#include <gtest/gtest.h>

#include <string>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using types::CellPosition;

TEST(XlsxCellRefs, ParseCellRef) {
  // "XFD1048576" is the largest accepted case: X, F and D give 24*676 + 6*26 + 4 = 16384, which
  // becomes column index 16383.
  const struct {
    std::string text;
    std::optional<CellPosition> want;
  } cases[] = {
      {"A1", CellPosition{0, 0}},
      {"$C$7", CellPosition{6, 2}},
      {"b3", CellPosition{2, 1}},
      {"XFD1048576", CellPosition{1048575, 16383}},
      {"AA10", CellPosition{9, 26}},
      {"C0", std::nullopt},
      {"7", std::nullopt},
      {"$", std::nullopt},
      {"", std::nullopt},
      {"A4294967296", std::nullopt},  // row past 32 bits
      // A column past 32 bits saturates instead of wrapping back into the sheet.
      {"ZZZZZZZZZ1", CellPosition{0, 4294967295u}},
  };
  // Optionals are compared whole, so an unexpected value and an unexpected none both fail.
  for (const auto& c : cases)
    EXPECT_EQ(parse_cell_ref(c.text), c.want) << c.text;
}

TEST(XlsxCellRefs, ParseCellRectRefPutsCornersInOrder) {
  // The reversed cases check that parse_cell_rect_ref normalises each axis on its own.
  const struct {
    std::string text;
    std::optional<CellRect> want;
  } cases[] = {
      {"A1:B2", CellRect{0, 0, 1, 1}}, {"B3", CellRect{2, 1, 2, 1}},
      {"B2:A1", CellRect{0, 0, 1, 1}}, {"A3:A1", CellRect{0, 0, 2, 0}},
      {"C1:A3", CellRect{0, 0, 2, 2}}, {"A1:B2:C3", std::nullopt},
      {"A1:", std::nullopt},           {"A0:B2", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_cell_rect_ref(c.text), c.want) << c.text;
}

// Runs `check` on the first tag of `xml`.
template <typename Check>
void with_tag(const std::string& xml, Check&& check) {
  xml::XmlTokenizer tokenizer(xml);
  // Only the first event is checked. An ASSERT failure returns from with_tag alone, so check is
  // not run on a non-tag event.
  const xml::Event& event = tokenizer.next();
  ASSERT_TRUE(event.kind == xml::EventKind::Empty || event.kind == xml::EventKind::Start) << xml;
  check(event);
}

TEST(XlsxCellRefs, AttributeReaders) {
  // A leading '+' in s still parses, and the default position is ignored when r is present.
  with_tag("<c r=\"B2\" t=\"s\" s=\"+3\"/>", [](const xml::Event& tag) {
    EXPECT_EQ(cell_type_from_attrs(tag), "s");
    EXPECT_EQ(cell_style_from_attrs(tag), 3u);
    EXPECT_EQ(cell_ref_from_attrs(tag, 9, 9).value(), (CellPosition{1, 1}));
  });
  // A prefixed x:r attribute is read like r, while a negative style gives none.
  with_tag("<x:c x:r=\"$C$7\" s=\"-1\"/>", [](const xml::Event& tag) {
    EXPECT_EQ(cell_type_from_attrs(tag), std::nullopt);
    EXPECT_EQ(cell_style_from_attrs(tag), std::nullopt);
    EXPECT_EQ(cell_ref_from_attrs(tag, 0, 0).value(), (CellPosition{6, 2}));
  });
  with_tag("<c t=\"n\"/>", [](const xml::Event& tag) {
    // Without r the defaults come back unchanged.
    EXPECT_EQ(cell_ref_from_attrs(tag, 4, 3).value(), (CellPosition{4, 3}));
  });
  with_tag("<c r=\"C0\"/>", [](const xml::Event& tag) {
    // C0 has row 0 and must give the decode error, not fall back to the defaults.
    const auto position = cell_ref_from_attrs(tag, 0, 0);
    ASSERT_FALSE(position.ok());
    EXPECT_EQ(position.error().message(),
              "Decode error in xlsx raw cell reference: Malformed cell reference 'C0'");
  });
  const struct {
    std::string tag;
    uint32_t want;
  } rows[] = {{"<row r=\"5\"/>", 4}, {"<row r=\"0\"/>", 7}, {"<row r=\"abc\"/>", 7}, {"<row/>", 7}};
  for (const auto& c : rows)
    with_tag(c.tag, [&](const xml::Event& tag) {
      EXPECT_EQ(row_index_from_attrs(tag, 7), c.want) << c.tag;
    });
}

TEST(XlsxCellRefs, ValueMode) {
  // "empty type text" expects {true, false} because t="" is not streamable and no s cell came
  // before it. "ill-formed" expects {true, true} because its s cell is seen before the error.
  const struct {
    const char* name;
    std::string xml;
    SheetValueMode want;
  } cases[] = {
      {"numbers only",
       testing::worksheet("<row><c><v>1</v></c><c t=\"n\"><v>2</v></c></row>"),
       {false, false}},
      {"shared strings and numbers",
       testing::worksheet("<row><c t=\"s\"><v>0</v></c><c><v>2</v></c></row>"),
       {false, true}},
      {"unknown type",
       testing::worksheet("<row><c t=\"s\"><v>0</v></c><c t=\"x\"/></row>"),
       {true, true}},
      {"empty type text", testing::worksheet("<row><c t=\"\"/></row>"), {true, false}},
      {"every streamable type",
       testing::worksheet("<row><c t=\"b\"/><c t=\"d\"/><c t=\"e\"/><c t=\"str\"/>"
                          "<c t=\"inlineStr\"/></row>"),
       {false, false}},
      {"ill-formed", "<worksheet><sheetData><row><c t=\"s\"></row>", {true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(determine_sheet_value_mode(c.xml), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
