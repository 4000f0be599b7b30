// Form fields drawn afresh where a viewer would draw them rather than show the appearance stored
// in the file (capture_state.hpp). Every function holding fz_try here has only plain locals.
#include <cstring>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Bytes of a stored appearance looked through for text it shows; an appearance longer than this
// is taken to show some.
constexpr std::size_t kMaxScannedAppearance = std::size_t{1} << 16;

// Whether the document's form asks viewers to draw its fields afresh. May throw.
bool form_asks_redraw(fz_context* ctx, pdf_document* doc) {
  pdf_obj* form =
      pdf_dict_getl(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root), PDF_NAME(AcroForm), nullptr);
  return pdf_to_bool(ctx, pdf_dict_gets(ctx, form, "NeedAppearances")) != 0;
}

// Shim: whether a stored appearance shows text (a text-showing operator, or a form or image it
// draws, which may hold some). Unreadable content counts as showing none.
bool shows_text(fz_context* ctx, pdf_obj* appearance) noexcept {
  fz_stream* stream = nullptr;
  pdf_lexbuf lexbuf;
  bool lexbuf_ready = false;
  bool found = false;
  fz_var(stream);
  fz_var(lexbuf_ready);
  fz_var(found);
  fz_try(ctx) {
    stream = pdf_open_stream(ctx, appearance);
    pdf_lexbuf_init(ctx, &lexbuf, PDF_LEXBUF_SMALL);
    lexbuf_ready = true;
    while (!found && fz_tell(ctx, stream) < static_cast<int64_t>(kMaxScannedAppearance)) {
      const pdf_token token = pdf_lex(ctx, stream, &lexbuf);
      if (token == PDF_TOK_EOF)
        break;
      if (token != PDF_TOK_KEYWORD)
        continue;
      const char* word = lexbuf.scratch;
      found = std::strcmp(word, "Tj") == 0 || std::strcmp(word, "TJ") == 0 ||
              std::strcmp(word, "'") == 0 || std::strcmp(word, "\"") == 0 ||
              std::strcmp(word, "Do") == 0;
    }
    if (!found && fz_tell(ctx, stream) >= static_cast<int64_t>(kMaxScannedAppearance))
      found = true;
  }
  fz_always(ctx) {
    if (lexbuf_ready)
      pdf_lexbuf_fin(ctx, &lexbuf);
    fz_drop_stream(ctx, stream);
  }
  fz_catch(ctx) {
    found = false;
  }
  return found;
}

// Whether a widget is a text or choice field to draw afresh (`form_asks`: the form asks for all of
// them). May throw.
bool wants_redraw(fz_context* ctx, pdf_document* doc, pdf_obj* annot, bool form_asks) {
  if (!pdf_is_dict(ctx, annot) ||
      !pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget))) {
    return false;
  }
  pdf_obj* type = pdf_dict_get_inheritable(ctx, annot, PDF_NAME(FT));
  const bool text = pdf_name_eq(ctx, type, PDF_NAME(Tx)) != 0;
  if (!text && !pdf_name_eq(ctx, type, PDF_NAME(Ch)))
    return false;
  // A viewer shows a password field's value masked.
  if (text && (pdf_field_flags(ctx, annot) & PDF_TX_FIELD_IS_PASSWORD) != 0)
    return false;
  if (!annotation_drawn(ctx, doc, annot))
    return false;
  if (form_asks)
    return true;
  const char* value = pdf_field_value(ctx, annot);
  if (value == nullptr || value[0] == '\0')
    return false;
  pdf_obj* appearance = normal_appearance(ctx, annot);
  return appearance == nullptr || !shows_text(ctx, appearance);
}

// A choice field whose options pair an export value with the text shown for it holds the export
// value; a viewer shows the text. The library draws the value itself, so the field is given the
// text of its chosen option to draw. May throw.
void show_chosen_option(fz_context* ctx, pdf_obj* field) {
  if (!pdf_name_eq(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(FT)), PDF_NAME(Ch)))
    return;
  const char* value = pdf_field_value(ctx, field);
  pdf_obj* options = pdf_dict_get_inheritable(ctx, field, PDF_NAME(Opt));
  const int count = pdf_array_len(ctx, options);
  for (int idx = 0; idx < count && value != nullptr && value[0] != '\0'; ++idx) {
    pdf_obj* option = pdf_array_get(ctx, options, idx);
    if (pdf_array_len(ctx, option) == 2 &&
        std::strcmp(pdf_array_get_text_string(ctx, option, 0), value) == 0) {
      pdf_dict_put(ctx, field, PDF_NAME(V), pdf_array_get(ctx, option, 1));
      return;
    }
  }
}

