// The table's editor: attaching to another document and the two written
// forms (the table, and the flattened composite unit), with the writers of
// rows and cells.
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/text/XPLTable.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLTableRow.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

namespace {

// The first version written flattened: 258 still gets the table form, 259 the flattened one.
constexpr int32_t kTableFlatVersion = 259;

// Null can mean either that there is no content or that its editor is missing or of another type.
// Callers that answer different codes for the two test the content itself first.
CXPLContentEditor* TableContentEditor(CXPLContent* content)
{
    return content != nullptr ? dynamic_cast<CXPLContentEditor*>(content->GetEditor()) : nullptr;
}

// <name>, its content written by `write`, </name>: the start's and end's
// generic failures as their codes, the content's as `body`.
template <typename Write>
int WriteTableChild(IEosXMLSAXWriter* writer, const wchar_t* name, int start, int body, int end, Write write)
{
    // The body runs between the two tags, so it may add attributes before its first child. A
    // failed body returns at once and the end tag is not written, which leaves the element open in
    // the writer.
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, start);
    if ((rc = write()) != 0)
        return EosSiteCode(rc, body);
    rc = writer->EndElement(name, nullptr);
    return rc != 0 ? EosSiteCode(rc, end) : 0;
}

// "Content" holding the content's layers (moved by the matrix when one is
// given); `noEditor` when the content cannot be edited.
int WriteTableContent(IEosXMLSAXWriter* writer, CXPLContent* content, uint32_t subset, int32_t version,
                      const __DK_MATRIX* matrix, int start, int layers, int end)
{
    // The editor is looked up before "Content" is opened, so answer 8 leaves no half-written
    // element behind.
    CXPLContentEditor* editor = TableContentEditor(content);
    if (editor == nullptr)
        return 8;
    return WriteTableChild(writer, L"Content", start, layers, end,
                           [&] { return editor->WriteLayers(writer, subset, version, matrix); });
}

// A null rectangle writes nothing and counts as success, so the caller can pass all four members
// of the table information without testing each. After the first failure rc stays set and every
// later step is skipped.
int WriteTableGridRect(IEosXMLSAXWriter* writer, const wchar_t* name, const __XEK_TABLEGRIDRECTEX* rect)
{
    if (rect == nullptr)
        return 0;
    int rc = writer->StartElement(name, nullptr);
    if (rc == 0)
        rc = XPLWriteLongAttribute(writer, L"Width", rect->Width);
    if (rc == 0)
        rc = XPLWriteLongAttribute(writer, L"Height", rect->Height);
    if (rc == 0)
        rc = XPLWriteLongAttribute(writer, L"X", rect->X);
    if (rc == 0)
        rc = XPLWriteLongAttribute(writer, L"Y", rect->Y);
    if (rc == 0)
        rc = writer->EndElement(name, nullptr);
    return rc;
}

}  // namespace

// ---- Cells and rows ---------------------------------------------------------------------------

int CXPLTableCell::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    // Both attributes have to be out before "Content" starts, because a start tag takes no more
    // attributes once a child has been opened.
    if (!Class.IsEmpty() && XPLWriteAttribute(writer, L"Class", Class) != 0)
        return kXPLTableCellWriteClass;
    if (XPLWriteLongAttribute(writer, L"StartGridV", StartGridV) != 0)
        return kXPLTableCellWriteStart;
    if (Content == nullptr)
        return kXPLTableCellNoContent;
    return WriteTableContent(writer, Content, subset, version, nullptr, kXPLTableCellWriteContent,
                             kXPLTableCellWriteLayers, kXPLTableCellWriteContentEnd);
}

// The flattened form has no element for a cell, so its place survives only as a translation handed
// to the layers. With a column offset of 30 and a row offset of 20, a point at (5, 5) in the
// cell's content lands at (35, 25) in the table. Without a grid the column offset is 0, while the
// row offset is still applied.
int CXPLTableCell::WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, float rowOffset)
{
    if (Content == nullptr)
        return kXPLTableCellFlatNoContent;
    CXPLContentEditor* editor = TableContentEditor(Content);
    if (editor == nullptr)
        return 8;
    const __DK_MATRIX place{1, 0, 0, 1, Grid != nullptr ? Grid->ColumnOffset(StartGridV) : 0.0f, rowOffset};
    // The result goes through EosSiteCode even on success, so this relies on 0 being passed on as
    // 0.
    return EosSiteCode(editor->WriteLayers(writer, subset, version, &place), kXPLTableCellFlatLayers);
}

