#pragma once
// Test helpers shared by the engine's unit tests (compiled into the test binary only).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/document.hpp"
#include "model/test_files.hpp"

namespace kivo::formats::pdf::engine::testing {

// The bytes of tests/fixtures/<folder>/<name>; empty when the file cannot be read.
inline std::vector<std::byte> read_fixture(const std::string& name,
                                           std::string_view folder = "pdf") {
  return kivo::testing::read_fixture(std::string(folder) + "/" + name);
}

inline Outcome<Document> open_fixture(const std::string& name) {
  return Document::open(read_fixture(name));
}

// A fixture that must open; a failure to open fails the running test.
inline Document expect_open(const std::string& name, std::string_view folder) {
  Outcome<Document> document = Document::open(read_fixture(name, folder));
  EXPECT_TRUE(document.ok());
  return std::move(document).value();
}

// The text of all spans of a page, joined with "|".
inline std::string span_texts(const PageContent& page) {
  std::string out;
  for (const TextSpan& span : page.spans) {
    if (!out.empty())
      out += "|";
    out += span.text;
  }
  return out;
}

// The characters' Unicode values in drawing order.
inline std::u32string text_of(const std::vector<TextChar>& chars) {
  std::u32string out;
  for (const TextChar& ch : chars)
    out.push_back(ch.unicode);
  return out;
}

inline const TextSpan* find_span(const PageContent& page, const std::string& text) {
  for (const TextSpan& span : page.spans) {
    if (span.text == text)
      return &span;
  }
  return nullptr;
}

}  // namespace kivo::formats::pdf::engine::testing
