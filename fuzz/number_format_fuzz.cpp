// Spreadsheet number formatting of an arbitrary code and value: the first eight bytes are the
// value's bits, the rest is the format code. Both the one-off and the compiled path, both date
// systems; the two paths must agree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/xlsx/number_format/compiled_format.hpp"
#include "formats/xlsx/number_format/format_value.hpp"
#include "fuzz/fuzz_input.hpp"

namespace nf = kivo::formats::xlsx::number_format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double))
    return 0;
  double value = 0;
  std::memcpy(&value, data, sizeof(double));
  const auto code = kivo::fuzz::as_text(data + sizeof(double), size - sizeof(double));
  const nf::CompiledFormat compiled(code);
  for (bool date1904 : {false, true}) {
    const nf::FormattedValue once = nf::format_value(code, value, date1904);
    const nf::FormattedValue planned = compiled.format(value, date1904);
    if (once.text != planned.text)
      std::abort();
  }
  return 0;
}
