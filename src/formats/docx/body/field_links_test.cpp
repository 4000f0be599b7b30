#include "formats/docx/body/field_links.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivo::formats::docx::body::field_links {
namespace {

TEST(FieldLinks, HyperlinkInstructions) {
  struct Case {
    const char* instruction;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {R"( HYPERLINK "https://example.com/a" )", "https://example.com/a"},
      {"HYPERLINK https://example.com/b", "https://example.com/b"},
      {R"(hyperlink "https://example.com/c" \o "Tip text" \t "_blank")", "https://example.com/c"},
      {R"(HYPERLINK "report.docx" \l "part2")", "report.docx#part2"},
      {R"(HYPERLINK \l "_Toc12345")", std::nullopt},  // a bookmark of this document
      {"PAGE", std::nullopt},
      {R"(REF _Ref1 \h)", std::nullopt},
      {"HYPERLINK", std::nullopt},
      {R"(HYPERLINK "unclosed)", "unclosed"},
      {"", std::nullopt},
  };
  for (const Case& item : cases)
    EXPECT_EQ(hyperlink_target(item.instruction), item.want) << item.instruction;
}

TEST(FieldLinks, NestedFieldsAndBounds) {
  FieldStack stack;
  stack.begin();
  stack.add_instruction("TOC \\o \"1-3\" \\h");
  EXPECT_EQ(stack.separate(), std::nullopt);
  stack.begin();  // a link nested in the table of contents' result
  stack.add_instruction("HYPERLINK \"https://example.com/n\"");
  EXPECT_EQ(stack.separate(), "https://example.com/n");
  EXPECT_TRUE(stack.end());
  EXPECT_FALSE(stack.end());
  EXPECT_FALSE(stack.end());  // an end without a begin is ignored

  // Fields nested past the bound are counted, not kept; their ends balance them.
  for (std::size_t depth = 0; depth < FieldStack::kMaxDepth + 10; ++depth)
    stack.begin();
  EXPECT_EQ(stack.separate(), std::nullopt);
  for (std::size_t depth = 0; depth < 10; ++depth)
    EXPECT_FALSE(stack.end());
  stack.add_instruction(std::string(FieldStack::kMaxInstruction * 4, 'x'));
  EXPECT_TRUE(stack.in_instruction());
}

}  // namespace
}  // namespace kivo::formats::docx::body::field_links
