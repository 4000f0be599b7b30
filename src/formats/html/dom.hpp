#pragma once
// The parsed DOM of one HTML document, over gumbo. HtmlTree owns every allocation gumbo makes for
// the parse and releases them as a flat list, never through gumbo's recursive tree destructor, so
// a document nested 100,000 levels deep is freed without deep recursion.

#include <gumbo.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kivo::formats::html {

using Node = GumboNode;

// One parsed document. Nodes returned by root() and the helpers below live as long as the tree.
class HtmlTree {
 public:
  // Parses `utf8` as an HTML5 document; never fails (malformed markup is repaired). The text is
  // copied by gumbo's tokens as needed, so `utf8` need only outlive the constructor.
  explicit HtmlTree(std::string_view utf8);
  ~HtmlTree();
  HtmlTree(const HtmlTree&) = delete;
  HtmlTree& operator=(const HtmlTree&) = delete;

  // The root element (`html`).
  [[nodiscard]] const Node& root() const noexcept;

 private:
  struct Allocations;
  std::unique_ptr<Allocations> allocations_;
  GumboOutput* output_ = nullptr;
};

// Element nodes (template elements included).
[[nodiscard]] bool is_element(const Node& node) noexcept;
// Text nodes: text, white-space-only text and CDATA.
[[nodiscard]] bool is_text(const Node& node) noexcept;
// The text of a text node (UTF-8); empty for other nodes.
[[nodiscard]] std::string_view text_of(const Node& node) noexcept;
// The tag of an element; GUMBO_TAG_UNKNOWN for other nodes and for tags gumbo does not know.
[[nodiscard]] GumboTag tag_of(const Node& node) noexcept;
// The element's name in lower case ("p", "my-widget"); empty for other nodes.
[[nodiscard]] std::string element_name(const Node& node);
// The value of the named attribute (name in lower case), entity-decoded; none when absent.
[[nodiscard]] std::optional<std::string_view> attribute(const Node& node,
                                                        const char* name) noexcept;
// The child nodes of an element or document in document order; empty for other nodes.
[[nodiscard]] std::span<Node* const> children_of(const Node& node) noexcept;

}  // namespace kivo::formats::html
