// Writing the logical structure: the stories, sections, paragraphs,
// fragments and their components through their editors at each format
// version, the version gates against the exact XML each version writes, and
// a structure of every kind of content read, written and read back.
#include <gtest/gtest.h>

#include "StructureTestSupport.h"
#include "drux/text/structure/XPLStory.h"

#include <string>
#include <vector>

namespace {

using structuretest::StructureDocument;

// The major version sits above the low byte and the minor version in it, so 0x102 is 1.2. Versions
// therefore compare as plain integers, which the tests below rely on in conditions such as version
// >= kWriteV13.
constexpr int32_t kWriteV11 = 0x101;
constexpr int32_t kWriteV12 = 0x102;
constexpr int32_t kWriteV13 = 0x103;
// Used here as the version of the documents that hold all content in the round trips. The writes
// themselves ask for 1.1 to 1.3.
constexpr int32_t kWriteV14 = 0x104;

// The root's stories as a structure part of the version.
druxtest::WrittenXML WriteStories(CXPLStructureRoot& root, int32_t version)
{
    // The lambda's return value comes back as Code and the XML as Text, so a test can check a
    // refusal and the text of a successful write through the same result.
    return druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"StructureRoot", nullptr);
        for (CXPLStory* story : root.Stories) {
            auto* editor = static_cast<CXPLStoryEditor*>(story->GetEditor());
            if (editor == nullptr)
                return 1;
            // The editor writes the story's attributes and content but not its element: the caller
            // opens the tag before Write and closes it after. The name attribute can still be
            // added because nothing else is written in between.
            writer->StartElement(L"Story", nullptr);
            const int rc = editor->Write(writer, 16, version);
            // A refusal ends the write at once, with Story and StructureRoot still open. Text is
            // then a fragment that cannot be read back, so callers look at Code first.
            if (rc != 0)
                return rc;
            writer->EndElement(L"Story", nullptr);
        }
        writer->EndElement(L"StructureRoot", nullptr);
        return 0;
    });
}

// The default name has to stay "s", because the version table compares against a literal <Story
// Name="s"> around its expected sections.
std::string Story(const std::string& sections, const std::string& name = "s")
{
    return "<StructureRoot><Story Name=\"" + name + "\">" + sections + "</Story></StructureRoot>";
}

// The paragraph argument is pasted straight after the tag name, so it must begin with a space: "
// StyleID=\"4\"" gives <Paragraph StyleID="4">. Left empty, it gives a plain <Paragraph>.
std::string OneFragment(const std::string& components, const std::string& paragraph = "")
{
    return "<Section Name=\"a\"><Paragraph" + paragraph + "><Fragment PageID=\"1\">" + components +
           "</Fragment></Paragraph></Section>";
}

// The two ways a piece refers to page content. Version 1.1 can write only the block form, so a
// piece that must survive a 1.1 write needs kBlocks, and one with kObjects alone makes that write
// fail.
const std::string kObjects = "<ReferenceObjList><ReferenceObj RefIDList=\"[1 2]\"/></ReferenceObjList>";
const std::string kBlocks = "<ReferenceBlockList>[5]</ReferenceBlockList>";

