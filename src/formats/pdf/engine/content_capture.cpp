// One pass over a page's content with the library's run processor, whose marked-content, font
// and form handlers are wrapped:
// - BDC/BMC/EMC first flush the text the processor has buffered (its ET handler only flushes),
//   so glyphs shown before the marked-content change are tagged with the old context even when
//   BDC/EMC sit inside one BT...ET; then they update our marked-content stack, and note the
//   characters captured inside marked content with /ActualText (actual_text_capture.cpp).
// - Tf records the font's /BaseFont, weight and style from the resources in scope.
// - Do (form) keeps the resources in scope for Tf and closes marked content left open inside.
// - Every operator counts against the page's budget, and strings are shown only as far as it
//   allows (content_budget.cpp).
// The processor runs with the identity matrix, so the device receives user-space coordinates.
// The annotations' appearances follow, each through a processor of its own
// (annotation_appearances.cpp). A page whose run fails on an element the library cannot read, or
// whose content holds stray array openers, is read again without them (page_reread.cpp).
#include "formats/pdf/engine/content_capture.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/content_budget.hpp"
#include "formats/pdf/engine/enclosed_letters.hpp"
#include "formats/pdf/engine/page_reread.hpp"
#include "formats/pdf/engine/text_boxes.hpp"
#include "formats/pdf/engine/text_string.hpp"

namespace kivo::formats::pdf::engine::detail {

// Set by CaptureScope for the length of one capture, so nested use cannot leak.
constinit thread_local CaptureState* tls_capture = nullptr;

namespace {

// Form XObjects nested deeper than this are not run (real files nest a handful; the library's
// stack of error frames, 256 deep, holds some six a level).
constexpr std::size_t kMaxFormDepth = 32;

class CaptureScope {
 public:
  explicit CaptureScope(CaptureState* state) : saved_(tls_capture) { tls_capture = state; }
  ~CaptureScope() { tls_capture = saved_; }
  CaptureScope(const CaptureScope&) = delete;
  CaptureScope& operator=(const CaptureScope&) = delete;

