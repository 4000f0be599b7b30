/*
 * Decides whether a line of text opens with one of the list bullets in kListBullets.
 */
#include "model/list_bullets.hpp"

#include <algorithm>
#include <array>

#include "model/unicode_text.hpp"
#include "model/utf8.hpp"

namespace kivo::model {
namespace {

// These 13 code points are the only marks accepted; an ASCII hyphen or digit never counts.
constexpr std::array<char32_t, 13> kListBullets = {
    U'\u2013', U'\u2014', U'\u2022', U'\u2023', U'\u25A0', U'\u25A1', U'\u25AA',
    U'\u25B8', U'\u25B9', U'\u25BA', U'\u25CB', U'\u25CF', U'\u25E6'};

}  // namespace

bool opens_with_list_bullet(std::string_view text) noexcept {
  // Leading white space is skipped first, so an indented bullet still counts.
  const std::string_view t = trim_start(text);
  // Empty or all-white-space text has no bullet.
  if (t.empty())
    return false;
  const DecodedChar first = decode_char(t, 0);
  if (std::find(kListBullets.begin(), kListBullets.end(), first.code_point) == kListBullets.end())
    return false;
  return first.length == t.size() || t[first.length] == ' ' || t[first.length] == '\t';
}

}  // namespace kivo::model
