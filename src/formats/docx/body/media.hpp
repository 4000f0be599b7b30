#pragma once
// Pictures and embedded objects met by the body walk: the state of the open w:drawing (alternative
// text, click hyperlink), image primitives for the pictures of the part's media map, and
// placeholder primitives for embedded OLE objects. Every media primitive is queued where it belongs:
// with its open paragraph, in the open table's current cell, or straight to the output.

#include <optional>
#include <string>
#include <string_view>

#include "formats/docx/body/story.hpp"
#include "formats/docx/body/walk_context.hpp"
#include "formats/xml/tokenizer.hpp"

namespace kivo::formats::docx::body {

// The outermost open w:drawing.
struct DrawingContext {
  std::optional<std::string> alt_text;          // fixed by the first wp:docPr that gives one
  std::optional<std::string> hyperlink_target;  // inherited hyperlink, or an a:hlinkClick's
};

// Where a media item is read: the story id and text-box state current at that moment.
struct MediaPosition {
  const std::optional<std::string>& story_id;
  bool in_text_box = false;
};

// wp:docPr: the description, else the title (each trimmed, ignored when empty), unless set before.
void handle_docx_drawing_alt_text(std::optional<DrawingContext>& drawing, const xml::Event& tag);
// a:hlinkClick: an external relationship becomes the drawing's link; anything else warns.
void handle_docx_drawing_hyperlink(std::optional<DrawingContext>& drawing, const xml::Event& tag,
                                   WalkContext& walk, const MediaPosition& position);
// An a:blip naming `relationship_id`: an image primitive (its format, not yet its bytes) when the
// media map has the picture, else a MissingMedia warning.
void emit_docx_image_for_relationship(std::string_view relationship_id,
                                      const std::optional<DrawingContext>& drawing,
                                      ParagraphContext* paragraph, WalkContext& walk,
                                      const MediaPosition& position);
// An embedded OLE object: a placeholder image primitive without data, and a warning.
void emit_docx_ole_object(const std::optional<DrawingContext>& drawing, ParagraphContext* paragraph,
                          WalkContext& walk, const MediaPosition& position);

}  // namespace kivo::formats::docx::body
