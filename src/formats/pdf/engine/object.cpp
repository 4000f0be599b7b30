/*
 * Each factory starts from a default Null object and sets only its kind and the one field that
 * kind reads, so the other fields keep their zero or empty values. Dictionaries and streams keep
 * keys and values in two parallel vectors. The lookups build on one another: get_name calls get,
 * and get answers only for a dictionary or a stream.
 */
#include "formats/pdf/engine/object.hpp"

namespace kivo::formats::pdf::engine {

std::string to_string(Ref ref) {
  return std::to_string(ref.num) + " " + std::to_string(ref.gen) + " R";
}

Object Object::boolean(bool value) {
  Object o;
  o.kind_ = ObjectKind::Boolean;
  o.boolean_ = value;
  return o;
}

Object Object::integer(std::int64_t value) {
  Object o;
  o.kind_ = ObjectKind::Integer;
  o.integer_ = value;
  return o;
}

Object Object::real(double value) {
  Object o;
  o.kind_ = ObjectKind::Real;
  o.real_ = value;
  return o;
}

Object Object::name(std::string value) {
  Object o;
  o.kind_ = ObjectKind::Name;
  o.text_ = std::move(value);
  return o;
}

Object Object::string(std::string raw_bytes) {
  Object o;
  o.kind_ = ObjectKind::String;
  o.text_ = std::move(raw_bytes);
  return o;
}

Object Object::array(std::vector<Object> items) {
  Object o;
  o.kind_ = ObjectKind::Array;
  o.items_ = std::move(items);
  return o;
}

Object Object::dictionary(std::vector<std::string> keys, std::vector<Object> values) {
  Object o;
  o.kind_ = ObjectKind::Dictionary;
  o.keys_ = std::move(keys);
  o.items_ = std::move(values);
  // Keeps items_ parallel to keys_: three keys with two values gets a Null third value, and any
  // extra values are dropped.
  o.items_.resize(o.keys_.size());
  return o;
}

Object Object::stream(std::vector<std::string> keys, std::vector<Object> values, Ref self) {
  // Built on dictionary, so the same padding applies; only the kind and the stream's own reference
  // differ.
  Object o = dictionary(std::move(keys), std::move(values));
  o.kind_ = ObjectKind::Stream;
  o.ref_ = self;
  return o;
}

Object Object::reference(Ref ref) {
  Object o;
  o.kind_ = ObjectKind::Reference;
  o.ref_ = ref;
  return o;
}

std::optional<double> Object::as_number() const {
  if (kind_ == ObjectKind::Integer)
    return static_cast<double>(integer_);
  if (kind_ == ObjectKind::Real)
    return real_;
  return std::nullopt;
}

const Object* Object::get(std::string_view key) const& {
  if (!has_dict())
    return nullptr;
  // A linear scan in file order, so with duplicate keys the first one wins.
  for (std::size_t idx = 0; idx < keys_.size(); ++idx) {
    if (keys_[idx] == key)
      return &items_[idx];
  }
  return nullptr;
}

std::string_view Object::get_name(std::string_view key) const& {
  const Object* value = get(key);
  return value != nullptr && value->is_name() ? std::string_view(value->text())
                                              : std::string_view();
}

}  // namespace kivo::formats::pdf::engine
