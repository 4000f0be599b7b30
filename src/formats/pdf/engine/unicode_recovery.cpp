// Characters the library leaves unread (U+FFFD) taken from what the font itself holds, and the
// warning for those that stay unread (capture_state.hpp). Only plain locals live across fz_try.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/glyph_name_unicode.hpp"
#include "formats/pdf/engine/sfnt_cmap.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr unsigned kSimpleCodes = kSimpleFontCodes;
// Codes of a composite font (CIDs) looked at at most.
constexpr unsigned kMaxCids = 0x10000;
constexpr int kSpace = 0x20;

// The standard Macintosh order of TrueType glyphs: the names a 'post' table of format 1 gives.
// clang-format off
constexpr const char* kMacGlyphOrder[] = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar",
    "percent", "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma",
    "hyphen", "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven",
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B",
    "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
    "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
    "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright",
    "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis",
    "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute",
    "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde",
    "oacute", "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex",
    "udieresis", "dagger", "degree", "cent", "sterling", "section", "bullet", "paragraph",
    "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal", "AE",
    "Oslash", "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff",
    "summation", "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae",
    "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal",
    "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave", "Atilde",
    "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
    "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency",
    "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase",
    "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave",
    "Iacute", "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve",
    "Uacute", "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve",
    "dotaccent", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron",
    "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn",
    "minus", "multiply", "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter",
    "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla", "Cacute",
    "cacute", "Ccaron", "ccaron", "dcroat"};
// clang-format on
static_assert(std::size(kMacGlyphOrder) == 258);

// What the font dictionary says that the reading needs, read once.
struct FontFacts {
  bool composite = false;
  bool type3 = false;
  // A composite TrueType font that is not embedded, shown by glyph index without any map.
  bool glyph_indices_of_absent_font = false;
  bool has_to_unicode = false;  // a /ToUnicode stream, whether the library could read it or not
  std::array<const char*, kSimpleCodes> differences{};  // names of a simple font's /Differences
  const char* const* standard = nullptr;  // a non-symbolic simple font's standard encoding
};

// One code (a CID of a composite font) and what it reads as.
struct Recovered {
  unsigned key = 0;
  GlyphNameChars chars;
};

bool is_marked(const pdf_cmap* cmap) {
  return cmap != nullptr && std::strcmp(cmap->cmap_name, kRecoveredUnicodeName) == 0;
}

// The font's own map to Unicode: the one recover_unicode's map wraps, once it made one.
const pdf_cmap* own_map(const pdf_font_desc* font) {
  return is_marked(font->to_unicode) ? font->to_unicode->usecmap : font->to_unicode;
}

// Whether a map to Unicode gives nothing at all: none, or one the library could not read (a damaged
// stream leaves it empty).
bool maps_nothing(const pdf_cmap* cmap) {
  return cmap == nullptr ||
         (cmap->rlen == 0 && cmap->xlen == 0 && cmap->mlen == 0 && cmap->usecmap == nullptr);
}

// Whether the font's /ToUnicode stream reads to its end (an empty map then is one the file gave as
// empty, not one that could not be read).
bool holds_whole_map(fz_context* ctx, pdf_obj* font_dict) noexcept {
  pdf_obj* stream = nullptr;
  fz_var(stream);
  fz_try(ctx) {
    stream = pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode));
  }
  fz_catch(ctx) {
    return false;
  }
  fz_buffer* buffer = load_stream_bytes(ctx, stream);
  if (buffer == nullptr)
    return false;
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  const bool whole = std::string_view(reinterpret_cast<const char*>(data), size).find("endcmap") !=
                     std::string_view::npos;
  fz_drop_buffer(ctx, buffer);
  return whole;
}

