#include "api/owned_bytes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace kivo::api::document {
namespace {

std::string text_of(const OwnedBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::byte> bytes_of(std::string_view text) {
  std::vector<std::byte> out(text.size());
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

// A buffer read from a file: filled through data(), cut to what was read, then what came after
// the size first seen appended.
TEST(OwnedBytes, ReadBufferIsCutAndGrown) {
  struct Case {
    std::size_t size;
    std::string_view written;
    std::string_view more;
    std::string_view expected;
  };
  const Case cases[] = {
      {5, "%PDF-", "", "%PDF-"},
      {8, "%PDF", "", "%PDF"},          // the file shrank while read
      {4, "%PDF", "-1.7", "%PDF-1.7"},  // the file grew while read
      {0, "", "", ""},
  };
  for (const Case& c : cases) {
    OwnedBytes bytes = OwnedBytes::for_overwrite(c.size);
    std::memcpy(bytes.data(), c.written.data(), c.written.size());
    bytes.shrink_to(c.written.size());
    if (!c.more.empty())
      bytes.append(bytes_of(c.more));
    EXPECT_EQ(text_of(bytes), c.expected) << c.written << " + " << c.more;
    EXPECT_EQ(bytes.span().size(), c.expected.size());
  }
}

TEST(OwnedBytes, KeepsTheCallersVectorBuffer) {
  std::vector<std::byte> vector = bytes_of("%PDF-1.4");
  const std::byte* buffer = vector.data();
  const OwnedBytes bytes(std::move(vector));
  EXPECT_EQ(bytes.data(), buffer);
  EXPECT_EQ(text_of(bytes), "%PDF-1.4");
  const OwnedBytes moved = OwnedBytes(bytes_of("abc"));
  EXPECT_EQ(text_of(moved), "abc");
}

}  // namespace
}  // namespace kivo::api::document
