#pragma once
// The engine's own table of built-in fonts (the standard fourteen only); see builtin_fonts.cpp.
// Also the characters of the ZapfDingbats font, whose glyph names (a1 … a206) and built-in
// encoding no general glyph list holds.

#include <cstddef>
#include <string_view>

namespace kivo::formats::pdf::engine {

// True when the engine's table replaces the PDF library's (a library version whose font lookups
// it knows); false when the library's own, larger table is linked. Calling it also keeps the
// table's object in every static link, ahead of the library's.
bool engine_linked_fonts();

// Whether the bytes are, at this very address, one of the standard fonts' programs the engine's
// table links (a copy elsewhere is not).
bool is_builtin_font_program(const unsigned char* data, std::size_t size) noexcept;

// Whether a font's base name is the ZapfDingbats font ("ZapfDingbats", "ITC Zapf Dingbats",
// "Dingbats", a subset's "ABCDEF+ZapfDingbats"; ASCII case and spaces ignored).
bool is_dingbats_font(std::string_view base_name) noexcept;

// The character a code of the ZapfDingbats font's built-in encoding stands for ("✁" for 0x21,
// "●" for 0x6C, "①" for 0xAC), 0 where the encoding has no glyph.
char32_t dingbats_code_unicode(unsigned code) noexcept;

// The character of a ZapfDingbats glyph name ("a1" reads "✁", "a71" "●"; "space" too), 0 when the
// font has no glyph of that name.
char32_t dingbats_name_unicode(std::string_view name) noexcept;

}  // namespace kivo::formats::pdf::engine
