#include "structure/detectors/table/lattice/headers.hpp"

#include <unordered_map>

namespace kivo::structure::detectors::table::lattice::headers {
namespace {

// Style tallies for one group of texts (the first row or the body), compared to judge a header.
struct RowStyle {
  std::vector<float> sizes;
  std::vector<std::string_view> fonts;
  std::size_t texts = 0;
  std::size_t bold = 0;

  void add(const model::PrimitiveKind::Text& text) {
    sizes.push_back(text.font_size);
    fonts.push_back(text.font_name);
    ++texts;
    if (text.bold)
      ++bold;
  }

  float mean_size() const {
    float sum = 0.0f;
    for (const float size : sizes)
      sum += size;
    return sum / static_cast<float>(sizes.size());
  }
};

}  // namespace

std::optional<std::string> most_common(std::span<const std::string_view> names) {
  std::unordered_map<std::string_view, std::size_t> counts;
  for (const std::string_view name : names)
    ++counts[name];
  std::optional<std::string_view> best;
  std::size_t best_count = 0;
  for (const auto& [name, count] : counts) {
    // A name seen more often wins; on equal counts the byte-wise smaller name replaces the current
    // best.
    if (count > best_count || (count == best_count && best && name < *best)) {
      best = name;
      best_count = count;
    }
  }
  if (!best)
    return std::nullopt;
  return std::string(*best);
}

bool first_row_is_header(std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives) {
  RowStyle header;
  RowStyle body;
  for (const cells::TextAssignment& assignment : assignments) {
    const auto* text = primitives[assignment.primitive_index].text();
    if (text == nullptr)
      continue;
    (assignment.row == 0 ? header : body).add(*text);
  }
  if (header.texts == 0 || body.texts == 0)
    return false;
  // A fully bold first row over a body that is not fully bold is taken as a header straight away.
  if (header.bold == header.texts && body.bold != body.texts)
    return true;
  const float body_mean = body.mean_size();
  // With a body mean of 10, a header mean above 11 counts, so 11.5 passes and 11 does not.
  if (body_mean > 0.0f && header.mean_size() > 1.1f * body_mean)
    return true;
  // Reached only when neither boldness nor size decided, so a first row in another most common
  // font is still a header.
  return most_common(header.fonts) != most_common(body.fonts);
}

}  // namespace kivo::structure::detectors::table::lattice::headers
