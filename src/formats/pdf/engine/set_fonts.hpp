#pragma once
// Internal to the engine: the fonts one page capture has set with Tf, with what was read of each
// the first time, so that setting a font again costs no lookups in its dictionaries.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace kivo::formats::pdf::engine::detail {

struct FontCodeWidths;

class SetFonts {
 public:
  // What Tf read of a font set under one resource name in one resource dictionary.
  struct Entry {
    pdf_font_desc* font = nullptr;
    pdf_obj* resources = nullptr;
    std::string resource_name;  // the name Tf gave
    std::string font_name;      // /BaseFont, else the font program's name
    std::uint16_t weight = 400;
    bool bold = false;
    bool italic = false;
    bool monospaced = false;
    // The font's advances by character code (record_code_widths), nullptr when it has none.
    const FontCodeWidths* code_widths = nullptr;
  };

  SetFonts() = default;
  SetFonts(const SetFonts&) = delete;
  SetFonts& operator=(const SetFonts&) = delete;
  // Releases the fonts and resources held.
  ~SetFonts();

  // The entry of `font` set as `resource_name` from `resources`, or nullptr when it was not.
  const Entry* find(const pdf_font_desc* font, const pdf_obj* resources,
                    const char* resource_name) const noexcept;
  // Adds an entry, holding a reference to its font and resources while it is kept, so that no
  // other font or dictionary can take their addresses meanwhile. Past kMaxKept entries, the one
  // kept longest goes (a font held keeps the library from freeing it, and a page may set
  // thousands). May throw std::bad_alloc (then nothing is held).
  void add(fz_context* ctx, Entry entry);

  // Entries kept at most.
  static constexpr std::size_t kMaxKept = 32;

 private:
  void release(Entry& entry) noexcept;

  fz_context* ctx_ = nullptr;
  std::vector<Entry> entries_;
  // Pages switch among a few fonts: the last one found is tried first.
  mutable std::size_t last_found_ = 0;
  std::size_t oldest_ = 0;  // once kMaxKept are kept: the entry to replace next
};

}  // namespace kivo::formats::pdf::engine::detail
