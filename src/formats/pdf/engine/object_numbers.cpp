#include "formats/pdf/engine/object_numbers.hpp"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/pdf/engine/deep_arrays.hpp"
#include "formats/pdf/engine/raw_lexer.hpp"

namespace kivo::formats::pdf::engine {
namespace {

// The library reads the last "startxref" within this many bytes of the end.
constexpr std::size_t kStartXrefWindow = 1024;
// A cross-reference table's subsection line is read into a buffer of this many bytes.
constexpr std::size_t kMaxLineBytes = 65535;
// Sections of one chain followed at most; a longer chain is taken as read no further.
constexpr std::size_t kMaxSections = 4096;
// Bytes inflated at most, over all of a file's cross-reference streams, to learn whether one
// holds the entries that let the library reach a range past the allowance; past it, it does.
constexpr std::uint64_t kInflateBudget = std::uint64_t{64} << 20;

bool is_digit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Where reading stops: the highest number so far, and the allowance past which it may stop.
struct Reach {
  std::uint64_t highest = 0;
  std::uint64_t allowed = 0;
  std::uint64_t inflate_left = kInflateBudget;

  bool past() const { return highest > allowed; }
  // The library makes room for the `count` numbers from `first`; false when the range is out of
  // its bounds, for then it gives up the section.
  bool take(std::int64_t first, std::int64_t count) {
    constexpr std::int64_t kMax = kMaxObjectNumber;
    if (first < 0 || first > kMax || count < 0 || count > kMax || first + count - 1 > kMax)
      return false;
    if (count > 0)
      highest = std::max(highest, static_cast<std::uint64_t>(first + count - 1));
    return true;
  }
};

// Products of counts saturate rather than wrap.
std::uint64_t saturating_multiply(std::uint64_t lhs, std::uint64_t rhs) {
  return rhs != 0 && lhs > std::numeric_limits<std::uint64_t>::max() / rhs
             ? std::numeric_limits<std::uint64_t>::max()
             : lhs * rhs;
}

// --- Cross-reference streams -------------------------------------------------------------

// The integers of the array at `at`; nothing when it is no array of integers.
std::optional<std::vector<std::int32_t>> int_array(std::string_view text, std::size_t at) {
  RawLexer lexer(text, at);
  if (lexer.next(true).kind != RawKind::OpenArray)
    return std::nullopt;
  std::vector<std::int32_t> numbers;
  for (;;) {
    const RawToken token = lexer.next(true);
    if (token.kind == RawKind::CloseArray)
      return numbers;
    if (token.kind != RawKind::Int)
      return std::nullopt;
    numbers.push_back(token.value);
  }
}

// How a cross-reference stream's data is stored, as far as its entries are counted.
enum class StreamCoding { Plain, Flate, Unknown };

StreamCoding coding_of(std::string_view text, const std::vector<RawEntry>& dict) {
  const RawEntry* filter = find_entry(dict, "/Filter");
  if (filter == nullptr)
    return StreamCoding::Plain;
  RawLexer lexer(text, filter->value_start);
  RawToken token = lexer.next(true);
  const bool in_array = token.kind == RawKind::OpenArray;
  if (in_array)
    token = lexer.next(true);
  const bool flate = token.kind == RawKind::Name &&
                     text.substr(token.start, token.end - token.start) == "/FlateDecode";
  if (!flate || (in_array && lexer.next(true).kind != RawKind::CloseArray))
    return StreamCoding::Unknown;
  return StreamCoding::Flate;
}

// Whether a cross-reference stream's data holds at least `wanted` bytes. Flate data is inflated
// that far within the budget, counted and not kept; past the budget it is taken as holding them.
// A predictor is not undone: it only adds bytes.
bool data_holds(std::string_view data, StreamCoding coding, std::uint64_t wanted, Reach& reach) {
  if (coding == StreamCoding::Plain)
    return data.size() >= wanted;
  if (coding == StreamCoding::Unknown)
    return true;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    return true;
  constexpr std::size_t kMaxChunk = std::size_t{1} << 30;
  std::array<Bytef, std::size_t{1} << 16> scratch{};
  std::uint64_t produced = 0;
  std::size_t fed = 0;
  bool ended = false;
  while (!ended && produced < wanted && reach.inflate_left > 0) {
    if (stream.avail_in == 0 && fed < data.size()) {
      const std::size_t chunk = std::min(data.size() - fed, kMaxChunk);
      // zlib reads its input only.
      stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data() + fed));
      stream.avail_in = static_cast<uInt>(chunk);
      fed += chunk;
    }
    stream.next_out = scratch.data();
    stream.avail_out = static_cast<uInt>(scratch.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::uint64_t out = scratch.size() - stream.avail_out;
    produced += out;
    reach.inflate_left -= std::min(reach.inflate_left, out);
    // The end of the data, damaged data, or input used up without a byte more to give.
    ended = status != Z_OK;
  }
  inflateEnd(&stream);
  return produced >= wanted || (!ended && reach.inflate_left == 0);
}

// The data of a stream starting at `start`: /Length bytes when that direct number fits the file,
// else up to "endstream".
std::string_view stream_data(std::string_view text, std::size_t start,
                             const std::vector<RawEntry>& dict) {
  const RawEntry* length = find_entry(dict, "/Length");
  if (length != nullptr && length->is_int && length->int_value >= 0 &&
      static_cast<std::size_t>(length->int_value) <= text.size() - start)
    return text.substr(start, static_cast<std::size_t>(length->int_value));
  const std::size_t end = text.find("endstream", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The direct integer of `key`, 0 when absent or not one.
std::int64_t int_of(const std::vector<RawEntry>& dict, std::string_view key) {
  const RawEntry* entry = find_entry(dict, key);
  return entry != nullptr && entry->is_int ? entry->int_value : 0;
}

// The cross-reference stream object at `at` ("N G obj << ... >> stream"): the library makes room
// for its own number, then for each range before reading the range's entries, and gives up at the
// first range the data runs out in. False when it gives up; `dict` gets the stream's dictionary.
bool read_xref_stream(std::string_view text, std::size_t at, std::vector<RawEntry>& dict,
                      Reach& reach) {
  RawLexer lexer(text, at);
  const RawToken num = lexer.next(true);
  const RawToken gen = lexer.next(true);
  if (num.kind != RawKind::Int || gen.kind != RawKind::Int ||
      lexer.next(true).kind != RawKind::Obj || lexer.next(true).kind != RawKind::OpenDict ||
      !lexer.parse_dictionary(&dict))
    return false;
  const RawToken keyword = lexer.next(true);
  if (keyword.kind != RawKind::Stream || num.value <= 0 || num.value > kMaxObjectNumber)
    return false;
  std::size_t start = keyword.end;
  if (start < text.size() && text[start] == '\r')
    ++start;
  if (start < text.size() && text[start] == '\n')
    ++start;
  const RawEntry* size = find_entry(dict, "/Size");
  const RawEntry* widths_entry = find_entry(dict, "/W");
  if (size == nullptr || widths_entry == nullptr)
    return false;
  const std::optional<std::vector<std::int32_t>> widths =
      int_array(text, widths_entry->value_start);
  std::uint64_t entry_bytes = 0;
  for (std::size_t idx = 0; widths && idx < std::min<std::size_t>(widths->size(), 3); ++idx)
    entry_bytes += static_cast<std::uint64_t>(std::max((*widths)[idx], 0));
  reach.take(num.value, 1);
  std::vector<std::int32_t> ranges = {0, size->is_int ? size->int_value : 0};
  if (const RawEntry* index = find_entry(dict, "/Index"); index != nullptr)
    ranges = int_array(text, index->value_start).value_or(std::vector<std::int32_t>{});
  const std::string_view data = stream_data(text, start, dict);
  const StreamCoding coding = entry_bytes == 0 ? StreamCoding::Unknown : coding_of(text, dict);
  std::uint64_t entries = 0;
  for (std::size_t idx = 0; idx + 1 < ranges.size(); idx += 2) {
    const std::int64_t first = ranges[idx];
    const std::int64_t count = ranges[idx + 1];
    // A range inside the allowance changes nothing here: only one past it needs the data read.
    Reach trial = reach;
    if (!trial.take(first, count))
      return false;
    if (trial.past() && entries > 0 &&
        !data_holds(data, coding, saturating_multiply(entries, entry_bytes), reach))
      return false;
    reach.highest = trial.highest;
    if (reach.past())
      return true;
    entries += static_cast<std::uint64_t>(count);
  }
  return true;
}

// --- Cross-reference tables ----------------------------------------------------------------

// The library's atoi: the value saturates at the long range and is then cut to an int.
std::int64_t line_int(std::string_view field) {
  std::size_t at = 0;
  while (at < field.size() && (field[at] == ' ' || (field[at] >= '\t' && field[at] <= '\r')))
    ++at;
  bool negative = false;
  if (at < field.size() && (field[at] == '-' || field[at] == '+'))
    negative = field[at++] == '-';
  std::uint64_t value = 0;
  constexpr std::uint64_t kLongMax = std::numeric_limits<std::int64_t>::max();
  for (; at < field.size() && is_digit(field[at]); ++at)
    value = std::min(kLongMax + 1, value * 10 + static_cast<std::uint64_t>(field[at] - '0'));
  if (value > kLongMax)
    value = negative ? kLongMax + 1 : kLongMax;
  const std::uint64_t as_long = negative ? 0 - value : value;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(as_long));
}

// A subsection of a table: its numbers, and where its entries start and end.
struct Subsection {
  std::int64_t first = 0;
  std::int64_t count = 0;
  std::size_t entries_end = 0;
};

// The next line break at or after a position, remembered over the run of bytes last scanned so
// that subsections packed into one long line do not scan it again each.
class LineBreaks {
 public:
  explicit LineBreaks(std::string_view text) : text_(text) {}

  std::size_t next(std::size_t at) {
    if (at >= from_ && at <= break_)
      return break_;
    std::size_t scan = at;
    while (scan < text_.size() && text_[scan] != '\n' && text_[scan] != '\r') {
      if (scan == from_) {
        scan = break_;
        break;
      }
      ++scan;
    }
    from_ = at;
    break_ = scan;
    return break_;
  }

 private:
  std::string_view text_;
  std::size_t from_ = std::string_view::npos;
  std::size_t break_ = 0;
};

// The subsection whose line starts at `at` (a digit), as the library reads it.
std::optional<Subsection> read_subsection(std::string_view text, std::size_t at,
                                          LineBreaks& breaks) {
  const std::size_t line_end = std::min(breaks.next(at), at + kMaxLineBytes);
  std::size_t after = line_end;
  if (after < text.size() && text[after] == '\r')
    ++after;
  if (after < text.size() && text[after] == '\n' && (after == line_end || text[line_end] == '\r'))
    ++after;
  std::string_view line = text.substr(at, line_end - at);
  line = line.substr(0, std::min(line.size(), line.find('\0')));
  const std::size_t first_space = line.find(' ');
  Subsection sub;
  sub.first = line_int(line.substr(0, first_space));
  std::size_t entries = after;
  if (first_space != std::string_view::npos) {
    const std::string_view rest = line.substr(first_space + 1);
    const std::size_t second_space = rest.find(' ');
    sub.count = line_int(rest.substr(0, second_space));
    // Entries on the subsection's own line: the library steps back to just before them.
    if (second_space != std::string_view::npos && second_space + 1 < rest.size()) {
      const std::size_t tail = rest.size() - second_space - 1;
      entries = after >= tail + 2 ? after - tail - 2 : 0;
    }
  }
  if (sub.count < 0)
    return std::nullopt;
  if (sub.count == 0) {
    sub.entries_end = entries;
    return sub;
  }
  // Entries are 20 bytes, or 19 when the first one shows so.
  if (text.size() - std::min(text.size(), entries) < 19)
    return std::nullopt;
  const std::uint64_t entry_bytes =
      entries + 20 <= text.size() && static_cast<unsigned char>(text[entries + 19]) > ' ' ? 19 : 20;
  const std::uint64_t end = entries + static_cast<std::uint64_t>(sub.count) * entry_bytes;
  if (end > text.size())
    return std::nullopt;
  sub.entries_end = static_cast<std::size_t>(end);
  return sub;
}

// The table whose "xref" starts at `at`. The library first checks the whole table through its
// trailer (each subsection's entries there, then "trailer" and a dictionary whose /Size is in
// bounds) and only then makes room for each subsection in turn. False when it gives up.
bool read_xref_table(std::string_view text, std::size_t at, std::vector<RawEntry>& trailer,
                     Reach& reach) {
  if (text.substr(at, 4) != "xref")
    return false;
  at += 4;
  while (at < text.size() && is_raw_space(text[at]))
    ++at;
  std::vector<Subsection> subsections;
  LineBreaks breaks(text);
  while (at < text.size() && is_digit(text[at])) {
    const std::optional<Subsection> sub = read_subsection(text, at, breaks);
    if (!sub || sub->entries_end <= at)
      return false;
    subsections.push_back(*sub);
    at = sub->entries_end;
  }
  RawLexer lexer(text, at);
  const RawToken keyword = lexer.next(true);
  if (keyword.kind != RawKind::Keyword ||
      text.substr(keyword.start, keyword.end - keyword.start) != "trailer" ||
      lexer.next(true).kind != RawKind::OpenDict || !lexer.parse_dictionary(&trailer))
    return false;
  const std::int64_t size = int_of(trailer, "/Size");
  if (size < 0 || size > kMaxObjectNumber + 1)
    return false;
  for (const Subsection& sub : subsections) {
    if (!reach.take(sub.first, sub.count))
      return false;
    if (reach.past())
      return true;
  }
  return true;
}

// --- The chain of sections from "startxref" ------------------------------------------------

std::optional<std::int64_t> start_offset(std::string_view text) {
  const std::size_t from = text.size() > kStartXrefWindow ? text.size() - kStartXrefWindow : 0;
  const std::size_t found = text.rfind("startxref");
  if (found == std::string_view::npos || found < from)
    return std::nullopt;
  std::size_t at = found + 9;
  while (at < text.size() && is_raw_space(text[at]))
    ++at;
  std::int64_t offset = 0;
  for (; at < text.size() && is_digit(text[at]); ++at)
    offset = std::min<std::int64_t>(offset * 10 + (text[at] - '0'), std::int64_t{1} << 48);
  return offset;
}

// The section at `offset`, a table or a stream; false when the library gives up there.
bool read_section(std::string_view text, std::int64_t offset, std::vector<RawEntry>& trailer,
                  Reach& reach) {
  if (offset < 0)
    return false;
  std::size_t at = std::min(text.size(), static_cast<std::size_t>(offset));
  while (at < text.size() && is_raw_space(text[at]))
    ++at;
  if (at < text.size() && text[at] == 'x')
    return read_xref_table(text, at, trailer, reach);
  if (at < text.size() && is_digit(text[at]))
    return read_xref_stream(text, at, trailer, reach);
  return false;
}

// Every section the library reads from "startxref": each one, the stream its /XRefStm names, and
// the one its /Prev names, until an offset of 0, one seen before, or a section it gives up.
void read_chain(std::string_view text, Reach& reach) {
  const std::optional<std::int64_t> start = start_offset(text);
  if (!start)
    return;
  std::vector<std::int64_t> seen;
  std::vector<RawEntry> trailer;
  std::vector<RawEntry> ignored;
  for (std::int64_t offset = *start; offset != 0 && !reach.past() && seen.size() < kMaxSections;) {
    if (std::find(seen.begin(), seen.end(), offset) != seen.end())
      return;
    seen.push_back(offset);
    trailer.clear();
    if (!read_section(text, offset, trailer, reach) || reach.past())
      return;
    if (const std::int64_t stream = int_of(trailer, "/XRefStm"); stream != 0) {
      ignored.clear();
      if (!read_section(text, stream, ignored, reach))
        return;
    }
    offset = int_of(trailer, "/Prev");
  }
}

// --- The repair's scan ---------------------------------------------------------------------

// Where the repair starts reading: past "%PDF-x.y" when it stands in the first kilobyte, and the
// spaces and '%' after it.
std::size_t repair_start(std::string_view text) {
  const std::string_view head = text.substr(0, 1024);
  std::size_t at = 0;
  if (head.size() >= 4) {
    const std::size_t marker = head.substr(0, head.size() - 1).find("%PDF");
    if (marker != std::string_view::npos)
      at = std::min(text.size(), marker + 8);
  }
  while (at < text.size() && (text[at] == ' ' || text[at] == '%'))
    ++at;
  return at;
}

// Whether "endstream" is the next token at `at`.
bool endstream_at(std::string_view text, std::size_t at) {
  for (;;) {
    while (at < text.size() && is_raw_space(text[at]))
      ++at;
    if (at >= text.size() || text[at] != '%')
      break;
    while (at < text.size() && text[at] != '\n' && text[at] != '\r')
      ++at;
  }
  constexpr std::string_view kEnd = "endstream";
  const std::size_t after = at + kEnd.size();
  return text.substr(at, kEnd.size()) == kEnd &&
         (after >= text.size() || is_raw_space(text[after]) || is_raw_delimiter(text[after]));
}

// The object after "N G obj", read as the repair reads it: its dictionary parsed, tokens up to
// "stream", "endobj" or a number, stream data skipped by its /Length or to "endstream". Returns
// the token after it.
RawToken repair_object(RawLexer& lexer, std::vector<RawEntry>& dict) {
  const std::string_view text = lexer.text();
  dict.clear();
  RawToken token = lexer.next(true);
  if (token.kind == RawKind::OpenDict) {
    if (!lexer.parse_dictionary(&dict))
      dict.clear();  // the repair takes a broken dictionary as empty
    token = lexer.next(true);
  }
  while (token.kind != RawKind::Stream && token.kind != RawKind::EndObj &&
         token.kind != RawKind::Error && token.kind != RawKind::End && token.kind != RawKind::Int)
    token = lexer.next(true);
  if (token.kind != RawKind::Stream)
    return token;
  std::size_t start = token.end;
  if (start < text.size() && text[start++] == '\r' && start < text.size() && text[start] == '\n')
    ++start;
  const std::int64_t length = int_of(dict, "/Length");
  constexpr std::string_view kEnd = "endstream";
  if (length > 0 && static_cast<std::uint64_t>(length) <= text.size() - start &&
      endstream_at(text, start + static_cast<std::size_t>(length))) {
    lexer.seek(start + static_cast<std::size_t>(length));
    lexer.next(true);
  } else {
    const std::size_t end = text.find(kEnd, start);
    lexer.seek(end == std::string_view::npos ? text.size() : end + kEnd.size());
  }
  token = lexer.next(true);
  return token.kind == RawKind::EndObj ? lexer.next(true) : token;
}

// The highest number the library's repair finds: every "N G obj" it reads between objects,
// where strings are not read as strings, with N from 1 to the most it takes.
void read_as_repair(std::string_view text, Reach& reach) {
  RawLexer lexer(text, repair_start(text));
  std::vector<RawEntry> dict;
  std::int32_t num = 0;
  std::int32_t gen = 0;
  RawToken token = lexer.next(false);
  while (token.kind != RawKind::End && !reach.past()) {
    switch (token.kind) {
      case RawKind::Int:
        num = token.value < 0 ? 0 : gen;
        gen = token.value < 0 ? 0 : token.value;
        break;
      case RawKind::Obj:
        token = repair_object(lexer, dict);
        if (num > 0 && num <= kMaxObjectNumber)
          reach.highest = std::max(reach.highest, static_cast<std::uint64_t>(num));
        continue;
      case RawKind::OpenDict: lexer.parse_dictionary(); break;
      default:
        num = 0;
        gen = 0;
        break;
    }
    token = lexer.next(false);
  }
}

// --- Numbers written in the file ------------------------------------------------------------

// Whether the digits of `run` (a whole run of digits in the file) or any of its tails may read
// as a number past `allowed`: a token can start inside a run only where a reading resumes, and
// then reads the run's tail. Up to 9 digits past the leading zeros, no tail reads more than the
// whole; more digits may wrap to any number.
bool run_may_pass(std::string_view run, std::uint64_t allowed) {
  std::size_t first = 0;
  while (first < run.size() && run[first] == '0')
    ++first;
  constexpr std::size_t kDigitsWithoutWrap = 9;
  if (run.size() - first > kDigitsWithoutWrap)
    return true;
  std::uint64_t value = 0;
  for (std::size_t at = first; at < run.size(); ++at)
    value = value * 10 + static_cast<std::uint64_t>(run[at] - '0');
  return value > allowed;
}

// Whether the number ending at `end` may be taken for an object: the scan takes a number that the
// next number follows and then "obj", with only dictionaries between them (besides spaces). A
// comment between them is not read through here: where one stands, the number may be taken.
bool may_precede_obj(std::string_view text, std::size_t end) {
  std::size_t at = end;
  const auto skip_spaces = [&] {
    while (at < text.size() && is_raw_space(text[at]))
      ++at;
  };
  skip_spaces();
  if (at >= text.size())
    return false;
  const char next = text[at];
  if (next == '%' || next == '<')
    return true;
  if (!is_digit(next) && next != '+' && next != '-')
    return false;
  while (at < text.size() && !is_raw_space(text[at]) && !is_raw_delimiter(text[at]))
    ++at;
  skip_spaces();
  if (at < text.size() && (text[at] == '%' || text[at] == '<'))
    return true;
  constexpr std::string_view kObj = "obj";
  const std::size_t after = at + kObj.size();
  return text.substr(at, kObj.size()) == kObj &&
         (after >= text.size() || is_raw_space(text[after]) || is_raw_delimiter(text[after]));
}

// Whether the run of digits [first, end) may be read as a number past `allowed` and taken for an
// object. A number ends its token, so the run is followed by a space, a delimiter or the end of
// the file (and then by what may_precede_obj() looks for). It starts the token where the repair's
// scan resumes reading (its start, `resume`, or past an "endstream" it skips to), after a space
// or a delimiter (not after the "/" of a name or the "%" of a comment), or a sign: a negative
// number stays negative unless its digits wrap. After any other character the run is read as part
// of a token that is no number.
bool number_may_pass(std::string_view text, std::size_t first, std::size_t end,
                     std::size_t resume, std::uint64_t allowed) {
  const std::string_view run = text.substr(first, end - first);
  // Read against the lower of the two bounds below first: most long runs (offsets of
  // cross-reference entries, dates) stay within it, whatever stands around them.
  const std::uint64_t lower_bound =
      std::min<std::uint64_t>(allowed, std::numeric_limits<std::uint32_t>::max());
  if (!run_may_pass(run, lower_bound))
    return false;
  if (end < text.size() && !is_raw_space(text[end]) && !is_raw_delimiter(text[end]))
    return false;
  if (!may_precede_obj(text, end))
    return false;
  constexpr std::string_view kEnd = "endstream";
  if (first == 0 || (resume >= first && resume < end) ||
      (first >= kEnd.size() && text.substr(first - kEnd.size(), kEnd.size()) == kEnd))
    return run_may_pass(run, allowed);
  const char before = text[first - 1];
  if (before == '/' || before == '%')
    return false;
  if (before == '-')
    return run_may_pass(run, std::numeric_limits<std::uint32_t>::max());
  if (is_raw_space(before) || is_raw_delimiter(before) || before == '+')
    return run_may_pass(run, allowed);
  return false;
}

// The bytes of text[at, at + 64) that are digits, one bit each (bit 0 for text[at]), and which
// halves of them are all "[" (bit 0 for the first).
struct BlockBits {
  std::uint64_t digits = 0;
  unsigned bracket_halves = 0;
};

constexpr std::size_t kBlockHalf = 32;

BlockBits block_bits(const char* at) noexcept {
  BlockBits bits;
#if defined(__SSE2__)
  // A byte is a digit when, moved so that '0' lands on the lowest signed value, it lies below
  // the tenth value.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i below = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  const __m128i bracket = _mm_set1_epi8('[');
  __m128i brackets[4];
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    const __m128i digits = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), below);
    brackets[part] = _mm_cmpeq_epi8(bytes, bracket);
    bits.digits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(digits)))
                   << (16 * part);
  }
  bits.bracket_halves =
      (_mm_movemask_epi8(_mm_and_si128(brackets[0], brackets[1])) == 0xFFFF ? 1U : 0U) |
      (_mm_movemask_epi8(_mm_and_si128(brackets[2], brackets[3])) == 0xFFFF ? 2U : 0U);
