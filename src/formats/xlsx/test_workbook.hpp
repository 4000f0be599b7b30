#pragma once
// Test support: small workbook packages built in memory. Included only by *_test.cpp.

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/zip/zip_archive.hpp"
#include "formats/zip/zip_writer.hpp"
#include "model/warning.hpp"

namespace kivo::formats::xlsx::testing {

inline constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// (entry name, content) pairs, in archive order.
using Parts = std::vector<std::pair<std::string, std::string>>;

inline std::string relationship(const std::string& id, const std::string& type_word,
                                const std::string& target, const std::string& extra = "") {
  return "<Relationship Id=\"" + id +
         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
         type_word + "\" Target=\"" + target + "\"" + extra + "/>";
}

inline std::string rels(const std::string& body) {
  return "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}

// A worksheet part around `sheet_data` (the content of sheetData) and `after` (what follows it).
inline std::string worksheet(const std::string& sheet_data, const std::string& after = "") {
  return "<?xml version=\"1.0\"?><worksheet "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
         std::string(kRelNs) + "\"><sheetData>" + sheet_data + "</sheetData>" + after +
         "</worksheet>";
}

// A workbook whose sheets are named and filled in order: sheet i is xl/worksheets/sheet{i+1}.xml.
// `extra` parts are appended after the package's own.
inline Parts workbook_parts(const std::vector<std::pair<std::string, std::string>>& sheets,
                            const Parts& extra = {}, const std::string& workbook_pr = "") {
  std::string sheet_list, sheet_rels;
  Parts parts;
  for (size_t idx = 0; idx < sheets.size(); ++idx) {
    const std::string n = std::to_string(idx + 1);
    sheet_list +=
        "<sheet name=\"" + sheets[idx].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    sheet_rels += relationship("rId" + n, "worksheet", "worksheets/sheet" + n + ".xml");
  }
  parts.emplace_back("xl/workbook.xml",
                     "<?xml version=\"1.0\"?><workbook "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                     "xmlns:r=\"" +
                         std::string(kRelNs) + "\">" + workbook_pr + "<sheets>" + sheet_list +
                         "</sheets></workbook>");
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels(sheet_rels));
  for (size_t idx = 0; idx < sheets.size(); ++idx)
    parts.emplace_back("xl/worksheets/sheet" + std::to_string(idx + 1) + ".xml",
                       sheets[idx].second);
  for (const auto& part : extra) {
    bool replaced = false;
    for (auto& existing : parts) {
      if (existing.first == part.first) {
        existing.second = part.second;
        replaced = true;
      }
    }
    if (!replaced)
      parts.push_back(part);
  }
  return parts;
}

// Archive bytes of (name, content) pairs; an entry named in `encrypted` gets a password, so it
// exists but cannot be opened.
inline std::vector<std::byte> zip_bytes(const Parts& parts,
                                        const std::vector<std::string>& encrypted = {}) {
  std::vector<zip::ZipEntrySpec> entries;
  for (const auto& [name, content] : parts) {
    zip::ZipEntrySpec entry(name, content);
    for (const std::string& locked : encrypted) {
      if (locked == name)
        entry.password = "secret";
    }
    entries.push_back(std::move(entry));
  }
  auto bytes = zip::write_zip(entries);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<std::byte>{});
}

// An archive over bytes it owns.
class TestArchive {
 public:
  explicit TestArchive(const Parts& parts, const std::vector<std::string>& encrypted = {})
      : bytes_(zip_bytes(parts, encrypted)) {
    auto opened = zip::ZipArchive::open(bytes_);
    EXPECT_TRUE(opened.ok());
    if (opened.ok())
      archive_.emplace(std::move(opened).value());
  }
  zip::ZipArchive& archive() { return *archive_; }

 private:
  std::vector<std::byte> bytes_;  // outlives archive_, which borrows it
  std::optional<zip::ZipArchive> archive_;
};

inline std::span<const std::byte> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Warning display texts, for compact comparisons.
inline std::vector<std::string> texts(const std::vector<model::Warning>& warnings) {
  std::vector<std::string> out;
  for (const model::Warning& warning : warnings)
    out.push_back(model::to_string(warning));
  return out;
}

}  // namespace kivo::formats::xlsx::testing
