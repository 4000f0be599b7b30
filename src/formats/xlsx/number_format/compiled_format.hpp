#pragma once
// A format code parsed once and used for many cells, e.g. one per cell style of a workbook.

#include <memory>
#include <string_view>

#include "formats/xlsx/number_format/contract.hpp"

namespace kivo::formats::xlsx::number_format {

// The sections of one format code with every body planned. format(value, date1904) gives the same
// text and warnings as format_value(code, value, date1904). Move-only; const use is safe from any
// number of threads.
class CompiledFormat {
 public:
  // Parses the code (copied) and plans every section body; never fails.
  explicit CompiledFormat(std::string_view format_code);
  ~CompiledFormat();
  CompiledFormat(CompiledFormat&&) noexcept;
  CompiledFormat& operator=(CompiledFormat&&) noexcept;

  // The text of value in this format, with at most one warning.
  FormattedValue format(double value, bool date1904) const;

 private:
  struct Plan;
  std::unique_ptr<const Plan>
      plan_;  // never null; heap-held so section views into its code stay put
};

}  // namespace kivo::formats::xlsx::number_format
