#include "structure/detectors/table/wrapped.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace kivo::structure::detectors::table::wrapped {
namespace {

// A wrapped cell's further line stands at most this many text heights under the line above.
constexpr float kWrapGap = 1.0f;

bool overlap(const Extent& a, const Extent& b) { return a.x0 < b.x1 && b.x0 < a.x1; }

// True when every text of `inner` stands under (or over) a text of `outer`.
bool covered(std::span<const Extent> inner, std::span<const Extent> outer) {
  return std::all_of(inner.begin(), inner.end(), [&](const Extent& text) {
    return std::any_of(outer.begin(), outer.end(),
                       [&](const Extent& other) { return overlap(text, other); });
  });
}

// True when a text of `outer` stands over (or under) texts of `inner` set more than `height`
// apart: texts of two columns.
bool spans_apart(std::span<const Extent> outer, std::span<const Extent> inner, float height) {
  for (const Extent& label : outer) {
    std::vector<Extent> under;
    for (const Extent& text : inner) {
      if (overlap(label, text))
        under.push_back(text);
    }
    std::sort(under.begin(), under.end(),
              [](const Extent& a, const Extent& b) { return a.x0 < b.x0; });
    float reach = under.empty() ? 0.0f : under.front().x1;
    for (const Extent& text : under) {
      if (text.x0 - reach > height)
        return true;
      reach = std::fmax(reach, text.x1);
    }
  }
  return false;
}

}  // namespace

bool holds_letter(const model::Primitive& primitive) {
  const auto* text = primitive.text();
  if (text == nullptr)
    return false;
  return std::any_of(text->content.begin(), text->content.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalpha(byte) != 0 || byte >= 0x80;
  });
}

bool holds_digit(const model::Primitive& primitive) {
  const auto* text = primitive.text();
  return text != nullptr && std::any_of(text->content.begin(), text->content.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

bool continues_row(std::span<const std::size_t> lead, const Line& line, float height) {
  return line.words_only && !lead.empty() && !line.columns.empty() &&
         line.columns.front() > lead.front() &&
         std::includes(lead.begin(), lead.end(), line.columns.begin(), line.columns.end()) &&
         line.gap <= kWrapGap * height;
}

bool continues_heads(std::span<const Extent> upper, std::span<const Extent> lower, float gap,
                     float height) {
  return !upper.empty() && !lower.empty() && gap <= kWrapGap * height &&
         !spans_apart(upper, lower, height) && !spans_apart(lower, upper, height) &&
         (covered(lower, upper) || covered(upper, lower));
}

}  // namespace kivo::structure::detectors::table::wrapped
