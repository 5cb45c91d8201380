// A druxgen book of two pages of DejaVu texts with a logical structure over
// them, opened through the kit, and its structure root read with a
// paragraph list as its source, the way the tests of paragraphs, pieces and
// quote annotations meet the pages.
//
// Page 1001 places the texts "Alpha", "Beta", "Gamma" and "Delta" by the
// objects 1 to 4, one under the other; a block 3100 flagged "ReflowAsBlock"
// holds object 5 ("Boxed"), a block 3200 flagged "NotReflow" object 6
// ("Hidden"), and object 7 places a filled path. Page 1002 places
// "Epsilon" by object 21 and "Zeta" by object 22. Every object of page 1001
// stands in its block 3000, those of page 1002 in block 3900.
#pragma once

#include <gtest/gtest.h>

#include "../pages/TextPageSupport.h"
#include "StructureTestSupport.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLStyleTable.h"
#include "foundation/EosFile.h"

#include <memory>
#include <string>
#include <vector>

namespace structuredbook {

inline const wchar_t kStructureName[] = L"Structure.xml";
inline const wchar_t kStructurePath[] = L"/Doc_1/Structure.xml";
inline const wchar_t kStylesPath[] = L"/Doc_1/Styles.xml";

inline druxgen::BlockItem ObjectItem(int64_t id, int64_t unit, const std::wstring& ctm)
{
    druxgen::BlockItem item;
    item.Object.ID = std::to_wstring(id);
    item.Object.BaseRef = std::to_wstring(unit);
    item.Object.CTM = ctm;
    return item;
}

inline druxgen::BlockItem BlockItem(int64_t id, const std::wstring& flag, std::vector<druxgen::BlockItem> items)
{
    druxgen::BlockItem item;
    item.IsBlock = true;
    item.Block.ID = std::to_wstring(id);
    item.Block.Flag = flag;
    item.Block.Items = std::move(items);
    return item;
}

inline textpagetest::PlacedText Unplaced(int64_t id, const std::wstring& text)
{
    textpagetest::PlacedText placed = textpagetest::Placed(id, text, 0, 0);
    placed.Placements.clear();
    return placed;
}

// The book; `more` adds units to its resource part. The structure part is
// the given text, and a style table part with the given styles is named
// when there are any.
inline druxgen::Book Book(const std::string& structure, const std::vector<druxgen::PieceStyleSpec>& styles = {},
                          const std::vector<druxgen::Element>& more = {}, const std::wstring& version = L"1.3")
{
    using textpagetest::Placed;
    std::vector<druxgen::Element> units = more;
    units.push_back(druxgen::Element{
        L"Paths", {}, L"",
        {druxgen::Element{L"Path", {{L"ID", L"500"}, {L"Fill", L"true"}}, L"",
                          {druxgen::Element{L"AbbreviatedData", {}, L"R 0 0 20 10", {}}}}}});
    druxgen::Book book = textpagetest::TextBook(
        {Placed(10, L"Alpha", 10, 20), Placed(11, L"Beta", 10, 60), Placed(12, L"Gamma", 10, 100),
         Placed(13, L"Delta", 10, 140), Unplaced(14, L"Boxed"), Unplaced(15, L"Hidden"), Unplaced(16, L"Epsilon"),
         Unplaced(17, L"Zeta")},
        L"0 0 210 297", units,
        {BlockItem(3100, L"ReflowAsBlock", {ObjectItem(5, 14, L"1 0 0 1 10 180")}),
         BlockItem(3200, L"NotReflow", {ObjectItem(6, 15, L"1 0 0 1 10 220")}), ObjectItem(7, 500, L"1 0 0 1 10 250")});
    book.Version = version;
    druxgen::Page second;
    second.Path = L"Doc_1/Pages/Page_2.xml";
    druxgen::Layer layer;
    druxgen::PageBlock block;
    block.ID = L"3900";
    block.Items = {ObjectItem(21, 16, L"1 0 0 1 10 20"), ObjectItem(22, 17, L"1 0 0 1 10 60")};
    layer.Blocks = {block};
    second.Layers = {layer};
    book.Pages.push_back(second);
    druxgen::Document& document = book.Documents[0];
    document.Pages.Children.push_back({false, L"1002", L"Pages/Page_2.xml", {}, {}, {}});
    document.Pages.Count = L"2";
    document.StructureRoot = kStructureName;
    book.Parts.push_back(druxgen::Part{kStructurePath, druxgen::Bytes(structure.begin(), structure.end())});
    if (!styles.empty()) {
        druxgen::Part part{kStylesPath, {}};
        EXPECT_EQ("", druxgen::ElementPartBytes(druxgen::StyleTableElement(styles), part.Data));
        book.Parts.push_back(std::move(part));
    }
    return book;
}

// Two styles: 1 "body" in a serif face, 2 "heading" in a sans face.
inline std::vector<druxgen::PieceStyleSpec> TwoStyles()
{
    druxgen::PieceStyleSpec body;
    body.ID = L"1";
    body.Name = L"body";
    body.Fonts = {{L"Serif", L"12", L"", L"", L""}};
    druxgen::PieceStyleSpec heading;
    heading.ID = L"2";
    heading.Name = L"heading";
    heading.Fonts = {{L"Sans", L"18", L"", L"", L"Bold"}};
    return {body, heading};
}

// A paragraph of one fragment on the page whose piece references the
// objects.
inline std::string ObjectsParagraph(int page, std::initializer_list<int> objects)
{
    std::string list;
    for (int object : objects)
        list += "<ReferenceObj RefIDList=\"[" + std::to_string(object) + "]\"/>";
    return "<Paragraph><Fragment PageID=\"" + std::to_string(page) + "\"><Piece><ReferenceObjList>" + list +
           "</ReferenceObjList></Piece></Fragment></Paragraph>";
}

// A paragraph on page 1001 of `cycles` times the objects (by default 1, 2,
// 7, 3 and 4, five pieces a cycle).
inline std::string ParagraphOfManyPieces(int cycles, std::initializer_list<int> objects = {1, 2, 7, 3, 4})
{
    std::string list;
    for (int i = 0; i < cycles; ++i) {
        for (int object : objects)
            list += "<ReferenceObj RefIDList=\"[" + std::to_string(object) + "]\"/>";
    }
    return "<Paragraph><Fragment PageID=\"1001\"><Piece><ReferenceObjList>" + list +
           "</ReferenceObjList></Piece></Fragment></Paragraph>";
}

// A paragraph of `cycles` times the words 1 to 4, four pieces a cycle: one
// run of text for the layout, with no line break, picture or table in it.
inline std::string OneRunOfManyPieces(int cycles)
{
    return ParagraphOfManyPieces(cycles, {1, 2, 3, 4});
}

// A structure part of one story and section holding the paragraphs.
inline std::string Structure(const std::string& paragraphs, bool styles = false)
{
    return std::string("<StructureRoot>") + (styles ? "<Styles>Styles.xml</Styles>" : "") +
           "<Story Name=\"s\"><Section Name=\"body\">" + paragraphs + "</Section></Story></StructureRoot>";
}

// The book opened, its structure root read into Root (registered with the
// document's context, its paragraphs listed by Parser) and its styles
// loaded.
class StructuredBook {
public:
    explicit StructuredBook(const druxgen::Book& book) : Opened(book)
    {
        if (Opened.Doc == nullptr)
            return;
        CXPLDocContext* context = Opened.Doc->Context;
        Root.Context = context;
        Root.Document = Opened.Doc;
        Root.PartPath = Opened.Doc->StructureRoot;
        Root.BaseLocation = Opened.Doc->Folder;
        Root.SetStructureParser(&Parser);
        Parser.Start(&Root);
        context->StructureRoot = &Root;
        ReadCode = Root.ReadPart();
        if (!Root.Styles.IsEmpty()) {
            Root.StyleTable = new CXPLStyleTable();
            Root.StyleTable->Context = context;
            Root.StyleTable->PartPath = Root.Styles;
            MakeAbsolutePath(Root.StyleTable->PartPath, Root.GetBaseLocation());
            StylesCode = Root.StyleTable->Load();
        }
    }
    ~StructuredBook()
    {
        if (Opened.Doc != nullptr)
            Opened.Doc->Context->StructureRoot = nullptr;
    }
    StructuredBook(const StructuredBook&) = delete;
    StructuredBook& operator=(const StructuredBook&) = delete;

