#pragma once
// Conversions between Python objects and library values. Each function either returns its result or
// throws PendingError / PythonErrorSet (see errors.hpp); the interpreter lock must be held.

#include "errors.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zirivar {

// ---- arguments ----

// A str (or subclass) as UTF-8; another type raises TypeError "argument '<name>': ...".
std::string utf8_arg(PyObject* object, const char* name);
// A str path as the file system's bytes (the interpreter's file-system encoding, so names that
// are not valid UTF-8, as os.listdir returns them, round-trip). An embedded NUL is a ValueError,
// as for open().
std::string path_arg(PyObject* object, const char* name);
// bytes, bytearray, any other object exposing a buffer (read as its bytes in C order, whatever its
// shape or strides), or a sequence of integers 0..255, copied into a new vector. Anything else,
// and a sequence item that is not a byte value, raises TypeError.
std::vector<std::byte> bytes_arg(PyObject* object, const char* name);
// An integer (index protocol, bool included) as an unsigned 64-bit value, or nullopt when it is
// negative or does not fit: a page number that no document has.
std::optional<uint64_t> page_number_arg(PyObject* object, const char* name);

// ---- results ----

PyRef py_str(std::string_view text);
PyRef py_optional_str(const std::optional<std::string>& text);
PyRef py_int(uint64_t value);
PyRef py_float(float value);
PyRef py_bool(bool value);
PyRef py_bytes(const void* data, size_t size);
PyRef py_none();

// Builds a dict whose keys keep insertion order.
class DictBuilder {
 public:
  DictBuilder();
  DictBuilder& set(const char* key, PyRef value);
  PyRef done() { return std::move(dict_); }

 private:
  PyRef dict_;
};

// Builds a list with one append per element.
class ListBuilder {
 public:
  ListBuilder();
  ListBuilder& append(PyRef value);
  PyRef done() { return std::move(list_); }

 private:
  PyRef list_;
};

// A list made of one converted element per item of `items`.
template <typename Items, typename Convert>
PyRef list_of(const Items& items, Convert&& convert) {
  ListBuilder list;
  for (const auto& item : items) {
    list.append(convert(item));
  }
  return list.done();
}

}  // namespace zirivar
