#pragma once
// Builds structure trees for the tagged-structure tests (compiled into the test binary only).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "formats/pdf/engine/structure_tree.hpp"

namespace kivo::formats::pdf::tagged::testing {

struct TreeBuilder {
  engine::StructTree tree;

  // A new element under `parent` (a root when none), with its own page when one is given.
  std::uint32_t add(std::string type, std::optional<std::uint32_t> parent = std::nullopt,
                    std::optional<std::size_t> page = std::nullopt) {
    const auto index = static_cast<std::uint32_t>(tree.elements.size());
    engine::StructElement element;
    element.type = std::move(type);
    element.page = page;
    element.page_is_own = page.has_value();
    element.parent = parent;
    tree.elements.push_back(std::move(element));
    if (parent) {
      engine::StructChild child;
      child.kind = engine::StructChild::Kind::Element;
      child.element = index;
      tree.elements[*parent].children.push_back(child);
    } else {
      tree.roots.push_back(index);
    }
    return index;
  }
  // A marked-content reference child.
  void mcid(std::uint32_t element, std::uint32_t mcid, std::size_t page = 0) {
    engine::StructChild child;
    child.kind = engine::StructChild::Kind::MarkedContent;
    child.mcid = mcid;
    child.page = page;
    tree.elements[element].children.push_back(child);
  }
  void attr(std::uint32_t element, std::string name, engine::Object value) {
    tree.elements[element].attributes.push_back(
        engine::StructAttribute{std::move(name), std::move(value)});
  }
  engine::StructElement& operator[](std::uint32_t element) { return tree.elements[element]; }
};

}  // namespace kivo::formats::pdf::tagged::testing
