#pragma once
// Python instances that hold one library value, created only by the module itself.

#include "errors.hpp"

#include <new>
#include <utility>

namespace zirivar {

template <typename T>
struct Instance {
  PyObject_HEAD T value;
};

// A new instance of `cls` (a class made with sizeof(Instance<T>)) holding `value`.
template <typename T>
PyRef wrap(PyObject* cls, T value) {
  auto* type = reinterpret_cast<PyTypeObject*>(cls);
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyRef object = check(alloc(type, 0));
  new (&reinterpret_cast<Instance<T>*>(object.get())->value) T(std::move(value));
  return object;
}

// The value held by an instance made by wrap<T>.
template <typename T>
const T& unwrap(PyObject* self) {
  return reinterpret_cast<Instance<T>*>(self)->value;
}

// tp_dealloc of a class whose instances hold a T.
template <typename T>
void dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  reinterpret_cast<Instance<T>*>(self)->value.~T();
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

// Adapters from plain C++ bodies to the interpreter's calling conventions, each run in the guard.
template <typename T, PyRef (*Body)(const T&)>
PyObject* method_noargs(PyObject* self, PyObject*) {
  return guard([self] { return Body(unwrap<T>(self)); });
}

template <typename T, PyRef (*Body)(const T&)>
PyObject* getter(PyObject* self, void*) {
  return guard([self] { return Body(unwrap<T>(self)); });
}

// One positional-or-keyword object argument named `Name`.
template <typename T, PyRef (*Body)(const T&, PyObject*), const char* Name, const char* Format>
PyObject* method_one_arg(PyObject* self, PyObject* args, PyObject* kwargs) {
  return guard([=] {
    static const char* keywords[] = {Name, nullptr};
    PyObject* argument = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, Format, const_cast<char**>(keywords),
                                     &argument)) {
      throw PythonErrorSet{};
    }
    return Body(unwrap<T>(self), argument);
  });
}

}  // namespace zirivar
