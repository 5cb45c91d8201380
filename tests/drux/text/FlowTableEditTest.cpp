// The editors of flow tables: inserts, removals and setters with their codes
// and change notices, a table edited through the kit faces written as XML
// and read back by the structure parser, write-read-write rounds that give
// the same bytes, the codes of a failing writer, an edited table counted and
// laid out again, and a saved book that reopens with the edited table.
// TablesForTheIndependentCheck writes the tables that
// fixtures/check_flow_tables.py checks with Python's own XML parser.
#include <gtest/gtest.h>

#include "../core/EditingTestSupport.h"
#include "StructureTestSupport.h"
#include "StructuredBookSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/reflow/XPLFlowTableEditor.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Passed both to the writers and to StructureDocument, so tables are written and read under the
// same format number. One step lower, 0x102, a paragraph leaves its table out, as the golden test
// shows, so most checks here would have no table to compare.
constexpr int32_t kTableV13 = 0x103;

// The owner of a table under test: its editor counts the change notices
// that reach it.
class NoticeCounter : public CXPLEditorObject {
public:
    // The object is handed to the base as the one this editor serves; the counter adds no state of
    // its own beyond Notices.
    explicit NoticeCounter(CXPLObject* object) : CXPLEditorObject(object) {}
    // Both kinds of notice raise the same counter, so a test can tell how many notices an edit
    // sent but not which kind. The arguments are ignored, and the answer 0 lets the edit go on as
    // done.
    int ChildReplaced(CXPLObject*, int) override
    {
        ++Notices;
        return 0;
    }
    int StructureChanged() override
    {
        ++Notices;
        return 0;
    }
    // Grows over the whole life of the holder and is not reset. Tests take the value before and
    // after an edit and compare the difference.
    int Notices = 0;
};

// Stands where a paragraph would normally own the table. Its editor has to be the same object on
// every call, because the count lives in that editor: HeldTable::Notices asks for it again each
// time it reads the number.
class TableHolder : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return -1; }
    CXPLEditorObject* GetEditor() override { return EnsureEditor<NoticeCounter>(this); }
};

// Answers null both for a null object and for an object that gives no such face. The cast trusts
// the caller: Face and identifier must name the same interface, since the compiler cannot check
// one against the other. The wrappers below exist to keep each pair together in one place.
template <typename Face>
Face* FaceOf(IXEKUnknown* object, int32_t identifier)
{
    return object != nullptr ? static_cast<Face*>(object->QueryInterface(identifier)) : nullptr;
}

// This and the wrappers after it return the editor's face unchecked. Most tests chain a call
// straight onto the result, so they rely on the object having an owner chain that allows editing.
IXEKFlowTableEditor* TableEditorOf(IXEKUnknown* table) { return FaceOf<IXEKFlowTableEditor>(table, kXEKIIDFlowTableEditor); }
IXEKFlowTableCaptionEditor* CaptionEditorOf(IXEKUnknown* caption)
{
    return FaceOf<IXEKFlowTableCaptionEditor>(caption, kXEKIIDFlowTableCaptionEditor);
}
IXEKFlowTableRowGroupEditor* GroupEditorOf(IXEKUnknown* group)
{
    return FaceOf<IXEKFlowTableRowGroupEditor>(group, kXEKIIDFlowTableRowGroupEditor);
}
IXEKFlowTableRowEditor* RowEditorOf(IXEKUnknown* row) { return FaceOf<IXEKFlowTableRowEditor>(row, kXEKIIDFlowTableRowEditor); }
IXEKFlowTableCellEditor* CellEditorOf(IXEKUnknown* cell)
{
    return FaceOf<IXEKFlowTableCellEditor>(cell, kXEKIIDFlowTableCellEditor);
}
IXEKFlowTableCellComponentEditor* ComponentEditorOf(IXEKUnknown* component)
{
    return FaceOf<IXEKFlowTableCellComponentEditor>(component, kXEKIIDFlowTableCellComponentEditor);
}
IXEKParagraphEditor* ParagraphEditorOf(IXEKUnknown* paragraph)
{
    return FaceOf<IXEKParagraphEditor>(paragraph, kXEKIIDParagraphEditor);
}

// The table inside its "Table" element, as the paragraph's editor writes
// it.
druxtest::WrittenXML WrittenTable(CXPLFlowTable& table, int32_t version = kTableV13)
{
    return druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        auto* editor = static_cast<CXPLFlowTableEditor*>(table.GetEditor());
        if (editor == nullptr)
            return -1;
        writer->StartElement(L"Table", nullptr);
        const int rc = editor->WriteXML(writer, 16, version);
        writer->EndElement(L"Table", nullptr);
        return rc;
    });
}

// A table of a holder that counts the notices.
struct HeldTable {
    HeldTable()
    {
        // The owner has to be set before the editor is asked for: whether a table gives an editor
        // depends on its owner, and the notices counted by the tests travel to that owner.
        Table.SetOwner(&Holder);
        Editor = TableEditorOf(&Table);
    }
    int Notices() { return static_cast<NoticeCounter*>(Holder.GetEditor())->Notices; }
    // A failed write is reported as a test failure here, yet the text produced so far is still
    // returned, so the caller's comparison also runs and shows how far the writer came.
    std::string Written()
    {
        const druxtest::WrittenXML written = WrittenTable(Table);
        EXPECT_EQ(0, written.Code);
        return written.Text;
    }
    // Adds a body group of one row of one cell and answers the cell.
    IXEKFlowTableCell* AddCell()
    {
        IXEKFlowTableRowGroup* group = nullptr;
        IXEKFlowTableRow* row = nullptr;
        IXEKFlowTableCell* cell = nullptr;
        EXPECT_EQ(0, Editor->InsertRowGroup(0, &group));
        EXPECT_EQ(0, GroupEditorOf(group)->InsertRow(0, &row));
        EXPECT_EQ(0, RowEditorOf(row)->InsertCell(0, &cell));
        return cell;
    }

    TableHolder Holder;  // declared first: it outlives the table
    CXPLFlowTable Table;
    // Borrowed from Table and not released here. It stays null when the table gives no editor,
    // which the case loop asserts against before using it.
    IXEKFlowTableEditor* Editor = nullptr;
};

// A structure of one paragraph holding the written table, read back.
struct ReadBackTable {
    explicit ReadBackTable(const std::string& table)
    {
        Code = Doc.ReadStructure(structuretest::StructureWith("<Paragraph>" + table + "</Paragraph>"));
        if (!Doc.Parser.Paragraphs.empty())
            Table = Doc.Parser.Paragraphs[0]->FlowTable;
    }
    structuretest::StructureDocument Doc{kTableV13};
    // The reader's own result. It tells only about the read as a whole, so tests check Table as
    // well before they follow it.
    int Code = -1;
    // Points to the table held by the first parsed paragraph of Doc, so it may be used only while
    // this object lives.
    CXPLFlowTable* Table = nullptr;
};

// The opening tag of a table whose attributes nobody has set. ColCount and CellSpacing are written
// even at 0, while StyleID is left out at 0. The case loop cuts off the final bracket to build the
// self-closing form as well.
const std::string kOpen = "<Table ColCount=\"0\" CellSpacing=\"0\">";