// May throw (MuPDF).
void read_facts(fz_context* ctx, const pdf_font_desc* font, pdf_obj* font_dict, FontFacts& facts) {
  pdf_obj* subtype = pdf_dict_get(ctx, font_dict, PDF_NAME(Subtype));
  facts.composite = pdf_name_eq(ctx, subtype, PDF_NAME(Type0)) != 0;
  facts.has_to_unicode = pdf_is_stream(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode))) != 0;
  facts.type3 = pdf_name_eq(ctx, subtype, PDF_NAME(Type3)) != 0;
  if (facts.composite) {
    pdf_obj* descendant =
        pdf_array_get(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(DescendantFonts)), 0);
    pdf_obj* to_gid = pdf_dict_get(ctx, descendant, PDF_NAME(CIDToGIDMap));
    facts.glyph_indices_of_absent_font =
        font->is_embedded == 0 && own_map(font) == nullptr && font->cid_to_ucs == nullptr &&
        pdf_name_eq(ctx, pdf_dict_get(ctx, descendant, PDF_NAME(Subtype)),
                    PDF_NAME(CIDFontType2)) != 0 &&
        (to_gid == nullptr || pdf_name_eq(ctx, to_gid, PDF_NAME(Identity)) != 0) &&
        pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode)) == nullptr;
    return;
  }
  pdf_obj* encoding = pdf_dict_get(ctx, font_dict, PDF_NAME(Encoding));
  pdf_obj* base = encoding;
  if (pdf_is_dict(ctx, encoding)) {
    base = pdf_dict_get(ctx, encoding, PDF_NAME(BaseEncoding));
    facts.differences = difference_names(ctx, pdf_dict_get(ctx, encoding, PDF_NAME(Differences)));
  }
  if (facts.type3 || (font->flags & PDF_FD_SYMBOLIC) != 0)
    return;
  const std::string_view named = pdf_to_name(ctx, base);
  if (named == "WinAnsiEncoding")
    facts.standard = fz_glyph_name_from_win_ansi;
  else if (named == "MacRomanEncoding")
    facts.standard = fz_glyph_name_from_mac_roman;
  else if (named == "MacExpertEncoding")
    facts.standard = fz_glyph_name_from_mac_expert;
  else
    facts.standard = fz_glyph_name_from_adobe_standard;
}

bool read_facts_safely(fz_context* ctx, const pdf_font_desc* font, pdf_obj* font_dict,
                       FontFacts& facts) noexcept {
  bool ok = true;
  fz_try(ctx) {
    read_facts(ctx, font, font_dict, facts);
  }
  fz_catch(ctx) {
    ok = false;
  }
  return ok;
}

bool is_readable(unsigned long ch) {
  const bool private_use = (ch >= 0xE000 && ch <= 0xF8FF) || ch >= 0xF0000;
  return ch >= 0x20 && ch <= 0x10FFFF && !(ch >= 0x7F && ch <= 0x9F) &&
         !(ch >= 0xD800 && ch <= 0xDFFF) && !private_use;
}

GlyphNameChars one_char(int ch) {
  GlyphNameChars out;
  out.chars[0] = ch;
  out.count = 1;
  return out;
}

// Characters of a program's Unicode cmap looked at at most: every character of the Basic
// Multilingual Plane and the next three planes, far more than any font maps one by one. A cmap
// mapping more (one range of the whole code space onto one glyph) is read that far.
constexpr std::size_t kMaxCmapChars = std::size_t{1} << 18;

bool is_readable_char(char32_t ch) {
  return is_readable(ch);
}

// The glyphs the Unicode cmap of an OpenType program maps whose engine face lacks it (the library
// hands the engine only the CFF outlines of such a program), read from the program's bytes.
std::vector<ProgramUnicode::Entry> cmap_of_bytes(fz_context* ctx, pdf_obj* stream,
                                                 std::size_t glyphs) {
  fz_buffer* buffer = stream != nullptr ? load_stream_bytes(ctx, stream) : nullptr;
  if (buffer == nullptr)
    return {};
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  std::vector<SfntGlyphChar> read;
  try {
    read = sfnt_unicode_glyphs(std::span<const unsigned char>(data, size), glyphs, kMaxCmapChars,
                               is_readable_char);
  } catch (...) {
    fz_drop_buffer(ctx, buffer);
    throw;
  }
  fz_drop_buffer(ctx, buffer);
  std::vector<ProgramUnicode::Entry> out;
  out.reserve(read.size());
  for (const SfntGlyphChar& entry : read)
    out.push_back({entry.gid, entry.ch});
  return out;
}

