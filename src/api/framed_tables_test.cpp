// Tables framed by a few horizontal rules, read from the fixture PDFs whole: their header rows
// carry the header role in the tree, however many lines the header takes, and the body rows
// below do not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/document.hpp"
#include "model/test_files.hpp"

namespace kivo::api::document {
namespace {

using kivo::testing::read_fixture;

// The one Table node of the fixture's tree.
model::DocumentNode only_table(const char* fixture) {
  auto opened = Document::open_bytes(read_fixture(fixture), std::nullopt);
  EXPECT_TRUE(opened.ok());
  auto structured = opened.value().inner().structure();
  EXPECT_TRUE(structured.ok());
  std::vector<model::DocumentNode> tables;
  for (const model::DocumentNode& node : structured.value()->root.children) {
    if (node.kind.is<model::NodeKind::Table>())
      tables.push_back(node);
  }
  EXPECT_EQ(tables.size(), 1u) << fixture;
  return tables.empty() ? model::DocumentNode{} : tables.front();
}

// Per row of the table: whether its cells carry the header role (all of them or none).
std::vector<bool> header_rows(const model::DocumentNode& table) {
  std::vector<bool> out;
  for (const model::DocumentNode& row : table.children) {
    bool any = false;
    bool all = true;
    for (const model::DocumentNode& cell : row.children) {
      const std::string* role = cell.attributes.find("role");
      const bool header = role != nullptr && *role == "header";
      any = any || header;
      all = all && header;
    }
    EXPECT_EQ(any, all) << "a row mixes header and body cells";
    out.push_back(any);
  }
  return out;
}

TEST(FramedTables, HeaderRowsAreTheLinesAboveTheHeaderRule) {
  struct Case {
    const char* fixture;
    std::uint32_t rows;
    std::uint32_t cols;
    std::size_t header_rows;
  };
  // Group labels over a year row, between the top rule and the rule under the header; heads
  // wrapped over three lines above a lone rule, one header row; heads on up to three lines beside
  // and under group labels over the rules under them, five lines in all, two header rows.
  for (const Case& c : {Case{"tables/grouped_header.pdf", 19, 11, 2},
                        Case{"tables/figures_45.pdf", 46, 7, 1},
                        Case{"tables/stacked_heads.pdf", 10, 7, 2}}) {
    SCOPED_TRACE(c.fixture);
    const model::DocumentNode table = only_table(c.fixture);
    const auto* kind = table.kind.get_if<model::NodeKind::Table>();
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->rows, c.rows);
    EXPECT_EQ(kind->cols, c.cols);
    const std::vector<bool> headers = header_rows(table);
    ASSERT_EQ(headers.size(), c.rows);
    for (std::size_t row = 0; row < headers.size(); ++row)
      EXPECT_EQ(headers[row], row < c.header_rows) << "row " << row;
  }
}

}  // namespace
}  // namespace kivo::api::document
