#pragma once
// Document-level objects of the JSON tree: the source object, page objects and warning objects.

#include <span>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentMetadata;
struct Warning;
}  // namespace kivo::model

namespace kivo::structure::engine {
struct StructureResult;
}

namespace kivo::output::json::schema {

// {"encrypted", "file_size", "format", "page_count", "title" (null when absent)}.
nlohmann::json render_source(const model::DocumentMetadata& metadata);

// render_source of the structure result's metadata.
nlohmann::json render_source(const structure::engine::StructureResult& result);

// One {"height_pt", "page", "rotation", "width_pt"} per page-dimension record, in list order.
nlohmann::json render_pages(const model::DocumentMetadata& metadata);

// One {"kind", "message", "page" (null when absent)} per warning, in order.
nlohmann::json render_warnings(std::span<const model::Warning> warnings);

}  // namespace kivo::output::json::schema
