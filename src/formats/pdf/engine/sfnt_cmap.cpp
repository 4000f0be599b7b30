// Reading an sfnt program's Unicode cmap from its bytes (sfnt_cmap.hpp).
#include "formats/pdf/engine/sfnt_cmap.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Big-endian reads that fail (nullopt) past the end of the bytes.
class Bytes {
 public:
  explicit Bytes(std::span<const unsigned char> data) : data_(data) {}

  std::optional<std::uint32_t> u16(std::size_t at) const {
    // Written as two tests so that `at + 2` cannot overflow for an `at` near the top of size_t.
    if (at > data_.size() || data_.size() - at < 2)
      return std::nullopt;
    return static_cast<std::uint32_t>(data_[at] << 8 | data_[at + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto high = u16(at);
    const auto low = u16(at + 2);
    if (!high || !low)
      return std::nullopt;
    return *high << 16 | *low;
  }
  std::size_t size() const { return data_.size(); }

 private:
  std::span<const unsigned char> data_;
};

// Collects each glyph's lowest kept character as the cmap is walked, within the budget.
class Collector {
 public:
  // One flag per glyph below glyph_count; left_ counts characters looked at, whether or not they
  // are kept.
  Collector(std::size_t glyph_count, std::size_t max_chars, bool (*keep)(char32_t))
      : seen_(glyph_count, false), left_(max_chars), keep_(keep) {}

  // False once the budget is spent.
  bool add(std::uint32_t ch, std::uint32_t gid) {
    if (left_ == 0)
      return false;
    --left_;
    // Glyph 0 and glyphs past the count are ignored; the first accepted character met for a glyph
    // is kept, which is its lowest when the subtable lists characters in rising order.
    if (gid != 0 && gid < seen_.size() && !seen_[gid] && keep_(static_cast<char32_t>(ch))) {
      seen_[gid] = true;
      found_.push_back({gid, static_cast<char32_t>(ch)});
    }
    return true;
  }

  bool has(std::uint32_t gid) const { return gid < seen_.size() && seen_[gid]; }

  // Walk order follows characters, so the result is sorted by glyph here.
  std::vector<SfntGlyphChar> take() {
    std::sort(found_.begin(), found_.end(),
              [](const SfntGlyphChar& a, const SfntGlyphChar& b) { return a.gid < b.gid; });
    return std::move(found_);
  }

 private:
  std::vector<bool> seen_;
  std::vector<SfntGlyphChar> found_;
  std::size_t left_;
  bool (*keep_)(char32_t);
};

void walk_format4(const Bytes& bytes, std::size_t at, Collector& out) {
  // segCountX2 sits at offset 6; the four parallel arrays follow. For example, with 2 segments the
  // end codes start at at+14, the start codes at at+20 (after a 2-byte pad), the deltas at at+24
  // and the range offsets at at+28.
  const auto seg_x2 = bytes.u16(at + 6);
  if (!seg_x2)
    return;
  const std::size_t segs = *seg_x2 / 2;
  const std::size_t ends = at + 14;
  const std::size_t starts = ends + 2 * segs + 2;
  const std::size_t deltas = starts + 2 * segs;
  const std::size_t offsets = deltas + 2 * segs;
  for (std::size_t seg = 0; seg < segs; ++seg) {
    const auto end = bytes.u16(ends + 2 * seg);
    const auto start = bytes.u16(starts + 2 * seg);
    const auto delta = bytes.u16(deltas + 2 * seg);
    const auto offset = bytes.u16(offsets + 2 * seg);
    if (!end || !start || !delta || !offset)
      return;
    // 0xFFFF is excluded, which skips the closing segment every format 4 subtable ends with.
    for (std::uint32_t ch = *start; ch <= *end && ch != 0xFFFF; ++ch) {
      std::uint32_t gid = 0;
      if (*offset == 0) {
        // Delta arithmetic is modulo 65536: for 'A' (65) and a delta of (5 - 65) & 0xFFFF = 65476,
        // (65 + 65476) & 0xFFFF gives glyph 5.
        gid = (ch + *delta) & 0xFFFF;
      } else {
        // A nonzero range offset counts from its own slot in the offsets array, so the glyph index
        // array entry is found by adding it to that slot's position.
        const auto glyph = bytes.u16(offsets + 2 * seg + *offset + 2 * (ch - *start));
        // A glyph index past the bytes ends only this segment; the next segment is still walked.
        if (!glyph)
          break;
        // A 0 in the glyph index array means no glyph, and the delta is not applied to it.
        gid = *glyph == 0 ? 0 : (*glyph + *delta) & 0xFFFF;
      }
      if (!out.add(ch, gid))
        return;
    }
  }
}

void walk_format6(const Bytes& bytes, std::size_t at, Collector& out) {
  // Format 6: firstCode at 6, entryCount at 8, then one 16-bit glyph per code from offset 10.
  const auto first = bytes.u16(at + 6);
  const auto count = bytes.u16(at + 8);
  if (!first || !count)
    return;
  for (std::uint32_t idx = 0; idx < *count; ++idx) {
    const auto gid = bytes.u16(at + 10 + 2 * idx);
    if (!gid || !out.add(*first + idx, *gid))
      return;
  }
}

// Formats 12 (each character of a group to the next glyph) and 13 (all to one glyph).
void walk_groups(const Bytes& bytes, std::size_t at, bool one_glyph, Collector& out) {
  // Formats 12 and 13 share a layout: a 32-bit group count at 12, then 12-byte groups from 16.
  const auto groups = bytes.u32(at + 12);
  if (!groups)
    return;
  for (std::uint32_t group = 0; group < *groups; ++group) {
    const std::size_t entry = at + 16 + 12 * static_cast<std::size_t>(group);
    const auto first = bytes.u32(entry);
    const auto last = bytes.u32(entry + 4);
    const auto glyph = bytes.u32(entry + 8);
    // A truncated group or a start past U+10FFFF ends the whole walk.
    if (!first || !last || !glyph || *first > 0x10FFFF)
      return;
    // Clamping keeps a group whose end lies past U+10FFFF from walking codes that are no
    // characters.
    const std::uint32_t end = std::min<std::uint32_t>(*last, 0x10FFFF);
    for (std::uint32_t ch = *first; ch <= end; ++ch) {
      if (!out.add(ch, one_glyph ? *glyph : *glyph + (ch - *first)))
        return;
      // In format 13 every character of the group draws the same glyph, so once that glyph is
      // taken the rest of the range adds nothing; if the glyph is rejected, the walk goes on one
      // character at a time until the budget ends.
      if (one_glyph && out.has(*glyph))
        break;  // its lowest character is known
    }
  }
}

}  // namespace

std::vector<SfntGlyphChar> sfnt_unicode_glyphs(std::span<const unsigned char> program,
                                               std::size_t glyph_count, std::size_t max_chars,
                                               bool (*keep)(char32_t)) {
  const Bytes bytes(program);
  // Only these three sfnt version values are read; any other start yields an empty result.
  const auto version = bytes.u32(0);
  const auto tables = bytes.u16(4);
  if (!version || !tables ||
      (*version != 0x00010000 && *version != 0x4F54544F && *version != 0x74727565))
    return {};
  std::optional<std::uint32_t> cmap;
  for (std::uint32_t idx = 0; idx < *tables && !cmap; ++idx) {
    // Table records are 16 bytes each from offset 12, with the table's offset at +8; the first
    // 'cmap' record found is used.
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(idx);
    if (const auto tag = bytes.u32(record); tag && *tag == 0x636D6170)  // 'cmap'
      cmap = bytes.u32(record + 8);
  }
  if (!cmap)
    return {};
  // The cmap header holds its subtable count at +2; 8-byte encoding records follow from +4.
  const auto subtables = bytes.u16(*cmap + 2);
  if (!subtables)
    return {};
  // The best Unicode subtable: format 12 over 4 over 13 over 6.
  constexpr int kNone = 4;
  int best_rank = kNone;
  std::size_t best_at = 0;
  std::uint32_t best_format = 0;
  for (std::uint32_t idx = 0; idx < *subtables; ++idx) {
    const std::size_t record = *cmap + 4 + 8 * static_cast<std::size_t>(idx);
    const auto platform = bytes.u16(record);
    const auto encoding = bytes.u16(record + 2);
    const auto offset = bytes.u32(record + 4);
    // A truncated record list ends the search; a non-Unicode or unreadable subtable is only
    // skipped.
    if (!platform || !encoding || !offset)
      break;
    // Platform 0 with any encoding, or platform 3 with encodings 1 or 10; the symbol encoding (3,
    // 0) does not count.
    const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
    // Subtable offsets count from the start of the cmap table.
    const std::size_t at = static_cast<std::size_t>(*cmap) + *offset;
    const auto format = bytes.u16(at);
    if (!unicode || !format)
      continue;
    const int rank = *format == 12   ? 0
                     : *format == 4  ? 1
                     : *format == 13 ? 2
                     : *format == 6  ? 3
                                     : kNone;
    // Only a strictly better rank replaces the choice, so among subtables of one format the first
    // listed wins.
    if (rank < best_rank) {
      best_rank = rank;
      best_at = at;
      best_format = *format;
    }
  }
  // No Unicode subtable of format 12, 4, 13 or 6.
  if (best_rank == kNone)
    return {};
  Collector out(glyph_count, max_chars, keep);
  if (best_format == 4)
    walk_format4(bytes, best_at, out);
  else if (best_format == 6)
    walk_format6(bytes, best_at, out);
  else
    walk_groups(bytes, best_at, best_format == 13, out);
  // The remaining budget is simply dropped; the caller cannot tell whether it ran out.
  return out.take();
}

}  // namespace kivo::formats::pdf::engine::detail
