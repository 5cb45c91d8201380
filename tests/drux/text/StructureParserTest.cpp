// The structure parser over structure parts read from text: the parse runs
// on its own thread a paragraph ahead of the highest index asked for, ends
// with the part, and keeps what it read before a broken end.
#include <gtest/gtest.h>

#include "StructureTestSupport.h"
#include "drux/text/structure/XPLStructureParser.h"

#include <memory>
#include <string>

namespace {

using structuretest::kStructurePart;
using structuretest::StructureDocument;
using structuretest::StructureWith;

std::string NamedParagraphs(int count)
{
    std::string paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs += "<Paragraph Name=\"p" + std::to_string(i) + "\"/>";
    return paragraphs;
}

std::wstring NameOf(IXPLParagraph* paragraph)
{
    auto* object = dynamic_cast<CXPLParagraph*>(paragraph);
    const wchar_t* name = object != nullptr ? object->GetName() : nullptr;
    return name != nullptr ? name : L"";
}

// A structure part parsed by a structure parser of its own; the parser
// goes first, its thread joined, before the structure it fills.
class ParsedStructure {
public:
    explicit ParsedStructure(const std::string& xml) : Parser(std::make_unique<CXPLStructureParser>())
    {
        Doc.PutPart(kStructurePart, xml);
        Doc.Root.SetStructureParser(Parser.get());
    }
    ~ParsedStructure() { Parser.reset(); }
    ParsedStructure(const ParsedStructure&) = delete;
    ParsedStructure& operator=(const ParsedStructure&) = delete;

    size_t SectionParagraphs() const
    {
        if (Doc.Root.Stories.empty() || Doc.Root.Stories[0]->Sections.empty())
            return 0;
        return Doc.Root.Stories[0]->Sections[0]->Components.size();
    }

