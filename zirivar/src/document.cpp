// The Python class Document: opening, metadata getters, pages, text, Markdown, search and chunks.

#include "classes.hpp"
#include "dicts.hpp"
#include "docstrings.hpp"
#include "instance.hpp"
#include "json_objects.hpp"
#include "release_gil.hpp"

#include "api/debug_quote.hpp"
#include "api/document.hpp"
#include "api/format_registry.hpp"
#include "api/page.hpp"
#include "model/ascii_case.hpp"

#include <optional>
#include <string>

namespace zirivar {
namespace {

using kivo::api::document::Document;
using kivo::model::DocumentFormat;

// Keeps only the library error's message and raises it as KivoError.
PendingError to_py_err(const kivo::DazError& error) {
  return kivo_error(error.message());
}

// Declared ahead because open and open_bytes, which are defined first, call it.
PyRef wrap_document(kivo::Result<Document> opened);

PyObject* open(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([=] {
    static const char* keywords[] = {"path", nullptr};
    PyObject* path = nullptr;
    // A failed parse has already set the Python exception, which PythonErrorSet passes on. The
    // format "O:open" takes one object and names open in any error message.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:open", const_cast<char**>(keywords), &path)) {
      throw PythonErrorSet{};
    }
    // Converted while the interpreter lock is held because the conversion reads a Python object,
    // and only Document::open then runs without the lock.
    std::string file_path = path_arg(path, "path");
    return wrap_document(without_gil([&] { return Document::open(file_path); }));
  });
}

PyObject* open_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([=] {
    static const char* keywords[] = {"data", "format", nullptr};
    PyObject* data = nullptr;
    // Defaults to Py_None, so an omitted format and format=None take the same path.
    PyObject* format = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:open_bytes", const_cast<char**>(keywords),
                                     &data, &format)) {
      throw PythonErrorSet{};
    }
    // The bytes are copied out of the Python object into a vector here, then moved into
    // Document::open_bytes, so the open touches no Python object.
    std::vector<std::byte> bytes = bytes_arg(data, "data");
    std::optional<DocumentFormat> hinted;
    if (format != Py_None) {
      // Lowercased before lookup, so "PDF" and "pdf" both match. A name that format_for_name does
      // not know raises KivoError listing known_names().
      std::string hint = kivo::model::ascii_lower(utf8_arg(format, "format"));
      hinted = kivo::api::format::format_for_name(hint);
      if (!hinted) {
        throw kivo_error("unknown format hint '" + hint +
                         "' (expected: " + kivo::api::format::known_names() + ")");
      }
    }
    return wrap_document(
        without_gil([&] { return Document::open_bytes(std::move(bytes), hinted); }));
  });
}

// A failed open becomes KivoError, and a class that could not be created leaves its Python error
// set.
PyRef wrap_document(kivo::Result<Document> opened) {
  if (!opened) {
    throw to_py_err(opened.error());
  }
  PyObject* cls = document_class();
  if (cls == nullptr) {
    throw PythonErrorSet{};
  }
  return wrap(cls, std::move(opened).value());
}

PyRef format(const Document& doc) {
  return py_str(kivo::model::to_string(doc.format()));
}
PyRef page_count(const Document& doc) {
  // A PDF counts its pages on first use (walking its page tree).
  return py_int(without_gil([&] { return doc.inner().page_count(); }));
}
PyRef is_processable(const Document& doc) {
  // For example, an encrypted file with text extraction allowed gives True, and only encrypted
  // plus not allowed gives False.
  const auto& facts = doc.inner().facts();
  return py_bool(!(facts.encrypted && !facts.text_extraction_allowed));
}
PyRef title(const Document& doc) {
  // An HTML page is parsed for its title on the first call.
  return py_optional_str(without_gil([&] { return doc.inner().title(); }));
}
PyRef file_size(const Document& doc) {
  return py_int(doc.inner().facts().file_size);
}
PyRef encrypted(const Document& doc) {
  return py_bool(doc.inner().facts().encrypted);
}