// The glyphs an embedded program's Unicode cmap maps, each to the lowest of its characters; the
// program's stream is read when the engine's face has no Unicode cmap. Only plain locals live
// across the lock; may throw (allocation) outside it.
ProgramUnicode read_unicode_cmap(fz_context* ctx, FT_Face face, pdf_obj* stream) {
  ProgramUnicode out;
  const auto glyphs = static_cast<std::size_t>(std::max<FT_Long>(face->num_glyphs, 0));
  std::vector<bool> seen(glyphs, false);
  std::vector<ProgramUnicode::Entry> found;
  found.reserve(std::min<std::size_t>(glyphs, 4096));
  fz_lock(ctx, FZ_LOCK_FREETYPE);
  FT_CharMap active = face->charmap;
  FT_CharMap unicode = nullptr;
  for (int idx = 0; idx < face->num_charmaps && unicode == nullptr; ++idx) {
    if (face->charmaps[idx]->encoding == FT_ENCODING_UNICODE)
      unicode = face->charmaps[idx];
  }
  bool failed = false;
  if (unicode != nullptr && FT_Set_Charmap(face, unicode) == 0) {
    FT_UInt gid = 0;
    std::size_t looked = 0;
    for (FT_ULong ch = FT_Get_First_Char(face, &gid); gid != 0 && !failed;
         ch = FT_Get_Next_Char(face, ch, &gid)) {
      if (++looked > kMaxCmapChars) {
        out.cut = true;
        break;
      }
      if (gid < glyphs && !seen[gid] && is_readable(ch)) {
        seen[gid] = true;
        try {
          found.push_back({gid, static_cast<char32_t>(ch)});
        } catch (...) {
          failed = true;
        }
      }
    }
    face->charmap = active;  // the library looks glyphs up through the cmap it chose
  }
  fz_unlock(ctx, FZ_LOCK_FREETYPE);
  if (failed)
    throw std::bad_alloc();
  // A CID-keyed program's glyphs are its CIDs to the engine, not the glyphs the bytes' cmap names.
  if (unicode == nullptr && !FT_IS_CID_KEYED(face))
    found = cmap_of_bytes(ctx, stream, glyphs);
  std::sort(
      found.begin(), found.end(),
      [](const ProgramUnicode::Entry& a, const ProgramUnicode::Entry& b) { return a.gid < b.gid; });
  found.shrink_to_fit();
  out.by_glyph = std::move(found);
  return out;
}

// The embedded program's stream (nullptr when there is none). May throw (MuPDF).
pdf_obj* program_stream(fz_context* ctx, pdf_obj* font_dict) {
  pdf_obj* descriptor = pdf_dict_get(ctx, font_dict, PDF_NAME(FontDescriptor));
  if (descriptor == nullptr) {
    pdf_obj* descendant =
        pdf_array_get(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(DescendantFonts)), 0);
    descriptor = pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
  }
  for (pdf_obj* key : {PDF_NAME(FontFile2), PDF_NAME(FontFile3), PDF_NAME(FontFile)}) {
    if (pdf_obj* file = pdf_dict_get(ctx, descriptor, key); file != nullptr)
      return file;
  }
  return nullptr;
}

pdf_obj* program_stream_safely(fz_context* ctx, pdf_obj* font_dict) noexcept {
  pdf_obj* stream = nullptr;
  fz_var(stream);
  fz_try(ctx) {
    stream = program_stream(ctx, font_dict);
  }
  fz_catch(ctx) {
    stream = nullptr;
  }
  return stream;
}

