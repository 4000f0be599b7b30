#pragma once
// Element objects of the JSON document tree: one per DocumentNode, with a per-page id, its type
// name, rounded box, first page, confidence, source, the keys of its kind and its children.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kivo::model {
struct DocumentNode;
}

namespace kivo::output::json {
class TextWriter;
}

namespace kivo::output::json::nodes {

// Hands out element ids "e-<page>-<n>", numbered per page from 0 in request order.
class ElementCounter {
 public:
  // The next id of `page`; advances that page's count.
  std::string next_id(std::uint32_t page);

 private:
  std::map<std::uint32_t, std::uint32_t> counts_;  // ids handed out so far, by page; only looked up
};

// The element object of `node` and its subtree; ids are requested in pre-order. Never fails.
nlohmann::json render_node(const model::DocumentNode& node, ElementCounter& counter);

// The same element object written as text, each element's own keys built as JSON values and
// written before its children are, so only one chain of ancestors is held at a time. Throws where
// TextWriter::value() does.
void write_node(const model::DocumentNode& node, ElementCounter& counter, TextWriter& writer);

// Children nested deeper than this are not written (bounds recursion on hostile trees).
inline constexpr std::size_t kMaxElementDepth = 256;

}  // namespace kivo::output::json::nodes
