// The PDF library's Flate filter, inflating a stream's whole input at once.
//
// The library inflates a Flate stream through zlib in reads of 4 KiB, each read feeding zlib the
// input as the chain below gives it. Embedded font programs and content streams are read whole
// anyway, and libdeflate inflates a whole buffer two to three times as fast. The definition of
// fz_open_flated here takes the place of the library's at link time (with the two allocation
// functions of the same object, so that the library's object is never linked) and gives the same
// bytes and the same messages:
//
// - On the first read of a zlib stream, the chain's input is read ahead, chunk by chunk as it
//   comes, and inflated in one piece: only over a chain whose reading has no effect but its bytes
//   (a stream in memory, the library's filter that cuts a length out of one) or, up to the length,
//   over the library's PDF stream filter (past its /Length it looks for "endstream" and may warn,
//   so it is read there only when zlib would read there: once more after the output, where the
//   zlib stream ended with the input read ahead).
// - Only a stream that inflates soundly to its end, checksum included, is served that way; zlib
//   inflates with a 32 KiB window whatever window the header declares, as libdeflate does. An
//   output of whole 4 KiB reads is left to zlib (where its last read stops then depends on zlib's
//   pace). Input and output are capped; the inflater never reads past its input.
// - Anything else (a damaged, truncated or oversized stream, a preset dictionary, a raw deflate
//   stream, any other chain) is inflated by zlib exactly as the library's filter does it: 4 KiB
//   per read, fed the input read ahead in the chunks the chain gave, then the chain itself, with
//   the library's rules for errors (partial output kept, the same warnings, the same errors).

#include "formats/pdf/engine/flate_streams.hpp"

extern "C" {
#include <mupdf/fitz.h>
}

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The library's allocation functions for zlib, defined in the same object as its Flate filter.
extern "C" void* fz_zlib_alloc(void* ctx, unsigned int items, unsigned int size);
extern "C" void fz_zlib_free(void* ctx, void* ptr);

namespace {

// Output of one read of a stream inflated by zlib, as the library's filter gives it.
constexpr unsigned kStreamedChunk = 4096;
// The largest input read ahead and the largest output inflated in one piece; beyond either the
// stream is inflated by zlib, as it would be without this filter. A content stream is read as it
// is interpreted, 4 KiB at a time: these bound what its whole inflation adds to that.
constexpr std::size_t kMaxWholeInput = std::size_t{8} << 20;
constexpr std::size_t kMaxWholeOutput = std::size_t{8} << 20;
// The first guess of the output's size, as a multiple of the input's, and the least guess.
constexpr std::size_t kOutputGuessFactor = 4;
constexpr std::size_t kMinOutputGuess = std::size_t{16} << 10;
// The largest output inflated in one piece, as a multiple of the input: fonts and page content
// inflate to a few times their size, a bomb to hundreds.
constexpr std::size_t kMaxWholeRatio = 32;

// How a chain below the filter reads, for reading its input ahead.
enum class ChainKind {
  // Anything else: never read ahead.
  Other,
  // A stream in memory, or the library's filter that cuts a given length out of its chain: reading
  // has no effect but its bytes, up to the end.
  ReadsPurely,
  // The library's filter that reads a PDF stream's /Length bytes and then looks for its
  // "endstream" keyword, warning where that is not right there: read ahead up to the length only.
  LengthThenKeyword,
};

struct FlateState {
  fz_stream* chain;
  // How the chain reads; with a 15-bit window, whether the whole input may be read ahead.
  ChainKind chain_kind;
  bool whole_allowed;
  bool started;
  // The input read ahead, with the end of each chunk as the chain gave it.
  unsigned char* input;
  std::size_t input_size;
  std::size_t input_capacity;
  std::size_t* chunk_ends;
  std::size_t chunk_count;
  std::size_t chunk_capacity;
  // The chain reached its end (or its length) within the input read ahead.
  bool input_complete;
  // The output inflated in one piece, given out by the first read.
  unsigned char* output;
  std::size_t output_size;
  bool output_given;
  // The zlib stream ended at the end of the input read ahead: the read after its output reads
  // the chain once more, as zlib's next read would.
  bool ended_at_input_end;
  // Where zlib reads next in the input read ahead: the chunk and the offset.
  std::size_t chunk_idx;
  std::size_t read_pos;
  z_stream zstream;
  unsigned char buffer[kStreamedChunk];
};

struct ChainNexts {
  fz_stream_next_fn* memory = nullptr;
  fz_stream_next_fn* length_cut = nullptr;
  fz_stream_next_fn* length_then_keyword = nullptr;
};

// The read functions of the library's chains, from streams opened for the purpose (all null where
// that fails: then nothing is read ahead).
ChainNexts probe_chain_nexts(fz_context* ctx) {
  static const unsigned char kNothing[1] = {};
  ChainNexts nexts;
  fz_stream* memory = nullptr;
  fz_stream* length_cut = nullptr;
  fz_stream* length_then_keyword = nullptr;
  fz_var(memory);
  fz_var(length_cut);
  fz_var(length_then_keyword);
  fz_try(ctx) {
    memory = fz_open_memory(ctx, kNothing, 0);
    length_cut = fz_open_null_filter(ctx, memory, 0, 0);
    length_then_keyword = fz_open_endstream_filter(ctx, memory, 0, 0);
    nexts = ChainNexts{memory->next, length_cut->next, length_then_keyword->next};
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, length_then_keyword);
    fz_drop_stream(ctx, length_cut);
    fz_drop_stream(ctx, memory);
  }
  fz_catch(ctx) {
    nexts = ChainNexts{};
  }
  return nexts;
}

