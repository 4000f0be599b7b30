#include "structure/engine/wide_gaps.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "model/geometry.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::structure::engine {
namespace {

// A gap of fewer white-space characters is a word gap, however wide the run sets it.
constexpr std::size_t kMinGapChars = 4;
// A gap must leave more than this many median character widths between its neighbours.
constexpr float kMinGapWidths = 2.0f;

using Chars = std::vector<model::CharPosition>;

float right_of(const model::BoundingBox& box) {
  return box.x + box.width;
}

// The characters' text with white space trimmed at both ends.
std::string trimmed_text(std::span<const model::CharPosition> chars) {
  std::string out;
  for (const model::CharPosition& ch : chars)
    model::append_utf8(out, ch.ch);
  return std::string(model::trim(out));
}

float median_width(std::span<const model::CharPosition> chars) {
  std::vector<float> widths;
  for (const model::CharPosition& ch : chars) {
    if (!model::is_white_space(ch.ch))
      widths.push_back(ch.bbox.width);
  }
  if (widths.empty())
    return 0.0f;
  const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
  std::nth_element(widths.begin(), middle, widths.end());
  return *middle;
}

// Where each part of `chars` starts and ends ([begin, end) character indices, white space at
// either end left out); one range when the run has no wide gap.
std::vector<std::pair<std::size_t, std::size_t>> part_ranges(const Chars& chars) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  const float widest_word_gap = kMinGapWidths * median_width(chars);
  if (!(widest_word_gap > 0.0f))
    return ranges;
  bool open = false;     // a part is open
  std::size_t begin = 0;  // first character of the open part
  std::size_t last = 0;   // last non-space character of the open part
  for (std::size_t idx = 0; idx < chars.size();) {
    if (!model::is_white_space(chars[idx].ch)) {
      if (!open)
        begin = idx;
      open = true;
      last = idx;
      ++idx;
      continue;
    }
    std::size_t next = idx;
    while (next < chars.size() && model::is_white_space(chars[next].ch))
      ++next;
    if (open && next < chars.size() && next - idx >= kMinGapChars &&
        chars[next].bbox.x - right_of(chars[last].bbox) > widest_word_gap) {
      ranges.emplace_back(begin, last + 1);
      open = false;
    }
    idx = next;
  }
  if (open)
    ranges.emplace_back(begin, last + 1);
  return ranges;
}

// True when a run of at least kMinGapChars white-space characters stands between two other
// characters: the least a wide gap needs. Most runs have none, and are left at one look at their
// characters.
bool has_space_run(const Chars& chars) {
  bool seen_text = false;
  std::size_t spaces = 0;
  for (const model::CharPosition& ch : chars) {
    if (model::is_white_space(ch.ch)) {
      ++spaces;
      continue;
    }
    if (seen_text && spaces >= kMinGapChars)
      return true;
    seen_text = true;
    spaces = 0;
  }
  return false;
}

model::Primitive part_of(const model::Primitive& run, const Chars& chars,
                         std::pair<std::size_t, std::size_t> range) {
  model::Primitive part = run;
  model::PrimitiveKind::Text* payload = part.text();
  Chars own(chars.begin() + static_cast<std::ptrdiff_t>(range.first),
            chars.begin() + static_cast<std::ptrdiff_t>(range.second));
  payload->content = trimmed_text(own);
  model::BoundingBox box = own.front().bbox;
  for (const model::CharPosition& ch : own) {
    if (!model::is_white_space(ch.ch))
      box = model::box_union(box, ch.bbox);
  }
  // The run's height stays: the parts sit on its line.
  part.bbox = model::BoundingBox{box.x, run.bbox.y, box.width, run.bbox.height};
  payload->char_positions = std::move(own);
  return part;
}

}  // namespace

std::vector<model::Primitive> parts_of_run(
    const model::Primitive& run, std::span<const std::pair<std::size_t, std::size_t>> ranges) {
  const Chars& chars = *run.text()->char_positions;
  std::vector<model::Primitive> parts;
  parts.reserve(ranges.size());
  for (const auto& range : ranges)
    parts.push_back(part_of(run, chars, range));
  return parts;
}

bool chars_spell_text(const model::PrimitiveKind::Text& text) {
  return text.char_positions && trimmed_text(*text.char_positions) == model::trim(text.content);
}

std::vector<model::Primitive> parts_at_wide_gaps(const model::Primitive& primitive) {
  const model::PrimitiveKind::Text* text = primitive.text();
  if (text == nullptr || !text->char_positions || text->char_positions->size() < 2 * kMinGapChars)
    return {};
  const Chars& chars = *text->char_positions;
  if (!has_space_run(chars) || !chars_spell_text(*text))
    return {};
  const std::vector<std::pair<std::size_t, std::size_t>> ranges = part_ranges(chars);
  if (ranges.size() < 2)
    return {};
  return parts_of_run(primitive, ranges);
}

PartedPage part_runs(std::span<const model::Primitive> page, std::span<const std::size_t> parted,
                     std::span<const std::vector<model::Primitive>> parts) {
  PartedPage out;
  out.primitives.reserve(page.size() + parted.size());
  out.first_of.reserve(page.size());
  std::size_t next = 0;  // into parted
  for (std::size_t idx = 0; idx < page.size(); ++idx) {
    out.first_of.push_back(out.primitives.size());
    if (next < parted.size() && parted[next] == idx && next < parts.size() &&
        !parts[next].empty()) {
      out.primitives.insert(out.primitives.end(), parts[next].begin(), parts[next].end());
      ++next;
      continue;
    }
    if (next < parted.size() && parted[next] == idx)
      ++next;
    out.primitives.push_back(page[idx]);
  }
  return out;
}

std::optional<std::vector<layout::TextBox>> boxes_on_parted_page(
    const std::optional<std::vector<layout::TextBox>>& boxes,
    std::span<const std::size_t> first_of) {
  if (!boxes)
    return std::nullopt;
  std::vector<layout::TextBox> moved = *boxes;
  for (layout::TextBox& box : moved) {
    for (layout::TextLine& line : box.lines) {
      for (layout::TextSpan& span : line.spans) {
        if (span.primitive_index < first_of.size())
          span.primitive_index = first_of[span.primitive_index];
      }
    }
  }
  return moved;
}

}  // namespace kivo::structure::engine
