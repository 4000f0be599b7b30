/*
 * Collects a sheet's cell comments from its legacy comments parts and threaded comments parts into
 * one map keyed by cell, and stores that map in metadata.comments. Legacy parts are merged first
 * with try_emplace, then threads with insert_or_assign, so a thread replaces a legacy note on the
 * same cell. Threaded authors come from the workbook's person lists; legacy authors come from each
 * part's own author list. A part that cannot be read or parsed adds a warning and is skipped, and
 * the other parts are still read.
 */
#include "formats/xlsx/sheets/comments.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <variant>

#include "formats/xlsx/sheets/cells.hpp"
#include "formats/xlsx/sheets/package.hpp"
#include "formats/xlsx/xstring.hpp"
#include "formats/xml/tokenizer.hpp"
#include "formats/xml_utils.hpp"
#include "model/ascii_case.hpp"
#include "model/str_cat.hpp"
#include "model/unicode_text.hpp"

namespace kivo::formats::xlsx::sheets {

namespace {

using model::Warning;
using model::WarningKind;
using types::CellPosition;
using xml::EventKind;
using xml_utils::local_name;

using CommentMap = std::map<CellPosition, std::string>;
using Persons = std::unordered_map<std::string, std::string>;

// Person lists hang off the workbook's relationships, not the sheet's, so their paths resolve
// against this part.
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";

bool is_start(const xml::Event& event) {
  return event.kind == EventKind::Start || event.kind == EventKind::Empty;
}

// Appends the text of a Text or Ref event; other events add nothing.
void collect_text(const xml::Event& event, std::string& out) {
  if (event.kind == EventKind::Text)
    xml_utils::append_utf8_lossy(event.text, out);
  else if (event.kind == EventKind::Ref)
    xml_utils::append_reference(event.name, out);
}

std::string trimmed(std::string_view text) {
  return std::string(model::trim(text));
}

// The (ref, second, third) attributes a comment element carries, by local name.
struct CommentAttributes {
  std::optional<CellPosition> cell;
  std::optional<std::string> first;
  std::optional<std::string> second;
};

// Matches ref plus two caller-chosen local names. A later duplicate attribute overwrites an
// earlier one, unlike read_cell_attributes, which keeps the first.
CommentAttributes read_comment_attributes(const xml::Event& tag, std::string_view first_name,
                                          std::string_view second_name) {
  CommentAttributes read;
  for (const xml::Attribute& attribute : tag.attributes()) {
    if (attribute.malformed())
      continue;
    const std::string_view local = local_name(attribute.qname);
    if (local == "ref") {
      read.cell = parse_cell_ref(xml_utils::attr_value(attribute));
      // A note beyond the sheet limits has no cell to belong to.
      if (read.cell && !within_sheet_limits(read.cell->first, read.cell->second))
        read.cell.reset();
    } else if (local == first_name)
      read.first = xml_utils::attr_value(attribute);
    else if (local == second_name)
      read.second = xml_utils::attr_value(attribute);
  }
  return read;
}

// Legacy comments part: the comments in document order, or the parser's error.
XmlResult<std::vector<ParsedComment>> parse_legacy_comments(std::span<const std::byte> xml) {
  // The open comment keeps its raw author index until </comment>, where it is looked up in the
  // authors read so far.
  struct Open {
    ParsedComment comment;
    std::optional<uint32_t> author_index;
  };
  std::vector<std::string> authors;
  std::vector<ParsedComment> comments;
  std::optional<Open> open;
  std::string author_buffer, run_buffer;
  bool in_authors = false, in_author = false, in_text = false, in_run = false;

  xml::XmlTokenizer tokenizer(as_text(xml));
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return comments;
    if (event.kind == EventKind::Error)
      return tokenizer.error();
    // local is set only for tag events and is empty for text and references.
    const std::string_view local = event.kind == EventKind::Start ||
                                           event.kind == EventKind::Empty ||
                                           event.kind == EventKind::End
                                       ? local_name(event.name)
                                       : std::string_view();
    if (is_start(event)) {
      if (local == "authors") {
        // Only a Start tag opens the author list; an empty <authors/> leaves in_authors false.
        in_authors = event.kind == EventKind::Start;
      } else if (local == "author" && in_authors) {
        // An empty <author/> is an author without a name: it keeps its place in the list.
        if (event.kind == EventKind::Empty) {
          authors.emplace_back();
        } else {
          author_buffer.clear();
          in_author = true;
        }
      } else if (local == "comment") {
        const CommentAttributes read = read_comment_attributes(event, "authorId", "");
        if (read.cell) {
          // An authorId that does not parse as a decimal gives no index, and so no author.
          open = Open{ParsedComment{{}, {}, {}, read.cell->first, read.cell->second},
                      read.first ? xml_utils::parse_decimal_u32(*read.first) : std::nullopt};
          // An empty <comment/> has no text and is dropped at once. A comment whose ref is missing
          // or outside the sheet opens nothing, so its runs are not collected.
          if (event.kind == EventKind::Empty)
            open.reset();
        }
      } else if (local == "text" && open && event.kind == EventKind::Start) {
        // Runs are collected only inside <text> of an open comment.
        in_text = true;
      } else if (local == "t" && in_text && event.kind == EventKind::Start) {
        run_buffer.clear();
        in_run = true;
      }
      continue;
    }
    if (event.kind == EventKind::End) {
      if (local == "authors") {
        in_authors = false;
      } else if (local == "author" && in_author) {
        authors.push_back(trimmed(decode_xstring_escapes(author_buffer)));
        in_author = false;
      } else if (local == "text") {
        in_text = false;
      } else if (local == "t" && in_run) {
        // Runs are joined with one space and lose their trailing newlines: runs "Ann:\n" and
        // "Note" give "Ann: Note".
        if (!run_buffer.empty() && open) {
          std::string& text = open->comment.text;
          if (!text.empty())
            text += ' ';
          const size_t end = run_buffer.find_last_not_of('\n');
          text.append(run_buffer, 0, end == std::string::npos ? 0 : end + 1);
        }
        in_run = false;
      } else if (local == "comment" && open) {
        // An index outside the author list leaves the comment without an author.
        if (open->author_index && *open->author_index < authors.size())
          open->comment.author = authors[*open->author_index];
        // Escapes are decoded and the text trimmed only after all runs are joined. A comment whose
        // text ends up empty is not kept.
        open->comment.text = trimmed(decode_xstring_escapes(std::move(open->comment.text)));
        if (!open->comment.text.empty())
          comments.push_back(std::move(open->comment));
        open.reset();
      }
      continue;
    }
    // Author text takes priority over run text, so the two buffers never receive the same event.
    if (in_author)
      collect_text(event, author_buffer);
    else if (in_run)
      collect_text(event, run_buffer);
  }
}

// True for the note a spreadsheet application writes beside a threaded comment for older readers.
bool is_threaded_placeholder_note(std::string_view text) {
  // Case is folded once so the phrase checks match any capitalisation. A note must mention a
  // threaded comment and also contain one of the three phrases.
  const std::string lower = model::ascii_lower(text);
  if (lower.find("threaded comment") == std::string::npos)
    return false;
  // A note that only mentions a threaded comment, without any of these phrases, is kept as an
  // ordinary note.
  return lower.find("your version of excel") != std::string::npos ||
         lower.find("doesn't allow you to display") != std::string::npos ||
         lower.find("can't be edited") != std::string::npos;
}

XmlResult<std::vector<ParsedComment>> parse_threaded_comments(std::span<const std::byte> xml,
                                                              const Persons& persons) {
  struct Open {
    ParsedComment comment;
    std::optional<std::string> person_id;
  };
  std::vector<ParsedComment> comments;
  std::optional<Open> open;
  std::string buffer;
  bool in_text = false;

  xml::XmlTokenizer tokenizer(as_text(xml));
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return comments;
    if (event.kind == EventKind::Error)
      return tokenizer.error();
    if (is_start(event)) {
      const std::string_view local = local_name(event.name);
      if (local == "threadedComment") {
        // personId fills first and parentId fills second. parentId moves into the comment's
        // parent_id, which merge_threads checks to mark a reply.
        CommentAttributes read = read_comment_attributes(event, "personId", "parentId");
        if (read.cell) {
          // The person id waits until </threadedComment>, when it is looked up in persons.
          open = Open{
              ParsedComment{{}, {}, std::move(read.second), read.cell->first, read.cell->second},
              std::move(read.first)};
          if (event.kind == EventKind::Empty)
            open.reset();
        }
      } else if (local == "text" && event.kind == EventKind::Start) {
        // A <text> start resets the buffer even when no comment is open; the text is stored only
        // if one is.
        buffer.clear();
        in_text = true;
      }
      continue;
    }
    if (event.kind == EventKind::End) {
      const std::string_view local = local_name(event.name);
      // A second <text> in one comment replaces the first instead of being appended.
      if (local == "text") {
        if (open)
          open->comment.text = trimmed(decode_xstring_escapes(buffer));
        in_text = false;
      } else if (local == "threadedComment" && open) {
        // A comment without text is dropped. A person id with no match, or with an empty display
        // name, leaves the author unset.
        if (!open->comment.text.empty()) {
          if (open->person_id) {
            const auto person = persons.find(*open->person_id);
            if (person != persons.end() && !person->second.empty())
              open->comment.author = person->second;
          }
          comments.push_back(std::move(open->comment));
        }
        open.reset();
      }
      continue;
    }
    if (in_text)
      collect_text(event, buffer);
  }
}

