#include "formats/pdf/engine/to_unicode_map.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace kivo::formats::pdf::engine {
namespace {

// The library's way of keying a /ToUnicode map by CID: every code of every encoding range looked
// up. The engine's loader must build the same map.
pdf_cmap* walk_every_code(fz_context* ctx, pdf_cmap* gid_from_cpt, pdf_cmap* ucs_from_cpt) {
  pdf_cmap* out = pdf_new_cmap(ctx);
  if (gid_from_cpt->usecmap != nullptr)
    out->usecmap = walk_every_code(ctx, gid_from_cpt->usecmap, ucs_from_cpt);
  for (int idx = 0; idx < gid_from_cpt->codespace_len; ++idx)
    pdf_add_codespace(ctx, out, gid_from_cpt->codespace[idx].low,
                      gid_from_cpt->codespace[idx].high,
                      static_cast<size_t>(gid_from_cpt->codespace[idx].n));
  const auto walk = [&](unsigned low, unsigned high, unsigned first_cid) {
    for (unsigned code = low; code <= high; ++code) {
      int ucs[PDF_MRANGE_CAP];
      const int len = pdf_lookup_cmap_full(ucs_from_cpt, code, ucs);
      const unsigned cid = first_cid + (code - low);
      if (len == 1)
        pdf_map_range_to_range(ctx, out, cid, cid, ucs[0]);
      else if (len > 1)
        pdf_map_one_to_many(ctx, out, cid, ucs, static_cast<size_t>(len));
    }
  };
  for (int idx = 0; idx < gid_from_cpt->rlen; ++idx)
    walk(gid_from_cpt->ranges[idx].low, gid_from_cpt->ranges[idx].high,
         gid_from_cpt->ranges[idx].out);
  for (int idx = 0; idx < gid_from_cpt->xlen; ++idx)
    walk(gid_from_cpt->xranges[idx].low, gid_from_cpt->xranges[idx].high,
         gid_from_cpt->xranges[idx].out);
  pdf_sort_cmap(ctx, out);
  return out;
}

std::vector<int> lookup(pdf_cmap* cmap, unsigned cid) {
  int ucs[PDF_MRANGE_CAP];
  const int len = cmap != nullptr ? pdf_lookup_cmap_full(cmap, cid, ucs) : 0;
  return std::vector<int>(ucs, ucs + (len > 0 ? len : 0));
}

pdf_obj* add_cmap_stream(fz_context* ctx, pdf_document* doc, const std::string& text) {
  fz_buffer* buffer = fz_new_buffer_from_copied_data(
      ctx, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  pdf_obj* stream = pdf_add_stream(ctx, doc, buffer, nullptr, 0);
  fz_drop_buffer(ctx, buffer);
  return stream;
}

std::string cmap_text(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n" + body +
         "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// The warnings the library prints for CIDs outside the codespace it copies from the encoding.
void ignore_message(void*, const char*) {}

struct Case {
  const char* name;
  const char* encoding;  // a CMap the library carries, or the text of an embedded one
  const char* to_unicode;
  unsigned probe_cid;  // a CID the map must name ...
  std::vector<int> probe_ucs;  // ... and what it reads
};

// The engine's loader keys each file's /ToUnicode map by CID as the library's full walk does:
// entry for entry, every CID alike.
TEST(ToUnicodeMap, KeysTheMapByCidAsEveryCodeWalked) {
  if (!engine_linked_unicode_maps())
    GTEST_SKIP() << "the library's own loader is linked";
  const Case cases[] = {
      {"identity, ranges, chars and a ligature", "Identity-H",
       "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
       "2 beginbfrange <0003> <0005> <0041> <0100> <0100> <00660069> endbfrange\n"
       "2 beginbfchar <0010> <00E9> <0011> <D835DC00> endbfchar",
       0x100, {0x66, 0x69}},
      {"identity, a map using the library's Unicode map", "Identity-H",
       "/Adobe-Japan1-UCS2 usecmap\n"
       "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
       "1 beginbfchar <0022> <0058> endbfchar",
       0x22, {0x58}},
      {"an embedded encoding of one- and two-byte codes",
       "2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange\n"
       "3 begincidrange <20> <7e> 1 <8140> <8142> 500 <9000> <9000> 3 endcidrange",
       "2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange\n"
       "2 beginbfrange <41> <43> <0061> <8141> <8142> <4E00> endbfrange\n"
       "1 beginbfchar <9000> <0078> endbfchar",
       34, {0x61}},
  };
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  fz_set_warning_callback(ctx, ignore_message, nullptr);
  pdf_document* doc = pdf_create_document(ctx);
  for (const Case& c : cases) {
    const bool embedded_encoding = std::strchr(c.encoding, ' ') != nullptr;
    pdf_obj* encoding_stream =
        embedded_encoding ? add_cmap_stream(ctx, doc, cmap_text(c.encoding)) : nullptr;
    pdf_cmap* encoding = embedded_encoding ? pdf_load_embedded_cmap(ctx, doc, encoding_stream)
                                           : pdf_load_system_cmap(ctx, c.encoding);
    pdf_obj* to_unicode = add_cmap_stream(ctx, doc, cmap_text(c.to_unicode));

    pdf_font_desc* font = pdf_new_font_desc(ctx);
    font->encoding = pdf_keep_cmap(ctx, encoding);
    pdf_load_to_unicode(ctx, doc, font, nullptr, nullptr, to_unicode);
    pdf_cmap* file_map = pdf_load_embedded_cmap(ctx, doc, to_unicode);
    pdf_cmap* expected = walk_every_code(ctx, encoding, file_map);

    ASSERT_NE(font->to_unicode, nullptr) << c.name;
    EXPECT_EQ(lookup(font->to_unicode, c.probe_cid), c.probe_ucs) << c.name;
    EXPECT_EQ(font->to_unicode->rlen, expected->rlen) << c.name;
    EXPECT_EQ(font->to_unicode->xlen, expected->xlen) << c.name;
    EXPECT_EQ(font->to_unicode->mlen, expected->mlen) << c.name;
    int differing = 0;
    for (unsigned cid = 0; cid < 0x20000; ++cid) {
      if (lookup(font->to_unicode, cid) != lookup(expected, cid) && differing++ < 3)
        ADD_FAILURE() << c.name << ": CID " << cid;
    }
    pdf_drop_cmap(ctx, expected);
    pdf_drop_cmap(ctx, file_map);
    pdf_drop_font(ctx, font);
    pdf_drop_obj(ctx, to_unicode);
    pdf_drop_obj(ctx, encoding_stream);
    pdf_drop_cmap(ctx, encoding);
  }
  pdf_drop_document(ctx, doc);
  fz_drop_context(ctx);
}

}  // namespace
// A simple font's names read as the library reads each: those of a base encoding (the library's
// own strings), the same names at other codes or as copies (as /Differences give them), and
// codes without a name.
TEST(ToUnicodeMap, SimpleFontNamesReadAsTheLibraryReadsThem) {
  if (!engine_linked_unicode_maps())
    GTEST_SKIP() << "the library's own loader is linked";
  struct Base {
    const char* name;
    const char* const* table;
  };
  const Base bases[] = {{"WinAnsi", fz_glyph_name_from_win_ansi},
                        {"MacRoman", fz_glyph_name_from_mac_roman},
                        {"Standard", fz_glyph_name_from_adobe_standard},
                        {"MacExpert", fz_glyph_name_from_mac_expert}};
  // Copies of names, at new addresses, and names the tables do not hold.
  const std::string copies[] = {"A", "eacute", "uni0416", "f_f_i", "g123", "nosuchglyph"};
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  pdf_document* doc = pdf_create_document(ctx);
  for (const Base& base : bases) {
    const char* const* others[] = {base.table, fz_glyph_name_from_win_ansi,
                                   fz_glyph_name_from_adobe_standard};
    for (const char* const* other : others) {
      const char* strings[256];
      for (std::size_t code = 0; code < 256; ++code) {
        strings[code] = base.table[code];
        if (code % 7 == 3)  // another table's name, or this one's from the next code
          strings[code] = other == base.table ? base.table[(code + 1) % 256] : other[code];
        if (code % 11 == 5)
          strings[code] = copies[code % std::size(copies)].c_str();
      }
      strings[0x41] = copies[0].c_str();
      pdf_font_desc* font = pdf_new_font_desc(ctx);
      pdf_load_to_unicode(ctx, doc, font, strings, nullptr, nullptr);
      ASSERT_NE(font->cid_to_ucs, nullptr) << base.name;
      int named = 0;
      for (std::size_t code = 0; code < 256; ++code) {
        const unsigned short expected =
            strings[code] != nullptr
                ? static_cast<unsigned short>(fz_unicode_from_glyph_name(strings[code]))
                : static_cast<unsigned short>(FZ_REPLACEMENT_CHARACTER);
        EXPECT_EQ(font->cid_to_ucs[code], expected) << base.name << " code " << code;
        named += strings[code] != nullptr && expected != 0 ? 1 : 0;
      }
      EXPECT_GT(named, 100) << base.name;  // the names read as characters, not as nothing
      EXPECT_EQ(font->cid_to_ucs[0x41], 'A') << base.name;
      pdf_drop_font(ctx, font);
    }
  }
  pdf_drop_document(ctx, doc);
  fz_drop_context(ctx);
}

}  // namespace kivo::formats::pdf::engine
