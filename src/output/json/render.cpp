#include "output/json/render.hpp"

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/metadata.hpp"
#include "model/warning.hpp"
#include "output/json/nodes.hpp"
#include "output/json/schema.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::json {

nlohmann::json render(const model::DocumentMetadata& metadata, const model::DocumentNode& root,
                      std::span<const model::Warning> warnings) {
  nodes::ElementCounter counter;
  nlohmann::json document = nlohmann::json::object();
  document["source"] = schema::render_source(metadata);
  document["pages"] = schema::render_pages(metadata);
  nlohmann::json elements = nlohmann::json::array();
  for (const model::DocumentNode& child : root.children)
    elements.push_back(nodes::render_node(child, counter));
  document["elements"] = std::move(elements);
  document["kivo_version"] = kKivoVersion;
  if (!warnings.empty())
    document["warnings"] = schema::render_warnings(warnings);
  return document;
}

nlohmann::json render(const structure::engine::StructureResult& result) {
  return render(result.metadata, result.root, result.warnings);
}

}  // namespace kivo::output::json
