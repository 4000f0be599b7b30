/*
 * Tests enrich_sheet_comments and render_comment against small in-memory packages. notes_of writes
 * a worksheet relationships part that names a legacy comments part, a threaded comments part, or
 * both; for threads it also adds the workbook's person list. It then runs the enrichment for sheet
 * 'S' at index 0 and returns the cell notes keyed by zero-based (row, column). The cases cover how
 * runs, authors, escapes and duplicates shape legacy notes, how threads with their replies replace
 * them, which damaged parts warn, and which author names render as no author.
 */
#include "formats/xlsx/sheets/comments.hpp"

#include <gtest/gtest.h>

#include "formats/xlsx/test_workbook.hpp"

namespace kivo::formats::xlsx::sheets {
namespace {

using testing::relationship;
using testing::rels;
using testing::TestArchive;
using testing::texts;
using types::CellPosition;
using Notes = std::map<CellPosition, std::string>;

// The relative targets "../comments1.xml" and "../threadedComments/threadedComment1.xml" resolve
// against this path, so the parts live under xl/.
constexpr const char* kSheetPath = "xl/worksheets/sheet1.xml";

// Authors and comments are raw XML fragments inserted unescaped, so a case can pass an empty or
// malformed element as it is.
std::string legacy_part(const std::string& authors, const std::string& comments) {
  return "<comments xmlns=\"m\"><authors>" + authors + "</authors><commentList>" + comments +
         "</commentList></comments>";
}

// The author id is plain text, so a case can give an id that is out of range or not a number.
std::string comment(const std::string& ref, const std::string& author_id, const std::string& runs) {
  return "<comment ref=\"" + ref + "\" authorId=\"" + author_id + "\"><text>" + runs +
         "</text></comment>";
}

// Every threaded comment gets the same id "{x}", so a parentId of "{x}" refers to a thread's
// comment. An empty person or parent leaves its attribute out.
std::string threaded(const std::string& ref, const std::string& person, const std::string& parent,
                     const std::string& text) {
  std::string xml = "<threadedComment ref=\"" + ref + "\" id=\"{x}\"";
  if (!person.empty())
    xml += " personId=\"" + person + "\"";
  if (!parent.empty())
    xml += " parentId=\"" + parent + "\"";
  return xml + "><text>" + text + "</text></threadedComment>";
}

// The notes of a sheet whose relationships name the given legacy and threaded parts.
Notes notes_of(const std::string& legacy, const std::string& thread,
               std::vector<model::Warning>& warnings, const std::string& persons = "") {
  testing::Parts parts;
  std::string sheet_rels;
  if (!legacy.empty()) {
    sheet_rels += relationship("rId1", "comments", "../comments1.xml");
    parts.emplace_back("xl/comments1.xml", legacy);
  }
  if (!thread.empty()) {
    sheet_rels += relationship("rId2", "2017/10/relationships/threadedComment",
                               "../threadedComments/threadedComment1.xml");
    parts.emplace_back("xl/threadedComments/threadedComment1.xml", thread);
    // The person list is reached through the workbook relationships, not the sheet's, so a thread
    // case adds both. In the default list P1 is named Pat, P3 has an empty name and P4 has none;
    // P2 is absent.
    parts.emplace_back(
        "xl/_rels/workbook.xml.rels",
        rels(relationship("rId9", "2017/10/relationships/person", "persons/person.xml")));
    parts.emplace_back("xl/persons/person.xml",
                       persons.empty()
                           ? "<personList><person displayName=\"Pat\" id=\"{P1}\"/>"
                             "<person displayName=\"\" id=\"{P3}\"/><person id=\"{P4}\"/>"
                             "</personList>"
                           : persons);
  }
  TestArchive package(parts);
  types::SheetNativeMetadata metadata;
  const std::string rels_xml = rels(sheet_rels);
  // Sheet index 0 becomes the page of the sheet-level warnings that DamagedPartsWarn checks.
  enrich_sheet_comments(package.archive(), "S", kSheetPath,
                        parse_sheet_relationships(testing::bytes_of(rels_xml)), metadata, 0,
                        warnings);
  return metadata.comments;
}

TEST(XlsxComments, LegacyNotes) {
  // Traced: the first run loses its trailing line feed ("first"), the runs join with one space,
  // and the second run keeps its leading line feed, giving "first \nsecond".
  const std::string two_runs = "<r><t>first\n</t></r><r><t xml:space=\"preserve\">\nsecond</t></r>";
  const struct {
    const char* name;
    std::string authors;
    std::string comments;
    Notes want;
  } cases[] = {
      {"runs joined by one space, trailing line feeds dropped",
       "<author>Ann</author>",
       comment("B2", "0", two_runs),
       {{{1, 1}, "Ann: first \nsecond"}}},
      {"placeholder author hidden",
       "<author> Windows User </author>",
       comment("A1", "0", "<t>x</t>"),
       {{{0, 0}, "x"}}},
      {"lower-case excel is a real name",
       "<author>excel</author>",
       comment("A1", "0", "<t>x</t>"),
       {{{0, 0}, "excel: x"}}},
      {"threaded placeholder note skipped",
       "<author>A</author>",
       comment("A1", "0", "<t>[Threaded comment] Your version of Excel lets you read this</t>") +
           comment("A2", "0", "<t>A threaded comment only</t>"),
       {{{1, 0}, "A: A threaded comment only"}}},
      {"first note of a cell wins",
       "<author>A</author>",
       comment("A1", "0", "<t>one</t>") + comment("A1", "0", "<t>two</t>"),
       {{{0, 0}, "A: one"}}},
      {"empty runs drop the note",
       "<author>A</author>",
       comment("A1", "0", "<t></t><r><t/></r>"),
       {}},
      {"bad reference ignored", "<author>A</author>", comment("A0", "0", "<t>x</t>"), {}},
      {"author id out of range or not a number",
       "<author>A</author>",
       comment("A1", "5", "<t>x</t>") + comment("A2", "x", "<t>y</t>"),
       {{{0, 0}, "x"}, {{1, 0}, "y"}}},
      {"escapes decoded in the author and the text",
       "<author>Ann_x0020_Lee</author>",
       comment("A1", "0", "<t>tab_x0009_here</t>"),
       {{{0, 0}, "Ann Lee: tab\there"}}},
      // An empty author keeps its place: the text after it is not taken for a name, and later
      // author numbers still point at their own names.
      {"empty author element",
       "<author/><author>Bea</author>",
       comment("A1", "1", "<t>hello</t>") + comment("A2", "0", "<t>anon</t>"),
       {{{0, 0}, "Bea: hello"}, {{1, 0}, "anon"}}},
  };
  // Each case gets a fresh warning list. None of these legacy inputs may warn, not even the bad
  // reference or the unusable author ids.
  for (const auto& c : cases) {
    std::vector<model::Warning> warnings;
    EXPECT_EQ(notes_of(legacy_part(c.authors, c.comments), "", warnings), c.want) << c.name;
    EXPECT_TRUE(warnings.empty()) << c.name;
  }
}

TEST(XlsxComments, ThreadsReplaceLegacyNotes) {
  std::vector<model::Warning> warnings;
  const Notes notes =
      notes_of(legacy_part("<author>Ann</author>",
                           comment("A1", "0", "<t>legacy</t>") + comment("B1", "0", "<t>kept</t>")),
               "<ThreadedComments>" + threaded("A1", "{P1}", "", "Question?") +
                   threaded("A1", "{P2}", "{x}", "Answer") + threaded("A1", "{P3}", "", "Another") +
                   threaded("C3", "{P4}", "", "   ") + threaded("C4", "", "", " solo_x0021_ ") +
                   "</ThreadedComments>",
               warnings);
  // Traced: A1's legacy note gives way to its thread. P1 resolves to Pat. The reply by the unknown
  // P2 and the root by P3 (empty name) show no author, and the reply is indented under an arrow.
  // C3's blank text is dropped. C4, with no person, gives "solo!" after trimming and decoding
  // _x0021_. B1 keeps its legacy note.
  EXPECT_EQ(notes, (Notes{{{0, 0}, "Pat: Question?\n  \xE2\x86\xB3 Answer\nAnother"},
                          {{0, 1}, "Ann: kept"},
                          {{3, 2}, "solo!"}}));
  EXPECT_TRUE(warnings.empty());
}

TEST(XlsxComments, DamagedPartsWarn) {
  std::vector<model::Warning> warnings;
  // The "</x>" after the root element makes the legacy part malformed. The result is no notes and
  // one warning whose page is the sheet index 0.
  Notes notes = notes_of(legacy_part("<author>A</author>", comment("A1", "0", "<t>x</t>")) + "</x>",
                         "", warnings);
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].message.starts_with(
      "Failed to parse legacy comments at 'xl/comments1.xml' for sheet 'S': "))
      << warnings[0].message;
  EXPECT_EQ(warnings[0].page, 0u);

