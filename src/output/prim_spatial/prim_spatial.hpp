#pragma once
// Primitive renderer: plain text or Markdown of DOCX and XLSX pages straight from their
// primitives. Order within a page is emission order; boxes are never read; roles come from hints.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/decoder.hpp"
#include "output/prim_spatial/blocks.hpp"

namespace kivo::output::prim_spatial {

// Renders primitives of any pages, given in any order. Pages with primitives are written in
// page order, each after its separator ("--- page N ---" in text, "---" in Markdown) unless it
// is the first page; pages without primitives write nothing. The result has its trailing white
// space removed and ends with one "\n", or is empty. `page_count` never changes the text: a page
// beyond the primitives' pages is empty. Never fails.
std::string render_impl(std::span<const model::Primitive> primitives, std::uint32_t page_count,
                        bool markdown);

// Each page that has primitives rendered on its own, in page order, as render_impl renders a
// document of that page alone (no separator): `visit(page_index, text)`. Reads the primitives in
// place, so a document's pages cost no copy of them.
void render_each_page(std::span<const model::Primitive> primitives, bool markdown,
                      const std::function<void(std::uint32_t, std::string)>& visit);

// Primitives received one at a time (model::PrimitiveReceiver), each turned into its block as it
// arrives and then dropped, so that rendering a document read this way costs a block per text
// primitive rather than the primitive itself.
class BlockCollector final : public model::PrimitiveReceiver {
 public:
  void add(model::Primitive primitive) override;
  void expect(std::size_t count) override;
  [[nodiscard]] std::size_t mark() const override { return blocks_.size(); }
  void roll_back(std::size_t mark) override;

  // Each page with blocks rendered as render_each_page renders the primitives received, in page
  // order: `visit(page_index, text)`. Pages whose primitives give no block are not visited (their
  // text would be empty). The blocks are used up.
  void render_each_page(bool markdown,
                        const std::function<void(std::uint32_t, std::string)>& visit) &&;

 private:
  std::vector<blocks::Block> blocks_;  // in arrival order
  std::vector<std::uint32_t> pages_;   // page index of each block
  std::vector<std::uint64_t> orders_;  // emission counter of each block
};

// render_impl with the metadata's page count, as plain text.
std::string render_text(std::span<const model::Primitive> primitives,
                        const model::DocumentMetadata& metadata);

// render_impl with the metadata's page count, as Markdown.
std::string render_markdown(std::span<const model::Primitive> primitives,
                            const model::DocumentMetadata& metadata);

}  // namespace kivo::output::prim_spatial
