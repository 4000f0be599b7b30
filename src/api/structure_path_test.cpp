// The structure engine run by a document that has not decoded yet (fed each page as the reader
// finishes it, taking the per-character boxes, so the decode cache keeps the text without them)
// gives what it gives over the decoded primitives as they are.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/document.hpp"

namespace kivo::api::document {
namespace {

std::vector<std::byte> read_fixture(const std::string& relative) {
  std::ifstream in(std::string(KIVO_FIXTURES_DIR) + "/" + relative, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* begin = reinterpret_cast<const std::byte*>(text.data());
  return {begin, begin + text.size()};
}

std::size_t texts_with_char_positions(const model::DecodeResult& decoded) {
  std::size_t count = 0;
  for (const model::Primitive& primitive : decoded.primitives) {
    const model::PrimitiveKind::Text* text = primitive.text();
    count += text != nullptr && text->char_positions ? 1 : 0;
  }
  return count;
}

TEST(StructurePath, StructuringFirstEqualsDecodingFirst) {
  for (const char* fixture :
       {"tables/straddling_text.pdf", "tables/ruled_4x4.pdf", "tables/ruleless.pdf",
        "tables/spanned_title.pdf", "tables/continued.pdf", "tables/next_page_table.pdf",
        "tables/backgrounds.pdf", "tables/horizontal_rules.pdf", "tables/two_column_prose.pdf",
        "structure/untagged_report.pdf", "pdf/two_column.pdf", "pdf/tagged.pdf",
        "tagged/report.pdf", "tagged/section_end.pdf"}) {
    SCOPED_TRACE(fixture);
    auto structuring_first = Document::open_bytes(read_fixture(fixture), std::nullopt);
    auto decoding_first = Document::open_bytes(read_fixture(fixture), std::nullopt);
    ASSERT_TRUE(structuring_first.ok());
    ASSERT_TRUE(decoding_first.ok());
    const DocumentInner& slim = structuring_first.value().inner();
    const DocumentInner& full = decoding_first.value().inner();

    ASSERT_TRUE(full.decode().ok());
    const auto* from_full = full.structure().value();
    const auto* from_slim = slim.structure().value();

    // Both paths ran: the decode cache keeps the boxes only when decoding came first.
    EXPECT_GT(texts_with_char_positions(*full.decoded_if_ready()), 0u);
    EXPECT_EQ(texts_with_char_positions(*slim.decoded_if_ready()), 0u);
    EXPECT_EQ(from_slim->root, from_full->root);
    EXPECT_EQ(from_slim->artifacts, from_full->artifacts);
    EXPECT_EQ(from_slim->warnings, from_full->warnings);
    EXPECT_EQ(from_slim->heuristic_pages, from_full->heuristic_pages);
    EXPECT_EQ(slim.json_text().value()->text, full.json_text().value()->text);
    EXPECT_FALSE(from_slim->root.children.empty());
  }
}

TEST(StructurePath, TheStraddlingCellNeedsTheCharacterBoxes) {
  // Without its characters' boxes the straddling text lands in another cell: the comparison above
  // would see boxes that did not reach the engine.
  auto opened = Document::open_bytes(read_fixture("tables/straddling_text.pdf"), std::nullopt);
  ASSERT_TRUE(opened.ok());
  const model::DecodeResult decoded = *opened.value().inner().decode().value();
  model::DecodeResult stripped = decoded;
  for (model::Primitive& primitive : stripped.primitives) {
    if (model::PrimitiveKind::Text* text = primitive.text())
      text->char_positions.reset();
  }
  EXPECT_GT(texts_with_char_positions(decoded), 0u);
  EXPECT_NE(run_structure_engine(stripped).root, run_structure_engine(decoded).root);
}

}  // namespace
}  // namespace kivo::api::document
