#include "formats/pdf/engine/flate_streams.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace kivo::formats::pdf::engine {
namespace {

// Every expectation below is what the PDF library's own Flate filter gives for the same input,
// read the same way: the engine's filter must keep its bytes, its messages and their moments.

// How the compressed bytes reach the filter.
enum class Chain {
  Memory,     // a stream in memory
  LengthCut,  // the library's filter cutting the compressed bytes out of a longer file
  PdfStream,  // the library's PDF stream filter: /Length bytes, then "endstream" looked for
};

// A library message and how many reads of the consumer had ended before it.
struct Message {
  int after_reads;
  std::string text;
  bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << "after " << message.after_reads << " reads: " << message.text;
}

struct Reading {
  std::string output;
  int reads = 0;
  std::vector<Message> messages;
};

constexpr const char* kReadMark = "read ended: ";

// Keeps the library's messages; the consumer marks the end of each read with a message of its own
// (which also keeps the library from folding a message repeated in two reads into one).
void note_message(void* user, const char* text) {
  auto* reading = static_cast<Reading*>(user);
  const std::string message = text;
  if (message.starts_with(kReadMark))
    ++reading->reads;
  else
    reading->messages.push_back({reading->reads, message});
}

// `file` holds the compressed bytes at its start; the PDF stream's /Length (or the cut length) is
// `length`. The consumer reads 1000 bytes at a time up to the end, noting each read.
Reading read_flated(const std::string& file, std::size_t length, Chain chain) {
  static_cast<void>(engine_inflates_whole_streams());
  Reading reading;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  fz_set_warning_callback(ctx, note_message, &reading);
  fz_set_error_callback(ctx, note_message, &reading);
  fz_stream* memory = nullptr;
  fz_stream* below = nullptr;
  fz_stream* flated = nullptr;
  unsigned char piece[1000];
  int reads = 0;
  fz_var(memory);
  fz_var(below);
  fz_var(flated);
  fz_var(reads);
  fz_try(ctx) {
    memory = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    if (chain == Chain::LengthCut)
      below = fz_open_null_filter(ctx, memory, length, 0);
    else if (chain == Chain::PdfStream)
      below = fz_open_endstream_filter(ctx, memory, length, 0);
    flated = fz_open_flated(ctx, below != nullptr ? below : memory, 15);
    for (;;) {
      const std::size_t got = fz_read(ctx, flated, piece, sizeof piece);
      fz_warn(ctx, "%s%d", kReadMark, ++reads);
      if (got == 0)
        break;
      reading.output.append(reinterpret_cast<const char*>(piece), got);
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, flated);
    fz_drop_stream(ctx, below);
    fz_drop_stream(ctx, memory);
  }
  fz_catch(ctx) {
    ADD_FAILURE() << fz_caught_message(ctx);
  }
  fz_flush_warnings(ctx);
  fz_drop_context(ctx);
  return reading;
}

// Text that compresses well but not trivially: numbered lines of words.
std::string sample_text(std::size_t size) {
  std::string text;
  for (unsigned line = 0; text.size() < size; ++line)
    text += "line " + std::to_string(line * 7919 % 10007) + " of the sample, with words\n";
  text.resize(size);
  return text;
}

std::string compress(const std::string& plain, const std::string& dictionary = {}) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
  if (!dictionary.empty())
    deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()),
                         static_cast<uInt>(dictionary.size()));
  std::string out(deflateBound(&zs, plain.size()) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The zlib header rewritten to declare a 4 KiB window (the stream's distances reach further).
std::string declare_small_window(std::string stream) {
  stream[0] = 0x48;
  stream[1] = static_cast<char>(stream[1] & 0xe0);
  stream[1] = static_cast<char>(stream[1] + (31 - (0x48 * 256 + (stream[1] & 0xff)) % 31) % 31);
  return stream;
}

// The deflate blocks of `plain` flushed to a byte boundary, then a block of the reserved type.
std::string flushed_then_invalid_block(const std::string& plain) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
  std::string out(deflateBound(&zs, plain.size()) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_SYNC_FLUSH), Z_OK);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out + "\x07 and more bytes";
}

std::string flip_byte(std::string stream, std::size_t at) {
  stream[at] = static_cast<char>(stream[at] ^ 0x5a);
  return stream;
}

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// What the library's filter gives for a case: the output's size and CRC-32, the consumer's reads
// up to the end, and the messages.
struct Outcome {
  std::size_t output_size;
  std::uint32_t output_crc;
  int reads;
  std::vector<Message> messages;
};

struct FlateCase {
  const char* label;
  std::string file;
  std::size_t length;
  Outcome outcome;
};

void expect_outcome(const Reading& reading, const Outcome& outcome, const std::string& label) {
  EXPECT_EQ(reading.output.size(), outcome.output_size) << label;
  EXPECT_EQ(crc_of(reading.output), outcome.output_crc) << label;
  EXPECT_EQ(reading.reads, outcome.reads) << label;
  EXPECT_EQ(reading.messages, outcome.messages) << label;
}

const std::string kPlain = sample_text(20000);

