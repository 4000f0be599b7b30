/*
 * Checks which Link hint extract_inline_format keeps as a run's link, using a table of named
 * cases. run_with_links builds a text primitive carrying one format hint per link, in the given
 * order.
 */
#include "structure/assembler/inline_format.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kivo::structure::assembler {
namespace {

model::Primitive run_with_links(std::string content, std::vector<model::HintKind::Link> links) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind::Text{std::move(content)};
  for (auto& link : links)
    primitive.hints.push_back(model::SemanticHint::from_format(model::HintKind(std::move(link))));
  return primitive;
}

TEST(InlineFormat, LinkOfARun) {
  struct Case {
    const char* name;
    model::Primitive primitive;
    std::optional<std::string> want;
  };
  // Each link is written as {url, anchor text}. In the last case neither anchor equals the whole
  // trimmed content, so no link is set.
  const Case cases[] = {
      {"a link without words marks the run", run_with_links("Go", {{"u", ""}}), "u"},
      {"the last such link wins", run_with_links("Go", {{"u", ""}, {"v", ""}}), "v"},
      {"a link naming all the words marks the run", run_with_links(" Go ", {{"u", "Go"}}), "u"},
      {"links naming some of the words do not",
       run_with_links("see one and two", {{"u", "one"}, {"v", "two"}}), std::nullopt},
  };
  // Streaming the case name into the expectation shows which row failed.
  for (const Case& test_case : cases)
    EXPECT_EQ(extract_inline_format(test_case.primitive).link, test_case.want) << test_case.name;
}

}  // namespace
}  // namespace kivo::structure::assembler
