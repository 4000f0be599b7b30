#pragma once
// Character-level helpers over UTF-8 text for the Document API's results. White space comes from
// the model (model/unicode_text.hpp), as do character counting and decoding (model/utf8.hpp).

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::api {

using model::is_blank;
using model::trim;
using model::trim_end;

}  // namespace kivo::api
