#include "json_objects.hpp"

#include "errors.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace zirivar {
namespace {

// The SAX receiver of nlohmann's parser: each value is made as the parser meets it and put into
// the innermost open container. A failed C API call stops the parse with the Python error set.
class ObjectBuilder {
 public:
  bool null() { return add(PyRef::borrow(Py_None)); }
  bool boolean(bool value) { return add(PyRef::borrow(value ? Py_True : Py_False)); }
  bool number_integer(std::int64_t value) { return add(PyRef::steal(PyLong_FromLongLong(value))); }
  bool number_unsigned(std::uint64_t value) {
    return add(PyRef::steal(PyLong_FromUnsignedLongLong(value)));
  }
  // Both this parser and float() round the decimal text correctly: the same double. Equal values
  // share one float, as equal short strings share one str: a tree of many alike elements (every
  // box of a column has its x and width) is made of far fewer objects.
  bool number_float(double value, const std::string&) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    if (auto found = floats_.find(bits); found != floats_.end()) {
      return add(PyRef::borrow(found->second.get()));
    }
    PyRef made = PyRef::steal(PyFloat_FromDouble(value));
    if (made && floats_.size() < kMostShared) {
      floats_.emplace(bits, PyRef::borrow(made.get()));
    }
    return add(std::move(made));
  }
  bool string(std::string& value) {
    if (value.size() > kLongestShared) {
      return add(text(value));
    }
    if (auto found = strings_.find(value); found != strings_.end()) {
      return add(PyRef::borrow(found->second.get()));
    }
    PyRef made = text(value);
    if (made && strings_.size() < kMostShared) {
      strings_.emplace(value, PyRef::borrow(made.get()));
    }
    return add(std::move(made));
  }
  bool binary(nlohmann::json::binary_t&) { return false; }  // not produced by the JSON reader

  bool start_object(std::size_t) { return open(PyRef::steal(PyDict_New()), true); }
  bool key(std::string& name) {
    auto found = keys_.find(name);
    if (found == keys_.end()) {
      PyRef made = text(name);
      if (!made) {
        return false;
      }
      found = keys_.emplace(name, std::move(made)).first;
    }
    pending_key_ = found->second.get();
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(PyRef::steal(PyList_New(0)), false); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    parse_failure_ = error.what();
    return false;
  }

  // The value of the text just parsed; the builder is then ready for the next text.
  PyRef take_root() {
    open_.clear();
    return std::move(root_);
  }
  const std::string& parse_failure() const { return parse_failure_; }

 private:
  struct OpenContainer {
    PyObject* container;  // borrowed: its parent (or the root) holds it
    bool is_object;
  };

  static PyRef text(const std::string& value) {
    return PyRef::steal(
        PyUnicode_DecodeUTF8(value.data(), static_cast<Py_ssize_t>(value.size()), "strict"));
  }

  bool add(PyRef value) {
    if (!value) {
      return false;
    }
    if (open_.empty()) {
      root_ = std::move(value);
      return true;
    }
    const OpenContainer& parent = open_.back();
    if (parent.is_object) {
      return PyDict_SetItem(parent.container, pending_key_, value.get()) == 0;
    }
    return PyList_Append(parent.container, value.get()) == 0;
  }

  bool open(PyRef container, bool is_object) {
    PyObject* raw = container.get();
    if (!add(std::move(container))) {
      return false;
    }
    open_.push_back({raw, is_object});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  // Values shared: strings up to this many bytes, and no more of each kind than this.
  static constexpr std::size_t kLongestShared = 24;
  static constexpr std::size_t kMostShared = 4096;

  PyRef root_;
  std::vector<OpenContainer> open_;
  PyObject* pending_key_ = nullptr;  // borrowed from keys_
  std::unordered_map<std::string, PyRef> keys_;
  std::unordered_map<std::string, PyRef> strings_;
  std::unordered_map<std::uint64_t, PyRef> floats_;
  std::string parse_failure_;
};

}  // namespace

struct JsonObjects::Builder : ObjectBuilder {};

JsonObjects::CollectorPause::CollectorPause() : was_enabled_(PyGC_Disable() != 0) {}

JsonObjects::CollectorPause::~CollectorPause() {
  if (was_enabled_) {
    PyGC_Enable();
  }
}

JsonObjects::JsonObjects() : builder_(std::make_unique<Builder>()) {}

JsonObjects::~JsonObjects() = default;

PyRef JsonObjects::parse(std::string_view text) {
  Builder& builder = *builder_;
  const bool parsed = nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
  if (!parsed) {
    if (PyErr_Occurred() != nullptr) {
      throw PythonErrorSet{};
    }
    throw value_error(builder.parse_failure().empty() ? std::string("invalid JSON text")
                                                      : builder.parse_failure());
  }
  return builder.take_root();
}

PyRef objects_from_json(std::string_view text) {
  JsonObjects objects;
  return objects.parse(text);
}

}  // namespace zirivar
