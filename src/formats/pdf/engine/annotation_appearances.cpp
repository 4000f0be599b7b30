// Annotation appearances as page content: the text a viewer shows in a filled form field, a
// free-text note or a stamp is part of the page, where it shows (capture_state.hpp). Every
// function holding fz_try here has only plain locals.
#include <algorithm>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/free_text.hpp"

namespace kivo::formats::pdf::engine::detail {

bool annotation_drawn(fz_context* ctx, pdf_document* doc, pdf_obj* annot) {
  if (!pdf_is_dict(ctx, annot))
    return false;
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Popup)))
    return false;
  const int flags = pdf_dict_get_int(ctx, annot, PDF_NAME(F));
  if ((flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_NO_VIEW)) != 0)
    return false;
  pdf_obj* optional_content = pdf_dict_get(ctx, annot, PDF_NAME(OC));
  return optional_content == nullptr ||
         pdf_is_ocg_hidden(ctx, doc, nullptr, "View", optional_content) == 0;
}

pdf_obj* normal_appearance(fz_context* ctx, pdf_obj* annot) {
  pdf_obj* normal = pdf_dict_get(ctx, pdf_dict_get(ctx, annot, PDF_NAME(AP)), PDF_NAME(N));
  if (pdf_is_stream(ctx, normal))
    return normal;
  if (!pdf_is_dict(ctx, normal))
    return nullptr;
  pdf_obj* state = pdf_dict_get(ctx, annot, PDF_NAME(AS));
  pdf_obj* chosen = pdf_is_name(ctx, state) ? pdf_dict_get(ctx, normal, state) : nullptr;
  return pdf_is_stream(ctx, chosen) ? chosen : nullptr;
}

namespace {

// Maps the appearance's box (its /BBox under its /Matrix) onto the annotation's /Rect, as a viewer
// places it. May throw.
fz_matrix placement(fz_context* ctx, pdf_obj* annot, pdf_obj* appearance) {
  const fz_rect rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
  const fz_rect box =
      fz_transform_rect(pdf_xobject_bbox(ctx, appearance), pdf_xobject_matrix(ctx, appearance));
  const float scale_x = box.x1 == box.x0 ? 0.0F : (rect.x1 - rect.x0) / (box.x1 - box.x0);
  const float scale_y = box.y1 == box.y0 ? 0.0F : (rect.y1 - rect.y0) / (box.y1 - box.y0);
  return fz_pre_scale(fz_translate(rect.x0 - box.x0 * scale_x, rect.y0 - box.y0 * scale_y), scale_x,
                      scale_y);
}

// Whether the appearance is one of the page's fields drawn afresh.
bool redrawn(fz_context* ctx, pdf_obj* appearance, const CaptureState& state) {
  if (state.redrawn.empty() || !pdf_is_indirect(ctx, appearance))
    return false;
  return std::binary_search(state.redrawn.begin(), state.redrawn.end(),
                            pdf_to_num(ctx, appearance));
}

// Shim: closes a processor, whatever it raises (it pops the clips its graphics states hold).
void close_quietly(fz_context* ctx, pdf_processor* proc) noexcept {
  fz_try(ctx) {
    pdf_close_processor(ctx, proc);
  }
  fz_catch(ctx) {}
}

// The key the characters of free-text notes without an appearance are registered under: no font
// of the library has its address.
constexpr char kFreeTextFontKey = 0;

// Adds the characters a viewer shows for a free-text annotation without an appearance: its
// contents laid out in its box (free_text.hpp). Failures set state.failed.
void show_free_text(CaptureState& state, const char* contents, const char* appearance, fz_rect rect,
                    int quadding) noexcept {
  if (contents == nullptr || *contents == '\0' || fz_is_empty_rect(rect))
    return;
  try {
    FreeTextFrame frame;
    frame.rect = Box{rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0};
    frame.font_size =
        default_appearance_size(appearance != nullptr ? appearance : "", frame.font_size);
    frame.quadding = quadding;
    std::vector<TextChar> chars = lay_out_free_text(contents, frame);
    if (chars.empty())
      return;
    const auto* key = reinterpret_cast<const fz_font*>(&kFreeTextFontKey);
    register_font(state, key, "Helvetica", 400, false, false, false);
    const std::uint32_t font = state.font_index.at(key);
    for (TextChar& ch : chars) {
      if (state.visible && centre_outside(ch.box, *state.visible))
        continue;
      if (budget_spent(state))
        return;
      ch.font = font;
      state.out->chars.push_back(ch);
    }
  } catch (...) {
    state.failed = true;
  }
}

// Whether the annotation is a free-text note a viewer shows from its contents: one without an
// appearance of its own. May throw.
bool shows_contents(fz_context* ctx, pdf_document* doc, pdf_obj* annot) {
  return pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(FreeText)) &&
         annotation_drawn(ctx, doc, annot) && normal_appearance(ctx, annot) == nullptr;
}

