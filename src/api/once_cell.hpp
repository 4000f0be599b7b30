#pragma once
// A value computed on first use and then kept: the once-only cell behind a document's caches.

#include <atomic>
#include <memory>
#include <mutex>

namespace kivo::api {

// Filled at most once; reads of a filled cell take no lock. The computation runs outside the lock:
// when two callers race, both compute, the first store wins and the other value is dropped.
template <typename T>
class OnceCell {
 public:
  // The stored value, or null while empty.
  const T* get() const { return value_.load(std::memory_order_acquire); }

  // Stores `value` unless the cell is already filled; returns what the cell holds afterwards.
  const T& set_if_empty(T value) {
    std::lock_guard lock(store_mutex_);
    if (!storage_) {
      storage_ = std::make_unique<const T>(std::move(value));
      value_.store(storage_.get(), std::memory_order_release);
    }
    return *storage_;
  }

 private:
  std::atomic<const T*> value_{nullptr};
  std::mutex store_mutex_;
  std::unique_ptr<const T> storage_;
};

}  // namespace kivo::api
