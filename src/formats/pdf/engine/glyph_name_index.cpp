// The glyph of a name in a font program, for the PDF library's loading of simple fonts.
//
// The library finds the glyph of each of a font's 256 codes by name, and for a name the program
// lacks tries its alternative names and its "uniXXXX" name too. The font library answers each
// question by comparing the name with every glyph's in turn, so a font costs some thousand passes
// over its program's names. The lookup defined here takes the place of the font library's at link
// time: on a program's first question it indexes the names of all its glyphs (the first glyph of
// each name, as the passes find it), kept with the program's face and released with it, and
// answers every question from the index. Programs whose names it does not read the way the font
// library compares them (formats other than CFF, Type 1 and TrueType; names too long for the
// index; a face whose client slot is taken) are asked of the font library itself.

#include "formats/pdf/engine/glyph_name_index.hpp"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

using NameLookup = FT_UInt (*)(FT_Face, const FT_String*);

// The font library's own lookup (the next definition after this one).
NameLookup library_lookup() {
  static const NameLookup lookup =
      reinterpret_cast<NameLookup>(dlsym(RTLD_NEXT, "FT_Get_Name_Index"));
  return lookup;
}

// The first glyph of each name of one program.
struct NameIndex {
  std::unordered_map<std::string, FT_UInt> first_glyph;
};

// The longest name indexed; a program with a longer one is left to the font library.
constexpr std::size_t kNameRoom = 256;

void drop_index(void* object) {
  auto* face = static_cast<FT_Face>(object);
  std::unique_ptr<NameIndex> owned(static_cast<NameIndex*>(face->generic.data));
  face->generic.data = nullptr;
  face->generic.finalizer = nullptr;
}

// Formats whose glyph names the font library lists in the order, and with the text, its lookup
// compares them.
bool indexable_format(FT_Face face) {
  const char* format = FT_Get_Font_Format(face);
  if (format == nullptr)
    return false;
  const std::string_view name(format);
  return name == "CFF" || name == "Type 1" || name == "TrueType";
}

// The names of all the program's glyphs; nullptr when they cannot all be indexed.
std::unique_ptr<NameIndex> index_names(FT_Face face) {
  auto index = std::make_unique<NameIndex>();
  index->first_glyph.reserve(static_cast<std::size_t>(face->num_glyphs));
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    char name[kNameRoom] = {};
    if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(gid), name, kNameRoom) != 0)
      continue;  // a glyph without a name is passed over by the comparisons too
    const std::size_t length = std::strlen(name);
    if (length + 1 >= kNameRoom)
      return nullptr;  // perhaps cut short
    index->first_glyph.emplace(std::string(name, length), static_cast<FT_UInt>(gid));
  }
  return index;
}

// The face's index, made on its first question; nullptr when the font library must answer.
const NameIndex* index_of(FT_Face face) {
  if (face->generic.finalizer == drop_index)
    return static_cast<const NameIndex*>(face->generic.data);
  if (face->generic.data != nullptr || face->generic.finalizer != nullptr ||
      !indexable_format(face))
    return nullptr;
  std::unique_ptr<NameIndex> index = index_names(face);
  if (index == nullptr)
    return nullptr;
  face->generic.data = index.release();
  face->generic.finalizer = drop_index;
  return static_cast<const NameIndex*>(face->generic.data);
}

FT_UInt indexed_lookup(FT_Face face, const FT_String* glyph_name) noexcept {
  const NameLookup library = library_lookup();
  if (face == nullptr || glyph_name == nullptr || !FT_HAS_GLYPH_NAMES(face))
    return library != nullptr ? library(face, glyph_name) : 0;
  try {
    if (const NameIndex* index = index_of(face)) {
      const auto found = index->first_glyph.find(std::string(glyph_name));
      return found != index->first_glyph.end() ? found->second : 0;
    }
  } catch (const std::bad_alloc&) {
    // Indexing failed for memory: the font library answers.
  }
  return library != nullptr ? library(face, glyph_name) : 0;
}

}  // namespace

extern "C" FT_UInt FT_Get_Name_Index(FT_Face face, const FT_String* glyph_name) {
  return indexed_lookup(face, glyph_name);
}

namespace kivo::formats::pdf::engine {

bool engine_indexes_glyph_names() {
  return library_lookup() != nullptr;
}

}  // namespace kivo::formats::pdf::engine