 private:
  CaptureState* saved_;
};

void push_frame(CaptureState& state, const char* tag, pdf_obj* mcid_obj, const char* actual,
                std::size_t actual_len, bool has_actual, const char* type, const char* subtype,
                fz_context* ctx) noexcept {
  // MCIDs are non-negative integers; anything else does not identify marked content.
  const bool has_mcid = mcid_obj != nullptr && pdf_is_int(ctx, mcid_obj) != 0;
  const std::int64_t mcid = has_mcid ? pdf_to_int64(ctx, mcid_obj) : -1;
  if (state.marked_stack.size() >= kMaxMarkedDepth) {
    ++state.marked_past_depth;
    state.marked_too_deep = true;
    return;
  }
  try {
    MarkedFrame frame;
    frame.tag = tag != nullptr ? tag : "";
    if (mcid >= 0 && mcid <= 0xFFFFFFFFLL)
      frame.mcid = static_cast<std::uint32_t>(mcid);
    frame.artifact = is_artifact_tag(frame.tag);
    if (frame.artifact) {
      frame.artifact_type = type != nullptr ? type : "";
      frame.artifact_subtype = subtype != nullptr ? subtype : "";
    }
    if (has_actual && take_actual_text_bytes(state, actual_len))
      frame.actual_text = decode_text_string(std::string_view(actual, actual_len));
    state.marked_stack.push_back(std::move(frame));
  } catch (...) {
    state.failed = true;
  }
  state.marked_dirty = true;
  open_actual_text(state);
}

void wrap_bdc(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw,
              pdf_obj* cooked) {
  CaptureState& state = *tls_capture;
  state.orig_et(ctx, proc);
  pdf_obj* actual = pdf_dict_get(ctx, cooked, PDF_NAME(ActualText));
  const bool has_actual = pdf_is_string(ctx, actual) != 0;
  pdf_obj* type = pdf_dict_get(ctx, cooked, PDF_NAME(Type));
  pdf_obj* subtype = pdf_dict_get(ctx, cooked, PDF_NAME(Subtype));
  push_frame(state, tag, pdf_dict_get(ctx, cooked, PDF_NAME(MCID)),
             has_actual ? pdf_to_str_buf(ctx, actual) : nullptr,
             has_actual ? pdf_to_str_len(ctx, actual) : 0, has_actual,
             pdf_is_name(ctx, type) ? pdf_to_name(ctx, type) : nullptr,
             pdf_is_name(ctx, subtype) ? pdf_to_name(ctx, subtype) : nullptr, ctx);
  // Marked content with an identifier is listed even when nothing is drawn in it (a figure tag
  // around nothing): the structure tree's reference to it is then known to point at no text.
  if (!state.failed && !state.marked_stack.empty() && state.marked_stack.back().mcid)
    current_marked_content(state);
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
  state.orig_bdc(ctx, proc, tag, raw, cooked);
}

void wrap_bmc(fz_context* ctx, pdf_processor* proc, const char* tag) {
  CaptureState& state = *tls_capture;
  state.orig_et(ctx, proc);
  push_frame(state, tag, nullptr, nullptr, 0, false, nullptr, nullptr, ctx);
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
  state.orig_bmc(ctx, proc, tag);
}

void wrap_emc(fz_context* ctx, pdf_processor* proc) {
  CaptureState& state = *tls_capture;
  state.orig_et(ctx, proc);
  if (state.marked_past_depth > 0) {
    --state.marked_past_depth;
  } else if (!state.marked_stack.empty()) {
    close_actual_text(state);
    state.marked_stack.pop_back();
  }
  state.marked_dirty = true;
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
  state.orig_emc(ctx, proc);
}

void wrap_tr(fz_context* ctx, pdf_processor* proc, int render) {
  CaptureState& state = *tls_capture;
  state.followed.render_mode = render;
  note_render_mode(state, render);
  state.orig_tr(ctx, proc, render);
}

void wrap_q(fz_context* ctx, pdf_processor* proc) {
  CaptureState& state = *tls_capture;
  try {
    state.saved_followed.push_back(state.followed);
  } catch (...) {
    state.failed = true;
  }
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
  state.orig_q(ctx, proc);
}

// A Q without its q (in its content stream) restores nothing, as in the interpreter.
void wrap_big_q(fz_context* ctx, pdf_processor* proc) {
  CaptureState& state = *tls_capture;
  if (state.saved_followed.size() > state.saved_followed_floor) {
    state.followed = state.saved_followed.back();
    state.saved_followed.pop_back();
  }
  state.orig_big_q(ctx, proc);
}

// The font dictionary's /FontDescriptor; for a composite font, its descendant's.
pdf_obj* font_descriptor(fz_context* ctx, pdf_obj* font_dict) {
  pdf_obj* descriptor = pdf_dict_get(ctx, font_dict, PDF_NAME(FontDescriptor));
  if (descriptor != nullptr)
    return descriptor;
  pdf_obj* descendant =
      pdf_array_get(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(DescendantFonts)), 0);
  return pdf_dict_get(ctx, descendant, PDF_NAME(FontDescriptor));
}

// The width the font dictionary gives the code or CID 32 where it reads U+0020 (a space), in ems;
// 0 where it reads otherwise or the width is none a space has. Horizontal writing only.
float space_width_of(fz_context* ctx, pdf_font_desc* font) {
  constexpr int kSpace = 32;
  if (font->wmode != 0 || font->font == nullptr || font->font->t3procs != nullptr)
    return 0.0F;
  // Either table may tell it (the glyph-name reading of a simple font adds a ToUnicode map of the
  // codes it reads, which leaves the encoding's out).
  const bool space =
      (font->to_unicode != nullptr && pdf_lookup_cmap(font->to_unicode, kSpace) == kSpace) ||
      (font->cid_to_ucs != nullptr && font->cid_to_ucs_len > kSpace &&
       font->cid_to_ucs[kSpace] == kSpace);
  if (!space)
    return 0.0F;
  const int width = pdf_lookup_hmtx(ctx, font, kSpace).w;
  return width > 0 && width < 1000 ? static_cast<float>(width) / 1000.0F : 0.0F;
}

// What Tf reads of a font the first time the page sets it under a name: its names, weight and
// style; `font_dict` is set to its dictionary. Sets state.failed on failure.
SetFonts::Entry read_set_font(fz_context* ctx, CaptureState& state, pdf_obj* resources,
                              const char* name, pdf_font_desc* font, pdf_obj*& font_dict) {
  font_dict = pdf_dict_gets(ctx, pdf_dict_get(ctx, resources, PDF_NAME(Font)), name);
  pdf_obj* base = pdf_dict_get(ctx, font_dict, PDF_NAME(BaseFont));
  pdf_obj* weight_obj = pdf_dict_gets(ctx, font_descriptor(ctx, font_dict), "FontWeight");
  const float declared = pdf_is_number(ctx, weight_obj) ? pdf_to_real(ctx, weight_obj) : 0.0F;
  const bool program_bold = fz_font_is_bold(ctx, font->font) != 0;
  const bool force_bold = (font->flags & PDF_FD_FORCE_BOLD) != 0;
  SetFonts::Entry entry;
  entry.font = font;
  entry.resources = resources;
  entry.weight = program_bold || force_bold ? 700 : 400;
  if (declared >= 100.0F && declared <= 1000.0F)
    entry.weight = static_cast<std::uint16_t>(declared);
  entry.bold = entry.weight >= 600 || force_bold || program_bold;
  entry.italic = (font->flags & PDF_FD_ITALIC) != 0 || fz_font_is_italic(ctx, font->font) != 0;
  entry.monospaced =
      (font->flags & PDF_FD_FIXED_PITCH) != 0 || fz_font_is_monospaced(ctx, font->font) != 0;
  const char* font_name =
      pdf_is_name(ctx, base) ? pdf_to_name(ctx, base) : fz_font_name(ctx, font->font);
  try {
    entry.resource_name = name != nullptr ? name : "";
    entry.font_name = font_name != nullptr ? font_name : "";
  } catch (...) {
    state.failed = true;
  }
  return entry;
}

// The steps Tf takes on a font the first time the page sets it under a name, after registering
// it: its characters and advances mended (each step is done once per font, and finds it done
// when the font comes again under another name). Stops at a failure, which sets state.failed.
void mend_set_font(fz_context* ctx, CaptureState& state, pdf_font_desc* font, pdf_obj* font_dict,
                   SetFonts::Entry& entry) {
  if (!state.failed)
    repair_cid_unicode(ctx, state.doc, font, font_dict);
  if (!state.failed)
    add_glyph_name_unicode(ctx, font, font_dict);
  if (!state.failed)
    recover_unicode(ctx, state, font, font_dict);
  if (!state.failed)
    record_vertical_shifts(ctx, state, font);
  if (!state.failed)
    entry.code_widths = record_code_widths(ctx, state, font, font_dict);
}

// Records the font Tf set: its names, weight and style, and mends its characters and advances,
// the first time the page sets it under a name; set again, it is registered from what was read
// then. Failures set state.failed.
void take_set_font(fz_context* ctx, CaptureState& state, const char* name, pdf_font_desc* font) {
  pdf_obj* resources =
      state.resource_stack.empty() ? state.page_resources : state.resource_stack.back();
  const SetFonts::Entry* set = state.set_fonts.find(font, resources, name);
  SetFonts::Entry read;
  pdf_obj* font_dict = nullptr;
  if (set == nullptr) {
    read = read_set_font(ctx, state, resources, name, font, font_dict);
    set = &read;
  }
  // A font met before keeps the space width noted of it.
  const auto known = state.font_index.find(font->font);
  const bool noted = known != state.font_index.end() &&
                     state.out->fonts[known->second].space_width > 0.0F;
  if (!state.failed) {
    register_font(state, font->font, set->font_name.c_str(), set->weight, set->bold, set->italic,
                  set->monospaced, noted ? 0.0F : space_width_of(ctx, font));
  }
  if (set == &read) {
    mend_set_font(ctx, state, font, font_dict, read);
    if (!state.failed && name != nullptr) {
      try {
        state.set_fonts.add(ctx, std::move(read));
        set = state.set_fonts.find(font, resources, name);
      } catch (...) {
        state.failed = true;
      }
    }
  }
  if (!state.failed && set->code_widths != nullptr && !set->code_widths->empty()) {
    state.followed.coded_font = font->font;
    state.followed.coded_widths = set->code_widths;
  }
}

void wrap_tf(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font,
             float size) {
  CaptureState& state = *tls_capture;
  state.orig_tf(ctx, proc, name, font, size);
  state.followed.coded_font = nullptr;
  state.followed.coded_widths = nullptr;
  state.followed.shown_font = font != nullptr ? font->font : nullptr;
  if (font == nullptr || font->font == nullptr)
    return;
  take_set_font(ctx, state, name, font);
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
}

void push_resources(CaptureState& state, pdf_obj* resources) noexcept {
  try {
    state.resource_stack.push_back(resources);
  } catch (...) {
    state.failed = true;
  }
}

// Shim: pops what it pushed even when the form fails, since the interpreter may catch the error
// and continue with the next operator.
void wrap_do_form(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form,
                  pdf_obj* page_resources) {
  CaptureState* state = tls_capture;
  // Past the deepest nesting the form is left out and the page goes on (told by the capture).
  if (state->resource_stack.size() >= kMaxFormDepth) {
    ++state->forms_too_deep;
    return;
  }
  ++state->forms_run;
  if (budget_spent(*state))
    fz_throw(ctx, FZ_ERROR_ABORT, "page content budget exceeded");
  pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
  pdf_obj* copy = repaired_form(ctx, *state, form);
  push_resources(*state, resources != nullptr ? resources : page_resources);
  if (state->failed) {
    pdf_drop_obj(ctx, copy);
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
  }
  const std::size_t marked_depth = state->marked_stack.size();
  const std::size_t marked_past_depth = state->marked_past_depth;
  // The form runs in a graphics state of its own, whatever its q and Q.
  const FollowedState followed = state->followed;
  const std::size_t saved = state->saved_followed.size();
  const std::size_t floor = std::exchange(state->saved_followed_floor, saved);
  // Graphics states the form's content saved and left saved when it failed: the library does not
  // restore them, and they are restored here, so that the page's content after the form (read on
  // when a failed page is read again) is drawn in its own state.
  std::size_t left_saved = 0;
  fz_var(left_saved);
  fz_try(ctx) {
    state->orig_do_form(ctx, proc, name, copy != nullptr ? copy : form, page_resources);
  }
  fz_always(ctx) {
    left_saved = state->saved_followed.size() - saved;
    pdf_drop_obj(ctx, copy);
    state->resource_stack.pop_back();
    state->followed = followed;
    state->saved_followed.resize(saved);
    state->saved_followed_floor = floor;
    if (state->marked_stack.size() > marked_depth) {  // marked content cannot span a form's end
      end_actual_text_at(*state, marked_depth);
      state->marked_stack.resize(marked_depth);
      state->marked_dirty = true;
    }
    state->marked_past_depth = marked_past_depth;
  }
  fz_catch(ctx) {
    if (state->repair_forms) {
      for (; left_saved > 0; --left_saved)
        state->orig_big_q(ctx, proc);
    }
    fz_rethrow(ctx);
  }
}

void install_wrappers(pdf_processor* proc, CaptureState* state) {
  state->orig_bdc = proc->op_BDC;
  state->orig_bmc = proc->op_BMC;
  state->orig_emc = proc->op_EMC;
  state->orig_et = proc->op_ET;
  state->orig_tf = proc->op_Tf;
  state->orig_tr = proc->op_Tr;
  state->orig_do_form = proc->op_Do_form;
  state->orig_q = proc->op_q;
  state->orig_big_q = proc->op_Q;
  proc->op_BDC = wrap_bdc;
  proc->op_BMC = wrap_bmc;
  proc->op_EMC = wrap_emc;
  proc->op_Tf = wrap_tf;
  proc->op_Tr = wrap_tr;
  proc->op_Do_form = wrap_do_form;
  proc->op_q = wrap_q;
  proc->op_Q = wrap_big_q;
  install_counted_shows(proc, state);
  install_text_box_watch(proc, state);
  // The capture device keeps nothing of a shading painted by `sh`: with no handler the library
  // does not load it (loading samples its functions, a good part of a page drawn with gradients).
  proc->op_sh = nullptr;
  install_counting(proc, state);
  // Without images the library need not load them: loading decodes some (JPEG 2000) in full, and
  // one it cannot load would otherwise end the page's text too.
  if (!state->options.images)
    proc->op_Do_image = nullptr;
}

pdf_processor* new_run_processor(fz_context* ctx, pdf_document* doc, fz_device* dev,
                                 fz_default_colorspaces* colorspaces) {
#if FZ_VERSION_MAJOR > 1 || (FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR >= 24)
  return pdf_new_run_processor(ctx, doc, dev, fz_identity, -1, "View", nullptr, colorspaces,
                               nullptr, nullptr, nullptr);
#elif FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR >= 23
  return pdf_new_run_processor(ctx, doc, dev, fz_identity, -1, "View", nullptr, colorspaces,
                               nullptr);
#elif FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 22
  (void)doc;
  return pdf_new_run_processor(ctx, dev, fz_identity, -1, "View", nullptr, colorspaces, nullptr);
#else
  (void)doc;
  return pdf_new_run_processor(ctx, dev, fz_identity, "View", nullptr, colorspaces, nullptr);
#endif
}

void process_contents(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* resources,
                      pdf_obj* contents) {
#if FZ_VERSION_MAJOR > 1 || (FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR >= 23)
  pdf_process_contents(ctx, proc, doc, resources, contents, nullptr, nullptr);
#else
  pdf_process_contents(ctx, proc, doc, resources, contents, nullptr);
#endif
}

// Notes a content stream of the page that cannot be loaded. Only plain values.
void note_lost_stream(fz_context* ctx, pdf_obj* stream, CaptureState* state) {
  if (pdf_is_stream(ctx, stream) || (!pdf_is_indirect(ctx, stream) && pdf_is_null(ctx, stream)))
    return;
  if (state->lost_stream_count < CaptureState::kLostStreamsKept) {
    const int num = pdf_to_num(ctx, stream);
    const int gen = pdf_to_gen(ctx, stream);
    state->lost_streams[state->lost_stream_count] =
        Ref{static_cast<std::uint32_t>(num > 0 ? num : 0),
            static_cast<std::uint16_t>(gen > 0 && gen <= 0xFFFF ? gen : 0)};
  }
  ++state->lost_stream_count;
}

// The page's /Contents: a stream, or an array of streams. Testing a reference loads it, which
// the run does anyway; the library reports an object it cannot load and resolves it to null.
void note_lost_streams(fz_context* ctx, pdf_obj* contents, CaptureState* state) {
  if (contents == nullptr)
    return;
  if (!pdf_is_array(ctx, contents)) {
    note_lost_stream(ctx, contents, state);
    return;
  }
  const int len = pdf_array_len(ctx, contents);
  for (int idx = 0; idx < len; ++idx)
    note_lost_stream(ctx, pdf_array_get(ctx, contents, idx), state);
}

// Shim: runs the page through the wrapped run processor, over `repaired` in place of the page's
// own content streams when given (the page's own are checked for streams that cannot be loaded
// otherwise). Only plain locals.
bool run_page_shim(fz_context* ctx, pdf_document* doc, int page_num, int owner_num,
                   CaptureState* state, ErrorText& error, const unsigned char* repaired,
                   std::size_t repaired_size) {
  pdf_obj* page = nullptr;
  pdf_obj* owner = nullptr;
  fz_device* dev = nullptr;
  pdf_processor* proc = nullptr;
  fz_default_colorspaces* base_colorspaces = nullptr;
  fz_default_colorspaces* colorspaces = nullptr;
  fz_buffer* replacement = nullptr;
  pdf_obj* first_streams = nullptr;
  bool ok = true;
  fz_var(replacement);
  fz_var(first_streams);
  fz_var(page);
  fz_var(owner);
  fz_var(dev);
  fz_var(proc);
  fz_var(base_colorspaces);
  fz_var(colorspaces);
  fz_var(ok);
  fz_try(ctx) {
    page = pdf_load_object(ctx, doc, page_num);
    owner = owner_num > 0 ? pdf_load_object(ctx, doc, owner_num) : nullptr;
    pdf_obj* resources = pdf_dict_get(ctx, owner, PDF_NAME(Resources));
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    state->page_resources = resources;
    state->doc = doc;
    dev = new_capture_device(ctx, state);
    state->device = dev;
    base_colorspaces = fz_new_default_colorspaces(ctx);
    colorspaces = pdf_update_default_colorspaces(ctx, base_colorspaces, resources);
    fz_set_default_colorspaces(ctx, dev, colorspaces);
    proc = new_capture_processor(ctx, doc, dev, colorspaces, state);
    if (repaired != nullptr) {
      replacement = fz_new_buffer_from_shared_data(ctx, repaired, repaired_size);
      pdf_process_glyph(ctx, proc, doc, resources, replacement);
    } else if (contents != nullptr) {
      note_lost_streams(ctx, contents, state);
      const int streams = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 0;
      if (streams > kMaxPageContentStreams) {
        first_streams = pdf_new_array(ctx, doc, kMaxPageContentStreams);
        for (int idx = 0; idx < kMaxPageContentStreams; ++idx)
          pdf_array_push(ctx, first_streams, pdf_array_get(ctx, contents, idx));
        state->content_streams_left_out =
            static_cast<std::size_t>(streams - kMaxPageContentStreams);
        contents = first_streams;
      }
      process_contents(ctx, proc, doc, resources, contents);
    }
    pdf_close_processor(ctx, proc);
    end_actual_text_at(*state, 0);
    run_annotation_appearances(ctx, doc, page, resources, dev, colorspaces, state);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_buffer(ctx, replacement);
    pdf_drop_obj(ctx, first_streams);
    pdf_drop_processor(ctx, proc);
    state->device = nullptr;
    fz_drop_device(ctx, dev);
    fz_drop_default_colorspaces(ctx, colorspaces);
    fz_drop_default_colorspaces(ctx, base_colorspaces);
    pdf_drop_obj(ctx, owner);
    pdf_drop_obj(ctx, page);
  }
  fz_catch(ctx) {
    // A spent budget stopped the run on purpose: the page keeps what was captured.
    if (!state->over_budget) {
      error.set(fz_caught_message(ctx));
      ok = false;
    }
  }
  return ok;
}

}  // namespace

