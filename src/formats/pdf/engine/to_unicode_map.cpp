// A font's Unicode map, loaded as the PDF library loads it, at a cost that follows the size of
// the file's map rather than of the code space.
//
// The library keys a composite font's /ToUnicode map (by character code) by CID: for every code of
// every range of the font's encoding CMap it looks the code up in the /ToUnicode map and adds what
// it finds. For the usual Identity encoding that is 65,536 lookups and as many single-code
// additions per font, though the map names a few hundred codes. The loader here makes the same
// additions in the same order, and skips only codes at which no lookup can find anything: those
// outside every range and one-to-many entry of the /ToUnicode map and of the maps it uses. The map
// it builds is the library's, entry for entry.
//
// These definitions take the place of the library's at link time (engine_linked_unicode_maps()
// keeps this object in every link). The library reports errors by longjmp, so only plain locals
// live in these frames.

#include "formats/pdf/engine/to_unicode_map.hpp"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

// The library functions replaced here are those of its 1.21 series; other versions keep their own.
#if FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21
#define KIVO_OWN_UNICODE_MAPS 1
#else
#define KIVO_OWN_UNICODE_MAPS 0
#endif

#if KIVO_OWN_UNICODE_MAPS

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

// Codes low..high at which a lookup in a map may find something.
struct CodeSpan {
  unsigned low = 0;
  unsigned high = 0;
};

// The maps a lookup in `cmap` reads, in order: the map itself and those it uses, each once (a
// chain that comes back on itself ends there).
constexpr int kMaxChain = 64;
int lookup_chain(pdf_cmap* cmap, pdf_cmap* (&chain)[kMaxChain]) {
  int length = 0;
  for (pdf_cmap* at = cmap; at != nullptr && length < kMaxChain; at = at->usecmap) {
    if (std::find(chain, chain + length, at) != chain + length)
      break;
    chain[length++] = at;
  }
  return length;
}

// The spans of codes the maps of `chain` name, sorted and merged into disjoint spans; returns how
// many. `spans` holds room for every range and one-to-many entry of the chain.
int named_codes(pdf_cmap* const* chain, int chain_length, CodeSpan* spans) {
  int count = 0;
  for (int map_idx = 0; map_idx < chain_length; ++map_idx) {
    const pdf_cmap* cmap = chain[map_idx];
    for (int idx = 0; idx < cmap->rlen; ++idx)
      spans[count++] = {cmap->ranges[idx].low, cmap->ranges[idx].high};
    for (int idx = 0; idx < cmap->xlen; ++idx)
      spans[count++] = {cmap->xranges[idx].low, cmap->xranges[idx].high};
    for (int idx = 0; idx < cmap->mlen; ++idx)
      spans[count++] = {cmap->mranges[idx].low, cmap->mranges[idx].low};
  }
  std::sort(spans, spans + count,
            [](const CodeSpan& a, const CodeSpan& b) { return a.low < b.low; });
  int merged = 0;
  for (int idx = 0; idx < count; ++idx) {
    if (spans[idx].low > spans[idx].high)
      continue;  // names no code
    if (merged > 0 && spans[idx].low <= spans[merged - 1].high) {
      spans[merged - 1].high = std::max(spans[merged - 1].high, spans[idx].high);
    } else {
      spans[merged++] = spans[idx];
    }
  }
  return merged;
}

