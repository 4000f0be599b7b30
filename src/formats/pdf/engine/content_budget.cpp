// The page content's budget, kept by the run processor's handlers: strings are shown in pieces and
// only as far as the budget of characters allows, every operator is counted against the budget of
// operators, and while a failed page is read again an operator failing on an image the library
// cannot read is skipped.
#include "formats/pdf/engine/content_budget.hpp"

#include "formats/pdf/engine/text_boxes.hpp"

#include <algorithm>
#include <cstring>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Stops the run: flushes the text the processor has buffered to the device, so the page keeps
// what was shown before the budget ran out, then aborts. `shown` bytes are counted after the flush.
void stop_over_budget(fz_context* ctx, pdf_processor* proc, CaptureState& state,
                      std::size_t shown) {
  state.orig_et(ctx, proc);
  state.shown += shown;
  state.over_budget = true;
  fz_throw(ctx, FZ_ERROR_ABORT, "page content budget exceeded");
}

// Bytes of strings the page may still show.
std::size_t shown_allowance(const CaptureState& state) noexcept {
  const std::size_t used = items_used(state);
  return used < kMaxPageItems ? kMaxPageItems - used : 0;
}

// Strings longer than this are shown in pieces, the buffered text flushed to the device after
// each: the library grows a text object a fixed number of glyphs at a time, so one text object of
// millions of glyphs costs time quadratic in its length wherever a reallocation copies.
constexpr std::size_t kShowPiece = 4096;

// Shows `len` bytes: the first piece through `first` (Tj, ' or ", which may move to the next line
// and set spacing), the rest through Tj.
void show_in_pieces(fz_context* ctx, pdf_processor* proc, CaptureState& state, char* str,
                    size_t len, ShowOp first, float aw, float ac, bool spaced) {
  const std::size_t head = std::min(len, kShowPiece);
  if (spaced)
    state.orig_dquote(ctx, proc, aw, ac, str, head);
  else
    first(ctx, proc, str, head);
  note_shown_codes(state, str, head);
  for (std::size_t from = head; from < len; from += kShowPiece) {
    state.orig_et(ctx, proc);
    const std::size_t piece = std::min(kShowPiece, len - from);
    state.orig_tj(ctx, proc, str + from, piece);
    note_shown_codes(state, str + from, piece);
  }
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
}

// Shows at most the bytes the budget allows: the library lays out every glyph of a string before
// the device sees any, so a string of millions of characters is cut before it reaches the library.
void show_counted_now(fz_context* ctx, pdf_processor* proc, char* str, size_t len, ShowOp first,
                      float aw, float ac, bool spaced) {
  CaptureState& state = *tls_capture;
  const std::size_t allowed = std::min(len, shown_allowance(state));
  if (allowed == len) {
    state.shown += len;
    show_in_pieces(ctx, proc, state, str, len, first, aw, ac, spaced);
    return;
  }
  if (allowed > 0)
    show_in_pieces(ctx, proc, state, str, allowed, first, aw, ac, spaced);
  stop_over_budget(ctx, proc, state, allowed);
}

// A string to show, for show_with_rough_boxes. Plain.
struct CountedShow {
  fz_context* ctx;
  pdf_processor* proc;
  char* str;
  size_t len;
  ShowOp first;
  float aw;
  float ac;
  bool spaced;
};

void run_counted_show(void* arg) {
  const CountedShow& show = *static_cast<const CountedShow*>(arg);
  show_counted_now(show.ctx, show.proc, show.str, show.len, show.first, show.aw, show.ac,
                   show.spaced);
}

void show_counted(fz_context* ctx, pdf_processor* proc, char* str, size_t len, ShowOp first,
                  float aw, float ac, bool spaced) {
  CountedShow show{ctx, proc, str, len, first, aw, ac, spaced};
  show_with_rough_boxes(ctx, rough_boxes_font(*tls_capture), run_counted_show, &show);
}

// A TJ array to show, for show_with_rough_boxes. Plain.
struct ArrayShow {
  fz_context* ctx;
  pdf_processor* proc;
  pdf_obj* array;
};

