#pragma once
// Result type of the PDF engine layer: a value or the reading library's error text.
//
// The engine is independent of the document model so that it can be used and tested on its own;
// callers turn an EngineError into their own error or warning values.

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace kivo::formats::pdf::engine {

// A failure reported by the engine: the library's (or the engine's) own English message.
struct EngineError {
  std::string message;
  // What the library reported before the error (each text once, at most 16), where kept.
  std::vector<std::string> library_messages = {};
};

// Holds a T or an EngineError. Accessing the wrong alternative is a programming error (asserts).
template <typename T>
class Outcome {
 public:
  Outcome(T value)
      : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Outcome(EngineError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }

  const EngineError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, EngineError> state_;
};

}  // namespace kivo::formats::pdf::engine
