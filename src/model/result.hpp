#pragma once
// Result<T>: a T or a DazError. The library returns fatal problems this way instead of throwing.
//
//   Result<DocumentMetadata> r = decoder.metadata(bytes);
//   if (!r) return r.error();          // propagate: DazError converts to any Result<U>
//   use(r.value());  use(r->page_count);
//
// Accessing value() of an error (or error() of a value) is a programming error (asserted).

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

#include "model/daz_error.hpp"

namespace kivo {

template <class T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cv_t<T>, DazError>, "Result<DazError> is ambiguous");
  static_assert(!std::is_reference_v<T>, "Result holds values");

 public:
  using value_type = T;

  // A successful result holding `value` (any type T can be built from).
  template <class U = T>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, DazError> &&
           !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT: implicit by design

  // A failed result.
  Result(DazError error)
      : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] T& value() & {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  [[nodiscard]] const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  [[nodiscard]] T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&state_));
  }

  // The value, or `fallback` when this is an error.
  template <class U>
  [[nodiscard]] T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  [[nodiscard]] T value_or(U&& fallback) && {
    return ok() ? std::move(*this).value() : static_cast<T>(std::forward<U>(fallback));
  }

  [[nodiscard]] const DazError& error() const& {
    assert(!ok());
    return *std::get_if<1>(&state_);
  }
  [[nodiscard]] DazError&& error() && {
    assert(!ok());
    return std::move(*std::get_if<1>(&state_));
  }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, DazError> state_{};
};

// Result of an operation without a value: success, or a DazError.
template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  Result() = default;
  Result(DazError error) : error_(std::move(error)), failed_(true) {}  // NOLINT: implicit by design

  [[nodiscard]] bool ok() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] const DazError& error() const& {
    assert(failed_);
    return error_;
  }
  [[nodiscard]] DazError&& error() && {
    assert(failed_);
    return std::move(error_);
  }

 private:
  DazError error_{};
  bool failed_ = false;
};

}  // namespace kivo