TEST(FlowTableEditors, TheEdgeCasesAnswerTheirCodesNoticesAndXML)
{
    // One row of the table-driven test. Setup prepares the table, Edit does what is measured and
    // may hold further expectations, and the last three fields state its answer, the notices it
    // sent and the XML left behind.
    struct Case {
        const char* Name;
        std::function<void(HeldTable&)> Setup;  // notices not counted
        std::function<int(HeldTable&)> Edit;
        int Code;
        int Notices;
        // Empty means that the table is expected to have no children, so the loop compares with a
        // self-closing element. The setters case is the exception: its string is empty too, but
        // the loop compares it with a literal of its own.
        std::string Written;  // inside the table's element
    };
    const std::vector<Case> cases = {
        {"a group inserted past the count is appended, at 0 in front", nullptr,
         [](HeldTable& t) {
             // Position 5 in an empty table appends the footer, 0 puts the header in front of it,
             // and 2 equals the count by then, so the body lands last. The third group gets no
             // type and is written as Body, the default. Three inserts and two SetRowType calls
             // make the 5 notices.
             IXEKFlowTableRowGroup* group = nullptr;
             EXPECT_EQ(0, t.Editor->InsertRowGroup(5, &group));
             GroupEditorOf(group)->SetRowType(2);
             EXPECT_EQ(0, t.Editor->InsertRowGroup(0, &group));
             GroupEditorOf(group)->SetRowType(0);
             EXPECT_EQ(0, t.Editor->InsertRowGroup(2, &group));
             // An inserted group must know its table as owner, because notices and the permission
             // to edit go through that link.
             EXPECT_EQ(&t.Table, static_cast<CXPLFlowTableRowGroup*>(group)->Owner);
             return 0;
         },
         0, 5, "<RowGroup Type=\"Header\"/><RowGroup Type=\"Footer\"/><RowGroup Type=\"Body\"/>"},
        {"rows and cells inserted past the count are appended", nullptr,
         [](HeldTable& t) {
             // The notices add up to 9: three from AddCell, then two cell inserts with a span set
             // on each, then a row insert and its style. The cell put in at 7 goes behind the
             // first one and the cell put in at 0 goes in front, which gives the order RowSpan 3,
             // plain, ColSpan 2.
             IXEKFlowTableCell* first = t.AddCell();
             // The row is reached back through the cell's Owner, so this also relies on InsertCell
             // having set that link.
             auto* row = static_cast<CXPLFlowTableRow*>(static_cast<CXPLFlowTableCell*>(first)->Owner);
             IXEKFlowTableCell* cell = nullptr;
             EXPECT_EQ(0, RowEditorOf(row)->InsertCell(7, &cell));
             CellEditorOf(cell)->SetColSpan(2);
             EXPECT_EQ(0, RowEditorOf(row)->InsertCell(0, &cell));
             CellEditorOf(cell)->SetRowSpan(3);
             IXEKFlowTableRow* added = nullptr;
             EXPECT_EQ(0, GroupEditorOf(t.Table.GetRowGroup(0))->InsertRow(9, &added));
             RowEditorOf(added)->SetStyleID(8);
             return 0;
         },
         0, 9,
         "<RowGroup Type=\"Body\"><Row><Cell RowSpan=\"3\"/><Cell/><Cell ColSpan=\"2\"/></Row><Row StyleID=\"8\"/>"
         "</RowGroup>"},
        {"RemoveRow(0) of a group without rows: 21670425 and no notice",
         [](HeldTable& t) { t.Editor->InsertRowGroup(0, nullptr); },
         [](HeldTable& t) { return GroupEditorOf(t.Table.GetRowGroup(0))->RemoveRow(0); }, kXPLFlowTableEditNoRow, 0,
         "<RowGroup Type=\"Body\"/>"},
        {"the other removals of what is not there, and emptying empty lists",
         [](HeldTable& t) { t.AddCell(); },
         [](HeldTable& t) {
             // Index 1 is just past the single group, row and cell, so the removals by index are
             // tried at the first position that is not there. Every list has its own code, which
             // tells a caller what was missing.
             CXPLFlowTableRowGroup* group = t.Table.GetRowGroup(0);
             CXPLFlowTableRow* row = group->GetRow(0);
             CXPLFlowTableCell* cell = row->GetCell(0);
             EXPECT_EQ(kXPLFlowTableEditNoColInfo, t.Editor->RemoveColInfo(0));
             EXPECT_EQ(kXPLFlowTableEditNoRowGroup, t.Editor->RemoveRowGroup(1));
             EXPECT_EQ(kXPLFlowTableEditNoRow, GroupEditorOf(group)->RemoveRow(1));
             EXPECT_EQ(kXPLFlowTableEditNoCell, RowEditorOf(row)->RemoveCell(1));
             EXPECT_EQ(kXPLFlowTableEditNoParagraph, CellEditorOf(cell)->RemoveParagraph(0));
             EXPECT_EQ(kXPLFlowTableEditNoComponent, CellEditorOf(cell)->RemoveComponent(0));
             // Emptying a list that is already empty counts as success, unlike removing one item
             // by index. No notice is sent either, so an owner does not throw away its layout for
             // an edit that changed nothing.
             EXPECT_EQ(0, t.Editor->RemoveAllColInfo());
             EXPECT_EQ(0, CellEditorOf(cell)->RemoveAll());
             return 0;
         },
         0, 0, "<RowGroup Type=\"Body\"><Row><Cell/></Row></RowGroup>"},
        {"InsertComponent into a cell holding a paragraph: 21670208, after RemoveAll it is taken",
         [](HeldTable& t) { CellEditorOf(t.AddCell())->InsertParagraph(0, nullptr); },
         [](HeldTable& t) {
             // A cell holds either paragraphs or components. The refused insert sends no notice
             // and leaves the out pointer null. The 3 notices come from RemoveAll, which had one
             // filled list to empty, from the second insert and from SetMarker.
             IXEKFlowTableCellEditor* cell = CellEditorOf(t.Table.GetRowAt(0)->GetCell(0));
             IXEKFlowTableCellComponent* component = nullptr;
             EXPECT_EQ(kXPLFlowTableEditCellHasParagraphs, cell->InsertComponent(0, &component));
             EXPECT_EQ(nullptr, component);
             EXPECT_EQ(0, cell->RemoveAll());
             EXPECT_EQ(0, cell->InsertComponent(0, &component));
             EXPECT_NE(nullptr, component);
             return ComponentEditorOf(component)->SetMarker(2, 1);
         },
         0, 3, "<RowGroup Type=\"Body\"><Row><Cell><Marker Type=\"Tab\" Value=\"1\"/></Cell></Row></RowGroup>"},
        {"InsertParagraph into a cell holding a component: 21670184",
         [](HeldTable& t) { CellEditorOf(t.AddCell())->InsertComponent(0, nullptr); },
         [](HeldTable& t) {
             // The same rule seen from the other side, with a code of its own. The component from
             // Setup stays in the cell but has neither marker nor reference, so the cell is still
             // written as an empty element.
             IXEKParagraph* paragraph = nullptr;
             const int rc = CellEditorOf(t.Table.GetRowAt(0)->GetCell(0))->InsertParagraph(0, &paragraph);
             EXPECT_EQ(nullptr, paragraph);
             return rc;
         },
         kXPLFlowTableEditCellHasComponents, 0, "<RowGroup Type=\"Body\"><Row><Cell/></Row></RowGroup>"},
        {"RemoveAll of a cell with both lists reports each list",
         [](HeldTable& t) {
             // The lists are filled directly because the editor refuses to mix them. RemoveAll
             // then has two filled lists to empty and sends one notice for each, hence 2, where a
             // cell with one filled list sends 1.
             CXPLFlowTableCell* cell = static_cast<CXPLFlowTableCell*>(t.AddCell());
             cell->Components.push_back(new CXPLFlowTableCellComponent());
             cell->Paragraphs.push_back(new CXPLParagraph());
         },
         [](HeldTable& t) { return CellEditorOf(t.Table.GetRowAt(0)->GetCell(0))->RemoveAll(); }, 0, 2,
         "<RowGroup Type=\"Body\"><Row><Cell/></Row></RowGroup>"},
        {"SetMarker(1, 4) turns a page reference into four spaces and keeps its IDs",
         [](HeldTable& t) {
             IXEKFlowTableCellComponent* component = nullptr;
             CellEditorOf(t.AddCell())->InsertComponent(0, &component);
             // The struct lists style, page, IDs and ID count in that order, so this reference has
             // style 5, page 2 and the IDs 3 and 7.
             const int64_t ids[] = {3, 7};
             const __XEK_FLOWTABLE_REFOBJ reference{5, 2, ids, 2};
             ComponentEditorOf(component)->SetReference(&reference);
         },
         [](HeldTable& t) {
             CXPLFlowTableCellComponent* component = t.Table.GetRowAt(0)->GetCell(0)->GetComponent(0);
             EXPECT_TRUE(component->IsReference());
             // Switching the kind resets page and style to 0 but leaves RefIDList as it was. The
             // leftover IDs do not reach the XML, since the component is written as a marker once
             // it is one.
             const int rc = ComponentEditorOf(component)->SetMarker(1, 4);
             EXPECT_TRUE(component->IsMarker());
             EXPECT_EQ(0, component->PageID);
             EXPECT_EQ(0, component->StyleID);
             EXPECT_EQ((std::vector<int64_t>{3, 7}), component->RefIDList);
             return rc;
         },
         0, 1, "<RowGroup Type=\"Body\"><Row><Cell><Marker Type=\"Space\" Value=\"4\"/></Cell></Row></RowGroup>"},
        {"SetReference keeps the value, ClearContent the page, style and value; null is refused",
         [](HeldTable& t) {
             IXEKFlowTableCellComponent* component = nullptr;
             CellEditorOf(t.AddCell())->InsertComponent(0, &component);
             ComponentEditorOf(component)->SetMarker(1, 6);
         },
         [](HeldTable& t) {
             CXPLFlowTableCellComponent* component = t.Table.GetRowAt(0)->GetCell(0)->GetComponent(0);
             IXEKFlowTableCellComponentEditor* editor = ComponentEditorOf(component);
             // A null record answers 5 and changes nothing, so it adds no notice: the 2 expected
             // ones belong to SetReference and ClearContent.
             EXPECT_EQ(5, editor->SetReference(nullptr));
             // The count says 3 but the pointer is null. The editor has to go by the pointer here
             // and store an empty list, not read three IDs from nowhere.
             const __XEK_FLOWTABLE_REFOBJ noIDs{4, 9, nullptr, 3};
             EXPECT_EQ(0, editor->SetReference(&noIDs));
             EXPECT_TRUE(component->IsReference());
             EXPECT_TRUE(component->RefIDList.empty());
             EXPECT_EQ(6, component->Value);
             EXPECT_EQ(0, editor->ClearContent());
             EXPECT_FALSE(component->IsMarker());
             // Still a reference to the page, with no ID to show.
             EXPECT_TRUE(component->IsReference());
             __XEK_FLOWTABLE_REFOBJ read;
             // IsReference and GetReference answer different questions: the first is still true
             // for the cleared component, the second gives an error code because there are no IDs
             // to hand out. Code that needs the IDs should go by GetReference's code.
             EXPECT_EQ(kXPLFlowTableNotReference, component->GetReference(&read));
             EXPECT_EQ(9, component->PageID);
             EXPECT_EQ(4, component->StyleID);
             return 0;
         },
         // Neither a reference without IDs nor a cleared component is
         // written: they would read back as nothing.
         0, 2, "<RowGroup Type=\"Body\"><Row><Cell/></Row></RowGroup>"},
        {"the caption and its paragraph are made once", nullptr,
         [](HeldTable& t) {
             IXEKFlowTableCaption* first = nullptr;
             IXEKFlowTableCaption* second = nullptr;
             // Creating the caption sends one notice and creating its paragraph another. The
             // second call of each finds what is there, returns the same pointer and stays silent,
             // so the total is 2 and not 4.
             EXPECT_EQ(0, t.Editor->GetOrCreateCaption(&first));
             EXPECT_EQ(0, t.Editor->GetOrCreateCaption(&second));
             EXPECT_EQ(first, second);
             // A new caption has position 0, which is written without a Position attribute.
             EXPECT_EQ(0, first->GetPosition());
             IXEKParagraph* paragraph = nullptr;
             IXEKParagraph* again = nullptr;
             EXPECT_EQ(0, CaptionEditorOf(first)->GetOrCreateParagraph(&paragraph));
             EXPECT_EQ(0, CaptionEditorOf(first)->GetOrCreateParagraph(&again));
             EXPECT_NE(nullptr, paragraph);
             EXPECT_EQ(paragraph, again);
             // The paragraph belongs to the caption and not to the table directly, so its notices
             // pass through the caption on their way up.
             EXPECT_EQ(t.Table.Caption, static_cast<CXPLParagraph*>(paragraph)->Owner);
             return 0;
         },
         0, 2, "<Caption><Paragraph/></Caption>"},
        {"a caption without a paragraph is not written, and removing none reports", nullptr,
         [](HeldTable& t) {
             // Removing a caption that does not exist succeeds and still sends a notice, unlike
             // RemoveAllColInfo on an empty list. With the creation and SetPosition that makes 3.
             EXPECT_EQ(0, t.Editor->RemoveCaption());
             IXEKFlowTableCaption* caption = nullptr;
             EXPECT_EQ(0, t.Editor->GetOrCreateCaption(&caption));
             return CaptionEditorOf(caption)->SetPosition(1);
         },
         0, 3, ""},
        {"a column record added writes its column numbers", nullptr,
         [](HeldTable& t) {
             // The record's fields are style, column numbers, their count and the width ratio. The
             // null record is refused with 5 before any notice, so the two records that are taken
             // account for both notices.
             const int32_t columns[] = {0, 2};
             EXPECT_EQ(5, t.Editor->AddColInfo(nullptr));
             const __XEK_FLOWTABLE_COLINFO record{6, columns, 2, 2.5};
             EXPECT_EQ(0, t.Editor->AddColInfo(&record));
             // A null list with a count of 4 is stored as no columns at all, reads back with a
             // count of 0 and is written as empty brackets. Its style 0 is left out of the XML,
             // while the ratio is written even at 1.
             const __XEK_FLOWTABLE_COLINFO none{0, nullptr, 4, 1.0};
             EXPECT_EQ(0, t.Editor->AddColInfo(&none));
             __XEK_FLOWTABLE_COLINFO read;
             EXPECT_EQ(0, t.Table.GetColInfo(0, &read));
             EXPECT_EQ(2u, read.IndexCount);
             EXPECT_EQ(0, t.Table.GetColInfo(1, &read));
             EXPECT_EQ(0u, read.IndexCount);
             return 0;
         },
         0, 2, "<ColInfo StyleID=\"6\" WidthRatio=\"2.5\" Index=\"[0 2 ]\"/><ColInfo WidthRatio=\"1\" Index=\"[]\"/>"},
        {"setters take any value; what the format cannot say is left out", nullptr,
         [](HeldTable& t) {
             // Eleven calls send a notice here: three in AddCell and the eight that follow it,
             // with the final SetStyleID among them. The setters do not check their values, so a
             // value the format lacks is held in memory until the writer meets it.
             IXEKFlowTableCell* cell = t.AddCell();
             EXPECT_EQ(0, GroupEditorOf(t.Table.GetRowGroup(0))->SetRowType(7));
             EXPECT_EQ(0, GroupEditorOf(t.Table.GetRowGroup(0))->SetRepeat(true));
             EXPECT_EQ(0, CellEditorOf(cell)->SetColSpan(0));
             EXPECT_EQ(0, CellEditorOf(cell)->SetStyleID(-3));
             IXEKFlowTableCellComponent* component = nullptr;
             EXPECT_EQ(0, CellEditorOf(cell)->InsertComponent(0, &component));
             // Marker type 9 has no name in the format, so the writer drops the whole component.
             // For the group's type 7 it drops only the Type attribute and keeps the group, and
             // for the cell the style -3 is dropped while the span 0 is written.
             EXPECT_EQ(0, ComponentEditorOf(component)->SetMarker(9, -1));
             EXPECT_EQ(0, t.Editor->SetCellSpacing(-2.25));
             return t.Editor->SetStyleID(12);
         },
         0, 11, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HeldTable table;
        ASSERT_NE(nullptr, table.Editor);
        if (c.Setup)
            c.Setup(table);
        // Taken after Setup, so the difference below belongs to Edit alone.
        const int before = table.Notices();
        EXPECT_EQ(c.Code, c.Edit(table));
        EXPECT_EQ(c.Notices, table.Notices() - before);
        // This case changes the attributes of the table itself, so kOpen no longer fits and the
        // full text is spelled out. The choice hangs on the start of the case's name: renaming the
        // case means changing this test too.
        if (std::string(c.Name).rfind("setters", 0) == 0)
            EXPECT_EQ("<Table StyleID=\"12\" ColCount=\"0\" CellSpacing=\"-2.25\"><RowGroup><Row><Cell ColSpan=\"0\"/>"
                      "</Row></RowGroup></Table>",
                      table.Written());
        else
            EXPECT_EQ(kOpen.substr(0, kOpen.size() - 1) + (c.Written.empty() ? "/>" : ">" + c.Written + "</Table>"),
                      table.Written());
    }
}

TEST(FlowTableEditors, AColumnCountTheReaderRefusesIsNotWritten)
{
    // The reader refuses a count above its bound, and the table with it.
    const std::string over = std::to_string(kXPLFlowTableMaxColumns + 1);
    // The count is one above the bound, so this takes the smallest value that the reader turns
    // down. The paragraph around it is still parsed; it just has no table.
    ReadBackTable refused("<Table ColCount=\"" + over + "\" CellSpacing=\"0\"/>");
    EXPECT_EQ(nullptr, refused.Table);
    // So the editor's count is taken, but the save fails rather than write
    // a table that would be lost.
    HeldTable held;
    EXPECT_EQ(0, held.Editor->SetColCount(kXPLFlowTableMaxColumns + 1));
    EXPECT_EQ(kXPLFlowTableMaxColumns + 1, held.Table.GetColCount());
    EXPECT_EQ(kXPLFlowTableWriteColCount, WrittenTable(held.Table).Code);
    // The bound itself is allowed. Lowering the count is enough to make the same table writable
    // again, so the failed write has left nothing behind that blocks a later one.
    EXPECT_EQ(0, held.Editor->SetColCount(kXPLFlowTableMaxColumns));
    EXPECT_EQ("<Table ColCount=\"" + std::to_string(kXPLFlowTableMaxColumns) + "\" CellSpacing=\"0\"/>",
              held.Written());
}

TEST(FlowTableEditors, EditorsAnswerTheirFacesAndAreRefusedWithTheirOwner)
{
    HeldTable held;
    IXEKFlowTableCell* cell = held.AddCell();
    IXEKFlowTableCellComponent* component = nullptr;
    ASSERT_EQ(0, CellEditorOf(cell)->InsertComponent(0, &component));
    // Pairs an object with the identifier of its own face and that of its editor, so that the same
    // questions can be put to all six types in one loop.
    struct Face {
        IXEKUnknown* Object;
        int32_t ObjectIdentifier;
        int32_t EditorIdentifier;
    };
    CXPLFlowTableRowGroup* group = held.Table.GetRowGroup(0);
    IXEKFlowTableCaption* caption = nullptr;
    ASSERT_EQ(0, held.Editor->GetOrCreateCaption(&caption));
    const Face faces[] = {
        {static_cast<IXEKFlowTable*>(&held.Table), kXEKIIDFlowTable, kXEKIIDFlowTableEditor},
        {caption, kXEKIIDFlowTableCaption, kXEKIIDFlowTableCaptionEditor},
        {group, kXEKIIDFlowTableRowGroup, kXEKIIDFlowTableRowGroupEditor},
        {group->GetRow(0), kXEKIIDFlowTableRow, kXEKIIDFlowTableRowEditor},
        {cell, kXEKIIDFlowTableCell, kXEKIIDFlowTableCellEditor},
        {component, kXEKIIDFlowTableCellComponent, kXEKIIDFlowTableCellComponentEditor},
    };
    for (const Face& face : faces) {
        SCOPED_TRACE(face.EditorIdentifier);
        auto* editor = static_cast<IXEKUnknown*>(face.Object->QueryInterface(face.EditorIdentifier));
        ASSERT_NE(nullptr, editor);
        // Asking twice must give the same editor. Were a new one made for each question, an
        // editor's pointer kept by a caller and the one found later would be two objects for one
        // table part.
        EXPECT_EQ(editor, face.Object->QueryInterface(face.EditorIdentifier));
        // The way back has to work as well: the editor answers for its object's face with the very
        // pointer it was reached from, and for its own face with itself.
        EXPECT_EQ(face.Object, editor->QueryInterface(face.ObjectIdentifier));
        EXPECT_EQ(editor, editor->QueryInterface(face.EditorIdentifier));
        EXPECT_NE(nullptr, editor->QueryInterface(kXEKSelf));
        // An identifier that belongs to none of these types must give null, or FaceOf would cast
        // an unrelated object.
        EXPECT_EQ(nullptr, editor->QueryInterface(kXEKIIDParagraph));
    }

    // An owner that refuses editing gives no editor to anything below it.
    class RefusingHolder : public CXPLObject {
    public:
        int32_t GetObjectKind() const override { return -2; }
        // Here 0 is the refusal. The answer is given for any kind of edit, and it is enough to
        // keep the table and its row group from having an editor.
        int RequestEdit(int, void*) override { return 0; }
    } refusing;
    CXPLFlowTable table;
    table.SetOwner(&refusing);
    // The group is added by hand because the table gives no editor to insert it with. Its owner
    // must be set by hand too: the refusal reaches the group through the chain from group to table
    // to holder.
    table.RowGroups.push_back(new CXPLFlowTableRowGroup());
    table.RowGroups[0]->SetOwner(&table);
    EXPECT_EQ(nullptr, table.QueryInterface(kXEKIIDFlowTableEditor));
    EXPECT_EQ(nullptr, table.RowGroups[0]->GetEditor());
    EXPECT_EQ(kXPLFlowTableWriteNoRowGroupEditor,
              druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
                  // The table will not hand out an editor, so one is built directly on the stack.
                  // It gets as far as the row group, finds that the group has no editor to write
                  // it, and must report that code, not skip the group and lose it without a sign.
                  CXPLFlowTableEditor editor(&table);
                  return editor.WriteXML(writer, 16, kTableV13);
              }).Code);
}

