#pragma once
// The outline: every heading of the document tree in pre-order.

#include "model/document.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kivo::api::outline {

struct OutlineEntry {
  std::string text;  // heading text, trimmed (may be empty)
  model::BoundingBox bbox;
  uint32_t page = 0;  // 1-based
  uint8_t level = 0;
};

std::vector<OutlineEntry> walk(const model::DocumentNode& root);

}  // namespace kivo::api::outline
