#include "formats/xlsx/number_format/section.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "formats/xlsx/number_format/text_scan.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::number_format::section {

namespace {

using text_scan::ascii_lower;

// A section has at most this many bracket prefixes (colour, condition, currency or locale).
constexpr int kMaxPrefixes = 3;
// Condition::Equal and NotEqual compare within the 64-bit float epsilon.
constexpr double kEqualTolerance = std::numeric_limits<double>::epsilon();

constexpr std::array<std::string_view, 8> kColorNames = {"red",   "blue",  "cyan",   "black",
                                                         "green", "white", "yellow", "magenta"};

// End of the section that starts at `start`: the position of its separating ';', or the code's
// size for the last section, in which case `open_brackets` receives the bracket depth left open.
std::size_t section_end(std::string_view code, std::size_t start, std::uint32_t& open_brackets) {
  bool in_quote = false;
  std::uint32_t depth = 0;
  for (std::size_t pos = start; pos < code.size(); ++pos) {
    const char ch = code[pos];
    if (ch == '"') {
      in_quote = !in_quote;
    } else if (in_quote) {
      continue;
    } else if (ch == '[') {
      if (depth < std::numeric_limits<std::uint32_t>::max())
        ++depth;
    } else if (ch == ']' && depth > 0) {
      --depth;
    } else if (ch == '\\') {
      ++pos;  // the escaped byte is taken without interpretation
    } else if (ch == ';' && depth == 0) {
      return pos;
    }
  }
  open_brackets = depth;
  return code.size();
}

// Calls visit(section) for each section in order; returns the bracket depth left open at the end.
template <class Visit>
std::uint32_t for_each_section(std::string_view code, Visit visit) {
  std::uint32_t open_brackets = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = section_end(code, start, open_brackets);
    visit(code.substr(start, end - start));
    if (end >= code.size())
      return open_brackets;
    start = end + 1;
  }
}

bool is_hex_digit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool is_locale_tag(std::string_view text) {
  if (text.size() < 2 || text[0] != '-')
    return false;
  for (std::size_t pos = 1; pos < text.size(); ++pos) {
    if (!is_hex_digit(text[pos]))
      return false;
  }
  return true;
}

bool is_color_name(std::string_view text) {
  for (std::string_view name : kColorNames) {
    if (text_scan::equals_ascii_ci(text, name))
      return true;
  }
  return text_scan::starts_with_ascii_ci(text, "color ");
}

bool is_prefix_text(std::string_view trimmed) {
  return trimmed[0] == '$' || is_locale_tag(trimmed) || try_parse_condition(trimmed).has_value() ||
         is_color_name(trimmed);
}

// Position of the first ']' after rest[0] == '[' that lies outside double quotes, or npos.
std::size_t find_prefix_close(std::string_view rest) {
  bool in_quote = false;
  for (std::size_t pos = 1; pos < rest.size(); ++pos) {
    if (rest[pos] == '"') {
      in_quote = !in_quote;
    } else if (rest[pos] == ']' && !in_quote) {
      return pos;
    }
  }
  return std::string_view::npos;
}

bool is_ascii_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

std::size_t skip_digits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_ascii_digit(text[pos]))
    ++pos;
  return pos;
}

// True when text is a complete decimal number: digits with an optional fraction (at least one
// digit in all) and an optional exponent with at least one digit.
bool is_decimal_syntax(std::string_view text) {
  const std::size_t int_end = skip_digits(text, 0);
  std::size_t pos = int_end;
  std::size_t digit_count = int_end;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t frac_end = skip_digits(text, pos + 1);
    digit_count += frac_end - pos - 1;
    pos = frac_end;
  }
  if (digit_count == 0)
    return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
      ++pos;
    const std::size_t exp_end = skip_digits(text, pos);
    if (exp_end == pos)
      return false;
    pos = exp_end;
  }
  return pos == text.size();
}

