// Throughput and peak memory of the layout-preserving PDF renderers.
//
// Usage: spatial_bench [--mode text|markdown|both|together] [--reps N] [--print] [--profile] [file.pdf ...]
// Without files it renders the committed fixtures (tests/fixtures/spatial/*.pdf). Each file is read once, before the
// timed loop; every repetition renders it from its bytes, as the Document API does. One line per file and mode:
//   <mode> <file> pages=<n> reps=<n> seconds=<best run> pages_per_s=<n> lines=<n> peak_rss_kib=<n>
// peak_rss_kib is the process's peak resident set so far; run one mode per process to measure each alone.
// --print writes the rendered pages instead of timing them; --profile prints the renderers' phase tables.
// "both" runs text and markdown one after the other; "together" renders both from one capture of each page
// (its pages and lines are those of the text).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/layout_pages/layout_pages.hpp"
#include "output/markdown/markdown.hpp"
#include "output/spatial/spatial.hpp"

namespace {

using kivo::output::spatial::SpatialOptions;
using kivo::output::spatial::SpatialPage;

std::vector<std::byte> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::transform(chars.begin(), chars.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

bool g_profile = false;  // set once from the command line, before any rendering

std::vector<SpatialPage> render(const std::string& mode, const std::vector<std::byte>& bytes) {
  const SpatialOptions options{0, g_profile};
  if (mode == "markdown")
    return kivo::output::markdown::render_from_bytes(bytes, options);
  if (mode == "together") {
    // Pages and lines of the text, split again from the joined pages.
    kivo::output::layout_pages::LayoutPages pages =
        kivo::output::layout_pages::render_from_bytes(bytes, {true, true}, options);
    std::vector<SpatialPage> out;
    for (const kivo::output::layout_pages::PageText& page : *pages.text) {
      SpatialPage split{{}, page.page};
      std::size_t start = 0;
      for (std::size_t end = page.text.find('\n'); end != std::string::npos;
           start = end + 1, end = page.text.find('\n', start))
        split.lines.push_back(page.text.substr(start, end - start));
      split.lines.push_back(page.text.substr(start));
      out.push_back(std::move(split));
    }
    return out;
  }
  return kivo::output::spatial::render_from_bytes(bytes, options);
}

void print_file(const std::string& mode, const std::filesystem::path& path) {
  for (const SpatialPage& page : render(mode, read_file(path))) {
    std::printf("=== %s %s page %u\n", mode.c_str(), path.filename().c_str(), page.page);
    for (const std::string& line : page.lines)
      std::printf("%s\n", line.c_str());
  }
}

void bench_file(const std::string& mode, const std::filesystem::path& path, int reps) {
  const std::vector<std::byte> bytes = read_file(path);
  double best = 1e300;
  std::size_t pages = 0;
  std::size_t lines = 0;
  for (int rep = 0; rep < reps; ++rep) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<SpatialPage> result = render(mode, bytes);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    pages = result.size();
    lines = 0;
    for (const SpatialPage& p : result)
      lines += p.lines.size();
  }
  std::printf("%s %s pages=%zu reps=%d seconds=%.6f pages_per_s=%.1f lines=%zu peak_rss_kib=%ld\n",
              mode.c_str(), path.filename().c_str(), pages, reps, best,
              best > 0 ? static_cast<double>(pages) / best : 0.0, lines, peak_rss_kib());
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "both";
  int reps = 5;
  bool print = false;
  std::vector<std::filesystem::path> files;
  for (int idx = 1; idx < argc; ++idx) {
    const std::string arg = argv[idx];
    if (arg == "--mode" && idx + 1 < argc) {
      mode = argv[++idx];
    } else if (arg == "--profile") {
      g_profile = true;
    } else if (arg == "--print") {
      print = true;
    } else if (arg == "--reps" && idx + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++idx]));
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.empty()) {
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(KIVO_FIXTURES_DIR) / "spatial")) {
      if (entry.path().extension() == ".pdf")
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
  }
  for (const auto& file : files) {
    for (const char* one : {"text", "markdown", "together"}) {
      if (mode != one && (mode != "both" || std::string(one) == "together"))
        continue;
      if (print) {
        print_file(one, file);
      } else {
        bench_file(one, file, reps);
      }
    }
  }
  return 0;
}
