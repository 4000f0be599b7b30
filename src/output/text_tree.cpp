/*
 * Renders a document tree as plain text or Markdown. `render_tree` walks the root's children in
 * order, writes page separators when a child starts on a later page, and sends each node to
 * `render_at_depth`. That function dispatches on the node kind to one writer per block, and it
 * recurses into documents and sections only until `kMaxTreeDepth`. Tables are gathered into rows,
 * turned into a dense or sparse grid, and then written by `tables::write_table`. Aligned lines go
 * through `layout_spans`, which pads spans to their columns and, in Markdown, shares emphasis
 * markers across nearby spans.
 */
#include "output/text_tree.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"
#include "output/prim_spatial/tables.hpp"
#include "output/prim_spatial/text_ops.hpp"
#include "structure/engine/structure_engine.hpp"

namespace kivo::output::text_tree {
namespace {

namespace nk = model::node_kind;
namespace tables = prim_spatial::tables;
namespace text_ops = prim_spatial::text_ops;
using text_ops::ensure_blank_line;

constexpr std::size_t kMaxHeadingMarks = 6;
constexpr std::string_view kFence = "```";

// One collected table row: (column, text) pairs in placement order; a later pair wins.
using CellPairs = std::vector<std::pair<std::uint32_t, std::string_view>>;

// TableRow children become rows made of their TableCell children. A TableCell placed directly
// under the table joins the last row, and starts a first row if none exists yet. Children of any
// other kind are ignored.
std::vector<CellPairs> collect_rows(const model::DocumentNode& table) {
  std::vector<CellPairs> rows;
  for (const model::DocumentNode& child : table.children) {
    if (child.kind.is<nk::TableRow>()) {
      CellPairs& row = rows.emplace_back();
      for (const model::DocumentNode& cell_node : child.children) {
        if (const auto* cell = cell_node.kind.get_if<nk::TableCell>())
          row.emplace_back(cell->col, cell->text);
      }
    } else if (const auto* cell = child.kind.get_if<nk::TableCell>()) {
      if (rows.empty())
        rows.emplace_back();
      rows.back().emplace_back(cell->col, cell->text);
    }
  }
  return rows;
}

// Grid of the collected rows: every column below `cols` when fits_dense allows, else only the
// columns some cell names (a table claiming billions of columns writes only what it holds).
tables::TableGrid table_grid(const std::vector<CellPairs>& rows, std::uint32_t cols) {
  tables::TableGrid grid;
  std::size_t cell_count = 0;
  for (const CellPairs& row : rows)
    cell_count += row.size();
  // The sparse branch keeps only the distinct column numbers below `cols`, sorted. So cells with
  // col 3 and col 900 on a 1000-column table give two grid columns.
  if (tables::fits_dense(rows.size(), cols, cell_count)) {
    grid.columns.resize(cols);
    for (std::uint32_t col = 0; col < cols; ++col)
      grid.columns[col] = col;
  } else {
    for (const CellPairs& row : rows) {
      for (const auto& [col, text] : row) {
        if (col < cols)
          grid.columns.push_back(col);
      }
    }
    std::sort(grid.columns.begin(), grid.columns.end());
    grid.columns.erase(std::unique(grid.columns.begin(), grid.columns.end()), grid.columns.end());
  }
  for (std::size_t row_idx = 0; row_idx < rows.size(); ++row_idx) {
    tables::GridRow& grid_row = grid.rows.emplace_back();
    // A row index past UINT32_MAX is clamped rather than wrapped.
    grid_row.row = static_cast<std::uint32_t>(std::min<std::size_t>(row_idx, UINT32_MAX));
    grid_row.cells.resize(grid.columns.size());
    for (const auto& [col, text] : rows[row_idx]) {
      // A cell at or beyond the declared column count has no grid column, so it is dropped.
      if (col >= cols)
        continue;
      // `col` is always present in `grid.columns` here: every column below `cols` exists in the
      // dense case, and every cell's column was added in the sparse case. When two pairs name the
      // same column, the later one overwrites the earlier.
      const auto slot =
          std::lower_bound(grid.columns.begin(), grid.columns.end(), col) - grid.columns.begin();
      grid_row.cells[static_cast<std::size_t>(slot)] = std::string(text);
    }
  }
  return grid;
}

void write_table(const model::DocumentNode& node, const nk::Table& table, std::string& out,
                 TreeMarkup markup) {
  ensure_blank_line(out);
  const std::vector<CellPairs> rows = collect_rows(node);
  // With no rows, the output is only the blank line and a newline.
  if (!rows.empty())
    tables::write_table(table_grid(rows, table.cols), markup == TreeMarkup::Markdown, out);
  out += '\n';
}

void write_list(const model::DocumentNode& node, const nk::List& list, std::string& out) {
  ensure_blank_line(out);
  std::uint64_t number = 0;
  for (const model::DocumentNode& child : node.children) {
    const auto* item = child.kind.get_if<nk::ListItem>();
    if (item == nullptr)
      continue;
    // Only ListItem children advance the number, so skipped non-item children leave no gaps in the
    // numbering.
    ++number;
    out += list.ordered ? std::to_string(number) + ". " : std::string("- ");
    out += model::trim(item->text);
    out += '\n';
  }
}

// Lines of a quote: split at "\n" (a "\r" before it goes too); a last piece only when not empty.
void write_quote(std::string_view text, std::string& out) {
  ensure_blank_line(out);
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // A "\r" is stripped only before a "\n". A trailing "\r" on the last piece stays, so
    // "a\r\nb\n" gives "> a" and "> b".
    if (newline != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    out += "> ";
    out += line;
    out += '\n';
    if (newline == std::string_view::npos)
      break;
    text.remove_prefix(newline + 1);
  }
}

void write_heading(const nk::Heading& heading, std::string& out, TreeMarkup markup) {
  ensure_blank_line(out);
  if (markup == TreeMarkup::Markdown) {
    // Markdown heading marks are capped at six. For example, level 9 writes "######".
    out.append(std::min<std::size_t>(heading.level, kMaxHeadingMarks), '#');
    out += ' ';
  }
  out += model::trim(heading.text);
  out += '\n';
  // The blank line after the heading keeps following text from joining it.
  ensure_blank_line(out);
}

void write_image(const nk::Image& image, std::string& out, TreeMarkup markup) {
  if (markup == TreeMarkup::Markdown) {
    out += "![";
    // In Markdown an image is always written, with "image" used when there is no alt text. Plain
    // text writes a line only for non-empty alt text.
    out += image.alt_text ? *image.alt_text : std::string("image");
    out += "]()\n";
  } else if (image.alt_text && !image.alt_text->empty()) {
    out += "[Image: " + *image.alt_text + "]\n";
  }
}

// Code without the blank lines before it and the white space after it; its first line keeps its
// indentation, which the lines after it are set against.
std::string_view trim_code(std::string_view text) {
  text = model::trim_end(text);
  std::size_t start = 0;
  // Each line break moves `start` past itself, and the first non-blank character stops the scan.
  // So "\n  \n    x\n  y" keeps "    x\n  y".
  for (std::size_t pos = 0; pos < text.size();) {
    const model::DecodedChar decoded = model::decode_char(text, pos);
    pos += decoded.length;
    if (decoded.code_point == U'\n' || decoded.code_point == U'\r')
      start = pos;
    else if (!model::is_white_space(decoded.code_point))
      break;
  }
  return text.substr(start);
}

void write_code(const nk::CodeBlock& code, std::string& out, TreeMarkup markup) {
  ensure_blank_line(out);
  if (markup == TreeMarkup::Markdown) {
    out += kFence;
    if (code.language)
      out += *code.language;
    out += '\n';
  }
  out += trim_code(code.text);
  out += '\n';
  if (markup == TreeMarkup::Markdown) {
    out += kFence;
    out += '\n';
  }
}

void write_footnote(const nk::Footnote& note, std::string& out, TreeMarkup markup) {
  // Footnotes add no blank line before themselves, so consecutive notes stay on adjacent lines.
  out += markup == TreeMarkup::Markdown ? "[^" : "[";
  out += note.label;
  out += markup == TreeMarkup::Markdown ? "]: " : "] ";
  out += model::trim(note.text);
  out += '\n';
}

void write_trimmed_line(std::string_view text, std::string& out) {
  out += text;
  out += '\n';
}

void render_at_depth(const model::DocumentNode& node, std::string& out, TreeMarkup markup,
                     std::size_t depth);

void render_children(const model::DocumentNode& node, std::string& out, TreeMarkup markup,
                     std::size_t depth) {
  // Children below the depth limit are dropped silently, which bounds recursion on deeply nested
  // trees.
  if (depth >= kMaxTreeDepth)
    return;
  for (const model::DocumentNode& child : node.children)
    render_at_depth(child, out, markup, depth + 1);
}

void render_at_depth(const model::DocumentNode& node, std::string& out, TreeMarkup markup,
                     std::size_t depth) {
  node.kind.visit(model::Overloaded{
      [&](const nk::Document&) { render_children(node, out, markup, depth); },
      [&](const nk::Section&) { render_children(node, out, markup, depth); },
      [&](const nk::Heading& heading) { write_heading(heading, out, markup); },
      [&](const nk::Paragraph& paragraph) {
        ensure_blank_line(out);
        write_trimmed_line(model::trim(paragraph.text), out);
      },
      [&](const nk::Table& table) { write_table(node, table, out, markup); },
      [&](const nk::List& list) { write_list(node, list, out); },
      [&](const nk::ListItem& item) {
        // A list item outside a List is written as an unnumbered bullet.
        out += "- ";
        write_trimmed_line(model::trim(item.text), out);
      },
      [&](const nk::Image& image) { write_image(image, out, markup); },
      [&](const nk::CodeBlock& code) { write_code(code, out, markup); },
      [&](const nk::BlockQuote& quote) { write_quote(quote.text, out); },
      [&](const nk::Footnote& note) { write_footnote(note, out, markup); },
      [&](const nk::AlignedLine& line) {
        write_trimmed_line(model::trim_end(layout_spans(line.spans, markup)), out);
      },
      [](const auto&) {},  // rows, cells outside a table, page headers and footers
  });
}

void write_page_separator(std::uint64_t page_number, std::string& out, TreeMarkup markup) {
  ensure_blank_line(out);
  // Markdown writes a rule followed by an italic page label. Plain text writes a single "--- page
  // N ---" line.
  const std::string number = std::to_string(page_number);
  out += markup == TreeMarkup::Markdown ? "---\n_page " + number + "_\n"
                                        : "--- page " + number + " ---\n";
}

// Blank columns across which two spans of one emphasis share a pair of markers, as the layout
// Markdown joins its runs.
constexpr std::size_t kSpanJoinGap = 4;

struct Emphasis {
  bool bold = false;
  bool italic = false;
  bool operator==(const Emphasis&) const = default;
  bool plain() const { return !bold && !italic; }
  // The marker is "***" for bold with italic, "**" for bold, "*" for italic, and empty for plain.
  std::string_view marker() const { return bold ? (italic ? "***" : "**") : (italic ? "*" : ""); }
};

// True for text of nothing but punctuation and white space (and not empty).
bool neutral_text(std::string_view text) {
  if (text.empty())
    return false;
  for (std::size_t pos = 0; pos < text.size();) {
    // Each character is decoded as UTF-8 first, so non-ASCII punctuation and white space count as
    // neutral too.
    const model::DecodedChar decoded = model::decode_char(text, pos);
    if (!model::is_white_space(decoded.code_point) && !model::is_punctuation(decoded.code_point))
      return false;
    pos += decoded.length;
  }
  return true;
}

// Each span's emphasis for the markers: none for a link (its own markup), the span's own, or for a
// span of punctuation and blanks the emphasis of the nearest spans around it when they share one.
std::vector<std::optional<Emphasis>> span_emphasis(std::span<const model::InlineSpan> spans) {
  std::vector<std::optional<Emphasis>> out(spans.size());
  std::vector<bool> neutral(spans.size(), false);
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    if (spans[idx].link)
      continue;
    out[idx] = Emphasis{spans[idx].bold, spans[idx].italic};
    neutral[idx] = neutral_text(spans[idx].text);
  }
  std::optional<std::size_t> before;  // the last span that is neither neutral nor a link
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    if (!out[idx] || !neutral[idx]) {
      // A link clears `before`, so neutral spans right after a link become plain.
      before = out[idx] ? std::optional<std::size_t>(idx) : std::nullopt;
      continue;
    }
    std::size_t after = idx + 1;
    // The scan jumps over a run of neutral spans to reach the next non-neutral span. For example,
    // bold "Total", plain ": ", bold "42" makes ": " bold, and one marker pair then covers all
    // three.
    while (after < spans.size() && out[after] && neutral[after])
      ++after;
    const bool shared =
        before && after < spans.size() && out[after] && *out[*before] == *out[after];
    // A neutral span without matching neighbours on both sides becomes plain, not its own
    // emphasis.
    out[idx] = shared ? *out[*before] : Emphasis{};
  }
  return out;
}