// The embedded font program, looked at under the library's FreeType lock.
class Program {
 public:
  // `stream`: the program's stream; `programs`: the cmaps read so far, where this one is kept
  // (nullptr: kept here).
  Program(fz_context* ctx, FT_Face face, pdf_obj* stream, ProgramCmaps* programs)
      : ctx_(ctx),
        face_(face),
        stream_(stream),
        number_(pdf_is_indirect(ctx, stream) ? pdf_to_num(ctx, stream) : 0),
        programs_(number_ > 0 ? programs : nullptr) {}

  bool present() const { return face_ != nullptr; }

  // The character the program's Unicode cmap gives the glyph (the lowest of several), or 0.
  // May throw (allocation).
  char32_t unicode_of(unsigned gid) {
    if (face_ == nullptr || gid == 0)
      return 0;
    const std::vector<ProgramUnicode::Entry>& by_glyph = cmap().by_glyph;
    const auto found = std::lower_bound(
        by_glyph.begin(), by_glyph.end(), gid,
        [](const ProgramUnicode::Entry& entry, unsigned wanted) { return entry.gid < wanted; });
    return found != by_glyph.end() && found->gid == gid ? found->ch : 0;
  }

  // The glyphs the program's Unicode cmap maps, in order. May throw (allocation).
  const std::vector<ProgramUnicode::Entry>& mapped_glyphs() { return cmap().by_glyph; }

  bool has_glyph_names() const { return face_ != nullptr && FT_HAS_GLYPH_NAMES(face_); }

  // The characters of the program's own name of the glyph.
  GlyphNameChars name_chars(unsigned gid) {
    std::array<char, 64> name{};
    if (face_ == nullptr || gid == 0 || !FT_HAS_GLYPH_NAMES(face_))
      return {};
    fz_lock(ctx_, FZ_LOCK_FREETYPE);
    const FT_Error error = FT_Get_Glyph_Name(face_, gid, name.data(), name.size() - 1);
    fz_unlock(ctx_, FZ_LOCK_FREETYPE);
    return error == 0 ? glyph_name_chars(name.data()) : GlyphNameChars{};
  }

  // Whether the glyph is an outline that draws nothing.
  bool is_blank(unsigned gid) {
    if (face_ == nullptr || gid >= static_cast<unsigned>(face_->num_glyphs))
      return false;
    fz_lock(ctx_, FZ_LOCK_FREETYPE);
    const FT_Error error =
        FT_Load_Glyph(face_, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM);
    const bool blank = error == 0 && face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                       face_->glyph->outline.n_contours == 0;
    fz_unlock(ctx_, FZ_LOCK_FREETYPE);
    return blank;
  }

  unsigned glyph_count() const {
    return face_ == nullptr ? 0 : static_cast<unsigned>(face_->num_glyphs);
  }

 private:
  // Read once per program: the first font showing it reads it for all.
  const ProgramUnicode& cmap() {
    if (held_ != nullptr)
      return *held_;
    if (programs_ != nullptr) {
      if (const auto found = programs_->by_program.find(number_);
          found != programs_->by_program.end()) {
        held_ = &found->second;
        return *held_;
      }
    }
    own_ = read_unicode_cmap(ctx_, face_, stream_);
    held_ = &own_;
    if (programs_ != nullptr &&
        programs_->entries + own_.by_glyph.size() <= ProgramCmaps::kMaxEntries) {
      programs_->entries += own_.by_glyph.size();
      held_ = &programs_->by_program.emplace(number_, std::move(own_)).first->second;
    }
    return *held_;
  }

  fz_context* ctx_;
  FT_Face face_;
  pdf_obj* stream_;
  int number_;
  ProgramCmaps* programs_;
  ProgramUnicode own_;
  const ProgramUnicode* held_ = nullptr;
};

