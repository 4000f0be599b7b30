// PDF decode over a folder of real documents: per file the time, pages, primitives, images and
// warnings, then the totals (pages per second) and the process's peak memory. A file that fails
// to open is listed with its error. Usage: pdf_decode_bench <folder> [repetitions=1]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pdf/pdf_decoder.hpp"

namespace {

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::vector<std::byte> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  std::transform(raw.begin(), raw.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pdf_decode_bench <folder> [repetitions]\n");
    return 2;
  }
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  const kivo::formats::pdf::PdfDecoder decoder;
  double total_seconds = 0.0;
  std::size_t total_pages = 0;
  std::size_t failures = 0;
  for (const auto& path : files) {
    const std::vector<std::byte> bytes = read_file(path);
    double best = 1e300;
    std::string line;
    for (int rep = 0; rep < repetitions; ++rep) {
      const auto start = std::chrono::steady_clock::now();
      kivo::Result<kivo::model::DecodeResult> result = decoder.decode(bytes);
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, seconds);
      if (rep > 0)
        continue;
      if (!result.ok()) {
        ++failures;
        line = "error: " + result.error().message();
        continue;
      }
      const kivo::model::DecodeResult& decoded = result.value();
      total_pages += decoded.metadata.page_count;
      line = std::to_string(decoded.metadata.page_count) + " pages, " +
             std::to_string(decoded.primitives.size()) + " primitives, " +
             std::to_string(decoded.images.size()) + " images, " +
             std::to_string(decoded.warnings.size()) + " warnings";
    }
    total_seconds += best;
    std::printf("%9.1f ms  %-45s %s\n", best * 1000.0, path.filename().string().c_str(),
                line.c_str());
  }
  std::printf(
      "%zu files (%zu failed to open), %zu pages in %.2f s: %.1f pages/s; peak memory %ld MiB\n",
      files.size(), failures, total_pages, total_seconds,
      total_seconds > 0 ? static_cast<double>(total_pages) / total_seconds : 0.0,
      peak_memory_kib() / 1024);
  return 0;
}
