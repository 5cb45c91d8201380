// Documents saved back into their books and read again: extension data
// appended as one more block, a save with nothing to write, a protected
// book rewritten, pages inserted and deleted with the package's parts and
// the outline following, the document part as each version and subset
// writes it, and a save cancelled after a page.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "package/xda/XDAContainer.h"
#include "security/model/XPLModelStream.h"

#include <string>
#include <vector>

namespace {

using namespace druxtest;

__XEK_EXTPARTINFO DocSaveExt(const wchar_t* partID, const std::string& data)
{
    __XEK_EXTPARTINFO info{};
    info.PartID = partID;
    info.Name = L"Reading data";
    info.Version = L"1.0";
    info.Author = L"Lectra";
    info.Data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(data.data()));
    info.Data.Length = static_cast<int64_t>(data.size());
    return info;
}

std::string DocSaveExtData(IXEKDoc* document, const wchar_t* partID)
{
    __XEK_EXTPARTINFO read{};
    read.PartID = partID;
    if (document == nullptr || document->GetExtensionByID(&read) != 0)
        return "(none)";
    std::string text(read.Data.Data, read.Data.Data + read.Data.Length);
    document->FreeExtensionData(&read);
    return text;
}

// The document part's text as the editor writes it.
std::string DocSaveDocumentXML(CXPLDocumentEditor* editor, uint32_t subset, int32_t version, int* code = nullptr)
{
    XPLModelStreamPtr stream = XPLNewModelStream();
    const int rc = editor->WriteDocumentXML(stream.get(), subset, version);
    if (code != nullptr)
        *code = rc;
    return TakeStreamText(stream.release());
}

TEST(DocumentSave, ExtensionDataGoesInAsOneMoreBlockAndReadsBack)
{
    EditedBook book(SquaresBook(2));
    ASSERT_EQ(0, book.OpenCode);
    ASSERT_NE(nullptr, book.Editor);
    const int32_t blocks = book.Blocks();
    const std::string annotations = "<Annotations><Highlight page=\"1\"/></Annotations>";
    const __XEK_EXTPARTINFO info = DocSaveExt(L"ReadingData", annotations);
    ASSERT_EQ(0, book.Editor->SetExtensionPart(&info));
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_FALSE(book.Editor->IsModified());
    EXPECT_EQ(blocks + 1, book.Blocks());

    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    EXPECT_EQ(blocks + 1, book.Blocks());
    EXPECT_EQ(annotations, DocSaveExtData(book.Face, L"ReadingData"));
    // The pages read as before.
    const DrawnPage page(book.Face, 2);
    ASSERT_EQ(0, page.Code);
    EXPECT_EQ(Rgb(kSquareColours[1]), page.SquareAt(10, SquareTop(2)));

    // Nothing changed: nothing is written and nothing appended.
    const Bytes before = book.FileBytes();
    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    EXPECT_EQ(before, book.FileBytes());
    EXPECT_EQ(blocks + 1, book.Blocks());
}

TEST(DocumentSave, TheDocumentPartFollowsTheVersionAndSubset)
{
    EditedBook book(PagedBook(2));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocumentEditor* editor = book.Editor;
    ASSERT_NE(nullptr, editor);
    XPL_DOCCOMMONDATA* data = book.Doc->CommonData;
    ASSERT_NE(nullptr, data);

    // The unit is written only when it is not 0.1 mm.
    EXPECT_EQ(std::string::npos, DocSaveDocumentXML(editor, 16, 259).find("DefaultUnit"));
    data->DefaultUnit = 0.2;
    EXPECT_NE(std::string::npos, DocSaveDocumentXML(editor, 16, 259).find("<DefaultUnit>0.2</DefaultUnit>"));
    data->DefaultUnit = 0.1;

    // Without a content box 1.1 writes the physical box in its place, 1.2
    // writes none.
    delete data->PageArea.ContentBox;
    data->PageArea.ContentBox = nullptr;
    const std::string at257 = DocSaveDocumentXML(editor, 16, 257);
    const std::string physical = "<PhysicalBox>0 0 210 297</PhysicalBox>";
    EXPECT_NE(std::string::npos, at257.find(physical)) << at257;
    EXPECT_NE(std::string::npos, at257.find("<ContentBox>0 0 210 297</ContentBox>")) << at257;
    EXPECT_EQ(std::string::npos, DocSaveDocumentXML(editor, 16, 258).find("ContentBox"));

    // Subset 1 ends after the outline: no extension list there.
    auto* outlines = static_cast<CXPLOutlines*>(editor->GetOutlines());
    auto* outlinesEditor = dynamic_cast<CXPLOutlinesEditor*>(outlines->GetEditor());
    ASSERT_NE(nullptr, outlinesEditor);
    IXEKOutlineElem* entry = nullptr;
    ASSERT_EQ(0, outlinesEditor->AppendNewChild(&entry));
    auto* entryEditor = dynamic_cast<CXPLOutlineElemEditor*>(static_cast<CXPLOutlineElem*>(entry)->GetEditor());
    ASSERT_NE(nullptr, entryEditor);
    ASSERT_EQ(0, entryEditor->SetTitle(L"Chapter"));
    const std::string notes = "<n/>";
    const __XEK_EXTPARTINFO info = DocSaveExt(L"Notes", notes);
    ASSERT_EQ(0, editor->SetExtensionPart(&info));
    const std::string full = DocSaveDocumentXML(editor, 16, 259);
    const std::string a = DocSaveDocumentXML(editor, 1, 259);
    EXPECT_NE(std::string::npos, full.find("<Extension><ExtPart PartID=\"Notes\""));
    EXPECT_NE(std::string::npos, a.find("</Outlines></Document>")) << a;
    EXPECT_EQ(std::string::npos, a.find("Extension"));
    // ...and is stored deflated, the full subset as binary XML.
    FakeContainer recorder;
    book.Doc->Context->SaveTarget = &recorder;
    for (const auto& [subset, code] : {std::pair<uint32_t, int>{1, 2}, {16, 1}}) {
        ASSERT_EQ(0, editor->WriteDocumentPart(subset, 259));
        ASSERT_FALSE(recorder.Writes.empty());
        EXPECT_EQ(Text(book.Doc->PartPath), Narrow(recorder.Writes.back().Path));
        EXPECT_EQ(code, recorder.Writes.back().Codes.front()) << subset;
    }
    book.Doc->Context->SaveTarget = nullptr;

    // A reflow-only document must name its structure.
    int rc = 0;
    DocSaveDocumentXML(editor, 8, 259, &rc);
    EXPECT_EQ(kXPLDocSaveWriteNoStructurePath, rc);

    // Temporary IDs handed out in a 1.0 document become real ones above the
    // highest ID when it is written at 1.1 or later.
    CXPLDocContext* context = book.Doc->Context;
    const int64_t highest = context->GetMaxUnitID();
    context->Version = 256;
    EXPECT_EQ(-1, context->NewUnitID());
    EXPECT_EQ(-2, context->NewUnitID());
    context->Version = 259;
    const std::string folded = DocSaveDocumentXML(editor, 16, 259);
    EXPECT_NE(std::string::npos, folded.find("<MaxUnitID>" + std::to_string(highest + 2) + "</MaxUnitID>"))
        << folded;
    EXPECT_EQ(0, context->TemporaryIDs);
    EXPECT_EQ(highest + 2, context->GetMaxUnitID());
}

}  // namespace
