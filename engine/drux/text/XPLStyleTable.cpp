/*
 * Keeps an ordered list of piece styles, looks them up by ID, reads them from their package part,
 * writes them back as XML and turns them into CSS rules. The list owns the styles; beside it sit
 * an index sorted by ID and a snapshot of the list that index was built from, and lookups compare
 * snapshot and list to decide whether the index must catch up. Clients of the table get display
 * copies, while the editor half hands out the listed styles themselves, passes changes to the
 * table and reports them. Saving runs from the editor's change state through an in-memory XML
 * stream into the part.
 */
#include "drux/text/XPLStyleTable.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/flow/XPLFragment.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <charconv>
#include <string>

namespace {

bool StyleIDLess(const CXPLPieceStyle* a, const CXPLPieceStyle* b)
{
    return a->ID < b->ID;
}

// One decimal, with a point whatever locale the host set.
std::wstring StyleCSSNumber(double value)
{
    // The sign, 309 digits, the point and one decimal come to 312 characters, so a finite value
    // fits.
    char buffer[330];  // the longest double written in full
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (written.ec != std::errc())
        return L"0.0";
    // std::to_chars writes no terminating null, so the end of the text has to come from
    // written.ptr.
    return std::wstring(buffer, written.ptr);
}

// A font name between double quotes, escaped so that it stays one CSS
// string inside a style element: a quotation mark, a backslash, a control
// character and "<" become CSS escapes.
std::wstring StyleCSSString(const CUnicodeString& text)
{
    std::wstring out = L"\"";
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        const wchar_t ch = text[i];
        if (ch == L'"' || ch == L'\\' || ch == L'<' || ch < 0x20 || ch == 0x7F) {
            wchar_t escape[16];
            // The space after the hex digits ends the escape. Without it a following letter from a
            // to f or a digit would be read as part of the code: "<b" becomes \3C b, where \3Cb
            // would name another character.
            std::swprintf(escape, 16, L"\\%X ", static_cast<unsigned>(ch));
            out += escape;
        } else {
            out += ch;
        }
    }
    out += L"\"";
    return out;
}

