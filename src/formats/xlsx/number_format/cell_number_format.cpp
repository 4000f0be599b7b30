/*
 * Classifies a number-format code by scanning its text, without a full parse.
 * parse_excel_number_format settles General and Text first. It then looks for date and time
 * letters in a skeleton of the whole code. Otherwise it takes the layout from the first section
 * alone: currency affixes, the body left once they are stripped, and that body's decimals, ',' and
 * '%'. All the scanners follow the same rules: '"' toggles quoted text, '\' takes the next
 * character, and '[' ... ']' holds colours, tags and elapsed fields. split_sections steps by byte,
 * the others by decoded character through next_char.
 */
#include "formats/xlsx/number_format/cell_number_format.hpp"

#include <algorithm>
#include <limits>

#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::number_format::legacy {

namespace {

using text_scan::next_char;

// Dollar, cent, pound, yen, won, euro, rupee and ruble signs.
bool is_currency_symbol(char32_t ch) {
  // The signs are compared as decoded code points, so every caller steps through the text with
  // next_char rather than byte by byte.
  return ch == U'$' || ch == 0x00A2 || ch == 0x00A3 || ch == 0x00A5 || ch == 0x20A9 ||
         ch == 0x20AC || ch == 0x20B9 || ch == 0x20BD;
}

bool is_body_char(char32_t ch) {
  // Only suffix_after_body uses this: it skips a run of these characters to find where the text
  // after the number body begins.
  return ch == U'#' || ch == U'%' || ch == U',' || ch == U'.' || ch == U'0' || ch == U'?';
}

// The code outside quoted text and escapes, lower-cased, with fill and spacing pairs removed.
std::string date_skeleton(std::string_view code) {
  // Brackets stay in the skeleton, so has_elapsed_marker can still find "[h]". A '*' or '_' takes
  // the next character with it, so "_)" adds nothing. Example: "h \"h\"\\d" gives "h ": the quoted
  // h and the escaped d are both left out.
  std::string skeleton;
  bool in_quote = false;
  std::size_t pos = 0;
  while (pos < code.size()) {
    const std::size_t start = pos;
    const char32_t ch = next_char(code, pos);
    if (ch == U'"') {
      in_quote = !in_quote;
    } else if (ch == U'\\') {
      if (pos < code.size())
        next_char(code, pos);
    } else if (in_quote) {
      continue;
    } else if (ch == U'*' || ch == U'_') {
      if (pos < code.size())
        next_char(code, pos);
    } else {
      // Copies the character's bytes from start to pos through ascii_lower, so "AM/PM" and "am/pm"
      // give the same skeleton for the later searches.
      for (std::size_t idx = start; idx < pos; ++idx)
        skeleton += text_scan::ascii_lower(code[idx]);
    }
  }
  return skeleton;
}

bool has_date_letter(std::string_view skeleton) {
  // 'm' is not among these letters. parse_excel_number_format consults it, through
  // has_letter_date_token, only when the body holds no 0 or #.
  return skeleton.find_first_of("ydhs") != std::string_view::npos;
}

// True when the skeleton, bracketed parts aside, holds a month letter or the half-day marker
// "a/p": codes such as "mmmmm" or "A/P" that show a date or a time in letters only.
bool has_letter_date_token(std::string_view skeleton) {
  std::uint32_t depth = 0;
  for (std::size_t pos = 0; pos < skeleton.size(); ++pos) {
    const char ch = skeleton[pos];
    if (ch == '[') {
      ++depth;
    } else if (ch == ']' && depth > 0) {
      --depth;
    } else if (depth == 0 && (ch == 'm' || skeleton.substr(pos).starts_with("a/p"))) {
      return true;
    }
  }
  return false;
}

// True when the skeleton holds an elapsed-time field: a run of h, m or s in brackets ("[h]",
// "[mm]").
bool has_elapsed_marker(std::string_view skeleton) {
  for (std::size_t open = skeleton.find('['); open != std::string_view::npos;
       open = skeleton.find('[', open + 1)) {
    // The letter after '[' must be h, m or s, and the run of that same letter must end at ']'.
    // "[mm]" passes, "[magenta]" stops at the 'a', and "[hm]" fails because the run of h ends at
    // 'm'.
    const std::size_t first = open + 1;
    if (first >= skeleton.size() ||
        std::string_view("hms").find(skeleton[first]) == std::string_view::npos)
      continue;
    const std::size_t end = skeleton.find_first_not_of(skeleton[first], first);
    if (end != std::string_view::npos && skeleton[end] == ']')
      return true;
  }
  return false;
}

std::string trimmed(std::string_view text) {
  return std::string(model::trim(text));
}

// Appends the text of a quoted literal whose opening quote ends before pos; returns false when the
// closing quote is missing (the rest of the section has then been appended).
bool append_quoted(std::string& out, std::string_view section, std::size_t& pos) {
  const std::size_t close = section.find('"', pos);
  if (close == std::string_view::npos) {
    out += section.substr(pos);
    pos = section.size();
    return false;
  }
  out += section.substr(pos, close - pos);
  // pos moves past the closing quote so the caller resumes after the literal; the quote marks
  // themselves are never appended.
  pos = close + 1;
  return true;
}

void append_char(std::string& out, std::string_view text, std::size_t start, std::size_t end) {
  out += text.substr(start, end - start);
}

// Currency text after the number body starting at pos.
std::string suffix_after_body(std::string_view section, std::size_t pos) {
  while (pos < section.size()) {
    // Decodes into a copy of pos, so the first character that is not part of the body is left for
    // the second loop.
    std::size_t next = pos;
    if (!is_body_char(next_char(section, next)))
      break;
    pos = next;
  }
  std::string suffix;
  // Keeps only spaces, ')', currency signs, quoted text and escaped characters; anything else,
  // such as 'E', '+' or a bracket, is dropped. Example: "#,##0.00 \"kr\"" gives " kr", which the
  // caller trims to "kr".
  while (pos < section.size()) {
    const std::size_t start = pos;
    const char32_t ch = next_char(section, pos);
    if (ch == U' ' || ch == U')' || is_currency_symbol(ch)) {
      append_char(suffix, section, start, pos);
    } else if (ch == U'"') {
      // An unterminated quote has already appended the rest of the section, so the scan ends.
      if (!append_quoted(suffix, section, pos))
        break;
    } else if (ch == U'\\' && pos < section.size()) {
      const std::size_t escaped = pos;
      next_char(section, pos);
      append_char(suffix, section, escaped, pos);
    }
  }
  return suffix;
}

// True when a section shows the General placeholder with text around it (General" units"), which
// the stored value alone does not show.
bool has_general_with_literals(std::string_view code) {
  for (const std::string_view section : split_sections(code)) {
    // strip_brackets drops colours and quote marks but keeps quoted text. So "General\" units\""
    // becomes "General units" (13 characters) and matches, while "[Blue]General" shrinks to the
    // bare 7-letter keyword and is skipped. The search tries every offset, so the keyword may
    // follow its literal.
    const std::string text = strip_brackets(section);
    const std::string_view shown = model::trim(text);
    if (shown.size() <= 7)
      continue;  // empty, too short, or the bare keyword
    for (std::size_t pos = 0; pos + 7 <= shown.size(); ++pos) {
      if (text_scan::starts_with_ascii_ci(shown.substr(pos), "general"))
        return true;
    }
  }
  return false;
}

// True when a section before the last is left empty (";;;", "0;;0"): the values it takes show as
// nothing, which the stored value alone does not show.
bool has_empty_section(std::string_view code) {
  const std::vector<std::string_view> sections = split_sections(code);
  // The last section is never checked, so "General;" stays General, while ";;;" has three empty
  // sections before the fourth. A section holding only "[Red]" counts as empty once its brackets
  // are stripped.
  for (std::size_t idx = 0; idx + 1 < sections.size(); ++idx) {
    if (model::trim(strip_brackets(sections[idx])).empty())
      return true;
  }
  return false;
}

CellNumberFormat of_kind(CellNumberFormat::Kind kind) {
  CellNumberFormat format;
  format.kind = kind;
  return format;
}

}  // namespace

