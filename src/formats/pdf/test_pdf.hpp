#pragma once
// Builds small PDFs in memory for the reader's tests (compiled into the test binary only): one
// page whose content stream is given, plus extra objects numbered from 5 on; and reads the texts of
// text spans.

#include <cstddef>
#include <string>
#include <vector>

#include "formats/pdf/types.hpp"

namespace kivo::formats::pdf::testing {

// Objects 1 catalog, 2 pages, 3 page (resources `resources`), 4 content; `extra[i]` becomes
// object 5 + i. Every object body is written as given.
inline std::vector<std::byte> one_page_pdf(const std::string& content,
                                           const std::string& resources = "<< >>",
                                           const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources +
          " /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  objects.insert(objects.end(), extra.begin(), extra.end());
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t idx = 0; idx < objects.size(); ++idx) {
    offsets.push_back(out.size());
    out += std::to_string(idx + 1) + " 0 obj\n" + objects[idx] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::vector<std::byte> bytes(out.size());
  for (std::size_t idx = 0; idx < out.size(); ++idx)
    bytes[idx] = static_cast<std::byte>(out[idx]);
  return bytes;
}

// A Form XObject stream object body with the given content.
inline std::string form_object(const std::string& content, const std::string& entries = "") {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] " + entries + " /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

// The texts of the spans, in order.
inline std::vector<std::string> span_texts(const std::vector<types::TextSpan>& spans) {
  std::vector<std::string> out;
  for (const types::TextSpan& span : spans)
    out.push_back(span.text);
  return out;
}

}  // namespace kivo::formats::pdf::testing
