// Spreadsheet number formatting throughput: one million numeric cells per code, formatted the way
// the sheet reader does (the code parsed afresh for every cell). Reports cells per second over
// repetitions and the process's peak memory. Usage: number_format_bench [cells] [repetitions]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/number_format/format_value.hpp"

namespace {

using kivo::formats::xlsx::number_format::format_value;

struct Workload {
  std::string_view code;
  double low;
  double high;
  double check_value;           // formatted once outside the timing and compared with check_text
  std::string_view check_text;
};

constexpr Workload kWorkloads[] = {
    {"#,##0.00", -1e7, 1e7, 1234567.891, "1,234,567.89"},
    {"0.00%", 0.0, 1.0, 0.1234, "12.34%"},
    {"yyyy-mm-dd", 1.0, 60000.0, 45000.25, "2023-03-15"},
    {"h:mm AM/PM", 0.0, 1.0, 0.75, "6:00 PM"},
    {"[h]:mm:ss", 0.0, 100.0, 1.5, "36:00:00"},
    {"0.00E+00", 1e-10, 1e10, 12345.0, "1.23E+04"},
    {"# ?/?", 0.0, 1000.0, 1.5, "1 1/2"},
    {"General", -1e7, 1e7, 1.23456789012e11, "1.23457E+11"},
};

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t cells = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1'000'000;
  const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
  std::printf("number_format_bench: %zu cells per run, %d runs, best and median\n", cells, repetitions);
  int failures = 0;
  for (const Workload& workload : kWorkloads) {
    const auto check = format_value(workload.code, workload.check_value, false);
    if (check.text != workload.check_text || !check.warnings.empty()) {
      std::printf("  %-12s WRONG: %g gave \"%s\", want \"%s\"\n", std::string(workload.code).c_str(),
                  workload.check_value, check.text.c_str(), std::string(workload.check_text).c_str());
      ++failures;
      continue;
    }
    std::mt19937_64 generator(42);
    std::uniform_real_distribution<double> distribution(workload.low, workload.high);
    std::vector<double> values(cells);
    for (double& value : values) value = distribution(generator);

    std::vector<double> seconds;
    std::size_t total_chars = 0;
    for (int run = 0; run < repetitions; ++run) {
      total_chars = 0;
      const auto start = std::chrono::steady_clock::now();
      for (const double value : values) total_chars += format_value(workload.code, value, false).text.size();
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double best = seconds.front();
    const double median = seconds[seconds.size() / 2];
    std::printf("  %-12s best %.3f s (%.2f M cells/s), median %.3f s, %zu chars out\n",
                std::string(workload.code).c_str(), best, static_cast<double>(cells) / best / 1e6, median,
                total_chars);
  }
  std::printf("peak memory: %ld KiB\n", peak_memory_kib());
  return failures == 0 ? 0 : 1;
}
