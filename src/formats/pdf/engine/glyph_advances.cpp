// How far each glyph of a captured span advances: by the width the font dictionary gives its code
// or CID, checked against where the next glyph stands, else by the font program.
#include "formats/pdf/engine/glyph_advances.hpp"

#include <cmath>

namespace kivo::formats::pdf::engine::detail {
namespace {

// Of an em: how near the next glyph must stand to where an advance ends for that advance to be
// the one the page was set with, and how far the font program's advance must differ from the
// declared one to be looked at.
constexpr float kPenMatchEm = 0.05F;
constexpr float kWidthsDifferEm = 0.15F;

}  // namespace

// A glyph's advance in text space units: the font dictionary's width where the library keeps one
// (the width the content was laid out with), else the font program's. Some embedded programs
// report a full em for every glyph, which would make every character overlap the next. A Type 3
// font's widths are the library's own (in glyph space through its font matrix): its table of
// widths by glyph holds them in 16 bits, where a width past 32.767 text space units (a font matrix
// of 1, drawn at a tiny size) wraps round to a negative one.
float glyph_advance(fz_context* ctx, fz_font* font, int gid, int wmode) {
  if (gid < 0)
    return 0.0F;
  if (wmode == 0 && font->t3procs == nullptr && font->width_table != nullptr &&
      gid < font->width_count)
    return static_cast<float>(font->width_table[gid]) / 1000.0F;
  return fz_advance_glyph(ctx, font, gid, wmode);
}

// A space glyph (items[idx]) whose advance the next glyph takes back (a TJ adjustment at least as
// wide as the space, as some producers start a right-to-left run) leaves no room between its
// neighbours: it is no word break, and its box would only stand over the next letter.
bool space_taken_back(const fz_text_span* span, int idx, float advance) noexcept {
  constexpr float kKeptShare = 0.25F;  // of the space's advance: less room left is none
  const fz_text_item& item = span->items[idx];
  const fz_text_item& next = span->items[idx + 1];
  // One unit of advance in the items' space: along the baseline, or down a vertical column.
  const fz_matrix& trm = span->trm;
  const float dir_x = span->wmode == 0 ? trm.a : -trm.c;
  const float dir_y = span->wmode == 0 ? trm.b : -trm.d;
  const float unit = dir_x * dir_x + dir_y * dir_y;
  if (!(unit > 0.0F) || !(advance > 0.0F))
    return false;
  const float along = ((next.x - item.x) * dir_x + (next.y - item.y) * dir_y) / unit;
  return along < kKeptShare * advance;
}

// The advances by code of the span's font, or nullptr where the per-glyph width serves.
const FontCodeWidths* code_widths_of(CaptureState& state, const fz_text_span* span) noexcept {
  if (span->wmode != 0)
    return nullptr;
  const auto found = state.code_widths.find(span->font);
  return found != state.code_widths.end() && !found->second->empty() ? found->second : nullptr;
}

// The codes shown for the glyphs of `text` in fonts with advances by code, one per such glyph in
// text order: the last of state.shown_codes when they draw exactly those glyphs; else nullptr (the
// glyphs then take their advance by glyph). The text may come from elsewhere than the strings
// noted (a font set through a graphics state parameter dictionary).
const ShownCode* codes_of(CaptureState& state, const fz_text* text) noexcept {
  const std::vector<ShownCode>& shown = state.shown_codes;
  if (shown.empty())
    return nullptr;
  std::size_t glyphs = 0;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    if (code_widths_of(state, span) == nullptr)
      continue;
    for (int idx = 0; idx < span->len; ++idx)
      glyphs += span->items[idx].gid >= 0 ? 1 : 0;
  }
  if (glyphs == 0 || glyphs > shown.size())
    return nullptr;
  const ShownCode* first = shown.data() + (shown.size() - glyphs);
  const ShownCode* code = first;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    if (code_widths_of(state, span) == nullptr)
      continue;
    for (int idx = 0; idx < span->len; ++idx) {
      const fz_text_item& item = span->items[idx];
      if (item.gid < 0)
        continue;
      if (code->font != span->font || code->advance->gid != item.gid)
        return nullptr;
      ++code;
    }
  }
  return first;
}

