#pragma once
// Builders of the plain dicts the module returns; keys are inserted in a fixed order.

#include "convert.hpp"

#include "api/chunks.hpp"
#include "api/document.hpp"
#include "api/links.hpp"
#include "api/processability.hpp"
#include "api/tables.hpp"
#include "model/image.hpp"
#include "api/search.hpp"
#include "model/geometry.hpp"

namespace zirivar {

PyRef bbox_dict(const kivo::model::BoundingBox& box);
PyRef search_hit_dict(const kivo::api::search::SearchHit& hit, PyObject* snippet);
// The hit dicts of a search; hits on one line share one str object for their snippet.
PyRef search_hits_list(const std::vector<kivo::api::search::SearchHit>& hits);
PyRef chunk_dict(const kivo::api::chunks::Chunk& chunk);
PyRef text_by_page_dict(const kivo::api::document::PageTextMap& pages);
PyRef link_dict(const kivo::api::links::Link& link);
PyRef image_dict(const kivo::model::ExtractedImage& image);
PyRef table_dict(const kivo::api::tables::Table& table);
PyRef health_issue_dict(const kivo::api::processability::HealthIssue& issue);
PyRef dimensions_dict(const kivo::model::PageDimensions& dimensions);

}  // namespace zirivar