// Appends the closing marker of `open` right after the line's last visible character.
void close_emphasis(std::string& line, Emphasis& open) {
  if (open.plain())
    return;
  // The marker goes before trailing white space, so "**foo  " becomes "**foo**  ". `open` is then
  // reset to plain.
  const std::size_t kept = model::trim_end(line).size();
  const std::string tail = line.substr(kept);
  line.resize(kept);
  line += open.marker();
  line += tail;
  open = Emphasis{};
}

}  // namespace

std::string layout_spans(std::span<const model::InlineSpan> spans, TreeMarkup markup) {
  const std::vector<std::optional<Emphasis>> emphasis =
      markup == TreeMarkup::Markdown
          ? span_emphasis(spans)
          : std::vector<std::optional<Emphasis>>(spans.size(), Emphasis{});
  std::string line;
  std::size_t cursor = 0;
  Emphasis open;
  for (std::size_t idx = 0; idx < spans.size(); ++idx) {
    const model::InlineSpan& span = spans[idx];
    const std::size_t column = std::min(span.col, kMaxSpanColumn);
    // A span starting at or before the cursor gets no padding, so overlapping spans are simply
    // concatenated.
    const std::size_t gap = column > cursor ? column - cursor : 0;
    // An open marker is closed before the padding when the span is a link, its emphasis differs,
    // or the gap is over `kSpanJoinGap`. For example, bold "Name" at column 0 and bold "Value" at
    // column 6 leave a gap of 2 and give "**Name  Value**". With "Value" at column 10 the gap is
    // 6, which gives "**Name**      **Value**".
    if (!emphasis[idx] || *emphasis[idx] != open || gap > kSpanJoinGap)
      close_emphasis(line, open);
    line.append(gap, ' ');
    // The cursor counts UTF-8 characters, not bytes, so columns line up for multibyte text.
    cursor = column + model::utf8_char_count(span.text);
    if (!emphasis[idx]) {
      line.append("[").append(span.text).append("](").append(*span.link).append(")");
      continue;
    }
    const std::string_view text = span.text;
    const std::string_view body = model::trim_start(text);
    // Leading white space stays outside the opening marker. A span that is only white space opens
    // nothing.
    if (open.plain() && !emphasis[idx]->plain() && !body.empty()) {
      line += text.substr(0, text.size() - body.size());
      open = *emphasis[idx];
      line += open.marker();
      line += body;
    } else {
      line += text;
    }
  }
  // Any marker still open at the end of the line is closed here.
  close_emphasis(line, open);
  return line;
}

