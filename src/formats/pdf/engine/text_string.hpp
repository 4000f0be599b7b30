#pragma once
// PDF text strings (/Lang, /T, /Alt, /ActualText, URIs, attribute values, info entries) decoded as
// PDF defines them: UTF-16BE after FE FF, UTF-8 after EF BB BF, PDFDocEncoding otherwise.

#include <string>
#include <string_view>

namespace kivo::formats::pdf::engine {

// Raw string bytes to UTF-8. Never fails: unpaired surrogates, invalid UTF-8 and undefined
// PDFDocEncoding codes become U+FFFD; UTF-16 language escapes (ESC ... ESC) are dropped.
std::string decode_text_string(std::string_view raw);

}  // namespace kivo::formats::pdf::engine
