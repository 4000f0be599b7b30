// Nodes that stand for one primitive alone: page headers and footers, footnotes, sidebars, images.

#include <string>
#include <utility>

#include "model/image.hpp"
#include "structure/assembler/assembler.hpp"
#include "structure/assembler/inline_format.hpp"

namespace kivo::structure::assembler {
namespace {

// A node for one primitive on the page being processed: the primitive's box and source.
model::DocumentNode leaf_node(model::NodeKind kind, const model::Primitive& primitive,
                              std::uint32_t page, float confidence) {
  // A leaf spans one page: page_end is exclusive, so page 4 gives page_end 5. The source comes
  // from the primitive's first hint.
  model::DocumentNode node;
  node.kind = std::move(kind);
  node.bbox = primitive.bbox;
  node.page = page;
  node.page_end = page + 1;
  node.confidence = confidence;
  node.source = primitive_source(primitive);
  return node;
}

std::string hex_bytes(const std::vector<std::byte>& data) {
  // Each byte becomes two lowercase digits, high nibble first. Byte 0x3F gives "3f", so the output
  // is exactly twice the input length.
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (const std::byte value : data) {
    const auto byte = static_cast<unsigned>(value);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0Fu];
  }
  return out;
}

}  // namespace

void Assembler::emit_page_furniture(const model::Primitive& primitive, bool header,
                                    float confidence) {
  std::string text = primitive_text(primitive);
  model::NodeKind kind = header ? model::NodeKind(model::NodeKind::PageHeader{std::move(text)})
                                : model::NodeKind(model::NodeKind::PageFooter{std::move(text)});
  model::DocumentNode node = leaf_node(std::move(kind), primitive, page(), confidence);
  // With keep_artifacts, headers and footers are kept in artifacts_ and are not emitted through
  // emit_node.
  if (config_.keep_artifacts) {
    artifacts_.push_back(std::move(node));
  } else {
    emit_node(std::move(node));
  }
}

void Assembler::emit_footnote(const model::Primitive& primitive, const roles::Footnote& footnote) {
  model::NodeKind kind =
      model::NodeKind::Footnote{std::string(footnote.label), primitive_text(primitive)};
  model::DocumentNode node = leaf_node(std::move(kind), primitive, page(), footnote.confidence);
  // Footnotes, sidebars and images carry inline attributes; page furniture does not.
  propagate_inline_metadata(primitive.hints, node);
  emit_node(std::move(node));
}

void Assembler::emit_sidebar(const model::Primitive& primitive, float confidence) {
  const bool has_text_kind = primitive.kind.is<model::PrimitiveKind::Text>() ||
                             primitive.kind.is<model::PrimitiveKind::Image>();
  std::string text = primitive_text(primitive);
  // Lines, rectangles, and images without alternative text produce no sidebar node at all.
  if (!has_text_kind || text.empty())
    return;
  model::DocumentNode node =
      leaf_node(model::NodeKind::Paragraph{std::move(text)}, primitive, page(), confidence);
  // The sidebar is emitted as a plain paragraph, told apart only by this attribute.
  node.attributes.emplace("role", "sidebar");
  propagate_inline_metadata(primitive.hints, node);
  emit_node(std::move(node));
}

void Assembler::emit_image(const model::Primitive& primitive) {
  // A non-image primitive still yields an Image node, with format Unknown, no alternative text and
  // no data attribute.
  const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>();
  model::NodeKind::Image payload;
  payload.format =
      std::string(model::to_string(image ? image->format : model::ImageFormat::Unknown));
  if (image)
    payload.alt_text = image->alt_text;
  // Images are always emitted with confidence 1.0, unlike the other leaves, which take it from
  // their role.
  model::DocumentNode node = leaf_node(std::move(payload), primitive, page(), 1.0f);
  // Pixel data is stored as hex text, and only when there is any.
  if (image && !image->data.empty())
    node.attributes.emplace("image_data_hex", hex_bytes(image->data));
  propagate_inline_metadata(primitive.hints, node);
  emit_node(std::move(node));
}

}  // namespace kivo::structure::assembler
