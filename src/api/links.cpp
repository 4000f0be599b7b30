#include "api/links.hpp"
#include "model/number_text.hpp"
#include "model/seen_links.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace kivo::api::links {
namespace {

using LinkHint = model::HintKind::Link;

// The link hints of a primitive that name a url, in hint order, each kept once.
std::vector<const LinkHint*> distinct_link_hints(const model::Primitive& primitive) {
  std::vector<const LinkHint*> found;
  model::SeenLinks seen;
  for (const model::SemanticHint& hint : primitive.hints) {
    const auto* link = hint.kind.get_if<LinkHint>();
    if (link != nullptr && !link->url().empty() && seen.insert(*link))
      found.push_back(link);
  }
  return found;
}

// Gap between two pieces of one anchor, as a fraction of the earlier piece's height, above which
// they are separate words (the reader splits a line at word gaps, and at style changes with no gap).
constexpr float kWordGapOfHeight = 0.05f;

// True when white space ends the text so far or starts the next piece (neither empty).
// Characters are compared whole, so a piece ending in a letter such as "à" is not taken for one
// ending in white space.
bool white_space_between(const std::string& text_so_far, const std::string& next_text) {
  const char32_t last =
      model::decode_char(text_so_far, model::previous_char_start(text_so_far, text_so_far.size()))
          .code_point;
  return model::is_white_space(last) ||
         model::is_white_space(model::decode_char(next_text, 0).code_point);
}

// True when the later piece of an anchor starts a new word: on a later line, or after a gap.
bool starts_new_word(const std::string& text_so_far, const model::BoundingBox& before,
                     const std::string& next_text, const model::BoundingBox& next) {
  if (text_so_far.empty() || next_text.empty() || white_space_between(text_so_far, next_text))
    return false;
  const bool next_line = next.y >= before.y + 0.5f * before.height || next.x < before.x;
  const bool gap = next.x > before.x + before.width + kWordGapOfHeight * before.height;
  return next_line || gap;
}

// True when the later piece's words stand apart from the text so far: white space between them,
// or a new word by its place (starts_new_word).
bool words_apart(const std::string& text_so_far, const model::BoundingBox& before,
                 const std::string& next_text, const model::BoundingBox& next) {
  if (text_so_far.empty() || next_text.empty())
    return true;
  return white_space_between(text_so_far, next_text) ||
         starts_new_word(text_so_far, before, next_text, next);
}

// True when a box reaches into the horizontal band from the left of one piece to the right of
// the other: text of the anchor's own column (or line) lying between its pieces.
bool crosses_band(const model::BoundingBox& box, const model::BoundingBox& before,
                  const model::BoundingBox& next) {
  const float left = std::min(before.x, next.x);
  const float right = std::max(before.x + before.width, next.x + next.width);
  return box.x < right && left < box.x + box.width;
}

uint64_t next_order(uint64_t order) {
  return model::saturating_add(order, 1);
}

// The words a hint links: its own anchor text when it has one; otherwise the text primitive's whole
// content, or a picture's alternative text.
std::string anchor_of(const LinkHint& hint, const model::Primitive& primitive) {
  if (!hint.anchor_text().empty())
    return std::string(hint.anchor_text());
  if (const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>())
    return text->content;
  const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>();
  return image != nullptr ? image->alt_text.value_or(std::string()) : std::string();
}

// True when the primitive opens a list item of its own (such a hint, and no hint that it continues
// the element before it). A link's words never run from one item into the next: a menu entry and
// the entry of its submenu linking the same address are two links. Cells are not parted: one link
// laid over several cells of a sheet is one link.
bool opens_item(const model::Primitive& primitive) {
  bool opens = false;
  for (const model::SemanticHint& hint : primitive.hints) {
    if (hint.kind.is<model::HintKind::ContinuesPrevious>())
      return false;
    opens = opens || hint.kind.is<model::HintKind::ListItem>();
  }
  return opens;
}

// True when `more` says again the words of `text`, white space aside: the same words linking the
// same address right after the first, as words of their own (one name linked twice in a row, an
// advertisement's label over each of two advertisements), are a second link, not the rest of the
// first.
bool repeats(std::string_view text, std::string_view more) {
  std::size_t at = 0;
  std::size_t more_at = 0;
  const auto next_word = [](std::string_view source, std::size_t& pos) {
    while (pos < source.size()) {
      const model::DecodedChar decoded = model::decode_char(source, pos);
      if (!model::is_white_space(decoded.code_point))
        break;
      pos += decoded.length;
    }
    const std::size_t start = pos;
    while (pos < source.size()) {
      const model::DecodedChar decoded = model::decode_char(source, pos);
      if (model::is_white_space(decoded.code_point))
        break;
      pos += decoded.length;
    }
    return source.substr(start, pos - start);
  };
  bool any = false;
  while (true) {
    const std::string_view word = next_word(text, at);
    const std::string_view more_word = next_word(more, more_at);
    if (word != more_word)
      return false;
    if (word.empty())
      return any;
    any = true;
  }
}

// Text primitives with content and pictures can carry links; anything else cannot.
bool can_link(const model::Primitive& primitive) {
  if (const auto* text = primitive.kind.get_if<model::PrimitiveKind::Text>())
    return !text->content.empty();
  return primitive.kind.is<model::PrimitiveKind::Image>();
}

}  // namespace

