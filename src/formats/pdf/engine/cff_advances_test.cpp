// Reading CFF advances from charstrings: the same advances the font library gives for every glyph
// of the standard fonts, the width rules of each opening operator, and the programs left to the
// font library.
#include "formats/pdf/engine/cff_advances.hpp"
#include "formats/pdf/engine/builtin_fonts.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace kivo::formats::pdf::engine::detail {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr FT_Int32 kUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM;

TEST(CffAdvances, EveryGlyphOfTheStandardFontsAsTheFontLibraryGivesIt) {
  const char* const kNames[] = {
      "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
      "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
      "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
      "Symbol",      "ZapfDingbats",
  };
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const char* name : kNames) {
    int size = 0;
    const unsigned char* data = fz_lookup_base14_font(nullptr, name, &size);
    ASSERT_NE(data, nullptr) << name;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, data, size, 0, &face), 0) << name;
    const std::span<const unsigned char> program(data, static_cast<std::size_t>(size));
    int read = 0;
    for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
      FT_Fixed expected = 0;
      ASSERT_EQ(FT_Get_Advances(face, static_cast<FT_UInt>(gid), 1, kUnscaled, &expected), 0);
      const auto width = cff_glyph_advance(program, static_cast<unsigned>(gid));
      if (!width)
        continue;
      ++read;
      EXPECT_EQ(*width, expected) << name << " glyph " << gid;
      FT_Fixed through_override = 0;
      EXPECT_EQ(FT_Get_Advance(face, static_cast<FT_UInt>(gid), kUnscaled, &through_override), 0);
      EXPECT_EQ(through_override, expected) << name << " glyph " << gid;
    }
    // Every glyph of these programs opens with its width or a hint.
    EXPECT_EQ(read, face->num_glyphs) << name;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// A face whose size object's client slot another client holds is answered without it, alike.
TEST(CffAdvances, ASizeSlotHeldElsewhereIsLeftAlone) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  int size = 0;
  const unsigned char* data = fz_lookup_base14_font(nullptr, "Times-Roman", &size);
  ASSERT_NE(data, nullptr);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, data, size, 0, &face), 0);
  int other = 0;
  face->size->generic.data = &other;
  face->size->generic.finalizer = [](void* object) {
    static_cast<FT_Size>(object)->generic.data = nullptr;
  };
  for (FT_UInt gid = 1; gid < 40; ++gid) {
    FT_Fixed expected = 0;
    FT_Fixed answered = 0;
    ASSERT_EQ(FT_Get_Advances(face, gid, 1, kUnscaled, &expected), 0);
    ASSERT_EQ(FT_Get_Advance(face, gid, kUnscaled, &answered), 0);
    EXPECT_GT(answered, 0) << "glyph " << gid;
    EXPECT_EQ(answered, expected) << "glyph " << gid;
  }
  EXPECT_EQ(face->size->generic.data, &other);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Only the engine's own standard font programs are read from their charstrings: the same bytes
