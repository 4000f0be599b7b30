/*
 * Sorts characters into per-script counts and turns those counts into a language tag.
 * infer_document_language_tag runs a whole span through a fresh ScriptCounts, while a caller may
 * instead add characters one at a time and read language_tag at any point.
 */
#include "formats/pdf/pages/text/language.hpp"

#include <cstddef>

namespace kivo::formats::pdf::pages::text::language {
namespace {

// Both bounds are inclusive.
bool in(char32_t ch, char32_t first, char32_t last) {
  return ch >= first && ch <= last;
}

bool is_han(char32_t ch) {
  return in(ch, 0x3400, 0x4DBF) || in(ch, 0x4E00, 0x9FFF) || in(ch, 0x20000, 0x2EBEF);
}
bool is_kana(char32_t ch) {
  return in(ch, 0x3040, 0x309F) || in(ch, 0x30A0, 0x30FF) || in(ch, 0xFF61, 0xFF9F);
}
bool is_hangul(char32_t ch) {
  return in(ch, 0xAC00, 0xD7AF);
}
bool is_arabic(char32_t ch) {
  return in(ch, 0x0600, 0x06FF) || in(ch, 0x0750, 0x077F) || in(ch, 0x08A0, 0x08FF) ||
         in(ch, 0xFB50, 0xFDFF) || in(ch, 0xFE70, 0xFEFF);
}
bool is_hebrew(char32_t ch) {
  return in(ch, 0x0590, 0x05FF);
}

}  // namespace

std::optional<std::string> infer_document_language_tag(std::span<const char32_t> chars) {
  ScriptCounts counts;
  for (const char32_t ch : chars)
    counts.add(ch);
  return counts.language_tag();
}

// The Han, kana and Hangul ranges do not overlap, so the else-if chain counts a character at most
// once among them.
void ScriptCounts::add(char32_t ch) {
  if (is_han(ch)) {
    ++han_;
  } else if (is_kana(ch)) {
    ++kana_;
  } else if (is_hangul(ch)) {
    ++hangul_;
  }
  if (is_arabic(ch))
    ++arabic_;
  if (is_hebrew(ch))
    ++hebrew_;
}

std::optional<std::string> ScriptCounts::language_tag() const {
  if (kana_ > 0)
    return "ja";
  if (hangul_ > 0)
    return "ko";
  if (han_ > 0)
    return "zh";
  // Arabic must strictly outnumber Hebrew, so a tie of 3 and 3 falls through to "he".
  if (arabic_ > hebrew_ && arabic_ > 0)
    return "ar";
  if (hebrew_ > 0)
    return "he";
  return std::nullopt;
}

}  // namespace kivo::formats::pdf::pages::text::language