#else
  int half_brackets[2] = {0, 0};
  for (int idx = 0; idx < 64; ++idx) {
    bits.digits |= static_cast<std::uint64_t>(is_digit(at[idx])) << idx;
    half_brackets[idx / 32] += at[idx] == '[' ? 1 : 0;
  }
  bits.bracket_halves = (half_brackets[0] == 32 ? 1U : 0U) | (half_brackets[1] == 32 ? 2U : 0U);
#endif
  return bits;
}

// The fewest digits of a number past the allowance: the allowance is at least kFreeObjectNumbers.
constexpr int kShortestRun = 7;
static_assert(kFreeObjectNumbers > 999999, "a run of 6 digits must stay within the allowance");

// A run of `length` "[", looked for in the same pass as the runs of digits; a length of 0 looks
// for none. A run that long holds one of the halves of a block whole, so only the runs through
// such a half are measured.
struct BracketWatch {
  std::size_t length = 0;
  bool found = false;
};
static_assert(kDeepArrayRun >= 2 * kBlockHalf - 1, "a run holds a whole half of a block");

// Whether the run of "[" through text[at, at + kBlockHalf) (all "[") is at least `length` long.
bool bracket_run_through(std::string_view text, std::size_t at, std::size_t length) noexcept {
  std::size_t first = at;
  while (first > 0 && text[first - 1] == '[')
    --first;
  std::size_t end = at + kBlockHalf;
  while (end < text.size() && end - first < length && text[end] == '[')
    ++end;
  return end - first >= length;
}

