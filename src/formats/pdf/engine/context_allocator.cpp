/*
 * Serves the allocations of one MuPDF context. Requests of up to kMaxPooledBytes are rounded up to
 * a multiple of kStep and taken from that size class's free list, or carved from 64 KiB chunks;
 * larger ones go to malloc. Every block has the same 16-byte header holding its capacity, and that
 * capacity alone tells release and reallocate which path the block came from. Freed small blocks
 * are pushed onto their class's list, and the chunks go back to the system only in the destructor.
 */
#include "formats/pdf/engine/context_allocator.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Every block starts with a header of one alignment unit holding its capacity in bytes: at most
// kMaxPooledBytes for a block of a free list, more for one of the general allocator.
constexpr std::size_t kHeaderBytes = 16;
// Chunks come from malloc, and the header and every class capacity are multiples of 16, so every
// block keeps malloc's alignment.
static_assert(kHeaderBytes >= sizeof(std::size_t) && kHeaderBytes % alignof(std::max_align_t) == 0);

std::size_t& capacity_of(void* block) noexcept {
  // Valid only for a block from allocate, reallocate or carve, all of which write this header.
  return *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(block) - kHeaderBytes);
}

void* after_header(void* start, std::size_t capacity) noexcept {
  *static_cast<std::size_t*>(start) = capacity;
  return static_cast<unsigned char*>(start) + kHeaderBytes;
}

void* allocate_fn(void* user, std::size_t size) {
  return static_cast<ContextAllocator*>(user)->allocate(size);
}

void* reallocate_fn(void* user, void* block, std::size_t size) {
  return static_cast<ContextAllocator*>(user)->reallocate(block, size);
}

void release_fn(void* user, void* block) {
  static_cast<ContextAllocator*>(user)->release(block);
}

}  // namespace

ContextAllocator::ContextAllocator() noexcept
    : functions_{this, allocate_fn, reallocate_fn, release_fn} {}

ContextAllocator::~ContextAllocator() {
  while (chunks_ != nullptr) {
    // The first pointer-sized bytes of each chunk link to the chunk taken before it, as carve
    // stores them.
    void* before = *static_cast<void**>(chunks_);
    std::free(chunks_);
    chunks_ = before;
  }
}

void* ContextAllocator::carve(std::size_t size_class) noexcept {
  const std::size_t capacity = (size_class + 1) * kStep;
  // True at the start, while cursor_ and end_ are null; the unused rest of the old chunk is then
  // abandoned.
  if (static_cast<std::size_t>(end_ - cursor_) < kHeaderBytes + capacity) {
    void* chunk = std::malloc(kChunkBytes);
    if (chunk == nullptr)
      return nullptr;
    *static_cast<void**>(chunk) = chunks_;
    chunks_ = chunk;
    // The first kHeaderBytes of the chunk hold the link to the previous chunk, so carving starts
    // one header in.
    cursor_ = static_cast<unsigned char*>(chunk) + kHeaderBytes;
    end_ = static_cast<unsigned char*>(chunk) + kChunkBytes;
  }
  void* block = after_header(cursor_, capacity);
  cursor_ += kHeaderBytes + capacity;
  return block;
}

void* ContextAllocator::allocate(std::size_t size) noexcept {
  if (size == 0)
    size = 1;
  if (size <= kMaxPooledBytes) {
    // Example: 20 bytes gives class 1 (capacity 32), and 256 gives class 15.
    const std::size_t size_class = (size - 1) / kStep;
    if (FreeBlock* block = free_[size_class]; block != nullptr) {
      // A reused block keeps the header written when it was carved, so its capacity still matches
      // this class.
      free_[size_class] = block->next;
      return block;
    }
    return carve(size_class);
  }
  if (size > SIZE_MAX - kHeaderBytes)
    return nullptr;
  void* start = std::malloc(kHeaderBytes + size);
  return start != nullptr ? after_header(start, size) : nullptr;
}

void* ContextAllocator::reallocate(void* block, std::size_t size) noexcept {
  if (block == nullptr)
    return allocate(size);
  if (size == 0)
    size = 1;
  const std::size_t capacity = capacity_of(block);
  if (capacity > kMaxPooledBytes && size > kMaxPooledBytes) {
    if (size > SIZE_MAX - kHeaderBytes)
      return nullptr;
    void* start = std::realloc(static_cast<unsigned char*>(block) - kHeaderBytes,
                               kHeaderBytes + size);
    return start != nullptr ? after_header(start, size) : nullptr;
  }
  // A pooled block that fits is kept even when the request shrinks it; a large block shrunk to
  // pooled size moves into a pooled block instead.
  if (capacity <= kMaxPooledBytes && size <= capacity)
    return block;
  void* moved = allocate(size);
  if (moved == nullptr)
    return nullptr;
  // For a pooled block that grows, this copies its whole capacity, not just the bytes the caller
  // asked for.
  std::memcpy(moved, block, capacity < size ? capacity : size);
  release(block);
  return moved;
}

void ContextAllocator::release(void* block) noexcept {
  if (block == nullptr)
    return;
  const std::size_t capacity = capacity_of(block);
  if (capacity > kMaxPooledBytes) {
    std::free(static_cast<unsigned char*>(block) - kHeaderBytes);
    return;
  }
  // The inverse of allocate's class: capacity 32 gives class 1. From here on the block's first
  // bytes hold the free-list link.
  const std::size_t size_class = capacity / kStep - 1;
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_[size_class];
  free_[size_class] = freed;
}

}  // namespace kivo::formats::pdf::engine::detail
