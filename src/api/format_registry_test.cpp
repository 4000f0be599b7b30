#include "api/format_registry.hpp"

#include "api/readers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kivo::api::format {
namespace {

// "PDF", "DOCX", ... for a found name, else "none".
std::string outcome(std::optional<model::DocumentFormat> format) {
  return format ? model::to_string(*format) : "none";
}

TEST(FormatRegistry, NamesMapToTheirFormats) {
  const std::pair<const char*, const char*> cases[] = {
      {"pdf", "PDF"},   {"docx", "DOCX"},  {"docm", "DOCX"}, {"xlsx", "XLSX"},
      {"xls", "XLSX"},  {"html", "HTML"},  {"htm", "HTML"},  {"PDF", "none"},
      {"xlsm", "none"}, {"xhtml", "none"}, {"", "none"},     {".pdf", "none"},
  };
  for (const auto& [name, want] : cases) {
    EXPECT_EQ(outcome(format_for_name(name)), want) << "name '" << name << "'";
  }
  EXPECT_EQ(known_names(), "pdf, docx, xlsx, html");
}

TEST(FormatRegistry, EveryNamedFormatHasOneRow) {
  for (model::DocumentFormat format : {model::DocumentFormat::Pdf, model::DocumentFormat::Docx,
                                       model::DocumentFormat::Xlsx, model::DocumentFormat::Html}) {
    const FormatRow* row = row_for(format);
    ASSERT_NE(row, nullptr) << model::to_string(format);
    EXPECT_EQ(row->format, format);
  }
  EXPECT_EQ(row_for(model::DocumentFormat::other(3)), nullptr);
}

TEST(FormatRegistry, NoNameBelongsToTwoRows) {
  std::set<std::string_view> seen;
  for (const FormatRow& row : format_rows()) {
    ASSERT_FALSE(row.extensions.empty()) << model::to_string(row.format);
    for (std::string_view name : row.extensions) {
      EXPECT_TRUE(seen.insert(name).second) << "'" << name << "' listed twice";
      EXPECT_EQ(format_for_name(name), row.format) << name;
    }
  }
}

// A plugged reader is what decoder_for hands out and is named by its row's first extension; a row
// without one is refused with the format's name. The row's names may differ from the reader's own
// list otherwise: "xls" opens as XLSX (and fails as no ZIP), while the reader advertises "xlsm".
TEST(FormatRegistry, ReadersAgreeWithTheirRows) {
  for (const FormatRow& row : format_rows()) {
    const std::string name = model::to_string(row.format);
    auto decoder = decoder_for(row.format);
    if (row.decoder == nullptr) {
      ASSERT_FALSE(decoder.ok()) << name;
      EXPECT_EQ(decoder.error().message(),
                "Unsupported format: " + name + " documents are not supported yet");
      continue;
    }
    ASSERT_TRUE(decoder.ok()) << name;
    EXPECT_EQ(decoder.value(), row.decoder) << name;
    EXPECT_EQ(row.decoder->name(), name);
    const std::span<const std::string_view> own = row.decoder->supported_extensions();
    ASSERT_FALSE(own.empty()) << name;
    EXPECT_EQ(own.front(), row.extensions.front()) << name;
  }
}

}  // namespace
}  // namespace kivo::api::format
