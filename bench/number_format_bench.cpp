// Spreadsheet number formatting throughput: one million numeric cells per code, formatted twice:
// with format_value (the code parsed afresh for every cell) and with a CompiledFormat (parsed once,
// as a reader caching one per cell style would). Reports cells per second, best and median over
// repetitions, and the process's peak memory. Usage: number_format_bench [cells] [repetitions]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/xlsx/number_format/compiled_format.hpp"
#include "formats/xlsx/number_format/format_value.hpp"

namespace {

using kivo::formats::xlsx::number_format::CompiledFormat;
using kivo::formats::xlsx::number_format::format_value;

struct Timing {
  double best = 0.0;
  double median = 0.0;
  std::size_t chars = 0;
};

// Runs `format_one` over every value `repetitions` times.
template <class FormatOne>
Timing time_runs(const std::vector<double>& values, int repetitions, FormatOne format_one) {
  std::vector<double> seconds;
  Timing timing;
  for (int run = 0; run < repetitions; ++run) {
    timing.chars = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const double value : values)
      timing.chars += format_one(value).text.size();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  timing.best = seconds.front();
  timing.median = seconds[seconds.size() / 2];
  return timing;
}

void report(const char* label, std::string_view code, const Timing& timing, std::size_t cells) {
  std::printf("  %-12s %-9s best %.3f s (%5.2f M cells/s), median %.3f s, %zu chars out\n",
              std::string(code).c_str(), label, timing.best,
              static_cast<double>(cells) / timing.best / 1e6, timing.median, timing.chars);
}

struct Workload {
  std::string_view code;
  double low;
  double high;
  double check_value;  // formatted once outside the timing and compared with check_text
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
    {"General", -1e7, 1e7, 2.92842138745913e23, "2.92842138745913E+23"},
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
  std::printf("number_format_bench: %zu cells per run, %d runs, best and median\n", cells,
              repetitions);
  int failures = 0;
  for (const Workload& workload : kWorkloads) {
    const auto check = format_value(workload.code, workload.check_value, false);
    const auto compiled_check = CompiledFormat(workload.code).format(workload.check_value, false);
    if (check.text != workload.check_text || !check.warnings.empty() ||
        compiled_check.text != check.text) {
      std::printf("  %-12s WRONG: %g gave \"%s\", want \"%s\"\n",
                  std::string(workload.code).c_str(), workload.check_value, check.text.c_str(),
                  std::string(workload.check_text).c_str());
      ++failures;
      continue;
    }
    std::mt19937_64 generator(42);
    std::uniform_real_distribution<double> distribution(workload.low, workload.high);
    std::vector<double> values(cells);
    for (double& value : values)
      value = distribution(generator);

    const Timing per_call = time_runs(values, repetitions, [&](double value) {
      return format_value(workload.code, value, false);
    });
    const CompiledFormat compiled(workload.code);
    const Timing precompiled =
        time_runs(values, repetitions, [&](double value) { return compiled.format(value, false); });
    if (per_call.chars != precompiled.chars) {
      std::printf("  %-12s WRONG: compiled output differs\n", std::string(workload.code).c_str());
      ++failures;
    }
    report("per-call", workload.code, per_call, cells);
    report("compiled", workload.code, precompiled, cells);
  }
  std::printf("peak memory: %ld KiB\n", peak_memory_kib());
  return failures == 0 ? 0 : 1;
}
