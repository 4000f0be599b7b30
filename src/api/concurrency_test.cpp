// One opened document queried from eight threads at once, every cache racing to fill, gives every
// thread the answers one thread gets alone.

#include <gtest/gtest.h>

#include <barrier>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/document.hpp"
#include "model/test_files.hpp"

namespace kivo::api::document {
namespace {

using kivo::testing::read_fixture;

// Streams every argument into one string, which flattens each answer's fields with their
// separators.
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// Everything a caller can ask, flattened into one string; queries run in a fixed order per call,
// but each thread starts with a different one so the caches fill in every order.
std::string answers(const Document& doc, std::size_t first_query) {
  // One slot per query, indexed by query number rather than by run order, so the joined string is
  // the same whatever order the queries ran in.
  std::vector<std::string> parts(10);
  const auto run = [&](std::size_t query) {
    std::string& out = parts[query];
    switch (query) {
      case 0: out = doc.text(); break;
      case 1: out = doc.markdown(); break;
      case 2: {
        auto tree = doc.to_json();
        // A JSON failure is kept as its message, so an error must also match across threads.
        out = tree ? tree->dump() : tree.error().message();
        break;
      }
      case 3:
        for (const auto& link : doc.links())
          out += cat(link.url, "|", link.text, "|", link.page, ";");
        break;
      case 4:
        for (const auto& table : doc.tables())
          for (const auto& cell : table.cells)
            out += cat(cell.row, ",", cell.col, ":", cell.text, ";");
        break;
      case 5: {
        auto outline = doc.outline();
        if (outline)
          for (const auto& entry : *outline)
            out += cat(entry.level, " ", entry.text, ";");
        break;
      }
      case 6: {
        const auto report = doc.processability();
        out = cat(processability::to_string(report.health), " ", report.pages_with_content, " ",
                  report.warning_count);
        break;
      }
      case 7:
        for (const auto& hit : doc.search("e"))
          out += cat(hit.page, ":", hit.line, ":", hit.col_start, ";");
        break;
      case 8:
        for (const auto& image : doc.images())
          out += cat(image.page, ":", image.data.size(), ";");
        break;
      case 9:
        // Warnings do not depend on which queries ran before.
        for (const auto& warning : doc.warnings())
          out += model::to_string(warning) + ";";
        break;
    }
  };
  // Example: first_query 3 runs queries 3, 4, ..., 9, 0, 1, 2, so every query runs exactly once.
  for (std::size_t step = 0; step < parts.size(); ++step)
    run((first_query + step) % parts.size());
  std::string all;
  for (const auto& part : parts)
    all += part + "\n--\n";
  return all;
}

TEST(DocumentConcurrency, EightThreadsAgreeWithOne) {
  const char* const kFixtures[] = {"pdf/two_column.pdf", "pdf/images.pdf", "pdf/tagged.pdf",
                                   "api/three_pages.pdf", "spatial/ruled_table.pdf"};
  constexpr std::size_t kThreads = 8;
  for (const char* fixture : kFixtures) {
    const auto bytes = read_fixture(fixture);
    ASSERT_FALSE(bytes.empty()) << fixture;
    auto alone = Document::open_bytes(bytes, std::nullopt);
    ASSERT_TRUE(alone.ok()) << fixture;
    // Query order 0 on a document of its own, with no other thread, gives the reference.
    const std::string expected = answers(*alone, 0);
    // Fails a fixture whose answers are all empty, which would make the threads agree trivially.
    ASSERT_NE(expected.find_first_not_of("\n-"), std::string::npos) << fixture;

    // A freshly opened document, so the racing threads and not the reference run fill its caches.
    auto shared = Document::open_bytes(bytes, std::nullopt);
    ASSERT_TRUE(shared.ok()) << fixture;
    std::vector<std::string> got(kThreads);
    // Every thread waits on this barrier until all eight have started, so their first queries
    // overlap.
    std::barrier start(static_cast<std::ptrdiff_t>(kThreads));
    {
      // The jthreads join when this scope ends, so got is complete before it is compared.
      std::vector<std::jthread> threads;
      for (std::size_t idx = 0; idx < kThreads; ++idx) {
        // Thread idx starts at query idx, so threads 0 to 7 begin with the first eight queries;
        // queries 8 and 9 start no thread.
        threads.emplace_back([&, idx] {
          start.arrive_and_wait();
          got[idx] = answers(*shared, idx);
        });
      }
    }
    for (std::size_t idx = 0; idx < kThreads; ++idx)
      EXPECT_EQ(got[idx], expected) << fixture << " thread " << idx;
  }
}

// A PDF's page queries before any whole-document query: each thread renders pages on their own,
// reads page sizes and counts the pages while others walk the same page tree, and gets what one
// thread gets from the document-wide answers.
TEST(DocumentConcurrency, SinglePagesFromEightThreads) {
  constexpr std::size_t kThreads = 8;
  for (const char* fixture : {"pdf/broken_page_tree.pdf", "api/three_pages.pdf"}) {
    const auto bytes = read_fixture(fixture);
    auto alone = Document::open_bytes(bytes, std::nullopt);
    ASSERT_TRUE(alone.ok()) << fixture;
    // The reference page texts and metadata come from a separate document whose whole-document
    // queries ran first.
    const PageTextMap pages = alone->text_by_page();
    const model::DocumentMetadata metadata = alone->metadata();
    ASSERT_FALSE(pages.empty()) << fixture;
    const uint64_t count = metadata.page_count;
    // Four rounds, each on a newly opened document, give the page-tree races more chances to show.
    for (int round = 0; round < 4; ++round) {
      auto shared = Document::open_bytes(bytes, std::nullopt);
      ASSERT_TRUE(shared.ok()) << fixture;
      std::vector<std::string> failures(kThreads);
      std::barrier start(static_cast<std::ptrdiff_t>(kThreads));
      {
        std::vector<std::jthread> threads;
        for (std::size_t idx = 0; idx < kThreads; ++idx) {
          threads.emplace_back([&, idx] {
            start.arrive_and_wait();
            const DocumentInner& inner = shared->inner();
            // With three pages, count + 1 is 4 and numbers cycle through 1 to 4; thread 5 in round
            // 0 asks for page (5 % 4) + 1 = 2, and page 4 is one past the end.
            const uint64_t number = (idx + round) % (count + 1) + 1;  // one past the end too
            std::string& failed = failures[idx];
            const auto found = pages.find(number);
            const std::optional<std::string> expected =
                found == pages.end() ? std::nullopt : std::optional<std::string>(found->second);
            // A page missing from the reference map must give nullopt.
            if (inner.page_text(number) != expected)
              failed += cat("text of page ", number, "; ");
            if (inner.has_page(number) != (number <= count))
              failed += cat("has_page ", number, "; ");
            // number - 1 is the zero-based index; one past the end must give no dimensions.
            const std::optional<model::PageDimensions> dims = inner.page_dimensions(number - 1);
            if (number <= count ? dims != metadata.page_dimensions[number - 1] : dims.has_value())
              failed += cat("dimensions of page ", number, "; ");
            // Only even threads count pages, so the count races with page reads in the others.
            if (idx % 2 == 0 && inner.page_count() != count)
              failed += "page count; ";
          });
        }
      }
      for (std::size_t idx = 0; idx < kThreads; ++idx)
        EXPECT_EQ(failures[idx], "") << fixture << " round " << round << " thread " << idx;
      // After the threads' page queries, the document's full metadata must still equal the
      // reference.
      EXPECT_EQ(shared->metadata(), metadata) << fixture;
    }
  }
}

}  // namespace
}  // namespace kivo::api::document
