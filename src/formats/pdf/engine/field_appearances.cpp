// Form fields drawn afresh where a viewer would draw them rather than show the appearance stored
// in the file (capture_state.hpp). Every function holding fz_try here has only plain locals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_set>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/field_values.hpp"
#include "formats/pdf/engine/text_string.hpp"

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

// The length of `text` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::size_t utf8_cut(const char* text, std::size_t limit) noexcept {
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U)
    --end;
  return end;
}

// Gives the field the first `kept` bytes of its value `value` (its own entry, in the session's
// document). May throw.
void keep_value_start(fz_context* ctx, pdf_obj* field, const char* value, std::size_t kept) {
  char* cut = static_cast<char*>(fz_malloc(ctx, kept + 1));
  std::memcpy(cut, value, kept);
  cut[kept] = '\0';
  fz_try(ctx) {
    pdf_dict_put_text_string(ctx, field, PDF_NAME(V), cut);
  }
  fz_always(ctx) {
    fz_free(ctx, cut);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
}

// A value longer than `limit` bytes is given to the library cut there. Returns the value's length
// in bytes. May throw.
std::size_t cut_long_value(fz_context* ctx, pdf_obj* field, std::size_t limit) {
  const char* value = pdf_field_value(ctx, field);
  const std::size_t length = value != nullptr ? std::strlen(value) : 0;
  if (length > limit)
    keep_value_start(ctx, field, value, utf8_cut(value, limit));
  return length;
}

// The field's box, in points, as its value is laid out in it (a box turned a quarter lays its
// lines along its height). May throw.
FieldBox field_box(fz_context* ctx, pdf_obj* field) {
  const fz_rect rect = pdf_dict_get_rect(ctx, field, PDF_NAME(Rect));
  FieldBox box;
  box.width = std::fabs(rect.x1 - rect.x0);
  box.height = std::fabs(rect.y1 - rect.y0);
  const int turn = pdf_to_int(ctx, pdf_dict_getl(ctx, field, PDF_NAME(MK), PDF_NAME(R), nullptr));
  if (turn % 180 != 0)
    std::swap(box.width, box.height);
  return box;
}

// A default appearance whose font size no text can be drawn at gets the automatic size (0) in
// its place (the field's own entry). Returns the size replaced, or nothing. May throw.
std::optional<float> repair_font_size(fz_context* ctx, pdf_obj* field, const FieldBox& box) {
  pdf_obj* appearance = pdf_dict_get_inheritable(ctx, field, PDF_NAME(DA));
  if (!pdf_is_string(ctx, appearance))
    return std::nullopt;
  const char* text = pdf_to_str_buf(ctx, appearance);
  const std::size_t length = pdf_to_str_len(ctx, appearance);
  const std::optional<FontSizeToken> broken =
      broken_font_size(std::string_view(text, length), std::max(box.width, box.height));
  if (!broken)
    return std::nullopt;
  const std::size_t rest = length - broken->offset - broken->length;
  char* repaired = static_cast<char*>(fz_malloc(ctx, broken->offset + 1 + rest));
  std::memcpy(repaired, text, broken->offset);
  repaired[broken->offset] = '0';
  std::memcpy(repaired + broken->offset + 1, text + broken->offset + broken->length, rest);
  fz_try(ctx) {
    pdf_dict_put_string(ctx, field, PDF_NAME(DA), repaired, broken->offset + 1 + rest);
  }
  fz_always(ctx) {
    fz_free(ctx, repaired);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
  return broken->size;
}

// The font size a field's default appearance sets (0 for the automatic size). May throw.
float default_appearance_size(fz_context* ctx, pdf_obj* field) {
  const char* font = nullptr;
  float size = 0.0F;
  int components = 0;
  float color[4] = {};
  pdf_parse_default_appearance(
      ctx, pdf_to_str_buf(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(DA))), &font, &size,
      &components, color);
  return size;
}

// The size a multi-line field's value is drawn at: its default appearance's, else the
// automatic one. May throw.
float drawn_size(fz_context* ctx, pdf_obj* field) {
  const float size = default_appearance_size(ctx, field);
  return size > 0.0F && std::isfinite(size) ? size : kAutomaticMultiLineSize;
}

// A field's string value as the file holds it and as the library reads it: buffers of the
// library's allocator (free_value_reading), plain, for they cross its error jumps.
struct ValueReading {
  char* raw = nullptr;
  std::size_t raw_length = 0;
  char* library = nullptr;  // UTF-8
};

void free_value_reading(fz_context* ctx, ValueReading& reading) noexcept {
  fz_free(ctx, reading.raw);
  fz_free(ctx, reading.library);
  reading = ValueReading{};
}

// Shim: the field's value when it is a string; nothing read otherwise or on failure.
ValueReading read_value_shim(fz_context* ctx, pdf_obj* field) noexcept {
  ValueReading reading;
  fz_var(reading);
  fz_try(ctx) {
    pdf_obj* value = pdf_dict_get_inheritable(ctx, field, PDF_NAME(V));
    if (pdf_is_string(ctx, value)) {
      reading.raw_length = pdf_to_str_len(ctx, value);
      reading.raw = static_cast<char*>(fz_malloc(ctx, reading.raw_length + 1));
      std::memcpy(reading.raw, pdf_to_str_buf(ctx, value), reading.raw_length);
      const char* library = pdf_field_value(ctx, field);
      reading.library = fz_strdup(ctx, library != nullptr ? library : "");
    }
  }
  fz_catch(ctx) {
    free_value_reading(ctx, reading);
  }
  return reading;
}

// Shim: gives the field the UTF-8 value `value` (its own entry); false when that fails.
bool put_value_shim(fz_context* ctx, pdf_obj* field, const char* value) noexcept {
  bool put = false;
  fz_var(put);
  fz_try(ctx) {
    pdf_dict_put_text_string(ctx, field, PDF_NAME(V), value);
    put = true;
  }
  fz_catch(ctx) {
    put = false;
  }
  return put;
}

// The characters of UTF-8 `value` no font of a field draws: U+FFFD (a code the value's encoding
// leaves undefined) and those past U+FFFF. The library draws them as U+00B7 in a simple font.
std::size_t undrawn_characters(std::string_view value) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < value.size();) {
    int rune = 0;
    at += static_cast<std::size_t>(fz_chartorune(&rune, value.data() + at));
    if (rune == 0xFFFD || rune > 0xFFFF)
      ++count;
  }
  return count;
}

