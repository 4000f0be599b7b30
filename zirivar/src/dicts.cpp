#include "dicts.hpp"

namespace zirivar {

PyRef bbox_dict(const kivo::model::BoundingBox& box) {
  return DictBuilder()
      .set("x", py_float(box.x))
      .set("y", py_float(box.y))
      .set("width", py_float(box.width))
      .set("height", py_float(box.height))
      .done();
}

PyRef search_hit_dict(const kivo::api::search::SearchHit& hit) {
  return DictBuilder()
      .set("page", py_int(hit.page))
      .set("line", py_int(hit.line))
      .set("col_start", py_int(hit.col_start))
      .set("match", py_str(hit.match))
      .set("snippet", py_str(hit.snippet))
      .done();
}

PyRef chunk_dict(const kivo::api::chunks::Chunk& chunk) {
  return DictBuilder()
      .set("page", py_int(chunk.page))
      .set("text", py_str(chunk.text))
      .set("char_count", py_int(chunk.char_count))
      .done();
}

PyRef text_by_page_dict(const kivo::api::document::PageTextMap& pages) {
  PyRef dict = check(PyDict_New());
  for (const auto& [page, text] : pages) {
    check_status(PyDict_SetItem(dict.get(), py_int(page).get(), py_str(text).get()));
  }
  return dict;
}

PyRef dimensions_dict(const kivo::model::PageDimensions& dimensions) {
  return DictBuilder()
      .set("width_pt", py_float(dimensions.effective_width))
      .set("height_pt", py_float(dimensions.effective_height))
      .set("rotation", py_int(dimensions.rotation))
      .done();
}

}  // namespace zirivar
