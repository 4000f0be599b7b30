#include "formats/pdf/pages/text/layout_path.hpp"

#include <algorithm>

#include "formats/pdf/engine/page_content.hpp"
#include "formats/pdf/pages/fonts.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"

namespace kivo::formats::pdf::pages::text::layout_path {
namespace {

bool span_is_bold(const engine::FontInfo& font) {
  if (fonts::is_non_bold_font(font.name))
    return false;
  const auto weight = font.weight;
  return fonts::is_bold_font(font.name) || weight == 600 || weight == 700 || weight == 800 ||
         weight == 900;
}

model::BoundingBox union_box(const std::vector<model::CharPosition>& positions) {
  float x0 = positions.front().bbox.x;
  float y0 = positions.front().bbox.y;
  float x1 = x0 + positions.front().bbox.width;
  float y1 = y0 + positions.front().bbox.height;
  for (const model::CharPosition& pos : positions) {
    x0 = std::min(x0, pos.bbox.x);
    y0 = std::min(y0, pos.bbox.y);
    x1 = std::max(x1, pos.bbox.x + pos.bbox.width);
    y1 = std::max(y1, pos.bbox.y + pos.bbox.height);
  }
  return model::BoundingBox{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::vector<types::TextSpan> layout_spans_to_text_spans(const engine::PageContent& page,
                                                        const model::PageDimensions& dims) {
  static const engine::FontInfo kUnknownFont{};
  std::vector<types::TextSpan> out;
  out.reserve(page.spans.size());
  for (const engine::TextSpan& span : page.spans) {
    const std::string_view trimmed = trim_white_space(span.text);
    if (trimmed.empty())
      continue;
    const std::span<const engine::TextChar> chars =
        span.first_char <= page.chars.size() &&
                span.char_count <= page.chars.size() - span.first_char
            ? page.chars_of(span)
            : std::span<const engine::TextChar>();
    if (chars.empty())
      continue;
    const engine::FontInfo& font =
        span.font < page.fonts.size() ? page.fonts[span.font] : kUnknownFont;

    types::TextSpan out_span;
    out_span.font_name = fonts::clean_font_name(font.name);
    out_span.bold = span_is_bold(font);
    out_span.italic = fonts::is_italic_font(font.name) || font.italic;
    out_span.char_positions.reserve(chars.size());
    for (const engine::TextChar& ch : chars) {
      out_span.char_positions.push_back(model::CharPosition{
          ch.unicode, dims.normalize_bbox(
                          true, static_cast<float>(ch.box.x), static_cast<float>(ch.box.y),
                          static_cast<float>(ch.box.width), static_cast<float>(ch.box.height))});
    }
    out_span.bbox = union_box(out_span.char_positions);
    if (span.fill && !(span.fill->r == 0.0f && span.fill->g == 0.0f && span.fill->b == 0.0f)) {
      out_span.color = model::Color{channel_byte(span.fill->r), channel_byte(span.fill->g),
                                    channel_byte(span.fill->b), 255};
    }
    const std::vector<char32_t> letters = decode_utf8(trimmed);
    const DirectionFacts direction = direction_from_letters(letters);
    out_span.direction = direction.direction;
    out_span.direction_origin = direction.origin;
    out_span.text = std::string(trimmed);
    out_span.font_size = span.font_size;
    if (const engine::MarkedContent* marked = page.marked_content_of(span.marked_content))
      out_span.mcid = marked->mcid;
    out.push_back(std::move(out_span));
  }
  return out;
}

}  // namespace kivo::formats::pdf::pages::text::layout_path
