#pragma once
// Small UTF-8 text operations shared by the output renderers, on top of the model's UTF-8 decoding
// and Unicode white space (model/utf8.hpp, model/unicode_text.hpp). All of them accept any byte
// string: an invalid sequence counts as one character per byte and is never white space.

#include <cstddef>
#include <string>
#include <string_view>

namespace kivo::output::prim_spatial::text_ops {

// Removes Unicode white space from the end of `text` in place.
void trim_end_in_place(std::string& text);

// Appends `text` and then spaces up to `width` characters (nothing when it is already wider).
void append_padded(std::string& out, std::string_view text, std::size_t width);

// A copy of `text` in which every ill-formed UTF-8 sequence is replaced by U+FFFD, one per byte
// that cannot start or continue a character; valid text is copied unchanged.
std::string to_valid_utf8(std::string_view text);

// Blank-line rule: nothing when `out` is empty or ends with "\n\n"; one "\n" when it ends with a
// single "\n"; otherwise "\n\n".
void ensure_blank_line(std::string& out);

}  // namespace kivo::output::prim_spatial::text_ops
