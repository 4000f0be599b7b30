#pragma once
// Errors at the boundary between the interpreter and the library: the KivoError class, the pending
// error a member raises, and the entry guard every interpreter callback runs in.
//
// Inside this folder, failures travel as C++ exceptions of the two types below; the guard turns
// them into Python exceptions. Nothing else in the library throws.

#include "py_ref.hpp"

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace zirivar {

// A failed operation before it reaches the interpreter: an exception class and one message.
// The exception object is made only when the guard raises it.
struct PendingError {
  PyObject* type = nullptr;  // borrowed: a class that lives for the whole process
  std::string message;
};

// Thrown when the interpreter already holds an exception (a C API call failed).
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
PendingError value_error(std::string message);

// Returns a new reference, or throws PythonErrorSet when the C API call that made it failed.
inline PyRef check(PyObject* new_reference) {
  if (new_reference == nullptr) {
    throw PythonErrorSet{};
  }
  return PyRef::steal(new_reference);
}
// Throws PythonErrorSet when a C API status is negative.
inline void check_status(int status) {
  if (status < 0) {
    throw PythonErrorSet{};
  }
}

// Raises a pending error into the interpreter.
void raise(const PendingError& error);
// Raises an internal fault as the module's fault exception.
void raise_fault(const char* message);

// Runs `body` (returning a PyRef) for an interpreter callback; null with the error set on failure.
template <typename Body>
PyObject* guard(Body&& body) noexcept {
  try {
    PyRef value = body();
    if (!value && !PyErr_Occurred()) {
      raise_fault("member returned no value");
    }
    return value.release();
  } catch (const PendingError& error) {
    raise(error);
  } catch (const PythonErrorSet&) {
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
