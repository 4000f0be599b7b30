#pragma once
// Internal to the engine: where the run processor may bound shown glyphs by their font's box
// instead of each glyph's outline (text_boxes.cpp).

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {

// Puts the handlers that can make a text object's box matter (a fill or stroke by pattern or
// shading, a blend mode, a soft mask) behind ones that note it in state->exact_text_boxes (the
// handlers replaced are kept in `state`).
void install_text_box_watch(pdf_processor* proc, CaptureState* state);

// Notes the text render mode set: clipping or stroking text makes its box matter.
void note_render_mode(CaptureState& state, int render) noexcept;

// The font the next string is shown in when its glyphs' boxes can be left rough: a standard font
// the engine links, on a page where no text box has mattered so far; else nullptr.
fz_font* rough_boxes_font(const CaptureState& state) noexcept;

// Calls show(), with the glyph boxes of `font` (when not nullptr) taken from its font-wide box.
// May throw (MuPDF).
void show_with_rough_boxes(fz_context* ctx, fz_font* font, void (*show)(void*), void* arg);

}  // namespace kivo::formats::pdf::engine::detail
