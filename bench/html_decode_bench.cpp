// Throughput and peak memory of the HTML reader's decode on HTML files given on the command line.
// Usage: html_decode_bench [--repeat N] file.html...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/html/html_decoder.hpp"

namespace {

std::vector<std::byte> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* begin = reinterpret_cast<const std::byte*>(text.data());
  return {begin, begin + text.size()};
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
    repeat = std::atoi(argv[2]);
    first = 3;
  }
  const kivo::formats::html::HtmlDecoder decoder;
  for (int arg = first; arg < argc; ++arg) {
    const std::vector<std::byte> bytes = read_file(argv[arg]);
    std::size_t primitives = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < repeat; ++run) {
      auto result = decoder.decode(bytes);
      if (!result) {
        std::printf("%s: %s\n", argv[arg], result.error().message().c_str());
        return 1;
      }
      primitives = result->primitives.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeat;
    std::printf("%s: %.1f KiB, %zu primitives, %.2f ms per decode, %.1f MB/s, peak RSS %ld KiB\n",
                argv[arg], bytes.size() / 1024.0, primitives, seconds * 1e3,
                bytes.size() / seconds / 1e6, peak_rss_kib());
  }
  return 0;
}
