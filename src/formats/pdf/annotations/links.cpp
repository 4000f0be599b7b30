#include "formats/pdf/annotations/links.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/pdf/annotations/extract.hpp"
#include "formats/pdf/pages/page_turn.hpp"
#include "formats/pdf/pages/text/span_rules.hpp"
#include "model/number_text.hpp"
#include "model/str_cat.hpp"

namespace kivo::formats::pdf::annotations {
namespace {

constexpr float kMinCoverage = 0.5f;
constexpr float kMinVerticalOverlap = 0.5f;
constexpr float kLinkConfidence = 0.95f;

bool has_link_hint(const model::Primitive& primitive) {
  return std::any_of(
      primitive.hints.begin(), primitive.hints.end(),
      [](const model::SemanticHint& hint) { return hint.kind.is<model::HintKind::Link>(); });
}

// The best link for a box, or nullptr: coverage of the box's width at least one half, a vertical
// overlap of at least half the lower of the two heights, then the highest score (the later link
// on a tie). A glyph box reaches from the font's descender to its ascender, beyond the line's
// spacing, so the lines above and below a link's line touch its rectangle; they are not its text.
const extract::LinkAnnotation* best_link(const model::BoundingBox& box,
                                         std::span<const extract::LinkAnnotation> links) {
  if (!(box.width > 0.0f))
    return nullptr;
  const extract::LinkAnnotation* best = nullptr;
  float best_score = 0.0f;
  for (const extract::LinkAnnotation& link : links) {
    const model::BoundingBox& rect = link.rect;
    float overlap = std::min(rect.x + rect.width, box.x + box.width) - std::max(rect.x, box.x);
    if (overlap < 0.0f)
      overlap = 0.0f;
    const float coverage = overlap / box.width;
    if (!(coverage >= kMinCoverage))
      continue;
    const float rise = std::min(rect.y + rect.height, box.y + box.height) - std::max(rect.y, box.y);
    if (!(rise > 0.0f) || !(rise >= kMinVerticalOverlap * std::min(rect.height, box.height)))
      continue;
    const float cx = box.x + box.width / 2.0f;
    const float cy = box.y + box.height / 2.0f;
    const float lcx = rect.x + rect.width / 2.0f;
    const float lcy = rect.y + rect.height / 2.0f;
    const float score = 0.25f / (1.0f + std::fabs(cx - lcx) + std::fabs(cy - lcy)) + coverage;
    if (best == nullptr || !model::float_total_less(score, best_score)) {
      best = &link;
      best_score = score;
    }
  }
  return best;
}

bool holds_centre(const model::BoundingBox& rect, const model::BoundingBox& box) {
  const float cx = box.x + box.width / 2.0f;
  const float cy = box.y + box.height / 2.0f;
  return rect.x <= cx && cx <= rect.x + rect.width && rect.y <= cy && cy <= rect.y + rect.height;
}

// The offset into positions at which the content's characters stand (positions may hold white
// space trimmed from the content), or nothing when they do not line up.
std::optional<std::size_t> aligned_offset(const std::vector<char32_t>& chars,
                                          const std::vector<model::CharPosition>& positions) {
  if (chars.empty() || positions.size() < chars.size())
    return std::nullopt;
  for (std::size_t offset = 0; offset + chars.size() <= positions.size(); ++offset) {
    bool same = true;
    for (std::size_t idx = 0; idx < chars.size() && same; ++idx)
      same = positions[offset + idx].ch == chars[idx];
    if (same)
      return offset;
    if (!pages::text::is_white_space(positions[offset].ch))
      return std::nullopt;
  }
  return std::nullopt;
}

model::BoundingBox union_box(std::span<const model::CharPosition> positions) {
  float x0 = positions.front().bbox.x;
  float y0 = positions.front().bbox.y;
  float x1 = x0 + positions.front().bbox.width;
  float y1 = y0 + positions.front().bbox.height;
  for (const model::CharPosition& position : positions) {
    x0 = std::min(x0, position.bbox.x);
    y0 = std::min(y0, position.bbox.y);
    x1 = std::max(x1, position.bbox.x + position.bbox.width);
    y1 = std::max(y1, position.bbox.y + position.bbox.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The hints of piece `index` of `count` cut from a primitive with `hints`: the first piece opens
// what the primitive opens, the later ones continue it, and the last one closes what it closes.
// A primitive without hints gives pieces without hints.
std::vector<model::SemanticHint> piece_hints(const std::vector<model::SemanticHint>& hints,
                                             std::size_t index, std::size_t count) {
  std::vector<model::SemanticHint> out;
  if (hints.empty())
    return out;
  const bool first = index == 0;
  const bool last = index + 1 == count;
  for (const model::SemanticHint& hint : hints) {
    if ((!first && hint.kind.is<model::HintKind::SectionStart>()) ||
        (!last && hint.kind.is<model::HintKind::SectionEnd>()))
      continue;
    out.push_back(hint);
  }
  const model::SemanticHint continues =
      model::SemanticHint::from_format(model::HintKind::ContinuesPrevious{});
  if (!first && !model::contains_equal_hint(out, continues))
    out.push_back(continues);
  return out;
}

// The pieces of a text primitive that links cover in part, cut at the links' edges between
// words; nothing when every word goes with the same link (or none). A word goes with the first
// link holding the centre of its box, so a cut never falls inside a word.
std::optional<std::vector<model::Primitive>> pieces_of(
    const model::Primitive& primitive, std::span<const extract::LinkAnnotation> links) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr || !text->char_positions || has_link_hint(primitive))
    return std::nullopt;
  // Only links that reach the primitive's box can hold its words (the same pass over the page's
  // links that hint attachment makes per primitive).
  std::vector<std::size_t> candidates;
  const model::BoundingBox& box = primitive.bbox;
  for (std::size_t link = 0; link < links.size(); ++link) {
    const model::BoundingBox& rect = links[link].rect;
    if (rect.x <= box.x + box.width && box.x <= rect.x + rect.width &&
        rect.y <= box.y + box.height && box.y <= rect.y + rect.height)
      candidates.push_back(link);
  }
  if (candidates.empty())
    return std::nullopt;
  const std::vector<char32_t> chars = pages::text::decode_utf8(text->content);
  const std::vector<model::CharPosition>& positions = *text->char_positions;
  const std::optional<std::size_t> offset = aligned_offset(chars, positions);
  if (!offset)
    return std::nullopt;
  // The words (runs of characters that are not white space) with the link each goes with (-1 for
  // none).
  struct Word {
    std::size_t first = 0;
    std::size_t last = 0;  // one past
    int link = -1;
  };
  std::vector<Word> words;
  for (std::size_t idx = 0; idx < chars.size();) {
    if (pages::text::is_white_space(chars[idx])) {
      ++idx;
      continue;
    }
    Word word{idx, idx, -1};
    while (word.last < chars.size() && !pages::text::is_white_space(chars[word.last]))
      ++word.last;
    const model::BoundingBox word_box = union_box(std::span<const model::CharPosition>(
        positions.begin() + static_cast<std::ptrdiff_t>(*offset + word.first),
        positions.begin() + static_cast<std::ptrdiff_t>(*offset + word.last)));
    for (const std::size_t link : candidates) {
      if (holds_centre(links[link].rect, word_box)) {
        word.link = static_cast<int>(link);
        break;
      }
    }
    idx = word.last;
    words.push_back(word);
  }
  const bool one_link = std::all_of(words.begin(), words.end(), [&](const Word& word) {
    return word.link == words.front().link;
  });
  if (words.empty() || one_link)
    return std::nullopt;
  // Runs of words with the same link, each from its first word's first character to its last
  // word's end.
  std::vector<std::pair<std::size_t, std::size_t>> runs;  // word index range [first, last)
  for (std::size_t idx = 0; idx < words.size(); ++idx) {
    if (idx == 0 || words[idx].link != words[idx - 1].link)
      runs.emplace_back(idx, idx);
    runs.back().second = idx + 1;
  }
  std::vector<model::Primitive> out;
  out.reserve(runs.size());
  for (std::size_t run = 0; run < runs.size(); ++run) {
    const std::size_t first = words[runs[run].first].first;
    const std::size_t last = words[runs[run].second - 1].last;
    model::Primitive piece = primitive;
    model::PrimitiveKind::Text* piece_text = piece.text();
    piece_text->content.clear();
    for (std::size_t pos = first; pos < last; ++pos)
      pages::text::append_utf8(piece_text->content, chars[pos]);
    piece_text->char_positions = std::vector<model::CharPosition>(
        positions.begin() + static_cast<std::ptrdiff_t>(*offset + first),
        positions.begin() + static_cast<std::ptrdiff_t>(*offset + last));
    piece.bbox = union_box(*piece_text->char_positions);
    piece.hints = piece_hints(primitive.hints, run, runs.size());
    const int link = words[runs[run].first].link;
    if (link >= 0) {
      piece.hints.push_back(model::SemanticHint::from_format(
          model::HintKind::Link{links[static_cast<std::size_t>(link)].uri}, kLinkConfidence));
    }
    out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace

void split_text_at_links(std::vector<model::Primitive>& primitives, std::size_t first,
                         std::span<const extract::LinkAnnotation> links,
                         std::uint64_t& order_counter) {
  if (links.empty() || first >= primitives.size())
    return;
  std::vector<std::optional<std::vector<model::Primitive>>> pieces(primitives.size() - first);
  bool changed = false;
  for (std::size_t idx = first; idx < primitives.size(); ++idx) {
    pieces[idx - first] = pieces_of(primitives[idx], links);
    changed = changed || pieces[idx - first].has_value();
  }
  if (!changed)
    return;
  std::vector<model::Primitive> page;
  page.reserve(primitives.size() - first + 4);
  for (std::size_t idx = first; idx < primitives.size(); ++idx) {
    if (!pieces[idx - first]) {
      page.push_back(std::move(primitives[idx]));
      continue;
    }
    for (model::Primitive& piece : *pieces[idx - first])
      page.push_back(std::move(piece));
  }
  const std::uint64_t first_order = page.front().emission_order;
  primitives.resize(first);
  std::uint64_t order = first_order;
  for (model::Primitive& primitive : page) {
    primitive.emission_order = order++;
    primitives.push_back(std::move(primitive));
  }
  order_counter = std::max(order_counter, order);
}

void apply_link_annotations(const engine::Document& document, std::size_t page_index,
                            const model::PageDimensions& dims,
                            std::vector<model::Primitive>& primitives, std::size_t first,
                            std::uint64_t& order_counter, std::vector<model::Warning>& warnings,
                            const engine::Object* page_dict, std::uint8_t turns) {
  engine::Outcome<std::vector<extract::LinkAnnotation>> links =
      extract::extract_link_annotations_inner(document, page_index, dims, page_dict);
  if (!links.ok()) {
    const std::string& message = links.error().message;
    if (message.find("No /Annots") != std::string::npos ||
        message.find("not found in") != std::string::npos)
      return;
    const auto page = static_cast<std::uint32_t>(std::min<std::size_t>(page_index, UINT32_MAX));
    warnings.push_back(
        model::Warning{model::str_cat("Page ", std::to_string(page_index),
                                      ": failed to extract link annotations: ", message),
                       page, model::WarningKind::PartialExtraction});
    return;
  }
  if (turns % 4 != 0) {
    for (extract::LinkAnnotation& link : *links)
      link.rect = pages::page_turn::turn_fractions(link.rect, turns);
  }
  split_text_at_links(primitives, first, *links, order_counter);
  if (first < primitives.size())
    attach_link_hints(std::span<model::Primitive>(primitives).subspan(first), page_index, *links);
}

void attach_link_hints(std::span<model::Primitive> primitives, std::size_t page_index,
                       std::span<const extract::LinkAnnotation> links) {
  if (links.empty())
    return;
  for (model::Primitive& primitive : primitives) {
    if (primitive.page != page_index || primitive.text() == nullptr || has_link_hint(primitive))
      continue;
    if (const extract::LinkAnnotation* link = best_link(primitive.bbox, links)) {
      primitive.hints.push_back(
          model::SemanticHint::from_format(model::HintKind::Link{link->uri}, kLinkConfidence));
    }
  }
}

}  // namespace kivo::formats::pdf::annotations
