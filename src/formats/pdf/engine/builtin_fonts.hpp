#pragma once
// The engine's own table of built-in fonts (the standard fourteen only); see builtin_fonts.cpp.

namespace kivo::formats::pdf::engine {

// True when the engine's table replaces the PDF library's (a library version whose font lookups
// it knows); false when the library's own, larger table is linked. Calling it also keeps the
// table's object in every static link, ahead of the library's.
bool engine_linked_fonts();

}  // namespace kivo::formats::pdf::engine
