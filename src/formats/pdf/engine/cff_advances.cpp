// The advance of a glyph of a standard font's bare CFF program, for the PDF library's questions.
//
// A simple font without /Widths (a standard font the file does not embed, above all) gets the
// advances of its 256 codes from its program, one question to the font library each. A bare CFF
// program keeps no table of advances, so the font library answers each question by running the
// glyph's charstring through its full outline engine. Yet the advance is the charstring's first
// operand (or the font's default): the width a Type 2 charstring opens with, before its first
// hint or move. The definition of FT_Get_Advance here takes the place of the font library's at
// link time and reads that width for unscaled horizontal questions on the standard fonts'
// programs the engine links (the tests check every glyph of each against the font library; a
// damaged program elsewhere could be read otherwise than the font library reads it, so other
// programs are never read here). Every other question, and every charstring that does not give
// its width plainly, is asked of the font library (its FT_Get_Advances with a count of one is the
// same question).

#include "formats/pdf/engine/cff_advances.hpp"
#include "formats/pdf/engine/builtin_fonts.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

namespace kivo::formats::pdf::engine::detail {
namespace {

using Bytes = std::span<const unsigned char>;

// The Type 2 charstring interpreter's operand stack holds at most this many numbers.
constexpr int kMaxCharstringOperands = 48;

std::optional<std::uint32_t> read_offset(Bytes bytes, std::size_t at, unsigned size) noexcept {
  if (size < 1 || size > 4 || at + size > bytes.size())
    return std::nullopt;
  std::uint32_t value = 0;
  for (unsigned idx = 0; idx < size; ++idx)
    value = (value << 8) | bytes[at + idx];
  return value;
}

// One INDEX of a CFF program: where its items' data starts and the offsets that split it.
struct Index {
  std::size_t start = 0;  // of the structure
  unsigned count = 0;
  unsigned offset_size = 0;
  std::size_t data = 0;  // the byte before the first item (offsets count from 1)
  std::size_t end = 0;   // the byte after the structure
};

std::optional<Index> read_index(Bytes bytes, std::size_t at) noexcept {
  const auto count = read_offset(bytes, at, 2);
  if (!count)
    return std::nullopt;
  Index index{at, *count, 0, at + 2, at + 2};
  if (index.count == 0)
    return index;
  if (at + 3 > bytes.size())
    return std::nullopt;
  index.offset_size = bytes[at + 2];
  const std::size_t offsets = at + 3;
  index.data = offsets + (std::size_t{index.count} + 1) * index.offset_size - 1;
  const auto last =
      read_offset(bytes, offsets + std::size_t{index.count} * index.offset_size, index.offset_size);
  if (!last || *last < 1 || index.data + *last > bytes.size())
    return std::nullopt;
  index.end = index.data + *last;
  return index;
}

// The bytes of item `item_idx` of the index.
std::optional<Bytes> index_item(Bytes bytes, const Index& index, unsigned item_idx) noexcept {
  if (item_idx >= index.count)
    return std::nullopt;
  const std::size_t offsets = index.start + 3;
  const auto first =
      read_offset(bytes, offsets + std::size_t{item_idx} * index.offset_size, index.offset_size);
  const auto after = read_offset(bytes, offsets + (std::size_t{item_idx} + 1) * index.offset_size,
                                 index.offset_size);
  if (!first || !after || *first < 1 || *after < *first || index.data + *after > index.end)
    return std::nullopt;
  return bytes.subspan(index.data + *first, *after - *first);
}

// What a DICT says that the widths depend on. Operands that are no plain integer, where one of
// these is wanted, leave the answer unknown.
struct DictFacts {
  bool plain = true;  // nothing seen that this reading does not follow
  std::optional<std::int32_t> charstrings;
  std::optional<std::int32_t> private_size;
  std::optional<std::int32_t> private_offset;
  std::int32_t default_width = 0;
  std::int32_t nominal_width = 0;
  std::optional<std::int32_t> subrs;  // offset of the local subroutines from the Private DICT
};

// Top DICT and Private DICT operators read here (12 x is escaped as 1200 + x).
enum DictOp : int {
  kCharStrings = 17,
  kPrivate = 18,
  kSubrs = 19,
  kDefaultWidthX = 20,
  kNominalWidthX = 21,
  kCharstringType = 1206,
  kFontMatrix = 1207,
  kRos = 1230,
  kFdArray = 1236,
};

void apply_dict_op(DictFacts& facts, int op, const std::int32_t* operands, int count,
                   bool all_integers) noexcept {
  const bool one_int = count == 1 && all_integers;
  const auto set_one = [&](auto& field) {
    if (one_int)
      field = operands[0];
    else
      facts.plain = false;
  };
  switch (op) {
    case kCharStrings: set_one(facts.charstrings); break;
    case kPrivate:
      if (count == 2 && all_integers) {
        facts.private_size = operands[0];
        facts.private_offset = operands[1];
      } else {
        facts.plain = false;
      }
      break;
    case kSubrs: set_one(facts.subrs); break;
    case kDefaultWidthX: set_one(facts.default_width); break;
    case kNominalWidthX: set_one(facts.nominal_width); break;
    case kCharstringType: facts.plain = facts.plain && one_int && operands[0] == 2; break;
    case kFontMatrix:  // a matrix of its own may scale the widths
    case kRos:         // CID-keyed: widths by the font dictionary of each glyph
    case kFdArray: facts.plain = false; break;
    default: break;
  }
}

DictFacts unreadable() noexcept {
  DictFacts facts;
  facts.plain = false;
  return facts;
}

DictFacts read_dict(Bytes dict) noexcept {
  DictFacts facts;
  std::int32_t operands[kMaxCharstringOperands] = {};
  int count = 0;
  bool all_integers = true;
  std::size_t pos = 0;
  const auto push = [&](std::int32_t value, bool integer) {
    if (count < kMaxCharstringOperands)
      operands[count++] = value;
    else
      facts.plain = false;
    all_integers = all_integers && integer;
  };
  while (pos < dict.size() && facts.plain) {
    const unsigned b0 = dict[pos];
    if (b0 <= 21) {
      int op = static_cast<int>(b0);
      if (b0 == 12) {
        if (pos + 1 >= dict.size())
          return unreadable();
        op = 1200 + dict[pos + 1];
        ++pos;
      }
      ++pos;
      apply_dict_op(facts, op, operands, count, all_integers);
      count = 0;
      all_integers = true;
    } else if (b0 == 28 || b0 == 29) {
      const unsigned size = b0 == 28 ? 2 : 4;
      const auto raw = read_offset(dict, pos + 1, size);
      if (!raw)
        return unreadable();
      push(size == 2 ? static_cast<std::int16_t>(*raw) : static_cast<std::int32_t>(*raw), true);
      pos += 1 + size;
    } else if (b0 == 30) {  // a real: nibbles up to the 0xf one
      ++pos;
      while (pos < dict.size() && (dict[pos] & 0x0F) != 0x0F && (dict[pos] >> 4) != 0x0F)
        ++pos;
      if (pos >= dict.size())
        return unreadable();
      ++pos;
      push(0, false);
    } else if (b0 >= 32 && b0 <= 246) {
      push(static_cast<std::int32_t>(b0) - 139, true);
      ++pos;
    } else if (b0 >= 247 && b0 <= 254) {
      if (pos + 1 >= dict.size())
        return unreadable();
      const std::int32_t low = static_cast<std::int32_t>(dict[pos + 1]) + 108;
      const std::int32_t high = (static_cast<std::int32_t>(b0) - (b0 <= 250 ? 247 : 251)) * 256;
      push(b0 <= 250 ? high + low : -high - low, true);
      pos += 2;
    } else {
      return unreadable();
    }
  }
  return facts;
}

// The width a charstring opens with: the operand counts at its first stack-clearing operator say
// whether the first operand is one.
enum class OpensWith { Width, NoWidth, Unknown };

OpensWith width_at_operator(unsigned op, int count) noexcept {
  const auto width_if = [](bool has) { return has ? OpensWith::Width : OpensWith::NoWidth; };
  switch (op) {
    case 1:   // hstem
    case 3:   // vstem
    case 18:  // hstemhm
    case 23:  // vstemhm
    case 19:  // hintmask (with stems before it)
    case 20:  // cntrmask
      return width_if((count & 1) != 0);
    case 21:  // rmoveto
      return width_if(count > 2);
    case 22:  // hmoveto
    case 4:   // vmoveto
      return width_if(count > 1);
    case 14:  // endchar (an accented glyph's four operands follow the width)
      return width_if(count == 1 || count == 5);
    default:  // a subroutine call or anything else first: not read here
      return OpensWith::Unknown;
  }
}

// What a glyph's charstring may call: the font's own and the program's global subroutines.
struct Subroutines {
  Bytes program;
  std::optional<Index> local;
  std::optional<Index> global;
};

// Subroutine numbers are stored less a bias that depends on how many there are.
std::optional<Bytes> subroutine(const Subroutines& subrs, bool global,
                                std::int32_t number) noexcept {
  const std::optional<Index>& index = global ? subrs.global : subrs.local;
  if (!index)
    return std::nullopt;
  const std::int32_t bias = index->count < 1240 ? 107 : index->count < 33900 ? 1131 : 32768;
  const std::int64_t item = std::int64_t{number} + bias;
  if (item < 0 || item >= index->count)
    return std::nullopt;
  return index_item(subrs.program, *index, static_cast<unsigned>(item));
}

// A number at charstring[pos]: its value and the bytes it takes; empty for a fraction (rounded by
// the interpreter's own rules) or a number cut short.
std::optional<std::pair<std::int32_t, std::size_t>> charstring_number(Bytes charstring,
                                                                      std::size_t pos) noexcept {
  const unsigned b0 = charstring[pos];
  if (b0 == 28) {
    const auto raw = read_offset(charstring, pos + 1, 2);
    if (!raw)
      return std::nullopt;
    return std::pair{static_cast<std::int32_t>(static_cast<std::int16_t>(*raw)), std::size_t{3}};
  }
  if (b0 >= 32 && b0 <= 246)
    return std::pair{static_cast<std::int32_t>(b0) - 139, std::size_t{1}};
  if (b0 >= 247 && b0 <= 254 && pos + 1 < charstring.size()) {
    const std::int32_t low = static_cast<std::int32_t>(charstring[pos + 1]) + 108;
    const std::int32_t high = (static_cast<std::int32_t>(b0) - (b0 <= 250 ? 247 : 251)) * 256;
    return std::pair{b0 <= 250 ? high + low : -high - low, std::size_t{2}};
  }
  return std::nullopt;
}

// The interpreter's limit on nested subroutine calls.
constexpr int kMaxSubroutineDepth = 10;

std::optional<int> charstring_width(Bytes charstring, const DictFacts& priv,
                                    const Subroutines& subrs) noexcept {
  struct Frame {
    Bytes code;
    std::size_t pos = 0;
  };
  Frame frames[kMaxSubroutineDepth + 1] = {{charstring, 0}};
  int depth = 0;
  std::int32_t operands[kMaxCharstringOperands] = {};
  int count = 0;
  while (true) {
    Frame& frame = frames[depth];
    if (frame.pos >= frame.code.size())
      return std::nullopt;
    const unsigned b0 = frame.code[frame.pos];
    if (b0 == 28 || b0 >= 32) {
      const auto number = charstring_number(frame.code, frame.pos);
      if (!number || count >= kMaxCharstringOperands)
        return std::nullopt;
      operands[count++] = number->first;
      frame.pos += number->second;
      continue;
    }
    ++frame.pos;
    if (b0 == 10 || b0 == 29) {  // callsubr, callgsubr: the stack goes on into the subroutine
      if (count == 0 || depth == kMaxSubroutineDepth)
        return std::nullopt;
      const auto called = subroutine(subrs, b0 == 29, operands[--count]);
      if (!called)
        return std::nullopt;
      frames[++depth] = Frame{*called, 0};
      continue;
    }
    if (b0 == 11) {  // return
      if (depth == 0)
        return std::nullopt;
      --depth;
      continue;
    }
    const OpensWith opens = width_at_operator(b0, count);
    if (opens == OpensWith::Unknown)
      return std::nullopt;
    const std::int32_t width =
        opens == OpensWith::Width ? operands[0] + priv.nominal_width : priv.default_width;
    if (width < INT16_MIN || width > INT16_MAX)
      return std::nullopt;
    return static_cast<int>(width);
  }
}

// What the advances of a program's glyphs depend on, read once for all its glyphs.
struct ProgramFacts {
  Index charstrings;
  DictFacts priv;
  Subroutines subrs;
};

std::optional<ProgramFacts> read_program(Bytes program) noexcept {
  if (program.size() < 4 || program[0] != 1)
    return std::nullopt;
  const auto names = read_index(program, program[2]);
  const auto top_dicts = names ? read_index(program, names->end) : std::nullopt;
  const auto top = top_dicts ? index_item(program, *top_dicts, 0) : std::nullopt;
  const auto strings = top ? read_index(program, top_dicts->end) : std::nullopt;
  if (!strings)
    return std::nullopt;
  const DictFacts facts = read_dict(*top);
  if (!facts.plain || !facts.charstrings || !facts.private_size || !facts.private_offset ||
      *facts.charstrings <= 0 || *facts.private_size < 0 || *facts.private_offset < 0)
    return std::nullopt;
  const auto priv_start = static_cast<std::size_t>(*facts.private_offset);
  const auto priv_size = static_cast<std::size_t>(*facts.private_size);
  if (priv_start > program.size() || priv_size > program.size() - priv_start)
    return std::nullopt;
  const DictFacts priv = read_dict(program.subspan(priv_start, priv_size));
  if (!priv.plain)
    return std::nullopt;
  Subroutines subrs{program, std::nullopt, read_index(program, strings->end)};
  if (priv.subrs) {
    if (*priv.subrs < 0)
      return std::nullopt;
    subrs.local = read_index(program, priv_start + static_cast<std::size_t>(*priv.subrs));
  }
  const auto charstrings = read_index(program, static_cast<std::size_t>(*facts.charstrings));
  if (!charstrings)
    return std::nullopt;
  return ProgramFacts{*charstrings, priv, subrs};
}

std::optional<int> glyph_advance(const ProgramFacts& facts, unsigned gid) noexcept {
  const auto charstring = index_item(facts.subrs.program, facts.charstrings, gid);
  if (!charstring)
    return std::nullopt;
  return charstring_width(*charstring, facts.priv, facts.subrs);
}

}  // namespace

std::optional<int> cff_glyph_advance(Bytes program, unsigned gid) noexcept {
  const auto facts = read_program(program);
  return facts ? glyph_advance(*facts, gid) : std::nullopt;
}

}  // namespace kivo::formats::pdf::engine::detail

