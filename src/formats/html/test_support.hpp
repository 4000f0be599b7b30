#pragma once
// Helpers for the HTML reader's unit tests: decode a literal document and look at its blocks.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/html/html_decoder.hpp"
#include "model/decoder.hpp"

namespace kivo::formats::html::testing {

inline std::vector<std::byte> to_bytes(std::string_view text) {
  const auto* begin = reinterpret_cast<const std::byte*>(text.data());
  return {begin, begin + text.size()};
}

// Decodes `html`; a decode error fails the test and gives an empty result.
inline model::DecodeResult decode(std::string_view html) {
  auto result = HtmlDecoder{}.decode(to_bytes(html));
  EXPECT_TRUE(result.ok()) << (result ? "" : result.error().message());
  return result ? std::move(result).value() : model::DecodeResult{};
}

// The contents of the text primitives, in emission order (section markers included as "").
inline std::vector<std::string> texts(const model::DecodeResult& result) {
  std::vector<std::string> out;
  for (const model::Primitive& primitive : result.primitives)
    if (const auto* text = primitive.text())
      out.push_back(text->content);
  return out;
}

// The one text primitive whose content is `content`; fails the test when there is not exactly one.
inline const model::Primitive* block_with(const model::DecodeResult& result,
                                          std::string_view content) {
  const model::Primitive* found = nullptr;
  int matches = 0;
  for (const model::Primitive& primitive : result.primitives)
    if (const auto* text = primitive.text(); text != nullptr && text->content == content) {
      found = &primitive;
      ++matches;
    }
  EXPECT_EQ(matches, 1) << "blocks with text '" << content << "'";
  return matches == 1 ? found : nullptr;
}

inline std::vector<std::string> warning_texts(const model::DecodeResult& result) {
  std::vector<std::string> out;
  for (const model::Warning& warning : result.warnings)
    out.push_back(model::to_string(warning));
  return out;
}

}  // namespace kivo::formats::html::testing
