// Where the memory of the structured queries goes on one document: heap in use after each stage
// of to_json() (decode and structure engine, JSON text), and the peak resident set so far.
// Usage: json_memory_bench <document> [--sizes]
// --sizes also reports what each kept result holds (by deep copies, which then add to the peak).
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "api/document.hpp"

namespace {

double heap_mib() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

class Stage {
 public:
  Stage() : start_(std::chrono::steady_clock::now()) {}
  void report(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    std::printf("%-22s %8.1f ms  heap in use %8.1f MiB  peak RSS %8.1f MiB\n", name,
                std::chrono::duration<double, std::milli>(now - start_).count(), heap_mib(),
                peak_rss_mib());
    start_ = now;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool sizes = argc == 3 && std::string(argv[2]) == "--sizes";
  if (argc != 2 && !sizes) {
    std::fprintf(stderr, "usage: json_memory_bench <document> [--sizes]\n");
    return 2;
  }
  Stage stage;
  stage.report("start");
  auto opened = kivo::api::document::Document::open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "open failed: %s\n", opened.error().message().c_str());
    return 1;
  }
  const kivo::api::document::DocumentInner& inner = opened.value().inner();
  stage.report("open");
  if (!inner.structure()) {
    return 1;
  }
  stage.report("decode + structure");
  if (sizes) {
    // What each kept result holds: the heap a deep copy of it takes.
    const double before = heap_mib();
    const kivo::model::DecodeResult decode_copy = *inner.decoded_if_ready();
    const double decode_mib = heap_mib() - before;
    const kivo::structure::engine::StructureResult structure_copy = *inner.structure().value();
    std::printf(
        "  kept: decode result %.1f MiB (%zu primitives of %zu bytes), structure result "
        "%.1f MiB\n",
        decode_mib, decode_copy.primitives.size(), sizeof(kivo::model::Primitive),
        heap_mib() - before - decode_mib);
  }
  auto text = inner.json_text();
  if (!text) {
    return 1;
  }
  stage.report("json text");
  std::printf("pages %llu, JSON text %zu bytes\n",
              static_cast<unsigned long long>(opened.value().metadata().page_count),
              text.value()->text.size());
  return 0;
}
