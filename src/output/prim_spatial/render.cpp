#include "output/prim_spatial/render.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "model/unicode_text.hpp"
#include "output/prim_spatial/tables.hpp"
#include "output/prim_spatial/text_ops.hpp"

namespace kivo::output::prim_spatial::render {
namespace {

constexpr std::size_t kMaxHeadingMarks = 6;
constexpr std::size_t kListIndentWidth = 4;
// Deeper list items are written at this depth (word processors stop at nine levels, 0 to 8).
constexpr std::uint8_t kMaxListDepth = 8;

// A cell of the run that spans rows: row, column, row span.
using SpanningCell = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;

// True when the cell `next` starts a table of its own after the cell `last` of a run: one the
// reader numbers as another table; and, as a reader gives each table's cells row by row, a cell
// before the latest one (row first, then column), which belongs to a grid that starts over: the
// next of two tables with nothing between them. The
// exception is further content of a cell of the run with the same row span (`spanning`, a word
// processor's vertical merge), met in a row that span covers: the row after the latest cell's, or
// the latest cell's own row when that cell stands left of it.
bool starts_over(const blocks::CellPosition& last, const blocks::CellPosition& next,
                 const std::set<SpanningCell>& spanning) {
  if (next.table != last.table)
    return true;
  if (next.row > last.row || (next.row == last.row && next.col >= last.col))
    return false;
  const std::uint64_t met_row = std::uint64_t{last.row} + (last.col < next.col ? 0 : 1);
  return !(met_row > next.row && met_row < std::uint64_t{next.row} + next.rowspan &&
           spanning.contains({next.row, next.col, next.rowspan}));
}

// Number of consecutive blocks from `first` that have a cell and the region of the first, up to
// the first cell of a next table.
std::size_t table_run_length(std::span<const blocks::Block> page_blocks, std::size_t first) {
  const blocks::BlockRegion region = page_blocks[first].region;
  std::set<SpanningCell> spanning;  // cells of the run that span rows
  std::size_t end = first;
  while (end < page_blocks.size() && page_blocks[end].cell && page_blocks[end].region == region) {
    const blocks::CellPosition& cell = *page_blocks[end].cell;
    if (end > first && starts_over(*page_blocks[end - 1].cell, cell, spanning))
      break;
    if (cell.rowspan > 1)
      spanning.emplace(cell.row, cell.col, cell.rowspan);
    ++end;
  }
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

// The block's text with each link over part of it written around its own words: each link's
// words are looked for after the previous link's, and a link whose words are not found is left
// out. Nothing is written when no link is found.
std::optional<std::string> with_anchored_links(const blocks::Block& block) {
  std::string out;
  std::size_t from = 0;
  bool any = false;
  for (const auto& [anchor_text, url] : *block.anchored_links) {
    const std::string_view words = model::trim(anchor_text);
    const std::size_t at = words.empty() ? std::string::npos : block.text.find(words, from);
    if (at == std::string::npos)
      continue;
    out.append(block.text, from, at - from);
    out.append("[").append(words).append("](").append(url).append(")");
    from = at + words.size();
    any = true;
  }
  if (!any)
    return std::nullopt;
  out.append(block.text, from);
  return out;
}

std::string format_inline_markdown(const blocks::Block& block) {
  // A link over the whole text is written around the emphasis; links over its words inside it.
  std::optional<std::string> link;
  if (block.link)
    link = *block.link;
  std::optional<std::string> linked_words;
  if (block.anchored_links && !block.anchored_links->empty()) {
    const auto& [anchor_text, url] = block.anchored_links->front();
    if (block.anchored_links->size() == 1 && model::trim(anchor_text) == block.text)
      link = url;
    else if (!link)
      linked_words = with_anchored_links(block);
  }
  const std::string& text = linked_words ? *linked_words : block.text;
  std::string result;
  if (block.bold && block.italic) {
    result = "***" + text + "***";
  } else if (block.bold) {
    result = "**" + text + "**";
  } else if (block.italic) {
    result = "*" + text + "*";
  } else {
    result = text;
  }
  if (link)
    result = "[" + result + "](" + *link + ")";
  return result;
}

void render_blocks(std::span<const blocks::Block> page_blocks, std::string& out, bool markdown) {
  std::size_t block_idx = 0;
  while (block_idx < page_blocks.size()) {
    const blocks::Block& block = page_blocks[block_idx];
    if (block.cell) {
      const std::span<const blocks::Block> run =
          page_blocks.subspan(block_idx, table_run_length(page_blocks, block_idx));
      const tables::TableGrid grid = tables::build_table_grid(run, markdown);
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