TEST(StructureWrite, EachVersionWritesWhatItKnows)
{
    // One write of one input. Written is compared only when Code is 0, so a refused case leaves it
    // empty.
    struct Case {
        const char* Name;
        int32_t Version;
        std::string Read;     // a story's sections, read at version 1.3
        int Code;
        std::string Written;  // the story's written sections ("" with a code)
    };
    const std::string heading = OneFragment("<Piece Type=\"Heading\">" + kBlocks + "</Piece>");
    const std::string ruby = OneFragment("<Piece Type=\"Ruby\">" + kBlocks + "</Piece>");
    const std::string styled = OneFragment("<Marker Type=\"Space\" Value=\"1\"/>", " StyleID=\"4\"");
    const std::string custom = "<Section Name=\"c\" Type=\"Custom\" CustomType=\"Afterword\"/>";
    const std::string copyright = "<Section Name=\"c\" Type=\"CopyrightPage\"/>";
    const std::string objectsOnly = OneFragment("<Piece>" + kObjects + "</Piece>");
    // Mixes a wrapping, which 1.1 keeps, with an ascent and two child elements that it drops. One
    // input thus shows both a partial and a full AdvAttr.
    const std::string advanced =
        OneFragment("<Piece><AdvAttr Wrapping=\"Around\" Ascent=\"800\"><CombineLines LineCount=\"3\"/>"
                    "<HorizontalInVertical FitLine=\"true\"/></AdvAttr>" + kBlocks + "</Piece>");
    // The marker in front stays in the output when the annotation is dropped, which shows that the
    // fragment goes on being written and just this component is skipped.
    const std::string quote = OneFragment("<Marker Type=\"Tab\" Value=\"1\"/><QuoteAnnot><Annot><ReferenceObj RefIDList=\"[3]\"/>"
                                          "</Annot><Quote PageID=\"7\" RefIDList=\"[4 5]\" StyleID=\"2\"/></QuoteAnnot>");
    // The marker takes component 0, so the group is component 1, the index the checks after the
    // table use. It holds a single ruby, so removing ruby 0 there empties it.
    const std::string rubyGroup =
        OneFragment("<Marker Type=\"Tab\" Value=\"1\"/><RubyGroup Align=\"Right\" Position=\"After\"><Ruby><GuideText>"
                    "<ReferenceObj RefIDList=\"[2]\"/></GuideText><Base><ReferenceObj StyleID=\"6\" RefIDList=\"[1]\"/>"
                    "</Base></Ruby></RubyGroup>");
    // No CellSpacing is given here, yet the 1.3 case expects CellSpacing="0": the writer spells
    // out the default, so its output is not the input repeated.
    const std::string table = "<Section Name=\"t\"><Paragraph Name=\"p\"><Table ColCount=\"1\"/></Paragraph></Section>";
    // Head and tail enclose the components of a fragment in a paragraph without attributes. The
    // case that keeps a paragraph style has to spell out its own opening tags and shares only the
    // tail.
    const std::string fragmentHead = "<Section Name=\"a\"><Paragraph><Fragment PageID=\"1\">";
    const std::string fragmentTail = "</Fragment></Paragraph></Section>";
    const std::vector<Case> cases = {
        {"a heading in 1.1 writes no type", kWriteV11, heading, 0,
         fragmentHead + "<Piece><ReferenceBlockList>[5]</ReferenceBlockList></Piece>" + fragmentTail},
        {"a heading in 1.2", kWriteV12, heading, 0,
         fragmentHead + "<Piece Type=\"Heading\"><ReferenceBlockList>[5]</ReferenceBlockList></Piece>" + fragmentTail},
        {"a ruby piece in 1.1", kWriteV11, ruby, 0,
         fragmentHead + "<Piece Type=\"Ruby\"><ReferenceBlockList>[5]</ReferenceBlockList></Piece>" + fragmentTail},
        {"a paragraph style in 1.1", kWriteV11, styled, 0, fragmentHead + "<Marker Type=\"Space\" Value=\"1\"/>" + fragmentTail},
        {"a paragraph style in 1.2", kWriteV12, styled, 0,
         "<Section Name=\"a\"><Paragraph StyleID=\"4\"><Fragment PageID=\"1\"><Marker Type=\"Space\" Value=\"1\"/>" +
             fragmentTail},
        {"a custom section in 1.2 is a body", kWriteV12, custom, 0, "<Section Name=\"c\"/>"},
        {"a custom section in 1.3", kWriteV13, custom, 0,
         "<Section Name=\"c\" Type=\"Custom\" CustomType=\"Afterword\"/>"},
        {"a copyright page in 1.1 has no type", kWriteV11, copyright, 0, "<Section Name=\"c\"/>"},
        {"a copyright page in 1.2", kWriteV12, copyright, 0, "<Section Name=\"c\" Type=\"CopyrightPage\"/>"},
        {"objects only in 1.1 cannot be written", kWriteV11, objectsOnly, kXPLPieceWriteNoBlocks, ""},
        {"objects in 1.2", kWriteV12, objectsOnly, 0,
         fragmentHead + "<Piece><ReferenceObjList><ReferenceObj RefIDList=\"[1 2]\"/></ReferenceObjList></Piece>" +
             fragmentTail},
        {"layout attributes in 1.1: the wrapping only", kWriteV11, advanced, 0,
         fragmentHead + "<Piece><AdvAttr Wrapping=\"Around\"/><ReferenceBlockList>[5]</ReferenceBlockList></Piece>" +
             fragmentTail},
        {"layout attributes in 1.2", kWriteV12, advanced, 0,
         fragmentHead + "<Piece><AdvAttr Wrapping=\"Around\" Ascent=\"800\"><CombineLines LineCount=\"3\"/>"
                        "<HorizontalInVertical FitLine=\"true\"/></AdvAttr><ReferenceBlockList>[5]</ReferenceBlockList>"
                        "</Piece>" + fragmentTail},
        {"a quote annotation before 1.3 is left out", kWriteV12, quote, 0,
         fragmentHead + "<Marker Type=\"Tab\" Value=\"1\"/>" + fragmentTail},
        {"a quote annotation in 1.3", kWriteV13, quote, 0,
         fragmentHead + "<Marker Type=\"Tab\" Value=\"1\"/><QuoteAnnot><Annot><ReferenceObj RefIDList=\"[3]\"/></Annot>"
                        "<Quote PageID=\"7\" RefIDList=\"[4 5]\" StyleID=\"2\"/></QuoteAnnot>" + fragmentTail},
        {"a ruby group in 1.1 is left out", kWriteV11, rubyGroup, 0,
         fragmentHead + "<Marker Type=\"Tab\" Value=\"1\"/>" + fragmentTail},
        {"a ruby group in 1.2", kWriteV12, rubyGroup, 0,
         fragmentHead + "<Marker Type=\"Tab\" Value=\"1\"/><RubyGroup Align=\"Right\" Position=\"After\"><Ruby><GuideText>"
                        "<ReferenceObj RefIDList=\"[2]\"/></GuideText><Base><ReferenceObj StyleID=\"6\" RefIDList=\"[1]\"/>"
                        "</Base></Ruby></RubyGroup>" + fragmentTail},
        {"a table paragraph in 1.2 loses the table", kWriteV12, table, 0, "<Section Name=\"t\"><Paragraph Name=\"p\"/></Section>"},
        {"a table paragraph in 1.3", kWriteV13, table, 0,
         "<Section Name=\"t\"><Paragraph Name=\"p\"><Table ColCount=\"1\" CellSpacing=\"0\"/></Paragraph></Section>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh document read at 1.3, so the full content is in memory and
        // whatever is missing from the output was dropped by the writer, not by the reader.
        StructureDocument doc(kWriteV13);
        // A failed ASSERT leaves the whole test, so later cases do not run. The EXPECT checks on
        // the written result let the loop go on, and the trace names the case that failed.
        ASSERT_EQ(0, doc.ReadStructure(Story(c.Read)));
        ASSERT_EQ(1u, doc.Root.Stories.size());
        const druxtest::WrittenXML written = WriteStories(doc.Root, c.Version);
        EXPECT_EQ(c.Code, written.Code);
        if (c.Code == 0)
            EXPECT_EQ("<StructureRoot><Story Name=\"s\">" + c.Written + "</Story></StructureRoot>", written.Text);
        else
            // Nothing of the paragraph was written before the code.
            EXPECT_EQ(std::string::npos, written.Text.find("<Paragraph Name"));
    }

    // The ruby group itself refuses versions before 1.2, and a group whose
    // rubies were all removed.
    StructureDocument doc(kWriteV13);
    ASSERT_EQ(0, doc.ReadStructure(Story(rubyGroup)));
    CXPLFragment* fragment = doc.Parser.Paragraphs[0]->Fragments[0];
    auto* group = static_cast<CXPLRubyGroup*>(fragment->Components[1]);
    auto* editor = static_cast<CXPLRubyGroupEditor*>(group->GetEditor());
    // Calls the group's own editor directly. Through a fragment, a 1.1 write skips the group and
    // returns 0, as the table shows, so the group's own refusal would not be seen.
    auto write = [&](int32_t version) {
        return druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"RubyGroup", nullptr);
            // The code is kept rather than returned here, so that the element is closed even when
            // the editor refuses.
            const int rc = editor->Write(writer, 16, version);
            writer->EndElement(L"RubyGroup", nullptr);
            return rc;
        });
    };
    EXPECT_EQ(kXPLRubyWriteVersion, write(kWriteV11).Code);
    ASSERT_EQ(0, editor->RemoveRuby(0));
    // Written at 1.2, which accepts ruby groups, so the code can come only from the missing rubies
    // and not from the version.
    EXPECT_EQ(kXPLRubyWriteNoRubies, write(kWriteV12).Code);
}