// A string value is given to the library decoded whole, as PDF defines text strings: the
// library's own reading ends at a byte PDFDocEncoding leaves undefined and loses the rest.
// Returns the characters of the value no font draws (undrawn_characters). Never throws.
std::size_t give_whole_value(fz_context* ctx, pdf_obj* field) noexcept {
  ValueReading reading = read_value_shim(ctx, field);
  if (reading.raw == nullptr)
    return 0;
  std::size_t undrawn = 0;
  try {
    std::string decoded = decode_text_string(std::string_view(reading.raw, reading.raw_length));
    std::replace(decoded.begin(), decoded.end(), '\0', ' ');
    if (decoded != reading.library)
      put_value_shim(ctx, field, decoded.c_str());
    undrawn = undrawn_characters(decoded);
  } catch (...) {
    undrawn = 0;
  }
  free_value_reading(ctx, reading);
  return undrawn;
}

// What preparing a field for its redraw found. Plain: it crosses the library's error jumps.
struct PreparedValue {
  std::size_t length = 0;  // the value's length in bytes (0 when the field cannot be read)
  std::size_t work = 0;    // the library's layout work for the part given
  bool cut_short = false;  // lines were left out: below the box, or past the layout bound
  bool size_replaced = false;
  float size_written = 0.0F;
  std::size_t undrawn_chars = 0;  // see RedrawnField
};

// A multi-line text field is given only the lines of its value that its box shows, within
// `work_allowed` (field_values.hpp). May throw.
void keep_shown_lines(fz_context* ctx, pdf_obj* field, const FieldBox& box,
                      std::size_t work_allowed, PreparedValue& prepared) {
  if (!pdf_name_eq(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(FT)), PDF_NAME(Tx)) ||
      (pdf_field_flags(ctx, field) & PDF_TX_FIELD_IS_MULTILINE) == 0) {
    return;
  }
  const char* value = pdf_field_value(ctx, field);
  if (value == nullptr)
    return;
  const std::string_view text(value);
  FieldBox sized = box;
  sized.font_size = drawn_size(ctx, field);
  const ShownPart part = shown_part(text, sized, work_allowed);
  prepared.work = part.work;
  // Lines below the box are left out as the box would cut them; a reader of the text would have
  // had them, so the cut is told as every other.
  prepared.cut_short = part.cut_short || part.bytes < text.size();
  if (part.bytes < text.size())
    keep_value_start(ctx, field, value, part.bytes);
}

