#include "structure/detectors/table/prose.hpp"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "model/unicode_text.hpp"
#include "structure/layout/sentence_line.hpp"

namespace kivo::structure::detectors::table::prose {
namespace {

// The share of a candidate's characters that must stand in sentence lines for it to be prose.
constexpr float kSentenceShare = 0.6f;
// Texts wider than this (page fractions) are lines of running text; a candidate whose texts are
// mostly such lines is a page of columns of prose, not a table.
constexpr float kProseLineWidth = 0.25f;
constexpr float kProseShare = 0.6f;
// A run of at least this many words is a piece of running text; half of the texts being such runs
// makes a candidate prose.
constexpr std::size_t kRunWords = 5;
constexpr float kRunShare = 0.5f;
// Font sizes closer than this (points) are one size.
constexpr float kSameSize = 0.5f;

}  // namespace

bool mostly_wide_lines(std::span<const DetectedHint> hints,
                       std::span<const model::Primitive> primitives) {
  std::size_t wide = 0;
  for (const DetectedHint& hint : hints) {
    if (hint.primitive_index < primitives.size() &&
        primitives[hint.primitive_index].bbox.width > kProseLineWidth) {
      ++wide;
    }
  }
  return static_cast<float>(wide) >= kProseShare * static_cast<float>(hints.size());
}

bool mostly_word_runs(std::span<const DetectedHint> hints,
                      std::span<const model::Primitive> primitives) {
  std::size_t texts = 0;
  std::size_t runs = 0;
  std::size_t previous = primitives.size();
  for (const DetectedHint& hint : hints) {
    // A primitive's hints come together (a header hint right after its cell hint).
    if (hint.primitive_index >= primitives.size() || hint.primitive_index == previous)
      continue;
    previous = hint.primitive_index;
    const auto* text = primitives[hint.primitive_index].text();
    if (text == nullptr)
      continue;
    ++texts;
    std::size_t words = 0;
    bool in_word = false;
    for (const char c : text->content) {
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      words += !space && !in_word ? 1 : 0;
      in_word = !space;
    }
    runs += words >= kRunWords ? 1 : 0;
  }
  return texts > 0 && static_cast<float>(runs) >= kRunShare * static_cast<float>(texts);
}

bool reads_as_sentences(std::span<const DetectedHint> hints,
                        std::span<const model::Primitive> primitives) {
  std::size_t all_chars = 0;
  std::size_t sentence_chars = 0;
  const model::PrimitiveKind::Text* first = nullptr;  // the first sentence line's text
  bool one_font = true;
  std::size_t previous = primitives.size();
  for (const DetectedHint& hint : hints) {
    // A primitive's hints come together (a header hint right after its cell hint).
    if (hint.primitive_index >= primitives.size() || hint.primitive_index == previous)
      continue;
    previous = hint.primitive_index;
    const model::Primitive& primitive = primitives[hint.primitive_index];
    const auto* text = primitive.text();
    if (text == nullptr)
      continue;
    const std::string_view content = model::trim(text->content);
    all_chars += content.size();
    if (!layout::is_sentence_line(content))
      continue;
    sentence_chars += content.size();
    if (first == nullptr) {
      first = text;
    } else {
      one_font = one_font && text->font_name == first->font_name &&
                 std::fabs(text->font_size - first->font_size) < kSameSize;
    }
  }
  return all_chars > 0 && one_font &&
         static_cast<float>(sentence_chars) >= kSentenceShare * static_cast<float>(all_chars);
}

}  // namespace kivo::structure::detectors::table::prose
