// The outline behind the table of contents: walked through the kit's faces
// as a reader walks it, written back for old and new versions and read
// again, edited, and kept right when pages are deleted.
#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "../interactive/InteractiveTestSupport.h"
#include "../model/ModelTestSupport.h"
#include "drux/interactive/XPLActions.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLOutlineElem.h"

#include <string>
#include <vector>

namespace {

using druxgen::Element;
using druxgen::OutlineEntry;

OutlineEntry TocEntry(const wchar_t* title, std::vector<Element> actions, std::vector<OutlineEntry> children = {})
{
    OutlineEntry entry;
    entry.Title = title;
    entry.Actions = std::move(actions);
    entry.Children = std::move(children);
    return entry;
}

// One row of a table of contents as a reader builds it.
struct TocRow {
    int Depth;
    std::wstring Title;
    bool HasPage;
    int32_t Type;
    uint32_t Page;
    double Left, Top, Zoom;

    bool operator==(const TocRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TocRow& row)
{
    return out << row.Depth << " " << druxtest::Narrow(row.Title.c_str()) << " page " << row.HasPage << "/"
               << row.Page << " type " << row.Type << " (" << row.Left << ", " << row.Top << ") zoom " << row.Zoom;
}

// The reader's walk: the entry's title and, when the first operation of its
// first action is a Goto, its page and position; then the children.
void CollectToc(IXEKOutlineElem* entry, int depth, std::vector<TocRow>& rows)
{
    for (uint32_t i = 0; i < entry->GetChildCount(); ++i) {
        IXEKOutlineElem* child = entry->GetChild(i);
        ASSERT_NE(nullptr, child);
        TocRow row{depth, child->GetTitle() != nullptr ? child->GetTitle() : L"", false, -1, 0, 0, 0, 0};
        IXEKActions* actions = child->GetActions();
        if (actions != nullptr && actions->GetActionCount() > 0) {
            IXEKAction* action = actions->GetAction(0);
            IXEKActionOp* operation = action->GetOperationCount() > 0 ? action->GetOperation(0) : nullptr;
            if (operation != nullptr && operation->GetType() == kXPLActionGoto) {
                auto* go = static_cast<IXEKActionGoto*>(operation->QueryInterface(kXEKIIDActionGoto));
                ASSERT_NE(nullptr, go);
                row = TocRow{depth, row.Title, true, go->GetDestType(), go->GetPageNum(),
                             go->GetLeft(), go->GetTop(), go->GetZoom()};
            }
        }
        rows.push_back(row);
        CollectToc(child, depth + 1, rows);
    }
}

TEST(Outlines, AReaderWalksTheTableOfContentsFiveDeepThroughTheKitFaces)
{
    druxgen::Book book = druxtest::PagedBook(10);
    auto go = [](druxgen::Attributes dest) {
        return druxgen::ActionElement(L"LMU", {}, {druxgen::GotoElement(dest)});
    };
    // The fifth level's first operation is an address: no page, though a
    // Goto follows it.
    const Element uriFirst =
        druxgen::ActionElement(L"ME", {}, {druxgen::URIElement(L"https://example.org/", L""),
                                           druxgen::GotoElement({{L"Type", L"Fit"}, {L"PageNum", L"9"}})});
    book.Documents[0].Outlines = {
        TocEntry(L"One", {go({{L"Type", L"XYZ"}, {L"PageNum", L"3"}, {L"Left", L"10"}, {L"Top", L"20"}, {L"Zoom", L"1.5"}})},
                 {TocEntry(L"Two", {go({{L"Type", L"FitH"}, {L"PageID", L"1005"}, {L"Top", L"40"}})},
                           {TocEntry(L"Three", {go({{L"Type", L"FitR"}, {L"PageNum", L"7"}, {L"Left", L"1"},
                                                     {L"Top", L"2"}, {L"Right", L"3"}, {L"Bottom", L"4"}})},
                                     {TocEntry(L"Four", {},
                                               {TocEntry(L"Five", {uriFirst})})})})}),
        TocEntry(L"Last", {go({{L"Type", L"Fit"}, {L"PageNum", L"10"}})})};
    druxtest::OpenedBook opened(book);
    ASSERT_EQ(0, opened.OpenCode);

    IXEKOutlines* outlines = opened.Face->GetOutlines();
    ASSERT_NE(nullptr, outlines);
    auto* root = static_cast<IXEKOutlineElem*>(outlines->QueryInterface(kXEKIIDOutlineElem));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(nullptr, root->GetTitle());
    std::vector<TocRow> rows;
    CollectToc(root, 0, rows);
    const std::vector<TocRow> expected = {
        {0, L"One", true, 1, 3, 10, 20, 1.5},
        // Named by ID: the number comes from the document's page tree.
        {1, L"Two", true, 3, 5, 0, 40, 0},
        {2, L"Three", true, 5, 7, 1, 2, 0},
        {3, L"Four", false, -1, 0, 0, 0, 0},
        {4, L"Five", false, -1, 0, 0, 0, 0},
        {0, L"Last", true, 2, 10, 0, 0, 0},
    };
    EXPECT_EQ(expected, rows);
}

// ---- Writing and reading back -------------------------------------------------------

// The entries' shape as text: title, expanded flag, colour (when asked),
// the actions' events and operation kinds, then the children.
std::string DescribeEntries(const CXPLOutlineElem& entry, bool withColor)
{
    std::string text;
    if (entry.Children == nullptr)
        return text;
    for (const CXPLOutlineElem* child : *entry.Children) {
        text += "(" + druxtest::Narrow(child->Title.GetBuffer());
        text += child->Expanded ? "" : " closed";
        if (withColor)
            text += " #" + std::to_string(child->Color.argb & 0xFFFFFF);
        if (child->Actions != nullptr && child->Actions->Actions != nullptr) {
            for (const CXPLAction* action : *child->Actions->Actions) {
                text += " [" + std::to_string(action->Event);
                for (const CXPLActionOp* operation : *action->Operations)
                    text += ' ' + std::to_string(operation->GetType());
                text += "]";
            }
        }
        text += DescribeEntries(*child, withColor) + ")";
    }
    return text;
}

size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string WithOutlines(const std::string& outlines)
{
    return modeltest::DocumentWith("", "", "", outlines);
}

TEST(Outlines, EntriesWrittenForOneZeroAndOneOneReadBackAsTheSameTree)
{
    const std::string source = WithOutlines(
        "<Outlines>"
        "<OutlineElem Title=\"A\" Count=\"3\" Expanded=\"true\"><TextColor Value=\"[R #FF #0 #0]\"/>"
        "<Actions><Action Event=\"ME\"><Goto><Dest Type=\"Fit\" PageNum=\"1\"/></Goto>"
        "<URI URI=\"https://example.org/\"/></Action></Actions>"
        "<OutlineElem Title=\"A.1\" Expanded=\"false\"><TextStyle>1F</TextStyle></OutlineElem>"
        "<OutlineElem Title=\"A.2\"><OutlineElem Title=\"A.2.1\"/></OutlineElem>"
        "</OutlineElem>"
        "<OutlineElem Title=\"B\"/>"
        "</Outlines>");
    for (const int32_t version : {256, 257}) {
        SCOPED_TRACE(version);
        modeltest::TestDocument test(version);
        ASSERT_EQ(0, test.Load(source));
        auto* editor = static_cast<CXPLOutlinesEditor*>(test.Document->Outlines->GetEditor());
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(editor->HasEntries());
        const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Outlines", nullptr);
            const int rc = editor->WriteEntries(writer, 16, version);
            writer->EndElement(L"Outlines", nullptr);
            return rc;
        });
        ASSERT_EQ(0, written.Code);
        // Up to 1.0 every entry carries its colour, the default one too;
        // "Count", "TextStyle" and a true "Expanded" are never written.
        EXPECT_EQ(version == 256 ? 5u : 0u, Occurrences(written.Text, "<TextColor"));
        EXPECT_EQ(0u, Occurrences(written.Text, "Count="));
        EXPECT_EQ(0u, Occurrences(written.Text, "TextStyle"));
        EXPECT_EQ(1u, Occurrences(written.Text, "Expanded=\"false\""));
        EXPECT_EQ(1u, Occurrences(written.Text, "Expanded="));