// Of the font size: comb cells narrower than this overlap most letters (a digit is about 0.55 em
// wide), so that the library's comb of 10,000 cells in a 200 pt box draws three letters on one spot.
constexpr float kMinCombCellEm = 0.3F;

// A comb field (one character a cell) whose /MaxLen makes its cells too narrow for its letters is
// drawn as plain text instead (its own /Ff, in the session's document). May throw.
void uncomb_narrow_cells(fz_context* ctx, pdf_obj* field) {
  const int flags = pdf_field_flags(ctx, field);
  if ((flags & PDF_TX_FIELD_IS_COMB) == 0)
    return;
  const int cells = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, field, PDF_NAME(MaxLen)));
  if (cells <= 0)
    return;
  const fz_rect rect = pdf_dict_get_rect(ctx, field, PDF_NAME(Rect));
  float size = default_appearance_size(ctx, field);
  if (!(size > 0.0F))
    size = std::fabs(rect.y1 - rect.y0);  // an automatic size fills the box's height at most
  if (std::fabs(rect.x1 - rect.x0) / static_cast<float>(cells) < kMinCombCellEm * size)
    pdf_dict_put_int(ctx, field, PDF_NAME(Ff), flags & ~PDF_TX_FIELD_IS_COMB);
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

// Shim: gives a field to draw afresh what it is to show (see show_chosen_option, cut_long_value,
// uncomb_narrow_cells, repair_font_size, keep_shown_lines), before the library loads its page:
// loading a page draws afresh there and then the fields the library finds to need it.
PreparedValue prepare_field(fz_context* ctx, pdf_document* doc, int number, std::size_t limit,
                            std::size_t work_allowed) noexcept {
  pdf_obj* field = nullptr;
  PreparedValue prepared;
  fz_var(field);
  fz_var(prepared);
  fz_try(ctx) {
    field = pdf_load_object(ctx, doc, number);
    show_chosen_option(ctx, field);
    prepared.undrawn_chars = give_whole_value(ctx, field);
    prepared.length = cut_long_value(ctx, field, limit);
    const FieldBox box = field_box(ctx, field);
    if (const std::optional<float> replaced = repair_font_size(ctx, field, box)) {
      prepared.size_replaced = true;
      prepared.size_written = *replaced;
    }
    uncomb_narrow_cells(ctx, field);
    keep_shown_lines(ctx, field, box, work_allowed, prepared);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, field);
  }
  fz_catch(ctx) {}
  return prepared;
}

// Shim: asks the library to draw a wanted field afresh; false when that fails.
bool ask_redraw(fz_context* ctx, pdf_annot* widget) noexcept {
  bool asked = false;
  fz_var(asked);
  fz_try(ctx) {
    pdf_dict_put_dict(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(AP), 1);
    pdf_annot_request_resynthesis(ctx, widget);
    asked = true;
  }
  fz_catch(ctx) {
    asked = false;
  }
  return asked;
}

// The page's /Annots as the library reads it, for the walk over its entries.
struct AnnotsView {
  int count = 0;
  bool form_asks = false;
};

// Shim: how many entries the page's /Annots has, and whether the form asks for all its fields to
// be drawn afresh.
AnnotsView view_annots(fz_context* ctx, pdf_document* doc, int page_num) noexcept {
  pdf_obj* page = nullptr;
  AnnotsView view;
  fz_var(page);
  fz_var(view);
  fz_try(ctx) {
    page = pdf_load_object(ctx, doc, page_num);
    view.count = pdf_array_len(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)));
    if (view.count > 0)
      view.form_asks = form_asks_redraw(ctx, doc);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, page);
  }
  fz_catch(ctx) {
    view = AnnotsView{};
  }
  return view;
}

// Shim: object `number` of `doc` (the caller drops it), or nullptr when it cannot be loaded.
pdf_obj* load_quietly(fz_context* ctx, pdf_document* doc, int number) noexcept {
  pdf_obj* obj = nullptr;
  fz_var(obj);
  fz_try(ctx) {
    obj = pdf_load_object(ctx, doc, number);
  }
  fz_catch(ctx) {
    obj = nullptr;
  }
  return obj;
}

