// Tagged against untagged decoding of the same document (bench/make_tagged_bench_input.py writes
// both): best processor time of each over the repetitions (steadier than wall time on a shared
// machine), pages per second, the ratio (tagged decoding
// may cost at most twice the untagged one) and the process's peak memory. The tagged result is
// checked: its text carries the structure's hints and the running header is gone.
// Usage: tagged_decode_bench <folder with tagged.pdf and untagged.pdf> [repetitions=5]
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/pdf/pdf_decoder.hpp"

namespace {

std::vector<std::byte> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  std::transform(raw.begin(), raw.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

struct Timing {
  double best_seconds = 1e300;
  kivo::model::DecodeResult result;
};

Timing time_decode(const std::vector<std::byte>& bytes, int repetitions) {
  const kivo::formats::pdf::PdfDecoder decoder;
  Timing timing;
  for (int rep = 0; rep < repetitions; ++rep) {
    const std::clock_t start = std::clock();
    kivo::Result<kivo::model::DecodeResult> result = decoder.decode(bytes);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    if (!result.ok()) {
      std::fprintf(stderr, "decode failed: %s\n", result.error().message().c_str());
      std::exit(1);
    }
    timing.best_seconds = std::min(timing.best_seconds, seconds);
    timing.result = std::move(result).value();
  }
  return timing;
}

bool has_format_hints_and_no_header(const kivo::model::DecodeResult& result) {
  bool hinted = false;
  for (const kivo::model::Primitive& primitive : result.primitives) {
    const auto* text = primitive.text();
    if (text == nullptr)
      continue;
    if (text->content == "Kivo Annual Report 2026")
      return false;
    hinted = hinted || primitive.has_format_hints();
  }
  return hinted;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tagged_decode_bench <folder> [repetitions]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const Timing untagged = time_decode(read_file(folder / "untagged.pdf"), repetitions);
  const Timing tagged = time_decode(read_file(folder / "tagged.pdf"), repetitions);
  if (!has_format_hints_and_no_header(tagged.result)) {
    std::fprintf(stderr, "tagged decode lost its hints or kept the running header\n");
    return 1;
  }
  const auto pages = static_cast<double>(tagged.result.metadata.page_count);
  std::printf("untagged: %8.1f ms  %7.1f pages/s  %zu primitives\n", untagged.best_seconds * 1000.0,
              pages / untagged.best_seconds, untagged.result.primitives.size());
  std::printf("tagged:   %8.1f ms  %7.1f pages/s  %zu primitives\n", tagged.best_seconds * 1000.0,
              pages / tagged.best_seconds, tagged.result.primitives.size());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("tagged / untagged: %.2f (limit 2.00); peak memory %ld MiB\n",
              tagged.best_seconds / untagged.best_seconds, usage.ru_maxrss / 1024);
  return tagged.best_seconds <= 2.0 * untagged.best_seconds ? 0 : 1;
}