XmlResult<std::vector<std::pair<std::string, std::string>>> parse_persons(
    std::span<const std::byte> xml) {
  std::vector<std::pair<std::string, std::string>> persons;
  xml::XmlTokenizer tokenizer(as_text(xml), {.trim_text = true});
  while (true) {
    const xml::Event& event = tokenizer.next();
    if (event.kind == EventKind::Eof)
      return persons;
    if (event.kind == EventKind::Error)
      return tokenizer.error();
    // Only <person> tags are read; other elements and text are skipped.
    if (!is_start(event) || local_name(event.name) != "person")
      continue;
    std::optional<std::string> id, name;
    for (const xml::Attribute& attribute : event.attributes()) {
      if (attribute.malformed())
        continue;
      const std::string_view local = local_name(attribute.qname);
      if (local == "id")
        id = xml_utils::attr_value(attribute);
      else if (local == "displayName")
        name = xml_utils::attr_value(attribute);
    }
    // A person needs both an id and a display name. If an attribute is repeated, its last value
    // wins.
    if (id && name)
      persons.emplace_back(std::move(*id), std::move(*name));
  }
}

Persons load_persons(zip::ZipArchive& archive, std::vector<Warning>& warnings) {
  Persons persons;
  // If the workbook relationships entry cannot be read, there are no persons and threads are left
  // without authors.
  const std::string rels_path = relationships_path_for_part(kWorkbookPart);
  const auto rels = read_zip_entry_raw(archive, rels_path, std::nullopt, warnings);
  if (!rels)
    return persons;
  // The result holds either the targets or an error string, and get_if tells the two apart.
  auto targets = parse_relationship_list(*rels, "person");
  if (const std::string* error = std::get_if<std::string>(&targets)) {
    warnings.push_back(Warning{"Failed to scan workbook relationships for persons: " + *error,
                               std::nullopt, WarningKind::MalformedContent});
    return persons;
  }
  // Person lists are merged in relationship order, and a later list's entry for an id replaces an
  // earlier one.
  for (const auto& [id, target] : std::get<0>(targets)) {
    const std::string path = resolve_relationship_target(kWorkbookPart, target);
    const auto bytes = read_zip_entry_raw(archive, path, std::nullopt, warnings);
    if (!bytes)
      continue;
    auto parsed = parse_persons(*bytes);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
      warnings.push_back(Warning{"Failed to parse person list at '" + path + "': " + *error,
                                 std::nullopt, WarningKind::MalformedContent});
      continue;
    }
    for (auto& [person_id, name] : std::get<0>(parsed))
      persons.insert_or_assign(std::move(person_id), std::move(name));
  }
  return persons;
}

