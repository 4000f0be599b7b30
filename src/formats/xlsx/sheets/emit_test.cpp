/*
 * Exercises sheet emission on small hand-built metadata: grid geometry and merge spans, notes
 * added to cell text, table, header and link hints, which hyperlink each cell shows and the
 * warning for links shown nowhere, the sheet title, the text of fallback values, and A1
 * references. Most cell checks go through emit_one, which emits one cell into a fresh sink and
 * returns its primitive or nothing. A SheetContext records which links its cells showed, so each
 * case that checks the unshown-link warning builds its own context.
 */
#include "formats/xlsx/sheets/emit.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/sheets/fallback_sheet.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using model::HintKind;
using model::Primitive;
using types::SheetNativeMetadata;

// The counter starts at 7 so the checks prove that the cell takes the counter's current value as
// its emission order and advances it by exactly one; when nothing is emitted, nullopt is returned
// and the counter checks are skipped.
std::optional<Primitive> emit_one(const SheetContext& context, uint32_t row, uint32_t col,
                                  std::string text, std::optional<uint32_t> header_row = {}) {
  std::vector<Primitive> sink;
  uint64_t counter = 7;
  emit_sheet_cell(context, row, col, std::move(text), header_row, sink, counter);
  if (sink.empty())
    return std::nullopt;
  EXPECT_EQ(sink.size(), 1u);
  EXPECT_EQ(sink[0].emission_order, 7u);
  EXPECT_EQ(counter, 8u);
  return sink[0];
}

TEST(XlsxEmit, GridGeometryAndMerges) {
  SheetNativeMetadata metadata;
  // The boxes below read each merge as (row, column, row span, column span): the first covers rows
  // 0-1 and columns 0-2, the second covers row 3 and columns 0-8, which is wider than the
  // five-column grid.
  metadata.merges = {{0, 0, 2, 3}, {3, 0, 1, 9}};
  const SheetContext context(metadata, 4, 5, 3);
  // On the 4-row, 5-column grid, (2, 3) sits at x = 3 / 5 = 0.6 and y = 2 / 4 = 0.5, and is one
  // column (0.2) wide and one row (0.25) high.
  const auto cell = emit_one(context, 2, 3, "x");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->bbox, (model::BoundingBox{0.6f, 0.5f, 0.2f, 0.25f}));
  EXPECT_EQ(cell->page, 3u);
  EXPECT_EQ(cell->geometry, (model::GeometryProvenance{model::ValueOrigin::Reconstructed,
                                                       model::GeometrySpace::LogicalGrid}));
  const auto merged = emit_one(context, 0, 0, "top-left");
  ASSERT_TRUE(merged);
  // The merge's spans scale the box, 3 columns giving 3 / 5 = 0.6 and 2 rows giving 2 / 4 = 0.5;
  // the first hint carries the same position and spans even though the sheet has no table.
  EXPECT_FLOAT_EQ(merged->bbox.width, 0.6f);
  EXPECT_FLOAT_EQ(merged->bbox.height, 0.5f);
  EXPECT_EQ(merged->hints[0].kind, HintKind(model::hint_kind::TableCell{0, 0, 2, 3}));
  // Nine columns over five give a width of 1.8, so spans are not clipped to the page.
  EXPECT_GT(emit_one(context, 3, 0, "wide")->bbox.width, 1.0f);
  // Both positions lie inside a merge without starting it, so their text is dropped.
  EXPECT_FALSE(emit_one(context, 1, 2, "covered"));
  EXPECT_FALSE(emit_one(context, 3, 8, "covered"));
  EXPECT_TRUE(emit_one(context, 2, 0, "below the merge"));
  // A cell with no text and no note emits nothing.
  EXPECT_FALSE(emit_one(context, 2, 4, ""));
}

TEST(XlsxEmit, NotesAndContent) {
  SheetNativeMetadata metadata;
  // The note's line break becomes a space inside the appended "[note: ...]".
  metadata.comments[{0, 0}] = "a\nb";
  // An empty note still counts as a note: below, (0, 1) with empty text emits a primitive with
  // empty content instead of being skipped.
  metadata.comments[{0, 1}] = "";
  // Spanning two rows from (2, 0) hides (3, 0), so that cell's note is dropped along with its
  // text.
  metadata.merges = {{2, 0, 2, 1}};
  metadata.comments[{3, 0}] = "hidden by the merge";
  const SheetContext context(metadata, 4, 2, 0);
  EXPECT_EQ(emit_one(context, 0, 0, "42")->text()->content, "42 [note: a b]");
  EXPECT_EQ(emit_one(context, 0, 0, "")->text()->content, "[note: a b]");
  EXPECT_EQ(emit_one(context, 0, 1, "7")->text()->content, "7");
  EXPECT_EQ(emit_one(context, 0, 1, "")->text()->content, "");
  EXPECT_FALSE(emit_one(context, 3, 0, "value"));
  // Text is stored in NFC.
  EXPECT_EQ(emit_one(context, 1, 1, "e\xCC\x81")->text()->content, "\xC3\xA9");
}

