#pragma once
// Internal to the engine: one MuPDF context plus one open pdf_document over borrowed bytes.
// A session is used by one thread at a time; Document keeps a pool of them.
//
// Error model. MuPDF reports errors with setjmp/longjmp (fz_try/fz_catch). A longjmp must never
// skip a C++ object with a destructor, so every call that can throw goes through a shim in this
// folder whose frame holds only plain locals and which returns a value or the error text. The
// shims are the only functions that contain fz_try.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "formats/pdf/engine/context_allocator.hpp"
#include "formats/pdf/engine/object.hpp"

namespace kivo::formats::pdf::engine::detail {

// The advance of the codes a simple font shows for one glyph and Unicode value, for text whose
// codes are not known (the widest of them).
struct CodeWidth {
  std::uint64_t key = 0;  // glyph id << 32 | Unicode value
  float width = 0.0F;     // text space units (1/1000 of the font size in /Widths)
  bool no_text = false;   // every such code is mapped to an empty text by the font's /ToUnicode
  friend bool operator<(const CodeWidth& a, const CodeWidth& b) { return a.key < b.key; }
};

// One range of CIDs of a composite font and the width /W gives them (text space units).
struct CidRangeWidth {
  int first = 0;
  int last = 0;
  float width = 0.0F;
};

// What one code of a simple font draws and how far it advances.
struct CodeAdvance {
  int gid = -1;            // the glyph the code draws
  float width = 0.0F;      // its /Widths entry, text space units; see has_width
  bool has_width = false;  // /FirstChar../LastChar covers the code (else the glyph's own width)
  bool no_text = false;    // the font's /ToUnicode maps the code to an empty text
};

// Advances by code of one simple font; both lists are empty for a font whose glyph widths are
// unambiguous and that maps no code to an empty text. For a composite font (horizontal writing),
// the widths it declares by CID instead, by glyph and first Unicode value.
struct FontCodeWidths {
  std::vector<CodeWidth> by_glyph;   // sorted by key: for glyphs whose code is not known
  std::vector<CodeAdvance> by_code;  // one entry per one-byte code: for the codes shown
  bool empty() const { return by_code.empty(); }

  // A composite font's /W entries for the CIDs it draws through a CID-to-glyph table (sorted by key;
  // a glyph drawn for CIDs of different widths keeps the widest), its /W ranges for the CIDs drawn
  // as the glyph of the same number (those from declared_from_cid on; sorted, apart, the widest
  // where the file's ranges overlap) and its /DW, text space units; `declared` is false for other
  // fonts.
  std::vector<CodeWidth> declared_by_glyph;
  std::vector<CidRangeWidth> declared_ranges;
  int declared_from_cid = 0;
  float declared_default = 1.0F;
  bool declared = false;
};

// What an embedded font program's own Unicode cmap gives its glyphs: the lowest character of each
// glyph it maps, sorted by glyph. Read once per program for every font that shares it.
struct ProgramUnicode {
  struct Entry {
    unsigned gid = 0;
    char32_t ch = 0;
  };
  std::vector<Entry> by_glyph;
  bool cut = false;  // the cmap maps more characters than are looked at; the first ones are read
};

// The Unicode cmaps of the embedded font programs read so far, by the object number of the
// program's stream, and their entries all told: past kMaxEntries, a program's cmap is read for
// the font showing it and not kept.
struct ProgramCmaps {
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 22;
  std::unordered_map<int, ProgramUnicode> by_program;
  std::size_t entries = 0;
};

// The advance a composite font's declared widths give a glyph shown with a first Unicode value:
// that of its glyph and Unicode value, else of its glyph, else the default width
// (code_widths.cpp). Only the font's own program tells its CIDs apart by glyph: in a program
// substituted for a font not embedded (`glyphs_tell_cids` false), many CIDs of other widths share
// a glyph, and the .notdef glyph 0 in any program stands for every CID without one, so there the
// glyph alone says nothing and the default width holds.
float declared_width(const FontCodeWidths& widths, int gid, int ucs,
                     bool glyphs_tell_cids = true) noexcept;

// What the library reports through its warning and error callbacks (a damaged stream, a syntax
// error in content, a rebuilt cross-reference table) while a MessageScope is open on the session:
// each distinct text once, in order, at most kMaxLibraryMessages of them; the rest are counted.
// Texts that differ from a kept one only in their numbers ("ignoring CMap range (32-32) ...",
// one per range of a font's map) are counted with it rather than kept.
struct LibraryMessages {
  static constexpr std::size_t kMaxLibraryMessages = 16;
  std::vector<std::string> texts;
  std::vector<std::size_t> similar;  // per kept text, the others differing only in numbers
  std::size_t left_out = 0;          // distinct texts past the limit
  bool recording = false;

