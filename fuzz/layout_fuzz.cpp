// The layout-preserving PDF renderers (plain text and Markdown) over arbitrary bytes.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.hpp"
#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = kivo::fuzz::as_bytes(data, size);
  static_cast<void>(kivo::output::spatial::render_from_bytes(bytes, {}));
  static_cast<void>(kivo::output::markdown::render_from_bytes(bytes, {}));
  return 0;
}