    CXPLParagraph* Paragraph(size_t index) const
    {
        return index < Parser.Paragraphs.size() ? Parser.Paragraphs[index] : nullptr;
    }
    // The paragraph's pieces, built with the root's build flag through the
    // holder.
    std::vector<CXPLDispPiece*>* Build(size_t index, CXPLPageHolder& holder)
    {
        CXPLParagraph* paragraph = Paragraph(index);
        return paragraph != nullptr ? paragraph->BuildDispPieces(&holder, Root.GetBuildFlag()) : nullptr;
    }

    // Declared first: the document outlives its structure.
    druxtest::OpenedBook Opened;
    CXPLParagraphList Parser;
    CXPLStructureRoot Root;
    int ReadCode = -1;
    int StylesCode = -1;
};

// The text of a text piece ("" for any other).
inline std::wstring DispPieceText(const CXPLDispPiece* piece)
{
    if (piece == nullptr || piece->GetType() != kXPLDispText)
        return L"";
    const CUnicodeString& text = static_cast<const CXPLDispTextPiece*>(piece)->Text;
    return std::wstring(text.GetBuffer(), text.GetLength());
}

// The kinds of the pieces, in order.
inline std::vector<int32_t> DispPieceKinds(const std::vector<CXPLDispPiece*>& pieces)
{
    std::vector<int32_t> kinds;
    for (const CXPLDispPiece* piece : pieces)
        kinds.push_back(piece->GetType());
    return kinds;
}

}  // namespace structuredbook
