/*
 * Wraps gumbo's parse. The tree routes gumbo's allocations through a private linked list so it can
 * free them without walking the tree. The free functions read nodes through gumbo's tagged union
 * only after checking the node type, and return an empty value for the wrong kind of node.
 */
#include "formats/html/dom.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "model/ascii_case.hpp"

namespace kivo::formats::html {

// Every live gumbo allocation, linked through a header placed before the block. gumbo frees
// what it discards during the parse through `release`; whatever is left when the tree dies is
// freed by walking this list.
struct HtmlTree::Allocations {
  // Aligned to max_align_t, so sizeof(Header) is a multiple of that alignment and the memory just
  // past the header, which gumbo receives, is aligned for any type.
  struct alignas(std::max_align_t) Header {
    Header* prev = nullptr;
    Header* next = nullptr;
  };
  Header head{};  // sentinel of a circular list

  // An empty list points to itself, so the destructor loop ends at once and insertion needs no
  // null checks.
  Allocations() { head.prev = head.next = &head; }
  Allocations(const Allocations&) = delete;
  Allocations& operator=(const Allocations&) = delete;
  ~Allocations() {
    Header* block = head.next;
    while (block != &head) {
      Header* next = block->next;
      std::free(block);
      block = next;
    }
  }

  static void* allocate(void* userdata, std::size_t size) {
    auto* self = static_cast<Allocations*>(userdata);
    void* memory = std::malloc(sizeof(Header) + size);
    if (memory == nullptr)
      return nullptr;
    // A new block goes right after the sentinel; order does not matter, since each block is
    // unlinked through its own prev and next.
    auto* block = new (memory) Header{&self->head, self->head.next};
    self->head.next->prev = block;
    self->head.next = block;
    return block + 1;
  }

  // Unlinking in constant time takes blocks gumbo frees during the parse off the list, so the
  // destructor never frees them twice.
  static void release(void* /*userdata*/, void* ptr) {
    if (ptr == nullptr)
      return;
    Header* block = static_cast<Header*>(ptr) - 1;
    block->prev->next = block->next;
    block->next->prev = block->prev;
    std::free(block);
  }
};

HtmlTree::HtmlTree(std::string_view utf8) : allocations_(std::make_unique<Allocations>()) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Allocations::allocate;
  options.deallocator = &Allocations::release;
  // allocations_ is set in the initialiser list, so the list handed to gumbo exists before the
  // parse. gumbo_destroy_output is never called.
  options.userdata = allocations_.get();
  options.max_errors = 0;  // parse errors are never reported; recording them only costs memory
  output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
}

// The output and every node in it are blocks of allocations_, freed by its destructor.
HtmlTree::~HtmlTree() = default;

const Node& HtmlTree::root() const noexcept {
  return *output_->root;
}

bool is_element(const Node& node) noexcept {
  return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

bool is_text(const Node& node) noexcept {
  return node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
         node.type == GUMBO_NODE_CDATA;
}

std::string_view text_of(const Node& node) noexcept {
  if (!is_text(node) || node.v.text.text == nullptr)
    return {};
  return node.v.text.text;
}

GumboTag tag_of(const Node& node) noexcept {
  return is_element(node) ? node.v.element.tag : GUMBO_TAG_UNKNOWN;
}

std::string element_name(const Node& node) {
  if (!is_element(node))
    return {};
  const GumboElement& element = node.v.element;
  if (element.tag != GUMBO_TAG_UNKNOWN)
    return gumbo_normalized_tagname(element.tag);
  GumboStringPiece original = element.original_tag;
  if (original.data == nullptr || original.length == 0)
    return {};
  // Narrows the piece from the raw text, such as "<My-Widget a=1>", to the bare name "My-Widget",
  // which is then lowered to "my-widget".
  gumbo_tag_from_original_text(&original);
  return model::ascii_lower(std::string_view(original.data, original.length));
}

std::optional<std::string_view> attribute(const Node& node, const char* name) noexcept {
  if (!is_element(node))
    return std::nullopt;
  const GumboAttribute* found = gumbo_get_attribute(&node.v.element.attributes, name);
  if (found == nullptr)
    return std::nullopt;
  // A present attribute always yields a value, empty when gumbo stores none, so callers can tell
  // an absent attribute from an empty one.
  return std::string_view(found->value == nullptr ? "" : found->value);
}

std::span<Node* const> children_of(const Node& node) noexcept {
  const GumboVector* children = nullptr;
  if (is_element(node))
    children = &node.v.element.children;
  else if (node.type == GUMBO_NODE_DOCUMENT)
    children = &node.v.document.children;
  if (children == nullptr || children->length == 0)
    return {};
  // GumboVector stores void*; in a child list each entry is a GumboNode*.
  return {reinterpret_cast<Node* const*>(children->data), children->length};
}

}  // namespace kivo::formats::html