bool needs_number_formatter(const CellNumberFormat& format) {
  return format.kind != CellNumberFormat::Kind::General &&
         format.kind != CellNumberFormat::Kind::Text;
}

// Stepping by byte is enough here: ';', quotes, brackets and '\' are ASCII and cannot appear
// inside a UTF-8 multi-byte sequence.
std::vector<std::string_view> split_sections(std::string_view code) {
  std::vector<std::string_view> sections;
  bool in_quote = false;
  std::uint32_t depth = 0;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < code.size(); ++pos) {
    const char ch = code[pos];
    if (ch == '"') {
      in_quote = !in_quote;
    } else if (ch == '\\') {
      // Skips the escaped byte along with the loop's own increment. This test comes before the
      // quote check, so a '\' inside quotes also shields the next byte, an escaped quote included.
      ++pos;
    } else if (in_quote) {
      continue;
    } else if (ch == '[') {
      // depth saturates instead of wrapping, so a long run of '[' cannot roll it back to zero and
      // let a bracketed ';' split.
      if (depth < std::numeric_limits<std::uint32_t>::max())
        ++depth;
    } else if (ch == ']') {
      if (depth > 0)
        --depth;
    } else if (ch == ';' && depth == 0) {
      sections.push_back(code.substr(start, pos - start));
      start = pos + 1;
    }
  }
  // The text after the last ';' is pushed here, which is why a trailing ';' leaves an empty final
  // section.
  sections.push_back(code.substr(start));
  return sections;
}