// Appends one rule for the style's class and, when there is paragraph spacing, a second one for
// paragraphs that follow another. Lengths in the text part are in em, the margins in millimetres
// by way of unitMM.
void AppendStyleCSS(const CXPLPieceStyle& style, double unitMM, std::wstring& out)
{
    const uint32_t argb = style.GetTextColor();
    wchar_t colour[32];
    // The top byte, alpha, is dropped: 0xFF336699 gives #336699.
    std::swprintf(colour, 32, L"color: #%02X%02X%02X;", (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu);
    static const wchar_t* const kAlignWords[] = {L"left", L"right", L"center", L"justify"};
    const int32_t align = style.GetTextAlign();
    std::wstring alignPart;
    // A value outside 0 to 3 has no entry in kAlignWords, so the declaration is left out and the
    // paragraph takes its alignment from the surrounding CSS.
    if (align >= 0 && align <= 3)
        alignPart = std::wstring(L"text-align: ") + kAlignWords[align] + L";";
    const std::wstring textPart = std::wstring(colour) + L" " + alignPart + L" " + L"text-indent: " +
                                  StyleCSSNumber(style.GetIndent()) + L"em;" + L" " + L"line-height: " +
                                  StyleCSSNumber(CXPLPieceStyle::GetCSSLineHeight()) + L"em;";

    const std::wstring id = std::to_wstring(style.ID);
    std::wstring sibling;
    double spacing = style.GetParaSpacing();
    // Paragraph spacing is raised to at least the part of the line height above one em. With a
    // line height of 1.5, a spacing of 0.2 would become 0.5.
    if (spacing < CXPLPieceStyle::GetCSSLineHeight() - 1.0)
        spacing = CXPLPieceStyle::GetCSSLineHeight() - 1.0;
    // Numbers are written with one decimal, so smaller spacing gets no rule. The selector p +
    // p.style is more specific than the plain class, so its margin-top wins over the one in the
    // main rule, but only for a paragraph directly after another; the first one keeps the main
    // rule's margin.
    if (spacing >= 0.1)
        sibling = L"p + p.style" + id + L" { " + L"margin-top: " + StyleCSSNumber(spacing) + L"em; " + L"}" + L"\n";

    std::wstring fontPart;
    if (const __XPL_PIECESTYLEFONT* font = style.GetTextFont(0)) {
        // Without a name the family is omitted and the browser's inherited font applies, while
        // size, slant and weight are still written.
        const std::wstring family =
            font->Name.IsEmpty() ? std::wstring() : L"font-family: " + StyleCSSString(font->Name) + L";";
        const std::wstring size = L"font-size: " + StyleCSSNumber(font->Size) + L"pt;";
        const std::wstring italic = static_cast<int32_t>(font->Style) == 1 ? L"font-style: italic;" : L"";
        const std::wstring bold = static_cast<int32_t>(font->Weight) == 1 ? L"font-weight: bold;" : L"";
        fontPart = family + L" " + size + L" " + italic + L" " + bold;
    }

    // The order used below is left, right, top, bottom, which differs from the order of the CSS
    // margin shorthand. With a unit of 0.1 mm, a side of 25 is written as 2.5mm.
    double sides[4];
    style.GetMarginSides(sides);
    const std::wstring marginPart = L"margin-left: " + StyleCSSNumber(sides[0] * unitMM) + L"mm; " +
                                    L"margin-right: " + StyleCSSNumber(sides[1] * unitMM) + L"mm; " +
                                    L"margin-top: " + StyleCSSNumber(sides[2] * unitMM) + L"mm; " +
                                    L"margin-bottom: " + StyleCSSNumber(sides[3] * unitMM) + L"mm; ";
    out += L".style" + id + L" { " + textPart + fontPart + marginPart + L"}" + L"\n";
    out += sibling;
}

}  // namespace

CXPLStyleTable::CXPLStyleTable()
{
    DefaultStyle.Reset();
}

// SetOwner has to run first, because it supplies the Context that is then handed to the default
// style. The default style is a member and not in the list, so it gets its context here by hand.
CXPLStyleTable::CXPLStyleTable(CXPLObject* owner, const CUnicodeString& partPath) : PartPath(partPath)
{
    SetOwner(owner);
    DefaultStyle.Context = Context;
    DefaultStyle.Reset();
}

CXPLStyleTable::~CXPLStyleTable()
{
    // Index and Indexed hold the same pointers without owning them, so the styles are deleted
    // through this list alone.
    for (CXPLPieceStyle*& style : PieceStyles) {
        delete style;
        style = nullptr;
    }
}

int32_t CXPLStyleTable::GetObjectKind() const { return kXPLObjectStyleTable; }

CXPLEditorObject* CXPLStyleTable::GetEditor()
{
    return EnsureEditor<CXPLStyleTableEditor>(this);
}

