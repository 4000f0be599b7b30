// Advances by character code for simple fonts whose codes share a glyph (capture_state.hpp). The
// library's calls used here do not throw; only plain locals live while they run.
#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <cctype>
#include <set>
#include <string_view>

#include "formats/pdf/engine/capture_state.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

constexpr int kSimpleCodes = 256;

// Reads CMap tokens: hexadecimal strings as numbers (with their digit count), and the other
// tokens that matter between them.
struct CmapScanner {
  std::string_view text;
  std::size_t pos = 0;

  enum class Kind : std::uint8_t { Hex, Open, Word, End };
  struct Token {
    Kind kind = Kind::End;
    std::uint32_t value = 0;  // of a Hex token
    std::size_t digits = 0;   // of a Hex token; 0 for "<>"
    std::string_view word;    // of a Word token
  };

  Token next() {
    while (pos < text.size()) {
      const char ch = text[pos];
      if (ch == '<') {
        Token token{Kind::Hex, 0, 0, {}};
        ++pos;
        while (pos < text.size() && text[pos] != '>') {
          const char digit = text[pos++];
          const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                            : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                            : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                           : -1;
          if (value < 0)
            continue;  // white space inside the string
          token.value = (token.value << 4) | static_cast<std::uint32_t>(value);
          ++token.digits;
        }
        ++pos;
        return token;
      }
      if (ch == '[') {
        ++pos;
        return Token{Kind::Open, 0, 0, {}};
      }
      if (std::isalpha(static_cast<unsigned char>(ch)) != 0) {
        const std::size_t start = pos;
        while (pos < text.size() && std::isalpha(static_cast<unsigned char>(text[pos])) != 0)
          ++pos;
        return Token{Kind::Word, 0, 0, text.substr(start, pos - start)};
      }
      ++pos;
    }
    return Token{};
  }
};

// The one-byte codes a /ToUnicode map gives an empty text ("<41> <>"). The library drops such
// entries, so the map is read here; only such entries are looked for.
std::array<bool, kSimpleCodes> codes_without_text(std::string_view cmap) {
  std::array<bool, kSimpleCodes> out{};
  CmapScanner scanner{cmap};
  using Kind = CmapScanner::Kind;
  enum class Section : std::uint8_t { None, Char, Range } section = Section::None;
  for (CmapScanner::Token token = scanner.next(); token.kind != Kind::End; token = scanner.next()) {
    if (token.kind == Kind::Word) {
      section = token.word == "beginbfchar" ? Section::Char
                : token.word == "beginbfrange"
                    ? Section::Range
                    : (token.word.starts_with("end") ? Section::None : section);
      continue;
    }
    if (token.kind != Kind::Hex || section == Section::None)
      continue;
    const std::uint32_t low = token.value;
    std::uint32_t high = low;
    if (section == Section::Range) {
      const CmapScanner::Token upper = scanner.next();
      if (upper.kind != Kind::Hex)
        continue;
      high = upper.value;
    }
    const CmapScanner::Token target = scanner.next();
    if (target.kind == Kind::Hex && target.digits == 0) {
      for (std::uint32_t code = low; code <= high && code < kSimpleCodes; ++code)
        out[code] = true;
    }
  }
  return out;
}

