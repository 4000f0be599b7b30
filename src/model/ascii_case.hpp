#pragma once
// ASCII-only case folding: A-Z become a-z and every other byte stays, so byte offsets and UTF-8
// character boundaries are unchanged and the result never depends on the process locale. And the
// value of an ASCII hexadecimal digit, also without the locale.

#include <string>
#include <string_view>

namespace kivo::model {

// `ch` lower-cased when it is an ASCII capital, else unchanged.
[[nodiscard]] constexpr char ascii_lower(char ch) noexcept {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other byte.
[[nodiscard]] constexpr int hex_digit(char ch) noexcept {
  return ch >= '0' && ch <= '9'   ? ch - '0'
         : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
         : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                  : -1;
}

// A copy of `text` with ASCII capitals lower-cased.
[[nodiscard]] inline std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& byte : lowered)
    byte = ascii_lower(byte);
  return lowered;
}

}  // namespace kivo::model