  warnings.clear();
  // A person element left open breaks the person list. The thread is still read and renders
  // without its author, and the warning carries no page.
  notes =
      notes_of("", "<ThreadedComments>" + threaded("A1", "{P1}", "", "hi") + "</ThreadedComments>",
               warnings, "<personList><person id=\"{P1}\" displayName=\"Pat\"></personList>");
  EXPECT_EQ(notes, (Notes{{{0, 0}, "hi"}}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(
      warnings[0].message.starts_with("Failed to parse person list at 'xl/persons/person.xml': "))
      << warnings[0].message;
  EXPECT_FALSE(warnings[0].page);
}

// Placeholder names still match when padded (" Excel "), while a real name is kept as written,
// spaces included (" Ann ").
TEST(XlsxComments, RenderComment) {
  const struct {
    std::optional<std::string> author;
    std::string want;
  } cases[] = {
      {std::nullopt, "text"},     {"", "text"},
      {"Author", "text"},         {" Excel ", "text"},
      {"Unknown Author", "text"}, {"Microsoft Office User", "text"},
      {" Ann ", " Ann : text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(render_comment(ParsedComment{"text", c.author, std::nullopt, 0, 0}), c.want)
        << c.author.value_or("(none)");
}

}  // namespace
}  // namespace kivo::formats::xlsx::sheets
