#include "formats/pdf/engine/content_repair.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kivo::formats::pdf::engine {
namespace {

std::vector<std::size_t> openers(std::string_view text) {
  return stray_array_openers(std::as_bytes(std::span(text.data(), text.size())));
}

TEST(StrayArrayOpeners, OnlyArraysThatAnOperatorOrTheEndReaches) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::size_t> want;
  };
  const Case cases[] = {
      {"closed arrays of operands", "BT [(a) -2 (b)] TJ [1 2] 0 d ET", {}},
      {"nested and with a dictionary", "/P <</A [1 [2]]>> BDC [[1] (x)] TJ EMC", {}},
      {"an opener before an operator", "BT (a) Tj\n[\n(b) Tj ET", {10}},
      {"two openers the end reaches", "[ [ 1 2", {0, 2}},
      {"brackets in strings, names and comments", "(a[b) Tj /N[ame Tj % [ comment\n<5B> Tj", {11}},
      {"an escaped parenthesis keeps the string open", "(a\\) [ ) Tj", {}},
      {"inline image data is read over", "BI /W 1 /H 1 ID [\x01 EI [(x)] TJ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(openers(c.content), c.want) << c.name;
}

std::string nested(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level)
    text += "<</A ";
  text += "[1]";
  for (std::size_t level = 0; level < depth; ++level)
    text += ">>";
  return text;
}

TEST(UnreadableElements, InlineImagesTooLargeAndOperandsTooDeep) {
  using Kind = UnreadableElement::Kind;
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::pair<Kind, std::string>> want;  // each element's kind and bytes
  };
  const std::string wide = "BI /W 65537 /H 1 /CS /G /BPC 8 ID\n\x80\x80 EI";
  const std::string high = "BI /Width 1 /Height 100000 ID x EI";
  const std::string deep = nested(kMaxOperandDepth);  // one more level: the array
  const Case cases[] = {
      {"an inline image at the library's bound", "BI /W 65536 /H 65536 ID x EI (a) Tj", {}},
      {"too wide, then text", "q " + wide + " Q (a) Tj", {{Kind::InlineImage, wide}}},
      {"too high, long keys", high + " (a) Tj", {{Kind::InlineImage, high}}},
      {"properties at the bound", "/P " + nested(kMaxOperandDepth - 1) + " BDC EMC", {}},
      {"properties too deep", "/P " + deep + " BDC (a) Tj EMC", {{Kind::DeepOperand, deep}}},
      {"an array too deep", "[" + deep + "] 0 d", {{Kind::DeepOperand, "[" + deep + "]"}}},
      {"brackets in strings, names and comments",
       "(" + std::string(40, '[') + ") Tj /N" + std::string(40, '[') + " % " + std::string(40, '['),
       {}},
      {"an operator ends what is left open",
       std::string(40, '[') + " Tj " + std::string(40, ']'),
       {}},
      {"image data is read over", "BI /W 1 /H 1 ID " + std::string(40, '[') + " EI", {}},
  };
  for (const Case& c : cases) {
    const auto bytes = std::as_bytes(std::span(c.content.data(), c.content.size()));
    const std::vector<UnreadableElement> found = unreadable_elements(bytes);
    std::vector<std::pair<Kind, std::string>> got;
    for (const UnreadableElement& element : found)
      got.emplace_back(element.kind, c.content.substr(element.from, element.to - element.from));
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(UnreadableElements, TakenOutInPlace) {
  std::string content = "/P " + nested(40) + " BDC BI /W 70000 /H 1 ID xyz EI [" +
                        std::string(40, '[') + std::string(40, ']') + "] TJ EMC";
  const std::size_t size = content.size();
  const auto bytes = std::as_writable_bytes(std::span(content.data(), content.size()));
  take_out(bytes, unreadable_elements(bytes));
  ASSERT_EQ(content.size(), size);
  std::string squeezed;  // white space runs as one space
  for (const char ch : content) {
    if (ch != ' ' || squeezed.empty() || squeezed.back() != ' ')
      squeezed += ch;
  }
  EXPECT_EQ(squeezed, "/P << >> BDC [ ] TJ EMC");
}

TEST(SqueezeWhiteSpace, RunsBecomeOneByteOutsideStringsCommentsAndImageData) {
  struct Case {
    const char* name;
    std::string content;
    std::string squeezed;
  };
  const Case kCases[] = {
      {"blank runs", "BT   /F1  12 Tf" + std::string(5000, ' ') + "(a) Tj ET",
       "BT /F1 12 Tf (a) Tj ET"},
      {"a run holding a line break ends a comment", "q % note  kept\n \n  Q", "q % note  kept\nQ"},
      {"strings kept", "(two  spaces)  Tj <41  42> Tj", "(two  spaces) Tj <41  42> Tj"},
      {"inline image data kept", "BI  /W 2 /H 1 ID \t\t  EI  Q", "BI /W 2 /H 1 ID \t\t  EI Q"},
      {"nothing to squeeze", "q Q", "q Q"},
  };
  for (const Case& c : kCases) {
    std::string content = c.content;
    const std::size_t kept =
        squeeze_white_space(std::as_writable_bytes(std::span(content.data(), content.size())));
    EXPECT_EQ(content.substr(0, kept), c.squeezed) << c.name;
  }
}


// Squeezes `content` read in parts of `part` bytes, as a reader of a stream does: each step
// squeezes what the last one held back followed by the next part.
std::string squeezed_in_parts(std::string_view content, std::size_t part) {
  std::string out;
  std::size_t done = 0;
  std::size_t at = 0;
  for (bool last = false; !last;) {
    const std::string_view next = content.substr(at, part);
    at += next.size();
    out.append(next);
    last = next.empty();
    const SqueezedPart squeezed = squeeze_white_space_part(
        std::as_writable_bytes(std::span(out.data() + done, out.size() - done)), last);
    done += squeezed.written;
    out.resize(done + squeezed.held);
  }
  return out;
}

TEST(SqueezeWhiteSpace, ReadInPartsGivesWhatTheWholeGives) {
  // Every token here is cut by some part: runs of one byte and of several, strings with nested
  // and escaped parentheses, a comment, a hex string, dictionaries, names, numbers, and inline image
  // data holding "EI" inside a word.
  const std::string kContents[] = {
      "BT   /F1  12 Tf" + std::string(300, ' ') + "(a) Tj ET",
      "q % note  kept\n \n  Q \r\n\t \f Q",
      "(two  (nested)  \\) spaces)  Tj <41  42> Tj << /A  [1  2] >> BDC",
      "BI  /W 2 /H 1 ID \t\tEIX  EIEI\t EI  Q  123.5  -7 Td",
      std::string(100, '\n') + "Q" + std::string(100, '\0'),
  };
  for (const std::string& content : kContents) {
    std::string whole = content;
    whole.resize(squeeze_white_space(std::as_writable_bytes(std::span(whole.data(), whole.size()))));
    for (std::size_t part = 1; part <= content.size(); ++part)
      EXPECT_EQ(squeezed_in_parts(content, part), whole) << content << " in parts of " << part;
  }
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
