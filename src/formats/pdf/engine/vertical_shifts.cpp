// Where the library sets the glyphs of vertical writing across their column (capture_state.hpp).
// The library's calls used here do not throw; only plain locals live across fz_try.
#include <algorithm>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// CIDs looked at per font at most (the whole two-byte code space), and per page: a page of many
// such fonts gives the fonts past its budget the default shift for every glyph.
constexpr int kMaxCids = 65536;
constexpr std::size_t kMaxPageCids = 4 * 65536;

// The glyph a CID draws, or -1.
int glyph_of(fz_context* ctx, pdf_font_desc* font, int cid) noexcept {
  int gid = -1;
  fz_var(gid);
  fz_try(ctx) {
    gid = pdf_font_cid_to_gid(ctx, font, cid);
  }
  fz_catch(ctx) {
    gid = -1;
  }
  return gid;
}

// How far the library moves a CID's glyph back from the pen, in text space units: across the
// column by the x of its vertical metrics (half its width unless /W2 says otherwise), and up it
// by their y (/DW2, 880 unless the font says otherwise).
pdf_vmtx metrics_of(fz_context* ctx, pdf_font_desc* font, int cid) noexcept {
  pdf_vmtx metrics = font->dvmtx;
  metrics.x = static_cast<short>(font->dhmtx.w / 2);
  fz_try(ctx) {
    metrics = pdf_lookup_vmtx(ctx, font, cid);
  }
  fz_catch(ctx) {
    metrics = font->dvmtx;
    metrics.x = static_cast<short>(font->dhmtx.w / 2);
  }
  return metrics;
}

}  // namespace

void record_vertical_shifts(fz_context* ctx, CaptureState& state, pdf_font_desc* font) noexcept {
  if (font == nullptr || font->font == nullptr || font->wmode == 0)
    return;
  try {
    if (state.vertical_shifts.contains(font->font))
      return;
    CaptureState::VerticalShifts shifts;
    shifts.other = static_cast<float>(font->dhmtx.w) / 2000.0F;
    shifts.other_rise = static_cast<float>(font->dvmtx.y) / 1000.0F;
    // The CIDs of the font's own widths and vertical metrics; every other one takes the default.
    int looked = 0;
    const auto add_range = [&](int lo, int hi) {
      for (int cid = lo;
           cid <= hi && looked < kMaxCids && state.vertical_cids_looked < kMaxPageCids;
           ++cid, ++looked, ++state.vertical_cids_looked) {
        const int gid = glyph_of(ctx, font, cid);
        if (gid < 0)
          continue;
        const int ucs = first_unicode(font, cid);
        const pdf_vmtx metrics = metrics_of(ctx, font, cid);
        const std::uint64_t key =
            (static_cast<std::uint64_t>(gid) << 32) | static_cast<std::uint32_t>(ucs);
        shifts.by_glyph.push_back(CodeWidth{key, static_cast<float>(metrics.x) / 1000.0F});
        shifts.rise_by_glyph.push_back(CodeWidth{key, static_cast<float>(metrics.y) / 1000.0F});
      }
    };
    for (int idx = 0; idx < font->hmtx_len; ++idx)
      add_range(font->hmtx[idx].lo, font->hmtx[idx].hi);
    for (int idx = 0; idx < font->vmtx_len; ++idx)
      add_range(font->vmtx[idx].lo, font->vmtx[idx].hi);
    std::sort(shifts.by_glyph.begin(), shifts.by_glyph.end());
    const auto same_key = [](const CodeWidth& a, const CodeWidth& b) { return a.key == b.key; };
    shifts.by_glyph.erase(std::unique(shifts.by_glyph.begin(), shifts.by_glyph.end(), same_key),
                          shifts.by_glyph.end());
    std::stable_sort(shifts.rise_by_glyph.begin(), shifts.rise_by_glyph.end());
    shifts.rise_by_glyph.erase(
        std::unique(shifts.rise_by_glyph.begin(), shifts.rise_by_glyph.end(), same_key),
        shifts.rise_by_glyph.end());
    state.vertical_shifts.emplace(font->font, std::move(shifts));
  } catch (...) {
    state.failed = true;
  }
}

}  // namespace kivo::formats::pdf::engine::detail
