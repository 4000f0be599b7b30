#pragma once
// The bytes a document record owns: a vector handed in by the caller, or a buffer read from a file
// that is never zero-filled before the read writes it.

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace kivo::api::document {

class OwnedBytes {
 public:
  OwnedBytes() = default;
  // Keeps the caller's vector (its buffer is not copied).
  OwnedBytes(std::vector<std::byte> bytes)  // NOLINT(google-explicit-constructor): a vector is bytes
      : vector_(std::move(bytes)), size_(vector_.size()) {}
  // `size` bytes whose values are unset until written through data().
  static OwnedBytes for_overwrite(std::size_t size) {
    OwnedBytes out;
    out.buffer_ = std::make_unique_for_overwrite<std::byte[]>(size);
    out.size_ = size;
    return out;
  }

  std::byte* data() { return buffer_ ? buffer_.get() : vector_.data(); }
  const std::byte* data() const { return buffer_ ? buffer_.get() : vector_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Keeps the first `size` bytes (at most size()); the buffer stays as large as it was.
  void shrink_to(std::size_t size) { size_ = size < size_ ? size : size_; }
  // The same bytes followed by `more`, in a new buffer.
  void append(std::span<const std::byte> more) {
    std::vector<std::byte> joined;
    joined.reserve(size_ + more.size());
    joined.insert(joined.end(), data(), data() + size_);
    joined.insert(joined.end(), more.begin(), more.end());
    *this = OwnedBytes(std::move(joined));
  }

  std::span<const std::byte> span() const { return {data(), size_}; }
  operator std::span<const std::byte>() const { return span(); }  // NOLINT: a view of the bytes

 private:
  std::vector<std::byte> vector_;
  std::unique_ptr<std::byte[]> buffer_;  // set when read from a file
  std::size_t size_ = 0;
};

}  // namespace kivo::api::document
