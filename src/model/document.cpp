/*
 * Implements the tree helpers: display texts, indented dumps, text collection, counting and
 * attribute lookups. Every walk over a subtree keeps an explicit stack of node pointers instead of
 * recursing. That covers copying, comparing and destroying, and also the pre-order visits behind
 * node_count, depth, collect_text and fmt_indented. Those pointer stacks rely on the tree not
 * changing during a walk, and on no child vector growing while pointers into it are still queued.
 */
#include "model/document.hpp"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::model {
namespace {

// Characters of node text shown in the display texts.
constexpr std::size_t kNodeTextChars = 30;
// Cells get a shorter cut: a 21-character cell text shows 20 characters followed by the ellipsis
// that truncate_chars adds.
constexpr std::size_t kCellTextChars = 20;

// The node's own text, or nullptr for kinds without text (aligned lines are handled apart).
const std::string* own_text(const NodeKind& kind) {
  // The catch-all sends Document, Section, Table, TableRow, List, Image and AlignedLine to
  // nullptr, so an image's alt text and a footnote's label never reach collected text.
  return kind.visit(Overloaded{
      [](const NodeKind::Heading& k) -> const std::string* { return &k.text; },
      [](const NodeKind::Paragraph& k) -> const std::string* { return &k.text; },
      [](const NodeKind::ListItem& k) -> const std::string* { return &k.text; },
      [](const NodeKind::BlockQuote& k) -> const std::string* { return &k.text; },
      [](const NodeKind::PageHeader& k) -> const std::string* { return &k.text; },
      [](const NodeKind::PageFooter& k) -> const std::string* { return &k.text; },
      [](const NodeKind::TableCell& k) -> const std::string* { return &k.text; },
      [](const NodeKind::CodeBlock& k) -> const std::string* { return &k.text; },
      [](const NodeKind::Footnote& k) -> const std::string* { return &k.text; },
      [](const auto&) -> const std::string* { return nullptr; },
  });
}

void append_spaced(std::string& out, const std::string& text) {
  // The separator goes in even when `text` is empty, so an empty span between "s1" and "s3" yields
  // "s1  s3".
  if (!out.empty())
    out += ' ';
  out += text;
}

void append_own_text(const DocumentNode& node, std::string& out) {
  if (const std::string* text = own_text(node.kind)) {
    append_spaced(out, *text);
  } else if (const auto* line = node.kind.get_if<NodeKind::AlignedLine>()) {
    for (const InlineSpan& span : line->spans)
      append_spaced(out, span.text);
  }
}

void append_node_line(const DocumentNode& node, std::size_t depth, std::string& out) {
  out.append(2 * depth, ' ');
  out += to_string(node.kind);
  out += " p";
  out += std::to_string(node.page);
  const std::uint32_t span = node.page_end - node.page;  // unsigned, wraps on a reversed range
  // Only ranges of two or more pages get a suffix: page 3 with page_end 6 gives span 3 and "p3-5",
  // while page_end 4 gives "p3". Page 3 with page_end 2 wraps to span 4294967295 and prints
  // "p3-1".
  if (span > 1) {
    out += '-';
    out += std::to_string(node.page_end - 1u);
  }
  if (node.confidence < 1.0f) {  // false for NaN
    out += " (";
    out += percent_text(node.confidence);
    out += "%)";
  }
  out += '\n';
}

// Pre-order walk without recursion; visit(node, depth) for every node of the subtree.
template <class Visit>
void walk_preorder(const DocumentNode& root, std::size_t root_depth, Visit&& visit) {
  std::vector<std::pair<const DocumentNode*, std::size_t>> stack{{&root, root_depth}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    visit(*node, depth);
    // Children are pushed last-first so the first child is popped next, which gives document
    // order.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      stack.emplace_back(&*child, depth + 1);
    }
  }
}

}  // namespace

const std::string& NodeAttributes::at(const std::string& key) const {
  if (const std::string* value = find(key))
    return *value;
  throw std::out_of_range("node attribute " + key);
}

const std::string* NodeAttributes::find(const std::string& key) const {
  // map_ stays unallocated until the first insert, so a node that never had attributes finds
  // nothing.
  if (!map_)
    return nullptr;
  const auto found = map_->find(key);
  return found != map_->end() ? &found->second : nullptr;
}

bool operator==(const NodeAttributes& left, const NodeAttributes& right) {
  // An absent map counts as empty, so the dereference below runs only when both maps are present.
  if (left.empty() || right.empty())
    return left.empty() == right.empty();
  return *left.map_ == *right.map_;
}

DocumentNode::DocumentNode(const DocumentNode& other, WithoutChildren)
    : kind(other.kind),
      bbox(other.bbox),
      page(other.page),
      page_end(other.page_end),
      confidence(other.confidence),
      source(other.source),
      attributes(other.attributes) {}

DocumentNode::DocumentNode(const DocumentNode& other) : DocumentNode(other, WithoutChildren{}) {
  // Each target's children vector is filled once, at its final size, so the pointers to its
  // elements held in `pending` stay valid.
  std::vector<std::pair<const DocumentNode*, DocumentNode*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    // Each level is copied without children, then every copied child is queued with its source, so
    // the heap stack grows with pending nodes rather than the call stack with depth.
    to->children.reserve(from->children.size());
    for (const DocumentNode& child : from->children)
      to->children.push_back(DocumentNode(child, WithoutChildren{}));
    for (std::size_t idx = 0; idx < from->children.size(); ++idx)
      pending.emplace_back(&from->children[idx], &to->children[idx]);
  }
}

