#pragma once
// A PDF object copied out of the reading library: a plain value tree whose indirect references
// stay unresolved (Reference kind with object and generation numbers). Load a referenced object
// with Document::load. Copies are independent of the document and safe to share across threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::formats::pdf::engine {

// An indirect reference: object number and generation number ("12 0 R").
struct Ref {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;
  friend bool operator==(const Ref&, const Ref&) = default;
};

// Shown as the library shows a reference: "12 0 R".
std::string to_string(Ref ref);

enum class ObjectKind : std::uint8_t {
  Null,
  Boolean,
  Integer,
  Real,
  Name,
  String,
  Array,
  Dictionary,
  Stream,
  Reference
};

class Object {
 public:
  Object() = default;
  static Object null() { return Object(); }
  static Object boolean(bool value);
  static Object integer(std::int64_t value);
  static Object real(double value);
  static Object name(std::string value);
  static Object string(std::string raw_bytes);
  static Object array(std::vector<Object> items);
  static Object dictionary(std::vector<std::string> keys, std::vector<Object> values);
  // A stream: its dictionary plus the reference of the stream object (streams are indirect).
  static Object stream(std::vector<std::string> keys, std::vector<Object> values, Ref self);
  static Object reference(Ref ref);

  ObjectKind kind() const { return kind_; }
  bool is_null() const { return kind_ == ObjectKind::Null; }
  bool is_bool() const { return kind_ == ObjectKind::Boolean; }
  bool is_int() const { return kind_ == ObjectKind::Integer; }
  bool is_real() const { return kind_ == ObjectKind::Real; }
  bool is_number() const { return is_int() || is_real(); }
  bool is_name() const { return kind_ == ObjectKind::Name; }
  bool is_string() const { return kind_ == ObjectKind::String; }
  bool is_array() const { return kind_ == ObjectKind::Array; }
  bool is_dict() const { return kind_ == ObjectKind::Dictionary; }
  bool is_stream() const { return kind_ == ObjectKind::Stream; }
  // A dictionary, or a stream's dictionary.
  bool has_dict() const { return is_dict() || is_stream(); }
  bool is_ref() const { return kind_ == ObjectKind::Reference; }

  bool as_bool() const { return boolean_; }         // false unless Boolean
  std::int64_t as_int() const { return integer_; }  // 0 unless Integer
  // Integer or Real as a double; nullopt otherwise.
  std::optional<double> as_number() const;
  // Name bytes without the slash, or raw string bytes; "" for other kinds.
  const std::string& text() const { return text_; }
  // The reference (Reference kind) or the stream's own reference (Stream kind).
  Ref ref() const { return ref_; }

  // Array items, or empty.
  const std::vector<Object>& items() const { return items_; }
  // Dictionary (or stream dictionary) keys and values, in file order.
  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<Object>& values() const { return items_; }
  // Exact-byte key lookup in a dictionary or stream dictionary; nullptr when absent. The result
  // points into this object, so a temporary cannot be asked (it would dangle).
  const Object* get(std::string_view key) const&;
  const Object* get(std::string_view key) const&& = delete;
  // The name value of a key, or "" when absent or not a name; a view into this object.
  std::string_view get_name(std::string_view key) const&;
  std::string_view get_name(std::string_view key) const&& = delete;

  std::size_t size() const { return items_.size(); }

 private:
  ObjectKind kind_ = ObjectKind::Null;
  bool boolean_ = false;
  std::int64_t integer_ = 0;
  double real_ = 0.0;
  std::string text_;
  Ref ref_;
  std::vector<std::string> keys_;
  std::vector<Object> items_;  // array items, or dictionary values parallel to keys_
};

}  // namespace kivo::formats::pdf::engine