namespace {

using kivo::formats::pdf::engine::detail::ProgramFacts;

// An unscaled horizontal advance of a glyph of a standard font's bare CFF program: the questions
// the charstring's width answers alike.
bool read_from_charstring(FT_Face face, FT_UInt gid, FT_Int32 flags) noexcept {
  if ((flags & FT_LOAD_NO_SCALE) == 0 || (flags & FT_LOAD_VERTICAL_LAYOUT) != 0)
    return false;
  if (FT_IS_SFNT(face) || (face->face_index & 0xFFFF) != 0 || face->stream == nullptr ||
      face->stream->base == nullptr || gid >= static_cast<FT_UInt>(face->num_glyphs))
    return false;
  if (!kivo::formats::pdf::engine::is_builtin_font_program(face->stream->base, face->stream->size))
    return false;
  const char* format = FT_Get_Font_Format(face);
  return format != nullptr && std::string_view(format) == "CFF";
}

// A program's facts, read on its first question and kept in the client slot of the face's size
// object (which the font library leaves to its clients and releases with the face): the library
// asks for the advances of a font's 256 codes one at a time. Empty facts mark a program this
// reading leaves to the font library.
struct KeptFacts {
  std::optional<ProgramFacts> facts;
};

void drop_kept_facts(void* object) {
  auto* size = static_cast<FT_Size>(object);
  delete static_cast<KeptFacts*>(size->generic.data);
  size->generic.data = nullptr;
  size->generic.finalizer = nullptr;
}

std::optional<int> kept_advance(FT_Face face, FT_UInt gid) noexcept {
  const std::span<const unsigned char> program(face->stream->base, face->stream->size);
  FT_Size size = face->size;
  if (size == nullptr || (size->generic.data == nullptr && size->generic.finalizer != nullptr))
    return kivo::formats::pdf::engine::detail::cff_glyph_advance(program, gid);
  if (size->generic.data == nullptr) {
    auto* kept =
        new (std::nothrow) KeptFacts{kivo::formats::pdf::engine::detail::read_program(program)};
    if (kept == nullptr)
      return kivo::formats::pdf::engine::detail::cff_glyph_advance(program, gid);
    size->generic.data = kept;
    size->generic.finalizer = drop_kept_facts;
  } else if (size->generic.finalizer != drop_kept_facts) {
    return kivo::formats::pdf::engine::detail::cff_glyph_advance(program, gid);
  }
  const auto& facts = static_cast<const KeptFacts*>(size->generic.data)->facts;
  return facts ? kivo::formats::pdf::engine::detail::glyph_advance(*facts, gid) : std::nullopt;
}

}  // namespace

extern "C" FT_Error FT_Get_Advance(FT_Face face, FT_UInt gindex, FT_Int32 flags,
                                   FT_Fixed* padvance) {
  if (face != nullptr && padvance != nullptr && read_from_charstring(face, gindex, flags)) {
    if (const auto width = kept_advance(face, gindex)) {
      *padvance = *width;
      return FT_Err_Ok;
    }
  }
  return FT_Get_Advances(face, gindex, 1, flags, padvance);
}

namespace kivo::formats::pdf::engine {

bool engine_reads_cff_advances() {
  return true;
}

}  // namespace kivo::formats::pdf::engine
