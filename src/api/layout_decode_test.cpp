// The layout page maps rendered from the decoder's captures: every order of the text, Markdown
// and JSON queries gives what a fresh document gives for each query alone, and the pages are not
// captured again.

#include "api/layout_decode.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/document.hpp"
#include "formats/pdf/pdf_decoder.hpp"
#include "model/test_files.hpp"

namespace kivo::api::document {
namespace {

using kivo::testing::read_bytes;

// The fixture PDFs less hostile/'s three slow files, which are cut by the work budget the same way
// as form_fanout.pdf.
std::vector<std::filesystem::path> fixture_pdfs() {
  return kivo::testing::fixture_pdfs(
      {"operator_bomb.pdf", "offpage_string.pdf", "idle_operators.pdf"});
}

// Everything the four queries return, as comparable text.
struct Answers {
  std::string text;
  std::string markdown;
  std::string json;
  std::vector<model::Warning> warnings;
};

std::string json_of(const Document& doc) {
  auto json = doc.to_json_text();
  return json ? json.value()->text + json.value()->failure.value_or("")
              : "error: " + json.error().message();
}

enum class Query { Text, Markdown, Json, Warnings };

void run(const Document& doc, Query query, Answers& answers) {
  switch (query) {
    case Query::Text: answers.text = doc.text(); break;
    case Query::Markdown: answers.markdown = doc.markdown(); break;
    case Query::Json: answers.json = json_of(doc); break;
    case Query::Warnings: answers.warnings = doc.warnings(); break;
  }
}

TEST(LayoutDecode, EveryQueryOrderGivesWhatFreshDocumentsGive) {
  const std::vector<std::filesystem::path> files = fixture_pdfs();
  ASSERT_GT(files.size(), 20U);
  const std::vector<std::vector<Query>> orders = {
      {Query::Text, Query::Markdown, Query::Json, Query::Warnings},
      {Query::Json, Query::Text, Query::Markdown, Query::Warnings},
      {Query::Markdown, Query::Json, Query::Text, Query::Warnings},
      {Query::Warnings, Query::Markdown, Query::Text, Query::Json},
      {Query::Markdown, Query::Text, Query::Warnings, Query::Json},
  };
  std::size_t documents = 0;
  for (const auto& path : files) {
    const std::string name =
        path.parent_path().filename().string() + "/" + path.filename().string();
    const std::vector<std::byte> bytes = read_bytes(path);
    const auto open = [&] { return Document::open_bytes(bytes, model::DocumentFormat::Pdf); };
    if (!open())
      continue;
    ++documents;
    Answers fresh;
    for (Query query : {Query::Text, Query::Markdown, Query::Json, Query::Warnings})
      run(open().value(), query, fresh);
    // A fresh document's warnings are the decoder's own: the layout renderings add none of theirs.
    auto plain = formats::pdf::PdfDecoder{}.decode_borrowed_without_image_bytes(bytes);
    ASSERT_TRUE(plain) << name;
    EXPECT_EQ(fresh.warnings, plain.value().warnings) << name;
    for (std::size_t order_idx = 0; order_idx < orders.size(); ++order_idx) {
      const Document doc = open().value();
      Answers answers;
      for (Query query : orders[order_idx])
        run(doc, query, answers);
      EXPECT_EQ(answers.text, fresh.text) << name << " order " << order_idx;
      EXPECT_EQ(answers.markdown, fresh.markdown) << name << " order " << order_idx;
      EXPECT_EQ(answers.json, fresh.json) << name << " order " << order_idx;
      EXPECT_EQ(answers.warnings, fresh.warnings) << name << " order " << order_idx;
    }
  }
  EXPECT_GT(documents, 20U);
}

// The layout renderings take the decoder's captures and capture again only the pages whose capture
// they cannot use: one cut by the work budget (images count towards it in the decoder's).
TEST(LayoutDecode, PagesAreCapturedAgainOnlyWhenCut) {
  struct Case {
    const char* file;
    std::size_t own_captures;
    bool has_text;
  };
  // clang-format off
  const Case cases[] = {
      {"spatial/rotated.pdf", 0, true},
      {"spatial/mostly_bold.pdf", 0, true},
      {"tagged/report.pdf", 0, true},
      {"pdf/images.pdf", 0, false},
      {"pdf/huge_image.pdf", 0, false},  // the image skipped: a warning of the decoder's alone
      {"hostile/idle_operators.pdf", 1, true},
      {"hostile/form_fanout.pdf", 1, true},
  };
  // clang-format on
  for (const Case& item : cases) {
    const std::vector<std::byte> bytes =
        read_bytes(std::filesystem::path(KIVO_FIXTURES_DIR) / item.file);
    LayoutDecode layout;
    auto decoded = decode_with_layout_pages(bytes, {true, true}, layout);
    ASSERT_TRUE(decoded) << item.file;
    EXPECT_EQ(layout.own_captures, item.own_captures) << item.file;
    const output::layout_pages::LayoutPages alone =
        output::layout_pages::render_from_bytes(bytes, {true, true}, {});
    ASSERT_TRUE(layout.pages.text && layout.pages.markdown) << item.file;
    EXPECT_EQ(alone.text->empty(), !item.has_text) << item.file;
    ASSERT_EQ(layout.pages.text->size(), alone.text->size()) << item.file;
    ASSERT_EQ(layout.pages.markdown->size(), alone.markdown->size()) << item.file;
    for (std::size_t idx = 0; idx < alone.text->size(); ++idx) {
      EXPECT_EQ((*layout.pages.text)[idx].text, (*alone.text)[idx].text) << item.file;
      EXPECT_EQ((*layout.pages.markdown)[idx].text, (*alone.markdown)[idx].text) << item.file;
    }
    EXPECT_EQ(layout.pages.warnings, alone.warnings) << item.file;
  }
}

}  // namespace
}  // namespace kivo::api::document