// elsewhere (a program a file embeds, which may be damaged) are left to the font library.
TEST(CffAdvances, OnlyTheLinkedStandardProgramsAreRead) {
  int size = 0;
  const unsigned char* data = fz_lookup_base14_font(nullptr, "Helvetica", &size);
  ASSERT_NE(data, nullptr);
  const std::vector<unsigned char> copy(data, data + size);
  struct Case {
    const char* label;
    const unsigned char* data;
    std::size_t size;
    bool builtin;
  };
  const Case kCases[] = {
      {"the linked program", data, static_cast<std::size_t>(size), true},
      {"a copy of it", copy.data(), copy.size(), false},
      {"its first part", data, static_cast<std::size_t>(size) - 1, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_builtin_font_program(c.data, c.size), c.builtin) << c.label;
    if (c.size != static_cast<std::size_t>(size))
      continue;  // no whole program
    // Either way, the answer is the font library's.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, c.data, static_cast<FT_Long>(c.size), 0, &face), 0);
    FT_Fixed expected = 0;
    FT_Fixed answered = 0;
    ASSERT_EQ(FT_Get_Advances(face, 36, 1, kUnscaled, &expected), 0);
    ASSERT_EQ(FT_Get_Advance(face, 36, kUnscaled, &answered), 0);
    EXPECT_GT(answered, 0) << c.label;
    EXPECT_EQ(answered, expected) << c.label;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
}

void put_index(Bytes& out, const std::vector<Bytes>& items) {
  out.push_back(static_cast<unsigned char>(items.size() >> 8));
  out.push_back(static_cast<unsigned char>(items.size()));
  if (items.empty())
    return;
  out.push_back(2);  // offsets of two bytes
  std::uint32_t offset = 1;
  const auto put_offset = [&] {
    out.push_back(static_cast<unsigned char>(offset >> 8));
    out.push_back(static_cast<unsigned char>(offset));
  };
  put_offset();
  for (const Bytes& item : items) {
    offset += static_cast<std::uint32_t>(item.size());
    put_offset();
  }
  for (const Bytes& item : items)
    out.insert(out.end(), item.begin(), item.end());
}

// A DICT integer in its five-byte form, so that offsets keep their size.
void put_long(Bytes& out, std::int32_t value) {
  out.push_back(29);
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> shift));
}

// A bare CFF program of one font: its Top DICT gets `top_extra`, its Private DICT `private_dict`
// and, when there are any, the offset of the local subroutines that follow it.
Bytes program_of(const std::vector<Bytes>& charstrings, const Bytes& private_dict,
                 const Bytes& top_extra = {}, const std::vector<Bytes>& local_subrs = {},
                 const std::vector<Bytes>& global_subrs = {}) {
  Bytes head = {1, 0, 4, 2};
  put_index(head, {Bytes{'F'}});
  // The Top DICT's size does not depend on the offsets it holds (all five-byte integers).
  const std::size_t top_size = top_extra.size() + 5 + 1 + 5 + 5 + 1;
  const std::size_t top_index_size = 2 + 1 + 4 + top_size;
  Bytes tail;
  put_index(tail, {});  // strings
  put_index(tail, global_subrs);
  Bytes priv = private_dict;
  if (!local_subrs.empty()) {
    put_long(priv, static_cast<std::int32_t>(priv.size() + 6));
    priv.push_back(19);
    put_index(priv, local_subrs);
  }
  const std::size_t private_at = head.size() + top_index_size + tail.size();
  const std::size_t private_size = local_subrs.empty() ? priv.size() : private_dict.size() + 6;
  const std::size_t charstrings_at = private_at + priv.size();
  Bytes top = top_extra;
  put_long(top, static_cast<std::int32_t>(charstrings_at));
  top.push_back(17);
  put_long(top, static_cast<std::int32_t>(private_size));
  put_long(top, static_cast<std::int32_t>(private_at));
  top.push_back(18);
  Bytes out = head;
  put_index(out, {top});
  out.insert(out.end(), tail.begin(), tail.end());
  out.insert(out.end(), priv.begin(), priv.end());
  put_index(out, charstrings);
  return out;
}

// Private DICT: defaultWidthX 500 (248 144 = 500), nominalWidthX 600 (248 236 = 600).
const Bytes kWidths = {248, 136, 20, 248, 236, 21};

