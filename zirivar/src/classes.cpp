#include "classes.hpp"

namespace zirivar {

PyObject* make_final_class(const char* qualified_name, int basic_size, std::span<PyType_Slot> slots) {
  // The spec's storage must outlive the type; each class calls this once, from its own static cell.
  PyType_Spec spec{qualified_name, basic_size, 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                   slots.data()};
  return PyType_FromSpec(&spec);
}

}  // namespace zirivar