// Where the first run of at least kShortestRun digits starting at or after `from` reaches its
// kShortestRun-th digit; text.size() when there is none, or when the bracket run `watch` looks for
// is found first (then watch.found is set). 64 bytes are looked at a time. The byte before `from`
// is neither a digit nor a "[".
std::size_t next_long_run(std::string_view text, std::size_t from, BracketWatch& watch) noexcept {
  constexpr int shortest = kShortestRun;
  static_assert(shortest > 4 && shortest <= 8, "the doubling below covers runs of 5 to 8");
  constexpr std::size_t kBlock = 64;
  const bool watching = watch.length > 0 && !watch.found;
  std::size_t at = from;
  int carried = 0;  // digits just before `at`, up to `shortest`
  for (; at + kBlock <= text.size(); at += kBlock) {
    const BlockBits bits = block_bits(text.data() + at);
    if (watching && bits.bracket_halves != 0 &&
        (((bits.bracket_halves & 1U) != 0 && bracket_run_through(text, at, watch.length)) ||
         ((bits.bracket_halves & 2U) != 0 &&
          bracket_run_through(text, at + kBlockHalf, watch.length)))) {
      watch.found = true;
      return text.size();
    }
    if (bits.digits == 0) {
      carried = 0;
      continue;
    }
    // A run of the block's first digits joined to the digits carried from the block before.
    if (carried > 0 && carried + std::countr_one(bits.digits) >= shortest)
      return at + static_cast<std::size_t>(shortest - carried - 1);
    // Runs within the block: bit p of `whole` says bits p - shortest + 1 .. p are all digits
    // (doubling the span covered: 2, 4, then the shortest).
    const std::uint64_t pairs = bits.digits & (bits.digits << 1);
    const std::uint64_t fours = pairs & (pairs << 2);
    const std::uint64_t whole = fours & (fours << (shortest - 4));
    if (whole != 0)
      return at + static_cast<std::size_t>(std::countr_zero(whole));
    const int trailing = std::countl_one(bits.digits);
    carried = trailing == static_cast<int>(kBlock) ? std::min(carried + trailing, shortest)
                                                   : std::min(trailing, shortest);
  }
  // "[" just before `at`: a run that reaches the last bytes may start in the last block.
  std::size_t brackets_carried = 0;
  while (watching && brackets_carried < std::min(at, watch.length) &&
         text[at - 1 - brackets_carried] == '[')
    ++brackets_carried;
  for (; at < text.size(); ++at) {
    if (watching) {
      brackets_carried = text[at] == '[' ? brackets_carried + 1 : 0;
      if (brackets_carried >= watch.length) {
        watch.found = true;
        return text.size();
      }
    }
    carried = is_digit(text[at]) ? carried + 1 : 0;
    if (carried >= shortest)
      return at;
  }
  return text.size();
}

