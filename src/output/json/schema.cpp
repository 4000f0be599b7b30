/*
 * Builds the document-level JSON values: the source object, one object per page-dimension record
 * and one per warning. render uses the list builders, while the text writer calls page_object and
 * warning_object for one item at a time, so both paths get the same objects. Texts pass through
 * values:: helpers, and page sizes pass through values::float_value, which the tests show turning
 * non-finite sizes into null.
 */
#include "output/json/schema.hpp"

#include <nlohmann/json.hpp>

#include "model/metadata.hpp"
#include "model/warning.hpp"
#include "output/json/values.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::json::schema {

using nlohmann::json;

json render_source(const model::DocumentMetadata& metadata) {
  json object = json::object();
  object["encrypted"] = metadata.encrypted;
  object["file_size"] = metadata.file_size;
  object["format"] = model::to_string(metadata.format);
  object["page_count"] = metadata.page_count;
  object["title"] = values::optional_text_value(metadata.title);
  return object;
}

json render_source(const structure::engine::StructureResult& result) {
  return render_source(result.metadata);
}

json page_object(const model::PageDimensions& dims, std::uint64_t page_idx) {
  json object = json::object();
  object["height_pt"] = values::float_value(dims.effective_height);
  // The position in the record list, counted from zero.
  object["page"] = page_idx;
  object["rotation"] = dims.rotation;
  object["width_pt"] = values::float_value(dims.effective_width);
  return object;
}

json render_pages(const model::DocumentMetadata& metadata) {
  json pages = json::array();
  std::uint64_t page_idx = 0;
  for (const model::PageDimensions& dims : metadata.page_dimensions)
    pages.push_back(page_object(dims, page_idx++));
  return pages;
}

json warning_object(const model::Warning& warning) {
  json object = json::object();
  object["kind"] = model::to_string(warning.kind);
  object["message"] = values::text_value(warning.message);
  // An absent page is kept as an explicit null rather than dropping the key.
  object["page"] = warning.page ? json(*warning.page) : json(nullptr);
  return object;
}

json render_warnings(std::span<const model::Warning> warnings) {
  json list = json::array();
  for (const model::Warning& warning : warnings)
    list.push_back(warning_object(warning));
  return list;
}

}  // namespace kivo::output::json::schema
