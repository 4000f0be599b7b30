// Throughput of the XML pull tokenizer on a large generated worksheet-like part.
// Usage: xml_tokenizer_bench [megabytes=200]
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/xml/tokenizer.hpp"

namespace {

using kivo::formats::xml::EventKind;
using kivo::formats::xml::XmlTokenizer;

// Spreadsheet column names in bijective base 26. Column 0 gives "A" and 25 gives "Z". For 26,
// value 27 yields 'A' and then value 1 yields another 'A', giving "AA".
std::string column_letters(unsigned column) {
  std::string letters;
  for (unsigned value = column + 1; value > 0; value = (value - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (value - 1) % 26));
  }
  return letters;
}

// Rows of ten cells mixing shared strings, numbers, inline strings with references and formulas.
std::string make_sheet(size_t target_bytes) {
  // The dimension ref is fixed text and does not follow the number of rows actually written.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<dimension ref=\"A1:J100000\"/><sheetData>";
  // Rows are added until the target is reached, so the part overshoots it by at most one row. Row
  // numbers start at 1.
  for (unsigned row = 1; xml.size() < target_bytes; ++row) {
    const std::string row_text = std::to_string(row);
    xml += "<row r=\"" + row_text + "\" spans=\"1:10\" x14ac:dyDescent=\"0.25\">";
    for (unsigned column = 0; column < 10; ++column) {
      const std::string ref = column_letters(column) + row_text;
      // Columns 0, 4 and 8 are shared strings, 1, 5 and 9 are numbers, 2 and 6 are inline strings,
      // and 3 and 7 are formulas.
      switch (column % 4) {
        case 0:
          // The shared-string index stays below 5000.
          xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(row * 7 % 5000) + "</v></c>";
          break;
        case 1:
          // std::to_string on a double prints six decimals, for example 3.250000.
          xml += "<c r=\"" + ref + "\" s=\"3\"><v>" + std::to_string(row * 3.25) + "</v></c>";
          break;
        case 2:
          // The entity reference puts escaped text into every inline string.
          xml += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>Tom &amp; Jerry " + row_text +
                 "</t></is></c>";
          break;
        default:
          xml += "<c r=\"" + ref + "\"><f>SUM(A" + row_text + ":B" + row_text + ")</f><v>" +
                 std::to_string(row * 2) + "</v></c>";
          break;
      }
    }
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  return xml;
}

// CPU time of this thread: on a shared machine wall time also counts the time spent waiting for a core.
double thread_cpu_seconds() {
  // This reads the calling thread's CPU clock.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Run {
  double seconds = 0;
  double cpu_seconds = 0;
  size_t events = 0;
  size_t attributes = 0;
};

// Wall time and CPU time are taken around the same loop, so both cover construction and the whole
// walk.
Run tokenize(const std::string& xml, bool walk_attributes, bool trim) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = thread_cpu_seconds();
  XmlTokenizer tokenizer(std::string_view(xml), {.trim_text = trim});
  Run run;
  for (;;) {
    const auto& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      break;
    // Any Error event ends the process with status 1 after printing the tokenizer's message.
    if (event.kind == EventKind::Error) {
      std::fprintf(stderr, "unexpected error: %s\n", tokenizer.error().c_str());
      std::exit(1);
    }
    ++run.events;
    // Attributes are walked only for Start and Empty events, and only those with a non-empty raw
    // value are counted.
    if (walk_attributes && (event.kind == EventKind::Start || event.kind == EventKind::Empty)) {
      for (const auto& attribute : event.attributes())
        run.attributes += attribute.raw_value.size() > 0 ? 1 : 0;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu_seconds = thread_cpu_seconds() - cpu_start;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  // Megabytes are shifted into bytes: 200 becomes 209715200.
  const std::string xml = make_sheet(megabytes << 20);
  const double size_mb = static_cast<double>(xml.size()) / (1 << 20);
  std::printf("worksheet-like part: %.1f MiB\n", size_mb);
  for (const auto& [label, walk_attributes, trim] :
       {std::tuple{"events only", false, false}, std::tuple{"events + attributes", true, false},
        std::tuple{"events + attributes, trimmed text", true, true}}) {
    Run best;
    for (int repeat = 0; repeat < 5; ++repeat) {
      const Run run = tokenize(xml, walk_attributes, trim);
      // The best run is chosen by CPU time. Its wall time is printed alongside, not the best wall
      // time.
      if (repeat == 0 || run.cpu_seconds < best.cpu_seconds)
        best = run;
    }
    std::printf("%-34s %6.0f MiB/s CPU time, %6.0f MiB/s wall  (%zu events, %zu attributes)\n",
                label, size_mb / best.cpu_seconds, size_mb / best.seconds, best.events,
                best.attributes);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in kibibytes on Linux, hence the division by 1024.
  std::printf("peak memory: %.1f MiB (input included)\n",
              static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}
