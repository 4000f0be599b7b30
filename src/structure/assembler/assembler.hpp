#pragma once
// The assembler: the last stage of the structure engine. It reads the document one page flush at
// a time (primitives in reading order, with their hints) and builds the DocumentNode tree:
// sections, headings, paragraphs, lists, tables, aligned lines, images, footnotes, and page
// headers and footers, the latter possibly set apart as artifacts. Paragraphs, lists and tables
// stay open across a page break while the next page continues them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/document.hpp"
#include "model/primitives.hpp"
#include "model/warning.hpp"
#include "structure/assembler/classify.hpp"
#include "structure/assembler/helpers.hpp"
#include "structure/assembler/types.hpp"
#include "structure/engine/page_flush.hpp"
#include "structure/engine/structure_config.hpp"
#include "structure/visual_lines/visual_line.hpp"

namespace kivo::structure::assembler {

// What the assembler hands back at the end of a run.
struct AssemblyResult {
  model::DocumentNode root;  // kind Document; its children are the top-level nodes
  std::vector<model::DocumentNode>
      artifacts;                         // page headers and footers set apart, in the order met
  std::vector<model::Warning> warnings;  // in the order raised
};

// One assembler serves one structuring run: fed every page flush once, in increasing page order,
// then consumed by finish(). Single-threaded; never fails (surprises become warnings).
class Assembler {
 public:
  // Only config.keep_artifacts is read.
  explicit Assembler(engine::StructureConfig config);
  // An assembler with the default settings (artifacts kept apart).
  static Assembler with_defaults();

  // Reads one page into the tree being built. A flush with the same page number as the previous
  // one runs no page-change step. Nothing is closed at the end of a page.
  void process_page(const engine::PageFlush& flush);
  // The same for a page whose primitives, in reading order, the caller keeps: the flush's own
  // list is not read.
  void process_page(const engine::PageFlush& flush, std::span<const model::Primitive> primitives);

  // Flushes and closes everything still open, auto-closing sections with a warning, and returns
  // the root, the artifacts and the warnings.
  AssemblyResult finish() &&;

  // Left edges (ascending) of the open table's columns, edges within 0.015 of an earlier one
  // merged; nothing when no table is open or fewer than two edges remain.
  std::optional<std::vector<float>> open_table_column_positions() const;

  // True when a guessed heading primitive is really body text (see should_demote_heading in
  // helpers.hpp), judged against the running font-size histogram. A heading the format declares
  // (a format-derived hint governs) is never demoted.
  bool should_demote_heading(const model::Primitive& primitive) const;
  // True for a bold heading piece led by a subsection number, its own or the open block's label
  // run just before it on its line: a heading whatever its size.
  bool is_numbered_subhead(const model::Primitive& primitive) const;
  // A body-size head in small capitals or italics led by a section label, perhaps a run of its
  // own before it.
  bool is_styled_head(const model::Primitive& primitive,
                      const model::PrimitiveKind::Text& text) const;

  // The running font-size histogram: every text primitive is counted once before the page is
  // read and once more when it is dispatched on its own.
  const FontSizeHistogram& font_sizes() const { return font_sizes_; }

 private:
  // Page flow (assembler.cpp).
  void on_page_change(std::span<const model::Primitive> primitives);
  void dispatch(const model::Primitive& primitive, const AssemblerRole& assigned);
  // Settles a break a drawing held open before this primitive, and takes the primitive into the
  // element it continues or the paragraph running on from the page before; true when it did.
  bool end_held_breaks(const model::Primitive& primitive, const AssemblerRole& assigned);
  // A heading piece: demoted to a paragraph's text, joined to the label run before it on its line,
  // or a heading block of its own.
  void heading_step(const model::Primitive& primitive, const roles::Heading& heading);
  // Running text (a paragraph or plain text): into the open item or heading, onto a lone sign, or
  // a paragraph of its own; `close_text` ends the open text block first.
  void running_text_step(const model::Primitive& primitive, float confidence, bool close_text);
  // A drawing: on a page read by position a rule ends the open block (an underline under its last
  // piece waits for the next text); on a page in the reader's order the next content decides.
  void decoration_step(const model::Primitive& primitive);
  // Section hints bracket the primitive's own content: its section starts, then its content when
  // it has any (text that is not blank, or an image), then its section ends.
  void dispatch_with_sections(const model::Primitive& primitive);
  // A primitive that continues the element of the primitive before it (ContinuesPrevious) joins
  // the open text block or list item that element opened (a list item's block set on a line of
  // its own as a line of the item's text); false when nothing fitting is open.
  bool continue_element(const model::Primitive& primitive, const AssemblerRole& assigned);
  // The preparatory actions of the dispatch, in this order: flush text, close table, close list.
  void close_open(bool text, bool table, bool list);
  void warn(model::WarningKind kind, std::string message, std::optional<std::uint32_t> page);
  std::uint32_t page() const { return current_page_.value_or(0); }

