#pragma once
// Errors at the boundary between the interpreter and the library: the KivoError class, the pending
// error a member returns instead of raising, and the entry guard every interpreter callback runs in.

#include "py_ref.hpp"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <variant>

namespace zirivar {

// A failed operation before it reaches the interpreter: an exception class and one message.
// The exception object is made only when the guard raises it.
struct PendingError {
  PyObject* type = nullptr;  // borrowed: a class that lives for the whole process
  std::string message;
};

// Set when the interpreter already holds an exception (it failed inside a C API call).
struct PythonErrorSet {};

// An internal fault: a broken invariant inside the library, never a document problem.
class InternalFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process-wide KivoError class, created on first need; null with a Python error set on failure.
PyObject* kivo_error_type();
// The process-wide class of internal faults (derives directly from BaseException).
PyObject* fault_error_type();

PendingError kivo_error(std::string message);
PendingError type_error(std::string message);

// A member body's outcome: a new reference, a pending error, or an already-raised Python error.
using Outcome = std::variant<PyRef, PendingError, PythonErrorSet>;

// Raises a pending error into the interpreter.
void raise(const PendingError& error);
// Raises an internal fault as the module's fault exception.
void raise_fault(const char* message);

// Runs `body` for an interpreter callback that returns an object; null on failure with the error set.
template <typename Body>
PyObject* guard(Body&& body) noexcept {
  try {
    Outcome outcome = body();
    if (auto* value = std::get_if<PyRef>(&outcome)) {
      if (!*value && !PyErr_Occurred()) {
        raise_fault("member returned no value");
      }
      return value->release();
    }
    if (auto* pending = std::get_if<PendingError>(&outcome)) {
      raise(*pending);
    }
    return nullptr;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& fault) {
    raise_fault(fault.what());
  } catch (...) {
    raise_fault(nullptr);
  }
  return nullptr;
}

}  // namespace zirivar
