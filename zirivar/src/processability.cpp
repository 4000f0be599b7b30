#include "classes.hpp"
#include "docstrings.hpp"

namespace zirivar {
namespace {

struct PyProcessability {
  PyObject_HEAD
};

PyType_Slot processability_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kProcessabilityClass)},
    {0, nullptr},
};

}  // namespace

PyObject* processability_class() {
  static PyObject* cell = nullptr;
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Processability", sizeof(PyProcessability), processability_slots);
  }
  return cell;
}

}  // namespace zirivar
