#include "output/json/nodes.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/document.hpp"
#include "model/unicode_text.hpp"
#include "output/json/tables.hpp"
#include "output/json/text_writer.hpp"
#include "output/json/values.hpp"
#include "output/text_tree.hpp"

namespace kivo::output::json::nodes {
namespace {

namespace nk = model::node_kind;
using nlohmann::json;
using values::text_value;

json span_object(const model::InlineSpan& span) {
  json object = json::object();
  if (span.bold)
    object["bold"] = true;
  object["col"] = static_cast<std::uint64_t>(span.col);
  if (span.italic)
    object["italic"] = true;
  if (span.link)
    object["link"] = text_value(*span.link);
  object["text"] = text_value(span.text);
  return object;
}

// An element's own keys as they are set (each once, under a name with static storage), for the
// writer, which wants them in ascending order of name: no map of the keys is built.
class OwnKeys {
 public:
  OwnKeys() { entries_.reserve(kTypicalKeys); }
  json& operator[](std::string_view name) { return entries_.emplace_back(name, nullptr).second; }
  // The keys in ascending order of name.
  std::span<const std::pair<std::string_view, json>> sorted() {
    std::sort(entries_.begin(), entries_.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    return entries_;
  }

 private:
  static constexpr std::size_t kTypicalKeys = 12;
  std::vector<std::pair<std::string_view, json>> entries_;
};

// Object: json (an object) or OwnKeys.
template <typename Object>
void add_aligned_line_keys(Object& object, const nk::AlignedLine& line) {
  const std::string laid_out = text_tree::layout_spans(line.spans, text_tree::TreeMarkup::Text);
  object["text"] = text_value(model::trim_end(laid_out));
  bool styled = false;
  for (const model::InlineSpan& span : line.spans)
    styled = styled || span.bold || span.italic || span.link;
  if (!styled)
    return;
  json spans = json::array();
  for (const model::InlineSpan& span : line.spans)
    spans.push_back(span_object(span));
  object["spans"] = std::move(spans);
}

// "type" and the keys of every kind but Table, which the table branch writes.
template <typename Object>
void add_kind_keys(Object& object, const model::NodeKind& kind) {
  kind.visit(model::Overloaded{
      [&](const nk::Document&) { object["type"] = "document"; },
      [&](const nk::Section& section) {
        object["type"] = "section";
        object["level"] = section.level;
      },
      [&](const nk::Heading& heading) {
        object["type"] = "heading";
        object["level"] = heading.level;
        object["text"] = text_value(heading.text);
      },
      [&](const nk::Paragraph& paragraph) {
        object["type"] = "paragraph";
        object["text"] = text_value(paragraph.text);
      },
      [&](const nk::Table&) { object["type"] = "table"; },
      [&](const nk::TableRow&) { object["type"] = "table_row"; },
      [&](const nk::TableCell& cell) {
        object["type"] = "table_cell";
        object["row"] = cell.row;
        object["col"] = cell.col;
        object["rowspan"] = cell.rowspan;
        object["colspan"] = cell.colspan;
        object["text"] = text_value(cell.text);
      },
      [&](const nk::List& list) {
        object["type"] = "list";
        object["ordered"] = list.ordered;
      },
      [&](const nk::ListItem& item) {
        object["type"] = "list_item";
        object["text"] = text_value(item.text);
      },
      [&](const nk::Image& image) {
        object["type"] = "image";
        object["format"] = text_value(image.format);
        object["alt_text"] = values::optional_text_value(image.alt_text);
      },
      [&](const nk::CodeBlock& code) {
        object["type"] = "code_block";
        object["language"] = values::optional_text_value(code.language);
        object["text"] = text_value(code.text);
      },
      [&](const nk::BlockQuote& quote) {
        object["type"] = "block_quote";
        object["text"] = text_value(quote.text);
      },
      [&](const nk::PageHeader& header) {
        object["type"] = "page_header";
        object["text"] = text_value(header.text);
      },
      [&](const nk::PageFooter& footer) {
        object["type"] = "page_footer";
        object["text"] = text_value(footer.text);
      },
      [&](const nk::Footnote& note) {
        object["type"] = "footnote";
        object["footnote_id"] = text_value(note.label);
        object["text"] = text_value(note.text);
      },
      [&](const nk::AlignedLine& line) {
        object["type"] = "aligned_line";
        add_aligned_line_keys(object, line);
      },
  });
}

// "confidence" unless it rounds to exactly 1.0, "source" unless it is "format-derived"; table
// objects keep both.
template <typename Object>
void add_confidence_and_source(Object& object, const model::DocumentNode& node,
                               bool keep_defaults) {
  json confidence = values::rounded_value(node.confidence, values::kConfidenceFactor);
  if (keep_defaults || !confidence.is_number() || confidence.get<double>() != 1.0)
    object["confidence"] = std::move(confidence);
  std::string source = values::source_text(node.source);
  if (keep_defaults || source != "format-derived")
    object["source"] = std::move(source);
}

// An element's own keys: id (requested before any of its subtree's), box, page, confidence and
// source, and the keys of its kind (a table's counts and lists aside).
template <typename Object>
void add_own_keys(Object& object, const model::DocumentNode& node, ElementCounter& counter) {
  object["id"] = counter.next_id(node.page);
  object["bbox"] = values::box_object(node.bbox);
  object["page"] = node.page;
  add_confidence_and_source(object, node, node.kind.is<nk::Table>());
  add_kind_keys(object, node.kind);
}

// The element object of `node` without its children: its own keys, and a table's counts and lists.
json element_object(const model::DocumentNode& node, ElementCounter& counter) {
  json object = json::object();
  add_own_keys(object, node, counter);
  if (node.kind.is<nk::Table>())
    tables::add_table_keys(object, node, counter);
  return object;
}

// Tables write their cells in their own keys; other nodes list their children under "children"
// down to the depth limit.
bool writes_children(const model::DocumentNode& node, std::size_t depth) {
  return !node.kind.is<nk::Table>() && !node.children.empty() && depth < kMaxElementDepth;
}

json render_at_depth(const model::DocumentNode& node, ElementCounter& counter, std::size_t depth) {
  json object = element_object(node, counter);
  if (writes_children(node, depth)) {
    json children = json::array();
    for (const model::DocumentNode& child : node.children)
      children.push_back(render_at_depth(child, counter, depth + 1));
    object["children"] = std::move(children);
  }
  return object;
}

// Keys of an element written after its own small keys, each in its place in ascending order:
// its children, or a table's lists.
enum class LateKey { Cells, Children, Data, Headers };

std::string_view late_key_name(LateKey key) {
  switch (key) {
    case LateKey::Cells: return "cells";
    case LateKey::Children: return "children";
    case LateKey::Data: return "data";
    case LateKey::Headers: return "headers";
  }
  return "";
}

void write_at_depth(const model::DocumentNode& node, ElementCounter& counter, std::size_t depth,
                    TextWriter& writer) {
  OwnKeys own;
  add_own_keys(own, node, counter);
  json counts;  // a table's "rows" and "cols", owning the names their keys view
  if (node.kind.is<nk::Table>()) {
    counts = json::object();
    tables::add_table_counts(counts, node);
    for (const auto& [name, count] : counts.get_ref<const json::object_t&>())
      own[name] = count;
  }
  std::vector<LateKey> late;  // in ascending order of their names
  std::optional<tables::TableLists> lists;
  if (node.kind.is<nk::Table>()) {
    lists.emplace(node);
    if (lists->has_cells())
      late.push_back(LateKey::Cells);
    late.push_back(LateKey::Data);
    late.push_back(LateKey::Headers);
  } else if (writes_children(node, depth)) {
    late.push_back(LateKey::Children);
  }
  const auto write_late = [&](LateKey key) {
    switch (key) {
      case LateKey::Cells: lists->write_cells(counter, writer); break;
      case LateKey::Children:
        writer.put('[');
        for (std::size_t child_idx = 0; child_idx < node.children.size(); ++child_idx) {
          if (child_idx > 0)
            writer.put(',');
          write_at_depth(node.children[child_idx], counter, depth + 1, writer);
        }
        writer.put(']');
        break;
      case LateKey::Data: lists->write_data(writer); break;
      case LateKey::Headers: lists->write_headers(writer); break;
    }
  };
  bool first = true;
  std::size_t late_idx = 0;
  // Writes the late keys that sort before `next` (all of them for nullopt).
  const auto write_late_before = [&](std::optional<std::string_view> next) {
    while (late_idx < late.size() && (!next || late_key_name(late[late_idx]) < *next)) {
      if (!first)
        writer.put(',');
      first = false;
      writer.key(late_key_name(late[late_idx]));
      write_late(late[late_idx]);
      ++late_idx;
    }
  };
  writer.put('{');
  // The object's own keys in ascending order, as it keeps them.
  for (const auto& [key, value] : own.sorted()) {
    write_late_before(key);
    if (!first)
      writer.put(',');
    first = false;
    writer.key(key);
    writer.value(value);
  }
  write_late_before(std::nullopt);
  writer.put('}');
}

}  // namespace

std::string ElementCounter::next_id(std::uint32_t page) {
  std::uint32_t& count = counts_[page];
  std::string id = "e-" + std::to_string(page) + "-" + std::to_string(count);
  ++count;
  return id;
}

json render_node(const model::DocumentNode& node, ElementCounter& counter) {
  return render_at_depth(node, counter, 1);
}

void write_node(const model::DocumentNode& node, ElementCounter& counter, TextWriter& writer) {
  write_at_depth(node, counter, 1, writer);
}

}  // namespace kivo::output::json::nodes
