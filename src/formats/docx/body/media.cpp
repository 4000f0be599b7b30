/*
 * Builds image primitives for pictures and placeholder primitives for OLE objects met in the DOCX
 * body walk, and records an open drawing's alternative text and click link. The handle_ functions
 * fill the open DrawingContext from wp:docPr and a:hlinkClick tags. The emit_ functions read that
 * context and build a primitive through media_primitive, which places it at the walk's current y
 * and then moves y down by the primitive's height. A finished primitive waits in the open
 * paragraph's pending media when there is a paragraph. Otherwise it is delivered at once, after
 * the active table cell's properties are finalized.
 */
#include "formats/docx/body/media.hpp"

#include "formats/docx/body/paragraphs.hpp"
#include "formats/docx/body/tables.hpp"
#include "formats/xml_utils.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::docx::body {

namespace {

using HK = model::HintKind;
using model::str_cat;
using model::WarningKind;

// Media span the same horizontal band, from 0.1 to 0.9 of the logical page. An image moves the
// flow down 0.1 and an OLE placeholder 0.05, so two pictures placed from y 0.02 land at 0.02 and
// 0.12.
constexpr float kMediaX = 0.1f;
constexpr float kMediaWidth = 0.8f;
constexpr float kImageHeight = 0.1f;
constexpr float kOleHeight = 0.05f;
constexpr std::string_view kOleAltText = "[Embedded OLE Object]";

void queue_docx_media_primitive(model::Primitive primitive, ParagraphContext* paragraph,
                                WalkContext& walk) {
  // Media inside a paragraph wait there so that emit_pending_paragraph_media can give them the
  // paragraph's heading, list, note and comment hints.
  if (paragraph != nullptr) {
    paragraph->pending_media.push_back(std::move(primitive));
    return;
  }
  // Outside a paragraph, for example a drawing directly in a w:tc, the current cell's properties
  // are finalized before the primitive is delivered.
  finalize_active_table_cell_properties(walk);
  walk.deliver(std::move(primitive));
}

model::Primitive media_primitive(model::PrimitiveKind::Image image, float height,
                                 const std::optional<DrawingContext>& drawing, WalkContext& walk,
                                 const MediaPosition& position) {
  model::Primitive primitive;
  primitive.kind = std::move(image);
  primitive.bbox = model::BoundingBox{kMediaX, walk.y, kMediaWidth, height};
  primitive.page = walk.page;
  primitive.geometry = {model::ValueOrigin::Reconstructed, model::GeometrySpace::LogicalPage};
  // y advances even though the primitive may be queued rather than delivered, so later content is
  // placed below the media.
  walk.y += height;
  attach_docx_media_structural_hints(primitive, walk, position.story_id, position.in_text_box);
  // The target is either inherited from an enclosing w:hyperlink or replaced by an external
  // a:hlinkClick.
  if (drawing && drawing->hyperlink_target)
    push_hint_once(primitive, HK::Link{*drawing->hyperlink_target});
  primitive.emission_order = walk.take_emission_order();
  return primitive;
}

}  // namespace

void handle_docx_drawing_alt_text(std::optional<DrawingContext>& drawing, const xml::Event& tag) {
  if (!drawing)
    return;
  std::optional<std::string> description;
  std::optional<std::string> title;
  for (const xml::Attribute& attribute : tag.attributes()) {
    // Malformed attributes are skipped rather than failing the whole tag.
    if (attribute.malformed())
      continue;
    const std::string_view name = xml_utils::local_name(attribute.qname);
    if (name != "descr" && name != "title")
      continue;
    const std::string value = xml_utils::attr_value(attribute);
    const std::string_view trimmed = model::trim(value);
    if (trimmed.empty())
      continue;
    (name == "descr" ? description : title) = std::string(trimmed);
  }
  // The first wp:docPr that yields text fixes the alt text, and later ones are ignored. A
  // description beats a title. When both are blank, alt_text stays empty and a later docPr may
  // still fill it.
  if (!drawing->alt_text)
    drawing->alt_text = description ? std::move(description) : std::move(title);
}