// What the file holds for one code the library reads as U+FFFD, in order of trust; count 0 when
// nothing. May throw (allocation).
GlyphNameChars read_code(fz_context* ctx, pdf_font_desc* font, const FontFacts& facts,
                         Program& program, unsigned key) {
  if (!facts.composite && facts.differences[key] != nullptr) {
    if (GlyphNameChars named = glyph_name_chars(facts.differences[key]); named.count > 0)
      return named;
  }
  if (facts.glyph_indices_of_absent_font)
    return key < std::size(kMacGlyphOrder) ? glyph_name_chars(kMacGlyphOrder[key])
                                           : GlyphNameChars{};
  const int gid = program.present() ? pdf_font_cid_to_gid(ctx, font, static_cast<int>(key)) : 0;
  if (gid > 0) {
    if (const char32_t ch = program.unicode_of(static_cast<unsigned>(gid)); ch != 0)
      return one_char(static_cast<int>(ch));
    if (GlyphNameChars named = program.name_chars(static_cast<unsigned>(gid)); named.count > 0)
      return named;
  }
  if (facts.standard != nullptr && facts.differences[key] == nullptr &&
      facts.standard[key] != nullptr) {
    if (GlyphNameChars named = glyph_name_chars(facts.standard[key]); named.count > 0)
      return named;
  }
  // A glyph that draws nothing where the page advances is a space: at code 32 whatever the glyph,
  // else one of the program's own glyphs (not the .notdef glyph of codes it lacks) with a width.
  const bool spacing =
      key == kSpace || (gid > 0 && pdf_lookup_hmtx(ctx, font, static_cast<int>(key)).w > 0);
  if (!facts.composite && spacing && gid >= 0 && program.is_blank(static_cast<unsigned>(gid)))
    return one_char(kSpace);
  return {};
}

// The codes to look at: a simple font's 256; a composite font's CIDs up to its glyph count or its
// CID-to-glyph map, when embedded and without any map to Unicode or with one that maps nothing (a
// font with a map leaves out mostly CIDs it never shows, and walking tens of thousands of them for
// every such font would cost more than the page), and the standard Macintosh order's when shown by
// glyph index.
unsigned key_count(const pdf_font_desc* font, const FontFacts& facts, const Program& program) {
  if (!facts.composite)
    return kSimpleCodes;
  if (facts.glyph_indices_of_absent_font)
    return static_cast<unsigned>(std::size(kMacGlyphOrder));
  if (font->is_embedded == 0 || !maps_nothing(font->to_unicode) || font->cid_to_ucs != nullptr)
    return 0;
  const std::size_t mapped = std::max<std::size_t>(font->cid_to_gid_len, program.glyph_count());
  return static_cast<unsigned>(std::min<std::size_t>(mapped, kMaxCids));
}

// Whether an embedded composite font shows each glyph by its own number (no CID-to-glyph map) and
// its program names no glyph: then only its cmap tells anything, and its CIDs need not be walked.
bool shows_glyph_numbers(const pdf_font_desc* font, const FontFacts& facts, Program& program) {
  return facts.composite && !facts.glyph_indices_of_absent_font && program.present() &&
         font->cid_to_gid == nullptr && font->to_ttf_cmap == nullptr && !program.has_glyph_names();
}

// Wraps the font's map in one holding the recovered codes, marked as looked at. Nothing changes
// when the library fails.
void wrap_map(fz_context* ctx, pdf_font_desc* font, bool composite, const Recovered* items,
              std::size_t count) noexcept {
  pdf_cmap* wrapper = nullptr;
  fz_var(wrapper);
  fz_try(ctx) {
    wrapper = pdf_new_cmap(ctx);
    static_assert(sizeof(kRecoveredUnicodeName) <= sizeof(wrapper->cmap_name));
    std::memcpy(wrapper->cmap_name, kRecoveredUnicodeName, sizeof(kRecoveredUnicodeName));
    if (composite)
      pdf_add_codespace(ctx, wrapper, 0, 0xFFFF, 2);
    else
      pdf_add_codespace(ctx, wrapper, 0, 0xFF, 1);
    for (std::size_t idx = 0; idx < count; ++idx) {
      const Recovered& item = items[idx];
      if (item.chars.count == 1) {
        pdf_map_range_to_range(ctx, wrapper, item.key, item.key, item.chars.chars[0]);
      } else {
        int chars[kMaxGlyphNameChars];
        std::memcpy(chars, item.chars.chars.data(), sizeof(chars));
        pdf_map_one_to_many(ctx, wrapper, item.key, chars, item.chars.count);
      }
    }
    pdf_sort_cmap(ctx, wrapper);
    // Codes not recovered read as the font's own map has them.
    if (font->to_unicode != nullptr)
      pdf_set_usecmap(ctx, wrapper, font->to_unicode);
    pdf_drop_cmap(ctx, font->to_unicode);
    font->to_unicode = wrapper;
    wrapper = nullptr;
  }
  fz_always(ctx) {
    pdf_drop_cmap(ctx, wrapper);
  }
  fz_catch(ctx) {
    // Out of memory: the font keeps its own map, looked at again next time.
  }
}

}  // namespace

