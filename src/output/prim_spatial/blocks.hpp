#pragma once
// Blocks: the unit the primitive renderer writes. One block per non-blank text primitive, with
// the roles its semantic hints give it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/out_of_line.hpp"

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
  std::uint32_t rowspan = 1;  // rows the cell covers, from its cell hint
  std::uint32_t table = 0;    // the reader's table number, from its cell hint
};

using model::OutOfLine;

struct Block {
  std::string text;             // content trimmed of Unicode white space; never empty
  OutOfLine<std::string> link;  // URL of a link hint over the whole text
  // Links over part of the text: their own words and URL, in hint order; absent when none.
  OutOfLine<std::vector<std::pair<std::string, std::string>>> anchored_links;
  std::optional<CellPosition> cell;
  bool bold = false;
  bool italic = false;
  std::uint8_t heading_level = 0;  // 0: not a heading
  bool list_item = false;
  bool ordered = false;         // meaningful only with list_item
  std::uint8_t list_depth = 0;  // nesting of a list item, 0 for the outermost level
  BlockRegion region = BlockRegion::Body;
  // The primitive goes on with the element of the one before it: a block that is no table cell
  // joins the block before it when that one is no table cell either (see join).
  bool continues = false;
};

// The block of one primitive; none for a primitive that is not text or whose text is blank.
std::optional<Block> block_of(const model::Primitive& primitive);

// Appends `next` to `into`, after a space: `into` keeps its roles and emphasis, and a link over the
// whole text of either becomes a link over its own words.
void join(Block& into, Block&& next);

// True when `next` is written as part of `previous` (see join) rather than on its own.
bool joins(const Block& previous, const Block& next);

}  // namespace kivo::output::prim_spatial::blocks
