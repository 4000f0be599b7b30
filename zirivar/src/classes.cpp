#include "classes.hpp"

namespace zirivar {

PyObject* make_final_class(const char* qualified_name, int basic_size,
                           std::span<PyType_Slot> slots) {
  // The type keeps pointers into the slot table, which the callers hold in static storage.
  PyType_Spec spec{qualified_name, basic_size, 0,
                   Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots.data()};
  return PyType_FromSpec(&spec);
}

}  // namespace zirivar
