#pragma once
// Paragraph output: at a paragraph's end, first the media queued while it was open, then one text
// primitive holding the paragraph's whole text on the story's synthetic flow, with the format-derived
// hints (heading and list roles from style and numbering, story roles, notes, comments, links).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formats/docx/body/story.hpp"
#include "formats/docx/body/walk_context.hpp"
#include "model/hints.hpp"
#include "model/primitives.hpp"

namespace kivo::formats::docx::body {

// Appends a format-derived hint (confidence 1.0) unless an equal hint is already there.
void push_hint_once(model::Primitive& primitive, model::HintKind kind);

// Left edge of a paragraph of `char_count` characters: centred and right-aligned text moves left as
// it grows; left and justified text starts at the margin.
float paragraph_x(ParagraphAlignment alignment, uint8_t indentation_level, size_t char_count);

// [Heading], [Heading, ListItem], [ListItem] or [Paragraph]. With `report`, an unknown style and a
// heading found from the style name alone are warned about at `scope`.
std::vector<model::HintKind> resolve_docx_paragraph_container_hints(
    const ParagraphContext& paragraph, WalkContext& walk, const WarningScope& scope, bool report);

// A paragraph without numbering of its own takes its style's (inherited through basedOn), and its
// style's level when it sets none; w:numId "0" on the paragraph or the style means no list.
void apply_style_numbering(ParagraphContext& paragraph, const WalkContext& walk);

// Warns once per scope about a numbering reference the numbering part does not define, and counts it.
void warn_unresolved_docx_numbering(const ParagraphContext& paragraph, WalkContext& walk);

// The paragraph's queued media, with its container and annotation hints; called first at its end.
void emit_pending_paragraph_media(ParagraphContext& paragraph, WalkContext& walk);
// The paragraph's text primitive at the current y cursor; nothing for a paragraph without text.
void emit_paragraph(ParagraphContext& paragraph, WalkContext& walk);

// An empty text primitive at the current flow position, holding the place of a table cell that
// has no text of its own, so the table keeps the document's rows and columns.
model::Primitive empty_cell_primitive(WalkContext& walk);

// Story roles of an image or OLE placeholder, from the story, note id and text-box state.
void attach_docx_media_structural_hints(model::Primitive& media, WalkContext& walk,
                                        const std::optional<std::string>& story_id,
                                        bool in_text_box);

}  // namespace kivo::formats::docx::body
