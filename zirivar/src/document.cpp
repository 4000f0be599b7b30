// The Python class Document: opening, metadata getters, pages, text, Markdown, search and chunks.

#include "classes.hpp"
#include "dicts.hpp"
#include "docstrings.hpp"
#include "instance.hpp"

#include "api/debug_quote.hpp"
#include "api/document.hpp"
#include "api/page.hpp"

#include <optional>
#include <string>

namespace zirivar {
namespace {

using kivo::api::document::Document;
using kivo::model::DocumentFormat;

PendingError to_py_err(const kivo::DazError& error) { return kivo_error(error.message()); }

PyRef wrap_document(kivo::Result<Document> opened);

// The format hint of open_bytes after its ASCII capitals are made small.
std::optional<DocumentFormat> format_for_hint(const std::string& hint) {
  if (hint == "pdf") return DocumentFormat::Pdf;
  if (hint == "docx" || hint == "docm") return DocumentFormat::Docx;
  if (hint == "xlsx" || hint == "xls") return DocumentFormat::Xlsx;
  if (hint == "html" || hint == "htm") return DocumentFormat::Html;
  return std::nullopt;
}

PyObject* open(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([=] {
    static const char* keywords[] = {"path", nullptr};
    PyObject* path = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:open", const_cast<char**>(keywords), &path)) {
      throw PythonErrorSet{};
    }
    return wrap_document(Document::open(utf8_arg(path, "path")));
  });
}

PyObject* open_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([=] {
    static const char* keywords[] = {"data", "format", nullptr};
    PyObject* data = nullptr;
    PyObject* format = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O:open_bytes", const_cast<char**>(keywords), &data, &format)) {
      throw PythonErrorSet{};
    }
    std::vector<std::byte> bytes = bytes_arg(data, "data");
    std::optional<DocumentFormat> hinted;
    if (format != Py_None) {
      std::string hint = kivo::api::search::ascii_lower(utf8_arg(format, "format"));
      hinted = format_for_hint(hint);
      if (!hinted) {
        throw kivo_error("unknown format hint '" + hint + "' (expected: pdf, docx, xlsx, html)");
      }
    }
    return wrap_document(Document::open_bytes(std::move(bytes), hinted));
  });
}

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

PyRef format(const Document& doc) { return py_str(kivo::model::to_string(doc.format())); }
PyRef page_count(const Document& doc) { return py_int(doc.metadata().page_count); }
PyRef is_processable(const Document& doc) {
  return py_bool(!(doc.metadata().encrypted && !doc.metadata().text_extraction_allowed));
}
PyRef title(const Document& doc) { return py_optional_str(doc.metadata().title); }
PyRef file_size(const Document& doc) { return py_int(doc.metadata().file_size); }
PyRef encrypted(const Document& doc) { return py_bool(doc.metadata().encrypted); }

PyRef page_object(const Document& doc, uint64_t index) {
  PyObject* cls = page_class();
  if (cls == nullptr) {
    throw PythonErrorSet{};
  }
  return wrap(cls, kivo::api::page::Page(doc, index));
}

PyRef warnings(const Document& doc) {
  return list_of(doc.warnings(), [](const kivo::model::Warning& warning) { return py_str(kivo::model::to_string(warning)); });
}

PyRef pages(const Document& doc) {
  ListBuilder list;
  for (uint64_t index = 0; index < doc.metadata().page_count; ++index) {
    list.append(page_object(doc, index));
  }
  return list.done();
}

PyRef page(const Document& doc, PyObject* number_arg) {
  uint64_t number = u64_arg(number_arg, "number");
  if (number == 0 || number > doc.metadata().page_count) {
    return py_none();
  }
  return page_object(doc, number - 1);
}

PyRef text(const Document& doc) { return py_str(doc.text()); }
PyRef markdown(const Document& doc) { return py_str(doc.markdown()); }
PyRef text_by_page(const Document& doc) { return text_by_page_dict(doc.inner().text_by_page()); }
PyRef markdown_by_page(const Document& doc) { return text_by_page_dict(doc.inner().markdown_by_page()); }

PyRef search(const Document& doc, PyObject* query) {
  return list_of(doc.search(utf8_arg(query, "query")), search_hit_dict);
}

PyRef chunks_by_page(const Document& doc) { return list_of(doc.chunks_by_page(), chunk_dict); }

PyObject* repr(PyObject* self) {
  return guard([self] {
    const Document& doc = unwrap<Document>(self);
    const auto& meta = doc.metadata();
    std::string title_text = meta.title ? "Some(" + kivo::api::debug_quote(*meta.title) + ")" : "None";
    return py_str("Document(format='" + kivo::model::to_string(doc.format()) + "', page_count=" +
                  std::to_string(meta.page_count) + ", encrypted=" + (meta.encrypted ? "true" : "false") +
                  ", title=" + title_text + ")");
  });
}

constexpr char kNumber[] = "number";
constexpr char kNumberFormat[] = "O:page";
constexpr char kQuery[] = "query";
constexpr char kQueryFormat[] = "O:search";

constexpr int kKeywords = METH_VARARGS | METH_KEYWORDS;

PyMethodDef methods[] = {
    {"open", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&open)), kKeywords | METH_STATIC,
     docs::kDocumentOpen},
    {"open_bytes", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&open_bytes)),
     kKeywords | METH_STATIC, docs::kDocumentOpenBytes},
    {"warnings", method_noargs<Document, warnings>, METH_NOARGS, docs::kDocumentWarnings},
    {"pages", method_noargs<Document, pages>, METH_NOARGS, docs::kDocumentPages},
    {"page", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                 &method_one_arg<Document, page, kNumber, kNumberFormat>)),
     kKeywords, docs::kDocumentPage},
    {"text", method_noargs<Document, text>, METH_NOARGS, docs::kDocumentText},
    {"markdown", method_noargs<Document, markdown>, METH_NOARGS, docs::kDocumentMarkdown},
    {"text_by_page", method_noargs<Document, text_by_page>, METH_NOARGS, docs::kDocumentTextByPage},
    {"markdown_by_page", method_noargs<Document, markdown_by_page>, METH_NOARGS, docs::kDocumentMarkdownByPage},
    {"search", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(
                   &method_one_arg<Document, search, kQuery, kQueryFormat>)),
     kKeywords, docs::kDocumentSearch},
    {"chunks_by_page", method_noargs<Document, chunks_by_page>, METH_NOARGS, docs::kDocumentChunksByPage},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef getters[] = {
    {"format", getter<Document, format>, nullptr, docs::kDocumentFormat, nullptr},
    {"page_count", getter<Document, page_count>, nullptr, docs::kDocumentPageCount, nullptr},
    {"is_processable", getter<Document, is_processable>, nullptr, docs::kDocumentIsProcessable, nullptr},
    {"title", getter<Document, title>, nullptr, docs::kDocumentTitle, nullptr},
    {"file_size", getter<Document, file_size>, nullptr, docs::kDocumentFileSize, nullptr},
    {"encrypted", getter<Document, encrypted>, nullptr, docs::kDocumentEncrypted, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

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
  if (cell == nullptr) {
    cell = make_final_class("zirivar.Document", sizeof(Instance<Document>), document_slots);
  }
  return cell;
}

}  // namespace zirivar
