// Edits a flow table with a sequence of editor operations taken from the
// input, writes it, reads the written table back through the structure
// parser and writes it again. An input that starts with "<" holds, up to its
// first zero byte, a table element the edits start from; any other input
// starts from an empty table made by its paragraph's editor. Between edits
// the table may be counted and laid out, so that later edits meet a table
// with counts and a grid.
//
// Checked: a write succeeds, or refuses a column count the reader would
// refuse; what was written reads back as a table with no diagnostic;
// writing what was read back, and reading and writing that once more, give
// the same bytes; and for a table made by edits alone whose row groups
// already stand in the reader's order (header, body, footer) with types
// the format can name, the first write is byte for byte the second.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/reflow/XPLFlowTableEditor.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kTableFuzzStructure[] = L"/Doc_1/Structure.xml";
const wchar_t kTableFuzzDocument[] = L"/Doc_1/Document.xml";
constexpr size_t kTableFuzzMaxEdits = 600;
constexpr int kTableFuzzMaxDepth = 6;

// Bytes of the input in turn; 0 past its end.
struct EditBytes {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;

    bool More() const { return At < Size; }
    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    int8_t Signed() { return static_cast<int8_t>(Byte()); }
    uint16_t Word()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    // An index below count + 2, so that one past the end is tried too.
    uint32_t Index(size_t count) { return Byte() % static_cast<uint32_t>(count + 2); }
};

// A structure part whose one paragraph holds the text, read into its own
// document; the paragraph (with its table, if any) lives as long as this.
class TableReading {
public:
    explicit TableReading(const std::string& paragraph)
    {
        const std::string part = "<StructureRoot><Story Name=\"s\"><Section Name=\"b\"><Paragraph>" + paragraph +
                                 "</Paragraph></Section></Story></StructureRoot>";
        m_package = druxfuzz::MakePackage({kTableFuzzStructure}, reinterpret_cast<const uint8_t*>(part.data()),
                                          part.size());
        if (m_package == nullptr)
            return;
        auto* context = new CXPLDocContext(CUnicodeString(L""));
        context->SetContainer(m_package.get());
        context->SetVersion(0x103, 16);
        context->ParseLog.Enable(true);
        // The document takes over the context.
        m_document = std::make_unique<CXPLDocument>(context, CUnicodeString(kTableFuzzDocument), 0, nullptr, nullptr);
        m_root = std::make_unique<CXPLStructureRoot>();
        m_root->Context = context;
        m_root->PartPath = kTableFuzzStructure;
        m_root->SetStructureParser(&m_parser);
        m_parser.Start(m_root.get());
        context->StructureRoot = m_root.get();
        ReadCode = m_root->ReadPart();
        Diagnostics = context->ParseLog.GetCount();
        druxfuzz::FormatDiagnostics(context->ParseLog);
    }
    ~TableReading()
    {
        if (m_document != nullptr)
            m_document->Context->StructureRoot = nullptr;
        m_root.reset();
    }
    TableReading(const TableReading&) = delete;
    TableReading& operator=(const TableReading&) = delete;

    CXPLParagraph* Paragraph() const { return m_parser.Paragraphs.empty() ? nullptr : m_parser.Paragraphs[0]; }
    CXPLFlowTable* Table() const { return Paragraph() != nullptr ? Paragraph()->FlowTable : nullptr; }

    int ReadCode = -1;
    uint32_t Diagnostics = 0;

private:
    // Declared in the order they are made; destroyed the other way.
    druxfuzz::Package m_package;
    std::unique_ptr<CXPLDocument> m_document;
    CXPLParagraphList m_parser;
    std::unique_ptr<CXPLStructureRoot> m_root;
};

// The table inside its "Table" element; false with the code when the write
// fails.
bool WriteFuzzTable(CXPLFlowTable& table, std::string& text, int* code)
{
    *code = 1;
    auto* editor = static_cast<CXPLFlowTableEditor*>(table.GetEditor());
    IEosStream* stream = nullptr;
    if (editor == nullptr || CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/")));
        EosXMLWriterOptions options;
        options.noDeclaration = 1;
        options.noBOM = 1;
        if (writer != nullptr && writer->StartDocument(&options) == 0) {
            writer->StartElement(L"Table", nullptr);
            *code = editor->WriteXML(writer.get(), 16, 0x103);
            writer->EndElement(L"Table", nullptr);
            writer->EndDocument();
        }
    }
    return druxfuzz::TakeWrittenText(stream, *code == 0, text);
}

