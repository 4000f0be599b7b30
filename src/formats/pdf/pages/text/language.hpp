#pragma once
// A document language guessed from the scripts of its extracted characters.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace kivo::formats::pdf::pages::text::language {

// "ja" for any kana, else "ko" for any Hangul syllable, else "zh" for any Han character, else
// "ar" when Arabic letters outnumber Hebrew ones, else "he" for any Hebrew letter; nullopt
// otherwise. One character of a script is enough. Pure.
std::optional<std::string> infer_document_language_tag(std::span<const char32_t> chars);

// The counts that tag is decided by, gathered a character at a time, so that a document's
// characters need not be kept for it.
class ScriptCounts {
 public:
  void add(char32_t ch);
  // infer_document_language_tag over every character added so far.
  std::optional<std::string> language_tag() const;

 private:
  std::size_t han_ = 0;
  std::size_t kana_ = 0;
  std::size_t hangul_ = 0;
  std::size_t arabic_ = 0;
  std::size_t hebrew_ = 0;
};

}  // namespace kivo::formats::pdf::pages::text::language
