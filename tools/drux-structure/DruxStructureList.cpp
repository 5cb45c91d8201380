#include "DruxStructureList.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/reflow/XPLFlowTable.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosFile.h"
#include "foundation/EosUTF8.h"

#include <charconv>
#include <vector>

namespace druxstructure {

namespace {

// Lists the section paragraphs the parse hands over and counts them.
class ListingParser : public CXPLParagraphList {
public:
    int AddParagraph(CXPLParagraph* paragraph) override
    {
        ++Count;
        return CXPLParagraphList::AddParagraph(paragraph);
    }
    int Count = 0;
};

void Number(std::string& out, int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void Wide(std::string& out, const wchar_t* text)
{
    for (; text != nullptr && *text != 0; ++text)
        EosAppendUTF8(out, static_cast<uint32_t>(*text));
}

void Quoted(std::string& out, const CUnicodeString* text)
{
    out += "\"";
    if (text != nullptr)
        Wide(out, text->GetBuffer());
    out += "\"";
}

void Indent(std::string& out, int depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

const char* MarkerWord(int32_t type)
{
    static const char* const kWords[] = {"none", "Space", "Tab", "NewLine", "NewParagraph", "NewPage"};
    return type >= 0 && type <= 5 ? kWords[type] : "unknown";
}

void ObjectIDs(std::string& out, const CXPLReferenceObjList* list)
{
    out += "[";
    bool first = true;
    if (list != nullptr && list->ReferenceObjs != nullptr) {
        for (const XPL_PIECEREFOBJ* entry : *list->ReferenceObjs) {
            for (int64_t id : entry->RefIDList) {
                if (!first)
                    out += " ";
                Number(out, id);
                first = false;
            }
        }
    }
    out += "]";
}

void ListComponent(std::string& out, const CXPLFragmentComponent& component, int depth)
{
    Indent(out, depth);
    switch (component.GetObjectKind()) {
    case kXPLObjectPiece: {
        const auto& piece = static_cast<const CXPLPiece&>(component);
        out += "piece type ";
        Number(out, static_cast<int32_t>(piece.Type));
        out += " style ";
        Number(out, piece.StyleID);
        out += " objects ";
        ObjectIDs(out, piece.ReferenceObjList);
        if (const std::vector<int64_t>* blocks = piece.GetPageBlockIDs()) {
            out += " blocks";
            for (int64_t id : *blocks) {
                out += " ";
                Number(out, id);
            }
        }
        break;
    }
    case kXPLObjectMarker: {
        const auto& marker = static_cast<const CXPLMarker&>(component);
        out += "marker ";
        out += MarkerWord(static_cast<int32_t>(marker.Type));
        out += " ";
        Number(out, marker.Value);
        break;
    }
    case kXPLObjectRubyGroup: {
        const auto& group = static_cast<const CXPLRubyGroup&>(component);
        out += "ruby group";
        for (const XPL_RUBY* ruby : group.Rubies) {
            out += " base ";
            ObjectIDs(out, &ruby->Base);
            out += " reading ";
            ObjectIDs(out, &ruby->GuideText);
        }
        break;
    }
    case kXPLObjectQuoteAnnot: {
        const auto& quote = static_cast<const CXPLQuoteAnnot&>(component);
        out += "quote annotation ";
        ObjectIDs(out, quote.Annot);
        out += " quotes ";
        Number(out, static_cast<int64_t>(quote.Quotes.size()));
        break;
    }
    default:
        out += "component";
        break;
    }
    out += "\n";
}

void ListParagraph(std::string& out, CXPLParagraph& paragraph, CXPLPageHolder& holder, bool html, int depth);

void ListTable(std::string& out, CXPLFlowTable& table, CXPLPageHolder& holder, bool html, int depth)
{
    Indent(out, depth);
    out += "table ";
    Number(out, table.GetColCount());
    out += " columns, ";
    Number(out, table.GetRowGroupCount());
    out += " row groups, ";
    const uint32_t rows = table.GetRowTotal();
    Number(out, table.RowGroups.empty() ? 0 : rows);
    out += " rows, ";
    Number(out, table.GetCharCount());
    out += " characters\n";
    if (table.Caption != nullptr && table.Caption->Paragraph != nullptr) {
        Indent(out, depth + 1);
        out += table.Caption->Position == 1 ? "caption after\n" : "caption before\n";
    }
    for (uint32_t r = 0; !table.RowGroups.empty() && r < rows; ++r) {
        CXPLFlowTableRow* row = table.GetRowAt(r);
        for (CXPLFlowTableCell* cell : row->Cells) {
            Indent(out, depth + 1);
            out += "cell row ";
            Number(out, r);
            out += ": ";
            Number(out, cell->CharCount);
            out += " characters\n";
            for (CXPLFlowTableCellComponent* component : cell->Components) {
                Indent(out, depth + 2);
                if (component->IsMarker()) {
                    out += "marker ";
                    out += MarkerWord(static_cast<int32_t>(component->Type));
                } else {
                    out += "objects of page ";
                    Number(out, component->PageID);
                }
                out += "\n";
            }
            for (CXPLParagraph* paragraph : cell->Paragraphs)
                ListParagraph(out, *paragraph, holder, html, depth + 2);
        }
    }
}

void ListParagraph(std::string& out, CXPLParagraph& paragraph, CXPLPageHolder& holder, bool html, int depth)
{
    std::vector<CXPLDispPiece*>* pieces = paragraph.BuildDispPieces(&holder, true);
    Indent(out, depth);
    out += "paragraph ";
    Quoted(out, paragraph.Name);
    out += " style ";
    Number(out, paragraph.StyleID);
    out += ": ";
    Number(out, static_cast<int64_t>(paragraph.Fragments.size()));
    out += " fragments, ";
    Number(out, paragraph.GetCharCount());
    out += " characters\n";
    for (const CXPLFragment* fragment : paragraph.Fragments) {
        Indent(out, depth + 1);
        out += "fragment page ";
        Number(out, fragment->PageID);
        out += "\n";
        for (const CXPLFragmentComponent* component : fragment->Components)
            ListComponent(out, *component, depth + 2);
    }
    if (paragraph.FlowTable != nullptr)
        ListTable(out, *paragraph.FlowTable, holder, html, depth + 1);
    if (html && pieces != nullptr) {
        Indent(out, depth + 1);
        out += "html ";
        XPLWriteHTMLPieces(&holder, *pieces, out, nullptr);
        out += "\n";
    }
}

void ListSection(std::string& out, CXPLSection& section, CXPLPageHolder& holder, bool html, int depth)
{
    Indent(out, depth);
    out += "section ";
    Quoted(out, &section.Name);
    out += " type ";
    Number(out, static_cast<int32_t>(section.Type));
    if (!section.CustomType.IsEmpty()) {
        out += " custom ";
        Quoted(out, &section.CustomType);
    }
    out += "\n";
    for (CXPLSectionComponent* component : section.Components) {
        if (component->GetComponentKind() == kXPLSectionComponentSection)
            ListSection(out, *static_cast<CXPLSection*>(component), holder, html, depth + 1);
        else
            ListParagraph(out, *static_cast<CXPLParagraph*>(component), holder, html, depth + 1);
    }
}

void ListStyles(std::string& out, const CXPLStyleTable& table)
{
    out += "styles ";
    Wide(out, table.PartPath.GetBuffer());
    out += ": ";
    Number(out, static_cast<int64_t>(table.PieceStyles.size()));
    out += " styles\n";
    for (const CXPLPieceStyle* style : table.PieceStyles) {
        out += "  style ";
        Number(out, style->ID);
        out += " ";
        Quoted(out, style->Name);
        out += " base ";
        Number(out, style->BaseStyle != nullptr ? style->BaseStyle->ID : 0);
        if (const __XPL_PIECESTYLEFONT* font = style->GetTextFont()) {
            out += " font ";
            Quoted(out, &font->Name);
        }
        if (style->Block != nullptr)
            out += " block";
        out += "\n";
    }
}

// Reads the document's structure root part into the root (with the parser
// that takes its paragraphs); the context answers the root meanwhile. 0 or
// the part's code.
int ReadListedRoot(CXPLDocument& document, CXPLStructureRoot& root, IXPLStructureParser& parser)
{
    root.Context = document.Context;
    root.PartPath = document.StructureRoot;
    root.BaseLocation = document.Folder;
    root.SetStructureParser(&parser);
    document.Context->StructureRoot = &root;
    return root.ReadPart();
}

// The style table the root names, loaded. 0 or the part's code.
int LoadListedStyles(CXPLStructureRoot& root)
{
    root.StyleTable = new CXPLStyleTable();
    root.StyleTable->Context = root.Context;
    root.StyleTable->PartPath = root.Styles;
    MakeAbsolutePath(root.StyleTable->PartPath, root.GetBaseLocation());
    return root.StyleTable->Load();
}

}  // namespace

int ListStyleCSS(CXPLDocument& document, std::string& out)
{
    CXPLDocContext* context = document.Context;
    if (context == nullptr || document.StructureRoot.IsEmpty())
        return 1;
    CXPLStructureRoot root;
    ListingParser parser;
    CXPLStructureRoot* before = context->StructureRoot;
    int rc = ReadListedRoot(document, root, parser);
    if (rc == 0 && !root.Styles.IsEmpty()) {
        rc = LoadListedStyles(root);
        Wide(out, root.StyleTable->WriteCSS().c_str());
    }
    for (CXPLStory* story : root.Stories)
        delete story;
    root.Stories.clear();
    context->StructureRoot = before;
    return rc;
}

int ListStructure(CXPLDocument& document, bool html, std::string& out)
{
    CXPLDocContext* context = document.Context;
    if (context == nullptr || document.StructureRoot.IsEmpty())
        return 1;
    CXPLStructureRoot root;
    ListingParser parser;
    CXPLStructureRoot* before = context->StructureRoot;
    int rc = ReadListedRoot(document, root, parser);
    out += "structure ";
    Wide(out, root.PartPath.GetBuffer());
    out += ": ";
    Number(out, static_cast<int64_t>(root.Stories.size()));
    out += " stories, ";
    Number(out, parser.Count);
    out += " section paragraphs\n";
    if (rc == 0 && !root.Styles.IsEmpty()) {
        rc = LoadListedStyles(root);
        ListStyles(out, *root.StyleTable);
    }
    {
        CXPLPageHolder holder(&document);
        for (CXPLStory* story : root.Stories) {
            out += "story ";
            Quoted(out, &story->Name);
            out += "\n";
            for (CXPLSection* section : story->Sections)
                ListSection(out, *section, holder, html, 1);
        }
        // The stories go before the holder gives the pages back.
        for (CXPLStory* story : root.Stories)
            delete story;
        root.Stories.clear();
    }
    context->StructureRoot = before;
    return rc;
}

}  // namespace druxstructure
