// Throughput of the PDF engine's capture pass (characters, spans, paths, lines, rectangles and
// marked content in one interpretation per page), in pages per second, and peak memory.
//
//   python bench/make_pdf_capture_input.py /tmp/pdf_capture_bench.pdf
//   build/py/bench/pdf_capture_bench /tmp/pdf_capture_bench.pdf [repetitions] [threads]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "formats/pdf/engine/document.hpp"

namespace {

using kivo::formats::pdf::engine::CaptureOptions;
using kivo::formats::pdf::engine::Document;
using kivo::formats::pdf::engine::Outcome;
using kivo::formats::pdf::engine::PageContent;

struct Totals {
  std::size_t chars = 0;
  std::size_t spans = 0;
  std::size_t paths = 0;
  std::size_t failed_pages = 0;
};

Totals capture_pages(const Document& doc, std::size_t first, std::size_t step) {
  Totals totals;
  CaptureOptions options;  // text and paths, no image decoding
  for (std::size_t page = first; page < doc.page_count(); page += step) {
    Outcome<PageContent> content = doc.capture_page(page, options);
    if (!content.ok()) {
      ++totals.failed_pages;
      continue;
    }
    totals.chars += content->chars.size();
    totals.spans += content->spans.size();
    totals.paths += content->paths.size();
  }
  return totals;
}

Totals run_once(const Document& doc, std::size_t threads) {
  std::vector<Totals> parts(threads);
  std::vector<std::thread> workers;
  for (std::size_t idx = 0; idx < threads; ++idx) {
    workers.emplace_back(
        [&doc, &parts, idx, threads] { parts[idx] = capture_pages(doc, idx, threads); });
  }
  for (std::thread& worker : workers)
    worker.join();
  Totals sum;
  for (const Totals& part : parts) {
    sum.chars += part.chars;
    sum.spans += part.spans;
    sum.paths += part.paths;
    sum.failed_pages += part.failed_pages;
  }
  return sum;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.pdf [repetitions] [threads]\n", argv[0]);
    return 2;
  }
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::size_t threads =
      argc > 3 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[3]))) : 1;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  std::transform(raw.begin(), raw.end(), bytes.begin(),
                 [](char ch) { return static_cast<std::byte>(ch); });

  const auto open_start = std::chrono::steady_clock::now();
  Outcome<Document> doc = Document::open(std::move(bytes));
  const double open_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open_start)
          .count();
  if (!doc.ok()) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], doc.error().message.c_str());
    return 1;
  }
  std::printf("file %s: %zu pages, %zu bytes, open %.1f ms, %zu thread(s)\n", argv[1],
              doc->page_count(), raw.size(), open_ms, threads);
  Totals first;
  for (int rep = 0; rep < repetitions; ++rep) {
    const auto start = std::chrono::steady_clock::now();
    const Totals totals = run_once(*doc, threads);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rep == 0)
      first = totals;
    if (totals.chars != first.chars || totals.paths != first.paths || totals.failed_pages != 0 ||
        totals.chars == 0) {
      std::fprintf(stderr, "inconsistent result in repetition %d\n", rep + 1);
      return 1;
    }
    std::printf(
        "rep %d: %.3f s, %.0f pages/s, %.2f M chars/s (%zu chars, %zu spans, %zu paths), peak RSS "
        "%.1f MB\n",
        rep + 1, seconds, static_cast<double>(doc->page_count()) / seconds,
        static_cast<double>(totals.chars) / seconds / 1e6, totals.chars, totals.spans, totals.paths,
        peak_rss_mb());
  }
  return 0;
}
