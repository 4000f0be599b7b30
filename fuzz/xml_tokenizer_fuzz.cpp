// The XML pull tokenizer over arbitrary text, with and without trimming, every attribute read.

#include <cstddef>
#include <cstdint>

#include "formats/xml/tokenizer.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

void run(std::string_view input, bool trim) {
  kivo::formats::xml::XmlTokenizer tokenizer(input, {.trim_text = trim});
  for (;;) {
    const auto& event = tokenizer.next();
    if (event.kind == kivo::formats::xml::EventKind::Eof ||
        event.kind == kivo::formats::xml::EventKind::Error)
      return;
    for (const auto& attribute : event.attributes())
      static_cast<void>(attribute);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = kivo::fuzz::as_text(data, size);
  run(input, false);
  run(input, true);
  return 0;
}