// Everything the structure can hold: pieces of every type, both reference
// forms, layout attributes, markers, rubies, quote annotations, sections of
// every type nested three deep, a custom one, and a story continued in a
// story part.
std::string EveryPieceType()
{
    // The order matters: a name's index is the type number the 1.1 test expects at the same
    // component index, from Text at 0 to Ruby at 17. A new type must go where its number puts it.
    static const char* const kTypes[] = {"Text",     "Graph",      "Image",   "Table",     "List",
                                         "Heading",  "Header",     "Footer",  "FootNote",  "TableNote",
                                         "FigureNote", "Formula",  "Quote",   "Link",      "Superscript",
                                         "Subscript", "SubParagraph", "Ruby"};
    std::string pieces;
    for (const char* type : kTypes)
        pieces += std::string("<Piece Name=\"") + type + "\" Type=\"" + type + "\" StyleID=\"2\">" + kBlocks + "</Piece>";
    return pieces;
}

std::string EveryContent()
{
    // Listed in the order of the type numbers, from Body at 0 to TitlePage at 20. The round trip
    // looks up type n by its place, so reordering the names breaks it.
    static const char* const kSectionTypes[] = {
        "Body",    "Heading",  "List",     "Table",     "Reference", "Acknowledgements", "Bibliography", "Colophon",
        "CopyrightPage", "Cover", "Dedication", "Epigraph", "Foreword", "Glossary", "Index", "ListOfIllustrations",
        "ListOfTables", "Notes", "Preface", "TableOfContents", "TitlePage"};
    std::string sections;
    for (const char* type : kSectionTypes)
        sections += std::string("<Section Name=\"") + type + "\" Type=\"" + type + "\"/>";
    // The component indexes follow from this order: the typed pieces are 0 to 17, the piece with
    // layout attributes and objects only is 18, then come the marker at 19, the ruby group at 20
    // and the quote annotation at 21.
    const std::string components =
        EveryPieceType() +
        "<Piece Visible=\"false\" Align=\"Center\" Alternative=\"9\" AlternativeText=\"alt\"><AdvAttr Wrapping=\"Follow\" "
        "Ascent=\"900\"><CombineLines LineCount=\"2\"/></AdvAttr><ReferenceObjList><ReferenceObj StyleID=\"3\" "
        "RefIDList=\"[1 2]\"/><ReferenceObj RefIDList=\"[]\"/></ReferenceObjList></Piece>"
        "<Marker Type=\"NewLine\" Value=\"0\"/>"
        "<RubyGroup Align=\"DistributeLetter\"><Ruby><GuideText><ReferenceObj RefIDList=\"[2]\"/></GuideText><Base>"
        "<ReferenceObj RefIDList=\"[1]\"/></Base></Ruby><Ruby><GuideText><ReferenceObj RefIDList=\"[4]\"/></GuideText>"
        "<Base><ReferenceObj RefIDList=\"[3]\"/></Base></Ruby></RubyGroup>"
        "<QuoteAnnot><Annot><ReferenceObj RefIDList=\"[3]\"/></Annot><Quote PageID=\"2\" RefIDList=\"[7]\"/></QuoteAnnot>";
    // The section "top" holds its paragraph as component 0 and "mid" as component 1, and "low" is
    // component 0 of "mid", at depth 3. The 21 typed sections follow "top" in the same story.
    return "<StructureRoot><Story Name=\"main\"><Section Name=\"top\" Type=\"Heading\"><Paragraph Name=\"p\" "
           "StyleID=\"1\"><Fragment Name=\"f\" PageID=\"1\">" + components +
           "</Fragment></Paragraph><SubSection Name=\"mid\" Type=\"List\"><SubSection Name=\"low\" Type=\"Custom\" "
           "CustomType=\"Aside\"><Paragraph><Fragment PageID=\"2\"><Marker Type=\"NewPage\" Value=\"1\"/></Fragment>"
           "</Paragraph></SubSection></SubSection></Section>" + sections +
           "</Story><Story Name=\"more\"><Section Name=\"inline\"/><StoryRoot>Story.xml</StoryRoot></Story>"
           "</StructureRoot>";
}

