// The capture device: receives text, paths and images from the run processor in user space
// (the processor runs with the identity page matrix) and appends records to the PageContent.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/glyph_advances.hpp"
#include "formats/pdf/engine/image_capture.hpp"
#include "model/bidi_text.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr double kRadToDeg = 57.29577951308232;

struct CaptureDevice {
  fz_device super;
  CaptureState* state;
};

CaptureState& state_of(fz_device* dev) {
  return *reinterpret_cast<CaptureDevice*>(dev)->state;
}

// Raises a pending C++ failure as a MuPDF error; call only when no C++ object is alive.
void raise_if_failed(fz_context* ctx, const CaptureState& state) {
  if (state.failed)
    fz_throw(ctx, FZ_ERROR_GENERIC, "out of memory while capturing page content");
}

// Stops the run once the page's item budget is spent; call only when no C++ object is alive.
void raise_if_over_budget(fz_context* ctx, CaptureState& state) {
  if (budget_spent(state))
    fz_throw(ctx, FZ_ERROR_ABORT, "page content budget exceeded");
}

bool to_rgb(fz_context* ctx, fz_colorspace* cs, const float* color, fz_color_params params,
            Rgb& out) {
  if (cs == nullptr || color == nullptr)
    return false;
  float rgb[3] = {0.0F, 0.0F, 0.0F};
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  out = Rgb{std::fmin(std::fmax(rgb[0], 0.0F), 1.0F), std::fmin(std::fmax(rgb[1], 0.0F), 1.0F),
            std::fmin(std::fmax(rgb[2], 0.0F), 1.0F)};
  return true;
}

Box to_box(fz_rect rect) {
  return Box{rect.x0, rect.y0, static_cast<double>(rect.x1) - rect.x0,
             static_cast<double>(rect.y1) - rect.y0};
}

// std::fmin and std::fmax for the glyph loop, written out so that they inline: the same results,
// NaN operands included (the other operand wins; ties give the second).
float min_of(float a, float b) {
  return std::isnan(b) ? a : (a < b ? a : b);
}
float max_of(float a, float b) {
  return std::isnan(b) ? a : (a > b ? a : b);
}

char32_t valid_scalar(int ucs) {
  if (ucs < 0 || ucs > 0x10FFFF || (ucs >= 0xD800 && ucs <= 0xDFFF))
    return 0xFFFD;
  return static_cast<char32_t>(ucs);
}

// ---- text ----

bool inside(double x, double y, const Box& visible) noexcept {
  return x >= visible.x && x <= visible.x + visible.width && y >= visible.y &&
         y <= visible.y + visible.height;
}

bool already_captured(const CaptureState& state, const fz_text* text) {
  if (text != state.last_text || text->head != state.last_text_head)
    return false;
  const fz_text_span* head = text->head;
  if (head == nullptr)
    return state.last_text_len == 0;
  if (head->len != state.last_text_len || head->font != state.last_text_font)
    return false;
  return head->len == 0 ||
         (head->items[0].gid == state.last_text_gid && head->items[0].x == state.last_text_x &&
          head->items[0].y == state.last_text_y);
}

// Releases the remembered text object (fill+stroke pairing ends at any other painting).
void forget_text(fz_context* ctx, CaptureState& state) noexcept {
  fz_drop_text(ctx, state.last_text);
  state.last_text = nullptr;
}

void forget_fill_path(fz_context* ctx, CaptureState& state) noexcept {
  fz_drop_path(ctx, state.last_fill_path);
  state.last_fill_path = nullptr;
}

void remember_text(fz_context* ctx, CaptureState& state, const fz_text* text) {
  const fz_text_span* head = text->head;
  forget_text(ctx, state);
  state.last_text = fz_keep_text(ctx, text);
  state.last_text_head = head;
  state.last_text_len = head == nullptr ? 0 : head->len;
  state.last_text_font = head == nullptr ? nullptr : head->font;
  const bool has_glyph = head != nullptr && head->len > 0;
  state.last_text_gid = has_glyph ? head->items[0].gid : 0;
  state.last_text_x = has_glyph ? head->items[0].x : 0.0F;
  state.last_text_y = has_glyph ? head->items[0].y : 0.0F;
  forget_fill_path(ctx, state);
}

std::uint32_t font_for(fz_context* ctx, CaptureState& state, fz_font* font) noexcept {
  try {
    const auto found = state.font_index.find(font);
    if (found != state.font_index.end())
      return found->second;
  } catch (...) {
    state.failed = true;
    return 0;
  }
  const bool bold = fz_font_is_bold(ctx, font) != 0;
  register_font(state, font, fz_font_name(ctx, font), bold ? 700 : 400, bold,
                fz_font_is_italic(ctx, font) != 0, fz_font_is_monospaced(ctx, font) != 0);
  try {
    const auto found = state.font_index.find(font);
    return found != state.font_index.end() ? found->second : 0;
  } catch (...) {
    state.failed = true;
    return 0;
  }
}

