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
        block.list_depth = item.depth;
      },
      [&](const hk::TableCell& cell) {
        block.cell = CellPosition{cell.row, cell.col, cell.rowspan, cell.table};
      },
      [&](const hk::TableHeader& header) {
        block.cell = CellPosition{0, header.col};
      },
      [&](const hk::PageHeader&) { raise_region(block, BlockRegion::PageHeader); },
      [&](const hk::PageFooter&) { raise_region(block, BlockRegion::PageFooter); },
      [&](const hk::Footnote&) { raise_region(block, BlockRegion::Footnote); },
      [&](const hk::Sidebar&) { raise_region(block, BlockRegion::Sidebar); },
      [&](const hk::ContinuesPrevious&) { block.continues = true; },
      [&](const hk::Link& link) {
        if (link.anchor_text().empty())
          block.link = std::string(link.url());
        else
          block.anchored_links.emplace_if_absent().emplace_back(link.anchor_text(), link.url());
      },
      [](const auto&) {},
  });
}

// Text of a table nested in a cell belongs to the outermost enclosing cell: its own cell hint
// names a position in the nested grid, which is not a position of the table being written.
std::optional<CellPosition> outermost_enclosing_cell(const model::Primitive& primitive) {
  std::optional<model::hint_kind::FlattenedFromTableCell> outermost;
  for (const model::SemanticHint& hint : primitive.hints) {
    const auto* step = hint.kind.get_if<model::hint_kind::FlattenedFromTableCell>();
    if (step != nullptr && (!outermost || step->depth < outermost->depth))
      outermost = *step;
  }
  if (!outermost)
    return std::nullopt;
  return CellPosition{outermost->row, outermost->col};
}

}  // namespace

std::optional<Block> block_of(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr)
    return std::nullopt;
  const std::string_view trimmed = model::trim(text->content);
  if (trimmed.empty())
    return std::nullopt;
  Block block;
  block.text = std::string(trimmed);
  block.bold = text->bold;
  block.italic = text->italic;
  for (const model::SemanticHint& hint : primitive.hints)
    apply_hint(block, hint.kind);
  if (std::optional<CellPosition> enclosing = outermost_enclosing_cell(primitive)) {
    enclosing->table = block.cell ? block.cell->table : 0;
    block.cell = enclosing;
  }
  return block;
}

namespace {

// Adds the links of `from` to those over words of `into`: a link over the whole text of `from` as a
// link over that text.
void append_links_as_anchored(Block& into, Block& from) {
  if (from.link) {
    into.anchored_links.emplace_if_absent().emplace_back(from.text, *from.link);
  } else if (from.anchored_links) {
    auto& links = into.anchored_links.emplace_if_absent();
    for (auto& link : *from.anchored_links)
      links.push_back(std::move(link));
  }
}

}  // namespace

bool joins(const Block& previous, const Block& next) {
  return next.continues && !next.cell && !previous.cell;
}

void join(Block& into, Block&& next) {
  if (into.link) {
    // The whole-text link outranked the links over words; it keeps to the words it covered.
    into.anchored_links = std::vector<std::pair<std::string, std::string>>{{into.text, *into.link}};
    into.link.reset();
  }
  append_links_as_anchored(into, next);
  into.text += ' ';
  into.text += next.text;
}

}  // namespace kivo::output::prim_spatial::blocks
