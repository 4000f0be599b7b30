#pragma once
// TaggedUnion: the common base of the model's tagged unions (HintKind, PrimitiveKind, NodeKind, ...).
// A thin wrapper over std::variant whose alternatives are the payload records; it converts
// implicitly from exactly one of those records, so `HintKind kind = hint_kind::Heading{2};` works.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace kivo::model {

template <class... Alternatives>
class TaggedUnion {
 public:
  using Variant = std::variant<Alternatives...>;

  // The first alternative, value-initialised.
  TaggedUnion() = default;

  // Builds the union from one of its alternatives (exact type only; no other conversions).
  template <class T>
  requires(std::is_same_v<std::remove_cvref_t<T>, Alternatives> || ...) TaggedUnion(T&& alternative)
      : value_(std::forward<T>(alternative)) {}  // NOLINT: implicit by design

  // True when the union holds alternative T.
  template <class T>
  [[nodiscard]] bool is() const noexcept {
    return std::holds_alternative<T>(value_);
  }

  // The payload when the union holds T, else nullptr.
  template <class T>
  [[nodiscard]] const T* get_if() const noexcept {
    return std::get_if<T>(&value_);
  }
  template <class T>
  [[nodiscard]] T* get_if() noexcept {
    return std::get_if<T>(&value_);
  }

  // The variant index: the alternative's position in the declared order.
  [[nodiscard]] std::size_t index() const noexcept { return value_.index(); }

  [[nodiscard]] const Variant& variant() const noexcept { return value_; }
  [[nodiscard]] Variant& variant() noexcept { return value_; }

  // std::visit over the payload.
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), value_);
  }
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) {
    return std::visit(std::forward<Visitor>(visitor), value_);
  }

  // Same alternative and equal payloads (payload records compare field by field).
  bool operator==(const TaggedUnion&) const = default;

 private:
  Variant value_{};
};

// Builds an overload set from lambdas for visit().
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace kivo::model
