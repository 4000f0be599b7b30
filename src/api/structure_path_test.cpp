// A document decodes and structures at once: the structure engine takes each page as the reader
// finishes it, with its per-character boxes, and the decode cache keeps the text without them.
// Both caches equal what the reader and the engine give when run one after the other, whichever
// query comes first (the images' own pass, which keeps the image bytes, does the same).

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "api/document.hpp"
#include "model/test_files.hpp"
#include "api/readers.hpp"

namespace kivo::api::document {
namespace {

using kivo::testing::read_fixture;

std::size_t texts_with_char_positions(const model::DecodeResult& decoded) {
  std::size_t count = 0;
  for (const model::Primitive& primitive : decoded.primitives) {
    const model::PrimitiveKind::Text* text = primitive.text();
    count += text != nullptr && text->char_positions ? 1 : 0;
  }
  return count;
}

model::DecodeResult without_char_positions(model::DecodeResult decoded) {
  for (model::Primitive& primitive : decoded.primitives) {
    if (model::PrimitiveKind::Text* text = primitive.text())
      text->char_positions.reset();
  }
  return decoded;
}

// The reader's decode result as it gives it, boxes and all.
model::DecodeResult read_whole(const std::string& fixture) {
  auto opened = Document::open_bytes(read_fixture(fixture), std::nullopt);
  EXPECT_TRUE(opened.ok());
  auto decoder = decoder_for(opened.value().format());
  EXPECT_TRUE(decoder.ok());
  auto decoded =
      decoder.value()->decode_borrowed_without_image_bytes(opened.value().inner().bytes());
  EXPECT_TRUE(decoded.ok());
  return std::move(decoded).value();
}

TEST(StructurePath, DecodingAndStructuringAtOnceEqualsOneAfterTheOther) {
  for (const char* fixture :
       {"tables/straddling_text.pdf", "tables/ruled_4x4.pdf", "tables/ruleless.pdf",
        "tables/spanned_title.pdf", "tables/continued.pdf", "tables/next_page_table.pdf",
        "tables/backgrounds.pdf", "tables/horizontal_rules.pdf", "tables/two_column_prose.pdf",
        "structure/untagged_report.pdf", "pdf/two_column.pdf", "pdf/tagged.pdf",
        "tagged/report.pdf", "tagged/section_end.pdf", "tagged/artifacts.pdf",
        "docx/reader_structure.docx", "xlsx/structure.xlsx"}) {
    SCOPED_TRACE(fixture);
    const model::DecodeResult whole = read_whole(fixture);
    const structure::engine::StructureResult expected = run_structure_engine(whole);
    ASSERT_FALSE(expected.root.children.empty());

    enum class First { Structure, Decode, Images };
    for (const First first : {First::Structure, First::Decode, First::Images}) {
      SCOPED_TRACE(static_cast<int>(first));
      auto opened = Document::open_bytes(read_fixture(fixture), std::nullopt);
      ASSERT_TRUE(opened.ok());
      const DocumentInner& inner = opened.value().inner();
      if (first == First::Decode) {
        ASSERT_TRUE(inner.decode().ok());
      }
      if (first == First::Images) {
        auto images = inner.images();
        ASSERT_TRUE(images.ok());
        EXPECT_EQ(images.value().size(), whole.images.size());
      }
      const auto* structured = inner.structure().value();
      EXPECT_EQ(structured->root, expected.root);
      EXPECT_EQ(structured->artifacts, expected.artifacts);
      EXPECT_EQ(structured->warnings, expected.warnings);
      EXPECT_EQ(structured->heuristic_pages, expected.heuristic_pages);
      const model::DecodeResult* kept = inner.decoded_if_ready();
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(texts_with_char_positions(*kept), 0u);
      EXPECT_EQ(*kept, without_char_positions(whole));
    }
  }
}

TEST(StructurePath, NoThreadFindsTheDecodeStoredBeforeItsStructure) {
  // The stored decode has no boxes: a query finding it without a structure structured the boxless
  // text, and stored that structure when it finished first (a table lost a column, 1 run in 25 of
  // eight threads). A thread watching for the decode finds the structure stored with it.
  const model::DecodeResult whole = read_whole("tables/straddling_text.pdf");
  const structure::engine::StructureResult expected = run_structure_engine(whole);
  for (int run = 0; run < 20; ++run) {
    auto opened = Document::open_bytes(read_fixture("tables/straddling_text.pdf"), std::nullopt);
    ASSERT_TRUE(opened.ok());
    const DocumentInner& inner = opened.value().inner();
    std::atomic<bool> done{false};
    std::thread querying([&] {
      EXPECT_TRUE(inner.structure().ok());
      done.store(true);
    });
    bool structured_with_decode = true;
    while (!done.load()) {
      if (inner.decoded_if_ready() != nullptr) {
        structured_with_decode = inner.structured_if_ready() != nullptr;
        break;
      }
    }
    querying.join();
    EXPECT_TRUE(structured_with_decode) << "run " << run;
    EXPECT_EQ(inner.structure().value()->root, expected.root) << "run " << run;
  }
}

TEST(StructurePath, TheStraddlingCellNeedsTheCharacterBoxes) {
  // Without its characters' boxes the straddling text lands in another cell: the comparison above
  // would see boxes that did not reach the engine.
  const model::DecodeResult whole = read_whole("tables/straddling_text.pdf");
  EXPECT_GT(texts_with_char_positions(whole), 0u);
  EXPECT_NE(run_structure_engine(without_char_positions(whole)).root,
            run_structure_engine(whole).root);
}

}  // namespace
}  // namespace kivo::api::document