        modeltest::TestDocument again(version);
        ASSERT_EQ(0, again.Load(WithOutlines(written.Text))) << written.Text;
        ASSERT_NE(nullptr, again.Document->Outlines);
        const bool withColor = version == 256;
        EXPECT_EQ(DescribeEntries(*test.Document->Outlines, withColor),
                  DescribeEntries(*again.Document->Outlines, withColor));
        if (withColor) {
            EXPECT_EQ("(A #16711680 [1 1 4](A.1 closed #0)(A.2 #0(A.2.1 #0)))(B #0)",
                      DescribeEntries(*again.Document->Outlines, true));
        }
    }
}

TEST(Outlines, EditsKeepTheTreeConsistentAndAnswerTheirCodes)
{
    interactivetest::Owner document;
    CXPLOutlines root;
    ASSERT_EQ(0, root.SetOwner(&document));
    auto* rootEditor = static_cast<CXPLOutlinesEditor*>(root.GetEditor());
    ASSERT_NE(nullptr, rootEditor);

    // An empty root has no entries and writes none.
    EXPECT_FALSE(rootEditor->HasEntries());
    EXPECT_EQ(kXPLOutlineMoveNoChildren, rootEditor->MoveChild(0, 1));
    const druxtest::WrittenXML empty =
        druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return rootEditor->WriteEntries(writer, 16, 259); });
    EXPECT_EQ(0, empty.Code);
    EXPECT_EQ("", empty.Text);

    IXEKOutlineElem* made = nullptr;
    ASSERT_EQ(0, rootEditor->AppendNewChild(&made));
    static_cast<CXPLOutlineElem*>(made)->Title = L"first";
    ASSERT_EQ(0, rootEditor->AppendNewChild(&made));
    static_cast<CXPLOutlineElem*>(made)->Title = L"second";
    // An index past the end appends.
    ASSERT_EQ(0, rootEditor->InsertNewChild(100, &made));
    static_cast<CXPLOutlineElem*>(made)->Title = L"third";
    EXPECT_EQ(made, root.GetChild(2));
    EXPECT_EQ(&root, static_cast<CXPLOutlineElem*>(made)->Owner);
    EXPECT_TRUE(rootEditor->HasEntries());

    EXPECT_EQ(5, rootEditor->MoveChild(1, 1));
    EXPECT_EQ(5, rootEditor->MoveChild(0, 3));
    EXPECT_EQ(0, rootEditor->MoveChild(0, 2));
    EXPECT_EQ(std::wstring(L"second third first"),
              std::wstring(root.GetChild(0)->GetTitle()) + L" " + root.GetChild(1)->GetTitle() + L" " +
                  root.GetChild(2)->GetTitle());
    EXPECT_EQ(5, rootEditor->RemoveChild(3));

    // A child moved from another entry leaves it and takes its new owner.
    auto* second = static_cast<CXPLOutlineElem*>(root.GetChild(0));
    auto* secondEditor = static_cast<CXPLOutlineElemEditor*>(second->GetEditor());
    ASSERT_EQ(0, secondEditor->MoveChildFrom(0, &root, 2));
    EXPECT_EQ(2u, root.GetChildCount());
    EXPECT_EQ(std::wstring(L"first"), second->GetChild(0)->GetTitle());
    EXPECT_EQ(second, static_cast<CXPLOutlineElem*>(second->GetChild(0))->Owner);
    EXPECT_EQ(5, secondEditor->MoveChildFrom(0, &root, 9));

    // An entry's editor is made without asking its owner; the root's only
    // when editing is granted.
    document.Refuses = true;
    CXPLOutlines refused;
    ASSERT_EQ(0, refused.SetOwner(&document));
    EXPECT_EQ(nullptr, refused.GetEditor());
    EXPECT_EQ(nullptr, refused.QueryInterface(kXEKIIDOutlinesEditor));
    CXPLOutlineElem entry;
    ASSERT_EQ(0, entry.SetOwner(&document));
    EXPECT_NE(nullptr, entry.QueryInterface(kXEKIIDOutlineElemEditor));

    // Writing an entry without a title fails.
    EXPECT_EQ(kXPLOutlineNoTitle, static_cast<CXPLOutlineElemEditor*>(entry.GetEditor())->Write(
                                      reinterpret_cast<IEosXMLSAXWriter*>(1), 16, 259));
    EXPECT_EQ(5, static_cast<CXPLOutlineElemEditor*>(entry.GetEditor())->Write(nullptr, 16, 259));
}