// The index is 0-based, and page() passes number minus 1.
PyRef page_object(const Document& doc, uint64_t index) {
  PyObject* cls = page_class();
  if (cls == nullptr) {
    throw PythonErrorSet{};
  }
  return wrap(cls, kivo::api::page::Page(doc, index));
}

PyRef warnings(const Document& doc) {
  const auto found = without_gil([&] { return doc.warnings(); });
  return list_of(found, [](const kivo::model::Warning& warning) {
    return py_str(kivo::model::to_string(warning));
  });
}

PyRef pages(const Document& doc) {
  ListBuilder list;
  // Read once without the lock, so the loop only builds handles while the lock is held.
  const uint32_t page_count = without_gil([&] { return doc.inner().page_count(); });
  for (uint64_t index = 0; index < page_count; ++index) {
    list.append(page_object(doc, index));
  }
  return list.done();
}

PyRef page(const Document& doc, PyObject* number_arg) {
  const std::optional<uint64_t> number = page_number_arg(number_arg, "number");
  // A number that page_number_arg rejects, or that has_page refuses, gives None. Otherwise number
  // 3 becomes index 2.
  if (!number || !without_gil([&] { return doc.inner().has_page(*number); })) {
    return py_none();
  }
  return page_object(doc, *number - 1);
}

PyRef text(const Document& doc) {
  return py_str(without_gil([&] { return doc.text(); }));
}
PyRef markdown(const Document& doc) {
  return py_str(without_gil([&] { return doc.markdown(); }));
}
PyRef text_by_page(const Document& doc) {
  // The map lives in the document's cache; only filling it runs without the lock.
  const auto* pages = without_gil([&] { return &doc.inner().text_by_page(); });
  return text_by_page_dict(*pages);
}
PyRef markdown_by_page(const Document& doc) {
  const auto* pages = without_gil([&] { return &doc.inner().markdown_by_page(); });
  return text_by_page_dict(*pages);
}

PyRef search(const Document& doc, PyObject* query) {
  // Converted with the lock held, then captured by reference into the search that runs without the
  // lock.
  std::string needle = utf8_arg(query, "query");
  return search_hits_list(without_gil([&] { return doc.search(needle); }));
}

PyRef chunks_by_page(const Document& doc) {
  return list_of(without_gil([&] { return doc.chunks_by_page(); }), chunk_dict);
}

PyRef tables(const Document& doc) {
  return list_of(without_gil([&] { return doc.tables(); }), table_dict);
}
PyRef table_count(const Document& doc) {
  return py_int(without_gil([&] { return doc.table_count(); }));
}

PyRef outline(const Document& doc) {
  auto entries = without_gil([&] { return doc.outline(); });
  // A failed outline Result is raised as KivoError before any list is built.
  if (!entries) {
    throw to_py_err(entries.error());
  }
  return list_of(entries.value(), [](const kivo::api::outline::OutlineEntry& entry) {
    return DictBuilder()
        .set("level", py_int(entry.level))
        .set("text", py_str(entry.text))
        .set("page", py_int(entry.page))
        .set("bbox", bbox_dict(entry.bbox))
        .done();
  });
}

