/*
 * Converts Python arguments into library values and library values into new Python objects,
 * reporting each failure by throwing. A wrong type or value becomes type_error or value_error with
 * a message starting "argument '<name>': ". A Python exception that is already set becomes
 * PythonErrorSet. bytes_arg tries bytes, then bytearray, then any buffer through a memoryview,
 * then a sequence of integers. The result builders pass every new object through check or
 * check_status from errors.hpp.
 */
#include "convert.hpp"

#include <algorithm>

namespace zirivar {
namespace {

// The initial capacity taken from a sequence's claimed length is capped: a lying __len__ (or
// range(2**62)) must not make us reserve memory it does not hold.
constexpr Py_ssize_t kMaxReservedBytes = 64 * 1024 * 1024;

std::string prefixed(const char* name, std::string_view detail) {
  return std::string("argument '") + name + "': " + std::string(detail);
}

// Any failure here is cleared and gives "object", so a message can always be built.
std::string type_name_of(PyObject* object) {
  PyRef name = PyRef::steal(
      PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__name__"));
  if (!name) {
    PyErr_Clear();
    return "object";
  }
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
  if (text == nullptr) {
    PyErr_Clear();
    return "object";
  }
  return std::string(text, static_cast<size_t>(size));
}

void copy_buffer_bytes(const char* data, Py_ssize_t size, std::vector<std::byte>& out) {
  out.assign(reinterpret_cast<const std::byte*>(data),
             reinterpret_cast<const std::byte*>(data) + size);
}

// Accepts anything with __index__; a value out of 0..255, or one too large for a long, is a
// TypeError, not a ValueError.
std::byte byte_item(PyObject* item, const char* name) {
  PyRef index = PyRef::steal(PyNumber_Index(item));
  if (!index) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      throw type_error(prefixed(
          name, "'" + type_name_of(item) + "' object cannot be interpreted as an integer"));
    }
    throw PythonErrorSet{};
  }
  int overflow = 0;
  long value = PyLong_AsLongAndOverflow(index.get(), &overflow);
  // -1 is also a legitimate result, so only a set error marks a failure.
  if (value == -1 && PyErr_Occurred()) {
    throw PythonErrorSet{};
  }
  if (overflow != 0 || value < 0 || value > 255) {
    throw type_error(
        prefixed(name, "a bytes-like object is required (an item is not a byte value 0..255)"));
  }
  return static_cast<std::byte>(value);
}

// Copies the bytes of an object that exposes a buffer (memoryview, array.array, mmap, NumPy arrays
// …) in C order, through a memoryview: multi-dimensional and strided buffers included. False when
// the object has no buffer.
bool buffer_bytes(PyObject* object, std::vector<std::byte>& out) {
  // A TypeError means the object has no buffer, so the caller moves on to the sequence protocol;
  // any other error propagates.
  PyRef view = PyRef::steal(PyMemoryView_FromObject(object));
  if (!view) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      return false;
    }
    throw PythonErrorSet{};
  }
  // tobytes copies the contents contiguously in C order, whatever the shape or strides.
  PyRef bytes = check(PyObject_CallMethod(view.get(), "tobytes", nullptr));
  char* data = nullptr;
  Py_ssize_t size = 0;
  check_status(PyBytes_AsStringAndSize(bytes.get(), &data, &size));
  copy_buffer_bytes(data, size, out);
  return true;
}

}  // namespace

std::string utf8_arg(PyObject* object, const char* name) {
  // PyUnicode_Check also accepts str subclasses.
  if (!PyUnicode_Check(object)) {
    throw type_error(
        prefixed(name, "'" + type_name_of(object) + "' object cannot be converted to 'str'"));
  }
  Py_ssize_t size = 0;
  // Fails for strings holding lone surrogates, with the Python error already set.
  const char* text = PyUnicode_AsUTF8AndSize(object, &size);
  if (text == nullptr) {
    throw PythonErrorSet{};
  }
  return std::string(text, static_cast<size_t>(size));
}

std::string path_arg(PyObject* object, const char* name) {
  if (!PyUnicode_Check(object)) {
    throw type_error(
        prefixed(name, "'" + type_name_of(object) + "' object cannot be converted to 'str'"));
  }
  // Encoding with the interpreter's file-system encoding and error handler, not plain UTF-8.
  PyRef encoded = check(PyUnicode_EncodeFSDefault(object));
  char* data = nullptr;
  Py_ssize_t size = 0;
  check_status(PyBytes_AsStringAndSize(encoded.get(), &data, &size));
  std::string path(data, static_cast<size_t>(size));
  // Checked after encoding: the C path APIs would silently cut the name at the first NUL.
  if (path.find('\0') != std::string::npos) {
    throw value_error(prefixed(name, "embedded null byte"));
  }
  return path;
}