std::string strip_brackets(std::string_view text) {
  std::string result;
  bool in_quote = false;
  std::uint32_t depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t ch = next_char(text, pos);
    // An escaped character is consumed and dropped along with its '\'. The quote marks vanish
    // while quoted text at depth zero is kept, so "[Red]\"x\"0\\y" gives "x0". A '[' inside quotes
    // is plain text, and a ']' with no open bracket is kept.
    if (ch == U'"') {
      in_quote = !in_quote;
    } else if (ch == U'\\') {
      if (pos < text.size())
        next_char(text, pos);
    } else if (ch == U'[' && !in_quote) {
      if (depth < std::numeric_limits<std::uint32_t>::max())
        ++depth;
    } else if (ch == U']' && !in_quote && depth > 0) {
      --depth;
    } else if (depth == 0) {
      append_char(result, text, start, pos);
    }
  }
  return result;
}

std::pair<std::string, std::string> extract_currency_affixes(std::string_view section) {
  std::string prefix;
  std::string suffix;
  std::size_t pos = 0;
  // Reads from the left up to the first digit placeholder. Spaces, '(', currency signs, quoted
  // text, escaped characters and the symbol of a "[$...]" tag build the prefix; the placeholder
  // hands the rest to suffix_after_body. Any other character before the body, such as the 'a' of
  // "abc0" or the '_' of "_(0", gives no affixes at all.
  while (pos < section.size()) {
    const std::size_t start = pos;
    const char32_t ch = next_char(section, pos);
    if (ch == U' ' || ch == U'(' || is_currency_symbol(ch)) {
      append_char(prefix, section, start, pos);
    } else if (ch == U'"') {
      if (!append_quoted(prefix, section, pos))
        break;
    } else if (ch == U'\\') {
      const std::size_t escaped = pos;
      if (pos < section.size())
        next_char(section, pos);
      append_char(prefix, section, escaped, pos);
    } else if (ch == U'[') {
      const std::size_t close = section.find(']', pos);
      // An unclosed '[' is skipped on its own and the scan goes on after it.
      if (close == std::string_view::npos)
        continue;
      const std::string_view inner = section.substr(pos, close - pos);
      // "[$€-407]" adds "€", the text between '$' and the first '-'; a tag with no '-' adds
      // everything after the '$', and a colour tag adds nothing.
      if (inner.starts_with('$')) {
        const std::string_view tag = inner.substr(1);
        prefix += tag.substr(0, tag.find('-'));
      }
      pos = close + 1;
    } else if (ch == U'#' || ch == U'0' || ch == U'?') {
      suffix = suffix_after_body(section, start);
      break;
    } else {
      return {};
    }
  }
  // Any '%' in the section, quoted ones included, cancels the affixes, so the code is classed by
  // its body. "0.0\"%\"" thus becomes Percent with 1 decimal.
  if (section.find('%') != std::string_view::npos)
    return {};
  return {trimmed(prefix), trimmed(suffix)};
}

