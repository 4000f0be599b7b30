/*
 * Tests for opening documents and for the caches behind them. They cover the error texts of failed
 * opens, HTML that opens unparsed and reads its title once, page joining, primitive page maps that
 * skip empty pages, and OnceCell keeping its first store. They also check that a failed decode is
 * retried while page maps and links are kept. Inputs are built in memory, or written to a
 * temporary directory for the path-based open().
 */
#include "api/document.hpp"

#include "formats/zip/zip_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kivo::api::document {
namespace {

// Folds success and failure into one string, so that one expectation can check either outcome.
std::string error_text(const Result<Document>& result) {
  return result ? "opened" : result.error().message();
}

// Files go into a shared subdirectory of the system temp directory, which is created if missing.
// The unnamed stream truncates any older file and is closed at the end of its statement, so the
// content is written before the path is returned.
std::filesystem::path write_temp(const std::string& name, std::string_view content) {
  auto directory = std::filesystem::temp_directory_path() / "kivo_document_test";
  std::filesystem::create_directories(directory);
  auto path = directory / name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

// Keys come out in ascending order and values are not trimmed, so {3:"c\n", 1:" a"} joins to " a"
// + "\n\n" + "c\n".
TEST(JoinPages, BlankLineBetweenPresentPages) {
  EXPECT_EQ(join_pages({}), "");
  EXPECT_EQ(join_pages({{1, "a"}}), "a");
  EXPECT_EQ(join_pages({{3, "c\n"}, {1, " a"}}), " a\n\nc\n");
}

TEST(DocumentOpen, FailuresCarryTheirTexts) {
  EXPECT_TRUE(error_text(Document::open("/nonexistent/kivo.pdf")).starts_with("I/O error: "));

  std::vector<formats::zip::ZipEntrySpec> entries(1);
  entries[0].name = "notes.txt";
  entries[0].data = "x";
  auto archive = formats::zip::write_zip(entries).value();
  // The byte signature does not settle this archive's format, so open() falls back to the
  // extension, and '.zip' is not supported.
  auto unrecognised_zip =
      write_temp("archive.zip",
                 std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()));
  EXPECT_EQ(error_text(Document::open(unrecognised_zip.string())),
            "Unsupported format: unknown extension '.zip' (supported: pdf, docx, xlsx, html)");

  // With no extension there is nothing to fall back on, so the signature error is reported.
  auto no_extension = write_temp("noext", "plain words");
  EXPECT_EQ(error_text(Document::open(no_extension.string())),
            "Unsupported format: could not detect format from byte signature (expected PDF, DOCX, "
            "XLSX, or HTML)");

  auto dotfile = write_temp(".hidden", "plain words");
  EXPECT_TRUE(error_text(Document::open(dotfile.string())).find("could not detect format") !=
              std::string::npos);

  // open_bytes has no extension fallback, so empty bytes end at the signature check.
  EXPECT_EQ(error_text(Document::open_bytes({}, std::nullopt)),
            "Unsupported format: could not detect format from byte signature (expected PDF, DOCX, "
            "XLSX, or HTML)");
  // An unknown format id is refused with the id in its message.
  EXPECT_EQ(error_text(Document::from_bytes_with_format({}, model::DocumentFormat::other(7))),
            "Unsupported format: unknown format id 7");
  for (const auto& path : {unrecognised_zip, no_extension, dotfile}) {
    std::filesystem::remove(path);
  }
}

// Naming the format skips detection, so the PDF reader's own open failure is what surfaces,
// reported as an unsupported format.
TEST(DocumentOpen, UnreadablePdfFailsInTheReader) {
  auto opened =
      Document::open_bytes(std::vector<std::byte>(5, std::byte{'x'}), model::DocumentFormat::Pdf);
  EXPECT_TRUE(error_text(opened).starts_with("Unsupported format: Failed to open PDF: "))
      << error_text(opened);
}

// Copies the page into a byte vector and opens it as HTML by name, not by detection.
Document open_html(std::string_view page) {
  auto opened = Document::open_bytes(
      std::vector<std::byte>(reinterpret_cast<const std::byte*>(page.data()),
                             reinterpret_cast<const std::byte*>(page.data()) + page.size()),
      model::DocumentFormat::Html);
  EXPECT_TRUE(opened.ok());
  return std::move(opened).value();
}

TEST(DocumentOpen, HtmlOpensWithoutParsingAndReadsItsTitleOnce) {
  constexpr std::string_view kPage =
      "<html><head><title>Quarterly &amp; yearly</title></head><body><p>Body</p></body></html>";
  // Asked before any query: the page is parsed for the title then.
  const Document early = open_html(kPage);
  // Opening HTML defers the title, so facts() carries none.
  EXPECT_FALSE(early.inner().facts().title.has_value()) << "opening does not parse the page";
  EXPECT_EQ(early.inner().page_count(), 1u);
  EXPECT_EQ(early.inner().title(), std::optional<std::string>("Quarterly & yearly"));
  // The same address on both calls shows that the title is kept in its cache rather than parsed
  // again.
  EXPECT_EQ(&early.inner().title(), &early.inner().title()) << "read once";
  EXPECT_EQ(early.metadata().title, early.inner().title());
  EXPECT_NE(early.debug_string().find("title: Some(\"Quarterly & yearly\")"), std::string::npos);

  // Asked after a decode: the decode's title.
  const Document late = open_html(kPage);
  // text() decodes the page, so decoded_if_ready() is set and title() can take the decode's title.
  EXPECT_FALSE(late.text().empty());
  ASSERT_NE(late.inner().decoded_if_ready(), nullptr);
  EXPECT_EQ(late.inner().title(), std::optional<std::string>("Quarterly & yearly"));

  const Document untitled = open_html("<p>No head at all</p>");
  EXPECT_EQ(untitled.inner().title(), std::nullopt);
  // Deferring the title does not defer the UTF-8 check, so these bytes still fail at opening.
  EXPECT_FALSE(Document::open_bytes(std::vector<std::byte>{std::byte{0xFF}, std::byte{0xFE}},
                                    model::DocumentFormat::Html)
                   .ok())
      << "what is not UTF-8 is still refused at opening";
}

}  // namespace
}  // namespace kivo::api::document