pdf_processor* new_capture_processor(fz_context* ctx, pdf_document* doc, fz_device* dev,
                                     fz_default_colorspaces* colorspaces, CaptureState* state) {
  pdf_processor* proc = new_run_processor(ctx, doc, dev, colorspaces);
  install_wrappers(proc, state);
  return proc;
}

std::uint32_t current_marked_content(CaptureState& state) {
  if (!state.marked_dirty)
    return state.marked_current;
  state.marked_dirty = false;
  state.marked_current = kNoMarkedContent;
  if (state.marked_stack.empty())
    return kNoMarkedContent;
  try {
    MarkedContent context;
    context.tag = state.marked_stack.back().tag;
    for (auto frame = state.marked_stack.rbegin(); frame != state.marked_stack.rend(); ++frame) {
      if (!context.mcid && frame->mcid)
        context.mcid = frame->mcid;
      if (!context.actual_text && frame->actual_text)
        context.actual_text = frame->actual_text;
      if (!context.artifact && frame->artifact) {
        context.artifact = true;
        context.artifact_type = frame->artifact_type;
        context.artifact_subtype = frame->artifact_subtype;
      }
    }
    std::vector<MarkedContent>& table = state.out->marked_contents;
    if (table.empty() || !(table.back() == context))
      table.push_back(std::move(context));
    state.marked_current = static_cast<std::uint32_t>(table.size() - 1);
  } catch (...) {
    state.failed = true;
  }
  return state.marked_current;
}

