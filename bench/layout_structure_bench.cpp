// Layout analysis and the paragraph, heading and list detectors over an untagged PDF: the decoded
// primitives go through the structure engine with the default analyser and detectors, and the
// whole Document API path (open, decode, structure, JSON) is timed as well.
// Usage: layout_structure_bench <file.pdf> [repetitions=5] [--dump]
// --dump prints each primitive of the decode (page, size, bold, box, text) and stops.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/document.hpp"
#include "formats/pdf/pdf_decoder.hpp"
#include "structure/engine/structure_engine.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::byte> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void dump(const kivo::model::DecodeResult& decoded) {
  for (const kivo::model::Primitive& primitive : decoded.primitives) {
    const auto* text = primitive.text();
    std::printf("p%u %s size=%.2f bold=%d box=(%.4f %.4f %.4f %.4f) hints=%zu %s\n", primitive.page,
                text ? "text" : "other", text ? text->font_size : 0.0f, text ? text->bold : 0,
                primitive.bbox.x, primitive.bbox.y, primitive.bbox.width, primitive.bbox.height,
                primitive.hints.size(), text ? text->content.c_str() : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: layout_structure_bench <file.pdf> [repetitions] [--dump]\n");
    return 2;
  }
  const std::vector<std::byte> bytes = read_file(argv[1]);
  int repetitions = 5;
  bool dump_only = false;
  for (int arg = 2; arg < argc; ++arg) {
    if (std::strcmp(argv[arg], "--dump") == 0)
      dump_only = true;
    else
      repetitions = std::max(1, std::atoi(argv[arg]));
  }
  const kivo::formats::pdf::PdfDecoder decoder;
  auto decoded = decoder.decode(bytes);
  if (!decoded) {
    std::fprintf(stderr, "decode failed\n");
    return 1;
  }
  if (dump_only) {
    dump(decoded.value());
    return 0;
  }
  const std::uint32_t pages = decoded.value().metadata.page_count;

  const auto bare = kivo::structure::engine::StructureEngine();
  const auto full = kivo::structure::engine::StructureEngine().with_default_detectors();
  double bare_seconds = 0.0;
  double full_seconds = 0.0;
  std::size_t heuristic_pages = 0;
  for (int rep = 0; rep < repetitions; ++rep) {
    kivo::model::DecodeResult copy = decoded.value();
    auto start = Clock::now();
    bare.structure(std::move(copy));
    bare_seconds += seconds_since(start);
    copy = decoded.value();
    start = Clock::now();
    heuristic_pages = full.structure(std::move(copy)).heuristic_pages.size();
    full_seconds += seconds_since(start);
  }

  double json_seconds = 0.0;
  std::size_t json_bytes = 0;
  for (int rep = 0; rep < repetitions; ++rep) {
    const auto start = Clock::now();
    auto document = kivo::api::document::Document::open_bytes(bytes, std::nullopt);
    if (!document) {
      std::fprintf(stderr, "open failed\n");
      return 1;
    }
    auto json = document.value().to_json();
    json_bytes = json ? json.value().dump().size() : 0;
    json_seconds += seconds_since(start);
  }
  const double reps = static_cast<double>(repetitions);
  std::printf("%u pages, %zu primitives, %zu heuristic pages\n", pages,
              decoded.value().primitives.size(), heuristic_pages);
  std::printf("structure, bare engine:      %8.1f pages/s\n", pages * reps / bare_seconds);
  std::printf("structure, default engine:   %8.1f pages/s (analyser + detectors: %.2f ms/page)\n",
              pages * reps / full_seconds, (full_seconds - bare_seconds) * 1000.0 / (pages * reps));
  std::printf("to_json(), whole path:       %8.1f pages/s (%zu bytes of JSON)\n",
              pages * reps / json_seconds, json_bytes);
  std::printf("peak RSS: %ld KiB\n", peak_rss_kib());
  return 0;
}