// The codes the font's /ToUnicode stream maps to an empty text.
std::array<bool, kSimpleCodes> codes_without_text(fz_context* ctx, pdf_obj* font_dict) {
  pdf_obj* stream = pdf_dict_get(ctx, font_dict, PDF_NAME(ToUnicode));
  if (!pdf_is_stream(ctx, stream))
    return {};
  fz_buffer* buffer = load_stream_bytes(ctx, stream);
  if (buffer == nullptr)
    return {};
  unsigned char* data = nullptr;
  const std::size_t size = fz_buffer_storage(ctx, buffer, &data);
  std::array<bool, kSimpleCodes> out{};
  try {
    out = codes_without_text(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (...) {
    out = {};
  }
  fz_drop_buffer(ctx, buffer);
  return out;
}

// Every one-byte code of a simple font: the glyph it draws, its /Widths entry and whether it has
// text.
std::vector<CodeAdvance> advances_by_code(fz_context* ctx, pdf_font_desc* font,
                                          const std::array<bool, kSimpleCodes>& without_text) {
  std::vector<CodeAdvance> advances(kSimpleCodes);
  for (int cid = 0; cid < kSimpleCodes; ++cid) {
    CodeAdvance& advance = advances[static_cast<std::size_t>(cid)];
    advance.gid = pdf_font_cid_to_gid(ctx, font, cid);
    advance.no_text = without_text[static_cast<std::size_t>(cid)];
  }
  for (int range = 0; range < font->hmtx_len; ++range) {
    const pdf_hmtx& entry = font->hmtx[range];
    for (int cid = entry.lo; cid <= entry.hi && cid < kSimpleCodes; ++cid) {
      CodeAdvance& advance = advances[static_cast<std::size_t>(cid)];
      advance.width = static_cast<float>(entry.w) / 1000.0F;
      advance.has_width = true;
    }
  }
  return advances;
}

// CIDs looked at one by one for one composite font's widths at most: every CID a font can have,
// once; and for all the fonts of a document, kept for its life. A /W whose ranges overlap past
// this, or a font past the document's total, keeps the library's widths by glyph.
constexpr std::size_t kMaxDeclaredCids = std::size_t{1} << 16;
constexpr std::size_t kMaxDocumentDeclaredCids = std::size_t{1} << 22;

// The widths a composite font of horizontal writing declares for its CIDs (/W, /DW). The library's
// own table of widths by glyph reads the /W ranges as character codes, which they are not unless
// the encoding is an identity, and the font program's advances are not the ones the page was laid
// out with. CIDs drawn as the glyph of their own number keep the file's ranges, looked up by the
// glyph; those drawn through a CID-to-glyph table are listed by the glyph each draws and its first
// Unicode value.
// `listed`: the CIDs listed so far for the document (nullptr: not counted).
void declared_widths(fz_context* ctx, pdf_font_desc* font, FontCodeWidths& out,
                     std::size_t* listed) {
  // CIDs from this one on draw the glyph of their own number.
  int from = 0;
  if (font->to_ttf_cmap != nullptr)
    from = static_cast<int>(kMaxDeclaredCids);
  else if (font->cid_to_gid != nullptr && fz_font_ft_face(ctx, font->font) != nullptr)
    from = static_cast<int>(std::min(font->cid_to_gid_len, kMaxDeclaredCids));
  std::vector<CodeWidth>& widths = out.declared_by_glyph;
  std::size_t looked = 0;
  for (int range = 0; range < font->hmtx_len; ++range) {
    const pdf_hmtx& entry = font->hmtx[range];
    const int low = entry.lo;
    const int high = std::min<int>(entry.hi, from - 1);
    if (high < low)
      continue;
    looked += static_cast<std::size_t>(high - low + 1);
    if (looked > kMaxDeclaredCids ||
        (listed != nullptr && *listed + looked > kMaxDocumentDeclaredCids)) {
      widths.clear();
      return;
    }
    const float width = static_cast<float>(entry.w) / 1000.0F;
    for (int cid = low; cid <= high; ++cid) {
      const int gid = pdf_font_cid_to_gid(ctx, font, cid);
      if (gid < 0)
        continue;
      const auto key = (static_cast<std::uint64_t>(gid) << 32) |
                       static_cast<std::uint32_t>(first_unicode(font, cid));
      widths.push_back({key, width, false});
    }
  }
  std::stable_sort(widths.begin(), widths.end());
  std::size_t kept = 0;
  for (std::size_t idx = 0; idx < widths.size(); ++idx) {
    if (kept > 0 && widths[kept - 1].key == widths[idx].key)
      widths[kept - 1].width = std::max(widths[kept - 1].width, widths[idx].width);
    else
      widths[kept++] = widths[idx];
  }
  widths.resize(kept);
  widths.shrink_to_fit();
  if (listed != nullptr)
    *listed += looked;
  out.declared_ranges = apart_ranges(
      std::span<const pdf_hmtx>(font->hmtx, static_cast<std::size_t>(std::max(font->hmtx_len, 0))),
      from);
  out.declared_from_cid = from;
  out.declared_default = static_cast<float>(font->dhmtx.w) / 1000.0F;
  out.declared = true;
}

// The font's advances by code: empty unless some glyph is shown by codes of different widths, or
// some code is mapped to an empty text. A composite font's declared widths instead.
FontCodeWidths widths_by_code(fz_context* ctx, pdf_font_desc* font, pdf_obj* font_dict,
                              std::size_t* listed) {
  FontCodeWidths out;
  if (pdf_name_eq(ctx, pdf_dict_get(ctx, font_dict, PDF_NAME(Subtype)), PDF_NAME(Type0)) != 0) {
    if (font->wmode == 0)
      declared_widths(ctx, font, out, listed);
    return out;
  }
  // A simple font shows one-byte codes through a 256-entry code-to-glyph table; composite fonts
  // and Type3 fonts (whose glyph is the code) keep one width per glyph already.
  if (font->cid_to_gid == nullptr || font->cid_to_gid_len != kSimpleCodes ||
      font->font->t3procs != nullptr)
    return out;
  std::vector<CodeWidth>& widths = out.by_glyph;
  widths.reserve(kSimpleCodes);
  std::array<bool, kSimpleCodes> without_text = codes_without_text(ctx, font_dict);
  const std::array<bool, kSimpleCodes> nothing_drawn = codes_drawing_nothing(ctx, font, font_dict);
  for (std::size_t code = 0; code < without_text.size(); ++code)
    without_text[code] = without_text[code] || nothing_drawn[code];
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
      widths.push_back({key, width, without_text[static_cast<std::size_t>(cid)]});
    }
  }
  // Codes mapped to no text count even where the font gives them no width of their own.
  for (int cid = 0; cid < kSimpleCodes; ++cid) {
    if (!without_text[static_cast<std::size_t>(cid)])
      continue;
    const int gid = pdf_font_cid_to_gid(ctx, font, cid);
    if (gid < 0)
      continue;
    const auto key = (static_cast<std::uint64_t>(gid) << 32) |
                     static_cast<std::uint32_t>(first_unicode(font, cid));
    widths.push_back({key, static_cast<float>(pdf_lookup_hmtx(ctx, font, cid).w) / 1000.0F, true});
  }
  std::stable_sort(widths.begin(), widths.end());
  bool needed =
      false;  // some glyph is shown by codes of different widths, or some code has no text
  for (std::size_t idx = 0; idx < widths.size(); ++idx) {
    needed = needed || widths[idx].no_text ||
             (idx > 0 && (widths[idx].key >> 32) == (widths[idx - 1].key >> 32) &&
              widths[idx].width != widths[idx - 1].width);
  }
  if (!needed)
    return FontCodeWidths{};
  // For glyphs whose code is not known: codes with the same glyph and Unicode value keep the
  // widest, as the library would. They have no text when one of them is mapped to none: the
  // others (U+FFFD on the same glyph, mostly .notdef) are codes the font maps to nothing at all,
  // which a page does not show.
  std::size_t kept = 0;
  for (std::size_t idx = 0; idx < widths.size(); ++idx) {
    if (kept > 0 && widths[kept - 1].key == widths[idx].key) {
      widths[kept - 1].width = std::max(widths[kept - 1].width, widths[idx].width);
      widths[kept - 1].no_text = widths[kept - 1].no_text || widths[idx].no_text;
    } else {
      widths[kept++] = widths[idx];
    }
  }
  widths.resize(kept);
  out.by_code = advances_by_code(ctx, font, without_text);
  return out;
}

}  // namespace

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