// The JSON tree, built as Python objects from its compact text (as json.loads would), a batch of
// elements at a time: neither a Python str nor a C++ text of the whole document is ever made.
PyRef to_json(const Document& doc) {
  // The structure is computed first without the lock, and its failure is raised before any Python
  // object is made.
  auto structured = without_gil([&] { return doc.inner().structure(); });
  if (!structured) {
    throw to_py_err(structured.error());
  }
  JsonObjects objects;
  // Collects every element's objects in document order. A null from PyList_New means a Python
  // error is already set.
  PyRef elements = PyRef::steal(PyList_New(0));
  if (!elements) {
    throw PythonErrorSet{};
  }
  // The elements' texts as one JSON array of about this many bytes, parsed and then emptied.
  constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
  std::string batch;
  // Closes the array, parses it, appends its items to elements and empties the buffer for the next
  // batch.
  const auto add_batch = [&] {
    batch.push_back(']');
    PyRef made = objects.parse(batch);
    const Py_ssize_t end = PyList_Size(elements.get());
    // Assigning the parsed list to the slice end:end of elements inserts its items at the end, as
    // list.extend does.
    if (PyList_SetSlice(elements.get(), end, end, made.get()) != 0) {
      throw PythonErrorSet{};
    }
    batch.clear();
  };
  // The tree is built by now: the parts are written with the interpreter lock held.
  auto rest = doc.to_json_text_by_element([&](std::string_view element) {
    // The first element opens the array and later ones are joined by commas, so elements a and b
    // give "[a,b", which add_batch closes to "[a,b]".
    batch.push_back(batch.empty() ? '[' : ',');
    batch.append(element);
    // Checked after appending, so a batch can pass kBatchBytes by up to one element, and a single
    // element larger than the limit still forms one batch.
    if (batch.size() >= kBatchBytes) {
      add_batch();
    }
  });
  if (!rest) {
    throw to_py_err(rest.error());
  }
  if (rest.value().failure) {
    // A failure recorded while writing is raised as RuntimeError rather than KivoError, with the
    // prefix "serialize json: ".
    throw PendingError{PyExc_RuntimeError, "serialize json: " + *rest.value().failure};
  }
  // Flushes the last partial batch. If the callback never ran, elements stays an empty list.
  if (!batch.empty()) {
    add_batch();
  }
  // The remaining text parses to the top-level object. If it is not a dict, PyDict_SetItemString
  // fails and its error is passed on.
  PyRef document = objects.parse(rest.value().text);
  if (PyDict_SetItemString(document.get(), "elements", elements.get()) != 0) {
    throw PythonErrorSet{};
  }
  return document;
}

// Test hook: the objects to_json() builds from a JSON text, so that tests can hold them against
// json.loads on any text.
PyObject* objects_from_json_for_testing(PyObject*, PyObject* text) {
  return guard([text] { return objects_from_json(utf8_arg(text, "text")); });
}

PyRef processability(const Document& doc) {
  PyObject* cls = processability_class();
  if (cls == nullptr) {
    throw PythonErrorSet{};
  }
  // The report is computed without the lock, then wrapped in an instance of the processability
  // class.
  return wrap(cls, without_gil([&] { return doc.processability(); }));
}

PyRef links(const Document& doc) {
  return list_of(without_gil([&] { return doc.links(); }), link_dict);
}
PyRef link_count(const Document& doc) {
  return py_int(without_gil([&] { return doc.link_count(); }));
}
PyRef images(const Document& doc) {
  // A view into the document's decode cache: valid for the document's life.
  return list_of(without_gil([&] { return doc.images(); }), image_dict);
}
PyRef image_count(const Document& doc) {
  return py_int(without_gil([&] { return doc.image_count(); }));
}

PyObject* repr(PyObject* self) {
  return guard([self] {
    // Reads the page count and the title, each without the lock, and builds a text ending like
    // "page_count=3, encrypted=false, title=None)". A present title is quoted by debug_quote
    // inside Some(...).
    const Document& doc = unwrap<Document>(self);
    const auto& meta = doc.inner().facts();
    const uint32_t page_count = without_gil([&] { return doc.inner().page_count(); });
    const std::optional<std::string> title = without_gil([&] { return doc.inner().title(); });
    std::string title_text = title ? "Some(" + kivo::api::debug_quote(*title) + ")" : "None";
    return py_str("Document(format='" + kivo::model::to_string(doc.format()) +
                  "', page_count=" + std::to_string(page_count) + ", encrypted=" +
                  (meta.encrypted ? "true" : "false") + ", title=" + title_text + ")");
  });
}

// Named arrays with static storage, because method_one_arg takes them as template arguments and a
// string literal cannot be one.
constexpr char kNumber[] = "number";
constexpr char kNumberFormat[] = "O:page";
constexpr char kQuery[] = "query";
constexpr char kQueryFormat[] = "O:search";

constexpr int kKeywords = METH_VARARGS | METH_KEYWORDS;

