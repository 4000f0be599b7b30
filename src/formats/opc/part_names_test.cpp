/*
 * Table tests for the two part-name functions; each row's inputs go into its failure message.
 */
#include "formats/opc/part_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kivo::formats::opc {
namespace {

TEST(OpcPartNames, ResolveRelationshipTarget) {
  // Rows cover relative, absolute and parent targets. "../../../../etc/x.png" shows ".." stopping
  // at the root. "media//a.png" and "//xl/..." show doubled slashes read as empty segments. An
  // empty target resolves to the source's folder without its slash ("xl").
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"word/document.xml", "media/image1.png", "word/media/image1.png"},
      {"word/document.xml", "/word/media/image1.png", "word/media/image1.png"},
      {"word/document.xml", "../media/image1.png", "media/image1.png"},
      {"word/document.xml", "./media/../media/x.png", "word/media/x.png"},
      {"word/document.xml", "../../../../etc/x.png", "etc/x.png"},
      {"word/glossary/document.xml", "media/a.png", "word/glossary/media/a.png"},
      {"document.xml", "media/a.png", "media/a.png"},
      {"word/document.xml", "media//a.png", "word/media/a.png"},
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
      {"xl/workbook.xml", "//xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
      {"xl/workbook.xml", "../../a.xml", "a.xml"},
      {"xl/workbook.xml", "", "xl"},
      {"xl/worksheets/sheet1.xml", "../tables/t1.xml", "xl/tables/t1.xml"},
      // An absolute target is folded too: no entry name holds a ".." segment.
      {"xl/workbook.xml", "/xl/../a.xml", "a.xml"},
  };
  for (const auto& [source, target, expected] : cases) {
    EXPECT_EQ(resolve_relationship_target(source, target), expected) << source << " + " << target;
  }
}

TEST(OpcPartNames, RelationshipPartPath) {
  // A part at the root gets "_rels/" with no folder before it; a deeper part keeps its whole
  // folder, as "xl/worksheets/" shows.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"word/document.xml", "word/_rels/document.xml.rels"},
      {"word/header2.xml", "word/_rels/header2.xml.rels"},
      {"document.xml", "_rels/document.xml.rels"},
      {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
      {"workbook.xml", "_rels/workbook.xml.rels"},
  };
  for (const auto& [part, expected] : cases)
    EXPECT_EQ(relationship_part_path(part), expected) << part;
}

}  // namespace
}  // namespace kivo::formats::opc
