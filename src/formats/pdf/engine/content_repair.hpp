#pragma once
// Content streams the library reads only in part.
//
// A stray array opener. Operands alone stand in an array, so a "[" whose
// array meets an operator (or the end of the stream) before its "]" was never meant to open one;
// the library reads on to the end of the stream looking for the "]" and loses the rest of the
// page. Reading the stream again without those openers recovers it.

#include <cstddef>
#include <span>
#include <vector>

namespace kivo::formats::pdf::engine {

// Offsets of the "[" bytes of `content` that open an array an operator or the end of the data
// reaches before its "]", ascending. Strings, comments, names, dictionaries and inline image data
// are read over, not into.
std::vector<std::size_t> stray_array_openers(std::span<const std::byte> content);

// Elements the library cannot read at all, and whose error ends the page where they stand: an inline
// image wider or higher than the library decodes, and an operand nesting dictionaries and arrays
// so deep that the library runs out of error frames parsing it (it parses each level in a frame
// of its own, and its stack of them ends at 256).
inline constexpr std::size_t kMaxInlineImageSide = std::size_t{1} << 16;
inline constexpr std::size_t kMaxOperandDepth = 32;

struct UnreadableElement {
  enum class Kind { InlineImage, DeepOperand };
  Kind kind = Kind::InlineImage;
  std::size_t from = 0;  // its first byte ("BI", or the operand's first "<<" or "[")
  std::size_t to = 0;    // one past its last byte ("EI", or the closing ">>" or "]")
};

// The inline images of `content` with a /W or /H past kMaxInlineImageSide, and the operands
// nesting dictionaries and arrays deeper than kMaxOperandDepth, in order. Strings, comments and
// names are read over, as in stray_array_openers.
std::vector<UnreadableElement> unreadable_elements(std::span<const std::byte> content);

// Takes the elements out of `content` in place, every offset kept: an inline image becomes white
// space, an operand an empty one of its kind ("<<" and ">>", or "[" and "]", around white space).
void take_out(std::span<std::byte> content, std::span<const UnreadableElement> elements);

// Shortens every run of white space of `content` outside strings, comments and inline image data
// to one byte (a line break when the run holds one), in place, as the library reads such a run as
// one; returns the length kept. A form or page of megabytes of blank content is run from bytes.
std::size_t squeeze_white_space(std::span<std::byte> content);

// squeeze_white_space over content read in parts. `content` is what the last part held back
// followed by the bytes read since; unless it is the `last` part, the token reaching its end may
// go on in the next part, so it is not squeezed but held back: moved, as it stands, right behind
// the `written` bytes (a run of white space as the one byte it squeezes to). The next part starts
// with those `held` bytes. Reading parts at least as long as what is held keeps the work linear.
struct SqueezedPart {
  std::size_t written = 0;
  std::size_t held = 0;
};
SqueezedPart squeeze_white_space_part(std::span<std::byte> content, bool last);

}  // namespace kivo::formats::pdf::engine
