/*
 * Tests the media handling of the body walk by running small DOCX body fragments through it and
 * comparing the described primitives and the warning texts. media_inputs supplies one PNG in the
 * media map and three hyperlink relationships, two external and one internal. drawing and picture
 * build w:drawing markup with a chosen docPr, an optional click link and a blip id. The table test
 * covers alternative text, links, missing media, flow positions, OLE objects, VML,
 * mc:AlternateContent, table cells, headers, text boxes and note references. ImagePrimitiveFields
 * checks an image primitive's fields and the PictureSource handed back to the caller.
 */
#include "formats/docx/body/media.hpp"

#include <gtest/gtest.h>

#include "formats/docx/body/walk_test_support.hpp"

namespace kivo::formats::docx::body {
namespace {

using testing::describe_all;
using testing::para;
using testing::WalkInputs;
using testing::warning_texts;

WalkInputs media_inputs(StoryKind story = StoryKind::Body) {
  WalkInputs inputs;
  inputs.story = story;
  // rIdImg is the only media entry, so any other blip id, such as rIdExternal, exercises the
  // MissingMedia path.
  inputs.media["rIdImg"] = types::MediaPayload{"word/media/image1.png", model::ImageFormat::Png};
  const types::RelType link = types::RelType::from_uri("http://x/hyperlink");
  // The last field is the external flag. rIdA and rIdB are external and become links, while rIdIn
  // is internal and only produces the not-surfaced warning.
  inputs.relationships["rIdA"] = types::Relationship{link, "https://a.example/", true};
  inputs.relationships["rIdB"] = types::Relationship{link, "https://b.example/", true};
  inputs.relationships["rIdIn"] = types::Relationship{link, "#here", false};
  return inputs;
}

// A w:drawing with a wp:docPr (attributes as given, optional a:hlinkClick), a second wp:docPr and
// an a:blip naming `embed`.
std::string drawing(std::string_view doc_pr_attributes, std::string_view click = {},
                    std::string_view embed = "rIdImg") {
  // The a:hlinkClick sits inside the first docPr. The second docPr's "second" only shows up when
  // the first gives no usable description or title.
  return model::str_cat(
      "<w:drawing><wp:inline><wp:docPr id=\"1\" ", doc_pr_attributes, ">",
      click.empty() ? "" : model::str_cat("<a:hlinkClick r:id=\"", click, "\"/>"),
      "</wp:docPr><wp:docPr descr=\"second\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
      "<a:blip r:embed=\"",
      embed, "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>");
}

// The drawing inside a run.
std::string picture(std::string_view doc_pr_attributes, std::string_view click = {},
                    std::string_view embed = "rIdImg") {
  // Wrapping the drawing in a run places the picture inside the paragraph, so it waits in the
  // paragraph's pending media.
  return model::str_cat("<w:r>", drawing(doc_pr_attributes, click, embed), "</w:r>");
}

// One walk: the fragment, the story it is walked as, and the expected primitive descriptions and
// warning texts, both in order.
struct MediaCase {
  const char* name;
  StoryKind story;
  std::string xml;  // inside <w:body>
  std::vector<std::string> primitives;
  std::vector<std::string> warnings;
};

TEST(DocxMedia, PicturesAndEmbeddedObjects) {
  // The OLE object carries no drawing, so its placeholder takes the fixed alt text and a height of
  // 0.05.
  const std::string ole =
      "<w:r><w:object><o:OLEObject ProgID=\"Excel\" r:id=\"rIdOle\"/></w:object></w:r>";
  // The y values trace the flow. A text paragraph moves the next item 0.02 down and each image
  // 0.1, so "above" 0.00 is followed by images at 0.02 and 0.12, then "caption" at 0.22 and
  // "below" at 0.24. The OLE placeholder at 0.00 puts "after" at 0.07. A paragraph whose pictures
  // were all dropped still moves "text" to 0.02. In the header case "boxed" comes first because
  // its text-box paragraph ends before the outer paragraph hands over "logo".
  const MediaCase cases[] = {
      {"description wins over the title",
       StoryKind::Body,
       "<w:p>" + picture("descr=\" Sales chart \" title=\"Chart 1\"") + "</w:p>",
       {"p0 y0.00 img[Sales chart] Para"},
       {}},
      {"a blank description falls back to the title",
       StoryKind::Body,
       "<w:p>" + picture("descr=\"   \" title=\"Chart 1\"") + "</w:p>",
       {"p0 y0.00 img[Chart 1] Para"},
       {}},
      {"no alternative text: the second docPr fills it",
       StoryKind::Body,
       "<w:p>" + picture("name=\"Picture 1\"") + "</w:p>",
       {"p0 y0.00 img[second] Para"},
       {}},
      {"a picture inside a hyperlink carries its link",
       StoryKind::Body,
       "<w:p><w:hyperlink r:id=\"rIdA\">" + picture("descr=\"d\"") + "</w:hyperlink></w:p>",
       {"p0 y0.00 img[d] Link(https://a.example/) Para"},
       {}},
      {"a click link replaces the inherited one",
       StoryKind::Body,
       "<w:p><w:hyperlink r:id=\"rIdA\">" + picture("descr=\"d\"", "rIdB") + "</w:hyperlink></w:p>",
       {"p0 y0.00 img[d] Link(https://b.example/) Para"},
       {}},
      {"an unknown click link keeps the inherited one and warns",
       StoryKind::Body,
       "<w:p><w:hyperlink r:id=\"rIdA\">" + picture("descr=\"d\"", "rIdX") + "</w:hyperlink></w:p>",
       {"p0 y0.00 img[d] Link(https://a.example/) Para"},
       {"[p0] UnresolvedRelationship: DOCX body flow on page 0 references drawing hyperlink "
        "relationship 'rIdX' which was not found in document relationships"}},
      {"an internal click link warns",
       StoryKind::Body,
       "<w:p>" + picture("descr=\"d\"", "rIdIn") + "</w:p>",
       {"p0 y0.00 img[d] Para"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 references internal drawing hyperlink "
        "relationship 'rIdIn' which is not surfaced as a link hint"}},
      {"a picture outside the media map warns each time and emits nothing",
       StoryKind::Body,
       "<w:p>" + picture("descr=\"d\"", {}, "rIdExternal") +
           picture("descr=\"d\"", {}, "rIdExternal") + "</w:p>" + para("text"),
       {"p0 y0.02 'text' Para"},
       {"[p0] MissingMedia: DOCX body flow on page 0 references image relationship 'rIdExternal' "
        "which was not found in media",
        "[p0] MissingMedia: DOCX body flow on page 0 references image relationship 'rIdExternal' "
        "which was not found in media",
        "[p0] MissingMedia: DOCX body flow on page 0 contains 2 missing media references; some "
        "image targets could not be loaded"}},
      {"two pictures then the paragraph's text below them",
       StoryKind::Body,
       para("above") + "<w:p>" + picture("descr=\"one\"") + picture("descr=\"two\"") +
           "<w:r><w:t>caption</w:t></w:r></w:p>" + para("below"),
       {"p0 y0.00 'above' Para", "p0 y0.02 img[one] Para", "p0 y0.12 img[two] Para",
        "p0 y0.22 'caption' Para", "p0 y0.24 'below' Para"},
       {}},
      {"an OLE object outside any drawing",
       StoryKind::Body,
       "<w:p>" + ole + "</w:p>" + para("after"),
       {"p0 y0.00 img[[Embedded OLE Object]] Para", "p0 y0.07 'after' Para"},
       {"[p0] UnsupportedElement: DOCX body flow on page 0 contains an embedded OLE object; "
        "emitted "
        "a placeholder primitive"}},
      {"a VML picture is read",
       StoryKind::Body,
       "<w:p><w:r><w:pict><v:shape><v:imagedata r:id=\"rIdImg\" o:title=\"\"/></v:shape></w:pict>"
       "</w:r></w:p>",
       {"p0 y0.00 img[-] Para"},
       {}},
      {"a blip written with children is read",
       StoryKind::Body,
       "<w:p><w:r><w:drawing><a:blip r:embed=\"rIdImg\" cstate=\"print\"><a:extLst/></a:blip>"
       "</w:drawing></w:r></w:p>",
       {"p0 y0.00 img[-] Para"},
       {}},
      {"a picture in both branches of mc:AlternateContent is read once",
       StoryKind::Body,
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing("descr=\"d\"") +
           "</mc:Choice><mc:Fallback><w:pict><v:shape><v:imagedata r:id=\"rIdImg\"/></v:shape>"
           "</w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>",
       {"p0 y0.00 img[-] Para"},
       {}},
      {"a picture in a table cell outside any paragraph is buffered in the cell",
       StoryKind::Body,
       "<w:tbl><w:tr><w:tc><w:tcPr/>" + drawing("descr=\"cell\"") + "</w:tc></w:tr></w:tbl>",
       {"p0 y0.00 img[cell] InTd(0,0,d=0) Td(0,0,1x1)"},
       {}},
      {"header pictures are page headers, also in a text box",
       StoryKind::Header,
       "<w:p>" + picture("descr=\"logo\"") + "<w:r><w:pict><v:textbox><w:txbxContent><w:p>" +
           picture("descr=\"boxed\"") + "</w:p></w:txbxContent></v:textbox></w:pict></w:r></w:p>",
       {"p0 y0.10 img[boxed] PgHdr Side Para", "p0 y0.00 img[logo] PgHdr Para"},
       {}},
      {"a lone picture takes the paragraph's footnote reference",
       StoryKind::Body,
       "<w:p>" + picture("descr=\"p\"") + "<w:r><w:footnoteReference w:id=\"4\"/></w:r></w:p>",
       {"p0 y0.00 img[p] Para Fn(4)"},
       {}},
      {"a picture beside text leaves the reference to the text",
       StoryKind::Body,
       "<w:p>" + picture("descr=\"p\"") +
           "<w:r><w:t>words</w:t><w:footnoteReference w:id=\"4\"/></w:r></w:p>",
       {"p0 y0.00 img[p] Para", "p0 y0.10 'words' Para Fn(4)"},
       {"[p0] PartialExtraction: DOCX body flow on page 0 paragraph mixes note/comment references "
        "with text or multiple media; media-level reference attachment is ambiguous"}},
      {"note media without a note id",
       StoryKind::Footnotes,
       "<w:p>" + picture("descr=\"n\"") + "</w:p>",
       {"p0 y0.00 img[n] Para"},
       {"[p0] PartialExtraction: DOCX footnote story unknown emitted media inside a "
        "footnote/endnote without a story id"}},
  };
  // Each case walks a fresh set of inputs for its own story, and the case name labels any failure.
  for (const MediaCase& c : cases) {
    const testing::WalkOutput out = testing::walk_body(c.xml, media_inputs(c.story));
    EXPECT_EQ(describe_all(out.primitives), c.primitives) << c.name;
    EXPECT_EQ(warning_texts(out.warnings), c.warnings) << c.name;
  }
}

// Goes through parse_body_xml directly so that the PictureSource list can be passed in, and then
// inspects the raw primitive fields.
TEST(DocxMedia, ImagePrimitiveFields) {
  // The picture's bytes are not read by the walk; where the picture lies is told to the caller.
  const std::string xml = testing::document_xml("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p>" +
                                                picture("descr=\"d\"") + "</w:p>");
  // The text paragraph "a" comes first, so the picture is primitives[1], and its emission order
  // must match the recorded source.
  const WalkInputs inputs = media_inputs();
  model::Chunked<model::Primitive> emitted;
  std::vector<model::Warning> warnings;
  std::vector<types::PictureSource> pictures;
  uint64_t emission_counter = 0;
  uint32_t page = 0;
  float y = 0.0f;
  parse_body_xml(std::as_bytes(std::span(xml)), inputs.styles, inputs.numbering,
                 inputs.relationships, inputs.media, emitted, emission_counter, page, y, warnings,
                 StoryKind::Body, &pictures);
  const std::vector<model::Primitive> primitives = std::move(emitted).take();
  ASSERT_EQ(primitives.size(), 2u);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].emission_order, primitives[1].emission_order);
  EXPECT_EQ(pictures[0].path, "word/media/image1.png");
  EXPECT_EQ(pictures[0].relationship_id, "rIdImg");

  const testing::WalkOutput out =
      testing::walk_body("<w:p>" + picture("descr=\"d\"") + "</w:p>", media_inputs());
  ASSERT_EQ(out.primitives.size(), 1u);
  const model::Primitive& primitive = out.primitives[0];
  const auto* image = primitive.kind.get_if<model::PrimitiveKind::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format, model::ImageFormat::Png);
  // The walk records only the path in the PictureSource; the primitive's data stays empty.
  EXPECT_TRUE(image->data.empty());
  EXPECT_FLOAT_EQ(primitive.bbox.x, 0.1f);
  EXPECT_FLOAT_EQ(primitive.bbox.width, 0.8f);
  EXPECT_FLOAT_EQ(primitive.bbox.height, 0.1f);
  // The image's 0.1 plus 0.02 for its paragraph, as in the flow cases above.
  EXPECT_NEAR(out.y, 0.12f, 1e-6);
}

}  // namespace
}  // namespace kivo::formats::docx::body