  // The kept texts, each followed by " (and N more like it)" where others were counted with it.
  std::vector<std::string> reported() const;
  bool empty() const { return texts.empty() && left_out == 0; }
  // Adds what `other` recorded, folded and bounded the same way.
  void absorb(const LibraryMessages& other);
};

// A form field of the session's document to draw afresh (capture_state.hpp): the library wrote its
// new appearance into the document in memory, where every later capture in this session finds it,
// so later captures read the field as the first one did instead of drawing it again.
struct RedrawnField {
  int appearance = 0;           // object number of its new normal appearance; 0 when it got none
  std::size_t value_bytes = 0;  // the length of its value when only a part was drawn; 0 otherwise
  bool drawn = true;            // false: past the page's limit of fields, left as it stood
  // Its default appearance set a font size no text can be drawn at (this one): drawn at the
  // automatic size instead.
  bool size_replaced = false;
  float size_written = 0.0F;
  // Characters of its value no font of a field draws: codes its encoding leaves undefined (read
  // as U+FFFD) and characters past U+FFFF.
  std::size_t undrawn_chars = 0;
};

// A Form XObject of the session's document copied without the elements of its content that the
// library cannot read (content_repair.hpp), once the page showing it failed on them.
struct RepairedForm {
  // A copy holds at most this many bytes of content (as the library's own whole read of a stream
  // keeps at most); a form whose copy would pass it is run by the library as it stands.
  static constexpr std::size_t kMaxCopyBytes = std::size_t{100} << 20;
  int copy = 0;                   // object number of the copy; 0 when the form needs none
  std::size_t inline_images = 0;  // elements taken out of it
  std::size_t operands = 0;
};

struct Session {
  // The memory of `ctx`, which it outlives.
  ContextAllocator allocator;
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  // Advances by character code of the simple fonts whose codes share a glyph at different widths
  // (codes that /Differences maps to names the font program lacks all draw its .notdef; codes that
  // /Differences sends to the letters the standard encoding has elsewhere draw those letters'
  // glyphs; the library's per-glyph width table keeps only the widest of them) or that map codes
  // to empty texts (the library gives those U+FFFD), by font object number; empty for a font that
  // needs none. Filled by page captures, kept for the document.
  std::unordered_map<int, FontCodeWidths> code_widths;
  // Declared widths of composite fonts listed one CID at a time (those drawn through a CID-to-glyph
  // table) in code_widths, all fonts told.
  std::size_t declared_cids_listed = 0;
  // The Unicode cmaps of the embedded font programs read so far.
  ProgramCmaps program_unicode;
  // The form fields drawn afresh so far, by the object number of their widget.
  std::unordered_map<int, RedrawnField> redrawn_fields;
  // The forms looked at for elements the library cannot read, by object number.
  std::unordered_map<int, RepairedForm> repaired_forms;
  // Filled while a MessageScope is open; the context's callbacks point here.
  LibraryMessages messages;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();
};

// Records the library's messages on `session` for its lifetime, starting from an empty list; the
// library's own folding of a repeated message is reset at both ends, so a message met again in
// the next scope is reported there too. Scopes do not nest.
class MessageScope {
 public:
  explicit MessageScope(Session& session) noexcept;
  ~MessageScope();
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;

 private:
  Session& session_;
};

// A fresh context (stderr silenced, ICC off) with the document opened over `bytes`, which must
// outlive the session; its `messages` hold what the library reported while opening. On failure
// returns nullptr and sets `error`.
std::unique_ptr<Session> open_session(std::span<const std::byte> bytes, std::string& error);

// Copies a MuPDF object into our value tree. References are not followed.
Object copy_object(fz_context* ctx, pdf_obj* obj);
// The same, keeping of a dictionary (or a stream's dictionary) only the entries named in `keys`.
Object copy_object_keeping(fz_context* ctx, pdf_obj* obj, std::span<const std::string_view> keys);

// Loads an object by number (caller drops it), or nullptr with the error text in `error`.
pdf_obj* load_object(Session& session, Ref ref, std::string& error);

// The first object that is a catalog (/Type /Catalog with a /Pages dictionary), for a file whose
// trailer does not lead to one; nothing when there is none.
std::optional<Ref> find_catalog(Session& session);
// The page objects (/Type /Page) in object-number order, for a file whose page tree is lost.
std::vector<Ref> find_pages(Session& session);

// How many object numbers the document's cross-reference table spans (the highest plus one); the
// library keeps an entry for each of them, in use or not.
std::size_t object_number_span(Session& session);

// Decoded data of a stream object.
bool load_stream(Session& session, Ref ref, std::vector<std::byte>& out, std::string& error);
// The first `max_bytes` of it, decoding no further; `cut` says whether more followed.
bool load_stream_prefix(Session& session, Ref ref, std::size_t max_bytes,
                        std::vector<std::byte>& out, bool& cut, std::string& error);

// Fixed-size buffer for an error text copied inside fz_catch (no allocation there).
struct ErrorText {
  char text[256] = {};
  void set(const char* message);
};

}  // namespace kivo::formats::pdf::engine::detail