// ---- Page deletion -------------------------------------------------------------------

std::string TenPages()
{
    std::string pages = "<PageSet Count=\"10\">";
    for (int n = 1; n <= 10; ++n)
        pages += "<Page ID=\"" + std::to_string(1000 + n) + "\" BaseLoc=\"P" + std::to_string(n) + ".xml\"/>";
    return pages + "</PageSet>";
}

std::string GotoTo(const std::string& dest)
{
    return "<Action Event=\"ME\"><Goto><Dest Type=\"Fit\" " + dest + "/></Goto></Action>";
}

// The page of every Goto of the entries, in document order; -1 for an
// entry without one.
void CollectPages(const CXPLOutlineElem& entry, std::vector<int64_t>& pages)
{
    if (entry.Children == nullptr)
        return;
    for (const CXPLOutlineElem* child : *entry.Children) {
        if (child->Actions == nullptr) {
            pages.push_back(-1);
        } else {
            for (const CXPLAction* action : *child->Actions->Actions) {
                for (const CXPLActionOp* operation : *action->Operations)
                    pages.push_back(static_cast<const CXPLGotoActionOp*>(operation)->Dest.PageNum);
            }
        }
        CollectPages(*child, pages);
    }
}

TEST(Outlines, DeletingPagesThreeAndFourOfTenDropsTheirGotosAndMovesTheLaterOnesDown)
{
    const std::string document =
        "<Document><CommonData><MaxUnitID>2000</MaxUnitID><PageArea><PhysicalBox>0 0 10 10</PhysicalBox><ApplicationBox>0 0 10 10"
        "</ApplicationBox><ContentBox>0 0 10 10</ContentBox></PageArea></CommonData><Pages>" +
        TenPages() + "</Pages><Outlines>" +
        "<OutlineElem Title=\"2\"><Actions>" + GotoTo("PageNum=\"2\"") + "</Actions>" +
        "<OutlineElem Title=\"3\"><Actions>" + GotoTo("PageNum=\"3\"") + "</Actions>" +
        "<OutlineElem Title=\"5\"><Actions>" + GotoTo("PageNum=\"5\"") + "</Actions></OutlineElem>" +
        "</OutlineElem>" +
        "<OutlineElem Title=\"4 by ID\"><Actions>" + GotoTo("PageID=\"1004\"") + "</Actions></OutlineElem>" +
        "</OutlineElem>" +
        "<OutlineElem Title=\"7 by ID, anchor only\"><Actions><Action Event=\"ME\">" +
        "<Goto><Dest Type=\"Fit\" PageID=\"1007\"/></Goto><Goto><Dest Type=\"Fit\" AnchorName=\"x\"/></Goto>" +
        "</Action></Actions></OutlineElem>" +
        "<OutlineElem Title=\"10\"><Actions>" + GotoTo("PageNum=\"10\"") + "</Actions></OutlineElem>" +
        "</Outlines></Document>";
    modeltest::TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(document)) << ::testing::PrintToString(test.TakeCodes());
    ASSERT_EQ(10u, test.Document->PageCount);
    auto* editor = static_cast<CXPLOutlinesEditor*>(test.Document->Outlines->GetEditor());
    ASSERT_NE(nullptr, editor);

    // As the document's editor does when pages 3 and 4 go.
    ASSERT_EQ(0, editor->UpdatePageRefs(3, 5));
    ASSERT_EQ(0, editor->ShiftPageRefs(3, -2));
    std::vector<int64_t> pages;
    CollectPages(*test.Document->Outlines, pages);
    // Entries keep their place; their Gotos into the deleted pages are gone
    // (one named by ID too), the later ones name their new numbers, and a
    // Goto that names no page stays as it was.
    EXPECT_EQ((std::vector<int64_t>{2, 3, 5, 0, 8}), pages);
}

}  // namespace