std::vector<std::byte> bytes_arg(PyObject* object, const char* name) {
  std::vector<std::byte> out;
  if (PyBytes_Check(object)) {
    char* data = nullptr;
    Py_ssize_t size = 0;
    check_status(PyBytes_AsStringAndSize(object, &data, &size));
    copy_buffer_bytes(data, size, out);
    return out;
  }
  if (PyByteArray_Check(object)) {
    copy_buffer_bytes(PyByteArray_AsString(object), PyByteArray_Size(object), out);
    return out;
  }
  // A str is rejected before the buffer and sequence steps, with its own message.
  if (PyUnicode_Check(object)) {
    throw type_error(prefixed(name, "Can't extract `str` to `Vec`"));
  }
  if (buffer_bytes(object, out)) {
    return out;
  }
  if (!PySequence_Check(object)) {
    throw type_error(prefixed(
        name, "'" + type_name_of(object) + "' object does not support the sequence protocol"));
  }
  // The claimed length is only a capacity hint; a failing __len__ is cleared and treated as 0.
  Py_ssize_t claimed = PySequence_Size(object);
  if (claimed < 0) {
    PyErr_Clear();
    claimed = 0;
  }
  // At most 64 MiB is reserved up front; a longer sequence still grows the vector as its items
  // arrive.
  out.reserve(static_cast<size_t>(std::min(claimed, kMaxReservedBytes)));
  PyRef iterator = check(PyObject_GetIter(object));
  // PyIter_Next returns null both at the end and on error; PyErr_Occurred afterwards tells the two
  // apart.
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    out.push_back(byte_item(item.get(), name));
  }
  if (PyErr_Occurred()) {
    throw PythonErrorSet{};
  }
  return out;
}

std::optional<uint64_t> page_number_arg(PyObject* object, const char* name) {
  // bool passes the index protocol, so True means page 1.
  PyRef index = PyRef::steal(PyNumber_Index(object));
  if (!index) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      PyErr_Clear();
      throw type_error(prefixed(
          name, "'" + type_name_of(object) + "' object cannot be interpreted as an integer"));
    }
    throw PythonErrorSet{};
  }
  unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
  // -1 is also the value ULLONG_MAX, so only a set error marks a failure.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
    // PyLong_AsUnsignedLongLong raises OverflowError for negative values and for values wider than
    // 64 bits; both become nullopt.
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) {
      throw PythonErrorSet{};
    }
    PyErr_Clear();  // negative, or beyond 64 bits
    return std::nullopt;
  }
  return value;
}

PyRef py_str(std::string_view text) {
  // "replace" turns invalid UTF-8 into U+FFFD instead of raising.
  return check(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

PyRef py_optional_str(const std::optional<std::string>& text) {
  return text ? py_str(*text) : py_none();
}

PyRef py_int(uint64_t value) {
  return check(PyLong_FromUnsignedLongLong(value));
}

PyRef py_float(float value) {
  return check(PyFloat_FromDouble(static_cast<double>(value)));
}

PyRef py_bool(bool value) {
  return PyRef::borrow(value ? Py_True : Py_False);
}

PyRef py_bytes(const void* data, size_t size) {
  return check(
      PyBytes_FromStringAndSize(static_cast<const char*>(data), static_cast<Py_ssize_t>(size)));
}

PyRef py_none() {
  return PyRef::borrow(Py_None);
}

DictBuilder::DictBuilder() : dict_(check(PyDict_New())) {}

DictBuilder& DictBuilder::set(const char* key, PyRef value) {
  // PyDict_SetItemString does not steal `value`; the dict takes its own reference.
  check_status(PyDict_SetItemString(dict_.get(), key, value.get()));
  return *this;
}

ListBuilder::ListBuilder() : list_(check(PyList_New(0))) {}

ListBuilder& ListBuilder::append(PyRef value) {
  // PyList_Append does not steal `value`; the list takes its own reference.
  check_status(PyList_Append(list_.get(), value.get()));
  return *this;
}

}  // namespace zirivar