// Every table of the tree, the outer first, each with its depth.
void CollectTables(CXPLFlowTable* table, int depth, std::vector<std::pair<CXPLFlowTable*, int>>& tables)
{
    tables.emplace_back(table, depth);
    for (CXPLFlowTableRowGroup* group : table->RowGroups) {
        for (CXPLFlowTableRow* row : group->Rows) {
            for (CXPLFlowTableCell* cell : row->Cells) {
                for (CXPLParagraph* paragraph : cell->Paragraphs) {
                    if (paragraph->FlowTable != nullptr)
                        CollectTables(paragraph->FlowTable, depth + 1, tables);
                }
            }
        }
    }
}

// Whether reading the table back gives its row groups in the same order
// with the same types.
bool GroupsInReadOrder(CXPLFlowTable* table)
{
    std::vector<std::pair<CXPLFlowTable*, int>> tables;
    CollectTables(table, 0, tables);
    for (const auto& [each, depth] : tables) {
        int32_t last = 0;
        for (const CXPLFlowTableRowGroup* group : each->RowGroups) {
            const auto type = static_cast<int32_t>(group->Type);
            if (type < 0 || type > 2 || type < last)
                return false;
            last = type;
        }
    }
    return true;
}

// What of a table a save must keep, as text: the values the format can
// state (style IDs above 0, the three row types, the caption's paragraph
// and whether it comes after, column numbers within the columns, spans, the
// markers of the five types and the references with IDs), in order, with
// the nested tables. The reals are those of edits, multiples of 1/8.
void DescribeTable(const CXPLFlowTable& table, std::string& out)
{
    auto number = [&out](int64_t value) { out += std::to_string(value) + " "; };
    auto real = [&out](double value) { out += std::to_string(std::llround(value * 8)) + "/8 "; };
    auto style = [&number](int64_t id) { number(id > 0 ? id : 0); };
    auto paragraph = [&out](const CXPLParagraph& p) {
        out += "P(";
        const wchar_t* name = p.Name != nullptr ? p.Name->GetBuffer() : L"";
        for (; *name != 0; ++name)
            out += static_cast<char>(*name);
        out += ") ";
    };
    out += "T ";
    style(table.StyleID);
    number(static_cast<uint32_t>(table.ColCount));
    real(table.CellSpacing);
    if (table.Caption != nullptr && table.Caption->Paragraph != nullptr) {
        out += table.Caption->Position == 1 ? "after " : "before ";
        paragraph(*table.Caption->Paragraph);
    }
    for (const __XPL_COLINFO* info : table.ColInfos) {
        out += "C ";
        style(info->StyleID);
        real(info->WidthRatio);
        for (int32_t column : info->Columns) {
            if (column >= 0 && static_cast<uint32_t>(column) < static_cast<uint32_t>(table.ColCount))
                number(column);
        }
    }
    for (const CXPLFlowTableRowGroup* group : table.RowGroups) {
        const auto type = static_cast<int32_t>(group->Type);
        out += "G ";
        number(type >= 0 && type <= 2 ? type : 1);
        for (const CXPLFlowTableRow* row : group->Rows) {
            out += "R ";
            style(row->StyleID);
            for (const CXPLFlowTableCell* cell : row->Cells) {
                out += "c ";
                style(cell->StyleID);
                number(cell->ColSpan);
                number(cell->RowSpan);
                for (const CXPLParagraph* each : cell->Paragraphs) {
                    paragraph(*each);
                    if (each->FlowTable != nullptr)
                        DescribeTable(*each->FlowTable, out);
                }
                for (CXPLFlowTableCellComponent* component : cell->Components) {
                    const auto marker = static_cast<int32_t>(component->Type);
                    if (component->IsMarker() && marker >= 1 && marker <= 5) {
                        out += "m ";
                        number(marker);
                        number(component->Value);
                    } else if (component->IsReference() && !component->RefIDList.empty()) {
                        out += "r ";
                        number(component->PageID);
                        style(component->StyleID);
                        for (int64_t id : component->RefIDList)
                            number(id);
                    }
                }
            }
        }
    }
    out += "; ";
}

// Counts the table and lays its grid and cells out, as the layout would
// between edits.
void LayOutFuzzTable(CXPLFlowTable& table)
{
    table.CountChars(nullptr, false);
    if (table.SetLayoutParams(96, 0, 400, 1.0) != 0)
        return;
    const std::vector<double>* widths = nullptr;
    table.GetColumnWidths(&widths);
    const uint32_t rows = table.GetRowTotal();
    std::vector<double> cells;
    for (uint32_t r = 0; r < rows && r < 256; ++r)
        table.GetRowCellWidths(r, cells);
}

std::wstring FuzzName(EditBytes& bytes)
{
    static const wchar_t kLetters[] = L"abc xyz";
    std::wstring name;
    for (uint8_t n = bytes.Byte() % 5; n > 0; --n)
        name += kLetters[bytes.Byte() % 7];
    return name;
}