void merge_legacy(const std::vector<ParsedComment>& comments, CommentMap& map) {
  for (const ParsedComment& comment : comments) {
    // The placeholder notes written beside threads are skipped, so only the thread itself shows
    // for that cell.
    if (is_threaded_placeholder_note(comment.text))
      continue;
    // try_emplace keeps the first note for a cell, so a later legacy part cannot replace it.
    map.try_emplace(CellPosition{comment.row, comment.col}, render_comment(comment));
  }
}

void merge_threads(const std::vector<ParsedComment>& comments, CommentMap& map) {
  // Comments are grouped per cell in document order. The pointers stay valid because comments is
  // not changed while by_cell is in use.
  std::map<CellPosition, std::vector<const ParsedComment*>> by_cell;
  for (const ParsedComment& comment : comments)
    by_cell[CellPosition{comment.row, comment.col}].push_back(&comment);
  for (const auto& [cell, thread] : by_cell) {
    std::string rendered;
    for (size_t idx = 0; idx < thread.size(); ++idx) {
      if (idx > 0) {
        rendered += '\n';
        // Only entries after the first start a new line, and only those with a parent id get the
        // fixed indented marker. The first entry of a cell never gets the marker.
        if (thread[idx]->parent_id)
          rendered += "  \xE2\x86\xB3 ";
      }
      rendered += render_comment(*thread[idx]);
    }
    // insert_or_assign lets the thread replace a legacy note already stored for the cell.
    map.insert_or_assign(cell, std::move(rendered));
  }
}