// What is constant over one span: its glyphs differ only by their origin, so the linear part
// of the glyph matrix, and with it size, angle and the box extents, is computed once.
struct GlyphFrame {
  fz_point dir;     // user-space vector of one unit of advance
  fz_point across;  // vertical writing: user-space vector of one text-space unit across the column
  fz_point low;     // user-space offset of the box's lower edge (descender) or left edge
  fz_point high;    // ... upper edge (ascender) or right edge
  float font_size;
  float rotation;
  float advance_scale;
  std::uint32_t font;
  std::uint32_t marked;
  bool has_fill;
  Rgb fill;
  bool invisible;
  bool vertical_writing;
  // The clip in force when the text is shown (a table cell's rectangle, a form's box): glyphs
  // whose box centre lies outside it are not painted, so they are not captured.
  std::optional<Box> clip;
};

fz_point scaled(fz_point v, float by) {
  return fz_make_point(v.x * by, v.y * by);
}
fz_point plus(fz_point a, fz_point b) {
  return fz_make_point(a.x + b.x, a.y + b.y);
}

// Widens ch (box and advance) over a glyph of `advance` text units drawn at glyph_origin.
void absorb_glyph(TextChar& ch, const GlyphFrame& frame, fz_point glyph_origin,
                  float advance) noexcept {
  const fz_point end = plus(glyph_origin, scaled(frame.dir, advance));
  const fz_point corners[4] = {plus(glyph_origin, frame.low), plus(glyph_origin, frame.high),
                               plus(end, frame.low), plus(end, frame.high)};
  double min_x = ch.box.x, min_y = ch.box.y;
  double max_x = ch.box.x + ch.box.width, max_y = ch.box.y + ch.box.height;
  for (const fz_point& corner : corners) {
    min_x = std::fmin(min_x, corner.x);
    min_y = std::fmin(min_y, corner.y);
    max_x = std::fmax(max_x, corner.x);
    max_y = std::fmax(max_y, corner.y);
  }
  ch.box = Box{min_x, min_y, max_x - min_x, max_y - min_y};
  const float unit = std::hypot(frame.dir.x, frame.dir.y);
  if (unit > 0.0F) {
    const double along =
        ((end.x - ch.origin_x) * frame.dir.x + (end.y - ch.origin_y) * frame.dir.y) / unit;
    ch.advance = std::max(ch.advance, static_cast<float>(along));
  }
}

void push_char(CaptureState& state, const GlyphFrame& frame, int ucs, fz_point glyph_origin,
               float start, float share) noexcept {
  const fz_point origin = plus(glyph_origin, scaled(frame.dir, start));
  const fz_point end = plus(origin, scaled(frame.dir, share));
  const fz_point corners[4] = {plus(origin, frame.low), plus(origin, frame.high),
                               plus(end, frame.low), plus(end, frame.high)};
  float min_x = corners[0].x, min_y = corners[0].y, max_x = corners[0].x, max_y = corners[0].y;
  for (const fz_point& corner : corners) {
    min_x = min_of(min_x, corner.x);
    min_y = min_of(min_y, corner.y);
    max_x = max_of(max_x, corner.x);
    max_y = max_of(max_y, corner.y);
  }
  TextChar ch;
  ch.box = to_box(fz_make_rect(min_x, min_y, max_x, max_y));
  // Not page content; a line set so high that its letters run over the page's top edge still is
  // while its baseline is on the page (a title printed into the top margin of a voucher).
  if (state.visible && centre_outside(ch.box, *state.visible)) {
    const fz_point baseline_middle = plus(origin, scaled(frame.dir, 0.5F * share));
    if (!inside(baseline_middle.x, baseline_middle.y, *state.visible))
      return;
  }
  if (frame.clip && centre_outside(ch.box, *frame.clip)) {
    if (!state.in_redrawn)
      return;  // clipped away: trailing spaces of a cell run under the next cell's text
    const fz_point baseline_middle = plus(origin, scaled(frame.dir, 0.5F * share));
    if (!inside(baseline_middle.x, baseline_middle.y, *frame.clip))
      return;
  }
  ch.unicode = valid_scalar(ucs);
  ch.origin_x = origin.x;
  ch.origin_y = origin.y;
  ch.font_size = frame.font_size;
  ch.rotation = frame.rotation;
  ch.advance = share * frame.advance_scale;
  ch.font = frame.font;
  if (frame.has_fill)
    ch.fill = frame.fill;
  ch.marked_content = frame.marked;
  ch.invisible = frame.invisible;
  ch.vertical_writing = frame.vertical_writing;
  try {
    if (!state.repeated.is_repeat(state.out->chars, ch, end.x, end.y))
      state.out->chars.push_back(ch);
  } catch (...) {
    state.failed = true;
  }
}