ChainKind chain_kind(fz_context* ctx, const fz_stream* chain) {
  // The library's read functions are fixed for the process: found once.
  static const ChainNexts kNexts = probe_chain_nexts(ctx);
  if (chain->next == nullptr)
    return ChainKind::Other;
  if (chain->next == kNexts.memory || chain->next == kNexts.length_cut)
    return ChainKind::ReadsPurely;
#if FZ_VERSION_MAJOR == 1 && FZ_VERSION_MINOR == 21
  if (chain->next == kNexts.length_then_keyword)
    return ChainKind::LengthThenKeyword;
#endif
  return ChainKind::Other;
}

// The start of the state of the library's /Length-then-"endstream" filter (as of 1.21): the bytes
// of the length not read yet. At zero its next read looks for the keyword.
struct LengthThenKeywordState {
  fz_stream* chain;
  std::uint64_t length_left;
};

bool at_length_end(const FlateState* st) {
  return st->chain_kind == ChainKind::LengthThenKeyword &&
         static_cast<const LengthThenKeywordState*>(st->chain->state)->length_left == 0;
}

bool grow(fz_context* ctx, void** bytes, std::size_t* capacity, std::size_t needed,
          std::size_t item_size) {
  if (needed <= *capacity)
    return true;
  const std::size_t wanted = std::max(needed, *capacity * 2);
  void* grown = fz_realloc_no_throw(ctx, *bytes, wanted * item_size);
  if (grown == nullptr)
    return false;
  *bytes = grown;
  *capacity = wanted;
  return true;
}

// Reads the chain's input ahead, chunk by chunk, up to its end (a PDF stream's, to its length) or
// the cap. A chunk that does not fit stays unread in the chain, so that zlib then reads on from
// the chain itself.
void read_ahead(fz_context* ctx, FlateState* st) {
  for (;;) {
    if (at_length_end(st)) {
      st->input_complete = true;
      return;
    }
    const std::size_t available = fz_available(ctx, st->chain, 1);
    if (available == 0) {
      st->input_complete = true;
      return;
    }
    const std::size_t needed = st->input_size + available;
    if (needed > kMaxWholeInput)
      return;
    void* input = st->input;
    const bool input_grown = grow(ctx, &input, &st->input_capacity, needed, 1);
    st->input = static_cast<unsigned char*>(input);
    void* chunk_ends = st->chunk_ends;
    const bool ends_grown = input_grown && grow(ctx, &chunk_ends, &st->chunk_capacity,
                                                st->chunk_count + 1, sizeof(std::size_t));
    st->chunk_ends = static_cast<std::size_t*>(chunk_ends);
    if (!ends_grown)
      return;
    std::memcpy(st->input + st->input_size, st->chain->rp, available);
    st->chain->rp += available;
    st->input_size = needed;
    st->chunk_ends[st->chunk_count++] = needed;
  }
}

