// The engine's Flate filter over arbitrary bytes: read through a stream in memory (inflated whole
// where it can be) and through a chain it never reads ahead (inflated by zlib as the PDF library's
// own filter does), it must give the same bytes and the same messages.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

#include "formats/pdf/engine/flate_streams.hpp"

namespace {

struct Reading {
  std::string output;
  std::vector<std::string> messages;
};

void note_message(void* user, const char* text) {
  static_cast<Reading*>(user)->messages.emplace_back(text);
}

// A chain of one chunk, as a stream in memory gives it, that the filter does not know.
struct OneChunk {
  const unsigned char* data;
  std::size_t size;
  bool given;
};

int next_one_chunk(fz_context* /*ctx*/, fz_stream* stm, std::size_t /*max*/) {
  auto* chunk = static_cast<OneChunk*>(stm->state);
  if (chunk->given || chunk->size == 0)
    return EOF;
  chunk->given = true;
  stm->rp = const_cast<unsigned char*>(chunk->data);
  stm->wp = stm->rp + chunk->size;
  stm->pos += static_cast<std::int64_t>(chunk->size);
  return *stm->rp++;
}

void drop_nothing(fz_context* /*ctx*/, void* /*state*/) {}

Reading read_flated(const std::uint8_t* data, std::size_t size, bool known_chain) {
  Reading reading;
  OneChunk chunk{data, size, false};
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  if (ctx == nullptr)
    std::abort();
  fz_set_warning_callback(ctx, note_message, &reading);
  fz_set_error_callback(ctx, note_message, &reading);
  fz_stream* chain = nullptr;
  fz_stream* flated = nullptr;
  unsigned char piece[1000];
  fz_var(chain);
  fz_var(flated);
  fz_try(ctx) {
    chain = known_chain ? fz_open_memory(ctx, data, size)
                        : fz_new_stream(ctx, &chunk, next_one_chunk, drop_nothing);
    flated = fz_open_flated(ctx, chain, 15);
    // The output is capped as a consumer of a hostile file would cap it.
    while (reading.output.size() < (std::size_t{16} << 20)) {
      const std::size_t got = fz_read(ctx, flated, piece, sizeof piece);
      fz_warn(ctx, "read ended");
      if (got == 0)
        break;
      reading.output.append(reinterpret_cast<const char*>(piece), got);
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, flated);
    fz_drop_stream(ctx, chain);
  }
  fz_catch(ctx) {
    reading.messages.emplace_back(fz_caught_message(ctx));
  }
  fz_flush_warnings(ctx);
  fz_drop_context(ctx);
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static_cast<void>(kivo::formats::pdf::engine::engine_inflates_whole_streams());
  const Reading whole = read_flated(data, size, true);
  const Reading streamed = read_flated(data, size, false);
  if (whole.output != streamed.output || whole.messages != streamed.messages)
    std::abort();
  return 0;
}
