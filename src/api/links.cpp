#include "api/links.hpp"
#include "model/number_text.hpp"
#include "model/unicode_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kivo::api::links {
namespace {

const std::string* first_link_url(const model::Primitive& primitive) {
  for (const model::SemanticHint& hint : primitive.hints) {
    if (const auto* link = hint.kind.get_if<model::HintKind::Link>();
        link != nullptr && !link->url.empty()) {
      return &link->url;
    }
  }
  return nullptr;
}

// Smaller of two edges, taking the other side's value where one is not a number.
float min_edge(float a, float b) {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b);
}
float max_edge(float a, float b) {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
}

model::BoundingBox union_of(const model::BoundingBox& a, const model::BoundingBox& b) {
  const float left = min_edge(a.x, b.x);
  const float top = min_edge(a.y, b.y);
  const float right = max_edge(a.x + a.width, b.x + b.width);
  const float bottom = max_edge(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

// Gap between two pieces of one anchor, as a fraction of the earlier piece's height, above which
// they are separate words (the reader splits a line at word gaps, and at style changes with no gap).
constexpr float kWordGapOfHeight = 0.05f;

// True when the later piece of an anchor starts a new word: on a later line, or after a gap.
bool starts_new_word(const std::string& text_so_far, const model::BoundingBox& before,
                     const std::string& next_text, const model::BoundingBox& next) {
  if (text_so_far.empty() || next_text.empty() ||
      model::is_white_space(static_cast<unsigned char>(text_so_far.back())) ||
      model::is_white_space(static_cast<unsigned char>(next_text.front())))
    return false;
  const bool next_line = next.y >= before.y + 0.5f * before.height || next.x < before.x;
  const bool gap = next.x > before.x + before.width + kWordGapOfHeight * before.height;
  return next_line || gap;
}

uint64_t next_order(uint64_t order) {
  return model::saturating_add(order, 1);
}

}  // namespace

std::vector<Link> collect_links(std::span<const model::Primitive> primitives) {
  std::vector<Link> links;
  bool previous_contributed = false;
  uint64_t expected_order = 0;
  model::BoundingBox last_piece{};
  for (const model::Primitive& primitive : primitives) {
    const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>();
    const std::string* url =
        (text != nullptr && !text->content.empty()) ? first_link_url(primitive) : nullptr;
    if (url == nullptr) {
      previous_contributed = false;
      continue;
    }
    const uint32_t page = model::saturating_add(primitive.page, 1);
    if (!links.empty() && previous_contributed && links.back().page == page &&
        links.back().url == *url && primitive.emission_order == expected_order) {
      if (starts_new_word(links.back().text, last_piece, text->content, primitive.bbox))
        links.back().text += ' ';
      links.back().text += text->content;
      links.back().bbox = union_of(links.back().bbox, primitive.bbox);
      expected_order = next_order(expected_order);
    } else {
      links.push_back(Link{text->content, *url, page, primitive.bbox});
      expected_order = next_order(primitive.emission_order);
    }
    last_piece = primitive.bbox;
    previous_contributed = true;
  }
  return links;
}

}  // namespace kivo::api::links
