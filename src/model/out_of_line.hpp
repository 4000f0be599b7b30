#pragma once
// OutOfLine<T>: an optional value kept on the heap, so that a record without it costs one pointer.
// For fields most records leave empty (a text run's language or per-character boxes, a node's
// attribute map, a block's link): a document holds millions of those records. It reads like
// std::optional; copies copy the value, and two holders are equal when both are empty or both hold
// equal values.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kivo::model {

template <typename T>
class OutOfLine {
 public:
  OutOfLine() = default;
  OutOfLine(std::nullopt_t) noexcept {}  // NOLINT: implicit, as std::optional
  OutOfLine(T value) : value_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit
  OutOfLine(std::optional<T> value)                                      // NOLINT: implicit
      : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
  OutOfLine(const OutOfLine& other)
      : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  OutOfLine(OutOfLine&&) noexcept = default;
  OutOfLine& operator=(const OutOfLine& other) {
    if (this != &other)
      value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  OutOfLine& operator=(OutOfLine&&) noexcept = default;
  OutOfLine& operator=(std::nullopt_t) noexcept {
    value_.reset();
    return *this;
  }
  ~OutOfLine() = default;

  [[nodiscard]] bool has_value() const noexcept { return value_ != nullptr; }
  explicit operator bool() const noexcept { return value_ != nullptr; }
  // The value; the holder must not be empty.
  const T& operator*() const noexcept { return *value_; }
  T& operator*() noexcept { return *value_; }
  const T* operator->() const noexcept { return value_.get(); }
  T* operator->() noexcept { return value_.get(); }
  // The value, or `fallback` when empty.
  template <typename U>
  [[nodiscard]] T value_or(U&& fallback) const {
    return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
  }

  // Replaces the value with one built from `args`.
  template <typename... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  // The value, a default one made first when there is none.
  T& emplace_if_absent() {
    if (!value_)
      value_ = std::make_unique<T>();
    return *value_;
  }
  void reset() noexcept { value_.reset(); }

  friend bool operator==(const OutOfLine& left, const OutOfLine& right) {
    if (!left.value_ || !right.value_)
      return left.value_ == right.value_;
    return *left.value_ == *right.value_;
  }
  friend bool operator==(const OutOfLine& holder, std::nullopt_t) noexcept {
    return holder.value_ == nullptr;
  }
  friend bool operator==(const OutOfLine& holder, const std::optional<T>& other) {
    return holder.value_ ? other.has_value() && *holder.value_ == *other : !other.has_value();
  }
  // True when the holder has a value equal to `value`, as std::optional compares.
  template <typename U>
  requires(!std::is_same_v<U, OutOfLine> && !std::is_same_v<U, std::nullopt_t> &&
           !std::is_same_v<U, std::optional<T>>) friend bool
  operator==(const OutOfLine& holder, const U& value) {
    return holder.value_ != nullptr && *holder.value_ == value;
  }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace kivo::model
