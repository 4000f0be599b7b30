#pragma once
// A document language guessed from the scripts of its extracted characters.

#include <optional>
#include <span>
#include <string>

namespace kivo::formats::pdf::pages::text::language {

// "ja" for any kana, else "ko" for any Hangul syllable, else "zh" for any Han character, else
// "ar" when Arabic letters outnumber Hebrew ones, else "he" for any Hebrew letter; nullopt
// otherwise. One character of a script is enough. Pure.
std::optional<std::string> infer_document_language_tag(std::span<const char32_t> chars);

}  // namespace kivo::formats::pdf::pages::text::language
