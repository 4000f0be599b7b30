#pragma once
// Blocks: the unit the primitive renderer writes. One block per non-blank text primitive, with
// the roles its semantic hints give it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kivo::model {
struct Primitive;
}

namespace kivo::output::prim_spatial::blocks {

// Page region of a block; it only decides which table cells form one table.
enum class BlockRegion : std::uint8_t { Body, PageHeader, PageFooter, Footnote, Sidebar };

// 0-based table coordinates named by a cell or header hint; for text of a flattened nested
// table, the outermost cell that encloses it.
struct CellPosition {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

struct Block {
  std::string text;  // content trimmed of Unicode white space; never empty
  bool bold = false;
  bool italic = false;
  std::uint8_t heading_level = 0;  // 0: not a heading
  bool list_item = false;
  bool ordered = false;         // meaningful only with list_item
  std::uint8_t list_depth = 0;  // nesting of a list item, 0 for the outermost level
  std::optional<CellPosition> cell;
  BlockRegion region = BlockRegion::Body;
  std::optional<std::string> link;  // URL of a link hint over the whole text
  // Links over part of the text: their own words and URL, in hint order.
  std::vector<std::pair<std::string, std::string>> anchored_links;
};

// Blocks of one page's primitives, given in rendering order; non-text and blank primitives give none.
std::vector<Block> extract_blocks(std::span<const model::Primitive* const> page_primitives);

}  // namespace kivo::output::prim_spatial::blocks
