#include "formats/pdf/engine/text_string.hpp"

#include <gtest/gtest.h>

namespace kivo::formats::pdf::engine {
namespace {

TEST(PdfEngineTextString, DecodesAsPdfDefines) {
  struct Case {
    const char* name;
    std::string raw;
    std::string want;
  };
  const Case cases[] = {
      {"plain ASCII", "en-US", "en-US"},
      {"PDFDocEncoding Latin-1 range", "caf\xE9", "caf\xC3\xA9"},
      {"PDFDocEncoding specials", "\x80\x84\x93\xA0",
       "\xE2\x80\xA2\xE2\x80\x94\xEF\xAC\x81\xE2\x82\xAC"},
      {"PDFDocEncoding undefined code",
       std::string("a\x9F"
                   "b"),
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-16BE", std::string("\xFE\xFF\x00h\x00\xE9", 6), "h\xC3\xA9"},
      {"UTF-16BE surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
      {"UTF-16BE lone surrogate",
       std::string("\xFE\xFF\xD8\x3D\x00"
                   "a",
                   6),
       "\xEF\xBF\xBD"
       "a"},
      {"UTF-16BE odd trailing byte",
       std::string("\xFE\xFF\x00"
                   "a\x00",
                   5),
       "a\xEF\xBF\xBD"},
      {"UTF-16BE language escape dropped",
       std::string("\xFE\xFF\x00\x1B\x00"
                   "f\x00r\x00\x1B\x00"
                   "x",
                   12),
       "x"},
      {"UTF-8 with mark",
       "\xEF\xBB\xBF"
       "d\xC3\xA9j\xC3\xA0",
       "d\xC3\xA9j\xC3\xA0"},
      {"UTF-8 invalid byte",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-8 overlong", "\xEF\xBB\xBF\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decode_text_string(c.raw), c.want) << c.name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
