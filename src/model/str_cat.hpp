#pragma once
// str_cat: joins string-like parts into one new string with a single allocation. Preferred over
// chains of operator+ ("lit" + std::string&& also trips a false -Wrestrict warning in GCC 12).

#include <string>
#include <string_view>

namespace kivo::model {

// Concatenates parts convertible to std::string_view (std::string, literals, views).
template <class... Parts>
[[nodiscard]] std::string str_cat(const Parts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ... + 0));
  (out.append(std::string_view(parts)), ...);
  return out;
}

}  // namespace kivo::model
