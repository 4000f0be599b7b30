// The object numbers a file makes the library keep room for, read from its bytes before opening.
#include "formats/pdf/engine/object_numbers.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/deep_arrays.hpp"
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

// `body` after a header, then "startxref" naming where `section` starts in it.
std::string pointed(const std::string& body, const std::string& section) {
  const std::string text = "%PDF-1.7\n" + body;
  return text + "\nstartxref\n" + std::to_string(text.find(section)) + "\n%%EOF\n";
}

TEST(ObjectNumbers, RepairFindsObjectsWhereTheLibraryReadsThem) {
  const Case kCases[] = {
      {"no objects", "%PDF-1.7\njunk", 0},
      {"objects", "1 0 obj\n<<>>\nendobj\n12 0 obj 7\nendobj", 12},
      {"endobj is no object", "3 0 obj 1 endobj 99 endobj", 3},
      {"numbers after a regular character", "x5000000 0 obj", 0},
      {"a string of an object's dictionary",
       "1 0 obj << /Title (5000000 0 obj) /Kids [(6000000 0 obj)] >> endobj", 1},
      {"a string of an object", "1 0 obj (5000000 0 obj) endobj", 1},
      {"a string after a number of an object is read between objects",
       "1 0 obj [1 (5000000 0 obj)] endobj", 5000000},
      {"a string between objects is read as its tokens", "(5000000 0 obj)", 5000000},
      {"a comment line", "%PDF-1.7\n% 3000000 0 obj\n1 0 obj <<>> endobj", 1},
      {"a comment between the generation and obj", "8388607 0%c\nobj", 8388607},
      {"a comment between the number and the generation", "8388607%x\n0 obj", 8388607},
      {"stream data is not read", "4 0 obj << /Length 20 >>\nstream\n9000000 0 obj\nendstream", 4},
      {"stream data past a wrong /Length is not read",
       "4 0 obj << /Length 3 >>\nstream\n2000000 0 obj\nendstream\nendobj", 4},
      {"object after a stream", "4 0 obj <<>>\nstream\nxx\nendstream\nendobj 8000000 0 obj",
       8000000},
      {"a stream never ended hides the rest", "1 0 obj <<>>\nstream\n8000000 0 obj", 1},
      {"the most the library takes", "8388607 0 obj", 8388607},
      {"past the most the library takes", "8388608 0 obj", 0},
      {"numbers wrap as the library's do", "4303355903 0 obj", 8388607},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(highest_object_number(bytes_of(c.text)), c.highest) << c.name;
}

TEST(ObjectNumbers, ChainFromStartxrefMakesRoomForItsSections) {
  // Entries of a cross-reference table, 20 bytes each.
  const std::string free_entry = "0000000000 65535 f \n";
  const std::string used_entry = "0000000009 00000 n \n";
  const std::string trailer = "trailer << /Size 2 >>";
  const Case kCases[] = {
      {"a trailer's /Size is no claim",
       pointed("xref\n0 2\n" + free_entry + used_entry + "trailer << /Size 2000000 >>", "xref"), 1},
      {"a table's subsection far up, its entries there",
       pointed("xref\n0 1\n" + free_entry + "1999999 1\n" + used_entry + trailer, "xref"), 1999999},
      {"a table nothing points to",
       "xref\n0 1\n" + free_entry + "1999999 1\n" + used_entry + trailer, 0},
      {"a table's subsection whose entries are not there",
       pointed("xref\n0 2000000\n" + free_entry + used_entry + trailer, "xref"), 0},
      {"a table without its trailer",
       pointed("xref\n0 1\n" + free_entry + "1999999 1\n" + used_entry, "xref"), 0},
      {"a subsection past the most the library takes",
       pointed("xref\n1000000000000000000000000000000000000000 1\n" + used_entry + trailer, "xref"),
       0},
      {"19-byte entries",
       pointed("xref\n5 2\n0000000000 65535 f\n0000000009 00000 n\n" + trailer, "xref"), 6},
      {"a table its /Prev names",
       pointed("xref\n3000000 1\n" + used_entry + trailer + "\nxref\n0 1\n" + free_entry +
                   "trailer << /Size 1 /Prev 9 >>",
               "xref\n0 1"),
       3000000},
      {"a /Prev loop ends",
       pointed("xref\n0 1\n" + free_entry + "trailer << /Size 1 /Prev 9 >>", "xref"), 0},
      {"a stream's ranges when it holds their entries",
       pointed("1 0 obj << /Type /XRef /Index [5000000 3] /Size 3 /W [1 1 1] /Length 9 >>\nstream\n"
               "abcdefghi\nendstream",
               "1 0 obj"),
       5000002},
      {"a stream's /Size beyond its /Index is no claim",
       pointed("1 0 obj << /Type /XRef /Index [0 3] /Size 2000000 /W [1 1 1] /Length 9 >>\nstream\n"
               "abcdefghi\nendstream",
               "1 0 obj"),
       2},
      {"a stream without /Index spans its /Size, held or not",
       pointed("1 0 obj << /Type /XRef /Size 2000000 /W [1 1 1] /Length 9 >>\nstream\n"
               "abcdefghi\nendstream",
               "1 0 obj"),
       1999999},
      {"a stream nothing points to",
       "1 0 obj << /Type /XRef /Size 2000000 /W [1 1 1] /Length 9 >>\nstream\n"
       "abcdefghi\nendstream",
       1},
      {"a range reached when the data filled the ranges before it",
       pointed("1 0 obj << /Type /XRef /Index [0 3 5000000 2] /Size 3 /W [1 1 1] /Length 9 >>\n"
               "stream\nabcdefghi\nendstream",
               "1 0 obj"),
       5000001},
      {"no range past one the data runs out in",
       pointed("1 0 obj << /Type /XRef /Index [0 4 5000000 2] /Size 3 /W [1 1 1] /Length 9 >>\n"
               "stream\nabcdefghi\nendstream",
               "1 0 obj"),
       3},
      {"an indirect /Length reads to endstream",
       pointed("1 0 obj << /Type /XRef /Index [0 3 5000000 1] /Size 3 /W [1 1 1] /Length 2 0 R >>\n"
               "stream\nabcdefghi\nendstream",
               "1 0 obj"),
       5000000},
      {"data of another filter is taken as full",
       pointed(
           "1 0 obj << /Type /XRef /Index [0 1 5000000 2] /Size 3 /W [1 1 1] /Filter /LZWDecode "
           "/Length 2 >>\nstream\nab\nendstream",
           "1 0 obj"),
       5000001},
      {"a stream's /Size of an array is no range",
       pointed(
           "1 0 obj << /Type /XRef /Size [4000000] /W [1 1 1] /Length 0 >>\nstream\n\nendstream",
           "1 0 obj"),
       1},
      {"a stream without /Size is given up",
       pointed("1 0 obj << /Type /XRef /SizeX 4000000 /Index [5000000 3] /W [1 1 1] /Length 0 >>\n"
               "stream\n\nendstream",
               "1 0 obj"),
       1},
      {"a stream its table's /XRefStm names",
       pointed("1 0 obj << /Type /XRef /Index [5000000 3] /Size 3 /W [1 1 1] /Length 9 >>\nstream\n"
               "abcdefghi\nendstream\nendobj\nxref\n0 1\n" +
                   free_entry + "trailer << /Size 1 /XRefStm 9 >>",
               "xref"),
       5000002},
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
  return pointed("1 0 obj << /Type /XRef /Index [0 " + std::to_string(first_range) +
                     " 5000000 2] /Size 3 /W [1 1 1] /Filter /FlateDecode /Length " +
                     std::to_string(packed_size) + " >>\nstream\n" +
                     std::string(reinterpret_cast<const char*>(packed.data()), packed_size) +
                     "\nendstream",
                 "1 0 obj");
}

TEST(ObjectNumbers, CompressedStreamHoldsWhatItInflatesTo) {
  // 100,000 entries in a few hundred bytes fill the first range: the library reaches the second.
  EXPECT_EQ(highest_object_number(bytes_of(compressed_xref_stream(100000, 100000))), 5000001U);
  // One entry short, it stops inside the first range.
  EXPECT_EQ(highest_object_number(bytes_of(compressed_xref_stream(99999, 100000))), 99999U);
}

// A compressed cross-reference stream whose ranges, written in numbers of 6 digits at most,
// reach past the allowance: [0, 999999) and [999999, 1059999), every entry held.
std::string chain_of_short_numbers() {
  const std::string entries(std::size_t{1059999} * 3, '\0');
  std::vector<Bytef> packed(compressBound(entries.size()));
  uLongf packed_size = packed.size();
  EXPECT_EQ(compress(packed.data(), &packed_size, reinterpret_cast<const Bytef*>(entries.data()),
                     entries.size()),
            Z_OK);
  return pointed("1 0 obj << /Type /XRef /Index [0 999999 999999 60000] /Size 3 /W [1 1 1] "
                 "/Filter /FlateDecode /Length " +
                     std::to_string(packed_size) + " >>\nstream\n" +
                     std::string(reinterpret_cast<const char*>(packed.data()), packed_size) +
                     "\nendstream",
                 "1 0 obj");
}

// The check made at open skips the repair's scan for a file that writes no number past the
// allowance; wherever the scan can read such a number, the check still finds it.
TEST(ObjectNumbers, CheckAtOpenFindsEveryNumberTheScanReads) {
  struct PastCase {
    const char* name;
    std::string text;
    std::optional<std::uint64_t> past;
  };
  const PastCase kCases[] = {
      {"an object", "1 0 obj <<>> endobj\n5000000 0 obj <<>> endobj", 5000000},
      {"leading zeros", "0000000005000000 0 obj", 5000000},
      {"digits that wrap", "4303355903 0 obj", 8388607},
      {"a negative number that wraps", "-4290000000 0 obj", 4967296},
      {"a sign", "+5000000 0 obj", 5000000},
      {"inside a string between objects", "(5000000 0 obj)", 5000000},
      {"after a lone angle bracket", "<5000000 0 obj", 5000000},
      {"where the scan starts, inside the header's digits", "%PDF-1.75000000 0 obj", 5000000},
      {"right after the endstream the scan skips to",
       "1 0 obj <<>>\nstream\nxx\nendstream5000000 0 obj", 5000000},
      {"a dictionary between the generation and obj", "5000000 0 << /A 1 >> obj", 5000000},
      {"a dictionary between the number and the generation", "5000000<<>> 0 obj", 5000000},
      {"a comment between the generation and obj", "5000000 0 %c\nobj", 5000000},
      {"a comment between the number and the generation", "5000000%c\n0 obj", 5000000},
      {"three numbers, the middle one taken", "1 5000000 0 obj", 5000000},
      {"the chain alone, its numbers short", chain_of_short_numbers(), 1059998},
      {"a date", "1 0 obj << /CreationDate (D:20100310201337) >> endobj", std::nullopt},
      {"a name", "/5000000 0 obj", std::nullopt},
      {"a comment", "1 0 obj <<>> endobj\n% 5000000 0 obj", std::nullopt},
      {"a comment where the scan starts is skipped", "% 5000000 0 obj", 5000000},
      {"a word", "x5000000 0 obj", std::nullopt},
      {"a negative number", "-5000000 0 obj", std::nullopt},
      {"a number within the allowance", "1048576 0 obj", std::nullopt},
      {"an offset of a cross-reference entry", "xref\n0 1\n0005000000 00000 n \n", std::nullopt},
      {"a number no object follows", "5000000 0 R", std::nullopt},
  };
  for (const PastCase& c : kCases) {
    EXPECT_EQ(object_number_past_allowance(bytes_of(c.text)), c.past) << c.name;
    // The same as the whole reading gives.
    const std::uint64_t highest = highest_object_number(bytes_of(c.text));
    EXPECT_EQ(c.past.has_value(), highest > allowed_object_number(c.text.size())) << c.name;
  }
}

// The check passes over bytes a block at a time: a number is found wherever it stands against
// the blocks' edges, after short runs of digits and after a long run that reads as no number.
TEST(ObjectNumbers, CheckAtOpenFindsNumbersAtEveryOffset) {
  struct EdgeCase {
    const char* name;
    std::string before;  // put ahead of the filler
    std::string number;  // put after the filler
    std::optional<std::uint64_t> past;
  };
  const EdgeCase kCases[] = {
      {"an object", "", "5000000 0 obj", 5000000},
      {"an object after a name of many digits", "/123456789012 ", "5000000 0 obj", 5000000},
      {"a word", "", "x5000000 0 obj", std::nullopt},
      {"a name after a name of many digits", "/123456789012 ", "/5000000 0 obj", std::nullopt},
  };
  // Non-digits and runs of up to six digits, as compressed data and coordinates hold.
  const std::string filler_pattern = "12 ab 345678 q(";
  for (const EdgeCase& c : kCases) {
    for (std::size_t offset = 0; offset < 150; ++offset) {
      std::string text = c.before;
      while (text.size() < offset)
        text += filler_pattern[text.size() % filler_pattern.size()];
      text += " " + c.number + " ";
      // Bytes after it, so that it stands inside whole blocks too.
      for (std::size_t more = 0; more < 70; ++more)
        text += filler_pattern[more % filler_pattern.size()];
      EXPECT_EQ(object_number_past_allowance(bytes_of(text)), c.past)
          << c.name << " at " << offset;
    }
  }
}

// The pass made before opening looks for a run of "[" while it reads the numbers: the run is
// found wherever it stands against the blocks' edges, after long runs of digits and after a number
// past the allowance, and without one the numbers read are those the check alone reads.
TEST(ObjectNumbers, OnePassBeforeOpeningFindsBracketRunsAndNumbers) {
  constexpr std::size_t kRun = kDeepArrayRun;
  const std::string run(kRun, '[');
  const std::string short_run(kRun - 1, '[');
  struct PassCase {
    const char* name;
    std::string before;  // put ahead of the filler
    std::string after;   // put after the filler
    bool bracket_run;
    std::optional<std::uint64_t> past;
  };
  const PassCase kCases[] = {
      {"a run", "", "/A " + run, true, std::nullopt},
      {"a run one short", "", "/A " + short_run + "]", false, std::nullopt},
      {"a run after a name of many digits", "/123456789012 ", "/A " + run, true, std::nullopt},
      {"a run after a number past the allowance", "5000000 0 obj ", "/A " + run, true,
       std::nullopt},
      {"a number past the allowance after a short run", "/A " + short_run + "] ", "5000000 0 obj ",
       false, 5000000},
      {"a run cut by a long run of digits",
       std::string(kRun / 2, '[') + "1234567" + std::string(kRun / 2, '['), "5000000 0 obj ", false,
       5000000},
      {"neither", "/123456789012 ", "1048576 0 obj", false, std::nullopt},
  };
  const std::string filler_pattern = "12 ab 345678 q(";
  for (const PassCase& c : kCases) {
    // Bytes after it, so that it stands inside whole blocks too, or none, so that it ends the file.
    for (const std::size_t after_bytes : {std::size_t{0}, std::size_t{70}}) {
      for (std::size_t offset = 0; offset < 150; ++offset) {
        std::string text = c.before;
        while (text.size() < offset)
          text += filler_pattern[text.size() % filler_pattern.size()];
        text += " " + c.after;
        for (std::size_t more = 0; more < after_bytes; ++more)
          text += filler_pattern[more % filler_pattern.size()];
        const BytesBeforeOpening read = read_before_opening(bytes_of(text));
        const std::string where = std::string(c.name) + " at " + std::to_string(offset) + "+" +
                                  std::to_string(after_bytes);
        EXPECT_EQ(read.bracket_run, c.bracket_run) << where;
        EXPECT_EQ(read.past_allowance, c.past) << where;
        if (!c.bracket_run) {
          EXPECT_EQ(read.past_allowance, object_number_past_allowance(bytes_of(text)))
              << c.name << " at " << offset;
        }
      }
    }
  }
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
