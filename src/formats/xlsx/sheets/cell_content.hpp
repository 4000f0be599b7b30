#pragma once
// The content of one worksheet cell (<c>), read event by event up to its end tag. Shared by the
// streaming sheet reader and the fallback workbook reader.

#include <cstdint>
#include <string>

#include "formats/xml/tokenizer.hpp"

namespace kivo::formats::xlsx::sheets {

struct CellContent {
  // Both texts have their references resolved, not their "_xHHHH_" escapes (a string cell's
  // reader decodes those); both are untrimmed.
  std::string value;        // the <v> text
  std::string inline_text;  // the inline string's <t> runs outside phonetic runs, joined
  bool has_value = false;
  bool has_formula = false;
  bool has_inline = false;

  enum class Step { More, End, Broken };
  // Takes the next event after the cell's start tag: End at the cell's end tag, Broken at an
  // error or the end of the document, More otherwise.
  Step feed(const xml::Event& event);

 private:
  bool in_value_ = false;
  uint32_t inline_depth_ = 0;
  uint32_t run_depth_ = 0;
  uint32_t phonetic_depth_ = 0;
};

}  // namespace kivo::formats::xlsx::sheets
