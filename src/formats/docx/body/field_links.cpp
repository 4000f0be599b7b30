/*
 * Finds the link target in field instructions and tracks nested complex fields while a paragraph
 * is walked. next_token splits an instruction into quoted or blank-separated tokens, and
 * hyperlink_target reads those tokens as a keyword, switches and an address. FieldStack keeps one
 * entry per open field. begin pushes an entry, add_instruction appends text until the top field
 * reaches its separator, separate parses the collected text once and frees it, and end pops the
 * entry and reports whether that field gave a link. Begins past kMaxDepth only raise a counter,
 * and later ends and separates consume that counter first.
 */
#include "formats/docx/body/field_links.hpp"

#include <algorithm>

#include "model/ascii_case.hpp"

namespace kivo::formats::docx::body::field_links {
namespace {

bool is_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// The next token of an instruction: a quoted argument (quotes removed) or a run of non-blank
// characters; false at the end.
bool next_token(std::string_view& rest, std::string& token, bool& quoted) {
  while (!rest.empty() && is_space(rest.front()))
    rest.remove_prefix(1);
  if (rest.empty())
    return false;
  token.clear();
  quoted = rest.front() == '"';
  if (quoted) {
    rest.remove_prefix(1);
    const std::size_t close = rest.find('"');
    token.assign(rest.substr(0, close));
    // An unclosed quote takes the rest of the instruction as the token, so `HYPERLINK "unclosed`
    // yields "unclosed" and leaves nothing to read.
    rest.remove_prefix(close == std::string_view::npos ? rest.size() : close + 1);
    return true;
  }
  std::size_t end = 0;
  while (end < rest.size() && !is_space(rest[end]))
    ++end;
  token.assign(rest.substr(0, end));
  rest.remove_prefix(end);
  return true;
}

}  // namespace

std::optional<std::string> hyperlink_target(std::string_view instruction) {
  std::string token;
  bool quoted = false;
  // The keyword must be the first token, unquoted, and "hyperlink" in any ASCII case, so
  // `"HYPERLINK" x` and `PAGE` both give nothing.
  if (!next_token(instruction, token, quoted) || quoted || model::ascii_lower(token) != "hyperlink")
    return std::nullopt;
  std::string address;
  std::string bookmark;
  while (next_token(instruction, token, quoted)) {
    // Only an unquoted two-character token starting with a backslash counts as a switch; a longer
    // token such as `\lx` is read as a possible address.
    if (!quoted && token.size() == 2 && token[0] == '\\') {
      const char switch_char = model::ascii_lower(token[1]);
      if (switch_char == 'l' || switch_char == 'o' || switch_char == 't') {
        std::string argument;
        // A switch with no argument left ends the scan, and any address found so far is still
        // returned.
        if (!next_token(instruction, argument, quoted))
          break;
        if (switch_char == 'l')
          bookmark = std::move(argument);
      }
      continue;  // \m, \n: no argument
    }
    // Only the first non-switch token is the address; later bare tokens are dropped.
    if (address.empty())
      address = std::move(token);
  }
  // A bookmark without an address gives nothing, so `HYPERLINK \l "_Toc12345"` is not a link.
  if (address.empty())
    return std::nullopt;
  if (!bookmark.empty())
    address.append("#").append(bookmark);
  return address;
}

void FieldStack::begin() {
  if (fields_.size() >= kMaxDepth) {
    ++untracked_;
    return;
  }
  fields_.emplace_back();
}

std::optional<std::string> FieldStack::separate() {
  // The separator is ignored in three cases: an untracked field is innermost, no field is open, or
  // the top field has already separated, so a second separate yields nothing.
  if (untracked_ > 0 || fields_.empty() || fields_.back().in_result)
    return std::nullopt;
  Field& field = fields_.back();
  field.in_result = true;
  std::optional<std::string> target = hyperlink_target(field.instruction);
  field.links = target.has_value();
  // After the separator the instruction is never read again, so its buffer is released.
  field.instruction.clear();
  field.instruction.shrink_to_fit();
  return target;
}

bool FieldStack::end() {
  // Untracked begins are the innermost fields, so their ends are matched before any kept field is
  // popped.
  if (untracked_ > 0) {
    --untracked_;
    return false;
  }
  if (fields_.empty())
    return false;
  const bool links = fields_.back().links;
  fields_.pop_back();
  return links;
}

void FieldStack::add_instruction(std::string_view text) {
  if (!in_instruction())
    return;
  std::string& instruction = fields_.back().instruction;
  // The min keeps the subtraction from wrapping. With 4000 bytes kept and a 200-byte text, room is
  // 96; at or past 4096, room is 0.
  const std::size_t room = kMaxInstruction - std::min(kMaxInstruction, instruction.size());
  instruction.append(text.substr(0, room));
}

bool FieldStack::in_instruction() const {
  return untracked_ == 0 && !fields_.empty() && !fields_.back().in_result;
}

}  // namespace kivo::formats::docx::body::field_links
