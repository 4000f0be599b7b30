// The object numbers a file makes the library keep room for, read from its bytes before opening.
#include "formats/pdf/engine/object_numbers.hpp"

#include <gtest/gtest.h>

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
  const char* text;
  std::uint64_t highest;
};

TEST(ObjectNumbers, HighestNumberTheBytesName) {
  const Case kCases[] = {
      {"no objects", "%PDF-1.7\njunk", 0},
      {"objects", "1 0 obj\n<<>>\nendobj\n12 0 obj 7\nendobj", 12},
      {"endobj is no object", "3 0 obj 1 endobj 99 endobj", 3},
      {"/Size claims one less", "trailer << /Size 40 /Root 1 0 R >>", 39},
      {"/Size of an array is no claim", "<< /Size [4000000] >> 2 0 obj", 2},
      {"a longer name is not /Size", "<< /SizeX 4000000 >>", 0},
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

TEST(ObjectNumbers, AllowanceGrowsWithTheFile) {
  EXPECT_EQ(allowed_object_number(100), 1048576U);
  EXPECT_EQ(allowed_object_number(8U << 20), 1048576U);
  EXPECT_EQ(allowed_object_number(80U << 20), 10485760U);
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