void prepare_span(fz_context* ctx, const fz_text_span* span, fz_matrix ctm, GlyphFrame& frame) {
  float ascender = fz_font_ascender(ctx, span->font);
  float descender = fz_font_descender(ctx, span->font);
  if (!(ascender - descender > 0.1F)) {  // fonts without usable metrics (some Type3)
    ascender = 0.8F;
    descender = -0.2F;
  }
  fz_matrix linear = span->trm;
  linear.e = 0;
  linear.f = 0;
  linear = fz_concat(linear, fz_make_matrix(ctm.a, ctm.b, ctm.c, ctm.d, 0, 0));
  const auto map = [&linear](float x, float y) {
    return fz_transform_vector(fz_make_point(x, y), linear);
  };
  if (span->wmode == 0) {
    frame.dir = map(1, 0);
    frame.low = map(0, descender);
    frame.high = map(0, ascender);
  } else {  // vertical writing: advance runs down, the glyph box is centred on the origin
    frame.dir = map(0, -1);
    frame.low = map(-0.5F, 0);
    frame.high = map(0.5F, 0);
    frame.across = map(1, 0);
  }
  // A slanted glyph (an oblique drawn by shearing the text matrix) would lean its box over the next
  // glyph by the slant, so that every letter overlapped its neighbour; along a baseline that runs
  // along an axis, the box spans the glyph's advance only.
  constexpr float kAxisSlope = 0.0175F;  // about one degree
  if (std::fabs(frame.dir.y) <= kAxisSlope * std::fabs(frame.dir.x)) {
    frame.low.x = 0;
    frame.high.x = 0;
  } else if (std::fabs(frame.dir.x) <= kAxisSlope * std::fabs(frame.dir.y)) {
    frame.low.y = 0;
    frame.high.y = 0;
  }
  // The size a glyph is drawn at across its line: the height of the text space's unit square
  // measured perpendicular to the advance. A horizontal scale (Tz, or a text matrix stretched
  // along the baseline, as OCR layers fit each word to its scanned width) widens the glyphs but
  // leaves their size alone, so the words of one line keep one size.
  const float along = std::hypot(frame.dir.x, frame.dir.y);
  const float area = std::fabs(linear.a * linear.d - linear.b * linear.c);
  frame.font_size = along > 0.0F ? area / along : fz_matrix_expansion(linear);
  // A Type 3 font sets its own glyph space: one whose box is far from an em of one text space
  // unit high (a font matrix of 1 over glyphs some 70 units high, drawn at a size of 0.24) draws
  // its glyphs at the size of its box, not at the size Tf names.
  constexpr float kMinTypeThreeBox = 0.25F;
  constexpr float kMaxTypeThreeBox = 4.0F;
  const float box = ascender - descender;
  if (span->font->t3procs != nullptr && (box < kMinTypeThreeBox || box > kMaxTypeThreeBox))
    frame.font_size *= box;
  // The direction the glyphs advance in: along the baseline, or down the column of vertical
  // writing (-90 degrees on an upright page), so vertical writing reads as text turned downward.
  frame.rotation = static_cast<float>(std::atan2(frame.dir.y, frame.dir.x) * kRadToDeg);
  frame.advance_scale = std::hypot(frame.dir.x, frame.dir.y);
  frame.vertical_writing = span->wmode != 0;
}

// How far the library moved a glyph of vertical writing back across its column from the pen, in
// text space units (CaptureState::vertical_shifts).
float vertical_shift(fz_context* ctx, const CaptureState& state, const fz_text_span* span,
                     const fz_text_item& item) noexcept {
  if (const auto found = state.vertical_shifts.find(span->font);
      found != state.vertical_shifts.end()) {
    const CodeWidth* listed = find_code_width(found->second.by_glyph, item.gid, item.ucs);
    return listed != nullptr ? listed->width : found->second.other;
  }
  const float width = glyph_advance(ctx, span->font, item.gid, 0);
  return width > 0.0F && width < 2.0F ? 0.5F * width : 0.5F;
}

// How far the library moved a glyph of vertical writing up its column from the pen, in text space
// units: the y of the font's vertical metrics (CaptureState::vertical_shifts), 0.88 by default.
float vertical_rise(const CaptureState& state, const fz_text_span* span,
                    const fz_text_item& item) noexcept {
  if (const auto found = state.vertical_shifts.find(span->font);
      found != state.vertical_shifts.end()) {
    const CodeWidth* listed = find_code_width(found->second.rise_by_glyph, item.gid, item.ucs);
    return listed != nullptr ? listed->width : found->second.other_rise;
  }
  return 0.88F;
}