// Whether any run of digits in the file may read as a number past `allowed`: every number the
// repair's scan takes for an object is one. The allowance is at least kFreeObjectNumbers, so such
// a run holds at least kShortestRun digits; shorter runs are passed over a block of bytes at a
// time. While `watch` looks for a run of "[", the whole file is read, up to that run.
bool writes_number_past(std::string_view text, std::uint64_t allowed, BracketWatch& watch) {
  const std::size_t resume = repair_start(text);
  bool passes = false;
  std::size_t at = 0;
  while (true) {
    const std::size_t inside = next_long_run(text, at, watch);
    if (inside >= text.size())
      return passes;
    std::size_t first = inside;
    while (first > 0 && is_digit(text[first - 1]))
      --first;
    std::size_t end = inside + 1;
    while (end < text.size() && is_digit(text[end]))
      ++end;
    if (!passes && number_may_pass(text, first, end, resume, allowed)) {
      passes = true;
      if (watch.length == 0)
        return true;
    }
    at = end;  // not a digit, or the end of the file
  }
}

// object_number_past_allowance() once writes_number_past() has answered.
std::optional<std::uint64_t> past_allowance(std::span<const std::byte> bytes, std::uint64_t allowed,
                                            bool writes_past) {
  std::uint64_t highest = 0;
  if (writes_past) {
    highest = highest_object_number(bytes);
  } else {
    // The repair's scan cannot pass the allowance; the chain may still, by its ranges.
    Reach reach;
    reach.allowed = allowed;
    read_chain(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), reach);
    highest = reach.highest;
  }
  return highest > allowed ? std::optional<std::uint64_t>(highest) : std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> object_number_past_allowance(std::span<const std::byte> bytes) {
  const std::uint64_t allowed = allowed_object_number(bytes.size());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  BracketWatch no_watch;
  return past_allowance(bytes, allowed, writes_number_past(text, allowed, no_watch));
}

BytesBeforeOpening read_before_opening(std::span<const std::byte> bytes) {
  const std::uint64_t allowed = allowed_object_number(bytes.size());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  BracketWatch watch;
  watch.length = kDeepArrayRun;
  const bool writes_past = writes_number_past(text, allowed, watch);
  BytesBeforeOpening read;
  read.bracket_run = watch.found;
  if (!watch.found && allowed < static_cast<std::uint64_t>(kMaxObjectNumber))
    read.past_allowance = past_allowance(bytes, allowed, writes_past);
  return read;
}

std::uint64_t allowed_object_number(std::size_t size_bytes) {
  return std::max(kFreeObjectNumbers,
                  static_cast<std::uint64_t>(size_bytes) / kBytesPerObjectNumber);
}

std::uint64_t highest_object_number(std::span<const std::byte> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Reach reach;
  reach.allowed = allowed_object_number(bytes.size());
  read_chain(text, reach);
  const std::uint64_t from_chain = reach.highest;
  reach.highest = 0;
  read_as_repair(text, reach);
  return std::max(from_chain, reach.highest);
}

}  // namespace kivo::formats::pdf::engine