std::optional<ByCode> advance_by_code(const FontCodeWidths& widths, const ShownCode* shown,
                                      const fz_text_item& item) noexcept {
  if (shown != nullptr) {
    const CodeAdvance& code = *shown->advance;
    if (!code.has_width && !code.no_text)
      return std::nullopt;  // the glyph's own width
    return ByCode{code.width, code.no_text};
  }
  if (const CodeWidth* by = find_code_width(widths.by_glyph, item.gid, item.ucs))
    return ByCode{by->width, by->no_text};
  return std::nullopt;
}

// The widths a composite font of the span declares by CID, or nullptr for other fonts.
const FontCodeWidths* declared_widths_of(CaptureState& state, const fz_text_span* span) noexcept {
  if (span->wmode != 0)
    return nullptr;
  const auto found = state.code_widths.find(span->font);
  return found != state.code_widths.end() && found->second->declared ? found->second : nullptr;
}

// Whether the font's glyphs come from its own program rather than one substituted for it.
bool own_program(const fz_font* font) noexcept {
  return font->ft_face != nullptr && !font->flags.ft_substitute && !font->flags.ft_stretch;
}

// The room a glyph of a composite font takes on the page (items[idx]; `declared` its declared
// advance as found by glyph, `fallback` the font's default width): where the next glyph of its
// string stands where the declared advance ends, or where neither of the others does, that one;
// else the one it ends: the font program's own advance (a producer whose /W contradicts its font,
// its widths listed under the codes rather than the CIDs, sets each glyph by the program and
// makes up for the declared widths with its kerning) or the default width (in a program
// substituted for the font, a full-width letter whose glyph a half-width CID of the same letter
// shares, the width /W lists for that CID).
float shown_advance(fz_context* ctx, const fz_text_span* span, int idx, float declared,
                    float fallback, bool& program_seen) {
  const fz_text_item& item = span->items[idx];
  if (span->wmode != 0 || item.gid <= 0)
    return declared;
  // Once a glyph of the string stood where the program's advance ends, so do the others whose
  // next glyph tells nothing (a word gap kerned after it, the string's end).
  const auto program_if_seen = [&]() {
    if (!program_seen || !own_program(span->font))
      return declared;
    const float program = fz_advance_glyph(ctx, span->font, item.gid, 0);
    return program > 0.0F && std::fabs(program - declared) >= kWidthsDifferEm ? program : declared;
  };
  int next = idx + 1;
  while (next < span->len && span->items[next].gid < 0)
    ++next;
  if (next >= span->len)
    return program_if_seen();
  const fz_matrix& trm = span->trm;
  const float unit = trm.a * trm.a + trm.b * trm.b;
  if (!(unit > 0.0F))
    return declared;
  const float pen =
      ((span->items[next].x - item.x) * trm.a + (span->items[next].y - item.y) * trm.b) / unit;
  const auto ends_at_pen = [pen](float advance) { return std::fabs(pen - advance) <= kPenMatchEm; };
  if (ends_at_pen(declared))
    return declared;
  if (own_program(span->font)) {
    const float program = fz_advance_glyph(ctx, span->font, item.gid, 0);
    if (program > 0.0F && std::fabs(program - declared) >= kWidthsDifferEm &&
        ends_at_pen(program)) {
      program_seen = true;
      return program;
    }
    return program_if_seen();
  }
  // A space's room is set by word spacing and justification as much as by its width.
  return item.ucs != ' ' && ends_at_pen(fallback) ? fallback : declared;
}

}  // namespace kivo::formats::pdf::engine::detail