void register_font(CaptureState& state, const fz_font* font, const char* name, std::uint16_t weight,
                   bool bold, bool italic, bool monospaced, float space_width) noexcept {
  try {
    FontInfo info{name != nullptr ? name : "", weight, bold, italic, monospaced, space_width};
    const auto found = state.font_index.find(font);
    if (found != state.font_index.end()) {
      FontInfo& known = state.out->fonts[found->second];
      if (known.name == info.name && known.weight == info.weight && known.italic == info.italic) {
        if (known.space_width == 0.0F)
          known.space_width = space_width;
        return;
      }
    }
    state.out->fonts.push_back(std::move(info));
    state.font_index[font] = static_cast<std::uint32_t>(state.out->fonts.size() - 1);
  } catch (...) {
    state.failed = true;
  }
}

void note_run_losses(const CaptureState& state, PageContent& out) {
  if (state.forms_too_deep > 0) {
    out.warnings.push_back("Form XObjects nested more than " + std::to_string(kMaxFormDepth) +
                           " deep: " + std::to_string(state.forms_too_deep) +
                           " not run; what they draw is missing");
  }
}

void finish_page_chars(CaptureState& state, PageContent& out) noexcept {
  try {
    drop_chars(out.chars, covered_chars(out.chars, state.covers), state.actual_runs);
  } catch (...) {
    state.failed = true;
  }
  finish_actual_text(state, out);
  try {
    compose_enclosed_letters(out.chars);
  } catch (...) {
    state.failed = true;
  }
  tell_unread_chars(state, out);
}