// ---- A table edited through the kit faces ---------------------------------

// Builds, through the editors' faces alone, a table with a caption after
// it, a column record, header, body and footer groups (inserted out of
// order), spans, markers of every type, a reference, a cleared component, a
// styled empty cell and a nested table in a cell's paragraph.
void EditGoldenTable(IXEKFlowTable* table)
{
    IXEKFlowTableEditor* editor = TableEditorOf(table);
    // ASSERT leaves only this function, not the test that called it, which carries on with an
    // unedited table.
    ASSERT_NE(nullptr, editor);
    editor->SetStyleID(3);
    editor->SetColCount(3);
    editor->SetCellSpacing(1.5);
    IXEKFlowTableCaption* caption = nullptr;
    editor->GetOrCreateCaption(&caption);
    // Position 1 is written as After; the default 0 would leave the attribute out.
    CaptionEditorOf(caption)->SetPosition(1);
    IXEKParagraph* paragraph = nullptr;
    CaptionEditorOf(caption)->GetOrCreateParagraph(&paragraph);
    ParagraphEditorOf(paragraph)->SetName(L"Table 1");
    const int32_t columns[] = {0, 2};
    const __XEK_FLOWTABLE_COLINFO record{0, columns, 2, 2.0};
    editor->AddColInfo(&record);

    IXEKFlowTableRowGroup* body = nullptr;
    IXEKFlowTableRowGroup* header = nullptr;
    IXEKFlowTableRowGroup* footer = nullptr;
    // Body goes in first, header in front of it, and the footer at 9 is past the count and so
    // appended. The table ends up as header, body, footer without any group being moved, and the
    // body keeps its default type.
    editor->InsertRowGroup(0, &body);
    editor->InsertRowGroup(0, &header);
    GroupEditorOf(header)->SetRowType(0);
    editor->InsertRowGroup(9, &footer);
    GroupEditorOf(footer)->SetRowType(2);

    auto row = [](IXEKFlowTableRowGroup* group, uint32_t at) {
        IXEKFlowTableRow* made = nullptr;
        GroupEditorOf(group)->InsertRow(at, &made);
        return made;
    };
    auto cell = [](IXEKFlowTableRow* into, uint32_t at) {
        IXEKFlowTableCell* made = nullptr;
        RowEditorOf(into)->InsertCell(at, &made);
        return made;
    };
    auto marker = [](IXEKFlowTableCell* into, int32_t type, int32_t value) {
        IXEKFlowTableCellComponent* made = nullptr;
        // Position 99 lies past the end of these short cells, so each marker is appended and the
        // order of the calls is the order in the XML. The component is returned so that a caller
        // can change it afterwards.
        CellEditorOf(into)->InsertComponent(99, &made);
        ComponentEditorOf(made)->SetMarker(type, value);
        return made;
    };

    IXEKFlowTableRow* top = row(header, 0);
    RowEditorOf(top)->SetStyleID(4);
    IXEKFlowTableCell* wide = cell(top, 0);
    // Three columns, the whole width given by SetColCount above.
    CellEditorOf(wide)->SetColSpan(3);
    CellEditorOf(wide)->InsertParagraph(0, &paragraph);
    ParagraphEditorOf(paragraph)->SetName(L"Head");

    // The second row is made first, and the next insert at 0 pushes it down, so the insert in
    // front of existing rows is covered too.
    IXEKFlowTableRow* second = row(body, 0);
    IXEKFlowTableRow* first = row(body, 0);
    // The names tell the final places: nested starts at 0, spaces pushes it to 1, and reference,
    // inserted at 1, pushes it to 2. The row therefore reads spaces, reference, nested.
    IXEKFlowTableCell* nested = cell(first, 0);
    IXEKFlowTableCell* spaces = cell(first, 0);
    IXEKFlowTableCell* reference = cell(first, 1);
    // Across this function the marker types are 1 for Space, 2 for Tab, 3 for NewLine, 4 for
    // NewParagraph and 5 for NewPage, as the golden XML shows.
    marker(spaces, 1, 4);
    marker(spaces, 2, 1);
    // This cell also takes the middle column of the next row, which is why that row gets two cells
    // and not three.
    CellEditorOf(reference)->SetRowSpan(2);
    IXEKFlowTableCellComponent* component = nullptr;
    CellEditorOf(reference)->InsertComponent(0, &component);
    const int64_t ids[] = {3, 7};
    // Style 7 comes before page 1001 in the struct, while the XML has PageID first. Swapping the
    // two here would still compile, and only the golden text would tell.
    const __XEK_FLOWTABLE_REFOBJ objects{7, 1001, ids, 2};
    ComponentEditorOf(component)->SetReference(&objects);
    CellEditorOf(nested)->InsertParagraph(0, &paragraph);
    IXEKFlowTable* inner = nullptr;
    // A table below the top level is made by the paragraph's editor and has an editor of its own,
    // so the same calls build it.
    ParagraphEditorOf(paragraph)->CreateTable(&inner);
    TableEditorOf(inner)->SetColCount(1);
    IXEKFlowTableRowGroup* innerGroup = nullptr;
    TableEditorOf(inner)->InsertRowGroup(0, &innerGroup);
    marker(cell(row(innerGroup, 0), 0), 3, 0);

    IXEKFlowTableCell* breaks = cell(second, 0);
    marker(breaks, 4, 0);
    marker(breaks, 5, 0);
    CellEditorOf(cell(second, 1))->SetStyleID(9);

    IXEKFlowTableCell* last = cell(row(footer, 0), 0);
    CellEditorOf(last)->SetColSpan(3);
    // The cleared marker stays in the cell as its first component but is not written. The marker
    // added after it is, so the XML shows one component where the table in memory has two.
    ComponentEditorOf(marker(last, 1, 1))->ClearContent();
    marker(last, 1, 1);
}