// True when the characters one glyph maps to (items idx..idx+extra) are right-to-left text. They
// come in logical order; they are captured the other way round (left to right inside the glyph's
// advance, as a page draws right-to-left text), so that reading the line back into logical order
// keeps them in it.
bool maps_to_right_to_left(const fz_text_span* span, int idx, int extra) noexcept {
  char32_t text[8];
  const int count = std::min(extra + 1, 8);
  for (int part = 0; part < count; ++part)
    text[part] = valid_scalar(span->items[idx + part].ucs);
  try {
    return model::visual_to_logical(std::u32string_view(text, static_cast<std::size_t>(count)))
        .has_value();
  } catch (...) {
    return false;
  }
}

// `shown`: the codes of the span's glyphs (codes_of), advanced past them; nullptr when unknown.
void capture_span(fz_context* ctx, CaptureState& state, const fz_text_span* span, fz_matrix ctm,
                  GlyphFrame frame, const ShownCode*& shown) {
  frame.font = font_for(ctx, state, span->font);
  prepare_span(ctx, span, ctm, frame);
  const FontCodeWidths* by_code = code_widths_of(state, span);
  const FontCodeWidths* declared = declared_widths_of(state, span);
  const std::size_t span_begin = state.out->chars.size();
  float last_declared = -1.0F;  // the declared advance of the glyph before, and its room
  float last_shown = 0.0F;
  bool program_seen = false;  // a glyph of the span stood where its program's advance ends
  for (int idx = 0; idx < span->len && !state.failed; ++idx) {
    const fz_text_item& item = span->items[idx];
    const ShownCode* code =
        by_code != nullptr && shown != nullptr && item.gid >= 0 ? shown++ : nullptr;
    if (item.ucs < 0 && item.gid >= 0)
      continue;     // a further glyph of one character
    int extra = 0;  // further characters of this glyph (ligature)
    while (idx + extra + 1 < span->len && span->items[idx + extra + 1].gid < 0 &&
           span->items[idx + extra + 1].ucs >= 0)
      ++extra;
    float advance = 0.0F;
    if (declared != nullptr && item.gid >= 0) {
      // The last glyph of a string has no next one to tell its room: it takes the room the glyph
      // before it took for the same declared width.
      const float by_glyph = declared_width(*declared, item.gid, item.ucs, own_program(span->font));
      advance =
          idx + extra + 1 >= span->len && by_glyph == last_declared
              ? last_shown
              : shown_advance(ctx, span, idx, by_glyph, declared->declared_default, program_seen);
      last_declared = by_glyph;
      last_shown = advance;
    } else {
      advance = glyph_advance(ctx, span->font, item.gid, span->wmode);
    }
    if (const std::optional<ByCode> by =
            by_code != nullptr ? advance_by_code(*by_code, code, item) : std::nullopt) {
      if (by->no_text) {
        // A code the font maps to an empty text adds no character; its room goes to the
        // character before it, as part of the same word.
        if (state.out->chars.size() > span_begin) {  // the last one stands at its glyph's end
          absorb_glyph(state.out->chars.back(), frame, fz_transform_point_xy(item.x, item.y, ctm),
                       by->width);
        }
        idx += extra;
        continue;
      }
      advance = by->width;
    }
    if (item.ucs == ' ' && extra == 0 && idx + 1 < span->len &&
        space_taken_back(span, idx, advance))
      continue;
    fz_point glyph_origin = fz_transform_point_xy(item.x, item.y, ctm);
    if (span->wmode != 0) {
      // The library draws a glyph of vertical writing from its pen position moved back across the
      // column by half the glyph's width and down it by the font's rise: glyphs of one column
      // narrower than an em (digits, Latin letters, proportional kana) stand off its middle line,
      // and every glyph a rise below its place. Their character is placed back on the pen, by the
      // font's vertical metrics where its Tf was seen, else by the glyph's width and the default
      // rise, so that its box is the cell the glyph fills: its advance down the column from the
      // pen. A glyph advancing less than an em (a squeezed one) keeps its box's lower edge where
      // its em box ends, an em below its top. Invisible text (an OCR layer) stays where the library
      // puts it: such layers place their glyphs over the scanned characters as the library reads
      // them.
      const float rise = frame.invisible ? 0.0F : vertical_rise(state, span, item);
      const float lift = std::clamp(advance - (1.0F - rise), 0.0F, std::max(rise, 0.0F));
      glyph_origin =
          plus(glyph_origin, scaled(frame.across, vertical_shift(ctx, state, span, item)));
      glyph_origin = plus(glyph_origin, scaled(frame.dir, -lift));
    }
    if (extra == 0) {
      push_char(state, frame, item.ucs, glyph_origin, 0.0F, advance);
      continue;
    }
    const float share = advance / static_cast<float>(extra + 1);
    const bool reversed = maps_to_right_to_left(span, idx, extra);
    for (int part = 0; part <= extra; ++part) {
      const int source = reversed ? extra - part : part;
      push_char(state, frame, span->items[idx + source].ucs, glyph_origin,
                share * static_cast<float>(part), share);
    }
    idx += extra;
  }
}

