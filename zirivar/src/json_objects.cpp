#include "json_objects.hpp"

#include "errors.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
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
  // Both this parser and float() round the decimal text correctly: the same double.
  bool number_float(double value, const std::string&) {
    return add(PyRef::steal(PyFloat_FromDouble(value)));
  }
  bool string(std::string& value) { return add(text(value)); }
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

  PyRef take_root() { return std::move(root_); }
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

  PyRef root_;
  std::vector<OpenContainer> open_;
  PyObject* pending_key_ = nullptr;  // borrowed from keys_
  std::unordered_map<std::string, PyRef> keys_;
  std::string parse_failure_;
};

}  // namespace

PyRef objects_from_json(std::string_view text) {
  ObjectBuilder builder;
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

}  // namespace zirivar