// Spelled out by hand so that a change in the writer shows up. Defaults are missing on purpose,
// such as spans of 1 and styles of 0, while Type is written for body groups as well. The
// attributes follow the writer's fixed order, not the order in which EditGoldenTable set them.
const char kGoldenTable[] =
    "<Table StyleID=\"3\" ColCount=\"3\" CellSpacing=\"1.5\">"
    "<Caption Position=\"After\"><Paragraph Name=\"Table 1\"/></Caption>"
    "<ColInfo WidthRatio=\"2\" Index=\"[0 2 ]\"/>"
    "<RowGroup Type=\"Header\"><Row StyleID=\"4\"><Cell ColSpan=\"3\"><Paragraph Name=\"Head\"/></Cell></Row>"
    "</RowGroup>"
    "<RowGroup Type=\"Body\">"
    "<Row><Cell><Marker Type=\"Space\" Value=\"4\"/><Marker Type=\"Tab\" Value=\"1\"/></Cell>"
    "<Cell RowSpan=\"2\"><RefPageObj PageID=\"1001\" StyleID=\"7\" RefIDList=\"[3 7 ]\"/></Cell>"
    "<Cell><Paragraph><Table ColCount=\"1\" CellSpacing=\"0\"><RowGroup Type=\"Body\"><Row><Cell>"
    "<Marker Type=\"NewLine\" Value=\"0\"/></Cell></Row></RowGroup></Table></Paragraph></Cell></Row>"
    "<Row><Cell><Marker Type=\"NewParagraph\" Value=\"0\"/><Marker Type=\"NewPage\" Value=\"0\"/></Cell>"
    "<Cell StyleID=\"9\"/></Row>"
    "</RowGroup>"
    "<RowGroup Type=\"Footer\"><Row><Cell ColSpan=\"3\"><Marker Type=\"Space\" Value=\"1\"/></Cell></Row></RowGroup>"
    "</Table>";