  // Sections and leaf nodes (sections.cpp, leaves.cpp).
  void emit_node(model::DocumentNode node);
  // Joins a heading node to the heading placed just before it when it stands right under it at
  // its level and size; true when joined.
  bool join_stacked_heading(model::DocumentNode& node);
  void open_section(const roles::SectionStart& start);
  void end_section();
  void close_top_section();
  void emit_page_furniture(const model::Primitive& primitive, bool header, float confidence);
  void emit_footnote(const model::Primitive& primitive, const roles::Footnote& footnote);
  void emit_sidebar(const model::Primitive& primitive, float confidence);
  void emit_image(const model::Primitive& primitive);

  // Text blocks (text_blocks.cpp).
  void text_step(const model::Primitive& primitive, TextMode mode, std::uint8_t level,
                 float confidence);
  // Emits the open text block, and the block set beside it if any, in the order they opened.
  void flush_text_acc();
  void emit_text_block(TextAccumulator acc);
  // On a page read by position, where two paragraphs stand side by side far apart (boxes the page
  // was not cut into columns for) and are read row by row: parks the open paragraph beside a
  // piece set far right on its line, and turns back to the parked one for a piece right under it.
  void switch_side_block(const model::Primitive& primitive);
  // For a paragraph start guessed at the piece, on a page read by position: true when the piece
  // goes on one of two paragraphs set side by side instead (the open one, or the one parked beside
  // it), and when the piece opens a box on the row under the open paragraph, far beside it, while
  // the row's next piece goes on under the open paragraph (which is parked for it).
  bool keeps_side_blocks(const model::Primitive& primitive);
  // For a paragraph start guessed at the piece, on a page read by position: true when the piece
  // takes up the open paragraph's sentence at the top of the next column (the piece then joins
  // it).
  bool resumes_in_next_column(const model::Primitive& primitive);
  // For a paragraph start guessed at the piece, on a page read by position: true when the piece
  // stands on the line right under the open paragraph, which breaks off inside its sentence, and
  // starts in lower case (the piece then joins it).
  bool runs_on_right_under(const model::Primitive& primitive) const;
  // Places a word or sign set in the margin beside the open paragraph's line, in a size far from
  // the paragraph's (an icon's "!" and its label), as a node of its own and leaves the paragraph
  // open; true when placed.
  bool set_apart_in_margin(const model::Primitive& primitive);
  // True when a text of the page stands right above the piece, over it (the piece heads no column).
  bool text_right_above(const model::Primitive& primitive) const;
  // The open paragraph parked beside a box opening on the row under it (keeps_side_blocks); true
  // when parked.
  bool park_beside_box(const model::Primitive& primitive);
  // True when the drawing and the page's next text stand far beside the open paragraph, on one
  // side (the frame or backing of a box set beside the paragraph).
  bool drawn_beside_open(const model::Primitive& primitive) const;
  // The page's next text that is no page furniture after the primitive at hand (or after
  // `after`, a primitive of the page), if any.
  const model::Primitive* next_text_piece(const model::Primitive* after = nullptr) const;
  void continue_text(const model::Primitive& primitive);
  void continue_or_flush_paragraph(std::span<const model::Primitive> primitives);
  // Holds the open paragraph back from the new page's figure and caption when its sentence goes on
  // under them (resume_past_figure); true when held.
  bool hold_past_figure(std::span<const model::Primitive> primitives);
  // Reopens the held paragraph when the page reaches the line that goes on with it.
  void resume_held_paragraph(std::size_t prim_idx);

  // Lists (lists.cpp).
  void list_item_step(const model::Primitive& primitive, const roles::ListItem& item);
  void continue_list_item(const model::Primitive& primitive, const roles::ListItem& item);
  // Takes text the page shows as part of the open list's last item into it: the text on the line
  // of an item that holds only its marker, and the lines below that continue it at its text's
  // left edge. True when it did.
  bool take_into_open_item(const model::Primitive& primitive);
  // Joins text set like the open heading, further along its line, to it (a title drawn in
  // pieces, some of which the page's look did not mark). True when it did.
  bool join_open_heading(const model::Primitive& primitive);
  // Joins a paragraph's first piece to the open block when that block is a sign alone drawn
  // across the piece's line; true when it did.
  bool join_lone_sign(const model::Primitive& primitive, float confidence);
  void list_page_boundary(const std::optional<AssemblerRole>& first_role);
  void close_list();

