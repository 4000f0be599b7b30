#pragma once
// Internal to the engine: how far each glyph of a span the capture device receives advances, by
// the widths the font dictionary gives (by code for simple fonts, by CID for composite ones) where
// the page was laid out with them, else by the font program (glyph_advances.cpp).

#include <optional>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// A glyph's advance in text space units: the font dictionary's width where the library keeps one,
// else the font program's.
float glyph_advance(fz_context* ctx, fz_font* font, int gid, int wmode);

// Whether the space glyph items[idx] leaves no room between its neighbours, the next glyph taking
// its `advance` back.
bool space_taken_back(const fz_text_span* span, int idx, float advance) noexcept;

// The advances by code of the span's font, or nullptr where the per-glyph width serves.
const FontCodeWidths* code_widths_of(CaptureState& state, const fz_text_span* span) noexcept;

// The codes shown for the glyphs of `text` in fonts with advances by code, one per such glyph in
// text order, or nullptr when they are not known.
const ShownCode* codes_of(CaptureState& state, const fz_text* text) noexcept;

// The advance of a glyph in a font with advances by code (the code shown when known), or nullptr.
struct ByCode {
  float width = 0.0F;
  bool no_text = false;
};
std::optional<ByCode> advance_by_code(const FontCodeWidths& widths, const ShownCode* shown,
                                      const fz_text_item& item) noexcept;

// The widths a composite font of the span declares by CID, or nullptr for other fonts.
const FontCodeWidths* declared_widths_of(CaptureState& state, const fz_text_span* span) noexcept;

// Whether the font's glyphs come from its own program rather than one substituted for it.
bool own_program(const fz_font* font) noexcept;

// The room the glyph items[idx] of a composite font takes on the page: its `declared` advance, the
// font program's or the `fallback` default width, whichever ends where the next glyph stands.
// `program_seen` carries along the string whether a glyph stood where the program's advance ends.
// May throw (MuPDF).
float shown_advance(fz_context* ctx, const fz_text_span* span, int idx, float declared,
                    float fallback, bool& program_seen);

}  // namespace kivo::formats::pdf::engine::detail