TEST(FlowTableEditors, ATableEditedThroughItsFacesWritesTheGoldenXMLAndReadsBack)
{
    // The table of a paragraph's editor, as a book's paragraph would hold it.
    structuretest::StructureDocument doc(kTableV13);
    ASSERT_EQ(0, doc.ReadStructure(structuretest::StructureWith("<Paragraph Name=\"p\"/>")));
    CXPLParagraph* paragraph = doc.Parser.Paragraphs.at(0);
    IXEKFlowTable* table = nullptr;
    // CreateTable makes the table as part of the paragraph, so the paragraph's own Write is
    // expected to bring it out below.
    ASSERT_EQ(0, ParagraphEditorOf(static_cast<IXEKParagraph*>(paragraph))->CreateTable(&table));
    ASSERT_NE(nullptr, table);
    EditGoldenTable(table);

    const druxtest::WrittenXML written = druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Paragraph", nullptr);
        // As with tables, the editor writes the inside of the element and the caller supplies the
        // element.
        const int rc = static_cast<CXPLParagraphEditor*>(paragraph->GetEditor())->Write(writer, 16, kTableV13);
        writer->EndElement(L"Paragraph", nullptr);
        return rc;
    });
    ASSERT_EQ(0, written.Code);
    EXPECT_EQ(std::string("<Paragraph Name=\"p\">") + kGoldenTable + "</Paragraph>", written.Text);
    // Before format 1.3 the paragraph has no table.
    EXPECT_EQ("<Paragraph Name=\"p\"/>", druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
                                            writer->StartElement(L"Paragraph", nullptr);
                                            static_cast<CXPLParagraphEditor*>(paragraph->GetEditor())
                                                ->Write(writer, 16, 0x102);
                                            writer->EndElement(L"Paragraph", nullptr);
                                            return 0;
                                        }).Text);

    // The structure parser reads it back as edited, without complaint.
    ReadBackTable back(kGoldenTable);
    ASSERT_EQ(0, back.Code);
    // ReadStructure can answer 0 and still have collected codes for things it passed over, so both
    // are checked.
    EXPECT_TRUE(back.Doc.TakeCodes().empty());
    ASSERT_NE(nullptr, back.Table);
    CXPLFlowTable& read = *back.Table;
    EXPECT_EQ(3, read.GetStyleID());
    EXPECT_EQ(3u, read.GetColCount());
    EXPECT_EQ(1.5, read.GetCellSpacing());
    ASSERT_NE(nullptr, read.GetCaption());
    EXPECT_EQ(1, read.GetCaption()->GetPosition());
    ASSERT_NE(nullptr, read.GetCaption()->GetParagraph());
    EXPECT_STREQ(L"Table 1", read.GetCaption()->GetParagraph()->GetName());
    __XEK_FLOWTABLE_COLINFO info;
    ASSERT_EQ(0, read.GetColInfo(0, &info));
    ASSERT_EQ(2u, info.IndexCount);
    EXPECT_EQ(0, info.Indexes[0]);
    EXPECT_EQ(2, info.Indexes[1]);
    EXPECT_EQ(2.0, info.WidthRatio);
    ASSERT_EQ(3u, read.GetRowGroupCount());
    // One header row, two body rows and one footer row. GetRowAt counts the same way across the
    // groups: 1 and 2 are the body's rows and 3 is the footer's. The nested table's row is not
    // part of the 4.
    EXPECT_EQ(4u, read.GetRowTotal());
    CXPLFlowTableCell* spaces = read.GetRowAt(1)->GetCell(0);
    int32_t type = 0;
    int32_t value = 0;
    ASSERT_EQ(0, spaces->GetComponent(0)->GetMarker(&type, &value));
    EXPECT_EQ(1, type);
    EXPECT_EQ(4, value);
    __XEK_FLOWTABLE_REFOBJ reference;
    ASSERT_EQ(0, read.GetRowAt(1)->GetCell(1)->GetComponent(0)->GetReference(&reference));
    EXPECT_EQ(1001, reference.PageID);
    EXPECT_EQ(7, reference.StyleID);
    EXPECT_EQ(2u, reference.RefIDCount);
    EXPECT_EQ(2u, read.GetRowAt(1)->GetCell(1)->GetRowSpan());
    CXPLFlowTable* inner = read.GetRowAt(1)->GetCell(2)->GetParagraph(0)->FlowTable;
    ASSERT_NE(nullptr, inner);
    // The inner table counts its own rows, apart from those of the table around it.
    EXPECT_EQ(1u, inner->GetRowTotal());
    EXPECT_EQ(9, read.GetRowAt(2)->GetCell(1)->GetStyleID());
    // The footer's cleared component was left out.
    EXPECT_EQ(1u, read.GetRowAt(3)->GetCell(0)->GetComponentCount());
}