// What the codes cpt..cpt+n of one encoding range map to, added under gid..gid+n: the library's
// walk over every code, made only at the codes the map names.
void remap_range(fz_context* ctx, pdf_cmap* ucs_from_gid, unsigned cpt, unsigned gid, unsigned n,
                 pdf_cmap* ucs_from_cpt, const CodeSpan* spans, int span_count) {
  const unsigned last = cpt + n;
  const CodeSpan* span =
      std::lower_bound(spans, spans + span_count, cpt,
                       [](const CodeSpan& s, unsigned code) { return s.high < code; });
  int ucsbuf[PDF_MRANGE_CAP];
  for (; span != spans + span_count && span->low <= last; ++span) {
    const unsigned from = std::max(span->low, cpt);
    const unsigned to = std::min(span->high, last);
    for (unsigned code = from;; ++code) {
      const unsigned to_gid = gid + (code - cpt);
      const int ucslen = pdf_lookup_cmap_full(ucs_from_cpt, code, ucsbuf);
      if (ucslen == 1)
        pdf_map_range_to_range(ctx, ucs_from_gid, to_gid, to_gid, ucsbuf[0]);
      else if (ucslen > 1)
        pdf_map_one_to_many(ctx, ucs_from_gid, to_gid, ucsbuf, static_cast<size_t>(ucslen));
      if (code == to)
        break;
    }
  }
}

// ucs_from_cpt keyed by what gid_from_cpt maps each code to, built as the library builds it.
pdf_cmap* remap_cmap(fz_context* ctx, pdf_cmap* gid_from_cpt, pdf_cmap* ucs_from_cpt,
                     const CodeSpan* spans, int span_count) {
  pdf_cmap* ucs_from_gid = pdf_new_cmap(ctx);
  fz_try(ctx) {
    if (gid_from_cpt->usecmap != nullptr)
      ucs_from_gid->usecmap =
          remap_cmap(ctx, gid_from_cpt->usecmap, ucs_from_cpt, spans, span_count);
    for (int idx = 0; idx < gid_from_cpt->codespace_len; ++idx)
      pdf_add_codespace(ctx, ucs_from_gid, gid_from_cpt->codespace[idx].low,
                        gid_from_cpt->codespace[idx].high,
                        static_cast<size_t>(gid_from_cpt->codespace[idx].n));
    for (int idx = 0; idx < gid_from_cpt->rlen; ++idx) {
      const pdf_range& range = gid_from_cpt->ranges[idx];
      remap_range(ctx, ucs_from_gid, range.low, range.out,
                  static_cast<unsigned>(range.high - range.low), ucs_from_cpt, spans, span_count);
    }
    for (int idx = 0; idx < gid_from_cpt->xlen; ++idx) {
      const pdf_xrange& range = gid_from_cpt->xranges[idx];
      remap_range(ctx, ucs_from_gid, range.low, range.out, range.high - range.low, ucs_from_cpt,
                  spans, span_count);
    }
    // Encoding CMaps map no code to several CIDs, so their one-to-many entries are not read.
    pdf_sort_cmap(ctx, ucs_from_gid);
  }
  fz_catch(ctx) {
    pdf_drop_cmap(ctx, ucs_from_gid);
    fz_rethrow(ctx);
  }
  return ucs_from_gid;
}

