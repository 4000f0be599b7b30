#pragma once
// Character-level helpers over UTF-8 text for the Document API's results. White space comes from
// the model (model/unicode_text.hpp), as do character counting and decoding (model/utf8.hpp).

#include <cstdint>
#include <limits>
#include <string_view>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::api {

using model::is_blank;
using model::trim;
using model::trim_end;

inline uint32_t saturate_u32(uint64_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

}  // namespace kivo::api