TEST(FlowTableEditors, WriteReadWriteGivesTheSameBytes)
{
    struct Case {
        const char* Name;
        std::function<void(HeldTable&)> Edit;
    };
    const std::vector<Case> cases = {
        {"an empty table", [](HeldTable&) {}},
        {"a column record added by the editor",
         [](HeldTable& t) {
             t.Editor->SetColCount(4);
             // The numbers are out of order, and 9 lies beyond the four columns. The text must
             // come back the same, so neither sorting nor trimming may show in what is written.
             const int32_t columns[] = {3, 1, 9};
             const __XEK_FLOWTABLE_COLINFO record{2, columns, 3, 0.5};
             t.Editor->AddColInfo(&record);
         }},
        {"the edited golden table", [](HeldTable& t) { EditGoldenTable(&t.Table); }},
        {"empty groups, rows and cells with their attributes",
         [](HeldTable& t) {
             IXEKFlowTableCell* cell = t.AddCell();
             CellEditorOf(cell)->SetColSpan(2);
             CellEditorOf(cell)->SetStyleID(5);
             // The position is past the count, so this becomes group 1, a footer without rows. The
             // reader has to keep such an empty group or the second text would be shorter.
             t.Editor->InsertRowGroup(9, nullptr);
             GroupEditorOf(t.Table.GetRowGroup(1))->SetRowType(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HeldTable held;
        c.Edit(held);
        // The first text is what the editors wrote, the second comes from a table built only by
        // the parser. Anything that the writer emits and the parser drops, or the parser fills in
        // and the writer then adds, makes the two differ.
        const std::string first = held.Written();
        ReadBackTable back(first);
        ASSERT_EQ(0, back.Code);
        EXPECT_TRUE(back.Doc.TakeCodes().empty());
        ASSERT_NE(nullptr, back.Table);
        const druxtest::WrittenXML again = WrittenTable(*back.Table);
        ASSERT_EQ(0, again.Code);
        EXPECT_EQ(first, again.Text);
    }

    // A table as a book holds it: the Index lists keep their own text (items
    // skipped by the column numbers included), empty cells their spans.
    const std::string stored =
        "<Table ColCount=\"3\" CellSpacing=\"0\"><ColInfo WidthRatio=\"2\" Index=\"[3-1 5 -2 7-]\"/>"
        "<RowGroup Type=\"Body\"><Row><Cell ColSpan=\"2\" StyleID=\"3\"/><Cell/></Row></RowGroup></Table>";
    ReadBackTable book(stored);
    ASSERT_NE(nullptr, book.Table);
    // The parsed numbers hold less than the text does. Written from 1, 2 and 5 alone, in the form
    // used for added records, the list would be [1 2 5 ], so the record has to carry the stored
    // text along with its columns.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 5}), book.Table->ColInfos[0]->Columns);
    // The expected text differs from the stored one in a single place: StyleID now stands before
    // ColSpan, since the writer has its own order of attributes. A stored table may thus change
    // its bytes on the first write without changing its content.
    const druxtest::WrittenXML written = WrittenTable(*book.Table);
    EXPECT_EQ(0, written.Code);
    EXPECT_EQ("<Table ColCount=\"3\" CellSpacing=\"0\"><ColInfo WidthRatio=\"2\" Index=\"[3-1 5 -2 7-]\"/>"
              "<RowGroup Type=\"Body\"><Row><Cell StyleID=\"3\" ColSpan=\"2\"/><Cell/></Row></RowGroup></Table>",
              written.Text);
}

// ---- Failing writes --------------------------------------------------------

// A writer over a real one that answers `Code` instead at one call: the
// call number `FailAt` (counted from 0), or the first start of an element
// or attribute, or write of a string, whose name or text is `FailOn`. It
// records whether that call belonged to an attribute.
class StepFailingWriter : public IEosXMLSAXWriter {
public:
    StepFailingWriter(IEosXMLSAXWriter* inner, int failAt, std::wstring failOn, int code)
        : m_inner(inner), m_failAt(failAt), m_failOn(std::move(failOn)), m_code(code)
    {
    }

    // The calls that set paths and those that open and close the document are passed on without
    // being counted, so they neither shift the numbering nor fail.
    void MakeRelativePath(CUnicodeString& path) override { m_inner->MakeRelativePath(path); }
    void SetBasePath(const CUnicodeString& path) override { m_inner->SetBasePath(path); }
    int StartDocument(const EosXMLWriterOptions* options) override { return m_inner->StartDocument(options); }
    int EndDocument() override { return m_inner->EndDocument(); }
    int StartElement(const wchar_t* name, const wchar_t* prefix) override
    {
        // Starting and ending an element are the two calls marked as not belonging to an
        // attribute. For them the table's writers pass a foreign code on, where for an attribute
        // they replace it with their own.
        return Step(false, name, [&] { return m_inner->StartElement(name, prefix); });
    }
    int EndElement(const wchar_t* name, const wchar_t* prefix) override
    {
        return Step(false, nullptr, [&] { return m_inner->EndElement(name, prefix); });
    }
    int WriteText(const wchar_t* text, int32_t count, bool escape) override
    {
        // Text given here is counted but not compared with the wanted name. Only WriteString,
        // StartElement and StartAttribute hand Step something to compare.
        return Step(true, nullptr, [&] { return m_inner->WriteText(text, count, escape); });
    }
    int WriteNarrowText(const char* text, int32_t length) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteNarrowText(text, length); });
    }
    int WriteString(const CUnicodeString& text) override
    {
        // The text itself is compared, which lets a test pick one value, such as the attribute
        // text After, without knowing its call number.
        return Step(true, text.GetBuffer(), [&] { return m_inner->WriteString(text); });
    }
    int WriteBool(bool value) override { return Step(true, nullptr, [&] { return m_inner->WriteBool(value); }); }
    int WriteInt(int32_t value) override { return Step(true, nullptr, [&] { return m_inner->WriteInt(value); }); }
    int WriteDouble(double value) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteDouble(value); });
    }
    int WriteLong(int64_t value) override { return Step(true, nullptr, [&] { return m_inner->WriteLong(value); }); }
    int WritePos(const __DK_POS* pos) override { return Step(true, nullptr, [&] { return m_inner->WritePos(pos); }); }
    int WriteMatrix(const __DK_MATRIX* matrix) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteMatrix(matrix); });
    }
    int WriteBox(const __DK_BOX* box) override { return Step(true, nullptr, [&] { return m_inner->WriteBox(box); }); }
    int WriteColorBytes(uint32_t color) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteColorBytes(color); });
    }
    int WriteColor(const int32_t* rgb) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteColor(rgb); });
    }
    int WriteColorARGB(const int32_t* argb) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteColorARGB(argb); });
    }
    int WriteRaw(const uint8_t* bytes, int32_t length) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteRaw(bytes, length); });
    }
    int WriteStream(IEosStream* stream) override
    {
        return Step(true, nullptr, [&] { return m_inner->WriteStream(stream); });
    }
    int StartAttribute(const wchar_t* name) override
    {
        return Step(true, name, [&] { return m_inner->StartAttribute(name); });
    }
    int EndAttribute() override { return Step(true, nullptr, [&] { return m_inner->EndAttribute(); }); }

    // Stays false if the write ends before the chosen call is reached. The test below uses that as
    // its sign that all steps have been tried.
    bool Failed = false;
    bool FailedAnAttribute = false;

