#include "classes.hpp"
#include "docstrings.hpp"

namespace zirivar {
namespace {

struct PyDocument {
  PyObject_HEAD
};

PyType_Slot document_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kDocumentClass)},
    {0, nullptr},
};

}  // namespace

PyObject* document_class() {
  static PyObject* cell = nullptr;
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Document", sizeof(PyDocument), document_slots);
  }
  return cell;
}

}  // namespace zirivar