// Shim: wants_redraw, false for a field that cannot be read (a parent chain running in a cycle).
bool wants_redraw_quietly(fz_context* ctx, pdf_document* doc, pdf_obj* annot,
                          bool form_asks) noexcept {
  bool wanted = false;
  fz_var(wanted);
  fz_try(ctx) {
    wanted = wants_redraw(ctx, doc, annot, form_asks);
  }
  fz_catch(ctx) {
    wanted = false;
  }
  return wanted;
}

// Shim: asks the library to draw a wanted field afresh; false when that fails.
bool ask_redraw(fz_context* ctx, pdf_annot* widget) noexcept {
  bool asked = false;
  fz_var(asked);
  fz_try(ctx) {
    pdf_obj* field = pdf_annot_obj(ctx, widget);
    show_chosen_option(ctx, field);
    pdf_dict_put_dict(ctx, field, PDF_NAME(AP), 1);
    pdf_annot_request_resynthesis(ctx, widget);
    asked = true;
  }
  fz_catch(ctx) {
    asked = false;
  }
  return asked;
}

// Shim: how many of the page's annotations are fields to draw afresh.
int count_wanted(fz_context* ctx, pdf_document* doc, pdf_obj* annots, bool* form_asks) noexcept {
  int count = 0;
  fz_var(count);
  fz_try(ctx) {
    *form_asks = form_asks_redraw(ctx, doc);
    count = pdf_array_len(ctx, annots);
  }
  fz_catch(ctx) {
    count = 0;
  }
  int wanted = 0;
  for (int idx = 0; idx < count && wanted < kMaxRedrawnFields; ++idx) {
    pdf_obj* annot = nullptr;
    fz_try(ctx) {
      annot = pdf_array_get(ctx, annots, idx);
    }
    fz_catch(ctx) {
      annot = nullptr;
    }
    if (annot != nullptr && wants_redraw_quietly(ctx, doc, annot, *form_asks))
      ++wanted;
  }
  return wanted;
}

// Shim: has the library draw the wanted fields of the page afresh, and puts the object numbers of
// their new normal appearances in `redrawn`. The library takes a request to redraw an annotation
// of a loaded page only once the document holds changes of its own: replacing a field's stored
// appearances by an empty dictionary is such a change, and leaves it nothing to show meanwhile.
// The new normal appearance goes into the field's dictionary. A failure keeps what was done.
int redraw_wanted(fz_context* ctx, pdf_document* doc, pdf_obj* page_obj, bool form_asks,
                  int* redrawn) noexcept {
  pdf_page* page = nullptr;
  pdf_obj* page_ref = nullptr;
  int done = 0;
  fz_var(page);
  fz_var(page_ref);
  fz_var(done);
  fz_try(ctx) {
    // The page tree is searched by object number, which only a reference carries.
    page_ref = pdf_new_indirect(ctx, doc, pdf_obj_parent_num(ctx, page_obj), 0);
    const int number = pdf_lookup_page_number(ctx, doc, page_ref);
    if (number >= 0) {
      page = pdf_load_page(ctx, doc, number);
      pdf_annot* asked[kMaxRedrawnFields] = {};
      int asked_count = 0;
      for (pdf_annot* widget = pdf_first_widget(ctx, page);
           widget != nullptr && asked_count < kMaxRedrawnFields;
           widget = pdf_next_widget(ctx, widget)) {
        if (wants_redraw_quietly(ctx, doc, pdf_annot_obj(ctx, widget), form_asks) &&
            ask_redraw(ctx, widget)) {
          asked[asked_count++] = widget;
        }
      }
      if (asked_count > 0)
        pdf_update_page(ctx, page);
      for (int idx = 0; idx < asked_count; ++idx) {
        pdf_obj* normal =
            pdf_dict_getl(ctx, pdf_annot_obj(ctx, asked[idx]), PDF_NAME(AP), PDF_NAME(N), nullptr);
        if (pdf_is_indirect(ctx, normal) && pdf_is_stream(ctx, normal))
          redrawn[done++] = pdf_to_num(ctx, normal);
      }
    }
  }
  fz_always(ctx) {
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    pdf_drop_obj(ctx, page_ref);
  }
  fz_catch(ctx) {}
  return done;
}

}  // namespace

int redraw_field_appearances(fz_context* ctx, pdf_document* doc, pdf_obj* page,
                             std::array<int, kMaxRedrawnFields>& redrawn) noexcept {
  pdf_obj* annots = nullptr;
  fz_var(annots);
  fz_try(ctx) {
    annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  }
  fz_catch(ctx) {
    annots = nullptr;
  }
  bool form_asks = false;
  if (annots == nullptr || count_wanted(ctx, doc, annots, &form_asks) == 0)
    return 0;
  return redraw_wanted(ctx, doc, page, form_asks, redrawn.data());
}

}  // namespace kivo::formats::pdf::engine::detail
