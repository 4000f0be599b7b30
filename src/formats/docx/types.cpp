/*
 * Classifies a relationship Type URI by its ending, and keeps the full URI only when no known
 * ending matches.
 */
#include "formats/docx/types.hpp"

#include <array>
#include <utility>

namespace kivo::formats::docx::types {

RelType RelType::from_uri(std::string_view uri) {
  static constexpr std::array<std::pair<std::string_view, Kind>, 9> kEndings = {{
      {"/image", Kind::Image},
      {"/hyperlink", Kind::Hyperlink},
      {"/header", Kind::Header},
      {"/footer", Kind::Footer},
      {"/footnotes", Kind::Footnotes},
      {"/endnotes", Kind::Endnotes},
      {"/styles", Kind::Styles},
      {"/numbering", Kind::Numbering},
      {"/comments", Kind::Comments},
  }};
  // Endings are tried in array order and compared case-sensitively, so a URI ending in "/Image"
  // falls to Other.
  for (const auto& [ending, kind] : kEndings) {
    if (uri.ends_with(ending))
      return RelType{kind, {}};
  }
  return RelType{Kind::Other, std::string(uri)};
}

}  // namespace kivo::formats::docx::types
