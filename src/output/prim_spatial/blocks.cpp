#include "output/prim_spatial/blocks.hpp"

#include "model/hints.hpp"
#include "model/primitives.hpp"
#include "model/unicode_text.hpp"

namespace kivo::output::prim_spatial::blocks {
namespace {

// Footnote outranks sidebar, sidebar page footer, page footer page header, page header body.
int region_rank(BlockRegion region) {
  switch (region) {
    case BlockRegion::Body: return 0;
    case BlockRegion::PageHeader: return 1;
    case BlockRegion::PageFooter: return 2;
    case BlockRegion::Sidebar: return 3;
    case BlockRegion::Footnote: return 4;
  }
  return 0;
}

void raise_region(Block& block, BlockRegion region) {
  if (region_rank(region) > region_rank(block.region))
    block.region = region;
}

// Applies one hint; kinds the renderer does not use (emphasis and strong included) change nothing.
void apply_hint(Block& block, const model::HintKind& kind) {
  namespace hk = model::hint_kind;
  kind.visit(model::Overloaded{
      [&](const hk::Heading& heading) { block.heading_level = heading.level; },
      [&](const hk::ListItem& item) {
        block.list_item = true;
        block.ordered = item.ordered;
      },
      [&](const hk::TableCell& cell) {
        block.cell = CellPosition{cell.row, cell.col};
      },
      [&](const hk::TableHeader& header) {
        block.cell = CellPosition{0, header.col};
      },
      [&](const hk::PageHeader&) { raise_region(block, BlockRegion::PageHeader); },
      [&](const hk::PageFooter&) { raise_region(block, BlockRegion::PageFooter); },
      [&](const hk::Footnote&) { raise_region(block, BlockRegion::Footnote); },
      [&](const hk::Sidebar&) { raise_region(block, BlockRegion::Sidebar); },
      [&](const hk::Link& link) { block.link = link.url; },
      [](const auto&) {},
  });
}

}  // namespace

std::vector<Block> extract_blocks(std::span<const model::Primitive* const> page_primitives) {
  std::vector<Block> page_blocks;
  for (const model::Primitive* primitive : page_primitives) {
    const model::PrimitiveKind::Text* text = primitive->text();
    if (text == nullptr)
      continue;
    const std::string_view trimmed = model::trim(text->content);
    if (trimmed.empty())
      continue;
    Block block;
    block.text = std::string(trimmed);
    block.bold = text->bold;
    block.italic = text->italic;
    for (const model::SemanticHint& hint : primitive->hints)
      apply_hint(block, hint.kind);
    page_blocks.push_back(std::move(block));
  }
  return page_blocks;
}

}  // namespace kivo::output::prim_spatial::blocks
