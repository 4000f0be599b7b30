#include "formats/pdf/engine/content_reader.hpp"

#include <gtest/gtest.h>

#include "formats/pdf/engine/test_support.hpp"

namespace kivo::formats::pdf::engine {
namespace {

std::span<const std::byte> bytes_of(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

std::string ops_of(const std::vector<Operation>& ops) {
  std::string out;
  for (const Operation& op : ops)
    out += op.op + "(" + std::to_string(op.operands.size()) + ") ";
  return out;
}

TEST(PdfEngineContentReader, OperatorsAndOperands) {
  struct Case {
    const char* name;
    std::string_view content;
    const char* want;
  };
  const Case cases[] = {
      {"path", "q 1 0 0 1 10 20 cm 0 0 m 10 0 l S Q", "q(0) cm(6) m(2) l(2) S(0) Q(0) "},
      {"marked content", "/P <</MCID 3 /ActualText (a\\)b)>> BDC EMC /Artifact BMC EMC",
       "BDC(2) EMC(0) BMC(1) EMC(0) "},
      {"named properties", "/Span /MC0 BDC EMC", "BDC(2) EMC(0) "},
      {"text array", "BT [(A) -120 (B)] TJ ET", "BT(0) TJ(1) ET(0) "},
      {"comments and hex", "% comment\n<48 65 6c> Tj", "Tj(1) "},
      {"inline image by EI", "BI /W 2 /H 1 /CS /G /BPC 8 ID \x01\x02 EI Q", "BI(2) Q(0) "},
      {"inline image with EI inside data", "BI /W 4 /H 1 /BPC 8 /CS /G /L 4 ID EI\x45I EI Do",
       "BI(2) Do(0) "},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    Outcome<std::vector<Operation>> ops = parse_content(bytes_of(c.content));
    ASSERT_TRUE(ops.ok()) << c.name << ": " << ops.error().message;
    EXPECT_EQ(ops_of(*ops), c.want) << c.name;
  }
}

TEST(PdfEngineContentReader, OperandValues) {
  Outcome<std::vector<Operation>> ops = parse_content(bytes_of(
      "/Span <</MCID 7 /Lang (fr) /Alt <FEFF0041>>> BDC -.5 +3 --2 /A#20B 1.5 null true x"));
  ASSERT_TRUE(ops.ok()) << ops.error().message;
  ASSERT_EQ(ops->size(), 2U);
  const Operation& bdc = (*ops)[0];
  EXPECT_EQ(bdc.operands[0].text(), "Span");
  const Object& props = bdc.operands[1];
  ASSERT_TRUE(props.is_dict());
  EXPECT_EQ(props.get("MCID")->as_int(), 7);
  EXPECT_EQ(props.get("Lang")->text(), "fr");
  EXPECT_EQ(props.get("Alt")->text(), std::string("\xFE\xFF\x00"
                                                  "A",
                                                  4));
  const Operation& x = (*ops)[1];
  ASSERT_EQ(x.operands.size(), 7U);
  EXPECT_DOUBLE_EQ(*x.operands[0].as_number(), -0.5);
  EXPECT_EQ(x.operands[1].as_int(), 3);
  EXPECT_EQ(x.operands[2].as_int(), 2);  // "--2": signs cancel, as lenient readers do
  EXPECT_EQ(x.operands[3].text(), "A B");
  EXPECT_TRUE(x.operands[4].is_real());
  EXPECT_TRUE(x.operands[5].is_null());
  EXPECT_TRUE(x.operands[6].as_bool());
}

TEST(PdfEngineContentReader, InlineImageDataIsKept) {
  constexpr std::string_view content("BI /W 2 /H 1 /CS /G /BPC 8 ID \xFF\x00 EI", 35);
  Outcome<std::vector<Operation>> ops = parse_content(bytes_of(content));
  ASSERT_TRUE(ops.ok());
  ASSERT_EQ(ops->size(), 1U);
  EXPECT_EQ((*ops)[0].operands[0].get("W")->as_int(), 2);
  EXPECT_EQ((*ops)[0].operands[1].text(), std::string("\xFF\x00", 2));
}

TEST(PdfEngineContentReader, MalformedContentFails) {
  const char* cases[] = {
      "(unterminated Tj",         "[1 2 3 TJ", "<</MCID 1 BDC",
      "BI /W 1 /H 1 ID \x01\x02", "1 2 ] re",  "<4142",
  };
  for (const char* content : cases) {
    EXPECT_FALSE(parse_content(bytes_of(content)).ok()) << content;
  }
  std::string deep(200, '[');
  EXPECT_FALSE(parse_content(bytes_of(deep)).ok());
}

TEST(PdfEngineContentReader, ReaderGivesOneOperationAtATimeAcrossStreams) {
  // A page's streams may split between an operator and its operands; an error ends the reading.
  const std::string first = "q 1 0 0 1 10 20";
  const std::string second = " cm (broken";
  OperationReader reader(bytes_of(first));
  Outcome<std::optional<Operation>> q = reader.next();
  ASSERT_TRUE(q.ok() && *q);
  EXPECT_EQ((*q)->op, "q");
  Outcome<std::optional<Operation>> end = reader.next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(*end);
  reader.continue_with(bytes_of(second));
  Outcome<std::optional<Operation>> cm = reader.next();
  ASSERT_TRUE(cm.ok() && *cm);
  EXPECT_EQ((*cm)->op, "cm");
  EXPECT_EQ((*cm)->operands.size(), 6U);
  Outcome<std::optional<Operation>> broken = reader.next();
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message, "unterminated string at byte 4");
  Outcome<std::optional<Operation>> after = reader.next();
  ASSERT_TRUE(after.ok());
  EXPECT_FALSE(*after);
}

TEST(PdfEngineContentReader, MatrixArithmetic) {
  const Matrix scale{2, 0, 0, 2, 0, 0};
  const Matrix shift{1, 0, 0, 1, 10, 20};
  double x = 1.0;
  double y = 1.0;
  scale.then(shift).apply(x, y);  // scale first, then shift
  EXPECT_DOUBLE_EQ(x, 12.0);
  EXPECT_DOUBLE_EQ(y, 22.0);
  const std::vector<Object> numbers = {Object::integer(1), Object::integer(0), Object::integer(0),
                                       Object::integer(1), Object::real(5.5),  Object::integer(6)};
  EXPECT_EQ(matrix_from(numbers), (Matrix{1, 0, 0, 1, 5.5, 6}));
  EXPECT_FALSE(matrix_from(std::span(numbers).first(5)).has_value());
}

TEST(PdfEngineContentReader, FormGuardStopsCyclesAndDepth) {
  FormGuard guard;
  EXPECT_TRUE(guard.enter(Ref{5, 0}));
  EXPECT_FALSE(guard.enter(Ref{5, 0}));
  guard.leave(Ref{5, 0});
  EXPECT_TRUE(guard.enter(Ref{5, 0}));
  for (std::uint32_t num = 10; num < 10 + FormGuard::kMaxDepth; ++num)
    guard.enter(Ref{num, 0});
  EXPECT_EQ(guard.depth(), FormGuard::kMaxDepth);
  EXPECT_FALSE(guard.enter(Ref{999, 0}));
}

TEST(PdfEngineContentReader, PageContentAndNamedResources) {
  Outcome<Document> doc = testing::open_fixture("tagged.pdf");
  ASSERT_TRUE(doc.ok());
  // Page 1 has a /Contents array of a plain and a Flate stream.
  Outcome<std::vector<std::byte>> content = doc->page_content(0);
  ASSERT_TRUE(content.ok()) << content.error().message;
  Outcome<std::vector<Operation>> ops = parse_content(*content);
  ASSERT_TRUE(ops.ok()) << ops.error().message;
  std::size_t bdc = 0;
  for (const Operation& op : *ops)
    bdc += op.op == "BDC" ? 1 : 0;
  EXPECT_EQ(bdc, 6U);
  // The same content as its streams, to be read one at a time.
  Outcome<std::vector<Ref>> streams = doc->page_content_streams(0);
  ASSERT_TRUE(streams.ok()) << streams.error().message;
  ASSERT_EQ(streams->size(), 2U);
  std::vector<std::byte> joined;
  for (const Ref& ref : *streams) {
    Outcome<Document::StreamPrefix> data = doc->stream_prefix(ref, 0, content->size());
    ASSERT_TRUE(data.ok());
    EXPECT_FALSE(data->cut);
    if (!joined.empty())
      joined.push_back(std::byte{'\n'});
    joined.insert(joined.end(), data->data.begin(), data->data.end());
  }
  EXPECT_EQ(joined, *content);
  // A stream read no further than asked.
  Outcome<Document::StreamPrefix> first = doc->stream_prefix(streams->back(), 0, 10);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->cut);
  Outcome<std::vector<std::byte>> whole = doc->stream_data(streams->back());
  ASSERT_TRUE(whole.ok() && whole->size() > 10U);
  EXPECT_EQ(first->data, std::vector<std::byte>(whole->begin(), whole->begin() + 10));

