#pragma once
// The records one walk over a story part keeps while a paragraph and a run are open, and the story
// kinds a walk can read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/primitives.hpp"

namespace kivo::formats::docx::body {

// Which story part a walk reads.
enum class StoryKind : uint8_t { Body, Header, Footer, Footnotes, Endnotes, Comments };

// Footnotes, endnotes and comments: stories whose content belongs to a w:id.
inline bool is_annotation_story(StoryKind story) {
  return story == StoryKind::Footnotes || story == StoryKind::Endnotes ||
         story == StoryKind::Comments;
}

enum class ParagraphAlignment : uint8_t { Left, Center, Right, Justified };

// One run (w:r) while it is open.
struct RunContext {
  std::string text;  // NFC text of its w:t elements and references
  std::string font_name;
  std::optional<std::string> hyperlink_target;  // the enclosing external hyperlink
  uint32_t hyperlink_number = 0;  // which hyperlink element of the walk encloses the run
  std::optional<std::string> language;
  float font_size_pt = 11.0f;
  bool bold = false;
  bool italic = false;
  std::optional<model::Color> color;
  bool right_to_left = false;
};

// One paragraph (w:p) while it is open.
struct ParagraphContext {
  std::vector<std::string> note_reference_ids;     // footnote and endnote references, in order
  std::vector<std::string> comment_reference_ids;  // comment references, in order
  std::vector<RunContext> runs;                    // closed runs with text, in order
  std::vector<model::Primitive> pending_media;     // pictures and OLE placeholders, in order
  std::optional<std::string> style_id;             // w:pStyle
  std::optional<std::string> numbering_id;         // w:numId, never "0"
  std::optional<std::string> story_id;             // w:id of the enclosing note or comment
  std::optional<uint8_t> list_level;               // w:ilvl
  bool numbering_off = false;                      // w:numId "0": no list, whatever the style says
  bool right_to_left = false;                      // w:bidi
  bool in_text_box = false;                        // began inside w:txbxContent
  ParagraphAlignment alignment = ParagraphAlignment::Left;
  uint8_t indentation_level = 0;   // no markup sets it yet; kept for the left position
  bool separator_pending = false;  // a tab or break since the last text
  bool drop_cap = false;  // w:framePr w:dropCap: the large first letters of the next paragraph
};

}  // namespace kivo::formats::docx::body
