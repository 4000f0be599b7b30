/*
 * Checks format detection against a table of byte inputs, and the extension mapping against a
 * table of names. bytes_of copies text into bytes. zip_of builds a real archive whose entries
 * follow the given order, each holding "x". outcome turns either a detected format or an error
 * into one string, so each case compares a single expected text.
 */
#include "api/format.hpp"

#include "formats/zip/zip_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::api::format {
namespace {

std::vector<std::byte> bytes_of(std::string_view text) {
  const auto* begin = reinterpret_cast<const std::byte*>(text.data());
  return {begin, begin + text.size()};
}

// The names are taken by value and moved into the entry specs; the write is assumed to succeed.
std::vector<std::byte> zip_of(std::vector<std::string> names) {
  std::vector<formats::zip::ZipEntrySpec> entries;
  for (auto& name : names) {
    entries.emplace_back();
    entries.back().name = std::move(name);
    entries.back().data = "x";
  }
  return formats::zip::write_zip(entries).value();
}

// "PDF", "DOCX", ... for a detected format, else the error's display text.
std::string outcome(const Result<model::DocumentFormat>& result) {
  return result ? model::to_string(result.value()) : result.error().message();
}

// The names follow the registry's row order; adding a row changes this text.
const std::string kUndetected =
    "Unsupported format: could not detect format from byte signature (expected PDF, DOCX, XLSX, or "
    "HTML)";

TEST(DetectFormat, Signatures) {
  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    std::string want;
  };
  // The tag starts at byte 2045, so only "<ht" lies within the first 2048 bytes. The preceding
  // text is not white space, so the second pass sees the same prefix.
  const std::string far_html = std::string(2045, 'x') + "<html>";
  // The comment alone is longer than the sniffed prefix, so only the pass that skips comments
  // reaches the html tag.
  const std::string long_comment = "<!--" + std::string(5000, '-') + " licence -->";
  const Case cases[] = {
      {"empty", {}, kUndetected},
      {"three bytes", bytes_of("abc"), kUndetected},
      {"%PDF without dash", bytes_of("%PDF1.7"), kUndetected},
      {"%PDF- alone", bytes_of("%PDF-"), "PDF"},
      {"%PDF- after junk", bytes_of("HTTP/1.1 200 OK\r\n\r\n%PDF-1.4\n"), "PDF"},
      {"%PDF- after a BOM", bytes_of("\xEF\xBB\xBF%PDF-1.7"), "PDF"},
      {"%PDF- ending at byte 1024", bytes_of(std::string(1019, ' ') + "%PDF-"), "PDF"},
      {"%PDF- ending past byte 1024", bytes_of(std::string(1020, ' ') + "%PDF-"), kUndetected},
      {"html marker beats a later %PDF-", bytes_of("<html><p>%PDF-1.4 is the header"), "HTML"},
      {"doctype after spaces, upper case", bytes_of("   <!DOCTYPE HTML><p>x"), "HTML"},
      {"xml declaration then html", bytes_of("<?xml version=\"1.0\"?>\n<HTML>"), "HTML"},
      {"doctype with two spaces", bytes_of("<!doctype  html>"), kUndetected},
      {"html tag past 2048 bytes of text", bytes_of(far_html), kUndetected},
      {"html tag past 2048 bytes of white space", bytes_of(std::string(3000, '\n') + "<html>"),
       "HTML"},
      {"long comment then html", bytes_of(long_comment + "\n<html lang=en>"), "HTML"},
      {"BOM, comments, then a script", bytes_of("\xEF\xBB\xBF <!-- a --><!-- b -->\n<SCRIPT>x"),
       "HTML"},
      {"a page opening with its body", bytes_of("<body><p>text"), "HTML"},
      {"comment never closed", bytes_of("<!-- <script>"), kUndetected},
      {"tag name only starts the same", bytes_of("<scripts>"), kUndetected},
      {"svg is not html", bytes_of("<!-- drawn --><svg><title>x</title></svg>"), kUndetected},
      {"zip signature alone", bytes_of(std::string_view("PK\x03\x04", 4)),
       "Unsupported format: ZIP signature present but archive is invalid: "},
      {"xlsx after package parts",
       zip_of({"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml"}), "XLSX"},
      {"first of word/ and xl/ wins", zip_of({"word/document.xml", "xl/workbook.xml"}), "DOCX"},
      {"capital W does not count", zip_of({"Word/document.xml"}),
       "Unsupported format: ZIP archive present but neither DOCX (word/) nor XLSX (xl/) layout "
       "detected"},
  };
  for (const Case& test_case : cases) {
    std::string got = outcome(detect_format(test_case.bytes));
    // An expectation ending in ": " is checked as a prefix, because the rest of that message is
    // the ZIP reader's own description.
    if (test_case.want.ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(test_case.want)) << test_case.name << ": " << got;
    } else {
      EXPECT_EQ(got, test_case.want) << test_case.name;
    }
  }
}

// Upper-case extensions map through lower-casing, and the refusals show the lowered name, as
// "XHTML" does.
TEST(FormatFromExtension, MapsAndRefuses) {
  const std::pair<const char*, const char*> cases[] = {
      {"PDF", "PDF"},
      {"docm", "DOCX"},
      {"XLS", "XLSX"},
      {"HTM", "HTML"},
      {"zip", "Unsupported format: unknown extension '.zip' (supported: pdf, docx, xlsx, html)"},
      {"", "Unsupported format: unknown extension '.' (supported: pdf, docx, xlsx, html)"},
      {"XHTML",
       "Unsupported format: unknown extension '.xhtml' (supported: pdf, docx, xlsx, html)"},
  };
  for (const auto& [extension, want] : cases) {
    EXPECT_EQ(outcome(format_from_extension(extension)), want) << extension;
  }
}

}  // namespace
}  // namespace kivo::api::format
