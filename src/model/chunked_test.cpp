/*
 * Checks that Chunked keeps every record in push order through for_each and take, at sizes where
 * chunk boundaries fall.
 */
#include "model/chunked.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kivo::model {
namespace {

// Sizes around the chunk boundary, where a record could be lost or repeated.
TEST(Chunked, TakeGivesEveryRecordInOrderAndEmptiesTheList) {
  // kChunk - 1, kChunk and kChunk + 1 leave a chunk one short, exactly full and one over; 3 *
  // kChunk + 7 spans four chunks.
  constexpr std::size_t kChunk = Chunked<std::string>::kChunkSize;
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 7}) {
    Chunked<std::string> list;
    for (std::size_t i = 0; i < count; ++i)
      list.push_back(std::to_string(i));
    ASSERT_EQ(list.size(), count);

    std::size_t visited = 0;
    list.for_each([&](const std::string& value) {
      EXPECT_EQ(value, std::to_string(visited));
      ++visited;
    });
    EXPECT_EQ(visited, count);

    const std::vector<std::string> all = std::move(list).take();
    ASSERT_EQ(all.size(), count);
    // take reserves exactly size() before moving the records, so capacity equals count.
    EXPECT_EQ(all.capacity(), count) << "the vector is not of exact size";
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(all[i], std::to_string(i)) << "at " << i << " of " << count;
    EXPECT_TRUE(list.empty());  // NOLINT(bugprone-use-after-move): take() leaves it empty
  }
}

}  // namespace
}  // namespace kivo::model
