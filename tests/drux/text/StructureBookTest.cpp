// The sample structure druxgen writes over a page's texts, read from the
// book and listed as drux-structure lists it.
#include <gtest/gtest.h>

#include "../pages/TextPageSupport.h"
#include "DruxStructureList.h"
#include "StructureTestSupport.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLContentPieceProvider.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLFontEngine.h"
#include "foundation/EosFile.h"

#include <string>

namespace {

using textpagetest::OpenedTextPage;
using textpagetest::Placed;

druxgen::Book StructureBook(const wchar_t* version)
{
    druxgen::Book book = textpagetest::TextBook(
        {Placed(10, L"Reading", 10, 20), Placed(11, L"a<b", 10, 60), Placed(12, L"\xFB01n", 10, 100)});
    book.Version = version;
    EXPECT_EQ("", druxgen::AddSampleStructure(book, 0, L"1001", {L"1", L"2", L"3"}));
    return book;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(StructureBook, TheSampleStructureListsItsStoriesSectionsAndHTML)
{
    OpenedTextPage opened(StructureBook(L"1.4"));
    ASSERT_NE(nullptr, opened.Book.Doc);
    std::string out;
    ASSERT_EQ(0, druxstructure::ListStructure(*opened.Book.Doc, true, out));
    SCOPED_TRACE(out);
    EXPECT_NE(std::string::npos, out.find("structure /Doc_1/Structure.xml: 2 stories, 6 section paragraphs\n"));
    EXPECT_NE(std::string::npos, out.find("styles /Doc_1/Styles/StyleTable.xml: 3 styles\n"));
    EXPECT_NE(std::string::npos, out.find("  style 2 \"heading\" base 1 font \"Sans\"\n"));
    EXPECT_NE(std::string::npos, out.find("story \"main\"\n  section \"1\" type 1\n"));
    // The sub-section inside the sub-section, and the story part's section.
    EXPECT_NE(std::string::npos, out.find("      section \"1.1.1\" type 0\n"));
    EXPECT_NE(std::string::npos, out.find("  section \"more\" type 0 custom \"afterword\"\n"));
    EXPECT_NE(std::string::npos, out.find("marker Space 1\n"));
    EXPECT_NE(std::string::npos, out.find("ruby group base [1] reading [2]\n"));
    EXPECT_NE(std::string::npos, out.find("quote annotation [3] quotes 1\n"));
    EXPECT_NE(std::string::npos, out.find("table 2 columns, 3 row groups, 3 rows,"));
    // The opening paragraph's HTML: a heading piece (whose style is the
    // paragraph's first) with the blank that takes its style, a superscript
    // with its markup escaped, a ruby and a new line in the style before
    // them, then the quote annotation's object and the three texts of one
    // style in one span.
    EXPECT_NE(std::string::npos,
              out.find("html <span>Reading&#160;</span><span class=\"style1\"><sup>a&lt;b</sup></span>"
                       "<span class=\"style1\"><span><ruby style=\"ruby-align:center;ruby-position:above;\"><rb>"
                       "<span>Reading</span></rb><rp>(</rp><rt><span>a&lt;b</span></rt><rp>)</rp></ruby></span>"
                       "</span><span class=\"style1\"><br/></span><span class=\"style1\">finReadinga&lt;bfin</span>\n"));
    // The table's count holds its caption's, which ends its own paragraph,
    // and is the paragraph's count; the caption's pieces follow the table
    // piece in the paragraph.
    EXPECT_NE(std::string::npos, out.find("paragraph \"table\" style 0: 0 fragments, 28 characters\n"
                                          "      table 2 columns, 3 row groups, 3 rows, 28 characters\n"
                                          "        caption after\n"));
    EXPECT_EQ(1u, Count(out, "section \"1.1.1\""));
}

TEST(StructureBook, TheStyleTablesCSSResolvesEachStyleAlongItsBase)
{
    OpenedTextPage opened(StructureBook(L"1.3"));
    ASSERT_NE(nullptr, opened.Book.Doc);
    std::string out;
    ASSERT_EQ(0, druxstructure::ListStyleCSS(*opened.Book.Doc, out));
    // The heading takes the body's colour, alignment and indent, and its
    // own bold font.
    EXPECT_EQ(".style1 { color: #141414; text-align: justify; text-indent: 2.0em; line-height: 1.5em;"
              "font-family: \"Serif\"; font-size: 12.0pt;  margin-left: 0.0mm; margin-right: 0.0mm; "
              "margin-top: 0.0mm; margin-bottom: 0.0mm; }\n"
              "p + p.style1 { margin-top: 0.5em; }\n"
              ".style2 { color: #141414; text-align: justify; text-indent: 2.0em; line-height: 1.5em;"
              "font-family: \"Sans\"; font-size: 18.0pt;  font-weight: bold;margin-left: 0.0mm; margin-right: 0.0mm; "
              "margin-top: 0.0mm; margin-bottom: 0.0mm; }\n"
              "p + p.style2 { margin-top: 0.5em; }\n",
              out.substr(0, out.find(".style3")));
    EXPECT_NE(std::string::npos, out.find(".style3 { color: #000000; text-align: left;")) << out;
}

TEST(StructureBook, TheProviderHandsTheOpeningParagraphToTheLayoutInItsStyles)
{
    OpenedTextPage opened(StructureBook(L"1.3"));
    ASSERT_NE(nullptr, opened.Book.Doc);
    CXPLDocument& document = *opened.Book.Doc;
    CXPLDocContext* context = document.Context;
    CXPLStructureRoot root;
    structuretest::CollectingStructureParser parser;
    root.Context = context;
    root.PartPath = document.StructureRoot;
    root.BaseLocation = document.Folder;
    root.SetStructureParser(&parser);
    context->StructureRoot = &root;
    ASSERT_EQ(0, root.ReadPart());
    root.StyleTable = new CXPLStyleTable();
    root.StyleTable->Context = context;
    root.StyleTable->PartPath = root.Styles;
    MakeAbsolutePath(root.StyleTable->PartPath, root.GetBaseLocation());
    ASSERT_EQ(0, root.StyleTable->Load());
    // The document's own fonts give way to the styles' faces and sizes.
    root.StyleTable->SetLayoutOptions(0);
    std::vector<std::string> items;
    {
        CXPLPageHolder holder(&document);
        ASSERT_FALSE(parser.Paragraphs.empty());
        std::vector<CXPLDispPiece*>* pieces = parser.Paragraphs[0]->BuildDispPieces(&holder, true);
        ASSERT_NE(nullptr, pieces);
        CXPLMPContentPieceProvider provider(context);
        provider.Reset(&holder, pieces, 0);
        ContentItem item;
        while (CXPLMPContentPieceProvider::NextItem(&provider, &item) != 0) {
            std::string line = std::to_string(item.type) + "@" + std::to_string(item.position);
            if (item.type == kContentText)
                line += ' ' + druxtest::Narrow(std::wstring(item.text, static_cast<size_t>(item.length)).c_str()) +
                        " " + druxtest::Narrow(static_cast<const wchar_t*>(item.font)) + " " +
                        std::to_string(static_cast<int>(item.fontSize * 72 / 96 + 0.5)) + "pt w" +
                        std::to_string(item.weight) + (item.superscript != 0 ? " sup" : "");
            items.push_back(line);
        }
        // The paragraphs (with their pieces) go with their stories, before
        // the holder gives the pages back.
        for (CXPLStory* story : root.Stories)
            delete story;
        root.Stories.clear();
    }
    context->StructureRoot = nullptr;
    // The heading in its own bold 18-point face; the blank of a marker,
    // which has no style, in the heading's style and face that it takes
    // over; the superscript at the size of that last normal text; the ruby;
    // the new line; the quote annotation's object; and the body's texts in
    // the base style's 12-point serif, the last ending the paragraph.
    EXPECT_EQ((std::vector<std::string>{"0@0 Reading Sans 18pt w2", "0@7   Sans 18pt w2", "0@8 a<b Serif 18pt w1 sup",
                                        "6@11", "2@21", "0@22 fin Serif 12pt w1", "0@25 Reading Serif 12pt w1",
                                        "0@32 a<b Serif 12pt w1", "0@35 fin\n Serif 12pt w1"}),
              items);
}

TEST(StructureBook, AVersion13BookReadsNoStoryPart)
{
    OpenedTextPage opened(StructureBook(L"1.3"));
    ASSERT_NE(nullptr, opened.Book.Doc);
    std::string out;
    ASSERT_EQ(0, druxstructure::ListStructure(*opened.Book.Doc, false, out));
    EXPECT_EQ(std::string::npos, out.find("section \"more\"")) << out;
    EXPECT_NE(std::string::npos, out.find("story \"notes\"")) << out;
    EXPECT_EQ(std::string::npos, out.find("html ")) << out;
}

TEST(StructureBook, TheDescriptionStatementAddsTheThreeParts)
{
    std::vector<druxgen::Book> states;
    ASSERT_EQ("", druxgen::Parse("document\nroot Main/Doc.xml\nsamplestructure 1001|5|6\n", states));
    ASSERT_EQ(1u, states.size());
    const druxgen::Book& book = states[0];
    ASSERT_EQ(1u, book.Documents.size());
    EXPECT_EQ(L"Structure.xml", book.Documents[0].StructureRoot);
    std::vector<std::wstring> paths;
    for (const druxgen::Part& part : book.Parts)
        paths.push_back(part.Path);
    EXPECT_EQ((std::vector<std::wstring>{L"/Main/Structure.xml", L"/Main/Story_1.xml", L"/Main/Styles/StyleTable.xml"}),
              paths);
    EXPECT_NE(std::string::npos, std::string(book.Parts[0].Data.begin(), book.Parts[0].Data.end())
                                     .find("<ReferenceObj RefIDList=\"[5 6]\"/>"));
    EXPECT_NE("", druxgen::Parse("document\nsamplestructure 1001\n", states));
}

}  // namespace