const char kStoryPart[] =
    "<StoryRoot><Section Name=\"from the part\" Type=\"Notes\"><Paragraph Name=\"n\"><Fragment PageID=\"2\">"
    "<Marker Type=\"Space\" Value=\"2\"/></Fragment></Paragraph></Section></StoryRoot>";

TEST(StructureWrite, EveryKindOfContentReadsBackAsWrittenAtEachVersion)
{
    StructureDocument doc(kWriteV14);
    // The part is put in place before the read, because the second story's StoryRoot element names
    // it and its section has to be there when that story is read.
    doc.PutPart(L"/Doc_1/Story.xml", kStoryPart);
    ASSERT_EQ(0, doc.ReadStructure(EveryContent()));
    ASSERT_EQ(2u, doc.Root.Stories.size());
    // The story part's section follows the inline one.
    ASSERT_EQ(2u, doc.Root.Stories[1]->Sections.size());
    EXPECT_EQ(std::wstring(L"from the part"), doc.Root.Stories[1]->Sections[1]->GetName());
    // The relative name Story.xml in the structure has been resolved to a full part name inside
    // the document's folder.
    EXPECT_EQ(std::wstring(L"/Doc_1/Story.xml"), std::wstring(doc.Root.Stories[1]->StoryRoot.GetBuffer()));
    // The named paragraph in "top", the one in "low" and the one from the story part: paragraphs
    // are counted across nesting and parts.
    ASSERT_EQ(3u, doc.Parser.GetCount());

    // 1.1 is left to the next test, since the piece with objects only would make that write fail.
    for (int32_t version : {kWriteV12, kWriteV13}) {
        SCOPED_TRACE(version);
        const druxtest::WrittenXML first = WriteStories(doc.Root, version);
        ASSERT_EQ(0, first.Code);
        // Written inline: no story part is named.
        EXPECT_EQ(std::string::npos, first.Text.find("StoryRoot>"));
        EXPECT_NE(std::string::npos, first.Text.find("<Section Name=\"from the part\""));
        // No story part is put into this document, so the read succeeds only if the first write
        // carried the part's section inline.
        StructureDocument again(version);
        ASSERT_EQ(0, again.ReadStructure(first.Text));
        EXPECT_TRUE(again.TakeCodes().empty());
        const druxtest::WrittenXML second = WriteStories(again.Root, version);
        ASSERT_EQ(0, second.Code);
        // Compares two writes rather than the write with the input, since 1.2 drops some content
        // on purpose. Content lost in the first write would be missing from both texts, so the
        // checks that follow look at the objects read back.
        EXPECT_EQ(first.Text, second.Text);
        // What each version keeps of the first paragraph's fragment.
        const CXPLFragment* fragment = again.Parser.Paragraphs[0]->Fragments[0];
        // Each comparison adds 0 or 1, so the loop counts the components of three kinds. The
        // marker matches none of them.
        size_t pieces = 0, rubies = 0, quotes = 0;
        for (const CXPLFragmentComponent* component : fragment->Components) {
            pieces += component->GetComponentKind() == kXPLComponentPiece;
            rubies += component->GetComponentKind() == kXPLComponentRubyGroup;
            quotes += component->GetComponentKind() == kXPLComponentQuoteAnnot;
        }
        // The 18 typed pieces and the one with layout attributes.
        EXPECT_EQ(19u, pieces);
        EXPECT_EQ(1u, rubies);
        EXPECT_EQ(version >= kWriteV13 ? 1u : 0u, quotes);
        const CXPLSection* low =
            static_cast<const CXPLSection*>(static_cast<const CXPLSection*>(again.Root.Stories[0]->Sections[0]->Components[1])
                                                ->Components[0]);
        // At 1.2 the custom type falls back to 0, a body, while the section itself and its depth
        // stay.
        EXPECT_EQ(version >= kWriteV13 ? kXPLSectionCustom : 0, static_cast<int32_t>(low->Type));
        EXPECT_EQ(3u, low->GetDepth());
        // Every section type a version knows comes back as it was.
        const std::vector<CXPLSection*>& sections = again.Root.Stories[0]->Sections;
        ASSERT_EQ(22u, sections.size());
        for (int32_t type = 0; type <= 20; ++type) {
            const int32_t kept = type <= 4 || version >= kWriteV12 ? type : 0;
            EXPECT_EQ(kept, static_cast<int32_t>(sections[1 + type]->Type)) << type;
        }
        // The advanced piece keeps its values.
        const auto* advanced = static_cast<const CXPLPiece*>(fragment->Components[18]);
        // Fatal on null because the next lines read through the pointer.
        ASSERT_NE(nullptr, advanced->AdvAttr);
        EXPECT_EQ(2, static_cast<int32_t>(advanced->AdvAttr->Wrapping));
        EXPECT_EQ(900, advanced->AdvAttr->Ascent);
        ASSERT_NE(nullptr, advanced->AdvAttr->CombineLines);
        EXPECT_FALSE(advanced->Visible);
        EXPECT_EQ(2, static_cast<int32_t>(advanced->Align));
        EXPECT_EQ(9, advanced->Alternative);
        ASSERT_NE(nullptr, advanced->ReferenceObjList);
        ASSERT_EQ(2u, advanced->ReferenceObjList->ReferenceObjs->size());
        // The second object was read from RefIDList="[]". It must come back as an object with an
        // empty list, not be dropped as having no content.
        EXPECT_TRUE((*advanced->ReferenceObjList->ReferenceObjs)[1]->RefIDList.empty());
    }
}