TEST(XlsxEmit, TableAndLinkHints) {
  SheetNativeMetadata metadata;
  // The second table has two header rows.
  metadata.tables = {{1, 1, 3, 2, 1}, {0, 4, 3, 5, 2}};
  // Link a holds rows 2-4 and columns 1-4, and link b holds (2, 2) alone, so b is the smaller one
  // where they overlap.
  metadata.hyperlinks = {{"https://a.example/", 2, 1, 4, 4}, {"https://b.example/", 2, 2, 2, 2}};
  const SheetContext context(metadata, 6, 6, 0);
  using model::hint_kind::TableCell;
  using model::hint_kind::TableHeader;
  // Table hints count from the table's own corner: (2, 5) is row 2, column 1 of the second table,
  // which spans rows 0-3 and columns 4-5. Its two header rows make (1, 5) a bold header but leave
  // (2, 5) plain. In each case here, the header hint's number equals the cell's column within its
  // table, and on the guessed row it equals the sheet column (3 for (0, 3)).
  const struct {
    uint32_t row, col;
    std::vector<HintKind> table;  // a header cell's header hint, then the cell hint placing it
    std::optional<std::string> url;
    bool bold;
  } cases[] = {
      {1, 1, {HintKind(TableHeader{0}), HintKind(TableCell{0, 0, 1, 1})}, std::nullopt, true},
      {2, 2, {HintKind(TableCell{1, 1, 1, 1})}, "https://b.example/", false},  // its own link
      {2, 3, {}, "https://a.example/", false},
      {5, 0, {}, std::nullopt, false},
      {4, 4, {}, "https://a.example/", false},
      {1, 5, {HintKind(TableHeader{1}), HintKind(TableCell{1, 1, 1, 1})}, std::nullopt, true},
      {2, 5, {HintKind(TableCell{2, 1, 1, 1})}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto cell = emit_one(context, c.row, c.col, "v", 0u);
    ASSERT_TRUE(cell);
    std::vector<model::SemanticHint> want;
    for (const HintKind& table : c.table)
      want.push_back(model::SemanticHint::from_format(table));
    // A link declared for one cell names its words; a range's link names none.
    const bool one_cell = c.url == "https://b.example/";
    if (c.url)
      want.push_back(model::SemanticHint::from_format(
          HintKind(model::hint_kind::Link{*c.url, one_cell ? "v" : ""})));
    EXPECT_EQ(cell->hints, want) << c.row << "," << c.col;
    EXPECT_EQ(cell->text()->bold, c.bold) << c.row << "," << c.col;
  }
  // Outside every table, the guessed header row still marks headers.
  EXPECT_EQ(emit_one(context, 0, 3, "h", 0u)->hints[0].kind,
            HintKind(model::hint_kind::TableHeader{3}));
}

// A cell shows the link of the smallest range holding it; the links shown on no cell are told,
// each once however many identical copies the sheet holds.
TEST(XlsxEmit, EachCellShowsItsSmallestLinkAndTheLinksShownNowhereAreTold) {
  SheetNativeMetadata metadata;
  // In metadata order (sorted by range, then url): A1, A1:B2 twice (identical), B2, and two
  // ranges over the whole of A1:C3.
  metadata.hyperlinks = {{"https://a1/", 0, 0, 0, 0},    {"https://range/", 0, 0, 1, 1},
                         {"https://range/", 0, 0, 1, 1}, {"https://all-1/", 0, 0, 2, 2},
                         {"https://all-2/", 0, 0, 2, 2}, {"https://b2/", 1, 1, 1, 1}};
  // (0, 1) and (1, 0) lie in A1:B2 (4 cells) and A1:C3 (9 cells), so they show the range link; (2,
  // 2) lies only in the two 9-cell ranges and shows all-1, the first in metadata order. The two
  // A1:B2 copies count as one of the 5 distinct links. Filling every cell leaves only all-2
  // unshown; filling A1 and B2 alone leaves the range and both all links unshown, the range first.
  const struct {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> filled;
    std::vector<std::string> urls;  // of the filled cells, in order
    std::string warning;
  } cases[] = {
      {"every cell filled",
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 2}},
       {"https://a1/", "https://range/", "https://range/", "https://b2/", "https://all-1/"},
       "[p0] PartialExtraction: Sheet 'S': 1 of its 5 hyperlinks are shown on no cell with content "
       "and are not listed, the first over A1:C3 to https://all-2/; a cell shows the link of the "
       "smallest range holding it"},
      {"only the cells of their own links",
       {{0, 0}, {1, 1}},
       {"https://a1/", "https://b2/"},
       "[p0] PartialExtraction: Sheet 'S': 3 of its 5 hyperlinks are shown on no cell with content "
       "and are not listed, the first over A1:B2 to https://range/; a cell shows the link of the "
       "smallest range holding it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context per case, because the context records the links its cells showed and the
    // warning reads that record.
    const SheetContext context(metadata, 3, 3, 0);
    std::vector<std::string> urls;
    for (const auto& [row, col] : c.filled) {
      const auto cell = emit_one(context, row, col, "v");
      ASSERT_TRUE(cell);
      for (const model::SemanticHint& hint : cell->hints) {
        if (const auto* link = hint.kind.get_if<model::hint_kind::Link>())
          urls.emplace_back(link->url());
      }
    }
    EXPECT_EQ(urls, c.urls);
    std::vector<model::Warning> warnings;
    warn_if_links_not_shown("S", context, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(model::to_string(warnings[0]), c.warning);
  }
  // Identical copies alone lose nothing.
  SheetNativeMetadata copies;
  copies.hyperlinks = {{"https://same/", 0, 0, 2, 2}, {"https://same/", 0, 0, 2, 2}};
  const SheetContext context(copies, 3, 3, 0);
  // The two copies are one distinct link, and (1, 1) shows it, so no warning follows.
  EXPECT_TRUE(emit_one(context, 1, 1, "v"));
  std::vector<model::Warning> warnings;
  warn_if_links_not_shown("S", context, warnings);
  EXPECT_TRUE(warnings.empty());
}

TEST(XlsxEmit, Title) {
  std::vector<Primitive> sink;
  uint64_t counter = 0;
  // A name of only blanks emits nothing and leaves the counter at 0; a name with text keeps its
  // surrounding spaces.
  emit_sheet_title(1, " \t", sink, counter);
  EXPECT_TRUE(sink.empty());
  emit_sheet_title(1, " Data ", sink, counter);
  ASSERT_EQ(sink.size(), 1u);
  EXPECT_EQ(sink[0].text()->content, " Data ");
  EXPECT_TRUE(sink[0].text()->bold);
  EXPECT_EQ(sink[0].text()->font_size, 14.0f);
  // The title is full page width and zero height, placed at the top-left.
  EXPECT_EQ(sink[0].bbox, (model::BoundingBox{0.0f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(sink[0].hints[0].kind, HintKind(model::hint_kind::Heading{1}));
  EXPECT_EQ(counter, 1u);
}

fallback::CellValue value_of(fallback::CellValue::Kind kind, double number = 0, bool flag = false,
                             std::string text = {}) {
  fallback::CellValue value;
  value.kind = kind;
  value.number = number;
  value.flag = flag;
  value.text = std::move(text);
  return value;
}

TEST(XlsxEmit, FallbackValues) {
  using Kind = fallback::CellValue::Kind;
  // 3.0 and -0.0 are whole, so they print as integers and the zero loses its sign. 1e21 is whole
  // but at least 2^63, and 1.5e-5 is below 1e-4, so both fall through to double_text, which prints
  // all digits without an exponent. The other fractions lie in [1e-4, 1e11) and go through the
  // General formatter, which drops binary noise such as 0.1 + 0.2 giving 0.3.
  const std::vector<std::pair<fallback::CellValue, std::string>> cases = {
      {value_of(Kind::Float, 3.0), "3"},
      {value_of(Kind::Float, 0.1), "0.1"},
      {value_of(Kind::Float, 1e21), "1000000000000000000000"},
      {value_of(Kind::Float, -2.5), "-2.5"},
      {value_of(Kind::Float, 1.2010000000000001), "1.201"},
      {value_of(Kind::Float, 0.1 + 0.2), "0.3"},
      {value_of(Kind::Float, 1.5e-5), "0.000015"},
      {value_of(Kind::Float, -0.0), "0"},
      {value_of(Kind::Bool, 0, true), "true"},
      {value_of(Kind::Error, 0, false, "Div0"), "#ERR:Div0"},
      {value_of(Kind::String, 0, false, "text"), "text"},
      {value_of(Kind::Empty), ""},
  };
  for (const auto& [value, want] : cases)
    EXPECT_EQ(render_fallback_value(value), want) << want;
}

TEST(XlsxEmit, CellReferences) {
  // Column letters have no zero digit: 26 single letters (0-25), then 676 pairs (26-701), so 702
  // starts the three-letter names. Rows print 1-based, so the largest uint32_t row shows as
  // 4294967296 without wrapping to 0.
  const struct {
    uint32_t row;
    uint32_t col;
    const char* want;
  } cases[] = {
      {0, 0, "A1"},
      {2, 1, "B3"},
      {0, 25, "Z1"},
      {0, 26, "AA1"},
      {0, 701, "ZZ1"},
      {0, 702, "AAA1"},
      {1048575, 16383, "XFD1048576"},
      {0xFFFFFFFFu, 0xFFFFFFFFu, "MWLQKWV4294967296"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cell_reference(c.row, c.col), c.want) << c.row << "," << c.col;
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
