#pragma once
// Entry point of spreadsheet number formatting: a numeric cell value and its format code become
// the text a spreadsheet user sees. Pure functions; safe from any thread.

#include <string>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/xlsx/number_format/contract.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::number_format {

// Formats value with format_code ("" and "General" give the General text). date1904 selects the
// workbook's 1904 date system for date bodies. Never fails: a problem gives the General text of
// the value with exactly one warning. The code is parsed afresh on every call.
FormattedValue format_value(std::string_view format_code, double value, bool date1904);

// Appends one document Warning per formatting problem of `formatted`, in order, on `page`
// (the sheet's 0-based page index), with the kind of its code and format_warning_message's text.
void push_format_warnings_into(const FormattedValue& formatted, std::optional<std::uint32_t> page,
                               std::vector<model::Warning>& out);

// The document-warning message of a formatting problem:
// "xlsx number format [<code name>]: <message> (format_code=<quoted>, value=<quoted>)".
std::string format_warning_message(const FormatWarning& warning);

// Debug quoting: the text in double quotes with '"' and '\' escaped, NUL, tab, CR and LF as
// \0 \t \r \n, and other non-printable characters as \u{hex}.
std::string debug_quote(std::string_view text);

}  // namespace kivo::formats::xlsx::number_format
