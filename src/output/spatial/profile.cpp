/*
 * Builds the phase-timing table of the plain-text renderer and writes it to standard error.
 * SpatialProfile::table packs its ten counters into labelled Phase entries in pipeline order and
 * passes them to format_table. format_table sums the phases for the header line, then writes one
 * line per phase with its milliseconds and its share of that sum. print_stderr sends the finished
 * text through write_stderr, which flushes right after writing.
 */
#include "output/spatial/profile.hpp"

#include <array>
#include <cstdio>

namespace kivo::output::spatial {
namespace profile {
namespace {

constexpr std::string_view kMagenta = "\x1b[35m";
constexpr std::string_view kReset = "\x1b[0m";
// Dots fill from one past the label's end up to this column: "pdf_parse" has 9 characters, so dots
// take positions 10 through 18, nine in all. A label of 18 or more characters gets no dots.
constexpr std::size_t kLabelField = 19;  // label, one blank and the dots

// snprintf returns a negative value on an encoding error; that case gives an empty string instead
// of a negative length.
std::string printf_text(const char* format, double value) {
  std::array<char, 64> buffer{};
  const int n = std::snprintf(buffer.data(), buffer.size(), format, value);
  return std::string(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

std::string format_table(std::string_view title, std::size_t page_count,
                         std::span<const Phase> phases) {
  double total = 0.0;
  for (const Phase& p : phases)
    total += static_cast<double>(p.micros);
  std::string out;
  out.append("  ")
      .append(kMagenta)
      .append("┌─ Profile (")
      .append(title)
      .append(")")
      .append(kReset)
      .append("  ");
  out.append(std::to_string(page_count))
      .append(" pages, ")
      .append(printf_text("%.1f", total / 1000.0))
      .append("ms total\n");
  for (std::size_t idx = 0; idx < phases.size(); ++idx) {
    const Phase& p = phases[idx];
    const double micros = static_cast<double>(p.micros);
    // An all-zero profile has a total of 0. Its shares are then 0 rather than a division by zero,
    // printed as "  0.0%".
    const double share = total == 0.0 ? 0.0 : micros / total * 100.0;
    out.append("  ")
        .append(kMagenta)
        .append(idx + 1 == phases.size() ? "└" : "│")
        .append(kReset)
        .append("  ");
    out.append(p.label).append(" ");
    for (std::size_t dot = p.label.size() + 1; dot < kLabelField; ++dot)
      out.append("·");
    // "%8.1f" right-aligns the milliseconds in eight columns: 1500 µs becomes "     1.5".
    out.append(" ").append(printf_text("%8.1f", micros / 1000.0)).append("ms  (");
    out.append(printf_text("%5.1f", share)).append("%)\n");
  }
  return out;
}

void write_stderr(const std::string& table) {
  std::fwrite(table.data(), 1, table.size(),
              stderr);  // a failed write is ignored: the table is diagnostics only
  std::fflush(stderr);
}

}  // namespace profile

std::string SpatialProfile::table() const {
  const std::array<profile::Phase, 10> phases = {{
      {"pdf_parse", pdf_parse},
      {"page_count", page_count_us},
      {"extract_chars", extract_chars},
      {"annotations", annotations},
      {"word_grouping", word_grouping},
      {"link_matching", link_matching},
      {"coord_normalize", coord_normalize},
      {"placement", placement},
      {"rules_extract", rules_extract},
      {"grid_render", grid_render},
  }};
  return profile::format_table("spatial", page_count, phases);
}

void SpatialProfile::print_stderr() const {
  profile::write_stderr(table());
}

}  // namespace kivo::output::spatial
