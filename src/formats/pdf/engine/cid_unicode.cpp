// The CID-to-Unicode repair of composite fonts (capture_state.hpp): their /ToUnicode map is keyed
// by character code, the text shown is looked up by CID, and the library's re-keying through the
// encoding CMap loses the CIDs of multi-byte codes. Only plain locals live across fz_try here.
#include <cstring>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Marks a map as already checked (repaired, or found complete), so later text objects and pages
// that use the same cached font skip the walk.
constexpr char kCheckedName[] = "kivo-checked-to-unicode";

// Codes walked per font at most: an encoding CMap maps at most this many codes in practice, and
// a hostile one must not make the walk unbounded.
constexpr unsigned kMaxCodes = 1U << 18;

// A map recover_unicode has made wraps the font's map once that was looked at.
bool is_checked(const pdf_cmap* cmap) {
  return cmap != nullptr && (std::strcmp(cmap->cmap_name, kCheckedName) == 0 ||
                             std::strcmp(cmap->cmap_name, kRecoveredUnicodeName) == 0);
}

void mark_checked(pdf_cmap* cmap) {
  static_assert(sizeof(kCheckedName) <= sizeof(cmap->cmap_name));
  std::memcpy(cmap->cmap_name, kCheckedName, sizeof(kCheckedName));
}

// The Unicode of each code of one encoding range, added to by_cid under the code's CID; counts the
// CIDs the current map misses.
void add_range(fz_context* ctx, pdf_cmap* by_cid, pdf_cmap* by_code, const pdf_cmap* current,
               unsigned low, unsigned high, unsigned first_cid, unsigned& budget, int& missing) {
  for (unsigned code = low; code <= high && budget > 0; ++code, --budget) {
    const unsigned cid = first_cid + (code - low);
    if (cid > 0xFFFF)
      return;
    int ucs[8];
    const int count = pdf_lookup_cmap_full(by_code, code, ucs);
    if (count <= 0 || count > 8)
      continue;
    int known[8];
    if (pdf_lookup_cmap_full(const_cast<pdf_cmap*>(current), cid, known) <= 0)
      ++missing;
    if (count == 1)
      pdf_map_range_to_range(ctx, by_cid, cid, cid, ucs[0]);
    else
      pdf_map_one_to_many(ctx, by_cid, cid, ucs, static_cast<std::size_t>(count));
    if (code == high)
      return;
  }
}

}  // namespace

void repair_cid_unicode(fz_context* ctx, pdf_document* doc, pdf_font_desc* font,
                        pdf_obj* font_dict) noexcept {
  if (doc == nullptr || font == nullptr || font->encoding == nullptr ||
      font->to_unicode == nullptr || is_checked(font->to_unicode))
    return;
  pdf_obj* encoding = pdf_dict_get(ctx, font_dict, PDF_NAME(Encoding));
  pdf_obj* to_unicode = pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode));
  if (!pdf_is_stream(ctx, encoding) || !pdf_is_stream(ctx, to_unicode))
    return;
  pdf_cmap* by_code = nullptr;
  pdf_cmap* by_cid = nullptr;
  fz_var(by_code);
  fz_var(by_cid);
  fz_try(ctx) {
    by_code = pdf_load_embedded_cmap(ctx, doc, to_unicode);
    by_cid = pdf_new_cmap(ctx);
    pdf_add_codespace(ctx, by_cid, 0, 0xFFFF, 2);
    const pdf_cmap* enc = font->encoding;
    unsigned budget = kMaxCodes;
    int missing = 0;
    for (int idx = 0; idx < enc->rlen && budget > 0; ++idx) {
      add_range(ctx, by_cid, by_code, font->to_unicode, enc->ranges[idx].low, enc->ranges[idx].high,
                enc->ranges[idx].out, budget, missing);
    }
    for (int idx = 0; idx < enc->xlen && budget > 0; ++idx) {
      add_range(ctx, by_cid, by_code, font->to_unicode, enc->xranges[idx].low,
                enc->xranges[idx].high, enc->xranges[idx].out, budget, missing);
    }
    if (missing > 0) {
      pdf_sort_cmap(ctx, by_cid);
      mark_checked(by_cid);
      pdf_drop_cmap(ctx, font->to_unicode);
      font->to_unicode = pdf_keep_cmap(ctx, by_cid);
    } else {
      mark_checked(font->to_unicode);
    }
  }
  fz_always(ctx) {
    pdf_drop_cmap(ctx, by_cid);
    pdf_drop_cmap(ctx, by_code);
  }
  fz_catch(ctx) {
    // An unreadable CMap leaves the font's own map in place, marked so that later text objects
    // do not try again.
    mark_checked(font->to_unicode);
  }
}

}  // namespace kivo::formats::pdf::engine::detail