// Grows the character list geometrically ahead of a text object, so appends seldom reallocate
// inside the glyph loop. At most kMaxReserve ahead: glyphs off the page are not kept.
constexpr std::size_t kMaxReserve = std::size_t{1} << 16;

void reserve_chars(CaptureState& state, std::size_t more) noexcept {
  more = std::min(more, kMaxReserve);
  std::vector<TextChar>& chars = state.out->chars;
  if (chars.size() + more <= chars.capacity())
    return;
  try {
    chars.reserve(std::max(chars.size() + more, chars.capacity() * 2));
  } catch (...) {
    state.failed = true;
  }
}

void capture_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                  fz_colorspace* cs, const float* color, fz_color_params params, bool invisible) {
  CaptureState& state = state_of(dev);
  if (!state.options.text || state.mask_depth > 0 || already_captured(state, text)) {
    state.shown_codes.clear();
    return;
  }
  raise_if_over_budget(ctx, state);
  remember_text(ctx, state, text);
  GlyphFrame frame{};
  frame.invisible = invisible;
  frame.has_fill = !invisible && to_rgb(ctx, cs, color, params, frame.fill);
  frame.marked = current_marked_content(state);
  const fz_rect scissor = fz_device_current_scissor(ctx, dev);
  if (!fz_is_infinite_rect(scissor))
    frame.clip = to_box(scissor);
  std::size_t glyphs = 0;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next)
    glyphs += static_cast<std::size_t>(span->len);
  reserve_chars(state, glyphs);
  const ShownCode* shown = codes_of(state, text);
  for (const fz_text_span* span = text->head; span != nullptr && !state.failed; span = span->next) {
    capture_span(ctx, state, span, ctm, frame, shown);
  }
  state.shown_codes.clear();
  raise_if_failed(ctx, state);
}

void on_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                  fz_colorspace* cs, const float* color, float /*alpha*/, fz_color_params params) {
  capture_text(ctx, dev, text, ctm, cs, color, params, false);
}

void on_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                    const fz_stroke_state* /*stroke*/, fz_matrix ctm, fz_colorspace* cs,
                    const float* color, float /*alpha*/, fz_color_params params) {
  capture_text(ctx, dev, text, ctm, cs, color, params, false);
}

void on_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                  fz_rect /*scissor*/) {
  // Mode 7 is clip-only text: there, but not painted. Other text comes here when it is painted
  // with a pattern or a shading, which the library paints through a clip to the glyphs, and text
  // of modes 4-6 once more to clip with it after painting it (that second time is the text just
  // captured, which is not captured again).
  const bool clip_only = state_of(dev).followed.render_mode == 7;
  capture_text(ctx, dev, text, ctm, nullptr, nullptr, fz_default_color_params, clip_only);
}

void on_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                         const fz_stroke_state* /*stroke*/, fz_matrix ctm, fz_rect scissor) {
  on_clip_text(ctx, dev, text, ctm, scissor);
}

void on_ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  capture_text(ctx, dev, text, ctm, nullptr, nullptr, fz_default_color_params, true);
}

// ---- paths ----

void push_drawing(CaptureState& state, Drawing drawing) noexcept {
  try {
    (drawing.kind == Drawing::Kind::Line ? state.out->lines : state.out->rectangles)
        .push_back(drawing);
  } catch (...) {
    state.failed = true;
  }
}

bool same_point(fz_point a, fz_point b) {
  return std::fabs(a.x - b.x) < 1e-3F && std::fabs(a.y - b.y) < 1e-3F;
}

// Closed four-corner polygon whose edges alternate horizontal and vertical (the last point may
// repeat the first).
bool axis_rectangle(const std::vector<fz_point>& pts, bool closed) {
  if (!(pts.size() == 5 && same_point(pts[0], pts[4])) && !(pts.size() == 4 && closed))
    return false;
  bool previous_horizontal = false;
  for (std::size_t idx = 0; idx < 4; ++idx) {
    const fz_point a = pts[idx];
    const fz_point b = pts[(idx + 1) % 4];
    const bool horizontal = std::fabs(a.y - b.y) < 1e-3F;
    const bool vertical = std::fabs(a.x - b.x) < 1e-3F;
    if (horizontal == vertical)
      return false;  // diagonal, or a zero-length edge
    if (idx > 0 && horizontal == previous_horizontal)
      return false;
    previous_horizontal = horizontal;
  }
  return true;
}