  // Tables (tables.cpp).
  void table_cell_step(const model::Primitive& primitive, const roles::TableCell& cell);
  // True when the open table's latest cell step was at (0, 0) from the same page, header flag
  // and nesting as this (0, 0) cell: one more paragraph of that cell.
  bool continues_origin(const model::Primitive& primitive, const roles::TableCell& cell) const;
  void continuation_cell_step(const model::Primitive& primitive,
                              const roles::CellContinuation& cell);
  void add_cell(const model::Primitive& primitive, const roles::TableCell& cell);
  void table_page_boundary(std::span<const model::Primitive> primitives,
                           const std::optional<AssemblerRole>& first_role);
  // Closes the open table and every table it is nested in.
  void close_table();
  // Closes the open table alone: into the table it is nested in, or out to the document.
  void close_innermost_table();
  // Emits a table found on the page that is too small to be one as paragraphs, one per row.
  void emit_rows_as_text(OpenTable& table);
  // A cell of another nesting than the open table's: a nested table sets the open one aside; a
  // cell of an enclosing table closes the nested ones and takes that table up again.
  void follow_table_nesting(const std::vector<std::uint32_t>& nesting);
  // True when the text at `prim_idx` stands beside the open table found on this page (left or
  // right of it, level with its rows) and cells of the table follow it on the page: it is held
  // back and read after the table, so text outside a table never splits it.
  bool stands_beside_table(std::span<const model::Primitive> primitives,
                           std::size_t prim_idx) const;
  // Reads the texts held back beside the table.
  void release_beside_table(std::span<const model::Primitive> primitives);
  // True for a role that adds to an open table: a table cell, a cell continuation or text
  // contained in a cell.
  static bool is_table_content(const AssemblerRole& assigned);

  // What the page being read knows about one of its visual lines.
  struct LineState {
    bool emitted = false;       // turned into a node already
    bool scanned = false;       // the fields below are filled
    std::size_t cell_runs = 0;  // runs with a table-cell role
    bool all_items = true;      // every run has a list-item role
    bool all_furniture = true;  // every run is a page header or footer
    // A bold numbered head run in before the regular weight of its paragraph's text: the runs go
    // through the text step, which parts them.
    bool run_in_head = false;
    std::vector<const model::Primitive*>
        heading_runs;  // runs with a heading role; borrow the flush
  };

  // Aligned lines (aligned_lines.cpp). Returns true when the primitive is consumed.
  bool aligned_line_step(std::size_t line_idx, const visual_lines::VisualLine& line,
                         std::span<const model::Primitive> primitives,
                         std::vector<LineState>& line_states);
  void take_heading_line(const visual_lines::VisualLine& line,
                         std::span<const model::Primitive> primitives);
  void emit_aligned_line(const visual_lines::VisualLine& line,
                         std::span<const model::Primitive> primitives);
  // Numbers the guessed headings' levels for the whole document by their sizes (heading_sizes_).
  void number_heading_levels(model::DocumentNode& root) const;
  // Gives each list item holding its marker alone the paragraph that starts on the marker's line
  // right after it, beside it in the same container (a column of markers read apart from the
  // column of their texts), and each item with no marker the bullet alone right before it; a list
  // left holding markers alone is their paragraphs.
  static void join_marker_texts(model::DocumentNode& root);

  std::vector<model::DocumentNode> nodes_;      // finished top-level nodes
  std::vector<OpenSection> sections_;           // innermost last
  std::vector<model::DocumentNode> artifacts_;  // page headers and footers set apart
  std::vector<model::Warning> warnings_;
  std::optional<TextAccumulator> text_acc_;
  // A paragraph standing beside the open one on the same rows (switch_side_block), and whether it
  // opened first.
  std::optional<TextAccumulator> side_acc_;
  bool side_first_ = false;
  bool column_run_on_ = false;  // the next text step runs on into the next column
  // The page being read and the place of the primitive at hand in it, for a look at what follows.
  std::span<const model::Primitive> page_primitives_;
  std::size_t current_idx_ = 0;
  std::optional<OpenTable> open_table_;
  std::vector<OpenTable> enclosing_tables_;  // tables the open one is nested in, innermost last
  std::vector<std::size_t> beside_table_;    // held-back texts, indices into the flush being read
  std::optional<OpenList> open_list_;
  std::optional<std::uint32_t> current_page_;  // page of the last flush processed
  bool by_position_ = false;                   // that page was read by position
  bool section_depth_warned_ = false;          // the nesting-depth warning was given
  // A drawing (a rule, an underline) came after the open text block on a page read in the
  // reader's order: the block ends unless the next content continues its element.
  bool decoration_break_ = false;
  // The open paragraph runs on into the new page's first text, whose paragraph start was only
  // guessed from the page's look (the page's first line always starts a guessed paragraph): the
  // top of that text.
  std::optional<float> run_on_top_;
  // The box of the last word set apart in an icon (set_apart_in_margin): no sign to join a line.
  std::optional<model::BoundingBox> icon_word_;
  // A paragraph left open at a page's foot, held while the next page's figure and caption go by,
  // and the place on the page where its sentence goes on.
  std::optional<TextAccumulator> held_acc_;
  std::size_t held_resume_ = 0;
  // An underline came after the open text block on a page read by position: the block ends unless
  // the next text runs on in lower case (a link's text wrapped onto the next line).
  bool underline_break_ = false;
  engine::StructureConfig config_;
  FontSizeHistogram font_sizes_;
  // Per heading node emitted, in emission order (the tree's pre-order): its font size when its
  // level was guessed from the page's look and is numbered for the document at finish, else NaN.
  std::vector<float> heading_sizes_;
};

}  // namespace kivo::structure::assembler
