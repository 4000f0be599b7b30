// The zirivar extension module: multi-phase initialisation and the module function that adds the
// version, the exception class and the three classes.

#include "classes.hpp"
#include "errors.hpp"

#include "api/version.hpp"

#include <string>

namespace zirivar {
namespace {

// Adds a borrowed class object to the module under `name`; false with a Python error set on failure.
bool add_object(PyObject* module, const char* name, PyObject* object) {
  if (object == nullptr) {
    return false;
  }
  Py_INCREF(object);
  if (PyModule_AddObject(module, name, object) < 0) {
    Py_DECREF(object);
    return false;
  }
  return true;
}

// Fills the module; the attributes are added in a fixed order and the first failure ends it.
PyRef kivodoc(PyObject* module) {
  check_status(
      PyModule_AddStringConstant(module, "__version__", std::string(kivo::api::kVersion).c_str()));
  PyObject* kivo_error = kivo_error_type();
  if (kivo_error == nullptr) {
    throw InternalFault("Failed to initialize new exception type.");
  }
  if (!add_object(module, "KivoError", kivo_error) ||
      !add_object(module, "Document", document_class()) ||
      !add_object(module, "Page", page_class()) ||
      !add_object(module, "Processability", processability_class())) {
    throw PythonErrorSet{};
  }
  return PyRef::borrow(Py_None);
}

int exec_module(PyObject* module) {
  PyObject* done = guard([module]() -> PyRef {
    if (module == nullptr) {
      throw PythonErrorSet{};
    }
    if (!PyModule_Check(module)) {
      throw type_error("expected a module object");
    }
    return kivodoc(module);
  });
  if (done == nullptr) {
    return -1;
  }
  Py_DECREF(done);
  return 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec_module)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "zirivar", "", 0, nullptr, module_slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace zirivar

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_zirivar() {
  return PyModuleDef_Init(&zirivar::module_def);
}
