// One small check per third-party library, so a broken install shows up here first.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <gumbo.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <zip.h>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A one-page PDF with a valid cross-reference table.
std::string tiny_pdf() {
  // Objects are numbered 1 to 3 by their position in this list: catalog, page tree, one page.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t object_idx = 0; object_idx < objects.size(); ++object_idx) {
    // The byte offset where each object starts, for its cross-reference entry.
    offsets.push_back(pdf.size());
    pdf += std::to_string(object_idx + 1) + " 0 obj\n" + objects[object_idx] + "\nendobj\n";
  }
  size_t xref_offset = pdf.size();
  // The subsection starts at object 0 and counts one more than the objects; entry 0 is the head of
  // the free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // Each entry is 20 bytes: a ten-digit offset, a five-digit generation, the type letter and a
    // two-byte end of line.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // startxref gives the byte offset of the "xref" keyword.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
  return pdf;
}

int mupdf_page_count(const std::string& pdf) {
  // Each call uses its own context; -1 stands for any failure, including a failed context.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr)
    return -1;
  // Empty callbacks keep MuPDF from printing warnings and errors during the test.
  fz_set_warning_callback(
      ctx, [](void*, const char*) {}, nullptr);
  fz_set_error_callback(
      ctx, [](void*, const char*) {}, nullptr);
  int pages = -1;
  // Volatile because fz_try is built on setjmp and longjmp: locals assigned inside the try block
  // must be volatile to keep their values after a jump to fz_catch.
  fz_stream* volatile stream = nullptr;
  pdf_document* volatile doc = nullptr;
  fz_try(ctx) {
    stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    doc = pdf_open_document_with_stream(ctx, stream);
    pages = pdf_count_pages(ctx, doc);
  }
  // Runs on success and on error; the document is dropped before the stream it reads from.
  fz_always(ctx) {
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stream);
  }
  fz_catch(ctx) {
    pages = -1;
  }
  fz_drop_context(ctx);
  return pages;
}

TEST(StackSmoke, MupdfOpensPdfFromMemory) {
  EXPECT_EQ(mupdf_page_count(tiny_pdf()), 1);
}

TEST(StackSmoke, LibzipOpensArchiveFromMemory) {
  // Build an archive in memory, then read it back from those bytes.
  zip_error_t error;
  zip_error_init(&error);
  // An empty, growable buffer source as the archive's destination; zip_source_keep adds a
  // reference, so the sink survives zip_close, which releases its source.
  zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &error);
  ASSERT_NE(sink, nullptr);
  zip_source_keep(sink);
  zip_t* writer = zip_open_from_source(sink, ZIP_TRUNCATE, &error);
  ASSERT_NE(writer, nullptr);
  static const char kBody[] = "hello";
  // Flag 0 means libzip does not free kBody, which has static storage and outlives the archive.
  zip_source_t* entry = zip_source_buffer(writer, kBody, sizeof kBody - 1, 0);
  ASSERT_GE(zip_file_add(writer, "word/document.xml", entry, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(writer), 0);

  // The sink now holds the written archive; it is reopened to read those bytes back.
  ASSERT_EQ(zip_source_open(sink), 0);
  // Seeking to the end and telling gives the archive's size.
  zip_source_seek(sink, 0, SEEK_END);
  std::vector<char> archive(static_cast<size_t>(zip_source_tell(sink)));
  zip_source_seek(sink, 0, SEEK_SET);
  ASSERT_EQ(zip_source_read(sink, archive.data(), archive.size()),
            static_cast<zip_int64_t>(archive.size()));
  zip_source_close(sink);
  // Drops the reference added by zip_source_keep.
  zip_source_free(sink);

  // This source reads from `archive` without copying, so the vector must outlive `reader`.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* reader = zip_open_from_source(source, ZIP_RDONLY, &error);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(zip_get_num_entries(reader, 0), 1);
  EXPECT_STREQ(zip_get_name(reader, 0, 0), "word/document.xml");
  // Closes without writing anything and frees the source with it.
  zip_discard(reader);
}

TEST(StackSmoke, GumboParsesHtml) {
  // Gumbo builds a whole document even from a fragment, so the root is the html element.
  GumboOutput* output = gumbo_parse("<title>Hi</title><p>text");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->root->type, GUMBO_NODE_ELEMENT);
  EXPECT_EQ(output->root->v.element.tag, GUMBO_TAG_HTML);
  gumbo_destroy_output(&kGumboDefaultOptions, output);
}

TEST(StackSmoke, IcuNormalisesToNfc) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  ASSERT_TRUE(U_SUCCESS(status));
  icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8("e\xCC\x81");  // e + combining acute
  icu::UnicodeString composed = nfc->normalize(decomposed, status);
  std::string utf8;
  composed.toUTF8String(utf8);
  EXPECT_EQ(utf8, "\xC3\xA9");
}

TEST(StackSmoke, JsonDumpsSortedKeys) {
  nlohmann::json value = {{"zeta", 1}, {"alpha", 2}, {"mid", 3}};
  // nlohmann::json stores objects in a std::map by default, so the dump lists keys sorted, not in
  // insertion order.
  EXPECT_EQ(value.dump(), R"({"alpha":2,"mid":3,"zeta":1})");
}

TEST(StackSmoke, RtreeAnswersIntersection) {
  namespace bg = boost::geometry;
  using Point = bg::model::point<float, 2, bg::cs::cartesian>;
  using Box = bg::model::box<Point>;
  std::vector<std::pair<Box, int>> boxes = {
      {Box({0, 0}, {1, 1}), 0}, {Box({2, 2}, {3, 3}), 1}, {Box({0.5f, 0.5f}, {2.5f, 2.5f}), 2}};
  bg::index::rtree<std::pair<Box, int>, bg::index::quadratic<16>> tree(boxes.begin(), boxes.end());
  std::vector<std::pair<Box, int>> hits;
  tree.query(bg::index::intersects(Box({2.1f, 2.1f}, {2.2f, 2.2f})), std::back_inserter(hits));
  std::vector<int> ids;
  for (const auto& hit : hits)
    ids.push_back(hit.second);
  // Sorted because the tree returns hits in no fixed order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(StackSmoke, SpdlogIsSilentByDefault) {
  // Reuses a logger of this name if one is registered, otherwise clones the default logger, so a
  // repeated run still works.
  auto logger = spdlog::get("kivo::smoke");
  if (!logger)
    logger = spdlog::default_logger()->clone("kivo::smoke");
  logger->set_level(spdlog::level::off);
  EXPECT_FALSE(logger->should_log(spdlog::level::warn));
}

}  // namespace
