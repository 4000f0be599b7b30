#pragma once
// Document-level objects of the JSON tree: the source object, page objects and warning objects.

#include <cstdint>
#include <span>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentMetadata;
struct PageDimensions;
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

// {"height_pt", "page", "rotation", "width_pt"} of one page-dimension record.
nlohmann::json page_object(const model::PageDimensions& dims, std::uint64_t page_idx);

// One page_object per page-dimension record, in list order.
nlohmann::json render_pages(const model::DocumentMetadata& metadata);

// {"kind", "message", "page" (null when absent)} of one warning.
nlohmann::json warning_object(const model::Warning& warning);

// One warning_object per warning, in order.
nlohmann::json render_warnings(std::span<const model::Warning> warnings);

}  // namespace kivo::output::json::schema