void run_array_show(void* arg) {
  const ArrayShow& show = *static_cast<const ArrayShow*>(arg);
  tls_capture->orig_tj_array(show.ctx, show.proc, show.array);
}

void wrap_tj(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
  show_counted(ctx, proc, str, len, tls_capture->orig_tj, 0.0F, 0.0F, false);
}

void wrap_squote(fz_context* ctx, pdf_processor* proc, char* str, size_t len) {
  show_counted(ctx, proc, str, len, tls_capture->orig_squote, 0.0F, 0.0F, false);
}

void wrap_dquote(fz_context* ctx, pdf_processor* proc, float aw, float ac, char* str, size_t len) {
  show_counted(ctx, proc, str, len, nullptr, aw, ac, true);
}

// A TJ array is shown whole or not at all.
void wrap_tj_array(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
  CaptureState& state = *tls_capture;
  std::size_t bytes = 0;
  const int len = pdf_array_len(ctx, array);
  for (int idx = 0; idx < len; ++idx) {
    pdf_obj* item = pdf_array_get(ctx, array, idx);
    if (pdf_is_string(ctx, item))
      bytes += pdf_to_str_len(ctx, item);
  }
  if (bytes > shown_allowance(state))
    stop_over_budget(ctx, proc, state, 0);
  state.shown += bytes;
  ArrayShow show{ctx, proc, array};
  show_with_rough_boxes(ctx, rough_boxes_font(state), run_array_show, &show);
  if (state.followed.coded_widths == nullptr)
    return;
  for (int idx = 0; idx < len; ++idx) {
    pdf_obj* item = pdf_array_get(ctx, array, idx);
    if (pdf_is_string(ctx, item))
      note_shown_codes(state, pdf_to_str_buf(ctx, item), pdf_to_str_len(ctx, item));
  }
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
}

// Whether the library's error is about an image it cannot read (wider or higher than it decodes).
bool unreadable_image(const char* message) noexcept {
  return message != nullptr && (std::strstr(message, "image is too wide") != nullptr ||
                                std::strstr(message, "image is too high") != nullptr);
}

// Where an operator that may be skipped starts: how deep the device's clips and masks and the
// saved graphics states stand. Plain.
struct SkipPoint {
  int device_depth = 0;
  int mask_depth = 0;
  std::size_t saved_states = 0;
};

SkipPoint skip_point(const CaptureState& state) noexcept {
  return SkipPoint{state.device != nullptr ? state.device->container_len : 0, state.mask_depth,
                   state.saved_followed.size()};
}

// After a skipped operator: closes what it left open (the clip of a pattern's fill, a mask being
// drawn, the graphics states its content saved) and drops the current soft mask, whose group
// would otherwise fail again at every later drawing. What is drawn under a mask is captured all
// the same, so dropping it loses nothing. May throw (MuPDF).
void return_to(fz_context* ctx, pdf_processor* proc, CaptureState& state, SkipPoint point) {
  if (state.device != nullptr && state.device->container_len > point.device_depth)
    state.device->container_len = point.device_depth;
  state.mask_depth = std::min(state.mask_depth, point.mask_depth);
  for (std::size_t left = state.saved_followed.size(); left > point.saved_states; --left)
    state.counted.op_Q(ctx, proc);
  if (state.counted.op_gs_SMask != nullptr)
    state.counted.op_gs_SMask(ctx, proc, nullptr, nullptr, nullptr, 0);
}

