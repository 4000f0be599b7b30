#pragma once
// What a workbook decides once for all its sheets: the number format of every cell style and the
// shared-string table.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/xlsx/number_format/cell_number_format.hpp"
#include "formats/xlsx/number_format/compiled_format.hpp"
#include "formats/zip/zip_archive.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::workbook_support {

// Number formats of the cell styles (the `xf`s of `cellXfs`), indexed by a cell's "s" attribute.
// The three lists always have the same length.
struct WorkbookStyleProfile {
  std::vector<number_format::CellNumberFormat> formats;  // class of each style's code
  // Each style's format code, null without one; styles naming one format share its code.
  std::vector<std::shared_ptr<const std::string>> codes;
  // Each style's code compiled once, for styles whose class goes through the number formatter.
  std::vector<std::shared_ptr<const number_format::CompiledFormat>> compiled;

  // The class of a style; General without a style or past the list.
  number_format::CellNumberFormat format_for_style(std::optional<uint32_t> style) const;
  // The compiled code of a style that needs the number formatter; null otherwise.
  const number_format::CompiledFormat* compiled_for_style(std::optional<uint32_t> style) const;
};

// Reads xl/styles.xml. No such part gives the empty profile silently. A part that cannot be opened
// or read warns "Failed to read ZIP part 'xl/styles.xml': ..." and one that is not well-formed
// warns "Failed to parse xl/styles.xml: ..."; both give the empty profile, so every cell shows its
// stored value.
WorkbookStyleProfile load_style_profile(zip::ZipArchive& archive,
                                        std::vector<model::Warning>& warnings);

// Reads xl/sharedStrings.xml: each `si`'s text (the text of its `t` elements outside phonetic
// runs, as written, "_xHHHH_" escapes decoded, NFC). No such part gives an empty table; a part
// that cannot be opened, read or parsed gives none.
std::optional<std::vector<std::string>> load_shared_strings(zip::ZipArchive& archive);

}  // namespace kivo::formats::xlsx::workbook_support
