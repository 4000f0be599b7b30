/*
 * Decides from the root element's namespace declarations which qualified element names are
 * WordprocessingML. read_root must run on the root before is_word_element is asked; until then
 * only unprefixed names and "w:" names count.
 */
#include "formats/docx/body/word_prefixes.hpp"

#include <algorithm>

#include "formats/xml_utils.hpp"

namespace kivo::formats::docx::body {
namespace {

constexpr std::string_view kDeclarationPrefix = "xmlns:";

// Accepts the transitional and the strict WordprocessingML namespace URIs, compared exactly.
bool is_word_namespace(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

}  // namespace

void WordPrefixes::read_root(const xml::Event& root) {
  for (const xml::Attribute& attribute : root.attributes()) {
    if (attribute.malformed() || !attribute.qname.starts_with(kDeclarationPrefix))
      continue;
    const std::string_view prefix = attribute.qname.substr(kDeclarationPrefix.size());
    const bool word = is_word_namespace(xml_utils::attr_value(attribute));
    // A "w" declaration sets or clears the rebinding flag, and the last one on the root wins.
    // Other prefixes are kept only when bound to WordprocessingML, and only while fewer than
    // kMaxBound are stored.
    if (prefix == "w")
      w_bound_elsewhere_ = !word;
    else if (word && bound_.size() < kMaxBound)
      bound_.emplace_back(prefix);
  }
}

bool WordPrefixes::is_word_element(std::string_view qname) const {
  const std::size_t colon = qname.find(':');
  // An unprefixed name always counts, whatever default namespace the root declares.
  if (colon == std::string_view::npos)
    return true;
  const std::string_view prefix = qname.substr(0, colon);
  if (prefix == "w")
    return !w_bound_elsewhere_;
  return std::find(bound_.begin(), bound_.end(), prefix) != bound_.end();
}

}  // namespace kivo::formats::docx::body
