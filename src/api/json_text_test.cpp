// A document's JSON text (written element by element) equals the dump of its JSON tree, on
// documents of every format.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/document.hpp"
#include "model/test_files.hpp"

namespace kivo::api::document {
namespace {

using kivo::testing::read_fixture;

TEST(DocumentJsonText, EqualsTheDumpOfTheTree) {
  for (const char* fixture :
       {"tables/straddling_text.pdf", "tables/spanned_title.pdf", "tables/continued.pdf",
        "structure/untagged_report.pdf", "tagged/report.pdf", "pdf/two_column.pdf",
        "api/three_pages.pdf", "docx/reader_structure.docx", "docx/reader_features.docx",
        "xlsx/structure.xlsx", "xlsx/formatted.xlsx"}) {
    SCOPED_TRACE(fixture);
    auto opened = Document::open_bytes(read_fixture(fixture), std::nullopt);
    ASSERT_TRUE(opened.ok());
    auto tree = opened.value().to_json();
    auto text = opened.value().to_json_text();
    ASSERT_TRUE(tree.ok());
    ASSERT_TRUE(text.ok());
    ASSERT_FALSE(tree.value()["elements"].empty());
    EXPECT_FALSE(text.value()->failure.has_value());
    EXPECT_EQ(text.value()->text, tree.value().dump());
  }
}

}  // namespace
}  // namespace kivo::api::document