void finish_subpath(CaptureState& state) noexcept {
  const std::vector<fz_point>& pts = state.subpath;
  if (!state.subpath_curved && pts.size() == 2 && !same_point(pts[0], pts[1])) {
    Drawing line = state.walk_template;
    line.kind = Drawing::Kind::Line;
    line.box = Box{pts[0].x, pts[0].y, static_cast<double>(pts[1].x) - pts[0].x,
                   static_cast<double>(pts[1].y) - pts[0].y};
    push_drawing(state, line);
  } else if (!state.subpath_curved && axis_rectangle(pts, state.subpath_closed)) {
    float x0 = pts[0].x, y0 = pts[0].y, x1 = pts[0].x, y1 = pts[0].y;
    for (std::size_t idx = 1; idx < 4; ++idx) {
      x0 = std::fmin(x0, pts[idx].x);
      y0 = std::fmin(y0, pts[idx].y);
      x1 = std::fmax(x1, pts[idx].x);
      y1 = std::fmax(y1, pts[idx].y);
    }
    Drawing rect = state.walk_template;
    rect.kind = Drawing::Kind::Rectangle;
    rect.box = to_box(fz_make_rect(x0, y0, x1, y1));
    push_drawing(state, rect);
  }
  state.subpath.clear();
  state.subpath_curved = false;
  state.subpath_closed = false;
}

void add_point(CaptureState& state, float x, float y) noexcept {
  try {
    state.subpath.push_back(fz_transform_point(fz_make_point(x, y), state.walk_ctm));
  } catch (...) {
    state.failed = true;
  }
}

void walk_moveto(fz_context*, void* arg, float x, float y) {
  auto& state = *static_cast<CaptureState*>(arg);
  finish_subpath(state);
  add_point(state, x, y);
}

void walk_lineto(fz_context*, void* arg, float x, float y) {
  auto& state = *static_cast<CaptureState*>(arg);
  if (state.subpath_closed) {  // drawing on after h starts again at the subpath's first point
    const fz_point start = state.subpath.empty() ? fz_make_point(0, 0) : state.subpath.front();
    finish_subpath(state);
    try {
      state.subpath.push_back(start);
    } catch (...) {
      state.failed = true;
    }
  }
  add_point(state, x, y);
}

void walk_curveto(fz_context* ctx, void* arg, float, float, float, float, float x3, float y3) {
  walk_lineto(ctx, arg, x3, y3);
  static_cast<CaptureState*>(arg)->subpath_curved = true;
}

void walk_quadto(fz_context* ctx, void* arg, float, float, float x2, float y2) {
  walk_lineto(ctx, arg, x2, y2);
  static_cast<CaptureState*>(arg)->subpath_curved = true;
}

void walk_closepath(fz_context*, void* arg) {
  static_cast<CaptureState*>(arg)->subpath_closed = true;
}

// A `re` arrives whole; a degenerate one (zero height or width) is a common way to draw a rule,
// so it is kept. Under a rotating matrix it is no longer axis-aligned and gives no rectangle.
void walk_rectto(fz_context*, void* arg, float x0, float y0, float x1, float y1) {
  auto& state = *static_cast<CaptureState*>(arg);
  finish_subpath(state);
  if (!fz_is_rectilinear(state.walk_ctm))
    return;
  Drawing rect = state.walk_template;
  rect.kind = Drawing::Kind::Rectangle;
  rect.box = transform_box(x0, y0, x1, y1, state.walk_ctm);
  push_drawing(state, rect);
}

void capture_path(fz_context* ctx, CaptureState& state, const fz_path* path, fz_matrix ctm,
                  const Rgb* fill, const Rgb* stroke, float line_width, bool even_odd) {
  PathRecord record;
  record.box = to_box(fz_bound_path(ctx, path, nullptr, ctm));
  record.line_width = line_width;
  if (fill != nullptr)
    record.fill = *fill;
  if (stroke != nullptr)
    record.stroke = *stroke;
  record.even_odd = even_odd;
  record.marked_content = current_marked_content(state);
  try {
    state.out->paths.push_back(record);
  } catch (...) {
    state.failed = true;
    return;
  }
  state.last_lines_begin = state.out->lines.size();
  state.last_rects_begin = state.out->rectangles.size();
  Drawing& tmpl = state.walk_template;
  tmpl = Drawing{};
  tmpl.line_width = line_width;
  tmpl.stroked = stroke != nullptr;
  tmpl.filled = fill != nullptr;
  tmpl.stroke = record.stroke;
  tmpl.fill = record.fill;
  tmpl.path = static_cast<std::uint32_t>(state.out->paths.size() - 1);
  static const fz_path_walker walker = {walk_moveto, walk_lineto, walk_curveto, walk_closepath,
                                        walk_quadto, nullptr,     nullptr,      walk_rectto};
  state.walk_ctm = ctm;
  state.subpath.clear();
  state.subpath_curved = false;
  state.subpath_closed = false;
  fz_walk_path(ctx, path, &walker, &state);
  finish_subpath(state);
}

