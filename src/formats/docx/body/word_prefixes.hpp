#pragma once
// Which element names of a WordprocessingML part belong to WordprocessingML. Word writes the
// namespace as "w:", but a part may bind it to any prefix ("ns0:" from some generators); what
// counts is the namespace the prefix is bound to on the part's root element.

#include <string>
#include <string_view>
#include <vector>

#include "formats/xml/tokenizer.hpp"

namespace kivo::formats::docx::body {

class WordPrefixes {
 public:
  // Reads the namespace declarations of the part's root element (its start or empty tag).
  void read_root(const xml::Event& root);

  // True for a WordprocessingML element: no prefix, a prefix the root binds to the
  // WordprocessingML namespace (transitional or strict), or "w:" unless the root binds "w" to
  // another namespace. Other namespaces' elements (a:, wp:, mc:) are not.
  [[nodiscard]] bool is_word_element(std::string_view qname) const;

 private:
  // Prefixes other than "w" bound to WordprocessingML; at most kMaxBound are kept, which covers
  // every real part, so a root declaring thousands of them cannot make each lookup long.
  static constexpr std::size_t kMaxBound = 4;
  std::vector<std::string> bound_;
  bool w_bound_elsewhere_ = false;
};

}  // namespace kivo::formats::docx::body