std::vector<Link> collect_links(std::span<const model::Primitive> primitives) {
  std::vector<Link> links;
  // True while the last link came from the previous primitive's whole text, so the next
  // primitive's whole-text link to the same url may continue it.
  bool last_open = false;
  uint64_t expected_order = 0;
  model::BoundingBox last_piece{};
  // The text primitives without links met since the last piece, as one box. A page's text comes
  // in reading position, so a line of the next column can fall between the two lines of an
  // anchor broken across them; such text lies outside the anchor's band and does not part its
  // pieces. Anything else in between (a drawing, a picture, text without a box) does.
  std::optional<model::BoundingBox> passed;
  for (const model::Primitive& primitive : primitives) {
    const uint32_t page = model::saturating_add(primitive.page, 1);
    const std::vector<const LinkHint*> hints =
        can_link(primitive) ? distinct_link_hints(primitive) : std::vector<const LinkHint*>();
    if (hints.empty()) {
      if (last_open && links.back().page == page && primitive.emission_order == expected_order &&
          primitive.kind.is<model::PrimitiveKind::Text>() && primitive.bbox.width > 0.0f) {
        passed = passed ? model::box_union(*passed, primitive.bbox) : primitive.bbox;
        expected_order = next_order(primitive.emission_order);
      } else {
        last_open = false;
      }
      continue;
    }
    const bool is_text = primitive.kind.is<model::PrimitiveKind::Text>();
    const bool clear = !passed || !crosses_band(*passed, last_piece, primitive.bbox);
    passed.reset();
    for (std::size_t index = 0; index < hints.size(); ++index) {
      const LinkHint& hint = *hints[index];
      const bool whole_text = is_text && hint.anchor_text().empty();
      const bool joins =
          index == 0 && whole_text && last_open && links.back().page == page &&
          links.back().url == hint.url() && primitive.emission_order == expected_order && clear &&
          !opens_item(primitive) &&
          !(repeats(links.back().text, primitive.text()->content) &&
            words_apart(links.back().text, last_piece, primitive.text()->content, primitive.bbox));
      if (joins) {
        const std::string& content = primitive.kind.get_if<model::PrimitiveKind::Text>()->content;
        if (starts_new_word(links.back().text, last_piece, content, primitive.bbox))
          links.back().text += ' ';
        links.back().text += content;
        links.back().bbox = model::box_union(links.back().bbox, primitive.bbox);
      } else {
        links.push_back(
            Link{anchor_of(hint, primitive), std::string(hint.url()), page, primitive.bbox});
      }
      last_open = whole_text;
    }
    expected_order = next_order(primitive.emission_order);
    last_piece = primitive.bbox;
  }
  return links;
}

}  // namespace kivo::api::links
