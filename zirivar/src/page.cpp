#include "classes.hpp"
#include "docstrings.hpp"

namespace zirivar {
namespace {

struct PyPage {
  PyObject_HEAD
};

PyType_Slot page_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kPageClass)},
    {0, nullptr},
};

}  // namespace

PyObject* page_class() {
  static PyObject* cell = nullptr;
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Page", sizeof(PyPage), page_slots);
  }
  return cell;
}

}  // namespace zirivar
