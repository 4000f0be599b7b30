/*
 * Tests flatten_deep_arrays: a dictionary value nested 256 arrays deep is rewritten at the same
 * length, while runs that are shallow, outside an entry's value or never closed come back as
 * nullopt.
 */
#include "formats/pdf/engine/deep_arrays.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kivo::formats::pdf::engine {
namespace {

// Nullopt when nothing was flattened, otherwise the rewritten bytes as text so cases compare as
// strings.
std::optional<std::string> flattened(const std::string& text) {
  const std::optional<FlattenedArrays> out =
      flatten_deep_arrays(std::as_bytes(std::span(text.data(), text.size())));
  if (!out)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out->bytes.data()), out->bytes.size());
}

std::string nested(std::size_t depth, const std::string& inside) {
  return std::string(depth, '[') + inside + std::string(depth, ']');
}

TEST(DeepArrays, FlattenedBelowTheKeptDepthInPlace) {
  const std::string deep = "<< /Type /Page /Junk " + nested(256, "1 (a]b) 2") + " /Rotate 0 >>";
  const std::optional<std::string> out = flattened("1 0 obj\n" + deep + "\nendobj\n");
  ASSERT_TRUE(out.has_value());
  // Of 256 levels the outer 32 brackets stay and the other 224 on each side become spaces; the "]"
  // inside the string (a]b) is not taken as closing an array.
  const std::string want = "<< /Type /Page /Junk " + std::string(32, '[') + std::string(224, ' ') +
                           "1 (a]b) 2" + std::string(224, ' ') + std::string(32, ']') +
                           " /Rotate 0 >>";
  EXPECT_EQ(*out, "1 0 obj\n" + want + "\nendobj\n");
}

TEST(DeepArrays, LeftAlone) {
  struct Case {
    const char* name;
    std::string text;
  };
  // A run of 63 levels counts as shallow and is left alone.
  const Case cases[] = {
      {"shallow arrays", "<< /A " + nested(63, "1") + " >>"},
      {"a run that is not an entry's value (stream data)", "stream\nxx" + nested(100, "1")},
      {"a run that never closes", "<< /A " + std::string(100, '[') + "1 >>\nendobj\n"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(flattened(c.text).has_value()) << c.name;
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