// Shim: the object number of the page's annotation `idx` (0 for one written directly into
// /Annots), and whether it is a field to draw afresh.
int annot_at(fz_context* ctx, pdf_document* doc, int page_num, int idx, bool form_asks,
             bool* wanted) noexcept {
  pdf_obj* page = nullptr;
  int number = 0;
  fz_var(page);
  fz_var(number);
  fz_try(ctx) {
    page = pdf_load_object(ctx, doc, page_num);
    pdf_obj* entry = pdf_array_get(ctx, pdf_dict_get(ctx, page, PDF_NAME(Annots)), idx);
    if (pdf_is_indirect(ctx, entry))
      number = pdf_to_num(ctx, entry);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, page);
  }
  fz_catch(ctx) {
    number = 0;
  }
  *wanted = false;
  if (number > 0) {
    pdf_obj* annot = load_quietly(ctx, doc, number);
    *wanted = annot != nullptr && wants_redraw_quietly(ctx, doc, annot, form_asks);
    pdf_drop_obj(ctx, annot);  // dropping never throws
  }
  return number;
}

// The normal appearance the library wrote for a field asked to be drawn afresh (0: none). May throw.
int new_appearance(fz_context* ctx, pdf_annot* widget) {
  pdf_obj* normal =
      pdf_dict_getl(ctx, pdf_annot_obj(ctx, widget), PDF_NAME(AP), PDF_NAME(N), nullptr);
  return pdf_is_indirect(ctx, normal) && pdf_is_stream(ctx, normal) ? pdf_to_num(ctx, normal) : 0;
}

// Shim: lets the library draw the fields whose widgets carry the object numbers `fields` (sorted,
// `count` of them) afresh. Per field, `asked` (preset to 0) becomes 1 once it was asked for and
// `appearances` gets its new normal appearance's number (0: none). The library takes a request to redraw an annotation of a loaded page only once
// the document holds changes of its own: replacing a field's stored appearances by an empty
// dictionary is such a change, and leaves it nothing to show meanwhile. A failure keeps what was
// done.
void redraw_fields_shim(fz_context* ctx, pdf_document* doc, int page_num, const int* fields,
                        std::size_t count, unsigned char* asked, int* appearances) noexcept {
  pdf_page* page = nullptr;
  pdf_obj* page_ref = nullptr;
  fz_var(page);
  fz_var(page_ref);
  const auto slot = [fields, count](pdf_obj* annot_obj, fz_context* inner) -> std::size_t {
    const int number = pdf_obj_parent_num(inner, annot_obj);
    const int* found = std::lower_bound(fields, fields + count, number);
    return found != fields + count && *found == number ? static_cast<std::size_t>(found - fields)
                                                       : count;
  };
  fz_try(ctx) {
    // The page tree is searched by object number, which only a reference carries.
    page_ref = pdf_new_indirect(ctx, doc, page_num, 0);
    const int number = pdf_lookup_page_number(ctx, doc, page_ref);
    if (number >= 0) {
      page = pdf_load_page(ctx, doc, number);
      bool any = false;
      for (pdf_annot* widget = pdf_first_widget(ctx, page); widget != nullptr;
           widget = pdf_next_widget(ctx, widget)) {
        const std::size_t at = slot(pdf_annot_obj(ctx, widget), ctx);
        if (at == count || asked[at] != 0)
          continue;
        if (ask_redraw(ctx, widget)) {
          asked[at] = 1;
          any = true;
        }
      }
      if (any) {
        fz_try(ctx) {
          pdf_update_page(ctx, page);
        }
        fz_catch(ctx) {}
      }
      for (pdf_annot* widget = pdf_first_widget(ctx, page); widget != nullptr;
           widget = pdf_next_widget(ctx, widget)) {
        const std::size_t at = slot(pdf_annot_obj(ctx, widget), ctx);
        if (at != count && asked[at] != 0 && appearances[at] == 0)
          appearances[at] = new_appearance(ctx, widget);
      }
    }
  }
  fz_always(ctx) {
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    pdf_drop_obj(ctx, page_ref);
  }
  fz_catch(ctx) {}
}