// Functions that take keywords are cast through void(*)() to fit the PyCFunction field, and
// METH_KEYWORDS tells CPython their real three-argument signature. The table ends with an all-null
// sentinel entry.
PyMethodDef methods[] = {
    {"open", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&open)),
     kKeywords | METH_STATIC, docs::kDocumentOpen},
    {"open_bytes", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&open_bytes)),
     kKeywords | METH_STATIC, docs::kDocumentOpenBytes},
    {"warnings", method_noargs<Document, warnings>, METH_NOARGS, docs::kDocumentWarnings},
    {"pages", method_noargs<Document, pages>, METH_NOARGS, docs::kDocumentPages},
    {"page",
     reinterpret_cast<PyCFunction>(
         reinterpret_cast<void (*)()>(&method_one_arg<Document, page, kNumber, kNumberFormat>)),
     kKeywords, docs::kDocumentPage},
    {"text", method_noargs<Document, text>, METH_NOARGS, docs::kDocumentText},
    {"markdown", method_noargs<Document, markdown>, METH_NOARGS, docs::kDocumentMarkdown},
    {"text_by_page", method_noargs<Document, text_by_page>, METH_NOARGS, docs::kDocumentTextByPage},
    {"markdown_by_page", method_noargs<Document, markdown_by_page>, METH_NOARGS,
     docs::kDocumentMarkdownByPage},
    {"images", method_noargs<Document, images>, METH_NOARGS, docs::kDocumentImages},
    {"image_count", method_noargs<Document, image_count>, METH_NOARGS, docs::kDocumentImageCount},
    {"links", method_noargs<Document, links>, METH_NOARGS, docs::kDocumentLinks},
    {"link_count", method_noargs<Document, link_count>, METH_NOARGS, docs::kDocumentLinkCount},
    {"tables", method_noargs<Document, tables>, METH_NOARGS, docs::kDocumentTables},
    {"table_count", method_noargs<Document, table_count>, METH_NOARGS, docs::kDocumentTableCount},
    {"search",
     reinterpret_cast<PyCFunction>(
         reinterpret_cast<void (*)()>(&method_one_arg<Document, search, kQuery, kQueryFormat>)),
     kKeywords, docs::kDocumentSearch},
    {"chunks_by_page", method_noargs<Document, chunks_by_page>, METH_NOARGS,
     docs::kDocumentChunksByPage},
    {"outline", method_noargs<Document, outline>, METH_NOARGS, docs::kDocumentOutline},
    {"to_json", method_noargs<Document, to_json>, METH_NOARGS, docs::kDocumentToJson},
    {"processability", method_noargs<Document, processability>, METH_NOARGS,
     docs::kDocumentProcessability},
    {"_objects_from_json_for_testing", &objects_from_json_for_testing, METH_O | METH_STATIC,
     nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Each entry's setter is null, so every property is read-only and assigning to one raises
// AttributeError.
PyGetSetDef getters[] = {
    {"format", getter<Document, format>, nullptr, docs::kDocumentFormat, nullptr},
    {"page_count", getter<Document, page_count>, nullptr, docs::kDocumentPageCount, nullptr},
    {"is_processable", getter<Document, is_processable>, nullptr, docs::kDocumentIsProcessable,
     nullptr},
    {"title", getter<Document, title>, nullptr, docs::kDocumentTitle, nullptr},
    {"file_size", getter<Document, file_size>, nullptr, docs::kDocumentFileSize, nullptr},
    {"encrypted", getter<Document, encrypted>, nullptr, docs::kDocumentEncrypted, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The slots handed to make_final_class, with the list ending at the 0 entry.
PyType_Slot document_slots[] = {
    {Py_tp_doc, const_cast<char*>(docs::kDocumentClass)},
    {Py_tp_methods, methods},
    {Py_tp_getset, getters},
    {Py_tp_repr, reinterpret_cast<void*>(&repr)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<Document>)},
    {0, nullptr},
};

}  // namespace

PyObject* document_class() {
  static PyObject* cell = nullptr;
  // Created on the first call and then cached. If creation fails, the cell stays null, the caller
  // raises the pending Python error, and the next call tries again.
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Document", sizeof(Instance<Document>), document_slots);
  }
  return cell;
}

}  // namespace zirivar