DocumentNode& DocumentNode::operator=(const DocumentNode& other) {
  if (this != &other) {
    // Copying into a temporary first keeps `other` readable even when it lies inside this node's
    // subtree, whose old children the move below destroys.
    DocumentNode copy(other);
    *this = std::move(copy);
  }
  return *this;
}

DocumentNode::~DocumentNode() {
  if (children.empty())
    return;
  // Detach every descendant into one flat list, so each node dies with no children left.
  std::vector<DocumentNode> pending = std::move(children);
  while (!pending.empty()) {
    // Each popped node hands its children to the list before it dies at the end of the iteration,
    // so its own destructor takes the early return.
    DocumentNode node = std::move(pending.back());
    pending.pop_back();
    for (DocumentNode& child : node.children)
      pending.push_back(std::move(child));
    node.children.clear();
  }
}

bool DocumentNode::operator==(const DocumentNode& other) const {
  std::vector<std::pair<const DocumentNode*, const DocumentNode*>> pending{{this, &other}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    // Sizes are compared before children are queued, so indexing right's children below stays in
    // range; the first mismatch ends the walk.
    if (!(left->kind == right->kind && left->bbox == right->bbox && left->page == right->page &&
          left->page_end == right->page_end && left->confidence == right->confidence &&
          left->source == right->source && left->attributes == right->attributes &&
          left->children.size() == right->children.size()))
      return false;
    for (std::size_t idx = 0; idx < left->children.size(); ++idx)
      pending.emplace_back(&left->children[idx], &right->children[idx]);
  }
  return true;
}

DocumentNode DocumentNode::create(NodeKind kind, BoundingBox bbox, StructureSource source,
                                  std::uint32_t page, std::uint32_t page_end, float confidence) {
  DocumentNode node;
  node.kind = std::move(kind);
  node.bbox = bbox;
  node.source = std::move(source);
  node.page = page;
  node.page_end = page_end;
  node.confidence = confidence;
  return node;
}

void DocumentNode::add_child(DocumentNode child) {
  children.push_back(std::move(child));
}

std::size_t DocumentNode::node_count() const {
  std::size_t count = 0;
  walk_preorder(*this, 0, [&](const DocumentNode&, std::size_t) { ++count; });
  return count;
}

std::size_t DocumentNode::depth() const {
  std::size_t deepest = 0;
  // The root starts at level 1, so a leaf gives 1 and a root with a child and a grandchild gives
  // 3.
  walk_preorder(*this, 1, [&](const DocumentNode&, std::size_t level) {
    deepest = std::max(deepest, level);
  });
  return deepest;
}

void DocumentNode::collect_text(std::string& out) const {
  walk_preorder(*this, 0,
                [&](const DocumentNode& node, std::size_t) { append_own_text(node, out); });
}

std::string DocumentNode::all_text() const {
  std::string out;
  collect_text(out);
  return out;
}

void DocumentNode::fmt_indented(std::string& out, std::size_t depth) const {
  // Lines are indented from the given depth, so dumping a child at depth 1 matches its indentation
  // inside the whole tree.
  walk_preorder(*this, depth, [&](const DocumentNode& node, std::size_t level) {
    append_node_line(node, level, out);
  });
}

std::string to_string(const NodeKind& kind) {
  // Headings, paragraphs and list items show at most kNodeTextChars characters, cells
  // kCellTextChars; image formats, alt texts, code languages and footnote labels are shown whole.
  return kind.visit(Overloaded{
      [](const NodeKind::Document&) { return std::string("Document"); },
      [](const NodeKind::Section& k) { return str_cat("Section(L", std::to_string(k.level), ")"); },
      [](const NodeKind::Heading& k) {
        return str_cat("H", std::to_string(k.level), "(", truncate_chars(k.text, kNodeTextChars),
                       ")");
      },
      [](const NodeKind::Paragraph& k) {
        return str_cat("Para(", truncate_chars(k.text, kNodeTextChars), ")");
      },
      [](const NodeKind::Table& k) {
        return str_cat("Table(", std::to_string(k.rows), "x", std::to_string(k.cols), ")");
      },
      [](const NodeKind::TableRow&) { return std::string("TR"); },
      [](const NodeKind::TableCell& k) {
        return str_cat("TD(", std::to_string(k.row), ",", std::to_string(k.col), ": ",
                       truncate_chars(k.text, kCellTextChars), ")");
      },
      [](const NodeKind::List& k) { return std::string(k.ordered ? "OList" : "UList"); },
      [](const NodeKind::ListItem& k) {
        return str_cat("LI(", truncate_chars(k.text, kNodeTextChars), ")");
      },
      [](const NodeKind::Image& k) {
        return str_cat("Img(", k.format, ", ", k.alt_text.value_or("no alt"), ")");
      },
      [](const NodeKind::CodeBlock& k) {
        return str_cat("Code(", k.language.value_or("plain"), ")");
      },
      [](const NodeKind::BlockQuote&) { return std::string("BQ"); },
      [](const NodeKind::PageHeader&) { return std::string("PgHdr"); },
      [](const NodeKind::PageFooter&) { return std::string("PgFtr"); },
      [](const NodeKind::Footnote& k) { return str_cat("Fn(", k.label, ")"); },
      [](const NodeKind::AlignedLine& k) {
        // Only the span count is shown, with no space before "spans".
        return str_cat("Aligned(", std::to_string(k.spans.size()), "spans)");
      },
  });
}

std::string to_string(const DocumentNode& node) {
  std::string out;
  node.fmt_indented(out, 0);
  return out;
}

std::ostream& operator<<(std::ostream& os, const NodeKind& kind) {
  return os << to_string(kind);
}
std::ostream& operator<<(std::ostream& os, const DocumentNode& node) {
  return os << to_string(node);
}

}  // namespace kivo::model
