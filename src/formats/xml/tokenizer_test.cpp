/*
 * Tests the tokenizer only through its public events. It renders a table of inputs into a compact
 * string and checks the text, offset and repetition of errors, along with event offsets and
 * nesting depth. It also checks that very wide, long and deep inputs finish, and that random
 * mutations of a realistic document always end with every view inside the input.
 */
#include "formats/xml/tokenizer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kivo::formats::xml {
namespace {

// Renders the event stream compactly: S(name)[attrs] E(name) /(name) T"text" R(name) EOF ERR.
std::string render(std::string_view input, bool trim = false) {
  // Each call builds a fresh tokenizer, so the cases share no state.
  XmlTokenizer tokenizer(input, TokenizerOptions{.trim_text = trim});
  std::string out;
  // The guard caps the loop at 1000 events, so a tokenizer that never reaches Eof or Error shows
  // "(no end)" instead of hanging.
  for (int guard = 0; guard < 1000; ++guard) {
    // The event is copied because the next call overwrites the object next() returns.
    const Event event = tokenizer.next();
    if (!out.empty())
      out += ' ';
    switch (event.kind) {
      case EventKind::Start:
      case EventKind::Empty: {
        out += event.kind == EventKind::Start ? "S(" : "E(";
        out += event.name;
        out += ')';
        std::string attributes;
        for (const Attribute& attribute : event.attributes()) {
          if (!attributes.empty())
            attributes += ',';
          // A malformed item prints "!" and its qname with no value, so a stray item with an empty
          // name appears as a bare "!".
          if (attribute.malformed())
            attributes += '!';
          attributes += attribute.qname;
          if (!attribute.malformed()) {
            attributes += '=';
            attributes += attribute.raw_value;
          }
        }
        if (!attributes.empty())
          out += "[" + attributes + "]";
        break;
      }
      case EventKind::End: out.append("/(").append(event.name).append(")"); break;
      case EventKind::Text: out.append("T\"").append(event.text).append("\""); break;
      case EventKind::Ref: out.append("R(").append(event.name).append(")"); break;
      case EventKind::Eof: return out + "EOF";
      case EventKind::Error: return out + "ERR";
    }
  }
  return out + "(no end)";
}

struct Case {
  const char* label;
  std::string input;
  std::string expected;
  bool trim = false;
};

TEST(XmlTokenizer, EventStreams) {
  // Expected strings use the notation of render(): Start and Empty with attributes in brackets,
  // "/(" for End, T"..." for Text and R(...) for Ref. A fourth true field turns on trim_text for
  // that case.
  const std::vector<Case> cases = {
      {"empty input", "", "EOF"},
      {"empty element is one event", "<a><b/><c x='1'/></a>", "S(a) E(b) E(c)[x=1] /(a) EOF"},
      {"qualified names stay raw", "<w:p w:rsidR=\"00A1\"><w:r/></w:p>",
       "S(w:p)[w:rsidR=00A1] E(w:r) /(w:p) EOF"},
      {"end tag with white space", "<a>x</a \n>", "S(a) T\"x\" /(a) EOF"},
      {"references split text", "<t>Tom &amp; Jerry&#233;!</t>",
       "S(t) T\"Tom \" R(amp) T\" Jerry\" R(#233) T\"!\" /(t) EOF"},
      {"unknown entity is still a reference", "<t>a&nbsp;b</t>",
       "S(t) T\"a\" R(nbsp) T\"b\" /(t) EOF"},
      {"lone ampersand is text", "<t>AT&T &amp x & y</t>", "S(t) T\"AT&T &amp x & y\" /(t) EOF"},
      {"references in attributes stay raw", "<a v=\"x &amp; &#65; &bogus;\"/>",
       "E(a)[v=x &amp; &#65; &bogus;] EOF"},
      {"cdata is literal text", "<t>a<![CDATA[<b>&amp;]]>c</t>",
       "S(t) T\"a\" T\"<b>&amp;\" T\"c\" /(t) EOF"},
      {"cdata is never trimmed", "<t> <![CDATA[ x ]]> </t>", "S(t) T\" x \" /(t) EOF", true},
      {"empty cdata gives nothing", "<t><![CDATA[]]></t>", "S(t) /(t) EOF"},
      {"comments and PIs give nothing",
       "<?xml version=\"1.0\"?><!-- <x> --><a><?pi data?>b<!--c--></a>", "S(a) T\"b\" /(a) EOF"},
      {"doctype with internal subset is skipped, entities never expanded",
       "<!DOCTYPE r [<!ENTITY e \"<boom>\"> <!-- ] > --> <?p ]>?>]><r>&e;</r>",
       "S(r) R(e) /(r) EOF"},
      {"BOM is skipped", "\xEF\xBB\xBF<a/>", "E(a) EOF"},
      {"greater-than inside quotes", "<a x=\"1>2\" y='\"'/>", "E(a)[x=1>2,y=\"] EOF"},
      {"open elements at end of input are not an error", "<a><b>text", "S(a) S(b) T\"text\" EOF"},
      {"text kept as written", "<a> x <b/>\n</a>", "S(a) T\" x \" E(b) T\"\n\" /(a) EOF"},
      {"trimmed text", "<a> x <b/>\n </a>", "S(a) T\"x\" E(b) /(a) EOF", true},
      {"trim around references", "<v>Tom &amp; Jerry</v>",
       "S(v) T\"Tom\" R(amp) T\"Jerry\" /(v) EOF", true},
      // Attribute malformations are reported one by one; reading continues after each.
      {"repeated attribute, the first counts", "<a x=\"1\" y=\"2\" x=\"3\" p:x=\"4\"/>",
       "E(a)[x=1,y=2,!x,p:x=4] EOF"},
      {"name without value", "<a x y=\"2\"/>", "E(a)[!x,y=2] EOF"},
      {"unquoted value", "<a x=1 y=\"2\">", "S(a)[!x,y=2] EOF"},
      {"stray characters", "<a =\"v\" \"q\" y='2'/>", "E(a)[!,!,!,y=2] EOF"},
      // Ill-formed input ends in an error.
      {"mismatched end tag", "<a><b></a></b>", "S(a) S(b) ERR"},
      {"end tag without open element", "<a/></a>", "E(a) ERR"},
      {"end tag without name", "<a></>", "S(a) ERR"},
      {"truncated inside a tag", "<a><b x=\"1\"", "S(a) ERR"},
      {"unterminated attribute quote", "<a x=\"1/>text", "ERR"},
      {"truncated inside a comment", "<a><!-- no end", "S(a) ERR"},
      {"truncated inside CDATA", "<a><![CDATA[x", "S(a) ERR"},
      {"truncated inside DOCTYPE", "<!DOCTYPE a [ <!ENTITY x 'y'>", "ERR"},
      {"truncated inside a processing instruction", "<?xml version='1.0'", "ERR"},
      {"less-than without a name", "<a>< b</a>", "S(a) ERR"},
      {"empty tag", "<>", "ERR"},
      {"lone less-than at the end", "<a><", "S(a) ERR"},
      {"unknown declaration", "<!ELEMENT a ANY>", "ERR"},
      {"UTF-16 is refused", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "ERR"},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(render(test_case.input, test_case.trim), test_case.expected) << test_case.label;
  }
}

TEST(XmlTokenizer, ErrorDescribesProblemAndOffsetAndRepeats) {
  // "<w:p>" fills bytes 0 to 4 and "\n" is byte 5, so "</w:r>" starts at byte 6. The name
  // comparison fails in the quick path, and the general path reports the mismatch at that offset.
  XmlTokenizer tokenizer(std::string_view("<w:p>\n</w:r>"));
  EXPECT_EQ(tokenizer.next().kind, EventKind::Start);
  EXPECT_EQ(tokenizer.next().kind, EventKind::Text);
  // This is a copy, since the next call overwrites the returned object.
  const Event error = tokenizer.next();
  ASSERT_EQ(error.kind, EventKind::Error);
  EXPECT_EQ(error.text, "end tag </w:r> does not match <w:p> at byte 6");
  EXPECT_EQ(error.offset, 6u);
  EXPECT_EQ(tokenizer.error(), "end tag </w:r> does not match <w:p> at byte 6");
  // Once an error occurs, every later call returns Error again.
  EXPECT_EQ(tokenizer.next().kind, EventKind::Error);
}

TEST(XmlTokenizer, OffsetsAndDepth) {
  // Offsets are 0 for "<a>", 3 for "<b>", 6 for "x" and 7 for "</b>". Depth rises on each Start
  // and drops back to 1 once "</b>" is read.
  XmlTokenizer tokenizer(std::string_view("<a><b>x</b></a>"));
  EXPECT_EQ(tokenizer.next().offset, 0u);
  EXPECT_EQ(tokenizer.depth(), 1u);
  EXPECT_EQ(tokenizer.next().offset, 3u);
  EXPECT_EQ(tokenizer.depth(), 2u);
  EXPECT_EQ(tokenizer.next().offset, 6u);
  EXPECT_EQ(tokenizer.next().offset, 7u);
  EXPECT_EQ(tokenizer.depth(), 1u);
}

// Hostile shapes stay linear: many attributes on one element, many comments in a row, deep nesting.
TEST(XmlTokenizer, HostileShapes) {
  // 100000 distinct names push the cursor past its 32 inline slots into the hash set, and the
  // trailing repeat of n5 must be the only malformed item.
  std::string many = "<a";
  for (int attribute_idx = 0; attribute_idx < 100000; ++attribute_idx) {
    many += " n" + std::to_string(attribute_idx) + "=\"v\"";
  }
  many += " n5=\"dup\"/>";
  XmlTokenizer wide(many);
  const Event element = wide.next();
  ASSERT_EQ(element.kind, EventKind::Empty);
  size_t good = 0;
  size_t bad = 0;
  for (const Attribute& attribute : element.attributes())
    (attribute.malformed() ? bad : good) += 1;
  EXPECT_EQ(good, 100000u);
  EXPECT_EQ(bad, 1u);

  std::string comments;
  // 200000 empty comments in a row are skipped inside the loop of next(), so the first event
  // returned is the Empty after them.
  for (int comment_idx = 0; comment_idx < 200000; ++comment_idx)
    comments += "<!---->";
  comments += "<a/>";
  XmlTokenizer flat(comments);
  EXPECT_EQ(flat.next().kind, EventKind::Empty);

  std::string deep;
  // This builds kMaxDepth + 1 start tags of 3 bytes each; the last one starts at byte 3 × 1000000
  // = 3000000, where the depth error is reported.
  for (size_t depth = 0; depth <= XmlTokenizer::kMaxDepth; ++depth)
    deep += "<d>";
  XmlTokenizer nested(deep);
  size_t starts = 0;
  while (nested.next().kind == EventKind::Start)
    ++starts;
  EXPECT_EQ(starts, XmlTokenizer::kMaxDepth);
  EXPECT_EQ(nested.next().kind, EventKind::Error);
  EXPECT_EQ(nested.error(), "elements nested too deeply at byte 3000000");
}

// Mutated and truncated documents always end in Eof or Error, in at most one event per input byte, and
// every view stays inside the input.
TEST(XmlTokenizer, MutatedInputsTerminate) {
  // The seed holds a BOM, an XML declaration, a DOCTYPE with a subset, prefixed names, references,
  // CDATA, a comment and an empty element, so mutations reach every branch.
  const std::string seed_document =
      "\xEF\xBB\xBF<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e 'x'>]><w:document xmlns:w=\"u\">"
      "<w:p w:a=\"1\" b='2'><w:r><w:t xml:space=\"preserve\"> a &amp; b &#233; &e; </w:t></w:r>"
      "<![CDATA[x<y]]><!-- c --><w:br w:type=\"page\"/></w:p></w:document>";
  // The replacement bytes are markup characters plus a UTF-8 lead byte, so substitutions tend to
  // break structure, not just text.
  const std::string specials = "<>/&;=\"'![]?- \xC3";
  // A fixed seed makes every run test the same 3000 inputs.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string input = seed_document;
    const int mutations = 1 + static_cast<int>(random() % 4);
    for (int mutation = 0; mutation < mutations && !input.empty(); ++mutation) {
      const size_t at = random() % input.size();
      // Each mutation replaces one byte, erases 1 to 8 bytes, or truncates the input at the chosen
      // position.
      switch (random() % 3) {
        case 0: input[at] = specials[random() % specials.size()]; break;
        case 1: input.erase(at, 1 + random() % 8); break;
        default: input.resize(at); break;
      }
    }
    XmlTokenizer tokenizer(input, TokenizerOptions{.trim_text = round % 2 == 0});
    const char* begin = input.data();
    const char* end = input.data() + input.size();
    // Empty views may point anywhere, so only non-empty ones are checked against the buffer.
    auto inside = [&](std::string_view view) {
      return view.empty() || (view.data() >= begin && view.data() + view.size() <= end);
    };
    size_t events = 0;
    for (;; ++events) {
      // Every event before the final one consumes at least one byte, so a count above size + 1
      // means the tokenizer stopped advancing.
      ASSERT_LE(events, input.size() + 1) << input;
      const Event& event = tokenizer.next();
      if (event.kind == EventKind::Eof || event.kind == EventKind::Error)
        break;
      ASSERT_TRUE(inside(event.name) && inside(event.text) && inside(event.attribute_region))
          << input;
      for (const Attribute& attribute : event.attributes()) {
        ASSERT_TRUE(inside(attribute.qname) && inside(attribute.raw_value)) << input;
      }
    }
  }
}

}  // namespace
}  // namespace kivo::formats::xml
