// Reading the Unicode cmap of an sfnt program from its bytes: each glyph's lowest character, the
// best subtable, a budget of characters, and nothing read past the bytes.
#include "formats/pdf/engine/sfnt_cmap.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kivo::formats::pdf::engine::detail {
namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value));
}

// Big-endian, high half first, matching what the reader expects.
void put32(Bytes& out, std::uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xFFFF);
}

// A format 4 subtable of segments {first, last, glyph of first} (a delta each), closed by 0xFFFF.
Bytes format4(const std::vector<std::array<std::uint32_t, 3>>& segments) {
  // One more segment than given: the closing 0xFFFF segment.
  const auto count = static_cast<std::uint32_t>(segments.size() + 1);
  Bytes out;
  put16(out, 4);
  // Length field: 14 bytes of header, a 2-byte pad and four arrays of 2 * count bytes.
  put16(out, 16 + 8 * count);
  put16(out, 0);
  put16(out, 2 * count);
  // searchRange, entrySelector and rangeShift are left 0; the reader never looks at them.
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  for (const auto& segment : segments)
    put16(out, segment[1]);
  put16(out, 0xFFFF);
  // The reserved pad between the end codes and the start codes.
  put16(out, 0);
  for (const auto& segment : segments)
    put16(out, segment[0]);
  put16(out, 0xFFFF);
  for (const auto& segment : segments)
    put16(out, (segment[2] - segment[0]) & 0xFFFF);
  // Delta 1 for the closing segment maps 0xFFFF to glyph 0; the reader stops before 0xFFFF anyway.
  put16(out, 1);
  // All range offsets 0, so every segment maps by delta alone.
  for (std::uint32_t idx = 0; idx < count; ++idx)
    put16(out, 0);
  return out;
}

// A format 12 (or 13) subtable of groups {first, last, glyph}.
Bytes groups(std::uint32_t format, const std::vector<std::array<std::uint32_t, 3>>& entries) {
  Bytes out;
  put16(out, format);
  put16(out, 0);
  put32(out, 16 + 12 * static_cast<std::uint32_t>(entries.size()));
  // The language field, then the group count the reader takes at offset 12.
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(entries.size()));
  for (const auto& entry : entries) {
    put32(out, entry[0]);
    put32(out, entry[1]);
    put32(out, entry[2]);
  }
  return out;
}

// An OpenType program holding only a cmap of the given subtables, each {platform, encoding, bytes}.
struct Subtable {
  std::uint32_t platform;
  std::uint32_t encoding;
  Bytes bytes;
};
Bytes program(const std::vector<Subtable>& subtables) {
  Bytes cmap;
  put16(cmap, 0);
  put16(cmap, static_cast<std::uint32_t>(subtables.size()));
  // The first subtable begins after the 4-byte cmap header and the 8-byte records, counted from
  // the cmap's start.
  std::uint32_t offset = 4 + 8 * static_cast<std::uint32_t>(subtables.size());
  for (const Subtable& subtable : subtables) {
    put16(cmap, subtable.platform);
    put16(cmap, subtable.encoding);
    put32(cmap, offset);
    offset += static_cast<std::uint32_t>(subtable.bytes.size());
  }
  for (const Subtable& subtable : subtables)
    cmap.insert(cmap.end(), subtable.bytes.begin(), subtable.bytes.end());
  Bytes out;
  put32(out, 0x4F54544F);  // 'OTTO'
  // One table; the three fields after it are left 0 and not read.
  put16(out, 1);
  put16(out, 16);
  put16(out, 0);
  put16(out, 0);
  put32(out, 0x636D6170);  // 'cmap'
  put32(out, 0);
  // The cmap sits at offset 28: 12 bytes of header plus one 16-byte table record.
  put32(out, 28);
  put32(out, static_cast<std::uint32_t>(cmap.size()));
  out.insert(out.end(), cmap.begin(), cmap.end());
  return out;
}

bool any_char(char32_t ch) {
  // Rejects control codes below the space, so a glyph mapped from one keeps a later character
  // instead.
  return ch >= 0x20;
}

// Renders the result as "gid=char " pairs in glyph order; the default budget is large enough not
// to cut any case here.
std::string read(const Bytes& bytes, std::size_t glyphs, std::size_t budget = 1U << 18) {
  std::string out;
  for (const SfntGlyphChar& entry : sfnt_unicode_glyphs(bytes, glyphs, budget, any_char))
    out += std::to_string(entry.gid) + "=" + std::to_string(static_cast<std::uint32_t>(entry.ch)) +
           " ";
  return out;
}

TEST(PdfEngineSfntCmap, GlyphsReadTheLowestCharacterOfTheBestSubtable) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t glyphs;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"format 4 segments, two characters on one glyph",
       program({{3, 1, format4({{'A', 'C', 5}, {'a', 'a', 5}})}}), 10, "5=65 6=66 7=67 "},
      {"format 12 over format 4",
       program({{3, 1, format4({{'A', 'A', 1}})}, {3, 10, groups(12, {{0x1D400, 0x1D401, 2}})}}),
       10, "2=119808 3=119809 "},
      {"format 13: one glyph for the whole code space, by its first character",
       program({{3, 10, groups(13, {{0x20, 0x10FFFF, 1}})}}), 4, "1=32 "},
      {"glyphs past the program's count left out", program({{0, 3, format4({{'A', 'Z', 8}})}}), 10,
       "8=65 9=66 "},
      {"a symbol subtable is no Unicode", program({{3, 0, format4({{'A', 'A', 1}})}}), 10, ""},
      {"no sfnt", Bytes{0x01, 0x00, 0x04, 0x02, 0x00}, 10, ""},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(read(test_case.bytes, test_case.glyphs), test_case.expected) << test_case.name;
}

TEST(PdfEngineSfntCmap, TheWalkStopsAtTheBudgetAndTheBytesEnd) {
  const Bytes wide = program({{3, 10, groups(12, {{0x20, 0x10FFFF, 1}})}});
  // The budget of 4 stops a group that covers the whole code space after its first four
  // characters.
  EXPECT_EQ(read(wide, 0x200000, 4), "1=32 2=33 3=34 4=35 ");
  // Cut anywhere, the program reads at most what its whole bytes give.
  const Bytes whole = program({{3, 1, format4({{'A', 'C', 5}})}});
  // Every truncation must yield a prefix of the full result, so a cut file never reads past its
  // bytes or invents glyphs.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::string cut =
        read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), 10);
    EXPECT_TRUE(cut.empty() || std::string("5=65 6=66 7=67 ").starts_with(cut))
        << size << ": " << cut;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine::detail