TEST(StructureWrite, AVersion11CopyWithoutTheObjectPieceReadsBack)
{
    StructureDocument doc(kWriteV14);
    doc.PutPart(L"/Doc_1/Story.xml", kStoryPart);
    ASSERT_EQ(0, doc.ReadStructure(EveryContent()));
    // In 1.1 a piece of objects only has nothing it can be written as.
    EXPECT_EQ(kXPLPieceWriteNoBlocks, WriteStories(doc.Root, kWriteV11).Code);
    CXPLFragment* fragment = doc.Parser.Paragraphs[0]->Fragments[0];
    // Index 18 is the piece with objects only. Removing it moves the later components down by one,
    // so the marker is now at 18, while the typed pieces keep indexes 0 to 17.
    ASSERT_EQ(0, static_cast<CXPLFragmentEditor*>(fragment->GetEditor())->RemoveComponent(18));
    const druxtest::WrittenXML written = WriteStories(doc.Root, kWriteV11);
    ASSERT_EQ(0, written.Code);
    StructureDocument again(kWriteV11);
    ASSERT_EQ(0, again.ReadStructure(written.Text));
    EXPECT_EQ(written.Text, WriteStories(again.Root, kWriteV11).Text);
    // Types 4, 5, 14 and 15 came with 1.2: in 1.1 they are text.
    const CXPLFragment* read = again.Parser.Paragraphs[0]->Fragments[0];
    // The 18 typed pieces and the marker. The ruby group and the quote annotation were left out by
    // the 1.1 write without a code.
    ASSERT_EQ(19u, read->Components.size());
    for (int32_t type = 0; type <= 17; ++type) {
        // These are List, Heading, Superscript and Subscript. Their pieces are still written, but
        // without a Type attribute, and a piece without one reads back as type 0.
        const bool newer = type == 4 || type == 5 || type == 14 || type == 15;
        EXPECT_EQ(newer ? 0 : type, static_cast<int32_t>(static_cast<const CXPLPiece*>(read->Components[type])->Type)) << type;
    }
}

}  // namespace