// The result travels as a void pointer and the class has several bases, so each face is cast to
// its exact interface type before it is returned. A caller must cast back to that same type, since
// the addresses of the faces can differ.
void* CXPLStyleTable::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return this;
    case kXEKIIDStyleTable:
        return static_cast<IXEKStyleTable*>(this);
    case kXEKIIDStyleTableEditor: {
        // Asking for this face can create the editor; when none is given, the answer is null.
        auto* editor = static_cast<CXPLStyleTableEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKStyleTableEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

void CXPLStyleTable::RebuildIndex() const
{
    Index = PieceStyles;
    // The sort is stable, so styles sharing an ID stay in list order and the earliest one is
    // found. List IDs 7, 3, 7 give the index 3, first 7, second 7.
    std::stable_sort(Index.begin(), Index.end(), StyleIDLess);
    Indexed = PieceStyles;
}

void CXPLStyleTable::SyncIndex() const
{
    // Tests whether the snapshot is still the beginning of the list. The size comparison must come
    // first, since std::equal reads as many list entries as the snapshot has. Pointers are
    // compared and not IDs, so an ID changed on a style already indexed takes effect only after
    // RebuildIndex.
    if (Indexed.size() <= PieceStyles.size() && std::equal(Indexed.begin(), Indexed.end(), PieceStyles.begin())) {
        // Styles appended since (the part is being read) join in ID order.
        for (size_t i = Indexed.size(); i < PieceStyles.size(); ++i) {
            CXPLPieceStyle* style = PieceStyles[i];
            // upper_bound puts a style behind those with an equal ID, which matches what the
            // stable sort in RebuildIndex yields.
            Index.insert(std::upper_bound(Index.begin(), Index.end(), style, StyleIDLess), style);
            Indexed.push_back(style);
        }
        return;
    }
    RebuildIndex();
}

CXPLPieceStyle* CXPLStyleTable::FindStyleIndex(int64_t id, size_t* position) const
{
    // ID 0 stands for no style. InsertStyle gives 0 to a style made without a context, so such a
    // style can be reached by position but not by ID.
    if (id == 0)
        return nullptr;
    SyncIndex();
    if (Index.empty())
        return nullptr;
    auto found = std::lower_bound(Index.begin(), Index.end(), id,
                                  [](const CXPLPieceStyle* style, int64_t wanted) { return style->ID < wanted; });
    // lower_bound stops at the first ID not below the wanted one, which may be a larger one:
    // looking for 5 among 3 and 7 lands on 7, hence the equality test.
    if (found == Index.end() || (*found)->ID != id)
        return nullptr;
    // This is a place in the ID order, not a list position, so it must not be passed to GetStyleAt
    // or RemoveStyle.
    if (position != nullptr)
        *position = static_cast<size_t>(found - Index.begin());
    return *found;
}

CXPLPieceStyle* CXPLStyleTable::FindStyle(int64_t id) const
{
    return FindStyleIndex(id, nullptr);
}

CXPLPieceStyle* CXPLStyleTable::GetStyleAt(uint32_t index) const
{
    return index < PieceStyles.size() ? PieceStyles[index] : nullptr;
}

// The table keeps ownership of the new style; the caller receives a borrowed pointer that is valid
// until the style is removed or the table goes.
int CXPLStyleTable::InsertStyle(uint32_t index, CXPLPieceStyle** style)
{
    auto* created = new CXPLPieceStyle();
    created->SetOwner(this);
    created->ID = Context != nullptr ? Context->NextUnitID() : 0;
    // A position past the end is cut to the list size: 9 in a list of 4 styles appends at 4.
    const size_t at = std::min<size_t>(index, PieceStyles.size());
    PieceStyles.insert(PieceStyles.begin() + static_cast<std::ptrdiff_t>(at), created);
    RebuildIndex();
    if (style != nullptr)
        *style = created;
    return 0;
}

void CXPLStyleTable::DropBaseLinksTo(const CXPLPieceStyle* removed)
{
    for (CXPLPieceStyle* style : PieceStyles) {
        if (style->BaseStyle == removed)
            style->BaseStyle = nullptr;
    }
}

int CXPLStyleTable::RemoveStyle(uint32_t index)
{
    if (index >= PieceStyles.size())
        return kXPLStyleTableNoStyleAt;
    CXPLPieceStyle* removed = PieceStyles[index];
    // The order matters: the style leaves the list first, so that DropBaseLinksTo visits just the
    // remaining ones, and it is deleted after their links are cleared.
    PieceStyles.erase(PieceStyles.begin() + index);
    // A style based on the removed one keeps its own values and the
    // defaults; it must never reach the destroyed style.
    DropBaseLinksTo(removed);
    delete removed;
    // The index still holds the freed pointer here. Rebuilding at once also covers a later style
    // allocated at the same address, which SyncIndex, comparing addresses, could take for the old
    // one.
    RebuildIndex();
    return 0;
}

int CXPLStyleTable::RemoveAllStyles()
{
    // Base links need no clearing here, as each style that could hold one in this list is
    // destroyed as well.
    for (CXPLPieceStyle*& style : PieceStyles) {
        delete style;
        style = nullptr;
    }
    PieceStyles.clear();
    RebuildIndex();
    return 0;
}

void CXPLStyleTable::CollectPartPaths(std::vector<CUnicodeString>& paths) const
{
    for (CXPLPieceStyle* style : PieceStyles)
        style->CollectPartPaths(paths);
}

void CXPLStyleTable::ClampToMaximum(double& value) const
{
    if (MaxFontSizeEnabled && value > MaxFontSize)
        value = MaxFontSize;
}

// Leaves the index alone. A lookup made while the part is being parsed goes through SyncIndex,
// which adds the styles appended so far.
int CXPLStyleTable::ReadPart()
{
    if (Context == nullptr || PartPath.IsEmpty())
        return 5;
    CXPLXMLElementParser* schema =
        Context->SchemaSet != nullptr ? Context->SchemaSet->GetStyleTableSchema() : nullptr;
    if (schema == nullptr)
        return kXPLStyleTableNoSchema;
    // Set before parsing starts, so that entries logged during the parse carry this part's name.
    Context->ParseLog.SetPartName(PartPath.GetBuffer());
    CXPLParserSAXHandler handler(schema, this, &Context->ParseLog);
    return Context->ParsePart(PartPath, Context->GetDocumentCryptInfo(), &handler, &handler);
}

int CXPLStyleTable::Load()
{
    if (PartPath.IsEmpty())
        return kXPLStyleTableNoPath;
    const int rc = ReadPart();
    // Runs before the result is looked at, because a failed parse can leave styles in the list and
    // they must be found by ID too.
    RebuildIndex();
    // A result of 1 is replaced by the table's own parse code; other codes pass through unchanged.
    return rc == 1 ? kXPLStyleTableParse : rc;
}

std::wstring CXPLStyleTable::WriteCSS() const
{
    std::wstring out;
    // Millimetres per document unit, 0.1 when the table has no context.
    const double unitMM = Context != nullptr ? Context->Unit : 0.1;
    for (const CXPLPieceStyle* style : PieceStyles)
        AppendStyleCSS(*style, unitMM, out);
    return out;
}

int CXPLStyleTable::GetMaximumFontSize(double* size)
{
    if (!MaxFontSizeEnabled)
        return 0;
    if (size != nullptr)
        *size = MaxFontSize;
    return 1;
}

void CXPLStyleTable::SetMaximumFontSize(bool enable, double size)
{
    // Written as a negated test so that a NaN is refused along with zero and negative sizes.
    if (!(size > 0))
        return;
    if (enable) {
        MaxFontSize = size;
        MaxFontSizeEnabled = true;
    } else {
        MaxFontSizeEnabled = false;
    }
}

IXEKPieceStyle* CXPLStyleTable::GetStyle(uint32_t index)
{
    CXPLPieceStyle* style = GetStyleAt(index);
    CXPLPieceStyle* copy = style != nullptr ? style->GetDisplayCopy() : nullptr;
    return copy != nullptr ? static_cast<IXEKPieceStyle*>(copy) : nullptr;
}

// The style is looked up by position again, so a copy should be released before styles ahead of it
// are inserted or removed; otherwise the same index names another style. Returns 1 past the end.
int CXPLStyleTable::ReleaseStyle(uint32_t index)
{
    CXPLPieceStyle* style = GetStyleAt(index);
    if (style == nullptr)
        return 1;
    style->ReleaseDisplayCopy();
    return 0;
}

IXEKPieceStyle* CXPLStyleTable::GetDefaultStyle()
{
    CXPLPieceStyle* copy = DefaultStyle.GetDisplayCopy();
    return copy != nullptr ? static_cast<IXEKPieceStyle*>(copy) : nullptr;
}

int CXPLStyleTable::ReleaseDefaultStyle()
{
    DefaultStyle.ReleaseDisplayCopy();
    return 0;
}

// The text is allocated with new[] and belongs to the caller, who gives it back through FreeCSS. A
// table without styles yields an empty string, not null.
int CXPLStyleTable::GetCSS(wchar_t** text)
{
    if (text == nullptr)
        return 5;
    const std::wstring css = WriteCSS();
    *text = new wchar_t[css.size() + 1];
    // The count includes the terminating null from c_str().
    std::wmemcpy(*text, css.c_str(), css.size() + 1);
    return 0;
}

// ---- Editor ---------------------------------------------------------------------------

void* CXPLStyleTableEditor::QueryInterface(int32_t identifier)
{
    // The editor answers for its own face directly; the table would find it by the detour through
    // GetEditor.
    if (identifier == kXEKIIDStyleTableEditor)
        return static_cast<IXEKStyleTableEditor*>(this);
    return GetTable()->QueryInterface(identifier);
}

IXEKPieceStyle* CXPLStyleTableEditor::GetStyle(uint32_t index)
{
    CXPLPieceStyle* style = GetTable()->GetStyleAt(index);
    return style != nullptr ? static_cast<IXEKPieceStyle*>(style) : nullptr;
}

IXEKPieceStyle* CXPLStyleTableEditor::FindStyle(int64_t id)
{
    CXPLPieceStyle* style = GetTable()->FindStyle(id);
    return style != nullptr ? static_cast<IXEKPieceStyle*>(style) : nullptr;
}

int CXPLStyleTableEditor::InsertStyle(uint32_t index, IXEKPieceStyle** style)
{
    // A local of the concrete type is needed, since a pointer to an interface pointer cannot stand
    // in for a pointer to a CXPLPieceStyle pointer. The assignment below converts it to the
    // interface.
    CXPLPieceStyle* created = nullptr;
    const int rc = GetTable()->InsertStyle(index, &created);
    if (style != nullptr)
        *style = created;
    NotifyChanged();
    return rc;
}

int CXPLStyleTableEditor::NewStyle(IXEKPieceStyle** style)
{
    return InsertStyle(GetTable()->GetStyleCount(), style);
}

int CXPLStyleTableEditor::RemoveStyle(uint32_t index)
{
    const int rc = GetTable()->RemoveStyle(index);
    NotifyChanged();
    return rc == 1 ? kXPLStyleTableEditRemove : rc;
}

int CXPLStyleTableEditor::RemoveAllStyles()
{
    const int rc = GetTable()->RemoveAllStyles();
    NotifyChanged();
    return rc == 1 ? kXPLStyleTableEditRemoveAll : rc;
}

// Each error return leaves before EndChange, so after a failed save the change stays open and the
// next save tries again.
int CXPLStyleTableEditor::Save(uint32_t saveKind, int32_t version)
{
    if (saveKind == 1)
        return kXPLStyleTableSaveKind;
    if (version < 257)
        return kXPLStyleTableSaveVersion;
    CXPLStyleTable* table = GetTable();
    CXPLDocContext* context = table->Context;
    const bool rewriteAll = context != nullptr && context->RewriteAll;
    const bool changed = Guard.Begun || Guard.Modified || rewriteAll;
    // An empty table is skipped here, because WriteXML answers it with an error and that would
    // fail the whole save.
    if (changed && !table->PieceStyles.empty()) {
        if (table->PartPath.IsEmpty())
            return kXPLStyleTableNoPath;
        if (context == nullptr)
            return 5;
        IEosStream* stream = nullptr;
        int rc = CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite);
        // A null stream counts as a failure even when the call returned 0, so both 0 and 1 become
        // the stream code.
        if (rc != 0 || stream == nullptr)
            return rc == 1 || rc == 0 ? kXPLStyleTableSaveStream : rc;
        // The XML is completed in memory first, so an error while writing it ends the save before
        // the package part is touched.
        rc = WriteXML(stream, saveKind, version);
        if (rc != 0) {
            ReleaseEosStream(&stream);
            return rc == 1 ? kXPLStyleTableSaveWriteXML : rc;
        }
        rc = context->WritePartFromStream(table->PartPath, stream, context->GetSaveCryptInfo(), kXPLPartEncoding);
        // Released before the result is checked, so the stream is freed on success and failure
        // alike.
        ReleaseEosStream(&stream);
        if (rc != 0)
            return rc == 1 ? kXPLStyleTableSavePart : rc;
    }
    // Also reached when nothing had to be written.
    if (context == nullptr || !context->IsSavingToTarget())
        EndChange();
    return 0;
}

