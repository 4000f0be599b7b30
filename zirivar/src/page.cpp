// The Python class Page: one page of a document, with its text, Markdown, search and chunk.

#include "classes.hpp"
#include "dicts.hpp"
#include "docstrings.hpp"
#include "instance.hpp"
#include "release_gil.hpp"

#include "api/page.hpp"

#include <optional>
#include <string>

namespace zirivar {
namespace {

using kivo::api::page::Page;

// Exposes the page's own number, which can differ from the zero-based index() used to query the
// document model in dimensions().
PyRef number(const Page& page) {
  return py_int(page.number());
}

// Asks the owning document's model for the size of the page at this page's index, with the lock
// released; an empty optional becomes None rather than a dict.
PyRef dimensions(const Page& page) {
  const std::optional<kivo::model::PageDimensions> dims =
      without_gil([&] { return page.document().inner().page_dimensions(page.index()); });
  return dims ? dimensions_dict(*dims) : py_none();
}

// The string is built in full without the lock, and the Python str is made only after the lock is
// held again, as without_gil requires.
PyRef text(const Page& page) {
  return py_str(without_gil([&] { return page.text(); }));
}
PyRef markdown(const Page& page) {
  return py_str(without_gil([&] { return page.markdown(); }));
}

// page.images() yields pointers, so the lambda dereferences each one before image_dict turns it
// into a dict.
PyRef images(const Page& page) {
  return list_of(without_gil([&] { return page.images(); }),
                 [](const kivo::model::ExtractedImage* image) { return image_dict(*image); });
}
PyRef image_count(const Page& page) {
  return py_int(without_gil([&] { return page.image_count(); }));
}
// The lock is released only to gather the links; link_dict converts each one with the lock held.
PyRef links(const Page& page) {
  return list_of(without_gil([&] { return page.links(); }), link_dict);
}
PyRef link_count(const Page& page) {
  return py_int(without_gil([&] { return page.link_count(); }));
}

PyRef tables(const Page& page) {
  return list_of(without_gil([&] { return page.tables(); }), table_dict);
}
PyRef table_count(const Page& page) {
  return py_int(without_gil([&] { return page.table_count(); }));
}

// The query is copied into a std::string before the lock is released, because the work passed to
// without_gil must not read Python objects.
PyRef search(const Page& page, PyObject* query) {
  std::string needle = utf8_arg(query, "query");
  return search_hits_list(without_gil([&] { return page.search(needle); }));
}

// Returns None when the page yields no chunk, and a dict otherwise.
PyRef chunk(const Page& page) {
  auto found = without_gil([&] { return page.chunk(); });
  return found ? chunk_dict(*found) : py_none();
}

// Produces text such as Page(number=3), built from number() and not from the index.
PyObject* repr(PyObject* self) {
  return guard([self] {
    return py_str("Page(number=" + std::to_string(unwrap<Page>(self).number()) + ")");
  });
}

// Named char arrays at namespace scope, so they can be passed as template arguments to
// method_one_arg; "O:search" accepts exactly one object, and "search" names the function in
// argument errors.
constexpr char kQuery[] = "query";
constexpr char kQueryFormat[] = "O:search";

// search takes arguments and keywords, so its three-parameter function is cast through void(*)()
// to fit the PyCFunction slot; the all-null entry ends the table.
PyMethodDef methods[] = {
    {"text", method_noargs<Page, text>, METH_NOARGS, docs::kPageText},
    {"markdown", method_noargs<Page, markdown>, METH_NOARGS, docs::kPageMarkdown},
    {"images", method_noargs<Page, images>, METH_NOARGS, docs::kPageImages},
    {"image_count", method_noargs<Page, image_count>, METH_NOARGS, docs::kPageImageCount},
    {"links", method_noargs<Page, links>, METH_NOARGS, docs::kPageLinks},
    {"link_count", method_noargs<Page, link_count>, METH_NOARGS, docs::kPageLinkCount},
    {"tables", method_noargs<Page, tables>, METH_NOARGS, docs::kPageTables},
    {"table_count", method_noargs<Page, table_count>, METH_NOARGS, docs::kPageTableCount},
    {"search",
     reinterpret_cast<PyCFunction>(
         reinterpret_cast<void (*)()>(&method_one_arg<Page, search, kQuery, kQueryFormat>)),
     METH_VARARGS | METH_KEYWORDS, docs::kPageSearch},
    {"chunk", method_noargs<Page, chunk>, METH_NOARGS, docs::kPageChunk},
    {nullptr, nullptr, 0, nullptr},
};

// Each setter is null, so both attributes are read-only.
PyGetSetDef getters[] = {
    {"number", getter<Page, number>, nullptr, docs::kPageNumber, nullptr},
    {"dimensions", getter<Page, dimensions>, nullptr, docs::kPageDimensions, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// dealloc<Page> is the type's teardown slot; the zero entry ends the slot list.
PyType_Slot page_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kPageClass)},
    {Py_tp_methods, methods},
    {Py_tp_getset, getters},
    {Py_tp_repr, reinterpret_cast<void*>(&repr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<Page>)},
    {0, nullptr},
};

}  // namespace

// The type is created on the first call and the same object is returned on each later call.
PyObject* page_class() {
  static PyObject* cell = nullptr;
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Page", sizeof(Instance<Page>), page_slots);
  }
  return cell;
}

}  // namespace zirivar