// Operator counting: every handler of the processor is put behind one that counts the operator
// against the page's budget and stops the run once it is spent (operators that draw nothing reach
// no other check).
template <auto Field, typename... Args>
void counted_op(fz_context* ctx, pdf_processor* proc, Args... args) {
  CaptureState* state = tls_capture;
  if (++state->operators > kMaxPageOperators || state->over_budget) {
    state->over_budget = true;
    fz_throw(ctx, FZ_ERROR_ABORT, "page content budget exceeded");
  }
  if (!state->repair_forms || state->skipping) {
    (state->counted.*Field)(ctx, proc, args...);
    return;
  }
  // While a failed page is read again, an operator that fails on an image the library cannot read
  // is skipped and the page goes on: a fill with a tiling pattern, a soft mask or a form whose
  // content holds one (a pattern's or a mask's content, or a form's too large to copy, is run by
  // the library itself, not from a copy without it). Any other failure still ends the page. Only
  // the outermost operator is guarded (one of the page's own content), so that nesting costs the
  // library no more of its error frames than one.
  const SkipPoint point = skip_point(*state);
  state->skipping = true;
  fz_try(ctx) {
    (state->counted.*Field)(ctx, proc, args...);
  }
  fz_always(ctx) {
    state->skipping = false;
  }
  fz_catch(ctx) {
    if (state->failed || state->over_budget || fz_caught(ctx) == FZ_ERROR_ABORT ||
        !unreadable_image(fz_caught_message(ctx))) {
      fz_rethrow(ctx);
    }
    ++state->images_skipped;
    return_to(ctx, proc, *state, point);
  }
}

template <auto Field, typename... Args>
constexpr auto counted_for(void (*)(fz_context*, pdf_processor*, Args...)) {
  return &counted_op<Field, Args...>;
}

template <auto... Fields>
void count_operators(pdf_processor* proc, CaptureState* state) {
  state->counted = *proc;
  ((proc->*Fields = proc->*Fields != nullptr ? counted_for<Fields>(proc->*Fields) : nullptr), ...);
}

}  // namespace

void install_counted_shows(pdf_processor* proc, CaptureState* state) {
  state->orig_tj = proc->op_Tj;
  state->orig_tj_array = proc->op_TJ;
  state->orig_squote = proc->op_squote;
  state->orig_dquote = proc->op_dquote;
  proc->op_Tj = wrap_tj;
  proc->op_TJ = wrap_tj_array;
  proc->op_squote = wrap_squote;
  proc->op_dquote = wrap_dquote;
}

void install_counting(pdf_processor* proc, CaptureState* state) {
  using P = pdf_processor;
  count_operators<
      &P::op_w, &P::op_j, &P::op_J, &P::op_M, &P::op_d, &P::op_ri, &P::op_i, &P::op_gs_begin,
      &P::op_gs_BM, &P::op_gs_ca, &P::op_gs_CA, &P::op_gs_SMask, &P::op_gs_end, &P::op_q, &P::op_Q,
      &P::op_cm, &P::op_m, &P::op_l, &P::op_c, &P::op_v, &P::op_y, &P::op_h, &P::op_re, &P::op_S,
      &P::op_s, &P::op_F, &P::op_f, &P::op_fstar, &P::op_B, &P::op_Bstar, &P::op_b, &P::op_bstar,
      &P::op_n, &P::op_W, &P::op_Wstar, &P::op_BT, &P::op_ET, &P::op_Tc, &P::op_Tw, &P::op_Tz,
      &P::op_TL, &P::op_Tf, &P::op_Tr, &P::op_Ts, &P::op_Td, &P::op_TD, &P::op_Tm, &P::op_Tstar,
      &P::op_TJ, &P::op_Tj, &P::op_squote, &P::op_dquote, &P::op_CS, &P::op_cs, &P::op_SC_pattern,
      &P::op_sc_pattern, &P::op_SC_shade, &P::op_sc_shade, &P::op_SC_color, &P::op_sc_color,
      &P::op_G, &P::op_g, &P::op_RG, &P::op_rg, &P::op_K, &P::op_k, &P::op_BI, &P::op_sh,
      &P::op_Do_image, &P::op_Do_form, &P::op_MP, &P::op_DP, &P::op_BMC, &P::op_BDC, &P::op_EMC,
      &P::op_BX, &P::op_EX, &P::op_gs_OP, &P::op_gs_op, &P::op_gs_OPM, &P::op_gs_UseBlackPtComp>(
      proc, state);
}

}  // namespace kivo::formats::pdf::engine::detail