TEST(CffAdvances, WidthRulesOfTheOpeningOperator) {
  struct Case {
    const char* label;
    Bytes charstring;
    std::optional<int> width;
  };
  // 139 is 0, 140 is 1, 189 is 50 (a width operand of 50 gives 600 + 50).
  const Case kCases[] = {
      {"hstem with a width", {189, 139, 140, 1}, 650},
      {"hstem without", {139, 140, 1}, 500},
      {"vstemhm with a width", {189, 139, 140, 23}, 650},
      {"hintmask after stems on the stack", {189, 139, 140, 19, 0xFF}, 650},
      {"hintmask alone", {19, 0xFF}, 500},
      {"rmoveto with a width", {189, 139, 140, 21}, 650},
      {"rmoveto without", {139, 140, 21}, 500},
      {"hmoveto with a width", {189, 140, 22}, 650},
      {"vmoveto without", {140, 4}, 500},
      {"endchar with a width", {189, 14}, 650},
      {"endchar of an accented glyph with a width", {189, 139, 139, 139, 139, 14}, 650},
      {"endchar alone", {14}, 500},
      {"a short integer width", {28, 0x01, 0x00, 139, 140, 1}, 856},
      {"a negative two-byte width", {251, 0, 139, 140, 1}, 492},
      {"a subroutine first", {139, 10}, std::nullopt},
      {"a fraction first", {255, 0, 1, 0, 0, 140, 22}, std::nullopt},
      {"no operator", {189, 139}, std::nullopt},
      {"a line before any move", {139, 140, 5}, std::nullopt},
  };
  for (const Case& c : kCases) {
    const Bytes program = program_of({{14}, c.charstring}, kWidths);
    EXPECT_EQ(cff_glyph_advance(program, 1), c.width) << c.label;
  }
}

// The operand stack goes on into subroutines: a width pushed before a call is read by the hint or
// move inside it, and one pushed inside is read after its return. Numbers are stored less a bias
// of 107 (32 is -107, the first subroutine).
TEST(CffAdvances, WidthsAcrossSubroutineCalls) {
  const std::vector<Bytes> local = {{139, 140, 1, 11}, {189, 11}};
  const std::vector<Bytes> global = {{189, 139, 140, 21, 11}};
  struct Case {
    const char* label;
    Bytes charstring;
    std::optional<int> width;
  };
  const Case kCases[] = {
      {"a width before a local call whose stem reads it", {189, 32, 10}, 650},
      {"a width pushed inside a local call", {33, 10, 139, 140, 1}, 650},
      {"a move inside a global call", {32, 29}, 650},
      {"no width before a local call", {32, 10}, 500},
      {"a call past the last subroutine", {34, 10}, std::nullopt},
      {"a call with no number", {10}, std::nullopt},
      {"a return outside any call", {11}, std::nullopt},
  };
  for (const Case& c : kCases) {
    const Bytes program = program_of({{14}, c.charstring}, kWidths, {}, local, global);
    EXPECT_EQ(cff_glyph_advance(program, 1), c.width) << c.label;
  }
}

TEST(CffAdvances, ProgramsLeftToTheFontLibrary) {
  const Bytes plain = program_of({{189, 14}}, kWidths);
  ASSERT_EQ(cff_glyph_advance(plain, 0), 650);
  struct Case {
    const char* label;
    Bytes program;
    unsigned gid;
  };
  const Bytes cid_keyed = {139, 139, 139, 12, 30};  // ROS
  const Bytes matrix = {139, 139, 139, 139, 139, 139, 12, 7};
  const Bytes type1_charstrings = {140, 12, 6};
  Bytes fraction_nominal = {30, 0x1A, 0x5F, 21};  // nominalWidthX 1.5
  const Case kCases[] = {
      {"a glyph past the last", plain, 1},
      {"a CID-keyed font", program_of({{189, 14}}, kWidths, cid_keyed), 0},
      {"a font matrix of its own", program_of({{189, 14}}, kWidths, matrix), 0},
      {"Type 1 charstrings", program_of({{189, 14}}, kWidths, type1_charstrings), 0},
      {"a fractional nominal width", program_of({{189, 14}}, fraction_nominal), 0},
      {"cut short", Bytes(plain.begin(), plain.end() - 2), 0},
      {"no CFF header", Bytes{0, 1, 4, 2, 0, 0}, 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(cff_glyph_advance(c.program, c.gid), std::nullopt) << c.label;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
