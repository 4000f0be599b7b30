#pragma once
// The memory of one MuPDF context: small blocks from free lists kept by the context's session.
//
// The interpreter builds an object for every operand it reads (each string and number of a TJ
// array is a block of its own) and frees it a moment later, millions of times over a long
// document; the general allocator spends some hundred instructions on each such block. Here a
// block of up to kMaxPooledBytes comes from a free list of its size class, carved from larger
// chunks; a larger block goes to the general allocator. Freed small blocks wait for a block of
// their class and go back to the system when the allocator is destroyed, so a document holds at
// most what its peak of small blocks, class by class, needed.

#include <array>
#include <cstddef>

#include <mupdf/fitz.h>

namespace kivo::formats::pdf::engine::detail {

class ContextAllocator {
 public:
  // Blocks of up to this many bytes come from the free lists.
  static constexpr std::size_t kMaxPooledBytes = 256;

  ContextAllocator() noexcept;
  ~ContextAllocator();
  ContextAllocator(const ContextAllocator&) = delete;
  ContextAllocator& operator=(const ContextAllocator&) = delete;

  // The functions to create one context with (fz_new_context); the allocator must outlive that
  // context, and serves one context at a time (it takes no lock).
  const fz_alloc_context* functions() const noexcept { return &functions_; }

  // A block of at least `size` bytes, aligned as the general allocator aligns; nullptr when the
  // system has no memory left.
  void* allocate(std::size_t size) noexcept;
  // `block` (from this allocator, or nullptr) resized to `size` bytes, keeping its contents up to
  // the smaller size; nullptr (and `block` kept) when the system has no memory left.
  void* reallocate(void* block, std::size_t size) noexcept;
  // Gives `block` (from this allocator, or nullptr) back.
  void release(void* block) noexcept;

 private:
  static constexpr std::size_t kStep = 16;
  static constexpr std::size_t kClasses = kMaxPooledBytes / kStep;
  static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

  struct FreeBlock {
    FreeBlock* next;
  };

  void* carve(std::size_t size_class) noexcept;

  std::array<FreeBlock*, kClasses> free_{};
  void* chunks_ = nullptr;  // the chunks carved so far, each linked to the one before
  unsigned char* cursor_ = nullptr;  // the unused rest of the newest chunk
  unsigned char* end_ = nullptr;
  fz_alloc_context functions_;
};

}  // namespace kivo::formats::pdf::engine::detail