void on_begin_group(fz_context* /*ctx*/, fz_device* dev, fz_rect /*area*/, fz_colorspace* /*cs*/,
                    int /*isolated*/, int /*knockout*/, int blendmode, float alpha) {
  open_group(state_of(dev), blendmode != FZ_BLEND_NORMAL || alpha < 1.0F);
}

void on_end_group(fz_context* /*ctx*/, fz_device* dev) {
  close_group(state_of(dev));
}

void on_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
                  fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  CaptureState& state = state_of(dev);
  forget_text(ctx, state);
  forget_fill_path(ctx, state);
  if (state.mask_depth > 0)
    return;
  Rgb fill;
  const bool has_fill = to_rgb(ctx, cs, color, params, fill);
  if (has_fill && alpha >= 1.0F)
    note_cover(ctx, state, path, ctm, fz_device_current_scissor(ctx, dev));
  if (!state.options.paths)
    return;
  raise_if_over_budget(ctx, state);
  if (!has_fill)
    fill = Rgb{};  // an uncolourable fill still fills: keep it black
  capture_path(ctx, state, path, ctm, &fill, nullptr, 0.0F, even_odd != 0);
  state.last_fill_path = fz_keep_path(ctx, path);
  state.last_fill_bounds = fz_bound_path(ctx, path, nullptr, ctm);
  raise_if_failed(ctx, state);
}

// B and b arrive as fill_path then stroke_path of the same path: merge them into one record.
void merge_stroke(CaptureState& state, const Rgb& stroke, float width) {
  PathRecord& record = state.out->paths.back();
  record.stroke = stroke;
  record.line_width = width;
  for (std::size_t idx = state.last_lines_begin; idx < state.out->lines.size(); ++idx) {
    state.out->lines[idx].stroked = true;
    state.out->lines[idx].stroke = stroke;
    state.out->lines[idx].line_width = width;
  }
  for (std::size_t idx = state.last_rects_begin; idx < state.out->rectangles.size(); ++idx) {
    state.out->rectangles[idx].stroked = true;
    state.out->rectangles[idx].stroke = stroke;
    state.out->rectangles[idx].line_width = width;
  }
}

void on_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                    const fz_stroke_state* stroke_state, fz_matrix ctm, fz_colorspace* cs,
                    const float* color, float /*alpha*/, fz_color_params params) {
  CaptureState& state = state_of(dev);
  forget_text(ctx, state);
  if (!state.options.paths || state.mask_depth > 0) {
    forget_fill_path(ctx, state);
    return;
  }
  raise_if_over_budget(ctx, state);
  Rgb stroke;
  if (!to_rgb(ctx, cs, color, params, stroke))
    stroke = Rgb{};
  const float width =
      (stroke_state != nullptr ? stroke_state->linewidth : 1.0F) * fz_matrix_expansion(ctm);
  const fz_rect bounds = fz_bound_path(ctx, path, nullptr, ctm);
  const bool same_bounds =
      bounds.x0 == state.last_fill_bounds.x0 && bounds.y0 == state.last_fill_bounds.y0 &&
      bounds.x1 == state.last_fill_bounds.x1 && bounds.y1 == state.last_fill_bounds.y1;
  if (state.last_fill_path == path && same_bounds && !state.out->paths.empty()) {
    merge_stroke(state, stroke, width);
  } else {
    capture_path(ctx, state, path, ctm, nullptr, &stroke, width, false);
  }
  forget_fill_path(ctx, state);
  raise_if_failed(ctx, state);
}

void capture_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, bool is_mask) {
  CaptureState& state = state_of(dev);
  forget_text(ctx, state);
  forget_fill_path(ctx, state);
  if (!state.options.images || state.mask_depth > 0)
    return;
  raise_if_over_budget(ctx, state);
  record_image(ctx, state, image, ctm, is_mask);
  raise_if_failed(ctx, state);
}

void on_fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float /*alpha*/,
                   fz_color_params) {
  capture_image(ctx, dev, image, ctm, false);
}

void on_fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                        fz_colorspace*, const float*, float, fz_color_params) {
  capture_image(ctx, dev, image, ctm, true);
}