private:
    template <typename Call>
    int Step(bool attribute, const wchar_t* name, Call call)
    {
        // The names are compared whole, so Row does not match RowGroup or RowSpan. Once something
        // has failed, no later name matches, which limits the failure to the first place where the
        // name appears. An empty wanted name switches this test off.
        const bool named = !Failed && !m_failOn.empty() && name != nullptr && m_failOn == name;
        // The counter stands on the left so that it moves on with every call, whether or not the
        // name matches. A call number of -1 is never met, since counting starts at 0. On a failure
        // the inner writer is not called at all.
        if (m_calls++ == m_failAt || named) {
            Failed = true;
            FailedAnAttribute = attribute;
            return m_code;
        }
        return call();
    }

    IEosXMLSAXWriter* m_inner;
    int m_failAt;
    std::wstring m_failOn;
    int m_code;
    int m_calls = 0;
};

// The code of the table's write through a writer that fails as given;
// `failed` tells whether it did.
int FailedTableWrite(CXPLFlowTableEditor& editor, int failAt, const std::wstring& failOn, int code,
                     bool* failed = nullptr, bool* attribute = nullptr)
{
    return druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
               StepFailingWriter step(writer, failAt, failOn, code);
               const int rc = editor.WriteXML(&step, 16, kTableV13);
               if (failed != nullptr)
                   *failed = step.Failed;
               if (attribute != nullptr)
                   *attribute = step.FailedAnAttribute;
               return rc;
           })
        .Code;
}

TEST(FlowTableEditors, AFailedStepStopsTheWriteWithItsCode)
{
    HeldTable held;
    EditGoldenTable(&held.Table);
    auto* editor = static_cast<CXPLFlowTableEditor*>(held.Table.GetEditor());
    ASSERT_NE(nullptr, editor);
    // A missing writer gives the same 5 as the null records above.
    EXPECT_EQ(5, editor->WriteXML(nullptr, 16, kTableV13));

    // Every step of the golden table fails in turn, with the generic 1 and
    // with a code of the writer's own. A failed attribute always gives a
    // code of the table's writers (or, for a paragraph's own attributes, of
    // the paragraph's); a failed start, end or child write gives one for 1
    // and passes any other code on.
    const auto own = [](int rc) { return rc / 100000 == 216 || rc / 100000 == 210; };
    int steps = 0;
    // Each round breaks the write one call later than the round before. The first round whose
    // number lies past the last call finds nothing to break, must answer 0, and ends the loop.
    // Both codes are tried at every step and see the same sequence of calls.
    for (bool failed = true; failed; ++steps) {
        for (const int code : {1, 9990493}) {
            SCOPED_TRACE(std::to_string(steps) + " with " + std::to_string(code));
            bool attribute = false;
            const int rc = FailedTableWrite(*editor, steps, L"", code, &failed, &attribute);
            if (!failed)
                EXPECT_EQ(0, rc);
            else if (code == 1 || attribute)
                EXPECT_TRUE(own(rc)) << rc;
            else
                EXPECT_EQ(code, rc);
        }
    }
    // Guards the loop itself: if the write made only a few calls, the rounds above would end early
    // and would have checked little.
    EXPECT_GT(steps, 100);

    struct Named {
        const wchar_t* FailOn;
        // For a failing start of an element the expected code depends on what the writer answered:
        // this one for 1, the writer's own code for anything else.
        int Code;  // for a failing 1; a code 9990493 gives the same for an attribute
        bool Attribute;
    };
    // Every entry is matched by its first appearance in the golden table. Space, for example, is
    // met first in the marker of the body's first cell, although the footer has a Space marker
    // too.
    const Named named[] = {
        {L"NewPage", kXPLFlowTableWriteMarkerNewPage, true},
        {L"Space", kXPLFlowTableWriteMarkerSpace, true},
        {L"NewParagraph", kXPLFlowTableWriteMarkerNewParagraph, true},
        {L"[0 2 ]", kXPLFlowTableWriteColInfoIndex, true},
        {L"[3 7 ]", kXPLFlowTableWriteReferenceIDs, true},
        {L"After", kXPLFlowTableWriteCaptionPosition, true},
        {L"Header", kXPLFlowTableWriteGroupHeader, true},
        {L"Footer", kXPLFlowTableWriteGroupFooter, true},
        {L"RowSpan", kXPLFlowTableWriteCellRowSpan, true},
        {L"CellSpacing", kXPLFlowTableWriteCellSpacing, true},
        {L"Caption", kXPLFlowTableWriteCaptionOpen, false},
        {L"ColInfo", kXPLFlowTableWriteColInfoOpen, false},
        {L"RowGroup", kXPLFlowTableWriteRowGroupOpen, false},
        {L"RefPageObj", kXPLFlowTableWriteReferenceOpen, false},
        // A code of a writer below passes the writers above it unchanged.
        {L"Row", kXPLFlowTableWriteGroupRowOpen, false},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(druxtest::Narrow(n.FailOn));
        // The call number -1 leaves the choice of the failing call to the name alone.
        EXPECT_EQ(n.Code, FailedTableWrite(*editor, -1, n.FailOn, 1));
        EXPECT_EQ(n.Attribute ? n.Code : 9990493, FailedTableWrite(*editor, -1, n.FailOn, 9990493));
    }
}

// ---- Edited tables count and lay out anew ----------------------------------

TEST(FlowTableEditors, AnEditedTableIsCountedAndLaidOutAnew)
{
    ReadBackTable back("<Table ColCount=\"2\"><RowGroup><Row><Cell><Marker Type=\"Space\" Value=\"2\"/></Cell>"
                       "<Cell/></Row></RowGroup></Table>");
    ASSERT_NE(nullptr, back.Table);
    CXPLFlowTable& table = *back.Table;
    CXPLPageHolder holder(nullptr);
    // The marker stands for two spaces, so the count is 2; the empty second cell adds nothing.
    table.CountChars(&holder, false);
    EXPECT_EQ(2, table.GetCharCount());
    // These settings are given once and hold for the rest of the test: after the edit the widths
    // are asked for again without setting them anew.
    ASSERT_EQ(0, table.SetLayoutParams(96, 0, 300, 1.0));
    const std::vector<double>* widths = nullptr;
    ASSERT_EQ(0, table.GetColumnWidths(&widths));
    // One rule more than there are rows: 2 for the single row here and 3 once the second row is
    // in.
    EXPECT_EQ(2u, table.RowRules.size());
    EXPECT_EQ(1u, table.GetRowTotal());

    // A row of three spaces added, and the first marker made one of five.
    IXEKFlowTableRow* row = nullptr;
    ASSERT_EQ(0, GroupEditorOf(table.GetRowGroup(0))->InsertRow(1, &row));
    IXEKFlowTableCell* cell = nullptr;
    ASSERT_EQ(0, RowEditorOf(row)->InsertCell(0, &cell));
    IXEKFlowTableCellComponent* component = nullptr;
    ASSERT_EQ(0, CellEditorOf(cell)->InsertComponent(0, &component));
    ASSERT_EQ(0, ComponentEditorOf(component)->SetMarker(1, 3));
    ASSERT_EQ(0, ComponentEditorOf(table.GetRowAt(0)->GetCell(0)->GetComponent(0))->SetMarker(1, 5));
    // The edits must drop both the count and the laid-out rules. If either stayed, the next calls
    // would answer from the old table of one row.
    EXPECT_FALSE(table.Counted);
    EXPECT_TRUE(table.RowRules.empty());
    table.CountChars(&holder, false);
    // Five from the changed marker and three from the new row.
    EXPECT_EQ(8, table.GetCharCount());
    EXPECT_EQ(2u, table.GetRowTotal());
    ASSERT_EQ(0, table.GetColumnWidths(&widths));
    EXPECT_EQ(3u, table.RowRules.size());
    std::vector<double> cells;
    // Row 1 has a single cell although the table has two columns, and the widths follow the cells,
    // not the columns.
    EXPECT_EQ(0, table.GetRowCellWidths(1, cells));
    EXPECT_EQ(1u, cells.size());

    // A change inside a nested table reaches the outer one.
    ReadBackTable nested("<Table ColCount=\"1\"><RowGroup><Row><Cell><Paragraph><Table ColCount=\"1\"><RowGroup><Row>"
                         "<Cell><Marker Type=\"Space\" Value=\"1\"/></Cell></Row></RowGroup></Table></Paragraph></Cell>"
                         "</Row></RowGroup></Table>");
    ASSERT_NE(nullptr, nested.Table);
    // The path to the inner table goes through the outer cell's paragraph, which is also the path
    // its notices take upwards.
    CXPLFlowTable* inner = nested.Table->GetRowAt(0)->GetCell(0)->GetParagraph(0)->FlowTable;
    ASSERT_NE(nullptr, inner);
    nested.Table->CountChars(&holder, false);
    EXPECT_EQ(1, nested.Table->GetCharCount());
    ASSERT_EQ(0, ComponentEditorOf(inner->GetRowAt(0)->GetCell(0)->GetComponent(0))->SetMarker(1, 6));
    // The outer count contains the inner one, 1 before the edit and 6 after it, so an edit below
    // has to clear the flag at both levels.
    EXPECT_FALSE(inner->Counted);
    EXPECT_FALSE(nested.Table->Counted);
    // The cell's paragraph keeps its pieces until its owner frees them, as
    // an edited paragraph does.
    nested.Table->GetRowAt(0)->GetCell(0)->GetParagraph(0)->FreeDispPieces();
    nested.Table->CountChars(&holder, false);
    EXPECT_EQ(6, nested.Table->GetCharCount());
}

