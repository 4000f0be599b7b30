#include "formats/pdf/tagged/traversal.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "formats/pdf/tagged/flow.hpp"
#include "formats/pdf/tagged/semantics.hpp"
#include "model/number_text.hpp"

namespace kivo::formats::pdf::tagged::traversal {
namespace {

using kivo::model::HintKind;
using model::SemanticHint;

constexpr std::string_view kRoleInference = "tagged-pdf-role-inference";
// Confidence of the paragraphs a run of inline content is laid into.
constexpr float kRunParagraphConfidence = 0.9f;

std::optional<std::uint32_t> page_u32(std::optional<std::size_t> page) {
  if (!page || *page > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  return static_cast<std::uint32_t>(*page);
}

bool is_sectioning(std::string_view type) {
  return type == "Part" || type == "Art" || type == "Sect" || type == "Div";
}

bool is_figure_like(std::string_view type) {
  return type == "Figure" || type == "Formula" || type == "Form";
}

// The block role an element opens, if any.
std::optional<model::BlockEntry> block_role(std::string_view type) {
  if (type == "P")
    return model::BlockEntry{model::BlockKind::Paragraph, 0};
  if (type == "H")
    return model::BlockEntry{model::BlockKind::Heading, 1};
  if (flow::is_heading_type(type))
    return model::BlockEntry{model::BlockKind::Heading, static_cast<std::uint8_t>(type[1] - '0')};
  if (type == "Quote")
    return model::BlockEntry{model::BlockKind::BlockQuote, 0};
  if (type == "Code")
    return model::BlockEntry{model::BlockKind::CodeBlock, 0};
  if (type == "Note" || type == "Annot")
    return model::BlockEntry{model::BlockKind::Sidebar, 0};
  return std::nullopt;
}

// True for an element whose text is one node, however many lines or marked-content sequences
// draw it: the block roles, list items and table cells.
bool holds_one_text(std::string_view type) {
  return block_role(type).has_value() || type == "LI" || type == "TH" || type == "TD";
}

// First occurrence of every MCID per page, order kept.
void drop_repeated_mcids(McidsByPage& map) {
  // Short lists (most elements) are checked in place; long ones through a set.
  constexpr std::size_t kLinearLimit = 32;
  for (auto& [page, mcids] : map) {
    if (mcids.size() <= kLinearLimit) {
      std::size_t kept = 0;
      for (const std::uint32_t mcid : mcids) {
        if (std::find(mcids.begin(), mcids.begin() + static_cast<std::ptrdiff_t>(kept), mcid) ==
            mcids.begin() + static_cast<std::ptrdiff_t>(kept))
          mcids[kept++] = mcid;
      }
      mcids.resize(kept);
      continue;
    }
    std::unordered_set<std::uint32_t> seen;
    seen.reserve(mcids.size());
    std::erase_if(mcids, [&seen](std::uint32_t mcid) { return !seen.insert(mcid).second; });
  }
}

std::vector<std::uint32_t> element_pages(const McidsByPage& map,
                                         std::optional<std::uint32_t> own_page) {
  std::vector<std::uint32_t> pages;
  pages.reserve(map.size() + 1);
  for (const auto& entry : map)
    pages.push_back(entry.first);
  if (own_page && !std::binary_search(pages.begin(), pages.end(), *own_page))
    pages.insert(std::lower_bound(pages.begin(), pages.end(), *own_page), *own_page);
  return pages;
}

// What an element changed in the traversal state, so that leaving it restores the state.
struct Saved {
  bool block = false;
  bool list = false;
  bool link = false;
  bool table = false;
  bool row = false;
  bool cell = false;
  bool list_item = false;
  std::optional<model::ListContext> list_item_value;
  std::optional<model::CellContext> cell_value;
  model::TableEntry row_value;
};

// `flowing`: the element stands inside the line of the text around it, so it opens no block.
Saved enter_element(const engine::StructElement& element, bool flowing,
                    model::TraversalState& state) {
  Saved saved;
  const std::string_view type = element.type;
  if (flowing) {
    // Inline content (a link, a quotation, a word of code, a formula) takes the block around it.
  } else if (std::optional<model::BlockEntry> block = block_role(type)) {
    // A paragraph inside a note is the note's text: the note's role stays on it.
    const bool note_text = block->kind == model::BlockKind::Paragraph && !state.blocks.empty() &&
                           state.blocks.back().kind == model::BlockKind::Sidebar;
    if (!note_text) {
      state.blocks.push_back(*block);
      saved.block = true;
    }
  } else if (type == "Formula") {
    // A formula set on its own (display maths, directly in a section) is a block of its own, as
    // one inside a paragraph is part of that paragraph.
    state.blocks.push_back(model::BlockEntry{model::BlockKind::Paragraph, 0});
    saved.block = true;
  }
  if (type == "L") {
    const auto depth = static_cast<std::uint8_t>(std::min<std::size_t>(state.lists.size(), 255));
    state.lists.push_back(semantics::list_context_for(element, depth));
    saved.list = true;
  } else if (type == "LI") {
    saved.list_item = true;
    saved.list_item_value = state.list_item;
    state.list_item =
        state.lists.empty() ? std::nullopt : std::optional<model::ListContext>(state.lists.back());
  }
  if (std::optional<SemanticHint> link = semantics::link_hint_for(element)) {
    state.links.push_back(std::move(*link));
    saved.link = true;
  }
  if (type == "Table") {
    state.tables.push_back(model::TableEntry{});
    saved.table = true;
  } else if (type == "TR" && !state.tables.empty()) {
    model::TableEntry& table = state.tables.back();
    saved.row = true;
    saved.row_value = table;
    table.in_row = true;
    table.row = table.next_row;
    table.next_column = 0;
    table.next_row = kivo::model::saturating_add(table.next_row, std::uint32_t{1});
  } else if (type == "TH" || type == "TD") {
    saved.cell = true;
    saved.cell_value = state.cell;
    state.cell.reset();
    if (!state.tables.empty() && state.tables.back().in_row) {
      model::TableEntry& table = state.tables.back();
      const std::uint32_t colspan = std::max(semantics::attr_u32(element, "ColSpan"), 1U);
      const std::uint32_t rowspan = std::max(semantics::attr_u32(element, "RowSpan"), 1U);
      state.cell = model::CellContext{type == "TH", table.row, table.next_column, rowspan, colspan};
      table.next_column = kivo::model::saturating_add(table.next_column, colspan);
    }
  }
  return saved;
}

void leave_element(const Saved& saved, model::TraversalState& state) {
  if (saved.list_item) {
    state.list_item = saved.list_item_value;
  } else if (saved.cell) {
    state.cell = saved.cell_value;
  } else if (saved.row && !state.tables.empty()) {
    model::TableEntry& table = state.tables.back();
    table.in_row = saved.row_value.in_row;
    table.row = saved.row_value.row;
    table.next_column = saved.row_value.next_column;
  }
  if (saved.table && !state.tables.empty()) {
    state.tables.pop_back();
  } else if (saved.list && !state.lists.empty()) {
    state.lists.pop_back();
  }
  if (saved.link && !state.links.empty())
    state.links.pop_back();
  if (saved.block && !state.blocks.empty())
    state.blocks.pop_back();
}

model::TaggedSemanticNode make_node(const engine::StructElement& element, std::size_t index,
                                    std::optional<std::size_t> parent,
                                    std::optional<std::uint32_t> own_page,
                                    std::vector<std::uint32_t> pages, const McidsByPage& mcids,
                                    const model::TaggedContentMetadata& metadata,
                                    const std::optional<std::string>& alt,
                                    const std::optional<std::string>& expansion,
                                    const std::optional<std::string>& actual) {
  model::TaggedSemanticNode node;
  node.index = index;
  node.parent = parent;
  node.type = element.type;
  node.source_type = element.source_type;
  node.page = own_page;
  node.pages = std::move(pages);
  node.mcids_by_page = mcids;
  node.hints = metadata.hints;
  node.language = metadata.language;
  node.alt_text = alt;
  node.expansion = expansion;
  node.actual_text = actual;
  return node;
}

void bind_marked_content(PageContexts& pages, std::uint32_t page, std::uint32_t mcid,
                         const model::TaggedContentMetadata& metadata,
                         const model::TraversalState& state) {
  model::TaggedPageContext& context = pages[page];
  context.merge_metadata(mcid, metadata);
  context.reading_items.emplace_back(model::ContentItem{metadata.hints, metadata.language,
                                                        metadata.language_origin, mcid,
                                                        state.block, state.formula});
}

// True while the walk is inside a run of inline content standing outside every text block.
bool in_run(const model::TraversalState& state) {
  return state.block && state.block->by_position && state.blocks.empty();
}

// The paragraph a run's text is laid into; where one paragraph ends is read from the page.
SemanticHint run_paragraph_hint() {
  return SemanticHint::from_heuristic(HintKind::Paragraph{}, kRunParagraphConfidence,
                                      kRoleInference);
}

// True when the element brackets a section: a Sect, or a Part, Art or Div that opens with a
// heading, standing outside every text block and table (a grouping element inside a paragraph,
// a note or a cell closes nothing around it).
bool opens_section(const engine::StructTree& tree, const engine::StructElement& element,
                   bool in_block, const model::TraversalState& state) {
  if (in_block || !state.tables.empty() || !is_sectioning(element.type))
    return false;
  if (element.type == "Sect")
    return true;
  for (const engine::StructChild& child : element.children) {
    if (child.kind == engine::StructChild::Kind::ObjectRef)
      continue;
    return child.kind == engine::StructChild::Kind::Element && child.element < tree.elements.size() &&
           flow::is_heading_type(tree.elements[child.element].type);
  }
  return false;
}

// True when the element's first child element is a label (a footnote's number): the note is
// then its label and its text, one paragraph.
bool leads_with_label(const engine::StructTree& tree, const engine::StructElement& element) {
  for (const engine::StructChild& child : element.children) {
    if (child.kind == engine::StructChild::Kind::Element)
      return child.element < tree.elements.size() && tree.elements[child.element].type == "Lbl";
  }
  return false;
}

// Starts a new part of the list item's text the walk is in (`block_part`: the part is a block's,
// or follows one).
void begin_part(model::TraversalState& state, bool block_part) {
  if (!state.block || !state.block_is_list_item)
    return;
  state.block->part = ++state.parts;
  state.block->part_is_block = block_part;
}

// True for an element child that is a block of its own.
bool is_block_child(const engine::StructChild& child, const model::TraversalState& state) {
  return child.kind == engine::StructChild::Kind::Element && child.element < state.flows.size() &&
         state.flows[child.element] == model::Flow::Block;
}

// What visiting an element's children needs of the walk.
struct ChildVisit {
  const engine::StructTree& tree;
  model::TraversalState& state;
  const std::optional<std::string>& language;
  std::size_t index;
  PageContexts& pages;
  std::vector<model::TaggedSemanticNode>& nodes;
  model::BindingCounters& counters;
  const model::TaggedContentMetadata& metadata;
  bool item_children = false;  // the children of a list item: each child is a part of its text
};

void visit_child(const engine::StructChild& child, ChildVisit& visit) {
  switch (child.kind) {
    case engine::StructChild::Kind::Element:
      traverse_structure_element(visit.tree, child.element, visit.state, visit.language,
                                 visit.index, visit.pages, visit.nodes, visit.counters);
      break;
    case engine::StructChild::Kind::MarkedContent:
      if (const std::optional<std::uint32_t> page = page_u32(child.page)) {
        if (in_run(visit.state)) {
          model::TaggedContentMetadata metadata = visit.metadata;
          metadata.add_hint(run_paragraph_hint());
          bind_marked_content(visit.pages, *page, child.mcid, metadata, visit.state);
        } else {
          bind_marked_content(visit.pages, *page, child.mcid, visit.metadata, visit.state);
        }
      }
      break;
    case engine::StructChild::Kind::ObjectRef:
      if (child.object)
        visit.nodes[visit.index].object_refs.emplace_back(child.object->num, child.object->gen);
      ++visit.counters.object_refs;
      break;
  }
}

bool is_note(const engine::StructTree& tree, const engine::StructChild& child) {
  return child.kind == engine::StructChild::Kind::Element && child.element < tree.elements.size() &&
         tree.elements[child.element].type == "Note";
}

// A child that runs inline: a content piece, or an element that is not a block.
bool runs_inline(const engine::StructChild& child, const model::TraversalState& state) {
  if (child.kind == engine::StructChild::Kind::MarkedContent)
    return true;
  return child.kind == engine::StructChild::Kind::Element && child.element < state.flows.size() &&
         state.flows[child.element] != model::Flow::Block;
}

// Visits the children in order. Inside a text block a note (a footnote) comes after the block's
// own content, which it would otherwise cut in two; each child of a list item is a part of its
// text. Outside every block, consecutive children that run inline form a run of inline content:
// its text is one block, laid into paragraphs by position. A run of nothing but code, formulas and
// figures stands as blocks of their own.
void visit_children(const engine::StructElement& element, ChildVisit& visit) {
  const std::vector<engine::StructChild>& kids = element.children;
  model::TraversalState& state = visit.state;
  if (state.block) {
    bool deferred = false;
    bool after_block = false;
    for (const engine::StructChild& child : kids) {
      if (!state.block->by_position && is_note(visit.tree, child)) {
        deferred = true;
        continue;
      }
      if (visit.item_children && child.kind != engine::StructChild::Kind::ObjectRef) {
        begin_part(state, after_block);
        after_block = is_block_child(child, state);
      }
      visit_child(child, visit);
    }
    if (deferred) {
      for (const engine::StructChild& child : kids) {
        if (is_note(visit.tree, child))
          visit_child(child, visit);
      }
    }
    return;
  }
  std::size_t next = 0;
  while (next < kids.size()) {
    if (!runs_inline(kids[next], state)) {
      visit_child(kids[next++], visit);
      continue;
    }
    std::size_t end = next;
    bool stands_alone = true;
    while (end < kids.size() && (runs_inline(kids[end], state) ||
                                 kids[end].kind == engine::StructChild::Kind::ObjectRef)) {
      const engine::StructChild& kid = kids[end];
      if (kid.kind == engine::StructChild::Kind::MarkedContent ||
          (kid.kind == engine::StructChild::Kind::Element &&
           state.flows[kid.element] == model::Flow::Inline)) {
        stands_alone = false;
      }
      ++end;
    }
    if (!stands_alone)
      state.block = model::TextBlock{state.runs++, true};
    for (; next < end; ++next)
      visit_child(kids[next], visit);
    state.block.reset();
  }
}

}  // namespace

void push_page_scoped_reading_item(PageContexts& pages, const std::vector<std::uint32_t>& page_list,
                                   model::TaggedReadingItem item, bool first) {
  if (page_list.empty())
    return;
  const std::uint32_t page = first ? page_list.front() : page_list.back();
  pages[page].reading_items.push_back(std::move(item));
}

void collect_descendant_mcids_by_page_recursive(const engine::StructTree& tree,
                                                std::uint32_t element_index, McidsByPage& map) {
  if (element_index >= tree.elements.size())
    return;
  for (const engine::StructChild& child : tree.elements[element_index].children) {
    if (child.kind == engine::StructChild::Kind::Element) {
      collect_descendant_mcids_by_page_recursive(tree, child.element, map);
    } else if (child.kind == engine::StructChild::Kind::MarkedContent) {
      if (const std::optional<std::uint32_t> page = page_u32(child.page))
        map[*page].push_back(child.mcid);
    }
  }
}

void traverse_structure_element(const engine::StructTree& tree, std::uint32_t element_index,
                                model::TraversalState& state,
                                std::optional<std::string> inherited_language,
                                std::optional<std::size_t> parent, PageContexts& pages,
                                std::vector<model::TaggedSemanticNode>& nodes,
                                model::BindingCounters& counters) {
  if (element_index >= tree.elements.size())
    return;
  if (state.flows.size() != tree.elements.size())
    state.flows = flow::element_flows(tree);
  const engine::StructElement& element = tree.elements[element_index];
  const model::Flow element_flow = state.flows[element_index];
  // Inside a text block (or a run of inline content) an inline element is part of its line.
  const bool flowing = state.block.has_value() && element_flow != model::Flow::Block;
  const Saved saved = enter_element(element, flowing, state);

  std::optional<std::string> language = semantics::extract_language_from_attributes(element);
  if (!language)
    language = std::move(inherited_language);
  const std::optional<std::string> alt =
      is_figure_like(element.type) ? model::normalize_text_value(element.alt) : std::nullopt;
  const std::optional<std::string> actual = model::normalize_text_value(element.actual_text);
  const std::optional<std::string> expansion = model::normalize_text_value(element.expansion);

  McidsByPage mcids;
  collect_descendant_mcids_by_page_recursive(tree, element_index, mcids);
  drop_repeated_mcids(mcids);
  const bool has_mcids = !mcids.empty();

  model::TaggedContentMetadata metadata =
      semantics::content_metadata_for(state, language, expansion, element.source_type);
  if (in_run(state))
    metadata.add_hint(run_paragraph_hint());
  const std::optional<std::uint32_t> own_page =
      element.page_is_own ? page_u32(element.page) : std::nullopt;
  std::vector<std::uint32_t> page_list = element_pages(mcids, own_page);

  const std::size_t index = nodes.size();
  nodes.push_back(make_node(element, index, parent, own_page, page_list, mcids, metadata, alt,
                            expansion, actual));
  for (const std::uint32_t page : page_list) {
    std::vector<std::size_t>& listed = pages[page].semantic_nodes;
    if (std::find(listed.begin(), listed.end(), index) == listed.end())
      listed.push_back(index);
  }
  if (parent && *parent < nodes.size())
    nodes[*parent].children.push_back(index);
  // A block inside a list item (a headline, a paragraph, a nested list) is a part of the item's
  // text, and so is what follows it.
  const bool item_part =
      state.block && state.block_is_list_item && element_flow == model::Flow::Block;
  if (item_part)
    begin_part(state, true);
  const std::optional<model::TextBlock> outer_block = state.block;
  const bool outer_is_item = state.block_is_item;
  const bool outer_is_list_item = state.block_is_list_item;
  // A paragraph or heading inside a list item, or a note led by its label, is its text (a
  // footnote's label and text are one note); any other block opens its own.
  const bool item_text = state.block && state.block_is_item && block_role(element.type) &&
                         element.type != "Note" && element.type != "Annot";
  if (!flowing && !item_text && (saved.block || holds_one_text(element.type))) {
    state.block = model::TextBlock{index, false};
    state.block_is_item =
        element.type == "LI" || (element.type == "Note" && leads_with_label(tree, element));
    state.block_is_list_item = element.type == "LI";
  }
  const bool owns_item = state.block_is_list_item && state.block && !state.block->by_position &&
                         state.block->id == index;

  const std::optional<std::size_t> outer_formula = state.formula;
  if (element.type == "Formula")
    state.formula = index;
  const bool sectioning = opens_section(tree, element, outer_block.has_value(), state);
  if (sectioning) {
    if (std::optional<SemanticHint> start = semantics::section_start_hint_for(element))
      push_page_scoped_reading_item(pages, page_list, model::HintItem{std::move(*start)}, true);
  }

  if (expansion && !alt) {
    if (!actual && !has_mcids)
      ++counters.expansion;
  } else if (alt) {
    if (has_mcids) {
      for (const auto& [page, page_mcids] : mcids) {
        model::TaggedPageContext& context = pages[page];
        for (const std::uint32_t mcid : page_mcids)
          context.add_alt_text_candidate(mcid, *alt);
      }
    } else {
      ++counters.alt_text;
      if (expansion)
        ++counters.expansion;
    }
  }

  if (!actual) {
    ChildVisit visit{tree, state, language, index, pages, nodes, counters, metadata, owns_item};
    visit_children(element, visit);
  } else if (has_mcids) {
    for (const auto& [page, page_mcids] : mcids) {
      model::TaggedPageContext& context = pages[page];
      for (const std::uint32_t mcid : page_mcids)
        context.merge_metadata(mcid, metadata);
      context.reading_items.emplace_back(
          model::ActualTextItem{*actual, page_mcids, metadata.hints, metadata.language,
                                metadata.language_origin, state.block, state.formula});
    }
  } else {
    ++counters.actual_text;
    if (expansion)
      ++counters.expansion;
  }

  if (sectioning) {
    push_page_scoped_reading_item(
        pages, page_list,
        model::HintForPreviousItem{SemanticHint::from_format(HintKind::SectionEnd{})}, false);
  }
  state.block = outer_block;
  state.block_is_item = outer_is_item;
  state.block_is_list_item = outer_is_list_item;
  state.formula = outer_formula;
  if (item_part)
    begin_part(state, true);
  leave_element(saved, state);
}

}  // namespace kivo::formats::pdf::tagged::traversal