void EditCell(CXPLFlowTableCell* cell, int depth, EditBytes& bytes)
{
    IXEKFlowTableCellEditor* editor = static_cast<CXPLFlowTableCellEditor*>(cell->GetEditor());
    if (editor == nullptr)
        return;
    switch (bytes.Byte() % 10) {
    case 0:
        editor->SetStyleID(bytes.Signed());
        break;
    case 1:
        editor->SetColSpan(bytes.Byte() % 5);
        break;
    case 2:
        editor->SetRowSpan(bytes.Byte() % 5);
        break;
    case 3: {
        IXEKParagraph* paragraph = nullptr;
        if (editor->InsertParagraph(bytes.Index(cell->Paragraphs.size()), &paragraph) != 0 || paragraph == nullptr)
            break;
        auto* paragraphEditor = static_cast<IXEKParagraphEditor*>(paragraph->QueryInterface(kXEKIIDParagraphEditor));
        if (paragraphEditor == nullptr)
            break;
        paragraphEditor->SetName(FuzzName(bytes).c_str());
        // A nested table, within a depth.
        if ((bytes.Byte() & 1) != 0 && depth < kTableFuzzMaxDepth)
            paragraphEditor->CreateTable(nullptr);
        break;
    }
    case 4:
        editor->InsertComponent(bytes.Index(cell->Components.size()), nullptr);
        break;
    case 5:
        editor->RemoveParagraph(bytes.Index(cell->Paragraphs.size()));
        break;
    case 6:
        editor->RemoveComponent(bytes.Index(cell->Components.size()));
        break;
    case 7:
        editor->RemoveAll();
        break;
    default: {
        if (cell->Components.empty())
            break;
        CXPLFlowTableCellComponent* component = cell->Components[bytes.Byte() % cell->Components.size()];
        auto* componentEditor = static_cast<CXPLFlowTableCellComponentEditor*>(component->GetEditor());
        if (componentEditor == nullptr)
            break;
        switch (bytes.Byte() % 4) {
        case 0:
            componentEditor->SetStyleID(bytes.Signed());
            break;
        case 1: {
            // The values are read in this order whatever the compiler.
            const int32_t marker = static_cast<int32_t>(bytes.Byte() % 8) - 1;
            componentEditor->SetMarker(marker, bytes.Signed());
            break;
        }
        case 2: {
            int64_t ids[3];
            const uint32_t count = bytes.Byte() % 4;
            for (uint32_t i = 0; i < count; ++i)
                ids[i] = bytes.Signed();
            const __XEK_FLOWTABLE_REFOBJ record{bytes.Signed(), bytes.Signed(), (bytes.Byte() & 1) != 0 ? ids : nullptr,
                                                count};
            componentEditor->SetReference(&record);
            break;
        }
        default:
            componentEditor->ClearContent();
            break;
        }
    }
    }
}

