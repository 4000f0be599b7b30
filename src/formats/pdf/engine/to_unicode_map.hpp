#pragma once
// The engine's own loading of a font's Unicode map, in place of the PDF library's; see
// to_unicode_map.cpp.

namespace kivo::formats::pdf::engine {

// True when the engine's loader replaces the library's (a library version whose loader it
// knows); false when the library's own is linked. Calling it also keeps the loader's object in
// every static link, ahead of the library's.
bool engine_linked_unicode_maps();

}  // namespace kivo::formats::pdf::engine
