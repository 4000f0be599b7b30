#pragma once
// Rules both PDF text paths share: Unicode white space, writing direction from letters, colour
// channel bytes, and UTF-8 decoding of span text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/primitives.hpp"
#include "model/provenance.hpp"

namespace kivo::formats::pdf::pages::text {

//! True for characters with the Unicode White_Space property.
bool is_white_space(char32_t ch) noexcept;

//! True for letters of the right-to-left ranges (Hebrew, Arabic and their supplements and
//! presentation forms, without the Hebrew presentation forms U+FB1D..FB4F).
bool is_rtl_letter(char32_t ch) noexcept;

struct DirectionFacts {
  model::TextDirection direction = model::TextDirection::Ltr;
  model::ValueOrigin origin = model::ValueOrigin::Estimated;
};

//! Ltr without right-to-left letters, Rtl with only right-to-left letters, BiDi with both;
//! Reconstructed when any letter was counted, else Estimated (then Ltr).
DirectionFacts direction_from_letters(std::span<const char32_t> chars);

//! A channel in 0..1 as a byte: v × 255 clamped to 0..255, fraction dropped; NaN gives 0.
std::uint8_t channel_byte(float value) noexcept;

//! The scalar values of UTF-8 text; invalid sequences give U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text);

//! Appends the UTF-8 form of one scalar value (invalid values as U+FFFD).
void append_utf8(std::string& out, char32_t ch);

//! Text with Unicode white space removed at both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace kivo::formats::pdf::pages::text
