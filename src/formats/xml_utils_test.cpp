/*
 * Runs the xml_utils helpers through tables of inputs with GoogleTest, comparing each result
 * against the expected value and streaming the input after the check so that a failure names its
 * case. Helpers that read a tag get a real tokenizer event through FirstTag, which holds the XML
 * text together with the tokenizer and the event that borrow it.
 */
#include "formats/xml_utils.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::formats::xml_utils {
namespace {

// Reinterprets the characters as bytes without copying; the span borrows `text`, so it is valid
// only while the string it views lives.
std::span<const std::byte> as_bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// The first tag of `xml` (a Start or Empty event), kept alive with its input.
struct FirstTag {
  // Members initialize in declaration order, so `xml` is filled before the tokenizer is built on
  // it, and the tokenizer reads the stored string rather than the moved-from argument; `event` is
  // the first thing next() returns, so each case's XML begins with the tag under test.
  explicit FirstTag(std::string text)
      : xml(std::move(text)), tokenizer(std::string_view(xml)), event(tokenizer.next()) {}
  std::string xml;
  xml::XmlTokenizer tokenizer;
  xml::Event event;
};

// Only the first colon splits, so a second prefix stays in the local part, and an empty prefix or
// an empty local part leaves the other side.
TEST(XmlUtils, LocalName) {
  EXPECT_EQ(local_name("w:rPr"), "rPr");
  EXPECT_EQ(local_name("a:b:c"), "b:c");
  EXPECT_EQ(local_name("w:"), "");
  EXPECT_EQ(local_name(":x"), "x");
  EXPECT_EQ(local_name("x"), "x");
}

// Shows that "+" is accepted after "#" or "#x", that references outside the scalar range,
// surrogates or u32 overflow stay as written, and that a stray "&" is kept without swallowing the
// reference after it.
TEST(XmlUtils, AttrValue) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"a &amp; b", "a & b"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#+65;&#x+44;", "AD"},
      {"&#233;", "\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&amp;lt;", "&lt;"},  // one pass: a reference's output is not read again
      {"&#xD800;", "&#xD800;"},
      {"&#x110000;", "&#x110000;"},
      {"&#4294967296;", "&#4294967296;"},
      {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
      {"&nbsp;", "&nbsp;"},
      {"&AMP;", "&AMP;"},
      {"AT&T", "AT&T"},
      {"x &y z; w", "x &y z; w"},
      {"&&amp;", "&&"},
      {"bad \xFF byte \xE2\x82", "bad \xEF\xBF\xBD byte \xEF\xBF\xBD"},
  };
  // Each pair is checked independently, so one bad case does not hide the others.
  for (const auto& [raw, expected] : cases)
    EXPECT_EQ(attr_value(raw), expected) << raw;
}

// append_reference writes only when it returns true, so the two failed calls leave `out` holding
// exactly the two successful results in call order.
TEST(XmlUtils, PredefinedEntitiesAndReferences) {
  EXPECT_EQ(resolve_predefined_entity("amp"), '&');
  EXPECT_EQ(resolve_predefined_entity("quot"), '"');
  EXPECT_EQ(resolve_predefined_entity("AMP"), std::nullopt);
  EXPECT_EQ(resolve_predefined_entity("nbsp"), std::nullopt);
  EXPECT_EQ(resolve_predefined_entity(""), std::nullopt);

  std::string out;
  EXPECT_TRUE(append_reference("#xE9", out));
  EXPECT_TRUE(append_reference("gt", out));
  EXPECT_FALSE(append_reference("nbsp", out));
  EXPECT_FALSE(append_reference("#xDFFF", out));
  EXPECT_EQ(out, "\xC3\xA9>");
}

// "wp:inline" is rejected because the "w" must be followed directly by the colon.
TEST(XmlUtils, ElementPrefixes) {
  EXPECT_TRUE(is_w_element("w:p"));
  EXPECT_TRUE(is_w_element("p"));
  EXPECT_TRUE(is_w_element(""));
  EXPECT_FALSE(is_w_element("wp:inline"));
  EXPECT_FALSE(is_w_element("a:blip"));
  EXPECT_FALSE(is_w_element("mc:Choice"));
  EXPECT_TRUE(is_mc_element("mc:Choice"));
  // "mc" fails on length and "w:mc" on position: the prefix must start the name.
  EXPECT_FALSE(is_mc_element("mc"));
  EXPECT_FALSE(is_mc_element("w:mc"));
}

