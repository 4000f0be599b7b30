#pragma once
// The letters of Arabic presentation forms, from a table of our own rather than the Unicode
// library's compatibility data, which a build may leave out (the wheel keeps only what the
// library compiles in).
#include <cstddef>
#include <string_view>

namespace kivo::formats::pdf::engine::detail {

// The letters an Arabic presentation form (isolated, initial, medial or final form of a letter
// or a lam-alef ligature; Arabic and Persian/Urdu letters) stands for, one or two of them;
// empty for any other character.
std::u32string_view arabic_form_letters(char32_t ch) noexcept;

}  // namespace kivo::formats::pdf::engine::detail