// Shim: runs one annotation's appearance through a processor of its own, so that nothing one
// appearance leaves in the graphics state reaches the next. A broken annotation or appearance is
// skipped; a spent budget or a C++ failure is raised again.
void run_annotation(fz_context* ctx, pdf_document* doc, pdf_obj* annot, pdf_obj* resources,
                    fz_device* dev, fz_default_colorspaces* colorspaces, CaptureState* state) {
  pdf_processor* proc = nullptr;
  fz_var(proc);
  fz_try(ctx) {
    pdf_obj* appearance =
        annotation_drawn(ctx, doc, annot) ? normal_appearance(ctx, annot) : nullptr;
    if (appearance != nullptr) {
      state->in_redrawn = redrawn(ctx, appearance, *state);
      const fz_matrix at = placement(ctx, annot, appearance);
      proc = new_capture_processor(ctx, doc, dev, colorspaces, state);
      proc->op_q(ctx, proc);
      proc->op_cm(ctx, proc, at.a, at.b, at.c, at.d, at.e, at.f);
      proc->op_Do_form(ctx, proc, nullptr, appearance, resources);
      proc->op_Q(ctx, proc);
    } else if (shows_contents(ctx, doc, annot)) {
      show_free_text(*state, pdf_dict_get_text_string(ctx, annot, PDF_NAME(Contents)),
                     pdf_dict_get_text_string(ctx, annot, PDF_NAME(DA)),
                     pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect)),
                     pdf_dict_get_int(ctx, annot, PDF_NAME(Q)));
      if (state->over_budget)
        fz_throw(ctx, FZ_ERROR_ABORT, "page content budget exceeded");
      if (state->failed)
        fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
    }
  }
  fz_always(ctx) {
    if (proc != nullptr)
      close_quietly(ctx, proc);
    pdf_drop_processor(ctx, proc);
    state->in_redrawn = false;
  }
  fz_catch(ctx) {
    if (state->over_budget || state->failed)
      fz_rethrow(ctx);
  }
}

}  // namespace

void run_annotation_appearances(fz_context* ctx, pdf_document* doc, pdf_obj* page,
                                pdf_obj* resources, fz_device* dev,
                                fz_default_colorspaces* colorspaces, CaptureState* state) {
  pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  const int count = pdf_array_len(ctx, annots);
  if (count <= 0)
    return;
  // Appearances add text only: a page's drawings and images are its content's (a highlight's
  // box or a field's border is no ruling of the page).
  state->options.paths = false;
  state->options.images = false;
  state->take_covers = false;
  // Marked content left open by the page content does not reach its annotations.
  state->marked_stack.clear();
  state->marked_past_depth = 0;
  state->marked_dirty = true;
  for (int idx = 0; idx < count; ++idx)
    run_annotation(ctx, doc, pdf_array_get(ctx, annots, idx), resources, dev, colorspaces, state);
}

}  // namespace kivo::formats::pdf::engine::detail
