#pragma once
// Chunked<T>: a list that grows in fixed-size chunks and ends as one vector of exact size.
// A reader that collects millions of records in a std::vector holds the old and the new buffer
// at once each time the vector grows, and a shrink_to_fit afterwards copies it all once more; a
// DOCX of tiny paragraphs peaked there. Chunks never move what they hold, and take() moves the
// records into a vector reserved to their count, giving up each chunk as it is emptied.

#include <cstddef>
#include <utility>
#include <vector>

namespace kivo::model {

template <typename T>
class Chunked {
 public:
  static constexpr std::size_t kChunkSize = 4096;

  void push_back(T value) {
    if (chunks_.empty() || chunks_.back().size() == kChunkSize) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkSize);
    }
    chunks_.back().push_back(std::move(value));
    ++size_;
  }

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

  // Calls visit(record) for every record in the order pushed.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const std::vector<T>& chunk : chunks_) {
      for (const T& value : chunk)
        visit(value);
    }
  }

  // Every record in the order pushed, as one vector of exactly size() elements.
  [[nodiscard]] std::vector<T> take() && {
    std::vector<T> all;
    all.reserve(size_);
    for (std::vector<T>& chunk : chunks_) {
      for (T& value : chunk)
        all.push_back(std::move(value));
      std::vector<T>().swap(chunk);
    }
    chunks_.clear();
    size_ = 0;
    return all;
  }

 private:
  std::vector<std::vector<T>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace kivo::model
