#include "errors.hpp"

#include <cstdio>
#include <cstdlib>

namespace zirivar {
namespace {

constexpr const char* kGenericFault = "internal fault in zirivar";

// Class objects live for the whole process; the interpreter lock serialises their creation, and no
// Python code runs between the check and the store.
PyObject* make_once(PyObject*& cell, const char* qualified_name, PyObject* base) {
  if (cell == nullptr) {
    cell = PyErr_NewException(qualified_name, base, nullptr);
  }
  return cell;
}

[[noreturn]] void abort_at_boundary() {
  std::fputs("uncaught panic at ffi boundary\n", stderr);
  std::abort();
}

}  // namespace

PyObject* kivo_error_type() {
  static PyObject* cell = nullptr;
  return make_once(cell, "zirivar.KivoError", PyExc_Exception);
}

PyObject* fault_error_type() {
  static PyObject* cell = nullptr;
  return make_once(cell, "zirivar.InternalFault", PyExc_BaseException);
}

PendingError kivo_error(std::string message) {
  PyObject* type = kivo_error_type();
  if (type == nullptr) {
    throw InternalFault("Failed to initialize new exception type.");
  }
  return PendingError{type, std::move(message)};
}

PendingError type_error(std::string message) {
  return PendingError{PyExc_TypeError, std::move(message)};
}

PendingError value_error(std::string message) {
  return PendingError{PyExc_ValueError, std::move(message)};
}

void raise(const PendingError& error) {
  try {
    // Replacement characters for any invalid UTF-8 (a message may quote a file name's bytes).
    PyRef text = PyRef::steal(PyUnicode_DecodeUTF8(
        error.message.data(), static_cast<Py_ssize_t>(error.message.size()), "replace"));
    if (!text) {
      return;
    }
    PyErr_SetObject(error.type, text.get());
  } catch (...) {
    abort_at_boundary();
  }
}

void raise_fault(const char* message) {
  try {
    PyObject* type = fault_error_type();
    if (type == nullptr) {
      return;
    }
    PyErr_SetString(type, message != nullptr && *message != '\0' ? message : kGenericFault);
  } catch (...) {
    abort_at_boundary();
  }
}

}  // namespace zirivar
