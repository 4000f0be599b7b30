#pragma once
// Part names of an Open Packaging Conventions package (DOCX, XLSX): where a part's relationship part
// lives and which part a relationship target names. Part names are ZIP entry names: "/"-separated,
// without a leading "/", compared exactly.

#include <string>
#include <string_view>

namespace kivo::formats::opc {

// The relationship part of a part: "word/document.xml" -> "word/_rels/document.xml.rels",
// "workbook.xml" -> "_rels/workbook.xml.rels".
std::string relationship_part_path(std::string_view part);

// The archive entry a relationship target names, resolved against its source part:
// "worksheets/sheet1.xml" from "xl/workbook.xml" is "xl/worksheets/sheet1.xml", "/xl/a.xml" is
// absolute, "../media/a.png" from "word/document.xml" is "media/a.png". Empty and "." segments are
// dropped and ".." segments folded, never above the root; the result never starts with "/".
std::string resolve_relationship_target(std::string_view source_part, std::string_view target);

}  // namespace kivo::formats::opc
