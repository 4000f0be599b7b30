#pragma once
// Writing blocks as plain text or Markdown: headings, list items, paragraphs and tables rebuilt
// from cell hints. Nothing is escaped.

#include <span>
#include <string>
#include <string_view>

#include "output/prim_spatial/blocks.hpp"

namespace kivo::output::prim_spatial::render {

// Appends the blocks to `out`, which already holds the earlier pages.
void render_blocks(std::span<const blocks::Block> page_blocks, std::string& out, bool markdown);

// Blank-line rule (see text_ops::ensure_blank_line).
void ensure_blank_line(std::string& out);

// True when the text already carries a list marker: it starts with "- " or "* ", or it starts
// with an ASCII digit and contains ". " anywhere.
bool already_prefixed(std::string_view text);

// The block's text with "***", "**" or "*" for bold and italic, wrapped as "[...](url)" when linked.
std::string format_inline_markdown(const blocks::Block& block);

}  // namespace kivo::output::prim_spatial::render