// Tuples are (xml, fallback, expected). Only the four exact lowercase words give false, so "FALSE"
// gives true even with fallback true; the fallback is used only when no well-formed val exists.
// The "x:val" case decides by the first attribute, unlike attr_by_local_name, where the last wins.
TEST(XmlUtils, BoolAttr) {
  const std::vector<std::tuple<std::string, bool, bool>> cases = {
      {"<w:b w:val=\"false\"/>", true, false},
      {"<w:b w:val=\"0\"/>", true, false},
      {"<w:b w:val=\"off\"/>", true, false},
      {"<w:b w:val=\"no\"/>", true, false},
      {"<w:b w:val=\"FALSE\"/>", true, true},
      {"<w:b w:val=\"False\"/>", false, true},
      {"<w:b w:val=\"\"/>", false, true},
      {"<w:b w:val=\"1\"/>", false, true},
      {"<w:b/>", true, true},
      {"<w:b/>", false, false},
      {"<w:b w:val/>", false, false},                   // malformed val is skipped
      {"<w:b w:val=\"0\" w:val=\"1\"/>", true, false},  // the repeat is malformed
      {"<w:b w:val=\"0\" x:val=\"1\"/>", true, false},  // the first val decides
      {"<w:b w:val=\"&#102;alse\"/>", true, false},     // the value is unescaped first
  };
  // A fresh FirstTag per case keeps the event's text alive for the duration of the bool_attr call.
  for (const auto& [xml, fallback, expected] : cases) {
    FirstTag tag(xml);
    EXPECT_EQ(bool_attr(tag.event, fallback), expected) << xml;
  }
}

// "+F+0+1" reads as three pairs with values 15, 0 and 1; "F+0000" fails because "+" may only open
// a pair; the alpha in "FF0000AA" is ignored and stays 255.
TEST(XmlUtils, ParseHexColor) {
  const std::vector<std::pair<std::string, std::optional<model::Color>>> cases = {
      {"#00ff7F", model::Color{0, 255, 127, 255}},
      {"##FF0000", model::Color{255, 0, 0, 255}},
      {"FF0000AA", model::Color{255, 0, 0, 255}},
      {"+F+0+1", model::Color{15, 0, 1, 255}},
      {"12345", std::nullopt},
      {"auto", std::nullopt},
      {"FFF", std::nullopt},
      {"GG0000", std::nullopt},
      {"F+0000", std::nullopt},
      {"\xC3\xA9"
       "0000",
       std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parse_hex_color(text), expected) << text;
}

// Inputs shorter than a format's signature give Unknown, and a RIFF container needs at least one
// byte after its twelve-byte header to count as WebP.
TEST(XmlUtils, GuessImageFormat) {
  using model::ImageFormat;
  const std::vector<std::pair<std::string, ImageFormat>> cases = {
      {"", ImageFormat::Unknown},
      {"B", ImageFormat::Unknown},
      {"\x89PNG\r\n", ImageFormat::Png},
      {"\x89PN", ImageFormat::Unknown},
      {"\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
      {"GIF89a", ImageFormat::Gif},
      {"BM", ImageFormat::Bmp},
      {"II*", ImageFormat::Tiff},
      {std::string("MM\0*", 4), ImageFormat::Tiff},
      {"<svg xmlns", ImageFormat::Svg},
      {"<?xml version", ImageFormat::Svg},
      {std::string("RIFF\0\0\0\0WEBP", 12), ImageFormat::Unknown},
      {std::string("RIFF\0\0\0\0WEBPV", 13), ImageFormat::WebP},
      {"hello", ImageFormat::Unknown},
  };
  // Streaming the raw bytes prints them as they are, so non-printing signatures show up unescaped
  // in the failure message.
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(guess_image_format(as_bytes(bytes)), expected) << bytes;
}

// The u32 maximum is accepted and one more is rejected as overflow; signs other than a single "+",
// and spaces, are refused.
TEST(XmlUtils, DecimalNumbers) {
  EXPECT_EQ(parse_decimal_u32("42"), 42u);
  EXPECT_EQ(parse_decimal_u32("+7"), 7u);
  EXPECT_EQ(parse_decimal_u32("4294967295"), 4294967295u);
  EXPECT_EQ(parse_decimal_u32("4294967296"), std::nullopt);
  EXPECT_EQ(parse_decimal_u32(""), std::nullopt);
  EXPECT_EQ(parse_decimal_u32("+"), std::nullopt);
  EXPECT_EQ(parse_decimal_u32("++1"), std::nullopt);
  EXPECT_EQ(parse_decimal_u32("-1"), std::nullopt);
  EXPECT_EQ(parse_decimal_u32(" 1"), std::nullopt);
  EXPECT_EQ(parse_decimal_u32("1a"), std::nullopt);
  EXPECT_EQ(parse_decimal_u8("255"), 255);
  EXPECT_EQ(parse_decimal_u8("300"), std::nullopt);
}

// Bytes that cannot start or continue any valid sequence each get their own replacement, while a
// truncated but otherwise valid prefix collapses to a single one.
TEST(XmlUtils, Utf8LossyUsesMaximalSubparts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ascii", "ascii"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                          // truncated: one replacement
      {"\xF0\x9F"
       "x",
       "\xEF\xBF\xBD"
       "x"},
      {"\xF5\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, expected] : cases)
    EXPECT_EQ(utf8_lossy(bytes), expected);
}

// Covers composition of a base letter with a combining mark, text already in NFC left unchanged,
// and a character whose canonical mapping replaces it with another.
TEST(XmlUtils, ToNfc) {
  EXPECT_EQ(to_nfc("plain"), "plain");
  EXPECT_EQ(to_nfc("e\xCC\x81"), "\xC3\xA9");  // e + combining acute -> é
  EXPECT_EQ(to_nfc("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(to_nfc("\xE2\x84\xAB"), "\xC3\x85");  // ANGSTROM SIGN -> Å
}

}  // namespace
}  // namespace kivo::formats::xml_utils
