/*
 * Turns kivo result records into plain Python dicts and lists, with one builder function per
 * record kind. Each function sets its keys through DictBuilder in a fixed order. Sub-records, such
 * as a bounding box, go in as nested dicts. document.cpp calls these after its queries return,
 * with the interpreter lock held, because they create Python objects.
 */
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

// The snippet arrives as an object that is already built, not as a string, so search_hits_list can
// put one str into several hit dicts.
PyRef search_hit_dict(const kivo::api::search::SearchHit& hit, PyObject* snippet) {
  return DictBuilder()
      .set("page", py_int(hit.page))
      .set("line", py_int(hit.line))
      .set("col_start", py_int(hit.col_start))
      .set("match", py_str(hit.match))
      .set("snippet", PyRef::borrow(snippet))
      .done();
}

PyRef search_hits_list(const std::vector<kivo::api::search::SearchHit>& hits) {
  ListBuilder list;
  // Holds the address of the line string behind the last snippet made, and a new str is built only
  // when a hit points at a different one. For example, hits on lines p, p, q build two strs, but
  // p, q, p builds three, because only neighbouring hits share.
  const std::string* shared_line = nullptr;
  PyRef snippet;
  for (const auto& hit : hits) {
    if (hit.snippet.get() != shared_line) {
      shared_line = hit.snippet.get();
      snippet = py_str(*hit.snippet);
    }
    list.append(search_hit_dict(hit, snippet.get()));
  }
  return list.done();
}

PyRef chunk_dict(const kivo::api::chunks::Chunk& chunk) {
  return DictBuilder()
      .set("page", py_int(chunk.page))
      .set("text", py_str(chunk.text))
      .set("char_count", py_int(chunk.char_count))
      .done();
}

// Uses PyDict_New rather than DictBuilder because the keys are ints. The keys are the map's page
// numbers unchanged, inserted in the map's iteration order.
PyRef text_by_page_dict(const kivo::api::document::PageTextMap& pages) {
  PyRef dict = check(PyDict_New());
  for (const auto& [page, text] : pages) {
    check_status(PyDict_SetItem(dict.get(), py_int(page).get(), py_str(text).get()));
  }
  return dict;
}

PyRef link_dict(const kivo::api::links::Link& link) {
  return DictBuilder()
      .set("text", py_str(link.text))
      .set("url", py_str(link.url))
      .set("page", py_int(link.page))
      .set("bbox", bbox_dict(link.bbox))
      .done();
}

PyRef image_dict(const kivo::model::ExtractedImage& image) {
  // Indexed by the numeric value of image.format, so the entries must follow the order of that
  // enum's values.
  static constexpr const char* kFormatNames[] = {"png",  "jpeg", "gif",  "bmp",
                                                 "tiff", "svg",  "webp", "unknown"};
  // UINT32_MAX passes through as is, and any other page is shifted up by one in 64 bits, so 0
  // becomes 1.
  const uint64_t page = image.page == UINT32_MAX ? image.page : uint64_t{image.page} + 1;
  return DictBuilder()
      .set("page", py_int(page))
      .set("format", py_str(kFormatNames[static_cast<size_t>(image.format)]))
      .set("alt_text", py_optional_str(image.alt_text))
      .set("bbox", bbox_dict(image.bbox))
      .set("data", py_bytes(image.data.data(), image.data.size()))
      .set("size", py_int(image.data.size()))
      .done();
}

PyRef table_dict(const kivo::api::tables::Table& table) {
  PyRef cells = list_of(table.cells, [](const kivo::api::tables::TableCell& cell) {
    return DictBuilder()
        .set("row", py_int(cell.row))
        .set("col", py_int(cell.col))
        .set("rowspan", py_int(cell.rowspan))
        .set("colspan", py_int(cell.colspan))
        .set("text", py_str(cell.text))
        .done();
  });
  // is_cross_page is derived from the page range: first_page 3 and last_page 4 give True, while
  // equal pages give False.
  return DictBuilder()
      .set("rows", py_int(table.rows))
      .set("cols", py_int(table.cols))
      .set("first_page", py_int(table.first_page))
      .set("last_page", py_int(table.last_page))
      .set("is_cross_page", py_bool(table.last_page > table.first_page))
      .set("bbox", bbox_dict(table.bbox))
      .set("cells", std::move(cells))
      .done();
}

PyRef health_issue_dict(const kivo::api::processability::HealthIssue& issue) {
  namespace health = kivo::api::processability;
  DictBuilder dict;
  dict.set("kind", py_str(health::kind_name(issue)));
  // Adds a payload key only for the issue kinds matched below, and a Count of any Tag gives count.
  // Any other kind falls to the empty catch-all, which leaves a dict holding kind alone.
  issue.visit(kivo::model::Overloaded{
      [&](const health::issue::ApproximatePagination& payload) {
        dict.set("basis", py_str(kivo::model::to_string(payload.basis)));
      },
      [&](const health::issue::HeuristicStructure& payload) {
        dict.set("pages", py_int(payload.pages));
      },
      [&]<int Tag>(const health::issue::Count<Tag>& payload) {
        dict.set("count", py_int(payload.count));
      },
      [](const auto&) {},
  });
  return dict.done();
}

PyRef dimensions_dict(const kivo::model::PageDimensions& dimensions) {
  return DictBuilder()
      .set("width_pt", py_float(dimensions.effective_width))
      .set("height_pt", py_float(dimensions.effective_height))
      .set("rotation", py_int(dimensions.rotation))
      .done();
}

}  // namespace zirivar
