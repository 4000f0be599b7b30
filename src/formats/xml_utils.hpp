#pragma once
// Helpers over the XML tokenizer shared by the OOXML readers: local names, attribute values with
// references resolved, WordprocessingML prefixes, on/off properties, hex colours, image sniffing, and
// the text decoding both readers need (lossy UTF-8, NFC). None of them fails: input they cannot
// interpret gives an empty, absent or default result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/xml/tokenizer.hpp"
#include "model/image.hpp"
#include "model/primitives.hpp"
#include "model/unicode_normalize.hpp"

namespace kivo::formats::xml_utils {

// The part of a qualified name after its first ":" ('w:rPr' -> 'rPr', 'a:b:c' -> 'b:c', 'w:' -> ''),
// or the whole name. The view borrows `qname`.
std::string_view local_name(std::string_view qname);

// The attribute's raw value as text: UTF-8 with U+FFFD for invalid sequences, the five predefined
// entities and character references resolved; anything unresolvable stays as written.
std::string attr_value(const xml::Attribute& attribute);
std::string attr_value(std::string_view raw_value);

// Value (through attr_value) of the last well-formed attribute of `tag` whose local name is `local`:
// when several prefixes carry the same local name, the later one counts.
std::optional<std::string> attr_by_local_name(const xml::Event& tag, std::string_view local);

// "amp", "apos", "quot", "lt", "gt" (case-sensitive) -> their character; anything else none.
std::optional<char> resolve_predefined_entity(std::string_view name);

// A character reference name ("#65", "#x41", "#X41", "#+65"): decimal or hexadecimal digits,
// optionally after one "+", read as u32; none unless the value is a Unicode scalar value.
std::optional<char32_t> resolve_character_reference(std::string_view name);

// For a Ref event: appends the predefined entity's character or the character reference's UTF-8
// encoding and returns true; returns false (appending nothing) for any other name.
bool append_reference(std::string_view name, std::string& out);

// True for an empty name, a name starting with "w:", or one without ":".
bool is_w_element(std::string_view qname);
// True for a name of at least three bytes starting with "mc:".
bool is_mc_element(std::string_view qname);

// OOXML on/off property of a start or empty-element tag: the first well-formed attribute with local
// name "val" decides ("0", "no", "off", "false" give false, any other value true); none gives `fallback`.
bool bool_attr(const xml::Event& tag, bool fallback);

// "RRGGBB" after any number of leading "#", either case; a pair may also be "+" and one digit. Bytes
// after the sixth are ignored. Alpha is 255. None for anything else ('auto', 'FFF').
std::optional<model::Color> parse_hex_color(std::string_view text);

// The image encoding from the leading bytes alone (any XML document counts as SVG).
model::ImageFormat guess_image_format(std::span<const std::byte> bytes);

// Decimal digits, optionally after one "+", as an unsigned number; none when empty, when another
// character appears or on overflow.
std::optional<uint32_t> parse_decimal_u32(std::string_view text);
std::optional<uint8_t> parse_decimal_u8(std::string_view text);

// Appends `bytes` as UTF-8, replacing each maximal invalid subpart by U+FFFD.
void append_utf8_lossy(std::string_view bytes, std::string& out);
std::string utf8_lossy(std::string_view bytes);

// Unicode NFC (shared with the other readers).
using model::to_nfc;

}  // namespace kivo::formats::xml_utils