// ---- A saved book ----------------------------------------------------------

TEST(FlowTableEditors, ASavedBookReopensWithTheEditedTable)
{
    const std::string structure = structuredbook::Structure(
        "<Paragraph Name=\"t\"><Table ColCount=\"2\"><RowGroup><Row><Cell><RefPageObj PageID=\"1001\" "
        "RefIDList=\"[1]\"/></Cell></Row></RowGroup></Table></Paragraph>" +
        structuredbook::ObjectsParagraph(1001, {2}));
    // The book starts with one cell that refers to ID 1 on page 1001. The second paragraph names
    // ID 2, so ID 3 is free for the cell added below.
    druxtest::EditedBook book(structuredbook::Book(structure));
    ASSERT_EQ(0, book.OpenCode);
    // Used before the save and again after reopening. Any missing link in the way to the first
    // paragraph gives null, so the tests can assert once. PrepareAll has to come before the count
    // and the paragraph are asked for.
    auto paragraphOf = [](CXPLDocument& document) -> CXPLParagraph* {
        CXPLStructureRoot* root = document.GetStructureDoc();
        IXPLStructureParser* source = root != nullptr ? root->GetStructureParser() : nullptr;
        if (source == nullptr || source->PrepareAll(nullptr) != 0 || source->GetCount() == 0)
            return nullptr;
        return dynamic_cast<CXPLParagraph*>(source->GetParagraph(0));
    };
    CXPLParagraph* paragraph = paragraphOf(*book.Doc);
    ASSERT_NE(nullptr, paragraph);
    ASSERT_NE(nullptr, paragraph->FlowTable);
    CXPLFlowTable& table = *paragraph->FlowTable;
    // A second cell referencing "Gamma", a column record and a caption.
    IXEKFlowTableCell* cell = nullptr;
    // The row has one cell, so position 1 is its end and the new cell follows the old one, which
    // fixes the order of the texts checked at the end.
    ASSERT_EQ(0, RowEditorOf(table.GetRowAt(0))->InsertCell(1, &cell));
    IXEKFlowTableCellComponent* component = nullptr;
    ASSERT_EQ(0, CellEditorOf(cell)->InsertComponent(0, &component));
    const int64_t ids[] = {3};
    // No style, page 1001, and the one ID 3.
    const __XEK_FLOWTABLE_REFOBJ gamma{0, 1001, ids, 1};
    ASSERT_EQ(0, ComponentEditorOf(component)->SetReference(&gamma));
    const int32_t columns[] = {1};
    const __XEK_FLOWTABLE_COLINFO record{0, columns, 1, 3.0};
    ASSERT_EQ(0, TableEditorOf(&table)->AddColInfo(&record));
    IXEKFlowTableCaption* caption = nullptr;
    ASSERT_EQ(0, TableEditorOf(&table)->GetOrCreateCaption(&caption));
    // A caption without a paragraph is not written, so this call is what makes the caption part of
    // the saved text. The null argument says that the new paragraph is not wanted back.
    ASSERT_EQ(0, CaptionEditorOf(caption)->GetOrCreateParagraph(nullptr));
    // Kept as text before the book is reopened. Afterwards the paragraph is looked up afresh in
    // the new document, and the pointers taken above are not used again.
    const std::string edited = WrittenTable(table).Text;

    ASSERT_EQ(0, book.Editor->SaveWithFlags(1, 0, nullptr));
    book.Reopen();
    ASSERT_EQ(0, book.OpenCode);
    CXPLParagraph* reopened = paragraphOf(*book.Doc);
    ASSERT_NE(nullptr, reopened);
    ASSERT_NE(nullptr, reopened->FlowTable);
    // The same writer produces both texts, so equality means that the edited table went into the
    // saved structure and was parsed back without loss.
    EXPECT_EQ(edited, WrittenTable(*reopened->FlowTable).Text);
    ASSERT_EQ(2u, reopened->FlowTable->GetRowAt(0)->GetCellCount());
    EXPECT_EQ(1u, reopened->FlowTable->GetColInfoCount());
    // The cells show the page's texts they reference.
    CXPLPageHolder holder(book.Doc);
    // The pieces have to be built before the cells are asked for them, since CollectPieces only
    // gathers what the cells hold.
    ASSERT_NE(nullptr, reopened->BuildDispPieces(&holder, false));
    std::wstring text;
    for (uint32_t c = 0; c < 2; ++c) {
        std::vector<CXPLDispPiece*> pieces;
        reopened->FlowTable->GetRowAt(0)->GetCell(c)->CollectPieces(pieces);
        for (const CXPLDispPiece* piece : pieces)
            text += structuredbook::DispPieceText(piece);
    }
    // The cells are walked in order, so ID 1 gives Alpha and the added ID 3 gives Gamma. This
    // shows that the references still reach the page's content after the save, which comparing the
    // XML alone would not.
    EXPECT_EQ(L"AlphaGamma", text);
}

// ---- Tables for the independent check --------------------------------------

TEST(FlowTableEditors, TablesForTheIndependentCheck)
{
    // Declared before anything else so that the folder lasts until the test is over, even when the
    // variable names another one.
    druxtest::TempDir own;
    const char* named = std::getenv("LECTRA_FLOW_TABLE_CHECK_DIR");
    // An unset and an empty variable both lead to the temporary folder, so the test also runs on
    // its own. A folder named by the variable has to exist already, because opening a file for
    // writing does not create folders.
    const std::string folder = named != nullptr && *named != 0 ? named : own.Path();
    struct Case {
        const char* Name;
        std::function<void(HeldTable&)> Edit;
    };
    const std::vector<Case> cases = {
        {"golden", [](HeldTable& t) { EditGoldenTable(&t.Table); }},
        {"empty", [](HeldTable&) {}},
        {"unwritable",
         [](HeldTable& t) {
             // Fills a table with things of the kinds that the edge cases above see left out: a
             // caption without a paragraph, a component that was never set, a marker of an unnamed
             // type, a reference without IDs and a group of an unnamed type. What remains must
             // still be a well-formed table for the other parser.
             IXEKFlowTableCaption* caption = nullptr;
             t.Editor->GetOrCreateCaption(&caption);
             IXEKFlowTableCell* cell = t.AddCell();
             IXEKFlowTableCellComponent* component = nullptr;
             CellEditorOf(cell)->InsertComponent(0, &component);
             CellEditorOf(cell)->InsertComponent(1, &component);
             ComponentEditorOf(component)->SetMarker(8, 1);
             CellEditorOf(cell)->InsertComponent(2, &component);
             const __XEK_FLOWTABLE_REFOBJ noIDs{0, 4, nullptr, 0};
             ComponentEditorOf(component)->SetReference(&noIDs);
             GroupEditorOf(t.Table.GetRowGroup(0))->SetRowType(-1);
         }},
    };
    for (const Case& c : cases) {
        HeldTable held;
        c.Edit(held);
        // The stream is a temporary, so the file is closed when this statement ends and is
        // complete before the check below. A file left from an earlier run is overwritten.
        std::ofstream(folder + "/" + c.Name + ".xml") << held.Written();
    }
    // Makes sure that the folder could be written to. The content of the files is not judged here.
    EXPECT_TRUE(std::ifstream(folder + "/golden.xml").good());
}

}  // namespace