// The content of a soft mask runs between these two: nothing of it is captured.
void on_begin_mask(fz_context* /*ctx*/, fz_device* dev, fz_rect /*area*/, int /*luminosity*/,
                   fz_colorspace* /*cs*/, const float* /*backdrop*/, fz_color_params /*params*/) {
  ++state_of(dev).mask_depth;
}

void close_mask(fz_device* dev) {
  CaptureState& state = state_of(dev);
  if (state.mask_depth > 0)
    --state.mask_depth;
}

// end_mask gained a transfer function argument in later library versions; this fits either.
template <typename Slot>
struct EndMask;
template <typename... Rest>
struct EndMask<void (*)(fz_context*, fz_device*, Rest...)> {
  static void call(fz_context* /*ctx*/, fz_device* dev, Rest... /*rest*/) { close_mask(dev); }
};

// A clip whose path encloses nothing (no path at all, a rectangle of no width or height, numbers
// that are not finite: what is left of `re` or `cm` after a malformed operand) hides nothing,
// rather than all that follows: the clip the library has just pushed takes the scissor of the
// one below it.
void on_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int /*even_odd*/,
                  fz_matrix ctm, fz_rect /*scissor*/) {
  const fz_rect bounds = fz_bound_path(ctx, path, nullptr, ctm);
  const bool encloses = std::isfinite(bounds.x0) && std::isfinite(bounds.y0) &&
                        std::isfinite(bounds.x1) && std::isfinite(bounds.y1) &&
                        bounds.x1 > bounds.x0 && bounds.y1 > bounds.y0;
  if (encloses || dev->container_len <= 0)
    return;
  fz_device_container_stack& pushed = dev->container[dev->container_len - 1];
  pushed.scissor =
      dev->container_len > 1 ? dev->container[dev->container_len - 2].scissor : fz_infinite_rect;
}

// Releases what the device still holds, however the run ended.
void on_drop_device(fz_context* ctx, fz_device* dev) {
  CaptureState& state = state_of(dev);
  forget_text(ctx, state);
  forget_fill_path(ctx, state);
}

}  // namespace

// Bounds of a transformed rectangle. Unlike fz_transform_rect this also maps degenerate
// (zero-width or zero-height) rectangles, which the library passes through untransformed.
Box transform_box(float x0, float y0, float x1, float y1, fz_matrix m) {
  const fz_point corners[4] = {fz_transform_point_xy(x0, y0, m), fz_transform_point_xy(x1, y0, m),
                               fz_transform_point_xy(x0, y1, m), fz_transform_point_xy(x1, y1, m)};
  float min_x = corners[0].x, min_y = corners[0].y, max_x = corners[0].x, max_y = corners[0].y;
  for (const fz_point& corner : corners) {
    min_x = std::fmin(min_x, corner.x);
    min_y = std::fmin(min_y, corner.y);
    max_x = std::fmax(max_x, corner.x);
    max_y = std::fmax(max_y, corner.y);
  }
  return to_box(fz_make_rect(min_x, min_y, max_x, max_y));
}

std::size_t items_used(const CaptureState& state) noexcept {
  const PageContent& out = *state.out;
  return std::max(out.chars.size(), state.shown) + out.paths.size() + out.lines.size() +
         out.rectangles.size() + out.images.size();
}

bool budget_spent(CaptureState& state) noexcept {
  if (items_used(state) >= kMaxPageItems || state.forms_run > kMaxPageForms ||
      state.operators > kMaxPageOperators)
    state.over_budget = true;
  return state.over_budget;
}

bool centre_outside(const Box& box, const Box& visible) noexcept {
  return !inside(box.x + box.width / 2.0, box.y + box.height / 2.0, visible);
}

fz_device* new_capture_device(fz_context* ctx, CaptureState* state) {
  CaptureDevice* dev = fz_new_derived_device(ctx, CaptureDevice);
  dev->state = state;
  dev->super.fill_text = on_fill_text;
  dev->super.stroke_text = on_stroke_text;
  dev->super.clip_path = on_clip_path;
  dev->super.clip_text = on_clip_text;
  dev->super.clip_stroke_text = on_clip_stroke_text;
  dev->super.ignore_text = on_ignore_text;
  dev->super.fill_path = on_fill_path;
  dev->super.stroke_path = on_stroke_path;
  dev->super.fill_image = on_fill_image;
  dev->super.fill_image_mask = on_fill_image_mask;
  dev->super.begin_mask = on_begin_mask;
  dev->super.begin_group = on_begin_group;
  dev->super.end_group = on_end_group;
  dev->super.end_mask = &EndMask<decltype(dev->super.end_mask)>::call;
  dev->super.drop_device = on_drop_device;
  return &dev->super;
}

}  // namespace kivo::formats::pdf::engine::detail
