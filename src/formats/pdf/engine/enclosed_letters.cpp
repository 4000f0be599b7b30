// Letters drawn inside an enclosing circle (enclosed_letters.hpp).
#include "formats/pdf/engine/enclosed_letters.hpp"

#include <algorithm>
#include <cstddef>

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr char32_t kEnclosingCircle = 0x20DD;
// Characters on either side of the circle where its letter is looked for.
constexpr std::size_t kReach = 3;
// Marks a character taken into the sign beside it.
constexpr char32_t kTaken = 0;

char32_t sign_of(char32_t letter) noexcept {
  switch (letter) {
    case U'c':
    case U'C': return 0x00A9;
    case U'r':
    case U'R': return 0x00AE;
    case U'p':
    case U'P': return 0x2117;
    default: return 0;
  }
}

bool holds_centre_of(const Box& outer, const Box& inner) noexcept {
  const double x = inner.x + inner.width / 2.0;
  const double y = inner.y + inner.height / 2.0;
  return x >= outer.x && x <= outer.x + outer.width && y >= outer.y && y <= outer.y + outer.height;
}

}  // namespace

void compose_enclosed_letters(std::vector<TextChar>& chars) {
  bool composed = false;
  for (std::size_t idx = 0; idx < chars.size(); ++idx) {
    if (chars[idx].unicode != kEnclosingCircle)
      continue;
    const std::size_t from = idx > kReach ? idx - kReach : 0;
    const std::size_t to = std::min(chars.size(), idx + kReach + 1);
    for (std::size_t other = from; other < to; ++other) {
      const char32_t sign = sign_of(chars[other].unicode);
      if (other == idx || sign == 0 || !holds_centre_of(chars[idx].box, chars[other].box))
        continue;
      chars[idx].unicode = sign;
      chars[other].unicode = kTaken;
      composed = true;
      break;
    }
  }
  if (composed)
    std::erase_if(chars, [](const TextChar& ch) { return ch.unicode == kTaken; });
}

}  // namespace kivo::formats::pdf::engine::detail
