#include "formats/html/nesting.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "model/ascii_case.hpp"

namespace kivo::formats::html {
namespace {

// Containers the tree builder keeps open until their end tag and checks scopes through.
constexpr std::array<std::string_view, 24> kNestingBlocks = {
    "address", "article", "aside",    "blockquote", "center", "details", "dialog",  "dir",
    "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "form",    "header",
    "hgroup",  "main",    "menu",     "nav",        "ol",     "section", "summary", "ul"};

// Elements whose content is text up to their own end tag.
constexpr std::array<std::string_view, 9> kRawText = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};

bool is_name_char(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '-';
}

bool listed(std::string_view name, auto const& list) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// The tag name starting at `pos`, lower-cased (names longer than any listed one are not needed).
std::string tag_name(std::string_view html, std::size_t pos) {
  std::size_t end = pos;
  while (end < html.size() && end - pos < 16 && is_name_char(html[end]))
    ++end;
  return model::ascii_lower(html.substr(pos, end - pos));
}

// The offset just past "</name" closing a raw-text element opened before `from`, or the end.
std::size_t skip_raw_text(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t at = html.find("</", from); at != std::string_view::npos;
       at = html.find("</", at + 2)) {
    if (tag_name(html, at + 2) == name)
      return at + 2 + name.size();
  }
  return html.size();
}

}  // namespace

std::size_t parse_length_within_nesting(std::string_view html, std::size_t max_depth) {
  std::size_t depth = 0;
  for (std::size_t pos = html.find('<'); pos != std::string_view::npos;
       pos = html.find('<', pos + 1)) {
    if (pos + 1 >= html.size())
      break;
    const char next = html[pos + 1];
    if (next == '!') {
      const std::size_t end =
          html.compare(pos, 4, "<!--") == 0 ? html.find("-->", pos + 4) : html.find('>', pos + 2);
      if (end == std::string_view::npos)
        break;
      pos = end;
      continue;
    }
    if (next == '/') {
      if (depth > 0 && listed(std::string_view(tag_name(html, pos + 2)), kNestingBlocks))
        --depth;
      continue;
    }
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')))
      continue;
    const std::string name = tag_name(html, pos + 1);
    if (listed(std::string_view(name), kRawText)) {
      pos = skip_raw_text(html, pos + 1 + name.size(), name) - 1;
      continue;
    }
    if (listed(std::string_view(name), kNestingBlocks) && ++depth > max_depth)
      return pos;
  }
  return html.size();
}

}  // namespace kivo::formats::html