// Adds what the session remembers of a field drawn afresh to the page's record.
void note_redrawn(const RedrawnField& field, FieldRedraw& out) {
  if (!field.drawn) {
    ++out.left_out;
    return;
  }
  if (field.appearance != 0)
    out.appearances.push_back(field.appearance);
  if (field.value_bytes != 0) {
    ++out.values_cut;
    out.longest_cut_value = std::max(out.longest_cut_value, field.value_bytes);
  }
  if (field.undrawn_chars > 0) {
    out.undrawn_chars += field.undrawn_chars;
    ++out.fields_with_undrawn_chars;
  }
  if (field.size_replaced) {
    if (out.sizes_replaced == 0)
      out.first_size_replaced = field.size_written;
    ++out.sizes_replaced;
  }
}

// Gives each field to draw afresh, in page order, what it is to show: at most kMaxDrawnValueBytes
// of its value, and of all of them together at most kMaxDrawnPageValueBytes. Those past the first
// `room` are prepared too (the library may draw them when it loads the page) but not asked for.
// Returns what the session is to remember of each, in the order of `fields`.
std::vector<RedrawnField> prepare_fields(Session& session, const std::vector<int>& fields,
                                         std::size_t room) {
  std::vector<RedrawnField> prepared(fields.size());
  std::size_t page_left = kMaxDrawnPageValueBytes;
  std::size_t work_left = kMaxPageLayoutWork;
  for (std::size_t idx = 0; idx < fields.size(); ++idx) {
    const std::size_t limit = std::min(kMaxDrawnValueBytes, page_left);
    const PreparedValue value = prepare_field(session.ctx, session.doc, fields[idx], limit,
                                              std::min(kMaxFieldLayoutWork, work_left));
    page_left -= std::min(value.length, limit);
    work_left -= std::min(value.work, work_left);
    prepared[idx].value_bytes = value.length > limit || value.cut_short ? value.length : 0;
    prepared[idx].size_replaced = value.size_replaced;
    prepared[idx].size_written = value.size_written;
    prepared[idx].undrawn_chars = value.undrawn_chars;
    prepared[idx].drawn = idx < room;
  }
  return prepared;
}

}  // namespace

FieldRedraw redraw_page_fields(Session& session, int page_num) {
  FieldRedraw out;
  const AnnotsView view = view_annots(session.ctx, session.doc, page_num);
  // Fields met by earlier captures in this session count as they did then, so that every capture
  // of the page draws the same fields and reports the same losses.
  std::unordered_set<int> seen;
  std::vector<int> fields;
  std::size_t taken = 0;
  for (int idx = 0; idx < view.count; ++idx) {
    bool wanted = false;
    const int number = annot_at(session.ctx, session.doc, page_num, idx, view.form_asks, &wanted);
    if (number <= 0 || !seen.insert(number).second)
      continue;
    if (const auto known = session.redrawn_fields.find(number);
        known != session.redrawn_fields.end()) {
      taken += known->second.drawn ? 1 : 0;
      note_redrawn(known->second, out);
    } else if (wanted) {
      fields.push_back(number);
    }
  }
  if (!fields.empty()) {
    const std::size_t room = kMaxRedrawnFields > taken ? kMaxRedrawnFields - taken : 0;
    std::vector<RedrawnField> prepared = prepare_fields(session, fields, room);
    std::vector<int> asked_fields(
        fields.begin(),
        fields.begin() + static_cast<std::ptrdiff_t>(std::min(room, fields.size())));
    std::sort(asked_fields.begin(), asked_fields.end());
    std::vector<unsigned char> asked(asked_fields.size(), 0);
    std::vector<int> appearances(asked_fields.size(), 0);
    session.redrawn_fields.reserve(session.redrawn_fields.size() + fields.size());
    if (!asked_fields.empty()) {
      redraw_fields_shim(session.ctx, session.doc, page_num, asked_fields.data(),
                         asked_fields.size(), asked.data(), appearances.data());
    }
    for (std::size_t idx = 0; idx < fields.size(); ++idx) {
      RedrawnField& field = prepared[idx];
      if (field.drawn) {
        const auto at = static_cast<std::size_t>(
            std::lower_bound(asked_fields.begin(), asked_fields.end(), fields[idx]) -
            asked_fields.begin());
        field.appearance = appearances[at];
        if (asked[at] == 0) {
          field.value_bytes = 0;  // never asked for: what it shows is what it had
          field.size_replaced = false;
          field.undrawn_chars = 0;
        }
      }
      session.redrawn_fields.emplace(fields[idx], field);
      note_redrawn(field, out);
    }
  }
  std::sort(out.appearances.begin(), out.appearances.end());
  return out;
}

}  // namespace kivo::formats::pdf::engine::detail
