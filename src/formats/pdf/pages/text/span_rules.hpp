#pragma once
// Rules both PDF text paths share: Unicode white space, writing direction from letters, colour
// channel bytes, and UTF-8 decoding of span text.

#include <cstdint>
#include <span>
#include <string_view>

#include "model/primitives.hpp"
#include "model/provenance.hpp"
#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::formats::pdf::pages::text {

// White space, UTF-8 decoding and encoding are the model's (model/unicode_text.hpp, model/utf8.hpp);
// the names stay here for the PDF text code that reads them through this header.
using model::append_utf8;
using model::decode_utf8;
using model::is_white_space;

// Text with Unicode white space removed at both ends.
inline std::string_view trim_white_space(std::string_view text) noexcept {
  return model::trim(text);
}

// True for letters of the right-to-left ranges (Hebrew, Arabic and their supplements and
// presentation forms, without the Hebrew presentation forms U+FB1D..FB4F).
bool is_rtl_letter(char32_t ch) noexcept;

struct DirectionFacts {
  model::TextDirection direction = model::TextDirection::Ltr;
  model::ValueOrigin origin = model::ValueOrigin::Estimated;
};

// Ltr without right-to-left letters, Rtl with only right-to-left letters, BiDi with both;
// Reconstructed when any letter was counted, else Estimated (then Ltr).
DirectionFacts direction_from_letters(std::span<const char32_t> chars);

// A channel in 0..1 as a byte: v × 255 clamped to 0..255, fraction dropped; NaN gives 0.
std::uint8_t channel_byte(float value) noexcept;

}  // namespace kivo::formats::pdf::pages::text