const FontCodeWidths* record_code_widths(fz_context* ctx, CaptureState& state, pdf_font_desc* font,
                                         pdf_obj* font_dict) noexcept {
  try {
    if (const auto known = state.code_widths.find(font->font); known != state.code_widths.end())
      return known->second;
    // Fonts are cached for the document by object number; a direct font dictionary (no number)
    // is looked at on each page.
    const int number = pdf_is_indirect(ctx, font_dict) ? pdf_to_num(ctx, font_dict) : 0;
    static const FontCodeWidths kNone;
    const FontCodeWidths* widths = &kNone;
    if (number > 0 && state.document_code_widths != nullptr) {
      auto found = state.document_code_widths->find(number);
      if (found == state.document_code_widths->end())
        found =
            state.document_code_widths
                ->emplace(number, widths_by_code(ctx, font, font_dict, state.declared_cids_listed))
                .first;
      widths = &found->second;
    } else if (FontCodeWidths own = widths_by_code(ctx, font, font_dict, nullptr);
               !own.empty() || own.declared) {
      state.page_code_widths.push_back(std::move(own));
      widths = &state.page_code_widths.back();
    }
    state.code_widths.emplace(font->font, widths);
    return widths;
  } catch (...) {
    state.failed = true;
    return nullptr;
  }
}

void note_shown_codes(CaptureState& state, const char* str, std::size_t len) noexcept {
  const FollowedState& followed = state.followed;
  if (followed.coded_widths == nullptr || len == 0)
    return;
  // Codes of text never painted (hidden content) would pile up: past this many, the oldest go, and
  // text with more glyphs of such fonts than remain falls back to the widths by glyph.
  constexpr std::size_t kMaxShownCodes = std::size_t{1} << 18;
  try {
    if (state.shown_codes.size() + len > kMaxShownCodes)
      state.shown_codes.clear();
    const std::vector<CodeAdvance>& by_code = followed.coded_widths->by_code;
    for (std::size_t idx = 0; idx < len; ++idx)
      state.shown_codes.push_back(
          {followed.coded_font, &by_code[static_cast<unsigned char>(str[idx])]});
  } catch (...) {
    state.failed = true;
  }
}