void recover_unicode(fz_context* ctx, CaptureState& state, pdf_font_desc* font,
                     pdf_obj* font_dict) noexcept {
  if (font == nullptr || font->font == nullptr)
    return;
  const bool marked = is_marked(font->to_unicode);
  if (marked && state.font_readings.contains(font->font))
    return;
  FontFacts facts;
  if (!read_facts_safely(ctx, font, font_dict, facts))
    return;
  try {
    state.font_readings.emplace(
        font->font, CaptureState::FontReading{facts.glyph_indices_of_absent_font,
                                              facts.has_to_unicode && maps_nothing(own_map(font)) &&
                                                  !holds_whole_map(ctx, font_dict)});
  } catch (...) {
    state.failed = true;
    return;
  }
  if (marked)
    return;
  std::vector<Recovered> recovered;
  try {
    const bool embedded = font->is_embedded != 0;
    Program program(
        ctx, embedded ? static_cast<FT_Face>(fz_font_ft_face(ctx, font->font)) : nullptr,
        embedded ? program_stream_safely(ctx, font_dict) : nullptr, state.program_unicode);
    const unsigned keys = key_count(font, facts, program);
    const auto look_at = [&](unsigned key) {
      if (first_unicode(font, static_cast<int>(key)) != 0xFFFD)
        return;
      if (GlyphNameChars chars = read_code(ctx, font, facts, program, key); chars.count > 0)
        recovered.push_back(Recovered{key, chars});
    };
    if (facts.composite && keys == 0 && font->to_unicode != nullptr) {
      // A composite font's map: only the CIDs it gives a control character (no character the
      // page shows) are looked at; those nothing else names keep it, and are told.
      for (const unsigned cid : control_mapped_cids(font->to_unicode)) {
        if (GlyphNameChars chars = read_code(ctx, font, facts, program, cid); chars.count > 0)
          recovered.push_back(Recovered{cid, chars});
      }
    } else if (keys > 0 && shows_glyph_numbers(font, facts, program)) {
      // Only the glyphs the program's cmap maps can read as anything.
      for (const ProgramUnicode::Entry& entry : program.mapped_glyphs()) {
        if (entry.gid < keys)
          look_at(entry.gid);
      }
    } else {
      for (unsigned key = 0; key < keys; ++key)
        look_at(key);
    }
  } catch (...) {
    return;  // out of memory: the font keeps its own map
  }
  wrap_map(ctx, font, facts.composite, recovered.data(), recovered.size());
}

std::array<bool, kSimpleFontCodes> codes_drawing_nothing(fz_context* ctx, pdf_font_desc* font,
                                                         pdf_obj* font_dict) noexcept {
  std::array<bool, kSimpleFontCodes> out{};
  if (font == nullptr || font->font == nullptr || font->is_embedded != 0)
    return out;
  FontFacts facts;
  if (!read_facts_safely(ctx, font, font_dict, facts) || facts.composite || facts.type3 ||
      facts.standard == nullptr)
    return out;
  for (unsigned code = 0; code < kSimpleCodes; ++code) {
    out[code] = facts.differences[code] == nullptr && facts.standard[code] == nullptr &&
                first_unicode(font, static_cast<int>(code)) == 0xFFFD &&
                pdf_font_cid_to_gid(ctx, font, static_cast<int>(code)) == 0;
  }
  return out;
}