void handle_docx_drawing_hyperlink(std::optional<DrawingContext>& drawing, const xml::Event& tag,
                                   WalkContext& walk, const MediaPosition& position) {
  if (!drawing)
    return;
  std::optional<std::string> id;
  for (const xml::Attribute& attribute : tag.attributes()) {
    // Only the local name is compared, so r:id matches; the first well-formed id attribute wins.
    if (!attribute.malformed() && xml_utils::local_name(attribute.qname) == "id") {
      id = xml_utils::attr_value(attribute);
      break;
    }
  }
  if (!id)
    return;
  const auto found = walk.relationships.find(*id);
  // Only an external relationship replaces the target. An internal or unknown id leaves any
  // inherited target in place and only warns.
  if (found != walk.relationships.end() && found->second.external) {
    drawing->hyperlink_target = found->second.target;
    return;
  }
  const WarningScope scope = walk.scope(position.story_id);
  // A relationship that exists but is internal is reported as partial extraction. An id that is
  // absent from the relationships is reported as unresolved further down.
  if (found != walk.relationships.end()) {
    walk.diagnostics.push_unique(
        str_cat("internal_drawing_link_not_surfaced:", scope.key, ":", *id),
        str_cat("DOCX ", scope.location, " references internal drawing hyperlink relationship '",
                *id, "' which is not surfaced as a link hint"),
        walk.page, WarningKind::PartialExtraction);
    walk.diagnostics.record(scope, walk.page, ScopedIssueKind::InternalRelationshipNotSurfaced);
    return;
  }
  walk.diagnostics.push_unique(
      str_cat("unresolved_drawing_relationship:", scope.key, ":", *id),
      str_cat("DOCX ", scope.location, " references drawing hyperlink relationship '", *id,
              "' which was not found in document relationships"),
      walk.page, WarningKind::UnresolvedRelationship);
  walk.diagnostics.record(scope, walk.page, ScopedIssueKind::UnresolvedRelationship);
}

void emit_docx_image_for_relationship(std::string_view relationship_id,
                                      const std::optional<DrawingContext>& drawing,
                                      ParagraphContext* paragraph, WalkContext& walk,
                                      const MediaPosition& position) {
  // A missing media entry produces a counted warning and no primitive, and walk.y is left
  // unchanged.
  const auto found = walk.media.find(std::string(relationship_id));
  if (found == walk.media.end()) {
    walk.warn_counted(position.story_id,
                      str_cat("references image relationship '", relationship_id,
                              "' which was not found in media"),
                      WarningKind::MissingMedia, ScopedIssueKind::MissingMedia);
    return;
  }
  model::PrimitiveKind::Image image;
  image.format = found->second.format;
  if (drawing)
    image.alt_text = drawing->alt_text;
  model::Primitive primitive =
      media_primitive(std::move(image), kImageHeight, drawing, walk, position);
  // The emission order lets the caller match the picture bytes it loads from `path` to this
  // primitive; this happens only when the walk collects picture sources.
  if (walk.pictures != nullptr) {
    walk.pictures->push_back(types::PictureSource{primitive.emission_order, found->second.path,
                                                  std::string(relationship_id)});
  }
  queue_docx_media_primitive(std::move(primitive), paragraph, walk);
}

void emit_docx_ole_object(const std::optional<DrawingContext>& drawing, ParagraphContext* paragraph,
                          WalkContext& walk, const MediaPosition& position) {
  model::PrimitiveKind::Image image;
  image.format = model::ImageFormat::Unknown;
  // Alt text from the drawing is preferred; otherwise the fixed placeholder text marks the object.
  image.alt_text = drawing && drawing->alt_text ? *drawing->alt_text : std::string(kOleAltText);
  model::Primitive primitive =
      media_primitive(std::move(image), kOleHeight, drawing, walk, position);
  walk.warn_counted(position.story_id,
                    "contains an embedded OLE object; emitted a placeholder primitive",
                    WarningKind::UnsupportedElement, ScopedIssueKind::UnsupportedOlePlaceholder);
  queue_docx_media_primitive(std::move(primitive), paragraph, walk);
}

}  // namespace kivo::formats::docx::body
