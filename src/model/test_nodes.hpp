#pragma once
// Builders for unit tests that need small document node trees (renderers, Document API queries).
// Boxes, sources and confidences keep their defaults; a node covers page..page_end (page + 1
// unless given).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/document.hpp"

namespace kivo::model::testing {

inline DocumentNode node(NodeKind kind, std::vector<DocumentNode> children = {},
                         std::uint32_t page = 0, std::uint32_t page_end = 0) {
  DocumentNode result;
  result.kind = std::move(kind);
  result.children = std::move(children);
  result.page = page;
  result.page_end = page_end == 0 ? page + 1 : page_end;
  return result;
}

inline DocumentNode para(std::string text, std::uint32_t page = 0, std::uint32_t page_end = 0) {
  return node(node_kind::Paragraph{std::move(text)}, {}, page, page_end);
}

inline DocumentNode cell(std::uint32_t row, std::uint32_t col, std::string text,
                         std::uint32_t rowspan = 1, std::uint32_t colspan = 1) {
  return node(node_kind::TableCell{row, col, rowspan, colspan, std::move(text)});
}

inline DocumentNode table_row(std::vector<DocumentNode> cells) {
  return node(node_kind::TableRow{}, std::move(cells));
}

inline DocumentNode item(std::string text) {
  return node(node_kind::ListItem{std::move(text)});
}

inline InlineSpan span(std::string text, std::size_t col, bool bold = false, bool italic = false,
                       std::optional<std::string> link = std::nullopt) {
  return InlineSpan{std::move(text), std::move(link), col, bold, italic};
}

}  // namespace kivo::model::testing
