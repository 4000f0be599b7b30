#include "structure/detectors/table/wrapped.hpp"

#include <algorithm>
#include <cctype>

namespace kivo::structure::detectors::table::wrapped {
namespace {

// A wrapped cell's further line stands at most this many text heights under the line above.
constexpr float kWrapGap = 1.0f;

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

}  // namespace kivo::structure::detectors::table::wrapped