// The font's encoding applied to a /ToUnicode map (dropped here).
pdf_cmap* keyed_by_cid(fz_context* ctx, pdf_font_desc* font, pdf_cmap* ucs_from_cpt) {
  pdf_cmap* ucs_from_gid = nullptr;
  CodeSpan* spans = nullptr;
  fz_var(ucs_from_gid);
  fz_var(spans);
  fz_try(ctx) {
    pdf_cmap* chain[kMaxChain] = {};
    const int chain_length = lookup_chain(ucs_from_cpt, chain);
    size_t room = 0;
    for (int idx = 0; idx < chain_length; ++idx)
      room += static_cast<size_t>(chain[idx]->rlen) + static_cast<size_t>(chain[idx]->xlen) +
              static_cast<size_t>(chain[idx]->mlen);
    spans = fz_malloc_array(ctx, room > 0 ? room : 1, CodeSpan);
    const int span_count = named_codes(chain, chain_length, spans);
    ucs_from_gid = remap_cmap(ctx, font->encoding, ucs_from_cpt, spans, span_count);
  }
  fz_always(ctx) {
    fz_free(ctx, spans);
    pdf_drop_cmap(ctx, ucs_from_cpt);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
  return ucs_from_gid;
}

// The library's base encodings: a simple font's names are mostly those of its base encoding, the
// very strings of the library's table at the same codes.
constexpr std::size_t kBaseEncodings = 4;
const char* const* base_encoding(std::size_t idx) {
  const char* const* tables[kBaseEncodings] = {
      fz_glyph_name_from_win_ansi, fz_glyph_name_from_mac_roman, fz_glyph_name_from_adobe_standard,
      fz_glyph_name_from_mac_expert};
  return tables[idx];
}

// What fz_unicode_from_glyph_name() gives for every name of the base encodings, code by code,
// worked out once: the tables are constant, and so is what their names read as.
struct BaseEncodingCharacters {
  std::array<std::array<int, 256>, kBaseEncodings> chars{};
};

const BaseEncodingCharacters& base_encoding_characters() {
  static const BaseEncodingCharacters characters = [] {
    BaseEncodingCharacters read;
    for (std::size_t idx = 0; idx < kBaseEncodings; ++idx) {
      const char* const* names = base_encoding(idx);
      for (std::size_t code = 0; code < 256; ++code)
        read.chars[idx][code] =
            names[code] != nullptr ? fz_unicode_from_glyph_name(names[code]) : 0;
    }
    return read;
  }();
  return characters;
}

// fz_unicode_from_glyph_name(name) for the name of `code` (below 256), read from the base
// encodings' characters when it is their string at that code.
int unicode_of_name(const char* name, std::size_t code) {
  for (std::size_t idx = 0; idx < kBaseEncodings; ++idx) {
    if (base_encoding(idx)[code] == name)
      return base_encoding_characters().chars[idx][code];
  }
  return fz_unicode_from_glyph_name(name);
}

}  // namespace

extern "C" void pdf_load_to_unicode(fz_context* ctx, pdf_document* doc, pdf_font_desc* font,
                                    const char** strings, char* collection, pdf_obj* cmapstm) {
  if (pdf_is_stream(ctx, cmapstm)) {
    font->to_unicode = keyed_by_cid(ctx, font, pdf_load_embedded_cmap(ctx, doc, cmapstm));
    font->size += pdf_cmap_size(ctx, font->to_unicode);
  } else if (pdf_is_name(ctx, cmapstm)) {
    font->to_unicode =
        keyed_by_cid(ctx, font, pdf_load_system_cmap(ctx, pdf_to_name(ctx, cmapstm)));
    font->size += pdf_cmap_size(ctx, font->to_unicode);
  } else if (collection != nullptr) {
    // The Unicode maps of the character collections the library carries.
    static constexpr const char* kCollectionMaps[][2] = {
        {"Adobe-CNS1", "Adobe-CNS1-UCS2"},
        {"Adobe-GB1", "Adobe-GB1-UCS2"},
        {"Adobe-Japan1", "Adobe-Japan1-UCS2"},
        {"Adobe-Korea1", "Adobe-Korea1-UCS2"},
    };
    for (const auto& [name, map] : kCollectionMaps) {
      if (std::strcmp(collection, name) == 0) {
        font->to_unicode = pdf_load_system_cmap(ctx, map);
        break;
      }
    }
  }
  if (strings != nullptr) {
    constexpr size_t kCodes = 256;
    font->cid_to_ucs =
        static_cast<unsigned short*>(fz_malloc(ctx, kCodes * sizeof(*font->cid_to_ucs)));
    font->cid_to_ucs_len = kCodes;
    font->size += kCodes * sizeof(*font->cid_to_ucs);
    for (size_t code = 0; code < kCodes; ++code)
      font->cid_to_ucs[code] =
          strings[code] != nullptr
              ? static_cast<unsigned short>(unicode_of_name(strings[code], code))
              : static_cast<unsigned short>(FZ_REPLACEMENT_CHARACTER);
  }
}

#endif  // KIVO_OWN_UNICODE_MAPS

namespace kivo::formats::pdf::engine {

bool engine_linked_unicode_maps() {
  return KIVO_OWN_UNICODE_MAPS != 0;
}

}  // namespace kivo::formats::pdf::engine