// One zlib stream damaged, truncated or made otherwise in each way the filter tells apart.
std::vector<FlateCase> flate_cases() {
  const std::string sound = compress(kPlain);
  const std::string dict = compress(kPlain, "line of the sample");
  const std::size_t half = sound.size() / 2;
  const std::string exact_reads = compress(kPlain.substr(0, 8192));
  const std::string far_reach = compress(sample_text(7000) + sample_text(7000));
  const std::string broken_block = flushed_then_invalid_block(kPlain.substr(0, 9000));
  const char* premature = "premature end of data in flate filter";
  const char* data_check = "ignoring zlib error: incorrect data check";
  const char* read_error = "read error; treating as end of file";
  return {
      {"sound", sound, sound.size(), {20000, 3220799085u, 21, {}}},
      {"sound, bytes after it",
       sound + "trailing bytes",
       sound.size() + 14,
       {20000, 3220799085u, 21, {}}},
      {"a whole number of 4 KiB reads",
       exact_reads,
       exact_reads.size(),
       {8192, 2413468038u, 10, {}}},
      {"a smaller window declared",
       declare_small_window(far_reach),
       far_reach.size(),
       {14000, 184498818u, 15, {}}},
      {"truncated",
       sound.substr(0, half),
       half,
       {9477, 2441012542u, 11, {{8, premature}, {9, premature}}}},
      {"wrong checksum",
       flip_byte(sound, sound.size() - 1),
       sound.size(),
       {20000, 3220799085u, 21, {{16, data_check}, {20, data_check}}}},
      {"an invalid block after some output",
       broken_block,
       broken_block.size(),
       {8192, 2413468038u, 10, {{8, "zlib error: invalid block type"}, {8, read_error}}}},
      {"a preset dictionary",
       dict,
       dict.size(),
       {0, 0u, 1, {{0, "zlib error: (null)"}, {0, read_error}}}},
      {"no zlib header",
       "not compressed at all",
       21,
       {0, 0u, 1, {{0, "zlib error: incorrect header check"}, {0, read_error}}}},
      {"empty", "", 0, {0, 0u, 1, {{0, premature}}}},
  };
}

class FlateStreams : public ::testing::TestWithParam<Chain> {};

TEST_P(FlateStreams, GiveTheLibraryFiltersBytesAndMessages) {
  for (const FlateCase& c : flate_cases()) {
    const std::string file = GetParam() == Chain::PdfStream ? c.file + "\nendstream" : c.file;
    expect_outcome(read_flated(file, c.length, GetParam()), c.outcome, c.label);
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, FlateStreams,
                         ::testing::Values(Chain::Memory, Chain::LengthCut, Chain::PdfStream));

// Past a PDF stream's /Length its filter looks for "endstream" and warns about bytes before it.
// The library's filter asks for those bytes only when the zlib stream ends with the length (on
// the read after its output), never when it ends earlier.
TEST(FlateStreams, ReadPastAPdfStreamsLengthOnlyWhereTheLibraryFilterDoes) {
  const std::string sound = compress(kPlain);
  const char* wrong_length = "PDF stream Length incorrect";
  const std::vector<FlateCase> cases = {
      {"ends with the length",
       sound + "junk\nendstream",
       sound.size(),
       {20000, 3220799085u, 21, {{20, wrong_length}}}},
      {"ends before the length",
       sound + "\n\njunk\nendstream",
       sound.size() + 2,
       {20000, 3220799085u, 21, {}}},
      {"runs past the length",
       sound + "\nendstream",
       sound.size() - 100,
       {20000, 3220799085u, 21, {{16, wrong_length}}}},
  };
  for (const FlateCase& c : cases)
    expect_outcome(read_flated(c.file, c.length, Chain::PdfStream), c.outcome, c.label);
}

// Zeros of `size` bytes, compressed in pieces.
std::string compressed_zeros(std::size_t size) {
  const std::string piece(std::size_t{1} << 20, '\0');
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_COMPRESSION), Z_OK);
  std::string out;
  unsigned char buffer[65536];
  for (std::size_t done = 0; done < size; done += piece.size()) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    zs.avail_in = static_cast<uInt>(std::min(piece.size(), size - done));
    const int flush = done + piece.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = buffer;
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

// A stream inflating to more than is inflated in one piece (a hostile file's, say) is streamed,
// whole and right.
TEST(FlateStreams, StreamAnOutputBeyondTheCap) {
  const std::size_t size = std::size_t{24} << 20;
  const std::string bomb = compressed_zeros(size);
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  fz_stream* memory = nullptr;
  fz_stream* flated = nullptr;
  std::size_t total = 0;
  bool all_zero = true;
  fz_var(memory);
  fz_var(flated);
  fz_var(total);
  fz_var(all_zero);
  fz_try(ctx) {
    memory = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bomb.data()), bomb.size());
    flated = fz_open_flated(ctx, memory, 15);
    unsigned char piece[65536];
    while (const std::size_t got = fz_read(ctx, flated, piece, sizeof piece)) {
      total += got;
      all_zero =
          all_zero && std::all_of(piece, piece + got, [](unsigned char c) { return c == 0; });
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, flated);
    fz_drop_stream(ctx, memory);
  }
  fz_catch(ctx) {
    ADD_FAILURE() << fz_caught_message(ctx);
  }
  fz_drop_context(ctx);
  EXPECT_EQ(total, size);
  EXPECT_TRUE(all_zero);
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
