// XLSX decode throughput: XlsxDecoder::decode over a workbook file, repeated; reports cells per
// second (text primitives other than sheet titles), best and median, and the peak memory.
// Usage: xlsx_decode_bench <workbook.xlsx> [repetitions]
// (bench/xlsx_bench.py writes a 1,000,000-cell workbook and compares with the Python readers.)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/xlsx/xlsx_decoder.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <workbook.xlsx> [repetitions]\n", argv[0]);
    return 2;
  }
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  std::transform(raw.begin(), raw.end(), bytes.begin(), [](char c) { return std::byte(c); });

  const kivo::formats::xlsx::XlsxDecoder decoder;
  std::vector<double> seconds;
  size_t cells = 0;
  for (int run = 0; run < repetitions; ++run) {
    const auto start = std::chrono::steady_clock::now();
    auto result = decoder.decode(bytes);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.ok()) {
      std::fprintf(stderr, "decode failed: %s\n", result.error().message().c_str());
      return 1;
    }
    cells = 0;
    for (const auto& primitive : result.value().primitives)
      cells += primitive.text() != nullptr && primitive.text()->font_size != 14.0f;
    seconds.push_back(elapsed.count());
  }
  std::sort(seconds.begin(), seconds.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu cells: best %.3f s (%.2f M cells/s), median %.3f s, peak %ld MiB\n", cells,
              seconds.front(), static_cast<double>(cells) / seconds.front() / 1e6,
              seconds[seconds.size() / 2], usage.ru_maxrss / 1024);
  return 0;
}
