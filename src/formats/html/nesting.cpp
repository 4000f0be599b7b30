#include "formats/html/nesting.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "model/ascii_case.hpp"

namespace kivo::formats::html {
namespace {

// Containers the tree builder keeps open until their end tag and checks scopes through.
constexpr std::array<std::string_view, 26> kNestingBlocks = {
    "address", "article", "aside",   "blockquote", "center",     "details", "dialog",
    "dir",     "div",     "dl",      "fieldset",   "figcaption", "figure",  "footer",
    "form",    "header",  "hgroup",  "listing",    "main",       "menu",    "nav",
    "ol",      "pre",     "section", "summary",    "ul"};

// Formatting elements the tree builder keeps in its list of active formatting elements until their
// end tag (a and nobr are closed by the next one of their name, so they never pile up).
constexpr std::array<std::string_view, 12> kFormatting = {
    "b", "big", "code", "em", "font", "i", "s", "small", "strike", "strong", "tt", "u"};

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

// Table cells seen while counting open elements. A cell closes everything opened inside it, and
// the tree builder forgets the formatting elements left open there, so the count goes back to
// what it was where the cell started. Only cells of a table or template known to be open count,
// and none inside svg or math, where td is no cell: the count may run high, never low.
class CellScopes {
 public:
  void start_tag(std::string_view name, std::size_t& count) {
    if (name == "svg" || name == "math")
      ++foreign_;
    if (foreign_ > 0)
      return;
    if (name == "table") {
      // A table straight inside a table (no cell open) closes the first one.
      if (scopes_.empty() || !scopes_.back().table || scopes_.back().cell_base)
        scopes_.push_back({.table = true});
    } else if (name == "template") {
      scopes_.push_back({.table = false});
    } else if ((name == "td" || name == "th") && !scopes_.empty()) {
      if (scopes_.back().cell_base)
        count = *scopes_.back().cell_base;  // the open cell closes first
      scopes_.back().cell_base = count;
    }
  }

  void end_tag(std::string_view name, std::size_t& count) {
    if (name == "svg" || name == "math") {
      if (foreign_ > 0)
        --foreign_;
      return;
    }
    if (foreign_ > 0 || scopes_.empty())
      return;
    if ((name == "table" && scopes_.back().table) ||
        (name == "template" && !scopes_.back().table)) {
      if (scopes_.back().cell_base)
        count = *scopes_.back().cell_base;  // closing the table closes its open cell
      scopes_.pop_back();
    } else if ((name == "td" || name == "th") && scopes_.back().cell_base) {
      count = *scopes_.back().cell_base;
      scopes_.back().cell_base.reset();
    }
  }

 private:
  struct Scope {
    bool table = true;                       // else a template
    std::optional<std::size_t> cell_base{};  // the count where the open cell started
  };
  std::vector<Scope> scopes_;
  std::size_t foreign_ = 0;  // svg and math elements open
};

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

namespace {

// A start or end tag of the text: where its '<' stands and its name.
struct TagMark {
  std::size_t pos = 0;
  std::string name;
  bool end = false;
};

// The first start or end tag whose '<' stands at or after `from`, past comments and other "<!"
// markup and past the start tags and contents of raw-text elements (their end tags are given);
// nullopt at the end of the text.
std::optional<TagMark> next_tag(std::string_view html, std::size_t from) {
  for (std::size_t pos = html.find('<', from); pos != std::string_view::npos && pos + 1 < html.size();
       pos = html.find('<', pos + 1)) {
    const char next = html[pos + 1];
    if (next == '!') {
      pos = skip_declaration(html, pos);
      if (pos == std::string_view::npos)
        return std::nullopt;
      continue;
    }
    if (next == '/')
      return TagMark{pos, tag_name(html, pos + 2), true};
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')))
      continue;
    std::string name = tag_name(html, pos + 1);
    if (listed(std::string_view(name), kRawText)) {
      pos = skip_raw_text(html, pos + 1 + name.size(), name) - 1;
      continue;
    }
    return TagMark{pos, std::move(name), false};
  }
  return std::nullopt;
}

// `html` without the start tags of `names` that would leave more than `max_open` elements of
// those names open (counted as without_excess_formatting says).
std::optional<DroppedTags> drop_excess_start_tags(std::string_view html,
                                                  std::span<const std::string_view> names,
                                                  std::size_t max_open) {
  std::optional<DroppedTags> dropped;
  std::size_t copied = 0;  // html before this offset is in dropped->html already
  CellScopes cells;
  std::size_t open = 0;
  for (std::optional<TagMark> tag = next_tag(html, 0); tag; tag = next_tag(html, tag->pos + 1)) {
    if (tag->end) {
      if (open > 0 && listed(std::string_view(tag->name), names))
        --open;
      cells.end_tag(tag->name, open);
      continue;
    }
    cells.start_tag(tag->name, open);
    if (!listed(std::string_view(tag->name), names) || ++open <= max_open)
      continue;
    --open;
    std::size_t name_end = tag->pos + 1;
    while (name_end < html.size() && !is_space(html[name_end]) && html[name_end] != '/' &&
           html[name_end] != '>')
      ++name_end;
    const std::size_t close = scan_attributes(html, name_end, html.size()).close;
    if (!dropped)
      dropped.emplace();
    dropped->html.append(html.substr(copied, tag->pos - copied));
    copied = std::min(close + 1, html.size());
    ++dropped->tags;
    tag->pos = copied - 1;
  }
  if (dropped)
    dropped->html.append(html.substr(copied));
  return dropped;
}

}  // namespace

std::optional<std::string> with_form_text_kept(std::string_view html) {
  std::optional<std::string> marked;
  std::size_t copied = 0;  // html before this offset is in *marked already
  for (std::optional<TagMark> tag = next_tag(html, 0); tag; tag = next_tag(html, tag->pos + 1)) {
    if (!tag->end || tag->name != "form")
      continue;
    if (!marked)
      marked.emplace();
    marked->append(html.substr(copied, tag->pos - copied));
    marked->append("<!---->");
    copied = tag->pos;
  }
  if (marked)
    marked->append(html.substr(copied));
  return marked;
}

std::optional<DroppedTags> without_excess_nesting(std::string_view html, std::size_t max_depth) {
  return drop_excess_start_tags(html, kNestingBlocks, max_depth);
}

std::optional<DroppedTags> without_excess_formatting(std::string_view html, std::size_t max_open) {
  return drop_excess_start_tags(html, kFormatting, max_open);
}

}  // namespace kivo::formats::html