namespace kivo::api::document {
namespace {

// A text primitive with a Paragraph hint from the format, placed on a 0-based page at a given
// emission order.
model::Primitive paragraph(std::string text, uint32_t page, uint64_t order) {
  model::Primitive primitive;
  primitive.kind = model::PrimitiveKind::Text{std::move(text)};
  primitive.page = page;
  primitive.emission_order = order;
  primitive.hints.push_back(model::SemanticHint::from_format(model::HintKind::Paragraph{}));
  return primitive;
}

TEST(RenderPrimitivePages, OnlyPagesWithTextGetEntries) {
  model::DecodeResult decoded;
  // Rendering visits only the page indices that hold primitives, so this claimed page count costs
  // nothing.
  decoded.metadata.page_count =
      4'000'000'000u;  // a hostile claim must not mean billions of iterations
  decoded.primitives = {paragraph("first", 0, 0), paragraph("   ", 1, 1), paragraph("third", 2, 2),
                        paragraph("far", 3'999'999'999u, 3)};
  // Page index 1 holds only spaces, trims to nothing and gets no entry; index 3'999'999'999
  // becomes the 1-based key 4'000'000'000.
  PageTextMap pages = render_primitive_pages(decoded, false);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages.at(1), "first");
  EXPECT_EQ(pages.at(3), "third");
  EXPECT_EQ(pages.at(4'000'000'000u), "far");
}

TEST(OnceCell, FirstStoreWins) {
  OnceCell<int> cell;
  EXPECT_EQ(cell.get(), nullptr);
  // set_if_empty returns the stored value, so the second call returns 1, not 2.
  EXPECT_EQ(cell.set_if_empty(1), 1);
  EXPECT_EQ(cell.set_if_empty(2), 1);
  EXPECT_EQ(*cell.get(), 1);
}

}  // namespace
}  // namespace kivo::api::document

namespace kivo::api::document {
namespace {

TEST(DocumentCaches, FailedDecodeIsRetriedAndMapsAreFilledOnce) {
  const std::string junk = "%PDF-1.7 but nothing else";
  std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(junk.data()),
                               reinterpret_cast<const std::byte*>(junk.data()) + junk.size());
  model::DocumentMetadata metadata;
  metadata.page_count = 1;
  // Built directly with no engine document and a page count of 1, over bytes that begin like a PDF
  // header and hold nothing else.
  const DocumentInner inner(std::move(bytes), metadata, model::DocumentFormat::Pdf);

  EXPECT_FALSE(inner.decode().ok());
  EXPECT_EQ(inner.decoded_if_ready(), nullptr);  // the failure is not stored
  EXPECT_FALSE(inner.decode().ok());             // and the next query tries again
  EXPECT_FALSE(inner.structure().ok());

  // Rendering fails here, yet the empty map is still cached, as the next line checks by address.
  const PageTextMap& first = inner.text_by_page();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(&inner.text_by_page(), &first);  // an empty map is stored too
  EXPECT_EQ(&inner.markdown_by_page(), &inner.markdown_by_page());
  EXPECT_FALSE(inner.links().ok());  // links decode, and a failure is not kept either
}

TEST(DocumentCaches, LinksAreWorkedOutOncePerDocument) {
  const Document document = open_html(
      "<p>See <a href=\"https://example.com/a\">one</a> and <a href=\"https://example.com/b\">"
      "two</a>.</p>");
  auto first = document.inner().links();
  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first.value().size(), 2u);
  EXPECT_EQ(first.value()[1].text, "two");
  EXPECT_EQ(first.value()[1].url, "https://example.com/b");
  // An equal data pointer shows that the vector held in the links cache is handed out again.
  EXPECT_EQ(document.inner().links().value().data(), first.value().data()) << "kept, not redone";
  EXPECT_EQ(document.link_count(), 2u);
  ASSERT_EQ(document.links().size(), 2u);
  EXPECT_EQ(document.links()[0].text, "one");
}

}  // namespace
}  // namespace kivo::api::document