std::string render_tree(const model::DocumentNode& root, TreeMarkup markup) {
  std::string out;
  std::uint64_t tracker = 0;
  for (const model::DocumentNode& child : root.children) {
    // Separators are written only when a child moves past the tracked page. Each skipped page gets
    // one separator, labelled with its index plus one. For example, tracker 0 and page 2 write
    // labels 2 and 3, then set the tracker to 2.
    if (child.page > tracker) {
      for (std::uint64_t page_idx = tracker + 1; page_idx <= child.page; ++page_idx) {
        write_page_separator(page_idx + 1, out, markup);
      }
      out += '\n';
      tracker = child.page;
    }
    render_at_depth(child, out, markup, 1);
    // A child ending on a later page moves the tracker to its last page, so the next child on that
    // page gets no separator.
    if (child.page_end > tracker + 1)
      tracker = std::uint64_t{child.page_end} - 1;
  }
  // Trailing blank output is removed, and a non-empty result ends with exactly one newline.
  text_ops::trim_end_in_place(out);
  if (!out.empty())
    out += '\n';
  return out;
}

void render_tree_node(const model::DocumentNode& node, std::string& out, TreeMarkup markup) {
  // Unlike `render_tree`, the given node itself is rendered at depth 0, so its children start at
  // depth 1.
  render_at_depth(node, out, markup, 0);
}

std::string render(const model::DocumentNode& root) {
  return render_tree(root, TreeMarkup::Text);
}

std::string render(const structure::engine::StructureResult& result) {
  return render(result.root);
}

void render_node(const model::DocumentNode& node, std::string& out) {
  render_tree_node(node, out, TreeMarkup::Text);
}

}  // namespace kivo::output::text_tree