bool run_page_capture(Session& session, Ref page, int owner_num, CaptureState& state,
                      ErrorText& error, const unsigned char* content, std::size_t size) {
  CaptureScope scope(&state);
  const MessageScope messages(session);
  return run_page_shim(session.ctx, session.doc, static_cast<int>(page.num), owner_num, &state,
                       error, content, size);
}

namespace {

// Form field values the page did not read whole: fields past the page's limit, values cut.
void note_field_losses(const FieldRedraw& fields, PageContent& out) {
  if (fields.left_out > 0) {
    out.warnings.push_back("Form fields left as they stand: the page has " +
                           std::to_string(kMaxRedrawnFields + fields.left_out) +
                           " fields to draw afresh; the " + std::to_string(fields.left_out) +
                           " past the first " + std::to_string(kMaxRedrawnFields) +
                           " were not, so values their appearances do not show are not read");
  }
  if (fields.values_cut > 0) {
    out.warnings.push_back("Form field values cut: " + std::to_string(fields.values_cut) +
                           " field(s) drawn afresh with a part of their values only (at most " +
                           std::to_string(kMaxDrawnValueBytes) + " bytes a value and " +
                           std::to_string(kMaxDrawnPageValueBytes) + " a page; the longest value " +
                           std::to_string(fields.longest_cut_value) + " bytes)");
  }
  if (fields.undrawn_chars > 0) {
    out.warnings.push_back(
        "Form field values with characters no field font draws: " +
        std::to_string(fields.undrawn_chars) + " character(s) in " +
        std::to_string(fields.fields_with_undrawn_chars) +
        " field(s) drawn afresh (codes their encoding leaves undefined, read as U+FFFD, and "
        "characters past U+FFFF), each drawn as a placeholder");
  }
  if (fields.sizes_replaced > 0) {
    char size[32];
    std::snprintf(size, sizeof size, "%g", static_cast<double>(fields.first_size_replaced));
    out.warnings.push_back(
        "Form field font sizes no text can be drawn at: " + std::to_string(fields.sizes_replaced) +
        " field(s) drawn afresh at the automatic size in place of the size their "
        "default appearance sets (the first " +
        std::string(size) + ")");
  }
}

}  // namespace

