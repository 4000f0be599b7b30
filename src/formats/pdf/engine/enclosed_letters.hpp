#pragma once
// Internal to the engine: a letter drawn inside an enclosing circle read as the one character
// they make together.

#include <vector>

#include "formats/pdf/engine/page_content.hpp"

namespace kivo::formats::pdf::engine::detail {

// A combining enclosing circle (U+20DD: the circle a typesetter draws around a letter to make a
// copyright or registered sign) whose box holds the centre of a "c", "r" or "p" drawn within
// three characters of it reads, with that letter, as the sign they make ("©", "®", "℗"): the
// circle's character reads as the sign and the letter's is left out. A circle around anything
// else keeps its own reading. May throw (allocation).
void compose_enclosed_letters(std::vector<TextChar>& chars);

}  // namespace kivo::formats::pdf::engine::detail
