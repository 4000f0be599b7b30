#pragma once
// ASCII-only case folding: A-Z become a-z and every other byte stays, so byte offsets and UTF-8
// character boundaries are unchanged and the result never depends on the process locale.

#include <string>
#include <string_view>

namespace kivo::model {

// `ch` lower-cased when it is an ASCII capital, else unchanged.
[[nodiscard]] constexpr char ascii_lower(char ch) noexcept {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// A copy of `text` with ASCII capitals lower-cased.
[[nodiscard]] inline std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& byte : lowered)
    byte = ascii_lower(byte);
  return lowered;
}

}  // namespace kivo::model