namespace {

// By font index: the characters of the page, those read as U+FFFD, and those a map gives as
// control characters (fonts without any left out). Counted by index for the page's fonts first,
// as a page holds far more characters than fonts. May throw std::bad_alloc.
void count_by_font(const PageContent& out, std::map<std::uint32_t, std::size_t>& shown,
                   std::map<std::uint32_t, std::size_t>& unread,
                   std::map<std::uint32_t, std::size_t>& controls) {
  struct Counts {
    std::size_t shown = 0;
    std::size_t unread = 0;
    std::size_t controls = 0;
  };
  std::vector<Counts> by_index(out.fonts.size());
  for (const TextChar& ch : out.chars) {
    const bool is_unread = ch.unicode == 0xFFFD;
    const bool is_control = !is_unread && is_read_control(static_cast<int>(ch.unicode));
    if (ch.font < by_index.size()) {
      Counts& counts = by_index[ch.font];
      ++counts.shown;
      counts.unread += is_unread;
      counts.controls += is_control;
      continue;
    }
    ++shown[ch.font];  // an index past the page's fonts (none is expected)
    if (is_unread)
      ++unread[ch.font];
    else if (is_control)
      ++controls[ch.font];
  }
  for (std::uint32_t font = 0; font < by_index.size(); ++font) {
    const Counts& counts = by_index[font];
    if (counts.shown > 0)
      shown[font] = counts.shown;
    if (counts.unread > 0)
      unread[font] = counts.unread;
    if (counts.controls > 0)
      controls[font] = counts.controls;
  }
}

}  // namespace

void tell_unread_chars(CaptureState& state, PageContent& out) noexcept {
  try {
    // By font index, in font order: characters read as U+FFFD, and all the characters shown.
    std::map<std::uint32_t, std::size_t> unread;
    std::map<std::uint32_t, std::size_t> shown;
    // Characters a map gives as control characters, which the text leaves out.
    std::map<std::uint32_t, std::size_t> controls;
    count_by_font(out, shown, unread, controls);
    std::map<std::uint32_t, CaptureState::FontReading> readings;
    for (const auto& [font, reading] : state.font_readings) {
      if (const auto found = state.font_index.find(font); found != state.font_index.end())
        readings[found->second] = reading;
    }
    const auto name_of = [&](std::uint32_t font) {
      const std::string name = font < out.fonts.size() ? out.fonts[font].name : std::string();
      return name.empty() ? std::string("(unnamed)") : name;
    };
    for (const auto& [font, count] : unread) {
      const auto reading = readings.find(font);
      const bool unreadable = reading != readings.end() && reading->second.map_unreadable;
      out.warnings.push_back(
          "Page content shows " + std::to_string(count) + " character(s) in font " + name_of(font) +
          (unreadable ? " whose /ToUnicode map cannot be read and whose glyphs the font does not "
                        "name otherwise; each reads as U+FFFD"
                      : " whose glyphs the file gives no Unicode for; each reads as U+FFFD"));
    }
    for (const auto& [font, count] : controls) {
      out.warnings.push_back("Page content shows " + std::to_string(count) +
                             " character(s) in font " + name_of(font) +
                             " that the file maps to control characters and whose glyphs the font "
                             "does not name otherwise; they are left out");
    }
    for (const auto& [font, reading] : readings) {
      const auto count = shown.find(font);
      const std::size_t guessed =
          count == shown.end() ? 0 : count->second - (unread.contains(font) ? unread[font] : 0);
      if (!reading.guessed_order || guessed == 0)
        continue;
      out.warnings.push_back("Page content shows " + std::to_string(guessed) +
                             " character(s) in font " + name_of(font) +
                             " whose characters are guessed from glyph order (the font is not "
                             "embedded and the file gives no Unicode for its glyphs)");
    }
  } catch (...) {
    state.failed = true;
  }
}

}  // namespace kivo::formats::pdf::engine::detail