// Reads each comments part of one kind named in `rels_xml`; `parse` turns bytes into comments and
// `merge` adds them to the map.
template <typename Parse, typename Merge>
void read_comment_parts(zip::ZipArchive& archive, std::string_view sheet_name,
                        std::string_view sheet_path,
                        const std::vector<std::pair<std::string, std::string>>& targets,
                        std::string_view kind, uint32_t sheet_index, Parse&& parse, Merge&& merge,
                        std::vector<Warning>& warnings) {
  for (const auto& [id, target] : targets) {
    const std::string path = resolve_relationship_target(sheet_path, target);
    const auto bytes = read_zip_entry_raw(archive, path, sheet_index, warnings);
    if (!bytes)
      continue;
    auto parsed = parse(*bytes);
    // The warning names the kind, the part path and the sheet, and the loop moves on to the next
    // part.
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
      warnings.push_back(Warning{"Failed to parse " + std::string(kind) + " at '" + path +
                                     "' for sheet '" + std::string(sheet_name) + "': " + *error,
                                 sheet_index, WarningKind::MalformedContent});
      continue;
    }
    merge(std::get<0>(parsed));
  }
}

}  // namespace

std::string render_comment(const ParsedComment& comment) {
  // The comparison is exact and case-sensitive after trimming: "Author" is hidden, but "author" is
  // shown.
  static constexpr std::array<std::string_view, 6> kPlaceholderAuthors = {
      "Excel",          "Author",         "Windows User",
      "Unknown Author", "unknown author", "Microsoft Office User"};
  // A missing or empty author gives the bare text.
  if (!comment.author || comment.author->empty())
    return comment.text;
  const std::string_view author = model::trim(*comment.author);
  if (std::find(kPlaceholderAuthors.begin(), kPlaceholderAuthors.end(), author) !=
      kPlaceholderAuthors.end())
    return comment.text;
  // Only the comparison uses the trimmed author; the output keeps it as written, so " Bob " gives
  // " Bob : text".
  return *comment.author + ": " + comment.text;
}

void enrich_sheet_comments(zip::ZipArchive& archive, std::string_view sheet_name,
                           std::string_view sheet_path,
                           const XmlResult<SheetRelationships>& relationships,
                           types::SheetNativeMetadata& metadata, uint32_t sheet_index,
                           std::vector<Warning>& warnings) {
  CommentMap map;
  const std::string quoted = model::str_cat("'", sheet_name, "'");
  // A relationships error gives one warning for legacy and one for threaded comments, and leaves
  // the map empty.
  const std::string* error = std::get_if<std::string>(&relationships);
  if (error != nullptr) {
    warnings.push_back(
        Warning{"Failed to scan worksheet relationships for legacy comments in sheet " + quoted +
                    ": " + *error,
                sheet_index, WarningKind::MalformedContent});
  } else {
    read_comment_parts(
        archive, sheet_name, sheet_path, std::get<0>(relationships).comments, "legacy comments",
        sheet_index,
        [](std::span<const std::byte> bytes) { return parse_legacy_comments(bytes); },
        [&](const std::vector<ParsedComment>& comments) { merge_legacy(comments, map); }, warnings);
  }

  if (error != nullptr) {
    warnings.push_back(
        Warning{"Failed to scan worksheet relationships for threaded comments in sheet " + quoted +
                    ": " + *error,
                sheet_index, WarningKind::MalformedContent});
  } else if (!std::get<0>(relationships).threaded.empty()) {
    // Persons are loaded only when the sheet has threaded parts, and once for all of them.
    const Persons persons = load_persons(archive, warnings);
    read_comment_parts(
        archive, sheet_name, sheet_path, std::get<0>(relationships).threaded, "threaded comments",
        sheet_index,
        [&](std::span<const std::byte> bytes) { return parse_threaded_comments(bytes, persons); },
        [&](const std::vector<ParsedComment>& comments) { merge_threads(comments, map); },
        warnings);
  }
  // The map is assigned even when empty, so it replaces whatever metadata.comments held before.
  metadata.comments = std::move(map);
}

}  // namespace kivo::formats::xlsx::sheets
