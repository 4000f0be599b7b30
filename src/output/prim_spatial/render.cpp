#include "output/prim_spatial/render.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "output/prim_spatial/tables.hpp"
#include "output/prim_spatial/text_ops.hpp"

namespace kivo::output::prim_spatial::render {
namespace {

constexpr std::size_t kMaxHeadingMarks = 6;
constexpr std::size_t kListIndentWidth = 4;
// Deeper list items are written at this depth (word processors stop at nine levels, 0 to 8).
constexpr std::uint8_t kMaxListDepth = 8;

// Markdown table cells take the emphasis of the first run block in the same column whose text
// equals the cell text (bold wins over italic); links are not written in cells.
void emphasise_cells(tables::TableGrid& grid, std::span<const blocks::Block> run) {
  std::map<std::pair<std::uint32_t, std::string_view>, const blocks::Block*> first_by_text;
  for (const blocks::Block& block : run)
    first_by_text.try_emplace({block.cell->col, block.text}, &block);
  for (tables::GridRow& row : grid.rows) {
    for (std::size_t slot = 0; slot < row.cells.size(); ++slot) {
      std::string& text = row.cells[slot];
      const auto found = first_by_text.find({grid.columns[slot], text});
      if (found == first_by_text.end())
        continue;
      if (found->second->bold) {
        text = "**" + text + "**";
      } else if (found->second->italic) {
        text = "*" + text + "*";
      }
    }
  }
}

// Number of consecutive blocks from `first` that have a cell and the region of the first.
std::size_t table_run_length(std::span<const blocks::Block> page_blocks, std::size_t first) {
  const blocks::BlockRegion region = page_blocks[first].region;
  std::size_t end = first;
  while (end < page_blocks.size() && page_blocks[end].cell && page_blocks[end].region == region)
    ++end;
  return end - first;
}

void write_markdown_block(const blocks::Block& block, std::string& out) {
  if (block.heading_level != 0) {
    ensure_blank_line(out);
    out.append(std::min<std::size_t>(block.heading_level, kMaxHeadingMarks), '#');
    out += ' ';
    out += block.text;
  } else if (block.list_item) {
    // Four spaces a level nest an item under the one before, whether that one is "- " or "1. ",
    // in every common Markdown dialect.
    out.append(kListIndentWidth * std::min(block.list_depth, kMaxListDepth), ' ');
    if (!already_prefixed(block.text))
      out += block.ordered ? "1. " : "- ";
    out += format_inline_markdown(block);
  } else {
    ensure_blank_line(out);
    out += format_inline_markdown(block);
  }
  out += '\n';
}

void write_text_block(const blocks::Block& block, std::string& out) {
  if (block.list_item && block.heading_level == 0) {
    if (!already_prefixed(block.text))
      out += block.ordered ? "  - " : "- ";
  } else {
    ensure_blank_line(out);
  }
  out += block.text;
  out += '\n';
}

}  // namespace

void ensure_blank_line(std::string& out) {
  text_ops::ensure_blank_line(out);
}

bool already_prefixed(std::string_view text) {
  if (text.size() >= 2 && (text.starts_with("- ") || text.starts_with("* ")))
    return true;
  return !text.empty() && text.front() >= '0' && text.front() <= '9' &&
         text.find(". ") != std::string_view::npos;
}

std::string format_inline_markdown(const blocks::Block& block) {
  std::string result;
  if (block.bold && block.italic) {
    result = "***" + block.text + "***";
  } else if (block.bold) {
    result = "**" + block.text + "**";
  } else if (block.italic) {
    result = "*" + block.text + "*";
  } else {
    result = block.text;
  }
  if (block.link)
    result = "[" + result + "](" + *block.link + ")";
  return result;
}

void render_blocks(std::span<const blocks::Block> page_blocks, std::string& out, bool markdown) {
  std::size_t block_idx = 0;
  while (block_idx < page_blocks.size()) {
    const blocks::Block& block = page_blocks[block_idx];
    if (block.cell) {
      const std::span<const blocks::Block> run =
          page_blocks.subspan(block_idx, table_run_length(page_blocks, block_idx));
      tables::TableGrid grid = tables::build_table_grid(run);
      if (markdown)
        emphasise_cells(grid, run);
      ensure_blank_line(out);
      tables::write_table(grid, markdown, out);
      block_idx += run.size();
      continue;
    }
    if (markdown) {
      write_markdown_block(block, out);
    } else {
      write_text_block(block, out);
    }
    ++block_idx;
  }
}

}  // namespace kivo::output::prim_spatial::render