// One edit of one of the tables, chosen by the input.
void EditOnce(std::vector<std::pair<CXPLFlowTable*, int>>& tables, EditBytes& bytes)
{
    const auto& [table, depth] = tables[bytes.Byte() % tables.size()];
    auto* editor = static_cast<CXPLFlowTableEditor*>(table->GetEditor());
    if (editor == nullptr)
        return;
    CXPLFlowTableRowGroup* group =
        table->RowGroups.empty() ? nullptr : table->RowGroups[bytes.Byte() % table->RowGroups.size()];
    CXPLFlowTableRow* row = group == nullptr || group->Rows.empty() ? nullptr : group->Rows[bytes.Byte() % group->Rows.size()];
    CXPLFlowTableCell* cell = row == nullptr || row->Cells.empty() ? nullptr : row->Cells[bytes.Byte() % row->Cells.size()];
    auto* groupEditor = group != nullptr ? static_cast<CXPLFlowTableRowGroupEditor*>(group->GetEditor()) : nullptr;
    auto* rowEditor = row != nullptr ? static_cast<CXPLFlowTableRowEditor*>(row->GetEditor()) : nullptr;
    switch (bytes.Byte() % 24) {
    case 0:
        editor->SetStyleID(bytes.Signed());
        break;
    case 1:
        // Now and then above the reader's bound.
        editor->SetColCount(bytes.Word() % 1100);
        break;
    case 2:
        editor->SetCellSpacing(bytes.Signed() / 4.0);
        break;
    case 3:
        editor->GetOrCreateCaption(nullptr);
        break;
    case 4:
        editor->RemoveCaption();
        break;
    case 5:
    case 6: {
        if (table->Caption == nullptr)
            break;
        auto* captionEditor = static_cast<CXPLFlowTableCaptionEditor*>(table->Caption->GetEditor());
        if (captionEditor == nullptr)
            break;
        if (bytes.Byte() % 2 == 0) {
            captionEditor->SetPosition(bytes.Signed() % 3);
            break;
        }
        IXEKParagraph* paragraph = nullptr;
        captionEditor->GetOrCreateParagraph(&paragraph);
        if (auto* paragraphEditor = static_cast<IXEKParagraphEditor*>(paragraph->QueryInterface(kXEKIIDParagraphEditor)))
            paragraphEditor->SetName(FuzzName(bytes).c_str());
        break;
    }
    case 7: {
        int32_t columns[4];
        const uint32_t count = bytes.Byte() % 5;
        for (uint32_t i = 0; i < count; ++i)
            columns[i] = bytes.Signed();
        const __XEK_FLOWTABLE_COLINFO record{bytes.Signed(), (bytes.Byte() & 1) != 0 ? columns : nullptr, count,
                                             bytes.Byte() / 8.0};
        editor->AddColInfo(&record);
        break;
    }
    case 8:
        editor->RemoveColInfo(bytes.Index(table->ColInfos.size()));
        break;
    case 9:
        editor->RemoveAllColInfo();
        break;
    case 10:
    case 11:
        editor->InsertRowGroup(bytes.Index(table->RowGroups.size()), nullptr);
        break;
    case 12:
        editor->RemoveRowGroup(bytes.Index(table->RowGroups.size()));
        break;
    case 13:
        if ((bytes.Byte() & 7) == 0)
            editor->RemoveAllRowGroups();
        break;
    case 14:
        if (groupEditor != nullptr)
            groupEditor->SetRowType(static_cast<int32_t>(bytes.Byte() % 5) - 1);
        break;
    case 15:
        if (groupEditor != nullptr)
            groupEditor->SetRepeat((bytes.Byte() & 1) != 0);
        break;
    case 16:
        if (groupEditor != nullptr)
            groupEditor->InsertRow(bytes.Index(group->Rows.size()), nullptr);
        break;
    case 17:
        if (groupEditor != nullptr && (bytes.Byte() & 3) == 0)
            groupEditor->RemoveRow(bytes.Index(group->Rows.size()));
        break;
    case 18:
        if (rowEditor != nullptr)
            rowEditor->SetStyleID(bytes.Signed());
        break;
    case 19:
        if (rowEditor != nullptr)
            rowEditor->InsertCell(bytes.Index(row->Cells.size()), nullptr);
        break;
    case 20:
        if (rowEditor != nullptr && (bytes.Byte() & 3) == 0)
            rowEditor->RemoveCell(bytes.Index(row->Cells.size()));
        break;
    case 21:
        LayOutFuzzTable(*table);
        break;
    default:
        if (cell != nullptr)
            EditCell(cell, depth, bytes);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string base;
    size_t start = 0;
    if (size > 0 && data[0] == '<') {
        const uint8_t* end = std::find(data, data + size, 0);
        base.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(end - data));
        start = std::min(size, static_cast<size_t>(end - data) + 1);
    }
    TableReading reading(base);
    CXPLParagraph* paragraph = reading.Paragraph();
    if (paragraph == nullptr)
        return 0;
    const bool editedOnly = paragraph->FlowTable == nullptr;
    if (editedOnly) {
        auto* paragraphEditor = static_cast<CXPLParagraphEditor*>(paragraph->GetEditor());
        if (paragraphEditor == nullptr || paragraphEditor->CreateTable(nullptr) != 0)
            __builtin_trap();
    }
    EditBytes bytes{data + start, size - start};
    std::vector<std::pair<CXPLFlowTable*, int>> tables;
    for (size_t edits = 0; bytes.More() && edits < kTableFuzzMaxEdits; ++edits) {
        // Listed anew each time: an edit may have destroyed nested tables.
        tables.clear();
        CollectTables(paragraph->FlowTable, 0, tables);
        EditOnce(tables, bytes);
    }

    std::string first;
    int code = 0;
    if (!WriteFuzzTable(*paragraph->FlowTable, first, &code)) {
        // Only a column count the reader would refuse stops the write.
        if (code != kXPLFlowTableWriteColCount)
            __builtin_trap();
        return 0;
    }
    TableReading back(first);
    if (back.Table() == nullptr || back.Diagnostics != 0)
        __builtin_trap();
    std::string second;
    if (!WriteFuzzTable(*back.Table(), second, &code))
        __builtin_trap();
    if (editedOnly && GroupsInReadOrder(paragraph->FlowTable)) {
        std::string edited;
        std::string read;
        DescribeTable(*paragraph->FlowTable, edited);
        DescribeTable(*back.Table(), read);
        if (second != first || read != edited)
            __builtin_trap();
    }
    TableReading again(second);
    std::string third;
    if (again.Table() == nullptr || !WriteFuzzTable(*again.Table(), third, &code) || third != second)
        __builtin_trap();
    return 0;
}