int CXPLTableRow::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    // RowNum and MaxHeight are left out at their field defaults, 0 and 1: a row with MaxHeight 1
    // gets no such attribute, one with 2 does. StartGridH is written whatever its value.
    if (RowNum > 0 && XPLWriteLongAttribute(writer, L"RowNum", RowNum) != 0)
        return kXPLTableRowWriteRowNum;
    if (MaxHeight > 1 && XPLWriteLongAttribute(writer, L"MaxHeight", MaxHeight) != 0)
        return kXPLTableRowWriteMaxHeight;
    if (XPLWriteLongAttribute(writer, L"StartGridH", StartGridH) != 0)
        return kXPLTableRowWriteStart;
    if (Cells == nullptr || Cells->empty())
        return kXPLTableNoRows;
    for (CXPLTableCell* cell : *Cells) {
        if (cell == nullptr)
            continue;
        // The first cell that fails ends the row, and the cells after it are not written.
        if (int rc = WriteTableChild(writer, L"Cell", kXPLTableRowWriteCellStart, kXPLTableRowWriteCell,
                                     kXPLTableRowWriteCellEnd, [&] { return cell->Write(writer, subset, version); }))
            return rc;
    }
    return 0;
}

// Writes no element of its own: the layers go straight into the "Content" that the table's editor
// has opened. RowNum and MaxHeight are therefore lost in this form, and StartGridH survives only
// as the vertical offset, looked up once and shared by the row's cells.
int CXPLTableRow::WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (Cells == nullptr || Cells->empty())
        return kXPLTableNoRows;
    const float offset = Grid != nullptr ? Grid->RowOffset(StartGridH) : 0.0f;
    for (CXPLTableCell* cell : *Cells) {
        if (cell == nullptr)
            continue;
        if (int rc = cell->WriteFlattened(writer, subset, version, offset))
            return rc;
    }
    return 0;
}

// ---- CXPLTableEditor -----------------------------------------------------------------------

void* CXPLTableEditor::QueryInterface(int32_t identifier)
{
    // The cast to the interface comes before the conversion to a void pointer, since the caller
    // will treat the address as that interface and a base class can lie at another address than
    // the object.
    if (identifier == kXEKIIDGraphicUnitEditor)
        return static_cast<IXEKGraphicUnitEditor*>(this);
    return CXPLGraphicUnitEditor::QueryInterface(identifier);
}

// Contents that are null or have no content editor are passed over silently, as there is no result
// to report them with.
void CXPLTableEditor::AttachContext(CXPLDocContext& context)
{
    CXPLTable* table = GetTable();
    if (CXPLContentEditor* editor = TableContentEditor(table->Content))
        editor->AttachContext(context);
    if (table->Rows != nullptr) {
        for (CXPLTableRow* row : *table->Rows) {
            if (row == nullptr || row->Cells == nullptr)
                continue;
            for (CXPLTableCell* cell : *row->Cells) {
                if (cell == nullptr)
                    continue;
                if (CXPLContentEditor* editor = TableContentEditor(cell->Content))
                    editor->AttachContext(context);
            }
        }
    }
    CXPLGraphicUnitEditor::AttachContext(context);
}

// Neither form writes the unit's own start or end tag, and both begin with attributes. The caller
// must have opened the element, with no child in it yet, and must close it afterwards.
int CXPLTableEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    if (version >= kTableFlatVersion)
        return WriteFlattened(writer, subset, version);
    return WriteGridForm(writer, subset, version);
}

int CXPLTableEditor::WriteHead(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, int common, int width,
                               int height)
{
    const CXPLTable* table = GetTable();
    int rc = WriteCommonAttributes(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, common);
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones. The common attributes are already out by then.
    if (!(table->Width > 0) || !(table->Height > 0))
        return kXPLTableBadSize;
    if (XPLWriteDoubleAttribute(writer, L"Width", table->Width) != 0)
        return width;
    if (XPLWriteDoubleAttribute(writer, L"Height", table->Height) != 0)
        return height;
    return 0;
}