  const Object& resources = doc->pages()[1].resources;  // inherited from the root /Pages node
  ASSERT_TRUE(resources.is_dict());
  std::optional<NamedResource> form =
      resolve_named_resource_entry(resources, "XObject", "Fm1", doc->loader());
  ASSERT_TRUE(form.has_value());
  EXPECT_TRUE(form->object.is_stream());
  EXPECT_EQ(form->ref, (Ref{8, 0}));
  std::optional<NamedResource> props =
      resolve_named_resource_entry(resources, "Properties", "Props1", doc->loader());
  ASSERT_TRUE(props.has_value());
  EXPECT_FALSE(props->ref.has_value());  // a direct dictionary
  EXPECT_EQ(props->object.get("MCID")->as_int(), 4);
  EXPECT_FALSE(
      resolve_named_resource_entry(resources, "XObject", "Missing", doc->loader()).has_value());
  EXPECT_FALSE(resolve_named_resource_entry(Object(), "XObject", "Fm1", doc->loader()).has_value());

  Outcome<std::vector<std::byte>> form_data = doc->stream_data(Ref{8, 0});
  ASSERT_TRUE(form_data.ok());
  Outcome<std::vector<Operation>> form_ops = parse_content(*form_data);
  ASSERT_TRUE(form_ops.ok());
  EXPECT_EQ(form_ops->front().op, "BDC");
}

}  // namespace
}  // namespace kivo::formats::pdf::engine
