// Glyph boxes the run processor may leave rough.
//
// The run processor bounds every glyph it shows by the glyph's outline (loading it through the
// font library, the dearest step of showing a standard font's glyph the first time) and unites
// the boxes into the box of the text object. That box is used only where the text object clips
// (render modes 4 to 7), is painted by a pattern or a shading (the clip and the tiles to run), or
// is drawn in a group (a blend mode, fill and stroke in a knockout group): every one of those is
// set by an operator this capture sees, and each such operator first flushes the pending text
// under the state it was shown in. Until one of them has been met on the page, the glyphs of a
// standard font the engine links are bounded by that font's box instead: while the string is
// shown, the font's flag for keeping glyph boxes is cleared, so that the library falls back on the
// font's box, and it is set again right after. Outlines of those programs always load, so no
// message of the library is lost. From the first such operator on, the page's text is bounded
// glyph by glyph again.
#include "formats/pdf/engine/text_boxes.hpp"

#include "formats/pdf/engine/builtin_fonts.hpp"
#include "formats/pdf/engine/content_budget.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kivo::formats::pdf::engine::detail {
namespace {

void mark_exact(CaptureState& state) noexcept {
  state.exact_text_boxes = true;
}

void wrap_sc_pattern(fz_context* ctx, pdf_processor* proc, const char* name, pdf_pattern* pat,
                     int n, float* color) {
  CaptureState& state = *tls_capture;
  mark_exact(state);
  state.orig_sc_pattern(ctx, proc, name, pat, n, color);
}

void wrap_big_sc_pattern(fz_context* ctx, pdf_processor* proc, const char* name, pdf_pattern* pat,
                         int n, float* color) {
  CaptureState& state = *tls_capture;
  mark_exact(state);
  state.orig_big_sc_pattern(ctx, proc, name, pat, n, color);
}

void wrap_sc_shade(fz_context* ctx, pdf_processor* proc, const char* name, fz_shade* shade) {
  CaptureState& state = *tls_capture;
  mark_exact(state);
  state.orig_sc_shade(ctx, proc, name, shade);
}

void wrap_big_sc_shade(fz_context* ctx, pdf_processor* proc, const char* name, fz_shade* shade) {
  CaptureState& state = *tls_capture;
  mark_exact(state);
  state.orig_big_sc_shade(ctx, proc, name, shade);
}

void wrap_gs_bm(fz_context* ctx, pdf_processor* proc, const char* blendmode) {
  CaptureState& state = *tls_capture;
  if (blendmode == nullptr || fz_lookup_blendmode(blendmode) != FZ_BLEND_NORMAL)
    mark_exact(state);
  state.orig_gs_bm(ctx, proc, blendmode);
}

void wrap_gs_smask(fz_context* ctx, pdf_processor* proc, pdf_obj* smask, pdf_obj* page_resources,
                   float* bc, int luminosity) {
  CaptureState& state = *tls_capture;
  if (smask != nullptr)
    mark_exact(state);
  state.orig_gs_smask(ctx, proc, smask, page_resources, bc, luminosity);
}

}  // namespace

void install_text_box_watch(pdf_processor* proc, CaptureState* state) {
  state->orig_sc_pattern = proc->op_sc_pattern;
  state->orig_big_sc_pattern = proc->op_SC_pattern;
  state->orig_sc_shade = proc->op_sc_shade;
  state->orig_big_sc_shade = proc->op_SC_shade;
  state->orig_gs_bm = proc->op_gs_BM;
  state->orig_gs_smask = proc->op_gs_SMask;
  proc->op_sc_pattern = wrap_sc_pattern;
  proc->op_SC_pattern = wrap_big_sc_pattern;
  proc->op_sc_shade = wrap_sc_shade;
  proc->op_SC_shade = wrap_big_sc_shade;
  proc->op_gs_BM = wrap_gs_bm;
  proc->op_gs_SMask = wrap_gs_smask;
}

void note_render_mode(CaptureState& state, int render) noexcept {
  if (render != 0 && render != 3)  // only filled or invisible text never uses its box
    mark_exact(state);
}

fz_font* rough_boxes_font(const CaptureState& state) noexcept {
  fz_font* font = state.followed.shown_font;
  if (state.exact_text_boxes || font == nullptr || font->ft_face == nullptr ||
      font->use_glyph_bbox == 0 || font->t3procs != nullptr)
    return nullptr;
  const auto face = static_cast<FT_Face>(font->ft_face);
  if (face->stream == nullptr || !is_builtin_font_program(face->stream->base, face->stream->size))
    return nullptr;
  return font;
}

void show_with_rough_boxes(fz_context* ctx, fz_font* font, void (*show)(void*), void* arg) {
  if (font == nullptr) {
    show(arg);
    return;
  }
  font->use_glyph_bbox = 0;
  fz_try(ctx) {
    show(arg);
  }
  fz_always(ctx) {
    font->use_glyph_bbox = 1;
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
}

}  // namespace kivo::formats::pdf::engine::detail
