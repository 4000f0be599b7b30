#pragma once
// Unicode normalisation of UTF-8 text to NFC (canonical decomposition, then canonical
// composition; never the compatibility forms).

#include <string>
#include <string_view>

namespace kivo::model {

// Unicode NFC of valid UTF-8 text (ASCII and already-normalised text are copied unchanged).
[[nodiscard]] std::string to_nfc(std::string_view utf8);

}  // namespace kivo::model