// Whether a syntactically valid decimal that from_chars reports out of range overflows (true)
// rather than underflows: its decimal magnitude, leading digit position plus exponent, is positive.
bool overflows(std::string_view digits) {
  std::int64_t magnitude = 0;
  std::size_t pos = 0;
  while (pos < digits.size() && digits[pos] == '0')
    ++pos;
  if (pos < digits.size() && is_ascii_digit(digits[pos])) {
    magnitude = static_cast<std::int64_t>(skip_digits(digits, pos) - pos);
  } else if (pos < digits.size() && digits[pos] == '.') {
    ++pos;
    while (pos < digits.size() && digits[pos] == '0')
      ++pos, --magnitude;
  }
  const std::size_t exp_pos = digits.find_first_of("eE");
  if (exp_pos != std::string_view::npos) {
    std::string_view exponent = digits.substr(exp_pos + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
      exponent.remove_prefix(1);
    // More than 9 exponent digits decide the direction on their own.
    std::int64_t value = exponent.size() > 9 ? 1'000'000'000 : 0;
    if (exponent.size() <= 9)
      std::from_chars(exponent.data(), exponent.data() + exponent.size(), value);
    magnitude += negative ? -value : value;
  }
  return magnitude > 0;
}

// Parses a complete decimal number, with the words inf, infinity and nan in any case.
std::optional<double> parse_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (text_scan::equals_ascii_ci(text, "inf") || text_scan::equals_ascii_ci(text, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (text_scan::equals_ascii_ci(text, "nan"))
    return std::numeric_limits<double>::quiet_NaN();
  if (!is_decimal_syntax(text))
    return std::nullopt;
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (result.ec != std::errc{}) {
    return std::nullopt;
  }
  return sign * value;
}

// Lowered byte at pos, or 0 past the end.
char lower_at(std::string_view text, std::size_t pos) {
  return pos < text.size() ? ascii_lower(text[pos]) : '\0';
}

bool is_elapsed_letter(char ch) {
  return ch == 'h' || ch == 'm' || ch == 's';
}

// "[h]", "[mm]", "[hm]", "[sss]" and the like starting at body[open] == '['.
bool is_elapsed_bracket(std::string_view body, std::size_t open) {
  if (!is_elapsed_letter(lower_at(body, open + 1)))
    return false;
  const char second = lower_at(body, open + 2);
  if (second == ']')
    return true;
  if (!is_elapsed_letter(second))
    return false;
  if (lower_at(body, open + 3) == ']')
    return true;
  return lower_at(body, open + 3) == second && lower_at(body, open + 4) == ']';
}

bool has_elapsed_token(std::string_view body) {
  bool in_quote = false;
  for (std::size_t pos = 0; pos < body.size(); ++pos) {
    if (body[pos] == '"') {
      in_quote = !in_quote;
    } else if (!in_quote && body[pos] == '[' && is_elapsed_bracket(body, pos)) {
      return true;
    }
  }
  return false;
}

// What a body holds outside quoted text and escaped characters.
struct BodyLetters {
  bool at_sign = false;
  bool date_letter = false;  // y, d, h or s
  bool m = false;
  bool placeholder = false;  // 0, # or ?
  bool g = false;            // may start the General placeholder
};

BodyLetters scan_letters(std::string_view body) {
  BodyLetters letters;
  bool in_quote = false;
  for (std::size_t pos = 0; pos < body.size(); ++pos) {
    const char ch = ascii_lower(body[pos]);
    if (ch == '"') {
      in_quote = !in_quote;
    } else if (in_quote) {
      continue;
    } else if (ch == '\\') {
      ++pos;
    } else if (const auto tag = text_scan::currency_tag_at(body, pos)) {
      pos = tag->end - 1;  // a currency symbol holds no format letters
    } else if (ch == '@') {
      letters.at_sign = true;
    } else if (ch == 'y' || ch == 'd' || ch == 'h' || ch == 's') {
      letters.date_letter = true;
    } else if (ch == 'm') {
      letters.m = true;
    } else if (ch == '0' || ch == '#' || ch == '?') {
      letters.placeholder = true;
    } else if (ch == 'g') {
      letters.g = true;
    }
  }
  return letters;
}

bool contains_ascii_ci(std::string_view text, std::string_view lower_word) {
  for (std::size_t pos = 0; pos + lower_word.size() <= text.size(); ++pos) {
    if (ascii_lower(text[pos]) == lower_word[0] &&
        text_scan::starts_with_ascii_ci(text.substr(pos), lower_word)) {
      return true;
    }
  }
  return false;
}

struct SectionParse {
  FormatSection section;
  bool ok = true;
};

SectionParse parse_section(std::string_view raw) {
  SectionParse parsed;
  std::string_view rest = raw;
  while (!rest.empty() && rest[0] == ' ')
    rest.remove_prefix(1);
  for (int prefix_idx = 0; prefix_idx < kMaxPrefixes; ++prefix_idx) {
    if (rest.empty() || rest[0] != '[')
      break;
    const std::size_t close = find_prefix_close(rest);
    if (close == std::string_view::npos) {
      parsed.ok = false;
      return parsed;
    }
    const std::string_view inner = rest.substr(1, close - 1);
    const std::string_view trimmed = model::trim(inner);
    if (trimmed.empty() || !is_prefix_text(trimmed))
      break;
    // A currency tag with a symbol shows it where it stands, so the body starts with the tag.
    if (const auto tag = text_scan::currency_tag_at(rest, 0); tag && !tag->symbol.empty())
      break;
    if (inner[0] != '$' && inner[0] != '-') {
      if (auto condition = try_parse_condition(inner))
        parsed.section.condition = condition;
    }
    rest.remove_prefix(close + 1);
  }
  parsed.section.body = rest;
  parsed.section.kind = classify_body(rest);
  parsed.section.has_sign_literal = body_has_sign_literal(rest);
  return parsed;
}

}  // namespace

bool Condition::holds(double value) const {
  switch (op) {
    case Op::LessThan: return value < operand;
    case Op::LessOrEqual: return value <= operand;
    case Op::Equal: return std::fabs(value - operand) < kEqualTolerance;
    case Op::NotEqual: return std::fabs(value - operand) >= kEqualTolerance;
    case Op::GreaterOrEqual: return value >= operand;
    case Op::GreaterThan: return value > operand;
  }
  return false;
}

std::optional<std::size_t> find_general_keyword(std::string_view body) {
  bool in_quote = false;
  for (std::size_t pos = 0; pos < body.size(); ++pos) {
    const char ch = body[pos];
    if (ch == '"') {
      in_quote = !in_quote;
    } else if (in_quote) {
      continue;
    } else if (ch == '\\' || ch == '_' || ch == '*') {
      ++pos;  // the next character is literal, a spacing width or a fill
    } else if (ch == '[') {
      const std::size_t close = body.find(']', pos);
      if (close == std::string_view::npos)
        return std::nullopt;
      pos = close;
    } else if (ascii_lower(ch) == 'g' &&
               text_scan::starts_with_ascii_ci(body.substr(pos), "general")) {
      return pos;
    }
  }
  return std::nullopt;
}

std::vector<std::string_view> split_format_sections(std::string_view code) {
  std::vector<std::string_view> sections;
  for_each_section(code, [&](std::string_view section) { sections.push_back(section); });
  return sections;
}

bool exceeds_format_code_limit(std::string_view code) {
  std::size_t pos = 0;
  for (std::size_t chars = 0; pos < code.size(); ++chars) {
    if (chars == kMaxFormatCodeChars)
      return true;
    text_scan::next_char(code, pos);
  }
  return false;
}

std::variant<ParsedFormat, contract::FormatWarning> parse_format(std::string_view code) {
  // Spreadsheet applications take format codes of at most 255 characters; a longer one could make
  // every cell of its style as long as itself. The warning quotes only the code's beginning.
  std::size_t pos = 0;
  std::size_t quoted_end = 0;
  for (std::size_t chars = 0; pos < code.size(); ++chars) {
    if (chars == kMaxFormatCodeChars)
      return contract::make_format_warning(contract::FormatWarningCode::MalformedFormatCode,
                                           code.substr(0, quoted_end), {},
                                           "format code longer than 255 characters");
    text_scan::next_char(code, pos);
    if (chars + 1 == kQuotedCodeChars)
      quoted_end = pos;
  }
  // A first pass counts the sections and finds an open bracket without allocating.
  std::size_t count = 0;
  if (for_each_section(code, [&](std::string_view) { ++count; }) != 0) {
    return contract::make_format_warning(contract::FormatWarningCode::MalformedFormatCode, code, {},
                                         "unterminated bracket in format code");
  }
  ParsedFormat format;
  format.sections.reserve(count);
  std::optional<std::string_view> failed;
  for_each_section(code, [&](std::string_view raw) {
    if (failed)
      return;
    SectionParse parsed = parse_section(raw);
    if (parsed.ok)
      format.sections.push_back(parsed.section);
    else
      failed = raw;
  });
  if (failed) {
    return contract::make_format_warning(contract::FormatWarningCode::MalformedFormatCode, *failed,
                                         {}, "unterminated bracket prefix in format section");
  }
  // A lone section serves negative values too: their minus comes first, whatever the body writes
  // ("000\-00\-0000" shows -1 as "-000-00-0001").
  if (format.sections.size() == 1)
    format.sections.front().has_sign_literal = false;
  // An empty section before a later one hides its values; the text after a code's final ';' shows
  // the General text ("0;" shows -5 as "-5").
  for (std::size_t idx = 0; idx + 1 < format.sections.size(); ++idx)
    format.sections[idx].shows_nothing = format.sections[idx].body.empty();
  return format;
}

std::optional<Condition> try_parse_condition(std::string_view text) {
  text = model::trim(text);
  Condition condition;
  std::size_t consumed = 2;
  if (text.starts_with(">=")) {
    condition.op = Condition::Op::GreaterOrEqual;
  } else if (text.starts_with("<=")) {
    condition.op = Condition::Op::LessOrEqual;
  } else if (text.starts_with("<>")) {
    condition.op = Condition::Op::NotEqual;
  } else if (!text.empty() && (text[0] == '<' || text[0] == '=' || text[0] == '>')) {
    condition.op = text[0] == '<'   ? Condition::Op::LessThan
                   : text[0] == '=' ? Condition::Op::Equal
                                    : Condition::Op::GreaterThan;
    consumed = 1;
  } else {
    return std::nullopt;
  }
  const std::optional<double> operand = parse_decimal(model::trim(text.substr(consumed)));
  if (!operand)
    return std::nullopt;
  condition.operand = *operand;
  return condition;
}

SectionKind classify_body(std::string_view body) {
  if (has_elapsed_token(body))
    return SectionKind::Elapsed;
  const BodyLetters letters = scan_letters(body);
  if (letters.at_sign)
    return SectionKind::Text;
  const std::string_view trimmed = model::trim(body);
  if (trimmed.empty() || (letters.g && find_general_keyword(body).has_value()))
    return SectionKind::General;
  if (letters.date_letter)
    return SectionKind::Date;
  if (contains_ascii_ci(body, "am/pm") || contains_ascii_ci(body, "a/p"))
    return SectionKind::Date;
  if (letters.m)
    return letters.placeholder ? SectionKind::Number : SectionKind::Date;
  return SectionKind::Number;
}

bool body_has_sign_literal(std::string_view body) {
  bool in_quote = false;
  std::uint32_t depth = 0;
  for (std::size_t pos = 0; pos < body.size(); ++pos) {
    const char ch = body[pos];
    if (ch == '"') {
      in_quote = !in_quote;
    } else if (in_quote) {
      continue;
    } else if (ch == '\\') {
      if (pos + 1 >= body.size())
        return false;
      const char escaped = body[++pos];
      if (escaped == '(' || escaped == ')' || escaped == '-')
        return true;
    } else if (ch == '[') {
      if (depth < std::numeric_limits<std::uint32_t>::max())
        ++depth;
    } else if (ch == ']') {
      if (depth > 0)
        --depth;
    } else if ((ch == '(' || ch == ')' || ch == '-') && depth == 0) {
      return true;
    }
  }
  return false;
}

std::size_t choose_section(const ParsedFormat& format, double value) {
  const std::vector<FormatSection>& sections = format.sections;
  const std::size_t count = sections.size();
  bool any_condition = false;
  for (std::size_t idx = 0; idx < count; ++idx) {
    if (!sections[idx].condition)
      continue;
    any_condition = true;
    if (sections[idx].condition->holds(value))
      return idx;
  }
  if (any_condition) {
    for (std::size_t idx = count; idx > 0; --idx) {
      if (!sections[idx - 1].condition)
        return idx - 1;
    }
    return count - 1;
  }
  if (count == 1)
    return 0;
  // A text section ("@") last is for cells holding text: numbers take the sections before it
  // ("m/d/yy;@" shows every number as a date, "0.00;-0.00;@" takes zero to the first section).
  const std::size_t numeric = sections.back().kind == SectionKind::Text ? count - 1 : count;
  if (numeric == 1)
    return 0;
  if (numeric == 2)
    return value < 0 ? 1 : 0;
  if (value > 0)
    return 0;
  return value < 0 ? 1 : 2;
}

}  // namespace kivo::formats::xlsx::number_format::section