int CXPLStyleTableEditor::WriteXML(IEosStream* stream, uint32_t saveKind, int32_t version)
{
    if (stream == nullptr)
        return 5;
    CXPLStyleTable* table = GetTable();
    IEosXMLSAXWriter* writer = CreateXMLSAXStreamWriter(stream, table->PartPath);
    if (writer == nullptr)
        return kXPLStyleTableWriteNoWriter;
    // Replaces a bare 1 with the code of the step that failed and lets more specific codes
    // through.
    const auto step = [](int rc, int code) { return rc == 1 ? code : rc; };
    int rc = writer->StartDocument(nullptr);
    // Each step runs only if the one before it returned 0. Past this point errors are kept in rc
    // instead of being returned, so that the writer is deleted at the end on every path.
    if (rc != 0)
        rc = step(rc, kXPLStyleTableWriteStart);
    else if ((rc = writer->StartElement(L"StyleTable", nullptr)) != 0)
        rc = step(rc, kXPLStyleTableWriteOpen);
    else if (table->PieceStyles.empty())
        rc = kXPLStyleTableWriteNoStyles;
    if (rc == 0) {
        for (CXPLPieceStyle* style : table->PieceStyles) {
            auto* editor = static_cast<CXPLPieceStyleEditor*>(style->GetEditor());
            // A style without an editor stops the writing, so it cannot silently drop out of the
            // saved part.
            if (editor == nullptr) {
                rc = kXPLStyleTableWriteNoEditor;
                break;
            }
            if ((rc = writer->StartElement(L"PieceStyle", nullptr)) != 0) {
                rc = step(rc, kXPLStyleTableWriteStyleOpen);
                break;
            }
            if ((rc = editor->WriteXML(writer, saveKind, version)) != 0) {
                rc = step(rc, kXPLStyleTableWriteStyle);
                break;
            }
            if ((rc = writer->EndElement(L"PieceStyle", nullptr)) != 0) {
                rc = step(rc, kXPLStyleTableWriteStyleClose);
                break;
            }
        }
    }
    if (rc == 0 && (rc = writer->EndElement(L"StyleTable", nullptr)) != 0)
        rc = step(rc, kXPLStyleTableWriteClose);
    if (rc == 0 && (rc = writer->EndDocument()) != 0)
        rc = step(rc, kXPLStyleTableWriteEnd);
    delete writer;
    return rc;
}

int CXPLStyleTableEditor::CopyStylesFrom(CXPLStyleTable* other)
{
    CXPLStyleTable* table = GetTable();
    // Copying a table into itself would append to the vector being iterated and invalidate the
    // loop's iterators.
    if (other == nullptr || other == table)
        return 5;
    if (other->PieceStyles.empty())
        return 0;
    CXPLIDRemapTable* remap = table->Context != nullptr ? table->Context->UnitIDs : nullptr;
    for (const CXPLPieceStyle* style : other->PieceStyles) {
        CXPLPieceStyle* copy = style->CreateDisplayCopy();
        if (copy == nullptr)
            return 8;
        // A display copy is made first, then turned into a regular style and placed under this
        // table before its IDs are remapped and it joins the list, which owns it from then on.
        copy->MakeRegularStyle();
        copy->SetOwner(table);
        // Without a context or its remap table, the copies skip the renumbering.
        if (remap != nullptr)
            copy->RemapIDs(*remap);
        table->PieceStyles.push_back(copy);
    }
    table->RebuildIndex();
    NotifyChanged();
    return 0;
}