std::string strip_affixes(std::string_view section, std::string_view prefix,
                          std::string_view suffix) {
  // Each affix is removed only when the body starts or ends with it exactly. Example: "$ 0.00 USD"
  // with "$" and "USD" loses both and the blanks beside them, leaving "0.00".
  std::string body = trimmed(strip_brackets(section));
  if (!prefix.empty() && std::string_view(body).starts_with(prefix))
    body = trimmed(std::string_view(body).substr(prefix.size()));
  if (!suffix.empty() && std::string_view(body).ends_with(suffix)) {
    body = trimmed(std::string_view(body).substr(0, body.size() - suffix.size()));
  }
  return body;
}

std::uint8_t count_fraction_digits(std::string_view body) {
  // Only the first '.' counts, and the run stops at the first other character, so "0.0#?x0" gives
  // 3 and a body with no '.' gives 0.
  const std::size_t point = body.find('.');
  if (point == std::string_view::npos)
    return 0;
  std::uint8_t count = 0;
  for (std::size_t pos = point + 1; pos < body.size(); ++pos) {
    const char ch = body[pos];
    if (ch != '0' && ch != '#' && ch != '?')
      break;
    if (count < std::numeric_limits<std::uint8_t>::max())
      ++count;
  }
  return count;
}

bool has_negative_paren_section(std::string_view code) {
  const std::vector<std::string_view> sections = split_sections(model::trim(code));
  // Section 0 is skipped, so a lone "(0)" is no negative layout, while "0;[Red](0)" is one once
  // "[Red]" is stripped.
  for (std::size_t idx = 1; idx < sections.size(); ++idx) {
    const std::string body = trimmed(strip_brackets(sections[idx]));
    if (!body.empty() && body.front() == '(' && body.back() == ')')
      return true;
  }
  return false;
}

CellNumberFormat parse_excel_number_format(std::string_view input) {
  using Kind = CellNumberFormat::Kind;
  const std::string_view code = model::trim(input);
  if (code.empty() || text_scan::equals_ascii_ci(code, "general"))
    return {};
  if (code == "@")
    return of_kind(Kind::Text);
  const std::string skeleton = date_skeleton(code);
  // The date test runs over every section before any layout is read, so a date token in a later
  // section also makes the whole code DateTime.
  if (skeleton.find("am/pm") != std::string::npos || has_date_letter(skeleton) ||
      has_elapsed_marker(skeleton)) {
    return of_kind(Kind::DateTime);
  }
  const std::string_view section = split_sections(code).front();
  CellNumberFormat format;
  // Computed from the whole code but kept only for Currency: the Percent result below is built
  // afresh, and Number clears it.
  format.negative_paren = has_negative_paren_section(code);
  auto [prefix, suffix] = extract_currency_affixes(section);
  const std::string body = strip_affixes(section, prefix, suffix);
  format.decimals = count_fraction_digits(body);
  // Percent takes precedence over currency and keeps only the decimals; thousands and
  // negative_paren stay at their defaults.
  if (body.find('%') != std::string::npos) {
    CellNumberFormat percent = of_kind(Kind::Percent);
    percent.decimals = format.decimals;
    return percent;
  }
  format.thousands = body.find(',') != std::string::npos;
  if (!prefix.empty() || !suffix.empty()) {
    format.kind = Kind::Currency;
    format.prefix = std::move(prefix);
    format.suffix = std::move(suffix);
    return format;
  }
  // A body with no 0 or # falls through to Number when literals around General or an empty section
  // would make the stored value misleading, as with ";;;" or "General;;General". Otherwise "?/?"
  // and "@@" end as General.
  if (body.find_first_of("0#") == std::string::npos && !has_general_with_literals(code) &&
      !has_empty_section(code)) {
    // A code is a date-time code when it holds any date or time token; the month letter decides
    // only here, as a number body may stand beside it.
    return has_letter_date_token(skeleton) ? of_kind(Kind::DateTime) : CellNumberFormat{};
  }
  format.kind = Kind::Number;
  // Only Currency reports parenthesised negatives, so "#,##0 ;(#,##0)" classifies as Number with
  // this flag false.
  format.negative_paren = false;
  return format;
}

}  // namespace kivo::formats::xlsx::number_format::legacy