    StructureDocument Doc{0x103};
    std::unique_ptr<CXPLStructureParser> Parser;
};

TEST(StructureParser, TheParseStaysOneParagraphAheadOfTheHighestIndexAsked)
{
    ParsedStructure parsed(StructureWith(NamedParagraphs(40)));
    CXPLStructureParser& parser = *parsed.Parser;
    EXPECT_TRUE(parser.IsFinished());
    EXPECT_TRUE(parser.IsEmpty());

    ASSERT_EQ(0, parser.Start(&parsed.Doc.Root));
    // Start returns with the first paragraph; the parse waits behind it.
    EXPECT_EQ(1u, parser.GetCount());
    EXPECT_FALSE(parser.IsFinished());
    EXPECT_FALSE(parser.IsEmpty());
    EXPECT_EQ(L"p0", NameOf(parser.GetParagraph(0)));
    EXPECT_EQ(nullptr, parser.GetParagraph(1));

    EXPECT_EQ(0, parser.Prepare(6, nullptr));
    EXPECT_EQ(7u, parser.GetCount());
    EXPECT_EQ(L"p6", NameOf(parser.GetParagraph(6)));
    // An index already read needs no parse.
    EXPECT_EQ(0, parser.Prepare(3, nullptr));
    EXPECT_EQ(7u, parser.GetCount());

    EXPECT_EQ(0, parser.PrepareAll(nullptr));
    EXPECT_TRUE(parser.IsFinished());
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(40u, parser.GetCount());
    EXPECT_EQ(L"p39", NameOf(parser.GetParagraph(39)));
    EXPECT_EQ(40u, parsed.SectionParagraphs());
    EXPECT_EQ(0, parser.PrepareAll(nullptr));
}

TEST(StructureParser, APartWithoutParagraphsIsEmptyAndNoFailure)
{
    for (const std::string& xml : {std::string("<StructureRoot/>"), StructureWith("")}) {
        SCOPED_TRACE(xml);
        ParsedStructure parsed(xml);
        EXPECT_EQ(0, parsed.Parser->Start(&parsed.Doc.Root));
        EXPECT_TRUE(parsed.Parser->IsEmpty());
        EXPECT_TRUE(parsed.Parser->IsFinished());
        EXPECT_EQ(kXPLParserNoSuchParagraph, parsed.Parser->Prepare(0, nullptr));
        EXPECT_EQ(0, parsed.Parser->PrepareAll(nullptr));
    }
}

TEST(StructureParser, APartBrokenBeforeItsFirstParagraphFailsTheStart)
{
    for (const std::string& xml : {std::string("<StructureRoot><Story Name=\"s\"><Sect"), std::string("not xml"),
                                   std::string("<Other/>")}) {
        SCOPED_TRACE(xml);
        ParsedStructure parsed(xml);
        EXPECT_EQ(kXPLParserStartFailed, parsed.Parser->Start(&parsed.Doc.Root));
        EXPECT_TRUE(parsed.Parser->IsEmpty());
        EXPECT_TRUE(parsed.Parser->HasFailed());
    }
    // A part that is not in the package fails the same way.
    StructureDocument doc(0x103);
    CXPLStructureParser parser;
    doc.Root.SetStructureParser(&parser);
    EXPECT_EQ(kXPLParserStartFailed, parser.Start(&doc.Root));
}

TEST(StructureParser, ParagraphsReadBeforeABrokenEndStayListedAndReadable)
{
    // The section and story never close: the parse drops them, and the
    // paragraphs they held stay with the parser for its readers.
    ParsedStructure parsed("<StructureRoot><Story Name=\"s\"><Section Name=\"body\">" + NamedParagraphs(3) +
                           "<Paragraph Name=\"broken\"><Fragment PageID=");
    CXPLStructureParser& parser = *parsed.Parser;
    ASSERT_EQ(0, parser.Start(&parsed.Doc.Root));
    EXPECT_EQ(0, parser.PrepareAll(nullptr));
    EXPECT_TRUE(parser.HasFailed());
    ASSERT_EQ(3u, parser.GetCount());
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(L"p" + std::to_wstring(i), NameOf(parser.GetParagraph(i)));
    EXPECT_EQ(kXPLParserNoSuchParagraph, parser.Prepare(3, nullptr));
}

TEST(StructureParser, AFarIndexWaitsForTheEndThenAnswersAtOnce)
{
    ParsedStructure parsed(StructureWith(NamedParagraphs(3)));
    CXPLStructureParser& parser = *parsed.Parser;
    ASSERT_EQ(0, parser.Start(&parsed.Doc.Root));
    EXPECT_EQ(kXPLParserNotReached, parser.Prepare(1000, nullptr));
    EXPECT_TRUE(parser.IsFinished());
    EXPECT_EQ(3u, parser.GetCount());
    EXPECT_EQ(kXPLParserNoSuchParagraph, parser.Prepare(1000, nullptr));
    EXPECT_EQ(kXPLParserNoSuchParagraph, parser.Prepare(3, nullptr));
    EXPECT_EQ(0, parser.Prepare(2, nullptr));
}

TEST(StructureParser, RebuildListsTheStoriesParagraphsAnew)
{
    EXPECT_EQ(kXPLParserRebuildNoRoot, CXPLStructureParser().Rebuild());
    ParsedStructure parsed("<StructureRoot><Story Name=\"a\"><Section Name=\"x\">" + NamedParagraphs(2) +
                           "</Section></Story><Story Name=\"b\"><Section Name=\"y\"><Paragraph Name=\"q\"/>"
                           "</Section></Story></StructureRoot>");
    CXPLStructureParser& parser = *parsed.Parser;
    ASSERT_EQ(0, parser.Start(&parsed.Doc.Root));
    EXPECT_EQ(1u, parser.GetCount());
    // The rest of the part is read first; the second story's section then
    // loses its paragraph and the list follows.
    CXPLStructureRoot& root = parsed.Doc.Root;
    EXPECT_EQ(0, parser.Rebuild());
    EXPECT_EQ(3u, parser.GetCount());
    ASSERT_EQ(2u, root.Stories.size());
    std::vector<CXPLSectionComponent*>& components = root.Stories[1]->Sections[0]->Components;
    ASSERT_EQ(1u, components.size());
    delete components[0];
    components.clear();
    EXPECT_EQ(2u, parser.GetCount());
    EXPECT_EQ(0, parser.Rebuild());
    ASSERT_EQ(2u, parser.GetCount());
    EXPECT_EQ(L"p1", NameOf(parser.GetParagraph(1)));
}

}  // namespace
