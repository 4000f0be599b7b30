#include "formats/pdf/engine/glyph_name_index.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "model/test_files.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace kivo::formats::pdf::engine {
namespace {

using NameLookup = FT_UInt (*)(FT_Face, const FT_String*);

// The embedded program (/FontFile2 or /FontFile3) of font descriptor `num`, nullptr for another
// object.
fz_buffer* program_of(fz_context* ctx, pdf_document* doc, int num) {
  fz_buffer* program = nullptr;
  pdf_obj* obj = nullptr;
  fz_var(program);
  fz_var(obj);
  fz_try(ctx) {
    obj = pdf_load_object(ctx, doc, num);
    pdf_obj* file = pdf_dict_get(ctx, obj, PDF_NAME(FontFile2));
    if (file == nullptr)
      file = pdf_dict_get(ctx, obj, PDF_NAME(FontFile3));
    if (pdf_is_stream(ctx, file))
      program = pdf_load_stream(ctx, file);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, obj);
  }
  fz_catch(ctx) {
    program = nullptr;
  }
  return program;
}

// The lookup's answers for every glyph name of `face` and some it lacks, beside the font
// library's; returns how many names the library finds.
std::size_t compare_lookups(FT_Face face, NameLookup library, const std::string& label) {
  std::vector<std::string> names = {"A", "space", ".notdef", "fi", "uni0041", "no-such-glyph"};
  for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
    char name[256] = {};
    if (FT_Get_Glyph_Name(face, static_cast<FT_UInt>(gid), name, sizeof name) == 0)
      names.emplace_back(name);
  }
  std::size_t found = 0;
  for (const std::string& name : names) {
    const FT_UInt expected = library(face, name.c_str());
    EXPECT_EQ(FT_Get_Name_Index(face, name.c_str()), expected) << label << " " << name;
    found += expected != 0 ? 1 : 0;
  }
  return found;
}

// The indexed lookup answers every name of a program, and names it lacks, as the font library's
// own comparison does.
TEST(GlyphNameIndex, AnswersAsTheFontLibrary) {
  if (!engine_indexes_glyph_names())
    GTEST_SKIP() << "the font library's lookup is linked";
  const auto library = reinterpret_cast<NameLookup>(dlsym(RTLD_NEXT, "FT_Get_Name_Index"));
  ASSERT_NE(library, nullptr);
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  const char* const fonts[] = {"Times-Roman", "Helvetica-Bold", "Symbol", "ZapfDingbats"};
  for (const char* font_name : fonts) {
    fz_font* font = fz_new_base14_font(ctx, font_name);
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    ASSERT_NE(face, nullptr) << font_name;
    EXPECT_GT(compare_lookups(face, library, font_name), 100U) << font_name;
    fz_drop_font(ctx, font);
  }
  // Programs embedded in a file: a TrueType program with a 'post' table of names and a bare CFF
  // program.
  const std::vector<std::byte> bytes =
      kivo::testing::read_fixture("text_fidelity/program_code_point_names.pdf");
  ASSERT_FALSE(bytes.empty());
  fz_stream* stream =
      fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  pdf_document* doc = pdf_open_document_with_stream(ctx, stream);
  fz_drop_stream(ctx, stream);
  int programs = 0;
  for (int num = 1; num < pdf_xref_len(ctx, doc); ++num) {
    fz_buffer* program = program_of(ctx, doc, num);
    if (program == nullptr)
      continue;
    fz_font* font = fz_new_font_from_buffer(ctx, "embedded", program, 0, 0);
    auto face = static_cast<FT_Face>(fz_font_ft_face(ctx, font));
    ASSERT_NE(face, nullptr);
    EXPECT_GT(compare_lookups(face, library, "embedded " + std::to_string(num)), 2U);
    ++programs;
    fz_drop_font(ctx, font);
    fz_drop_buffer(ctx, program);
  }
  EXPECT_EQ(programs, 2);
  pdf_drop_document(ctx, doc);
  fz_drop_context(ctx);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