// Inflates the input read ahead in one piece into `st->output`; false where it is not a whole,
// sound zlib stream whose output fits the cap and is no whole number of streamed reads.
bool inflate_whole(fz_context* ctx, FlateState* st) {
  if (!st->input_complete)
    return false;
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  if (inflater == nullptr)
    return false;
  const std::size_t most =
      std::min(std::max(st->input_size * kMaxWholeRatio, kMinOutputGuess), kMaxWholeOutput);
  std::size_t guess = std::clamp(st->input_size * kOutputGuessFactor, kMinOutputGuess, most);
  bool inflated = false;
  for (;;) {
    auto* output = static_cast<unsigned char*>(fz_malloc_no_throw(ctx, guess));
    if (output == nullptr)
      break;
    std::size_t input_used = 0;
    std::size_t output_size = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater, st->input, st->input_size, output, guess, &input_used, &output_size);
    // An output of whole streamed reads is left to zlib: its last read can then end before the
    // checksum, and where the following read finds the chain depends on zlib's pace.
    if (result == LIBDEFLATE_SUCCESS && output_size % kStreamedChunk != 0) {
      if (output_size < guess / 2) {
        if (void* fitted = fz_realloc_no_throw(ctx, output, std::max<std::size_t>(output_size, 1)))
          output = static_cast<unsigned char*>(fitted);
      }
      st->output = output;
      st->output_size = output_size;
      st->ended_at_input_end = input_used == st->input_size;
      inflated = true;
      break;
    }
    fz_free(ctx, output);
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE || guess >= most)
      break;
    guess = std::min(guess * kOutputGuessFactor, most);
  }
  libdeflate_free_decompressor(inflater);
  return inflated;
}

// What the library's filter gets from fz_available(chain, 1): the rest of the current chunk of
// the input read ahead, else the chain's next bytes.
std::size_t zlib_input(fz_context* ctx, FlateState* st, unsigned char** at) {
  while (st->chunk_idx < st->chunk_count) {
    const std::size_t end = st->chunk_ends[st->chunk_idx];
    if (st->read_pos < end) {
      *at = st->input + st->read_pos;
      return end - st->read_pos;
    }
    ++st->chunk_idx;
  }
  const std::size_t available = fz_available(ctx, st->chain, 1);
  *at = st->chain->rp;
  return available;
}

// Leaves `left` bytes of the current chunk unread (all of it when `left` is its whole rest).
void zlib_input_left(FlateState* st, std::size_t left) {
  if (st->chunk_idx < st->chunk_count)
    st->read_pos = st->chunk_ends[st->chunk_idx] - left;
  else
    st->chain->rp = st->chain->wp - left;
}

void drop_current_chunk(FlateState* st) {
  if (st->chunk_idx < st->chunk_count)
    st->read_pos = st->chunk_ends[st->chunk_idx];
  else
    st->chain->rp = st->chain->wp;
}

// One read of the library's filter: up to 4 KiB inflated by zlib. A damaged stream ends with a
// warning where zlib stopped at the end of its input, or at a wrong checksum; any other zlib
// error is thrown, losing this read's output.
int next_streamed(fz_context* ctx, fz_stream* stm, FlateState* st) {
  z_stream* zp = &st->zstream;
  zp->next_out = st->buffer;
  zp->avail_out = kStreamedChunk;
  while (zp->avail_out > 0) {
    unsigned char* at = nullptr;
    zp->avail_in = static_cast<unsigned>(zlib_input(ctx, st, &at));
    zp->next_in = at;
    const int code = inflate(zp, Z_SYNC_FLUSH);
    zlib_input_left(st, zp->avail_in);
    if (code == Z_STREAM_END)
      break;
    if (code == Z_BUF_ERROR) {
      fz_warn(ctx, "premature end of data in flate filter");
      break;
    }
    if (code == Z_DATA_ERROR && zp->avail_in == 0) {
      fz_warn(ctx, "ignoring zlib error: %s", zp->msg);
      break;
    }
    if (code == Z_DATA_ERROR && std::strcmp(zp->msg, "incorrect data check") == 0) {
      fz_warn(ctx, "ignoring zlib error: %s", zp->msg);
      drop_current_chunk(st);
      break;
    }
    if (code != Z_OK)
      fz_throw(ctx, FZ_ERROR_GENERIC, "zlib error: %s", zp->msg);
  }
  const std::size_t produced = kStreamedChunk - zp->avail_out;
  stm->rp = st->buffer;
  stm->wp = st->buffer + produced;
  stm->pos += static_cast<std::int64_t>(produced);
  if (produced == 0) {
    stm->eof = 1;
    return EOF;
  }
  return *stm->rp++;
}