bool capture_content(Session& session, Ref page, std::optional<Ref> resources_owner,
                     std::optional<Box> visible, const CaptureOptions& options, PageContent& out,
                     std::string& error) {
  if (page.num == 0 || page.num > 0x7FFFFFFFU) {
    error = "object number out of range: " + to_string(page);
    return false;
  }
  CaptureState state;
  state.options = options;
  state.out = &out;
  state.document_code_widths = &session.code_widths;
  state.program_unicode = &session.program_unicode;
  state.declared_cids_listed = &session.declared_cids_listed;
  state.visible = visible;
  const int owner_num = resources_owner && resources_owner->num <= 0x7FFFFFFFU
                            ? static_cast<int>(resources_owner->num)
                            : 0;
  ErrorText text;
  bool ok = false;
  FieldRedraw fields;
  {
    CaptureScope scope(&state);
    const MessageScope messages(session);
    try {
      fields = redraw_page_fields(session, static_cast<int>(page.num));
      state.redrawn = fields.appearances;
    } catch (...) {
      state.failed = true;
    }
    if (!state.failed) {
      ok = run_page_shim(session.ctx, session.doc, static_cast<int>(page.num), owner_num, &state,
                         text, nullptr, 0);
    }
  }
  try {
    out.library_messages = session.messages.reported();
    out.library_messages_left_out = session.messages.left_out;
    out.lost_stream_count = state.lost_stream_count;
    out.lost_streams.assign(
        state.lost_streams.begin(),
        state.lost_streams.begin() + static_cast<std::ptrdiff_t>(std::min(
                                         state.lost_stream_count, state.lost_streams.size())));
  } catch (...) {
    state.failed = true;
  }
  if (ok && !state.failed)
    finish_page_chars(state, out);
  const Recapture how{session, page, owner_num, visible, options, state.redrawn};
  bool recaptured = false;
  if (!ok && !state.failed && !state.over_budget) {
    // An element the library cannot read ended the page: the page is read without it. When it
    // cannot be, what the library said the first time goes with the error.
    try {
      LibraryMessages said = session.messages;
      recaptured = recapture_without_unreadable_elements(how, out);
      if (!recaptured)
        session.messages = std::move(said);
    } catch (...) {
      state.failed = true;
    }
    ok = recaptured;
  } else if (ok && !state.failed && !state.over_budget &&
             reports_unclosed_array(session.messages)) {
    recaptured = recapture_without_stray_arrays(how, out);
  }
  if (state.failed) {
    error = "out of memory while capturing page content";
    return false;
  }
  if (!ok) {
    error = text.text;
    return false;
  }
  try {
    if (state.content_streams_left_out > 0) {
      out.warnings.push_back(
          "Page content truncated: its /Contents lists " +
          std::to_string(kMaxPageContentStreams + state.content_streams_left_out) +
          " content streams; the " + std::to_string(state.content_streams_left_out) +
          " past the first " + std::to_string(kMaxPageContentStreams) + " were not read");
    }
    note_field_losses(fields, out);
    if (!recaptured)
      note_run_losses(state, out);
    if (state.over_budget) {
      out.warnings.push_back("Page content truncated: more than " + std::to_string(kMaxPageItems) +
                             " items, " + std::to_string(kMaxPageOperators) + " operators or " +
                             std::to_string(kMaxPageForms) + " Form XObjects");
    }
  } catch (...) {
    error = "out of memory while capturing page content";
    return false;
  }
  return true;
}

}  // namespace kivo::formats::pdf::engine::detail

namespace kivo::formats::pdf::engine {

bool is_artifact_tag(std::string_view tag) {
  constexpr std::string_view kArtifact = "artifact";
  if (tag.size() != kArtifact.size())
    return false;
  for (std::size_t idx = 0; idx < tag.size(); ++idx) {
    const char ch = tag[idx];
    const char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    if (lower != kArtifact[idx])
      return false;
  }
  return true;
}

}  // namespace kivo::formats::pdf::engine
