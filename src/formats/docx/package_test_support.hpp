#pragma once
// Test support: small in-memory packages for the package-part tests. Included only by *_test.cpp.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "formats/zip/zip_archive.hpp"
#include "formats/zip/zip_writer.hpp"
#include "model/warning.hpp"

namespace kivo::formats::docx::testing {

// (entry name, content) pairs.
using Parts = std::vector<std::pair<std::string, std::string>>;

// An archive built from (name, content) pairs, owning its bytes.
class TestPackage {
 public:
  explicit TestPackage(const Parts& parts, zip::ZipLimits limits = {}) {
    std::vector<zip::ZipEntrySpec> entries;
    for (const auto& [name, content] : parts) {
      zip::ZipEntrySpec entry;
      entry.name = name;
      entry.data = content;
      entries.push_back(std::move(entry));
    }
    build(entries, limits);
  }
  TestPackage(const std::vector<zip::ZipEntrySpec>& entries, zip::ZipLimits limits) {
    build(entries, limits);
  }
  TestPackage(const TestPackage&) = delete;
  TestPackage& operator=(const TestPackage&) = delete;

  zip::ZipArchive& archive() { return *archive_; }

 private:
  void build(const std::vector<zip::ZipEntrySpec>& entries, zip::ZipLimits limits) {
    bytes_ = zip::write_zip(entries).value_or(std::vector<std::byte>{});
    auto opened = zip::ZipArchive::open(bytes_, limits);
    EXPECT_TRUE(opened.ok());
    if (opened.ok())
      archive_.emplace(std::move(opened).value());
  }

  std::vector<std::byte> bytes_;  // outlives archive_, which borrows it
  std::optional<zip::ZipArchive> archive_;
};

// Warning display texts, for compact comparisons.
inline std::vector<std::string> texts(const std::vector<model::Warning>& warnings) {
  std::vector<std::string> out;
  for (const model::Warning& warning : warnings)
    out.push_back(model::to_string(warning));
  return out;
}

}  // namespace kivo::formats::docx::testing
