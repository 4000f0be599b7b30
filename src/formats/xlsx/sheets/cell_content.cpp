/*
 * Accumulates one cell's <v> text and inline-string text from tokenizer events. Counters for <is>,
 * <t> and <rPh> depth decide where text goes: only <t> runs inside <is> and outside phonetic runs
 * reach inline_text. feed is called once per event after the cell's start tag, until it returns
 * End or Broken.
 */
#include "formats/xlsx/sheets/cell_content.hpp"

#include "formats/xml_utils.hpp"

namespace kivo::formats::xlsx::sheets {

CellContent::Step CellContent::feed(const xml::Event& event) {
  using xml::EventKind;
  switch (event.kind) {
    case EventKind::Error:
    // The cell's end tag can no longer arrive, so an error or the end of input stops the read as
    // Broken.
    case EventKind::Eof: return Step::Broken;
    case EventKind::Start: {
      // Names are matched by local name, so prefixed tags such as x:v count too. Only Start events
      // reach this branch; a self-closing element arrives as Empty and falls to the default
      // branch.
      const std::string_view local = xml_utils::local_name(event.name);
      if (local == "f") {
        has_formula = true;
      } else if (local == "v") {
        has_value = in_value_ = true;
      } else if (local == "is") {
        ++inline_depth_;
        has_inline = true;
      } else if (local == "t" && inline_depth_ > 0) {
        ++run_depth_;
      } else if (local == "rPh" && inline_depth_ > 0) {
        ++phonetic_depth_;
      }
      return Step::More;
    }
    case EventKind::End: {
      const std::string_view local = xml_utils::local_name(event.name);
      if (local == "v") {
        in_value_ = false;
      } else if (local == "is" && inline_depth_ > 0) {
        --inline_depth_;
      } else if (local == "t" && run_depth_ > 0) {
        --run_depth_;
      } else if (local == "rPh" && phonetic_depth_ > 0) {
        --phonetic_depth_;
      } else if (local == "c") {
        return Step::End;
      }
      return Step::More;
    }
    case EventKind::Text:
      // Text inside <v> goes to value. Run text goes to inline_text only while no <rPh> is open,
      // so phonetic readings, which hold their own <t> elements, are left out.
      if (in_value_)
        xml_utils::append_utf8_lossy(event.text, value);
      else if (run_depth_ > 0 && phonetic_depth_ == 0)
        xml_utils::append_utf8_lossy(event.text, inline_text);
      return Step::More;
    case EventKind::Ref:
      // References arrive as separate events and are resolved into the same buffer the surrounding
      // text goes to, keeping their order.
      if (in_value_)
        xml_utils::append_reference(event.name, value);
      else if (run_depth_ > 0 && phonetic_depth_ == 0)
        xml_utils::append_reference(event.name, inline_text);
      return Step::More;
    default: return Step::More;
  }
}

}  // namespace kivo::formats::xlsx::sheets
