// Writing flow tables back as the "Table" element of their paragraph and
// its children, in the order the reader takes them.
#include "drux/core/XPLXMLWriting.h"
#include "drux/reflow/XPLFlowTableEditor.h"
#include "drux/text/structure/XPLParagraph.h"

#include <charconv>
#include <string>

namespace {

// A start, end or child write that answers 1 gives the call site's code;
// other codes pass on.
int TableWriteStep(int rc, int code)
{
    // Nested writers rely on this: a cell that fails with 21670279 for its span passes the row's,
    // the group's and the table's step unchanged, so the code that reaches the caller names the
    // innermost failure. Only the plain 1 is replaced, by the nearest call site that sees it.
    return rc == 1 ? code : rc;
}

// "[" then each number in decimal followed by one blank, then "]": the
// form of the reference lists and of the Index of a new column record.
template <typename T>
CUnicodeString BlankEndedList(const std::vector<T>& numbers)
{
    // Numbers 0 and 2 become "[0 2 ]", with a blank before the closing bracket too; an empty
    // vector gives "[]".
    std::wstring text = L"[";
    // The longest 64-bit decimal has 20 characters, sign included, so 24 are enough for a list of
    // such numbers and the conversion's error code is not looked at.
    char digits[24];
    for (T number : numbers) {
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
        // std::to_chars writes no terminating null, so the end pointer marks where the digits
        // stop. Each char is widened on its own, which is correct for digits and a minus sign.
        text.append(digits, end.ptr);
        text += L' ';
    }
    text += L']';
    return CUnicodeString(text.c_str());
}

// Marker types count from 1, so type 3 takes entry 2, "NewLine". Null for a type outside 1 to 5 is
// how the component writer learns that there is no marker to write. The order must match that
// writer's table of codes.
const wchar_t* CellMarkerWord(int32_t type)
{
    static const wchar_t* const kWords[] = {L"Space", L"Tab", L"NewLine", L"NewParagraph", L"NewPage"};
    return type >= 1 && type <= 5 ? kWords[type - 1] : nullptr;
}

// Row types count from 0, unlike the marker types: type 2 takes entry 2, "Footer". A null result
// makes the group writer leave its "Type" out.
const wchar_t* RowTypeWord(int32_t type)
{
    static const wchar_t* const kWords[] = {L"Header", L"Body", L"Footer"};
    return type >= 0 && type <= 2 ? kWords[type] : nullptr;
}

// A paragraph of a cell or the caption, in its own "Paragraph" element.
int WriteTableParagraph(IEosXMLSAXWriter* writer, CXPLParagraph* paragraph, uint32_t options, int32_t version,
                        int open, int write, int close)
{
    // The three codes belong to the call site, so that a failing paragraph of a cell and one of
    // the caption can be told apart. A failure returns at once without ending the element, so what
    // has been written by then is incomplete.
    int rc = writer->StartElement(L"Paragraph", nullptr);
    if (rc != 0)
        return TableWriteStep(rc, open);
    auto* editor = static_cast<CXPLParagraphEditor*>(paragraph->GetEditor());
    // A missing editor counts as a write that answered 1 and so gives the write code. The cell
    // writer tests for the editor beforehand to return a code of its own; the caption writer
    // relies on this line.
    rc = editor != nullptr ? editor->Write(writer, options, version) : 1;
    if (rc != 0)
        return TableWriteStep(rc, write);
    rc = writer->EndElement(L"Paragraph", nullptr);
    return rc != 0 ? TableWriteStep(rc, close) : 0;
}

// A child element written by the child's editor between its start and end.
template <typename Editor>
int WriteTableChild(IEosXMLSAXWriter* writer, const wchar_t* name, Editor* editor, uint32_t options,
                    int32_t version, int noEditor, int open, int write, int close)
{
    // Tested before the start, so a child without an editor leaves no opened element behind.
    if (editor == nullptr)
        return noEditor;
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return TableWriteStep(rc, open);
    // The child's writer adds its attributes first, so it has to run directly after the start,
    // while the element can still take them.
    rc = editor->WriteXML(writer, options, version);
    if (rc != 0)
        return TableWriteStep(rc, write);
    rc = writer->EndElement(name, nullptr);
    return rc != 0 ? TableWriteStep(rc, close) : 0;
}

}  // namespace

int CXPLFlowTableCellComponentEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t, int32_t)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTableCellComponent* component = GetComponent();
    const auto type = static_cast<int32_t>(component->Type);
    const wchar_t* word = CellMarkerWord(type);
    // A marker whose type has no word does not return here but falls through to the reference test
    // below.
    if (component->IsMarker() && word != nullptr) {
        static constexpr int kTypeCodes[] = {kXPLFlowTableWriteMarkerSpace, kXPLFlowTableWriteMarkerTab,
                                             kXPLFlowTableWriteMarkerNewLine, kXPLFlowTableWriteMarkerNewParagraph,
                                             kXPLFlowTableWriteMarkerNewPage};
        int rc = writer->StartElement(L"Marker", nullptr);
        if (rc != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteMarkerOpen);
        // A word was found, so the type is 1 to 5 and the index 0 to 4: a failing "NewLine" (type
        // 3) returns entry 2, kXPLFlowTableWriteMarkerNewLine. For attributes any nonzero answer
        // becomes the writer's code, not just 1.
        if (XPLWriteAttribute(writer, L"Type", CUnicodeString(word)) != 0)
            return kTypeCodes[type - 1];
        // Written for every marker type, and for a value of 0 as well.
        if (XPLWriteIntAttribute(writer, L"Value", component->Value) != 0)
            return kXPLFlowTableWriteMarkerValue;
        rc = writer->EndElement(L"Marker", nullptr);
        return rc != 0 ? TableWriteStep(rc, kXPLFlowTableWriteMarkerClose) : 0;
    }
    // A reference without IDs, like a component that is neither, would be
    // read back as nothing: it is left out.
    if (!component->IsReference() || component->RefIDList.empty())
        return 0;
    int rc = writer->StartElement(L"RefPageObj", nullptr);
    if (rc != 0)
        return TableWriteStep(rc, kXPLFlowTableWriteReferenceOpen);
    if (XPLWriteLongAttribute(writer, L"PageID", component->PageID) != 0)
        return kXPLFlowTableWriteReferencePageID;
    // The short circuit keeps a style of 0 or below out of the XML without counting as a failure.
    if (component->StyleID > 0 && XPLWriteLongAttribute(writer, L"StyleID", component->StyleID) != 0)
        return kXPLFlowTableWriteReferenceStyleID;
    // The list is known to be non-empty here: IDs 7 and 9 are written as "[7 9 ]".
    if (XPLWriteAttribute(writer, L"RefIDList", BlankEndedList(component->RefIDList)) != 0)
        return kXPLFlowTableWriteReferenceIDs;
    rc = writer->EndElement(L"RefPageObj", nullptr);
    return rc != 0 ? TableWriteStep(rc, kXPLFlowTableWriteReferenceClose) : 0;
}

int CXPLFlowTableCellEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTableCell* cell = GetCell();
    // The attributes are written for an empty cell too: its spans and style
    // still shape the grid.
    if (cell->StyleID > 0 && XPLWriteLongAttribute(writer, L"StyleID", cell->StyleID) != 0)
        return kXPLFlowTableWriteCellStyleID;
    // A span of 1 is left out, any other is written: 3 gives "ColSpan" 3, and 0 is written too.
    if (cell->ColSpan != 1 && XPLWriteLongAttribute(writer, L"ColSpan", cell->ColSpan) != 0)
        return kXPLFlowTableWriteCellColSpan;
    if (cell->RowSpan != 1 && XPLWriteLongAttribute(writer, L"RowSpan", cell->RowSpan) != 0)
        return kXPLFlowTableWriteCellRowSpan;
    for (CXPLParagraph* paragraph : cell->Paragraphs) {
        // Asked before the "Paragraph" element is opened, which gives a missing editor a code
        // different from that of a failed write.
        if (paragraph->GetEditor() == nullptr)
            return kXPLFlowTableWriteCellNoParagraphEditor;
        const int rc = WriteTableParagraph(writer, paragraph, options, version, kXPLFlowTableWriteCellParagraphOpen,
                                           kXPLFlowTableWriteCellParagraph, kXPLFlowTableWriteCellParagraphClose);
        if (rc != 0)
            return rc;
    }
    for (CXPLFlowTableCellComponent* component : cell->Components) {
        auto* editor = static_cast<CXPLFlowTableCellComponentEditor*>(component->GetEditor());
        if (editor == nullptr)
            return kXPLFlowTableWriteCellNoComponentEditor;
        // No element is opened around this call, because the component opens its own. A component
        // that writes nothing answers 0 and the loop goes on to the next.
        const int rc = editor->WriteXML(writer, options, version);
        if (rc != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteCellComponent);
    }
    return 0;
}

int CXPLFlowTableRowEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTableRow* row = GetRow();
    // Must come before the cells, since an attribute belongs to the row's own start, not to what
    // follows a child.
    if (row->StyleID > 0 && XPLWriteLongAttribute(writer, L"StyleID", row->StyleID) != 0)
        return kXPLFlowTableWriteRowStyleID;
    for (CXPLFlowTableCell* cell : row->Cells) {
        const int rc = WriteTableChild(writer, L"Cell", static_cast<CXPLFlowTableCellEditor*>(cell->GetEditor()),
                                       options, version, kXPLFlowTableWriteRowNoCellEditor,
                                       kXPLFlowTableWriteRowCellOpen, kXPLFlowTableWriteRowCell,
                                       kXPLFlowTableWriteRowCellClose);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int CXPLFlowTableRowGroupEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTableRowGroup* group = GetRowGroup();
    const auto type = static_cast<int32_t>(group->Type);
    // The word is null for a type outside 0 to 2, so the index into the codes below stays within 0
    // to 2.
    if (const wchar_t* word = RowTypeWord(type)) {
        static constexpr int kTypeCodes[] = {kXPLFlowTableWriteGroupHeader, kXPLFlowTableWriteGroupBody,
                                             kXPLFlowTableWriteGroupFooter};
        if (XPLWriteAttribute(writer, L"Type", CUnicodeString(word)) != 0)
            return kTypeCodes[type];
    }
    for (CXPLFlowTableRow* row : group->Rows) {
        const int rc = WriteTableChild(writer, L"Row", static_cast<CXPLFlowTableRowEditor*>(row->GetEditor()),
                                       options, version, kXPLFlowTableWriteGroupNoRowEditor,
                                       kXPLFlowTableWriteGroupRowOpen, kXPLFlowTableWriteGroupRow,
                                       kXPLFlowTableWriteGroupRowClose);
        if (rc != 0)
            return rc;
    }
    return 0;
}

int CXPLFlowTableCaptionEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTableCaption* caption = GetCaption();
    // The table writer makes the same test before it opens "Caption"; here it covers a direct
    // call, and it comes before the position so that nothing at all is written.
    if (caption->Paragraph == nullptr)
        return 0;
    // Only position 1 is marked; for any other value the attribute is absent.
    if (caption->Position == 1 && XPLWriteAttribute(writer, L"Position", CUnicodeString(L"After")) != 0)
        return kXPLFlowTableWriteCaptionPosition;
    return WriteTableParagraph(writer, caption->Paragraph, options, version, kXPLFlowTableWriteCaptionParagraphOpen,
                               kXPLFlowTableWriteCaptionParagraph, kXPLFlowTableWriteCaptionParagraphClose);
}

int CXPLFlowTableEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t options, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFlowTable* table = GetTable();
    // "ColCount" is required by the reader, so a table without rows writes
    // it too; a count the reader would refuse fails here rather than make a
    // book whose table is lost.
    const auto columns = static_cast<uint32_t>(table->ColCount);
    if (table->StyleID > 0 && XPLWriteLongAttribute(writer, L"StyleID", table->StyleID) != 0)
        return kXPLFlowTableWriteStyleID;
    // The limit is tested first, so a count above it returns the code without the attribute being
    // tried. By then "StyleID" may already have been written.
    if (columns > kXPLFlowTableMaxColumns || XPLWriteLongAttribute(writer, L"ColCount", columns) != 0)
        return kXPLFlowTableWriteColCount;
    // Written without a condition, so a spacing of 0 appears in the XML too.
    if (XPLWriteDoubleAttribute(writer, L"CellSpacing", table->CellSpacing) != 0)
        return kXPLFlowTableWriteCellSpacing;
    // A caption without a paragraph would fail the reader's required
    // "Paragraph": it is left out.
    if (CXPLFlowTableCaption* caption = table->Caption; caption != nullptr && caption->Paragraph != nullptr) {
        int rc = writer->StartElement(L"Caption", nullptr);
        if (rc != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteCaptionOpen);
        auto* editor = static_cast<CXPLFlowTableCaptionEditor*>(caption->GetEditor());
        if (editor == nullptr)
            return kXPLFlowTableWriteNoCaptionEditor;
        // The caption's editor adds "Position" to the element just opened and then writes the
        // paragraph.
        if ((rc = editor->WriteXML(writer, options, version)) != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteCaption);
        if ((rc = writer->EndElement(L"Caption", nullptr)) != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteCaptionClose);
    }
    for (const __XPL_COLINFO* info : table->ColInfos) {
        int rc = writer->StartElement(L"ColInfo", nullptr);
        if (rc != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteColInfoOpen);
        if (info->StyleID > 0 && XPLWriteLongAttribute(writer, L"StyleID", info->StyleID) != 0)
            return kXPLFlowTableWriteColInfoStyleID;
        // Unlike the style, the ratio is written for every record, whatever its value.
        if (XPLWriteDoubleAttribute(writer, L"WidthRatio", info->WidthRatio) != 0)
            return kXPLFlowTableWriteColInfoWidthRatio;
        // The list as read; a record made by the editor writes its column
        // numbers, so that it is not lost.
        const CUnicodeString index =
            info->Index != nullptr ? CUnicodeString(info->Index->Text.c_str()) : BlankEndedList(info->Columns);
        // While a record has its Index, that text is written and Columns is not consulted. Without
        // one, columns 0 and 2 give "[0 2 ]", and a record with no columns gives "[]".
        if (XPLWriteAttribute(writer, L"Index", index) != 0)
            return kXPLFlowTableWriteColInfoIndex;
        if ((rc = writer->EndElement(L"ColInfo", nullptr)) != 0)
            return TableWriteStep(rc, kXPLFlowTableWriteColInfoClose);
    }
    // Groups are written last and in list order; each call descends through rows and cells to
    // paragraphs and components before the next group starts.
    for (CXPLFlowTableRowGroup* group : table->RowGroups) {
        const int rc = WriteTableChild(writer, L"RowGroup", static_cast<CXPLFlowTableRowGroupEditor*>(group->GetEditor()),
                                       options, version, kXPLFlowTableWriteNoRowGroupEditor,
                                       kXPLFlowTableWriteRowGroupOpen, kXPLFlowTableWriteRowGroup,
                                       kXPLFlowTableWriteRowGroupClose);
        if (rc != 0)
            return rc;
    }
    return 0;
}
