// The object numbers a file makes the library keep room for, read from its bytes before opening.
#include "formats/pdf/engine/object_numbers.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/document.hpp"

namespace kivo::formats::pdf::engine {
namespace {

std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* first = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(first, first + text.size());
}

struct Case {
  const char* name;
  std::string text;
  std::uint64_t highest;
};

TEST(ObjectNumbers, HighestNumberTheBytesName) {
  // Entries of a cross-reference table, 20 bytes each.
  const std::string free_entry = "0000000000 65535 f \n";
  const std::string used_entry = "0000000009 00000 n \n";
  const Case kCases[] = {
      {"no objects", "%PDF-1.7\njunk", 0},
      {"objects", "1 0 obj\n<<>>\nendobj\n12 0 obj 7\nendobj", 12},
      {"endobj is no object", "3 0 obj 1 endobj 99 endobj", 3},
      {"a trailer's /Size is no claim",
       "xref\n0 2\n" + free_entry + used_entry + "trailer << /Size 2000000 /Root 1 0 R >>", 1},
      {"a table's subsection far up, its entries there",
       "xref\n0 1\n" + free_entry + "1999999 1\n" + used_entry + "trailer <<>>", 1999999},
      {"a table's subsection whose entries are not there",
       "xref\n0 2000000\n" + free_entry + used_entry + "trailer <<>>\nstartxref\n9\n", 0},
      {"19-byte entries", "xref\n5 2\n0000000000 65535 f\n0000000009 00000 n\n", 6},
      {"a stream's ranges when it holds their entries",
       "1 0 obj << /Type /XRef /Index [5000000 3] /Size 3 /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       5000002},
      {"a stream's /Size beyond its /Index is no claim",
       "1 0 obj << /Type /XRef /Index [0 3] /Size 2000000 /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       2},
      {"a stream without /Index spans its /Size, held or not",
       "1 0 obj << /Type /XRef /Size 2000000 /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       1999999},
      {"a range reached when the data filled the ranges before it",
       "1 0 obj << /Type /XRef /Index [0 3 5000000 2] /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       5000001},
      {"no range past one the data runs out in",
       "1 0 obj << /Type /XRef /Index [0 4 5000000 2] /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       3},
      {"an indirect /Length reads to endstream",
       "1 0 obj << /Type /XRef /Index [0 3 5000000 1] /W [1 1 1] /Length 2 0 R >>\nstream\n"
       "abcdefghi\nendstream",
       5000000},
      {"data of another filter is taken as full",
       "1 0 obj << /Type /XRef /Index [0 1 5000000 2] /W [1 1 1] /Filter /LZWDecode /Length 2 >>"
       "\nstream\nab\nendstream",
       5000001},
      {"a stream's /Size of an array is no range",
       "1 0 obj << /Type /XRef /Size [4000000] /W [1 1 1] /Length 0 >>\nstream\n\nendstream", 1},
      {"a longer name is not a stream's /Size",
       "1 0 obj << /Type /XRef /SizeX 4000000 /W [1 1 1] /Length 0 >>\nstream\n\nendstream", 1},
      {"not a cross-reference stream",
       "1 0 obj << /XRefStm 5 /Index [5000000 3] /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       1},
      {"numbers after a regular character", "x5000000 0 obj", 0},
      {"stream data is not read", "4 0 obj << /Length 20 >>\nstream\n9000000 0 obj\nendstream", 4},
      {"object after a stream", "4 0 obj <<>>\nstream\nxx\nendstream\nendobj 8000000 0 obj",
       8000000},
      {"a stream never ended hides the rest", "1 0 obj <<>>\nstream\n8000000 0 obj", 1},
      {"huge numbers are capped", "99999999999999999999999 0 obj", std::uint64_t{1} << 40},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(highest_object_number(bytes_of(c.text)), c.highest) << c.name;
}

// A cross-reference stream of `held` entries of 3 bytes, Flate-compressed, over the ranges
// [0, `first_range`) and [5000000, 5000002).
std::string compressed_xref_stream(std::size_t held, std::size_t first_range) {
  const std::string entries(held * 3, '\0');
  std::vector<Bytef> packed(compressBound(entries.size()));
  uLongf packed_size = packed.size();
  EXPECT_EQ(compress(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(entries.data()),
                     entries.size()),
            Z_OK);
  return "1 0 obj << /Type /XRef /Index [0 " + std::to_string(first_range) +
         " 5000000 2] /W [1 1 1] /Filter /FlateDecode /Length " + std::to_string(packed_size) +
         " >>\nstream\n" + std::string(reinterpret_cast<const char*>(packed.data()), packed_size) +
         "\nendstream";
}

TEST(ObjectNumbers, CompressedStreamHoldsWhatItInflatesTo) {
  // 100,000 entries in a few hundred bytes fill the first range: the library reaches the second.
  EXPECT_EQ(highest_object_number(bytes_of(compressed_xref_stream(100000, 100000))), 5000001U);
  // One entry short, it stops inside the first range.
  EXPECT_EQ(highest_object_number(bytes_of(compressed_xref_stream(99999, 100000))), 99999U);
}

TEST(ObjectNumbers, AllowanceStartsGrowingWhereTheFileOutgrowsTheFreeNumbers) {
  struct Edge {
    std::size_t size_bytes;
    std::uint64_t allowed;
  };
  const Edge kEdges[] = {
      {0, 1048576},
      {100, 1048576},
      {(8U << 20) - 1, 1048576},
      {8U << 20, 1048576},
      {(8U << 20) + 7, 1048576},
      {(8U << 20) + 8, 1048577},
      {80U << 20, 10485760},
  };
  for (const Edge& edge : kEdges)
    EXPECT_EQ(allowed_object_number(edge.size_bytes), edge.allowed) << edge.size_bytes;
}

// A file without a cross-reference table whose content stream is object `content_num`: the
// library's repair makes room for every number up to it.
std::vector<std::byte> file_naming(std::uint64_t content_num) {
  const std::string num = std::to_string(content_num);
  const std::string text =
      "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
      num + " 0 R >>\nendobj\n" + num +
      " 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n"
      "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
  return bytes_of(text);
}

TEST(ObjectNumbers, FilesPastTheAllowanceAreRefusedByTheirHighestNumber) {
  // The highest number allowed opens; one more is refused, and the message names both.
  Outcome<Document> at_limit = Document::open(file_naming(1048576));
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message;
  EXPECT_EQ(at_limit->page_count(), 1U);
  const std::vector<std::byte> past = file_naming(1048577);
  Outcome<Document> refused = Document::open(past);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "PDF numbers its objects up to 1048577 in a file of only " +
                std::to_string(past.size()) +
                " bytes, past the 1048576 it may use; a table of that many objects is not built "
                "for it");
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
