// The allocator of a MuPDF context: blocks of every size class and past them keep their bytes
// through resizing, freed blocks serve the next request of their class, and a context built on it
// reads a document.
#include "formats/pdf/engine/context_allocator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/pdf.h>
}

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr std::size_t kPooled = ContextAllocator::kMaxPooledBytes;

// The byte at `offset` of a block written with `start`: neighbouring bytes and blocks of other
// starts differ, so a byte copied to the wrong place or a block handed out twice shows.
unsigned char pattern_byte(unsigned char start, std::size_t offset) {
  constexpr std::size_t kStride = 7;
  return static_cast<unsigned char>(start + offset * kStride);
}

void write_pattern(void* block, std::size_t size, unsigned char start) {
  auto* bytes = static_cast<unsigned char*>(block);
  for (std::size_t offset = 0; offset < size; ++offset)
    bytes[offset] = pattern_byte(start, offset);
}

bool keeps_pattern(const void* block, std::size_t size, unsigned char start) {
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t offset = 0; offset < size; ++offset) {
    if (bytes[offset] != pattern_byte(start, offset))
      return false;
  }
  return true;
}

TEST(ContextAllocator, BlocksOfEverySizeAreAlignedAndApart) {
  ContextAllocator allocator;
  std::vector<std::pair<void*, std::size_t>> blocks;
  for (std::size_t size = 1; size <= kPooled + 40; ++size) {
    void* block = allocator.allocate(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
    write_pattern(block, size, static_cast<unsigned char>(size));
    blocks.emplace_back(block, size);
  }
  // Writing each block to its end touched no other block.
  for (const auto& [block, size] : blocks)
    EXPECT_TRUE(keeps_pattern(block, size, static_cast<unsigned char>(size))) << size;
  for (const auto& [block, size] : blocks)
    allocator.release(block);
}

TEST(ContextAllocator, ResizingKeepsTheContents) {
  struct Case {
    std::size_t from;
    std::size_t to;
  };
  const Case kCases[] = {
      {8, 12},                       // within its class
      {16, 17},                      // into the next class
      {40, 200},                     // several classes up
      {100, 30},                     // down: the block stays as it is
      {kPooled, kPooled + 1},        // from a free list to the general allocator
      {kPooled + 1, 5000},           // within the general allocator, up
      {5000, kPooled + 8},           // and down
      {3000, 64},                    // from the general allocator to a free list
      {kPooled + 1, kPooled},        // across the boundary, down
  };
  ContextAllocator allocator;
  for (const Case& c : kCases) {
    void* block = allocator.allocate(c.from);
    ASSERT_NE(block, nullptr);
    write_pattern(block, c.from, 3);
    void* resized = allocator.reallocate(block, c.to);
    ASSERT_NE(resized, nullptr) << c.from << " -> " << c.to;
    EXPECT_TRUE(keeps_pattern(resized, std::min(c.from, c.to), 3)) << c.from << " -> " << c.to;
    write_pattern(resized, c.to, 9);  // the whole new size is the caller's
    EXPECT_TRUE(keeps_pattern(resized, c.to, 9)) << c.from << " -> " << c.to;
    allocator.release(resized);
  }
  void* fresh = allocator.reallocate(nullptr, 24);  // no block yet: a new one
  ASSERT_NE(fresh, nullptr);
  write_pattern(fresh, 24, 1);
  allocator.release(fresh);
  allocator.release(nullptr);
}

TEST(ContextAllocator, FreedBlocksServeTheirClassAgain) {
  ContextAllocator allocator;
  void* small = allocator.allocate(20);   // the class of 17..32 bytes
  void* other = allocator.allocate(100);  // another class
  allocator.release(small);
  allocator.release(other);
  EXPECT_EQ(allocator.allocate(30), small);
  EXPECT_EQ(allocator.allocate(97), other);
  EXPECT_NE(allocator.allocate(20), small);  // taken: a new block
}

TEST(ContextAllocator, ContextReadsADocument) {
  const std::string content = "BT /F1 12 Tf 20 100 Td [(Hel) -20 (lo)] TJ ET";
  const std::string pdf =
      "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
      "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
      "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]/Contents 4 0 R"
      "/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>>>endobj\n"
      "4 0 obj<</Length " +
      std::to_string(content.size()) + ">>stream\n" + content +
      "\nendstream\nendobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
  ContextAllocator allocator;
  fz_context* ctx = fz_new_context(allocator.functions(), nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
  pdf_document* doc = nullptr;
  fz_stext_page* page = nullptr;
  bool failed = false;
  fz_var(doc);
  fz_var(page);
  fz_var(failed);
  fz_try(ctx) {
    fz_stream* stream =
        fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    fz_try(ctx) {
      doc = pdf_open_document_with_stream(ctx, stream);
    }
    fz_always(ctx) {
      fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx) {
      fz_rethrow(ctx);
    }
    page = fz_new_stext_page_from_page_number(ctx, &doc->super, 0, nullptr);
  }
  fz_catch(ctx) {
    failed = true;
  }
  ASSERT_FALSE(failed);
  std::string text;
  for (fz_stext_block* block = page->first_block; block != nullptr; block = block->next) {
    for (fz_stext_line* line = block->u.t.first_line; line != nullptr; line = line->next) {
      for (fz_stext_char* ch = line->first_char; ch != nullptr; ch = ch->next)
        text.push_back(static_cast<char>(ch->c));
    }
  }
  fz_drop_stext_page(ctx, page);
  pdf_drop_document(ctx, doc);
  fz_drop_context(ctx);
  EXPECT_EQ(text, "Hello");
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
