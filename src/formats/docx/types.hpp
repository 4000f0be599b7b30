#pragma once
// Package-level records of a WordprocessingML document: relationships, media, page-count facts, the
// package problem counters, resolved styles and the numbering map. Maps keyed by id are hash maps
// without a defined order; whoever needs an order sorts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/image.hpp"

namespace kivo::formats::docx::types {

// What a relationship points to, from the ending of its Type URI.
struct RelType {
  enum class Kind : uint8_t {
    Image,
    Hyperlink,
    Header,
    Footer,
    Footnotes,
    Endnotes,
    Styles,
    Numbering,
    Comments,
    Other
  };

  Kind kind = Kind::Other;
  std::string other_uri;  // the whole Type URI, for Other only

  // Compares the end of the URI, case-sensitively, including the leading "/" ("/image" -> Image).
  static RelType from_uri(std::string_view uri);

  bool operator==(const RelType&) const = default;
};

// One entry of a relationship part.
struct Relationship {
  RelType rel_type;
  std::string target;     // the Target attribute as written
  bool external = false;  // TargetMode equals "external", ignoring ASCII case

  bool operator==(const Relationship&) const = default;
};

// Relationship Id -> relationship.
using RelationshipMap = std::unordered_map<std::string, Relationship>;
// A picture of a part: the archive entry that holds it and its format, told from its first bytes.
// Its bytes are kept only when the images are asked for (formats/docx/decode/pictures.hpp).
struct MediaPayload {
  std::string path;
  model::ImageFormat format = model::ImageFormat::Unknown;

  bool operator==(const MediaPayload&) const = default;
};
// Relationship Id -> the picture, for every internal image relationship whose payload was found.
using MediaMap = std::unordered_map<std::string, MediaPayload>;

// Where the picture of an image primitive lies: the primitive's emission-order counter, the archive
// entry and the relationship Id that named it. Collected by the story walks.
struct PictureSource {
  uint64_t emission_order = 0;
  std::string path;
  std::string relationship_id;
};

// Page-count evidence from the main document part.
struct DocumentPageCounts {
  std::optional<uint32_t> rendered_marker_pages;  // markers + 1, when at least one marker was seen
  std::optional<uint32_t> explicit_break_pages;   // page breaks + 1, when at least one was seen

  bool operator==(const DocumentPageCounts&) const = default;
};

// Package problems counted over one decode; each counter of 2 or more becomes one summary warning.
struct DocxPackageIssueCounts {
  uint32_t missing_media_payloads = 0;
  uint32_t missing_abstract_numbering = 0;
  uint32_t malformed_relationship_parts = 0;
  uint32_t unresolved_style_references = 0;
  uint32_t style_depth_exceeded = 0;
  uint32_t malformed_auxiliary_xml = 0;
  uint32_t malformed_secondary_stories = 0;

  bool operator==(const DocxPackageIssueCounts&) const = default;
};

// A style as written or, in the style map, after its basedOn chain was applied.
struct ResolvedStyle {
  std::string name;                  // display name as written ('heading 1'), empty when none
  std::string style_id;              // the w:styleId it was declared with
  std::optional<std::string> font;   // font family from rFonts
  std::optional<std::string> color;  // colour value as written ('FF0000', 'auto')
  std::optional<std::string> based_on;
  std::optional<uint32_t> sz;  // font size in half-points
  std::optional<uint8_t> outline_lvl;
  std::optional<bool> bold;
  std::optional<bool> italic;
  // List numbering of the style's paragraphs (w:numPr in its w:pPr); a num_id of "0" switches
  // numbering off that a base style turned on.
  std::optional<std::string> num_id;
  std::optional<uint8_t> num_level;

  bool operator==(const ResolvedStyle&) const = default;
};

// Style id -> resolved style.
using StyleMap = std::unordered_map<std::string, ResolvedStyle>;

// (numbering id, level) of a list paragraph.
struct NumberingKey {
  std::string num_id;
  uint8_t level = 0;

  bool operator==(const NumberingKey&) const = default;
};

struct NumberingKeyHash {
  size_t operator()(const NumberingKey& key) const {
    return std::hash<std::string>{}(key.num_id) * 31 + key.level;
  }
};

// (numbering id, level) -> ordered (numbered) or not (bulleted or unmarked).
using NumberingMap = std::unordered_map<NumberingKey, bool, NumberingKeyHash>;

}  // namespace kivo::formats::docx::types
