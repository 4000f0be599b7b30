// Advances by character code for simple fonts whose codes share a glyph (capture_state.hpp). The
// library's calls used here do not throw; only plain locals live while they run.
#include <algorithm>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr int kSimpleCodes = 256;

// The first Unicode value the library gives a shown code, as its text interpreter decides it: the
// /ToUnicode map, else the encoding's glyph name, else U+FFFD.
int first_unicode(pdf_font_desc* font, int cid) {
  int ucs[8];
  int count = 0;
  if (font->to_unicode != nullptr)
    count = pdf_lookup_cmap_full(font->to_unicode, static_cast<unsigned>(cid), ucs);
  if (count == 0 && static_cast<std::size_t>(cid) < font->cid_to_ucs_len) {
    ucs[0] = font->cid_to_ucs[cid];
    count = 1;
  }
  if (count <= 0 || (count == 1 && ucs[0] == 0))
    return 0xFFFD;
  return ucs[0];
}

// The font's advances by code: empty unless some glyph is shown by codes of different widths.
std::vector<CodeWidth> widths_by_code(fz_context* ctx, pdf_font_desc* font) {
  std::vector<CodeWidth> widths;
  // A simple font shows one-byte codes through a 256-entry code-to-glyph table; composite fonts
  // and Type3 fonts (whose glyph is the code) keep one width per glyph already.
  if (font->cid_to_gid == nullptr || font->cid_to_gid_len != kSimpleCodes ||
      font->font->t3procs != nullptr)
    return widths;
  widths.reserve(kSimpleCodes);
  // Only the codes the font gives a width (/FirstChar to /LastChar): other codes draw whatever the
  // font program has at their number, at the default width, and are not what a page shows.
  for (int range = 0; range < font->hmtx_len; ++range) {
    const pdf_hmtx& entry = font->hmtx[range];
    const float width = static_cast<float>(entry.w) / 1000.0F;
    for (int cid = entry.lo; cid <= entry.hi && cid < kSimpleCodes; ++cid) {
      const int gid = pdf_font_cid_to_gid(ctx, font, cid);
      if (gid < 0)
        continue;
      const auto key = (static_cast<std::uint64_t>(gid) << 32) |
                       static_cast<std::uint32_t>(first_unicode(font, cid));
      widths.push_back({key, width});
    }
  }
  std::stable_sort(widths.begin(), widths.end());
  bool shared = false;  // some glyph is shown by codes of different widths
  for (std::size_t idx = 1; idx < widths.size(); ++idx) {
    shared = shared || ((widths[idx].key >> 32) == (widths[idx - 1].key >> 32) &&
                        widths[idx].width != widths[idx - 1].width);
  }
  if (shared) {
    // Codes with the same glyph and Unicode value keep the widest, as the library would.
    std::size_t kept = 0;
    for (std::size_t idx = 0; idx < widths.size(); ++idx) {
      if (kept > 0 && widths[kept - 1].key == widths[idx].key)
        widths[kept - 1].width = std::max(widths[kept - 1].width, widths[idx].width);
      else
        widths[kept++] = widths[idx];
    }
    widths.resize(kept);
    return widths;
  }
  widths.clear();
  widths.shrink_to_fit();
  return widths;
}

}  // namespace

void record_code_widths(fz_context* ctx, CaptureState& state, pdf_font_desc* font,
                        pdf_obj* font_dict) noexcept {
  try {
    if (state.code_widths.contains(font->font))
      return;
    // Fonts are cached for the document by object number; a direct font dictionary (no number)
    // is looked at on each page.
    const int number = pdf_is_indirect(ctx, font_dict) ? pdf_to_num(ctx, font_dict) : 0;
    static const std::vector<CodeWidth> kNone;
    const std::vector<CodeWidth>* widths = &kNone;
    if (number > 0 && state.document_code_widths != nullptr) {
      auto found = state.document_code_widths->find(number);
      if (found == state.document_code_widths->end())
        found = state.document_code_widths->emplace(number, widths_by_code(ctx, font)).first;
      widths = &found->second;
    } else if (std::vector<CodeWidth> own = widths_by_code(ctx, font); !own.empty()) {
      state.page_code_widths.push_back(std::move(own));
      widths = &state.page_code_widths.back();
    }
    state.code_widths.emplace(font->font, widths);
  } catch (...) {
    state.failed = true;
  }
}

float code_width(const std::vector<CodeWidth>& widths, int gid, int ucs, float fallback) noexcept {
  const CodeWidth probe{(static_cast<std::uint64_t>(gid) << 32) | static_cast<std::uint32_t>(ucs),
                        0.0F};
  const auto found = std::lower_bound(widths.begin(), widths.end(), probe);
  return found != widths.end() && found->key == probe.key ? found->width : fallback;
}

}  // namespace kivo::formats::pdf::engine::detail
