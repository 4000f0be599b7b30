#include "structure/detectors/table/colour_tokens.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kivo::structure::detectors::table::figures {

namespace {

// Longest word a token holds, in characters.
constexpr std::size_t kTokenLetters = 2;
// Tokens in boxes needed: at least kMinBoxed and kBoxedShare of the texts (the rest tags beside
// the boxes).
constexpr std::size_t kMinBoxed = 4;
constexpr float kBoxedShare = 0.5f;
// Distinct strong colours the boxes need; a strong colour's channels differ by kStrong or more.
constexpr std::size_t kMinColours = 3;
constexpr int kStrong = 96;
// Most filled boxes in a candidate's area: a grid of tokens has its own few, not a page's of them.
constexpr std::size_t kMaxBoxes = 4096;

// True when `content` is blank or words of at most kTokenLetters letters. Tokens in boxes side by
// side may come as one word with no space between them: a word of capitals alone is such a run.
bool letter_token(std::string_view content) {
  std::size_t run = 0;
  bool capitals = true;
  for (const char c : content) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u) != 0) {
      run = 0;
      capitals = true;
      continue;
    }
    if (std::isalpha(u) == 0)
      return false;
    capitals = capitals && std::isupper(u) != 0;
    if (++run > kTokenLetters && !capitals)
      return false;
  }
  return true;
}

bool strong(const model::Color& c) {
  const int hi = std::max({int{c.r}, int{c.g}, int{c.b}});
  const int lo = std::min({int{c.r}, int{c.g}, int{c.b}});
  return hi - lo >= kStrong;
}

struct FilledBox {
  model::BoundingBox box;
  model::Color fill;
};

// True when the boxes share more than their edges.
bool overlap(const model::BoundingBox& a, const model::BoundingBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// The smallest filled box holding the centre of `text`, if any.
std::optional<model::Color> fill_under(const model::BoundingBox& text,
                                       std::span<const FilledBox> boxes) {
  const float cx = text.x + text.width / 2.0f;
  const float cy = text.y + text.height / 2.0f;
  const FilledBox* best = nullptr;
  for (const FilledBox& filled : boxes) {
    const model::BoundingBox& b = filled.box;
    if (b.x <= cx && cx <= b.x + b.width && b.y <= cy && cy <= b.y + b.height &&
        (best == nullptr || b.width * b.height < best->box.width * best->box.height)) {
      best = &filled;
    }
  }
  if (best == nullptr)
    return std::nullopt;
  return best->fill;
}

}  // namespace

bool colour_coded_tokens(std::span<const cells::TextAssignment> assignments,
                         std::span<const model::Primitive> primitives) {
  std::vector<std::size_t> texts;
  for (const cells::TextAssignment& assignment : assignments) {
    if (assignment.primitive_index >= primitives.size())
      continue;
    const auto* text = primitives[assignment.primitive_index].text();
    if (text == nullptr)
      continue;
    if (!letter_token(text->content))
      return false;
    texts.push_back(assignment.primitive_index);
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  if (texts.size() < kMinBoxed)
    return false;
  // Only fills near the candidate's texts matter.
  model::BoundingBox area = primitives[texts.front()].bbox;
  float right = area.x + area.width;
  float bottom = area.y + area.height;
  for (const std::size_t idx : texts) {
    const model::BoundingBox& b = primitives[idx].bbox;
    area.x = std::min(area.x, b.x);
    area.y = std::min(area.y, b.y);
    right = std::max(right, b.x + b.width);
    bottom = std::max(bottom, b.y + b.height);
  }
  std::vector<FilledBox> boxes;
  for (const model::Primitive& primitive : primitives) {
    const auto* rectangle = primitive.kind.get_if<model::PrimitiveKind::Rectangle>();
    const model::BoundingBox& b = primitive.bbox;
    if (rectangle == nullptr || !rectangle->fill || b.x > right || b.x + b.width < area.x ||
        b.y > bottom || b.y + b.height < area.y) {
      continue;
    }
    boxes.push_back({b, *rectangle->fill});
    if (boxes.size() > kMaxBoxes)
      return false;
  }
  std::size_t boxed = 0;
  for (const std::size_t idx : texts)
    boxed += fill_under(primitives[idx].bbox, boxes) ? 1 : 0;
  // The colours of the boxes under the texts: a line of tokens may run over several boxes.
  std::vector<model::Color> colours;
  for (const FilledBox& filled : boxes) {
    if (!strong(filled.fill) ||
        std::find(colours.begin(), colours.end(), filled.fill) != colours.end()) {
      continue;
    }
    const bool under_text = std::any_of(texts.begin(), texts.end(), [&](std::size_t idx) {
      return overlap(filled.box, primitives[idx].bbox);
    });
    if (under_text)
      colours.push_back(filled.fill);
  }
  return boxed >= kMinBoxed &&
         static_cast<float>(boxed) >= kBoxedShare * static_cast<float>(texts.size()) &&
         colours.size() >= kMinColours;
}

}  // namespace kivo::structure::detectors::table::figures
