#pragma once
// The glyph of a name in a font program, looked up in an index of the program's names; see
// glyph_name_index.cpp.

namespace kivo::formats::pdf::engine {

// True when the engine's indexed lookup takes the place of the font library's (which compares the
// name with every glyph's). Calling it also keeps the lookup's object in every static link.
bool engine_indexes_glyph_names();

}  // namespace kivo::formats::pdf::engine
