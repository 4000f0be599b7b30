#pragma once
// The module's classes. Each is created once per process on first need and then shared; the
// functions return a borrowed reference, or null with a Python error set.

#include "py_ref.hpp"

#include <span>

namespace zirivar {

PyObject* document_class();
PyObject* page_class();
PyObject* processability_class();

// Creates a final class (no subclassing, no Python constructor, no __dict__) named "zirivar.<name>".
// `slots` must end with a {0, nullptr} entry and outlive the process (static storage).
PyObject* make_final_class(const char* qualified_name, int basic_size,
                           std::span<PyType_Slot> slots);

}  // namespace zirivar