// Gives out the output inflated in one piece, in a single read. The read after it ends the
// stream; zlib's would first ask the chain for input once more where the stream ended with the
// last chunk read, and so does it.
int next_whole(fz_context* ctx, fz_stream* stm, FlateState* st) {
  if (st->output_given) {
    if (st->ended_at_input_end)
      static_cast<void>(fz_available(ctx, st->chain, 1));
    stm->eof = 1;
    return EOF;
  }
  st->output_given = true;
  stm->rp = st->output;
  stm->wp = st->output + st->output_size;
  stm->pos += static_cast<std::int64_t>(st->output_size);
  return *stm->rp++;
}

int next_flated(fz_context* ctx, fz_stream* stm, std::size_t /*max*/) {
  auto* st = static_cast<FlateState*>(stm->state);
  if (stm->eof)
    return EOF;
  if (!st->started) {
    st->started = true;
    if (st->whole_allowed) {
      read_ahead(ctx, st);
      if (inflate_whole(ctx, st)) {
        fz_free(ctx, st->input);
        st->input = nullptr;
        st->input_size = 0;
      }
    }
  }
  if (st->output != nullptr)
    return next_whole(ctx, stm, st);
  return next_streamed(ctx, stm, st);
}

void close_flated(fz_context* ctx, void* state) {
  auto* st = static_cast<FlateState*>(state);
  if (inflateEnd(&st->zstream) != Z_OK)
    fz_warn(ctx, "zlib error: inflateEnd: %s", st->zstream.msg);
  fz_drop_stream(ctx, st->chain);
  fz_free(ctx, st->input);
  fz_free(ctx, st->chunk_ends);
  fz_free(ctx, st->output);
  fz_free(ctx, st);
}

}  // namespace

extern "C" void* fz_zlib_alloc(void* ctx, unsigned int items, unsigned int size) {
  return fz_malloc_no_throw(static_cast<fz_context*>(ctx), std::size_t{items} * size);
}

extern "C" void fz_zlib_free(void* ctx, void* ptr) {
  fz_free(static_cast<fz_context*>(ctx), ptr);
}

extern "C" fz_stream* fz_open_flated(fz_context* ctx, fz_stream* chain, int window_bits) {
  auto* st = static_cast<FlateState*>(fz_calloc(ctx, 1, sizeof(FlateState)));
  st->zstream.zalloc = fz_zlib_alloc;
  st->zstream.zfree = fz_zlib_free;
  st->zstream.opaque = ctx;
  st->zstream.next_in = nullptr;
  st->zstream.avail_in = 0;
  if (inflateInit2(&st->zstream, window_bits) != Z_OK) {
    fz_free(ctx, st);
    fz_throw(ctx, FZ_ERROR_GENERIC, "zlib error: inflateInit2 failed");
  }
  st->chain_kind = chain_kind(ctx, chain);
  st->whole_allowed = window_bits == MAX_WBITS && st->chain_kind != ChainKind::Other;
  st->chain = fz_keep_stream(ctx, chain);
  return fz_new_stream(ctx, st, next_flated, close_flated);
}

namespace kivo::formats::pdf::engine {

bool engine_inflates_whole_streams() {
  return true;
}

}  // namespace kivo::formats::pdf::engine
