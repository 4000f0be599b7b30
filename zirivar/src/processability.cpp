// The Python class Processability: a read-only view of one health report.

#include "classes.hpp"
#include "dicts.hpp"
#include "docstrings.hpp"
#include "instance.hpp"

#include "api/processability.hpp"

#include <string>

namespace zirivar {
namespace {

using kivo::api::processability::Health;
using kivo::api::processability::Processability;

// Converts the health enum to its string form on every read.
PyRef health(const Processability& report) {
  return py_str(kivo::api::processability::to_string(report.health));
}
// These getters only read fields already stored in the report, so none of them releases the lock.
PyRef is_processable(const Processability& report) {
  return py_bool(report.is_processable);
}
PyRef pages_total(const Processability& report) {
  return py_int(report.pages_total);
}
PyRef pages_with_content(const Processability& report) {
  return py_int(report.pages_with_content);
}
PyRef warning_count(const Processability& report) {
  return py_int(report.warning_count);
}
// Each access builds a new list with one dict per issue, so changing the returned list leaves the
// report unchanged.
PyRef blockers(const Processability& report) {
  return list_of(report.blockers, health_issue_dict);
}
PyRef degradations(const Processability& report) {
  return list_of(report.degradations, health_issue_dict);
}
// These three compare the same health field with different enumerators, so at most one of them is
// true; is_processable is a separate stored flag and is not derived from health here.
PyRef is_ok(const Processability& report) {
  return py_bool(report.health == Health::Ok);
}
PyRef is_degraded(const Processability& report) {
  return py_bool(report.health == Health::Degraded);
}
PyRef is_blocked(const Processability& report) {
  return py_bool(report.health == Health::Blocked);
}

// pages_with_content and pages_total are joined as a fraction, for example pages_with_content=3/5,
// and the flag is written in lowercase as true or false, not as Python's True or False.
PyObject* repr(PyObject* self) {
  return guard([self] {
    const Processability& report = unwrap<Processability>(self);
    return py_str("Processability(health='" +
                  std::string(kivo::api::processability::to_string(report.health)) +
                  "', is_processable=" + (report.is_processable ? "true" : "false") +
                  ", blockers=" + std::to_string(report.blockers.size()) +
                  ", degradations=" + std::to_string(report.degradations.size()) +
                  ", pages_with_content=" + std::to_string(report.pages_with_content) + "/" +
                  std::to_string(report.pages_total) +
                  ", warning_count=" + std::to_string(report.warning_count) + ")");
  });
}

// is_ok, is_degraded and is_blocked are methods that must be called, while the report's stored
// values are attributes in the getters table.
PyMethodDef methods[] = {
    {"is_ok", method_noargs<Processability, is_ok>, METH_NOARGS, docs::kProcessabilityIsOk},
    {"is_degraded", method_noargs<Processability, is_degraded>, METH_NOARGS,
     docs::kProcessabilityIsDegraded},
    {"is_blocked", method_noargs<Processability, is_blocked>, METH_NOARGS,
     docs::kProcessabilityIsBlocked},
    {nullptr, nullptr, 0, nullptr},
};

// Every setter is null, so all seven attributes are read-only.
PyGetSetDef getters[] = {
    {"health", getter<Processability, health>, nullptr, docs::kProcessabilityHealth, nullptr},
    {"is_processable", getter<Processability, is_processable>, nullptr,
     docs::kProcessabilityIsProcessable, nullptr},
    {"pages_total", getter<Processability, pages_total>, nullptr, docs::kProcessabilityPagesTotal,
     nullptr},
    {"pages_with_content", getter<Processability, pages_with_content>, nullptr,
     docs::kProcessabilityPagesWithContent, nullptr},
    {"warning_count", getter<Processability, warning_count>, nullptr,
     docs::kProcessabilityWarningCount, nullptr},
    {"blockers", getter<Processability, blockers>, nullptr, docs::kProcessabilityBlockers, nullptr},
    {"degradations", getter<Processability, degradations>, nullptr,
     docs::kProcessabilityDegradations, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// dealloc<Processability> is the type's teardown slot; the zero entry ends the slot list.
PyType_Slot processability_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kProcessabilityClass)},
    {Py_tp_methods, methods},
    {Py_tp_getset, getters},
    {Py_tp_repr, reinterpret_cast<void*>(&repr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<Processability>)},
    {0, nullptr},
};

}  // namespace

// The type is created on the first call and cached, and each later call returns that same object.
PyObject* processability_class() {
  static PyObject* cell = nullptr;
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Processability", sizeof(Instance<Processability>),
                            processability_slots);
  }
  return cell;
}

}  // namespace zirivar