// The order is fixed by the format of XML: all attributes, including the grid's, come before
// WriteCommonElements, which may open the first child. Checks are made on the way, so a nonzero
// result can leave a partly written table in the writer.
int CXPLTableEditor::WriteGridForm(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    CXPLTable* table = GetTable();
    int rc = WriteHead(writer, subset, version, kXPLTableWriteCommon, kXPLTableWriteWidth, kXPLTableWriteHeight);
    if (rc != 0)
        return rc;
    if (table->GridV < 1 || table->GridH < 1)
        return kXPLTableBadGrid;
    if (XPLWriteLongAttribute(writer, L"GridV", table->GridV) != 0)
        return kXPLTableWriteGridV;
    if (XPLWriteLongAttribute(writer, L"GridH", table->GridH) != 0)
        return kXPLTableWriteGridH;
    if (table->GridVGroup != nullptr &&
        XPLWriteAttribute(writer, L"GridVGroup", CUnicodeString(table->GridVGroup->ToText().c_str())) != 0)
        return kXPLTableWriteGridVGroup;
    if (table->GridHGroup != nullptr &&
        XPLWriteAttribute(writer, L"GridHGroup", CUnicodeString(table->GridHGroup->ToText().c_str())) != 0)
        return kXPLTableWriteGridHGroup;
    rc = WriteCommonElements(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTableWriteElements);
    // Here rc is assigned inside the condition, after the test for empty text, so an empty title
    // or description produces no element and leaves rc at 0.
    if (!table->Title.IsEmpty() && (rc = XPLWriteTextElement(writer, L"Title", table->Title, kXPLTableWriteTitle)))
        return rc;
    if (!table->Description.IsEmpty() &&
        (rc = XPLWriteTextElement(writer, L"Description", table->Description, kXPLTableWriteDescription)))
        return rc;
    const __XPL_TABLEINFO* info = table->TableInfo;
    // "TableInfo" is written only when it will have a child: with just LastCol set it holds one
    // "LastCol", and with all four null it is omitted. The chain stops at its first failure, and
    // whichever step failed, the answer is the same code.
    if (info != nullptr &&
        (info->Header != nullptr || info->Footer != nullptr || info->FirstCol != nullptr || info->LastCol != nullptr)) {
        if (writer->StartElement(L"TableInfo", nullptr) != 0 || WriteTableGridRect(writer, L"Header", info->Header) ||
            WriteTableGridRect(writer, L"Footer", info->Footer) ||
            WriteTableGridRect(writer, L"FirstCol", info->FirstCol) ||
            WriteTableGridRect(writer, L"LastCol", info->LastCol) || writer->EndElement(L"TableInfo", nullptr) != 0)
            return kXPLTableWriteInfo;
    }
    // The table form requires a content of the table's own, unlike the flattened form, which goes
    // on to the rows without one.
    if (table->Content == nullptr)
        return kXPLTableWriteNoContent;
    if ((rc = WriteTableContent(writer, table->Content, subset, version, nullptr, kXPLTableWriteContent,
                                kXPLTableWriteLayers, kXPLTableWriteContentEnd)) != 0)
        return rc;
    if (table->Rows == nullptr || table->Rows->empty())
        return kXPLTableNoRows;
    for (CXPLTableRow* row : *table->Rows) {
        if (row == nullptr)
            continue;
        // The row is checked before its tag is opened, and the specific code from ValidateRow is
        // replaced by 1202. With GridH 4, for example, StartGridH may be 0 to 3, so 4 is refused.
        if (table->ValidateRow(row) != 0)
            return kXPLTableBadRow;
        if ((rc = WriteTableChild(writer, L"Row", kXPLTableWriteRowStart, kXPLTableWriteRow, kXPLTableWriteRowEnd,
                                  [&] { return row->Write(writer, subset, version); })) != 0)
            return rc;
    }
    return 0;
}

int CXPLTableEditor::WriteFlattened(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    CXPLTable* table = GetTable();
    // Tested before anything is written, so a refusal leaves the writer untouched.
    if (table->Context == nullptr || !table->Context->IsSavingToTarget())
        return kXPLTableWriteNotToTarget;
    int rc = WriteHead(writer, subset, version, kXPLTableWriteFlatCommon, kXPLTableWriteFlatWidth,
                       kXPLTableWriteFlatHeight);
    if (rc != 0)
        return rc;
    rc = WriteCommonElements(writer, subset, version);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTableWriteFlatElements);
    // One "Content" takes the layers of the table and of every cell. The table's come first, which
    // keeps the order Draw uses, with the cells over the table's own content.
    if ((rc = writer->StartElement(L"Content", nullptr)) != 0)
        return EosSiteCode(rc, kXPLTableWriteFlatContent);
    if (table->Content != nullptr) {
        CXPLContentEditor* editor = TableContentEditor(table->Content);
        if (editor == nullptr)
            return 8;
        if ((rc = editor->WriteLayers(writer, subset, version, nullptr)) != 0)
            return EosSiteCode(rc, kXPLTableWriteFlatLayers);
    }
    if (table->Rows == nullptr || table->Rows->empty())
        return kXPLTableNoRows;
    for (CXPLTableRow* row : *table->Rows) {
        if (row == nullptr)
            continue;
        if (table->ValidateRow(row) != 0)
            return kXPLTableBadRow;
        // Codes from rows and cells are returned unchanged, so they still tell which step failed.
        if ((rc = row->WriteFlattened(writer, subset, version)) != 0)
            return rc;
    }
    // Closed only after the last row; each earlier return inside the element leaves it open.
    if ((rc = writer->EndElement(L"Content", nullptr)) != 0)
        return EosSiteCode(rc, kXPLTableWriteFlatContentEnd);
    return 0;
}
