#pragma once
// Reading test files: shared by every subsystem's unit tests (compiled into the test binary only,
// where KIVO_FIXTURES_DIR names tests/fixtures).

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::testing {

// The bytes of the file at `path`; empty when it cannot be read.
inline std::vector<std::byte> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(text.size());
  std::transform(text.begin(), text.end(), bytes.begin(),
                 [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

// The bytes of tests/fixtures/<relative>; empty when it cannot be read.
inline std::vector<std::byte> read_fixture(std::string_view relative) {
  return read_bytes(std::filesystem::path(KIVO_FIXTURES_DIR) / relative);
}

// The PDFs of the fixture folders every reader and renderer test draws on (tagged, rotated, ruled,
// mostly bold or italic, broken, images, pages cut by the work budget), sorted, less the file
// names in `left_out`.
inline std::vector<std::filesystem::path> fixture_pdfs(
    std::initializer_list<std::string_view> left_out = {}) {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path root(KIVO_FIXTURES_DIR);
  for (const char* folder :
       {"spatial", "pdf", "hostile", "api", "tagged", "text_fidelity", "pdf_decode", "tables"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / folder, error)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".pdf" &&
          std::find(left_out.begin(), left_out.end(), name) == left_out.end())
        out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kivo::testing
