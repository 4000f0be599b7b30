// Content streams read in parts, each part's blank runs squeezed as it comes (content_repair.hpp):
// a form or page of megabytes of blank content is never held whole. Every function holding fz_try
// here has only plain locals.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "formats/pdf/engine/capture_state.hpp"
#include "formats/pdf/engine/content_repair.hpp"

namespace kivo::formats::pdf::engine::detail {
namespace {

// Shim: reads up to `size` bytes of `stream` into `into`; the count read (0 at the end), or
// `failed` set.
std::size_t read_part_shim(fz_context* ctx, fz_stream* stream, unsigned char* into,
                           std::size_t size, bool& failed) {
  std::size_t read = 0;
  fz_var(read);
  fz_try(ctx) {
    read = fz_read(ctx, stream, into, size);
  }
  fz_catch(ctx) {
    failed = true;
    read = 0;
  }
  return read;
}

}  // namespace

std::optional<std::vector<std::byte>> read_squeezed(fz_context* ctx, fz_stream* stream,
                                                    std::size_t max_bytes, bool failure_ends) {
  constexpr std::size_t kPart = std::size_t{1} << 20;
  std::vector<std::byte> content;
  std::size_t done = 0;  // bytes squeezed for good; what the last part held back follows them
  for (bool last = false; !last;) {
    // A part at least as long as what is held back: a token of megabytes is read over in steps
    // that double, not once per part.
    const std::size_t held = content.size() - done;
    const std::size_t wanted = std::max(kPart, held);
    content.resize(content.size() + wanted);
    bool failed = false;
    const std::size_t read = read_part_shim(
        ctx, stream, reinterpret_cast<unsigned char*>(content.data() + done + held), wanted,
        failed);
    if (failed && !failure_ends)
      return std::nullopt;
    content.resize(done + held + read);
    last = read == 0 || failed;
    const SqueezedPart part =
        squeeze_white_space_part(std::span(content).subspan(done), last);
    done += part.written;
    if (done > max_bytes || part.held > max_bytes - done)
      return std::nullopt;
    content.resize(done + part.held);
  }
  content.shrink_to_fit();
  return content;
}

}  // namespace kivo::formats::pdf::engine::detail