const CodeWidth* find_code_width(const std::vector<CodeWidth>& widths, int gid, int ucs) noexcept {
  const CodeWidth probe{(static_cast<std::uint64_t>(gid) << 32) | static_cast<std::uint32_t>(ucs)};
  const auto found = std::lower_bound(widths.begin(), widths.end(), probe);
  return found != widths.end() && found->key == probe.key ? &*found : nullptr;
}

namespace {

// apart_ranges() of ranges that come in order of their first CID and apart (the usual /W array):
// each keeps its own width, neighbours of one width joined. Nothing when two overlap or come out
// of order.
std::optional<std::vector<CidRangeWidth>> ranges_in_order(std::span<const pdf_hmtx> ranges,
                                                          int from) {
  std::vector<CidRangeWidth> out;
  for (const pdf_hmtx& entry : ranges) {
    const int low = std::max<int>(entry.lo, from);
    const int high = entry.hi;
    if (high < low)
      continue;
    if (!out.empty() && low <= out.back().last)
      return std::nullopt;
    const float width = static_cast<float>(entry.w) / 1000.0F;
    if (!out.empty() && out.back().last == low - 1 && out.back().width == width)
      out.back().last = high;
    else
      out.push_back({low, high, width});
  }
  out.shrink_to_fit();
  return out;
}

}  // namespace

std::vector<CidRangeWidth> apart_ranges(std::span<const pdf_hmtx> ranges, int from) {
  if (std::optional<std::vector<CidRangeWidth>> in_order = ranges_in_order(ranges, from))
    return std::move(*in_order);
  struct Edge {
    int at = 0;
    bool opens = false;
    float width = 0.0F;
  };
  std::vector<Edge> edges;
  for (const pdf_hmtx& entry : ranges) {
    const int low = std::max<int>(entry.lo, from);
    const int high = entry.hi;
    if (high < low)
      continue;
    const float width = static_cast<float>(entry.w) / 1000.0F;
    edges.push_back({low, true, width});
    edges.push_back({high + 1, false, width});
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.at < b.at; });
  std::multiset<float> open;
  std::vector<CidRangeWidth> out;
  for (std::size_t idx = 0; idx < edges.size();) {
    const int at = edges[idx].at;
    for (; idx < edges.size() && edges[idx].at == at; ++idx) {
      if (edges[idx].opens)
        open.insert(edges[idx].width);
      else
        open.erase(open.find(edges[idx].width));
    }
    if (open.empty() || idx == edges.size())
      continue;
    const float width = *open.rbegin();
    if (!out.empty() && out.back().last == at - 1 && out.back().width == width)
      out.back().last = edges[idx].at - 1;
    else
      out.push_back({at, edges[idx].at - 1, width});
  }
  out.shrink_to_fit();
  return out;
}

float declared_width(const FontCodeWidths& widths, int gid, int ucs,
                     bool glyphs_tell_cids) noexcept {
  if (const CodeWidth* by = find_code_width(widths.declared_by_glyph, gid, ucs))
    return by->width;
  if (gid != 0 && glyphs_tell_cids) {
    const CodeWidth probe{static_cast<std::uint64_t>(gid) << 32};
    const auto found =
        std::lower_bound(widths.declared_by_glyph.begin(), widths.declared_by_glyph.end(), probe);
    if (found != widths.declared_by_glyph.end() && (found->key >> 32) == probe.key >> 32)
      return found->width;
  }
  // CIDs past the table draw the glyph of their own number, whichever program draws it.
  if (gid >= widths.declared_from_cid) {
    const auto after =
        std::upper_bound(widths.declared_ranges.begin(), widths.declared_ranges.end(), gid,
                         [](int cid, const CidRangeWidth& range) { return cid < range.first; });
    if (after != widths.declared_ranges.begin() && gid <= std::prev(after)->last)
      return std::prev(after)->width;
  }
  return widths.declared_default;
}

fz_buffer* load_stream_bytes(fz_context* ctx, pdf_obj* stream) noexcept {
  fz_buffer* buffer = nullptr;
  fz_var(buffer);
  fz_try(ctx) {
    buffer = pdf_load_stream(ctx, stream);
  }
  fz_catch(ctx) {
    buffer = nullptr;
  }
  return buffer;
}

}  // namespace kivo::formats::pdf::engine::detail
