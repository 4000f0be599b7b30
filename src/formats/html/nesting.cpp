#include "formats/html/nesting.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "model/ascii_case.hpp"

namespace kivo::formats::html {
namespace {

// Containers the tree builder keeps open until their end tag and checks scopes through.
constexpr std::array<std::string_view, 26> kNestingBlocks = {
    "address", "article", "aside",   "blockquote", "center",     "details", "dialog",
    "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
    "form",    "header",  "hgroup",  "listing",    "main",       "menu",    "nav",
    "ol",      "pre",     "section", "summary",    "ul"};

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

bool is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f';
}

// The offset past the comment, doctype or other "<!" markup starting at `pos`; npos when it is
// not closed.
std::size_t skip_declaration(std::string_view html, std::size_t pos) {
  const std::size_t end =
      html.compare(pos, 4, "<!--") == 0 ? html.find("-->", pos + 4) : html.find('>', pos + 2);
  return end;
}

// The start offsets of the attributes of the start tag whose name ends at `pos`, and the offset of
// the tag's closing '>' (the end of the text when it is not closed).
struct TagAttributes {
  std::size_t kept_end = std::string_view::npos;  // where attribute max_attributes + 1 starts
  std::size_t count = 0;
  std::size_t close = 0;
};

TagAttributes scan_attributes(std::string_view html, std::size_t pos, std::size_t max_attributes) {
  TagAttributes tag;
  const std::size_t size = html.size();
  while (true) {
    while (pos < size && (is_space(html[pos]) || html[pos] == '/'))
      ++pos;
    if (pos >= size || html[pos] == '>')
      break;
    if (++tag.count == max_attributes + 1)
      tag.kept_end = pos;
    ++pos;  // a first '=' belongs to the name
    while (pos < size && !is_space(html[pos]) && html[pos] != '/' && html[pos] != '>' &&
           html[pos] != '=')
      ++pos;
    std::size_t after = pos;
    while (after < size && is_space(html[after]))
      ++after;
    if (after >= size || html[after] != '=')
      continue;
    pos = after + 1;
    while (pos < size && is_space(html[pos]))
      ++pos;
    if (pos < size && (html[pos] == '"' || html[pos] == '\'')) {
      const std::size_t close = html.find(html[pos], pos + 1);
      pos = close == std::string_view::npos ? size : close + 1;
      continue;
    }
    while (pos < size && !is_space(html[pos]) && html[pos] != '>')
      ++pos;
  }
  tag.close = std::min(pos, size);
  return tag;
}

}  // namespace

std::optional<TrimmedAttributes> without_excess_attributes(std::string_view html,
                                                           std::size_t max_attributes) {
  std::optional<TrimmedAttributes> trimmed;
  std::size_t copied = 0;  // html before this offset is in trimmed->html already
  for (std::size_t pos = html.find('<'); pos != std::string_view::npos && pos + 1 < html.size();
       pos = html.find('<', pos + 1)) {
    const char next = html[pos + 1];
    if (next == '!') {
      pos = skip_declaration(html, pos);
      if (pos == std::string_view::npos)
        break;
      continue;
    }
    // End tags are tokenized with their attributes too.
    const bool end_tag = next == '/';
    const std::size_t name_start = end_tag ? pos + 2 : pos + 1;
    if (name_start >= html.size() || !((html[name_start] >= 'a' && html[name_start] <= 'z') ||
                                       (html[name_start] >= 'A' && html[name_start] <= 'Z')))
      continue;
    const std::string name = tag_name(html, name_start);
    std::size_t name_end = name_start;
    while (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '/' &&
           html[name_end] != '>')
      ++name_end;
    const TagAttributes tag = scan_attributes(html, name_end, max_attributes);
    if (tag.count > max_attributes) {
      if (!trimmed)
        trimmed.emplace();
      trimmed->html.append(html.substr(copied, tag.kept_end - copied));
      copied = tag.close;
      ++trimmed->elements;
    }
    pos = tag.close;
    if (!end_tag && listed(std::string_view(name), kRawText))
      pos = skip_raw_text(html, pos, name) - 1;
    if (pos >= html.size())
      break;
  }
  if (trimmed)
    trimmed->html.append(html.substr(copied));
  return trimmed;
}

std::size_t parse_length_within_nesting(std::string_view html, std::size_t max_depth) {
  std::size_t depth = 0;
  for (std::size_t pos = html.find('<'); pos != std::string_view::npos;
       pos = html.find('<', pos + 1)) {
    if (pos + 1 >= html.size())
      break;
    const char next = html[pos + 1];
    if (next == '!') {
      const std::size_t end = skip_declaration(html, pos);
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
