/*
 * Applies editing operations to one text unit, writes it as XML and reports what it uses of its
 * font. A typical setter changes the unit, remeasures, recomputes the cached boundary and sends
 * the change notice. One flag, set by BeginUpdate and cleared by EndUpdate, holds back the
 * boundary step in Refresh and, in the setters that test it, the remeasuring; EndUpdate then
 * catches up for the whole unit. The writer walks the linked codes in order and puts an element's
 * attributes before its children.
 */
#include "drux/text/XPLTextEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/text/XPLText.h"
#include "drux/text/fonts/XPLFont.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Differences up to this size count as none when the writer decides whether a value is worth an
// attribute.
constexpr double kNear = 0.0001;
constexpr int32_t kFirstVersionWithHScale = 257;
constexpr int32_t kFirstVersionWithKerning = 258;

bool TextValueIsZero(double value)
{
    return std::fabs(value) <= kNear;
}

int WriteInt(IEosXMLSAXWriter* writer, const wchar_t* name, int32_t value)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteInt(value); });
}

int WriteTrue(IEosXMLSAXWriter* writer, const wchar_t* name)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteBool(true); });
}

// A failure of a writer call becomes the call site's code.
// Text written in the writer's escaping mode.
int WriteRun(IEosXMLSAXWriter* writer, const wchar_t* text, uint32_t count)
{
    // Empty runs are normal here: a kerning at position 0, or two at one position, leaves no text
    // between the cuts.
    if (count == 0)
        return 0;
    return writer->WriteText(text, int32_t(count), true);
}

int WriteTransform(IEosXMLSAXWriter* writer, const __XPL_CGTRANSFORM& record)
{
    int rc = writer->StartElement(L"CGTransform", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteTransformStart);
    if ((rc = WriteInt(writer, L"CodePosition", record.CodePosition)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteCodePosition);
    // A count of 1 is the record's default and is left out, here and for GlyphCount below.
    if (record.CodeCount > 1 && (rc = WriteInt(writer, L"CodeCount", record.CodeCount)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteCodeCount);
    if (record.GlyphCount > 1 && (rc = WriteInt(writer, L"GlyphCount", record.GlyphCount)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteGlyphCount);
    if (record.GlyphCount > 0 && record.Glyphs != nullptr) {
        const std::wstring text = record.Glyphs->ToText();
        rc = XPLWriteElementWith(writer, L"Glyphs", [&] { return writer->WriteText(text.c_str(), -1, false); });
        if (rc != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteGlyphs);
    }
    if (record.AdvancedPositions != nullptr) {
        for (const DK_ARRAY* list : *record.AdvancedPositions) {
            if (list == nullptr)
                continue;
            const std::wstring text = list->ToText();
            rc = XPLWriteElementWith(writer, L"AdvancedPosition",
                                     [&] { return writer->WriteText(text.c_str(), -1, false); });
            if (rc != 0)
                return EosSiteCode(rc, kXPLTextEditorWriteAdvanced);
        }
    }
    return EosSiteCode(writer->EndElement(L"CGTransform", nullptr), kXPLTextEditorWriteTransformEnd);
}

// The text of a code, cut by "Kerning" elements at its kerning entries when
// the version keeps them.
int WriteCodeText(IEosXMLSAXWriter* writer, const XPL_TEXTCODE& code, int32_t version)
{
    // The text before cut has been written already. With "ABCD" and entries at 1 and 3 the output
    // is A, a Kerning, BC, a Kerning, D. For an older version the loop is skipped, cut stays 0 and
    // the last call writes the whole text as one run.
    const wchar_t* text = code.Text.GetBuffer();
    const uint32_t length = code.Text.GetLength();
    uint32_t cut = 0;
    if (version >= kFirstVersionWithKerning && code.Kernings != nullptr) {
        for (const XPL_TEXTCODE::KerningEntry& entry : *code.Kernings) {
            // An entry left past the text by an edit cuts at its end.
            const uint32_t at = std::clamp<uint32_t>(uint32_t(std::max(entry.Position, 0)), cut, length);
            int rc = WriteRun(writer, text + cut, at - cut);
            if (rc != 0)
                return EosSiteCode(rc, kXPLTextEditorWriteText);
            cut = at;
            rc = XPLWriteElementWith(writer, L"Kerning", [&] { return writer->WriteInt(entry.Value); });
            if (rc != 0)
                return EosSiteCode(rc, kXPLTextEditorWriteKerning);
        }
    }
    return EosSiteCode(WriteRun(writer, text + cut, length - cut), kXPLTextEditorWriteText);
}

}  // namespace

CXPLTextEditor::CXPLTextEditor(CXPLText* text) : CXPLGraphicUnitEditor(text) {}

CXPLText* CXPLTextEditor::GetText() const
{
    // The static cast holds because the constructor accepts nothing but a CXPLText for the base to
    // keep.
    return static_cast<CXPLText*>(GetGraphicUnit());
}

void* CXPLTextEditor::QueryInterface(int32_t identifier)
{
    // Each case casts to the exact interface before the pointer becomes void*. With several base
    // classes their addresses can differ, and a caller casting back from void* gets no adjustment.
    switch (identifier) {
    case kXEKIIDText:
        return static_cast<IXEKText*>(GetText());
    case kXEKIIDGraphicUnitEditor:
        return static_cast<IXEKGraphicUnitEditor*>(this);
    case kXEKIIDTextEditor:
        return static_cast<IXEKTextEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

void CXPLTextEditor::AttachContext(CXPLDocContext& context)
{
    CXPLText* text = GetText();
    // The ID is mapped first because the font description takes it over below. An ID of 0 or less
    // names no font to look up and stays as it is.
    if (text->FontID > 0 && context.UnitIDs != nullptr)
        text->FontID = context.UnitIDs->Lookup(text->FontID);
    text->RefreshFontSpec();
    // Set after the refresh, so that the description carries the remapped ID whatever the refresh
    // filled in.
    text->FontSpec.UnitID = text->FontID;
    text->NormalizeDirections();
    CXPLGraphicUnitEditor::AttachContext(context);
}

void CXPLTextEditor::Remeasure()
{
    // The codes are measured even while deferring; just the boundary update in Refresh is held
    // back. Setters that want to postpone the measuring too must test Deferring before they call
    // this.
    GetText()->RemeasureAll();
    Refresh();
}

void CXPLTextEditor::Refresh()
{
    if (!Deferring)
        UpdateCachedBoundary();
}

int CXPLTextEditor::BeginUpdate()
{
    Deferring = true;
    return 0;
}

int CXPLTextEditor::EndUpdate()
{
    // Cleared before Remeasure, or Refresh would still skip the boundary. The flag is no counter:
    // after two BeginUpdate calls the first EndUpdate already ends the deferral.
    Deferring = false;
    Remeasure();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetFont(IXEKFont* font)
{
    // The cast also turns down an IXEKFont that is not a CXPLFont, and does so before the unit has
    // been touched.
    auto* resource = dynamic_cast<CXPLFont*>(font);
    if (resource == nullptr)
        return 5;
    CXPLText* text = GetText();
    text->Font = resource;
    text->FontID = resource->ID;
    // Comes after Font and FontID are set, since the description is refilled from the resolved
    // font.
    text->RefreshFontSpec();
    if (!Deferring)
        Remeasure();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetSize(double size)
{
    GetText()->SetSize(size);
    if (!Deferring)
        Remeasure();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetStroke(bool stroke)
{
    // Stroke and fill choose how glyphs are painted, not where they stand, so the change notice is
    // enough.
    GetText()->Stroke = stroke;
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetFill(bool fill)
{
    GetText()->Fill = fill;
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetReadDirection(int32_t direction)
{
    GetText()->SetReadDirection(direction);
    Remeasure();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetCharDirection(int32_t direction)
{
    GetText()->SetCharDirection(direction);
    Remeasure();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetHScale(double scale)
{
    GetText()->HScale = scale;
    // Called directly rather than through Refresh, so the boundary is recomputed even between
    // BeginUpdate and EndUpdate. The codes themselves are not remeasured.
    UpdateCachedBoundary();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetTextCode(uint32_t index, const __DK_TEXTCODEINFO* info)
{
    CXPLText* text = GetText();
    XPL_TEXTCODE* code = text->FindTextCode(index);
    if (code == nullptr || info == nullptr)
        return 5;
    // Assign drops the end positions, so the code has to be measured again: at once for this code
    // alone, or by EndUpdate along with all the others.
    code->Assign(*info);
    if (!Deferring) {
        text->RemeasureTextCode(code);
        Refresh();
    }
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::SetGlyphTransforms(uint32_t index, const __DK_CGTRANSFORMINFO* transforms, uint32_t count)
{
    XPL_TEXTCODE* code = GetText()->FindTextCode(index);
    if (code == nullptr || (transforms == nullptr && count > 0))
        return 5;
    // The arguments are checked before this point, so a refused call keeps the old records. A
    // count of 0 is valid even with a null array and just removes them.
    XPLDeleteOwnedList(code->CGTransforms);
    if (count > 0)
        code->CGTransforms = new std::vector<__XPL_CGTRANSFORM*>();
    for (uint32_t i = 0; i < count; ++i) {
        const __DK_CGTRANSFORMINFO& info = transforms[i];
        auto* record = new __XPL_CGTRANSFORM();
        // The list holds the record before it is filled, so from here on it is reached and freed
        // through the code.
        code->CGTransforms->push_back(record);
        record->CodePosition = info.CodePosition;
        record->CodeCount = info.CodeCount;
        record->GlyphCount = info.GlyphCount;
        if (info.GlyphCount > 0 && info.Glyphs != nullptr) {
            // Glyph IDs pass through the bracket text that the array parser reads: IDs 5 and 9
            // become "[5 9 ]".
            std::wstring text = L"[";
            for (int32_t j = 0; j < info.GlyphCount; ++j)
                text += IntegerWideText(info.Glyphs[j]) + L" ";
            text += L"]";
            record->Glyphs = DK_ARRAY::ParseText(text.c_str(), new DK_ARRAY());
        }
        if (info.AdvancedPositionCount > 0 && info.AdvancedPositions != nullptr) {
            record->AdvancedPositions = new std::vector<DK_ARRAY*>();
            for (int32_t k = 0; k < info.AdvancedPositionCount; ++k) {
                const XPL_TEXTCODE::GlyphEntry& entry = info.AdvancedPositions[k];
                // The list holds whole numbers in the order glyph, advance, x offset, y offset.
                // The casts cut toward zero: glyph 7 with 12.7, 0 and -3.2 gives "[7 12 0 -3]".
                const std::wstring text = L"[" + IntegerWideText(entry.Glyph) + L" " +
                                          IntegerWideText(int64_t(entry.ExtraAdvance)) + L" " +
                                          IntegerWideText(int64_t(entry.XOffset)) + L" " +
                                          IntegerWideText(int64_t(entry.YOffset)) + L"]";
                record->AdvancedPositions->push_back(DK_ARRAY::ParseText(text.c_str(), new DK_ARRAY()));
            }
        }
    }
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::AppendTextCode(const __DK_TEXTCODEINFO* info)
{
    // The current count as index places the new code behind the last one.
    return InsertTextCode(GetText()->TextCodeCount, info);
}

int CXPLTextEditor::InsertTextCode(uint32_t index, const __DK_TEXTCODEINFO* info)
{
    if (info == nullptr)
        return 5;
    CXPLText* text = GetText();
    auto* code = new XPL_TEXTCODE();
    // Filled before it is linked in, so the text does not hold a code that is still empty.
    code->Assign(*info);
    text->InsertTextCode(std::min(index, text->TextCodeCount), code);
    if (!Deferring) {
        text->RemeasureTextCode(code);
        Refresh();
    }
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::RemoveTextCode(uint32_t index)
{
    CXPLText* text = GetText();
    if (index >= text->TextCodeCount)
        return 5;
    // Detached from the chain first, then deleted, so no neighbour keeps a link to freed memory.
    // The remaining codes keep their measurements; just the boundary has to follow.
    delete text->DetachTextCode(index);
    Refresh();
    NotifyChanged();
    return 0;
}

int CXPLTextEditor::ReplaceChar(uint32_t oldChar, uint32_t newChar)
{
    if (newChar == 0)
        return 0;
    bool replaced = false;
    for (XPL_TEXTCODE* code = GetText()->TextCodes; code != nullptr; code = code->Next) {
        for (uint32_t i = 0; i < code->Text.GetLength(); ++i) {
            if (uint32_t(code->Text.GetBuffer()[i]) == oldChar) {
                // One stored unit replaces one, so the length stays the same and the positions in
                // kernings and glyph transforms still point at the same characters.
                code->Text.SetAt(i, wchar_t(newChar));
                replaced = true;
            }
        }
    }
    // Without a match there is neither a remeasuring nor a change notice.
    if (!replaced)
        return 0;
    if (!Deferring)
        Remeasure();
    NotifyChanged();
    return 1;
}

void CXPLTextEditor::CollectUsedGlyphs(IXPLFontUseRecord* record)
{
    const CXPLText* text = GetText();
    if (record == nullptr || !record->Tracks(text->FontID))
        return;
    // Stands in where a character has no cluster or entry; its glyph 0 makes the character itself
    // be reported.
    const XPL_TEXTCODE::GlyphEntry plain;
    for (const XPL_TEXTCODE* code = text->TextCodes; code != nullptr; code = code->Next) {
        const uint32_t n = code->Text.GetLength();
        const wchar_t* chars = code->Text.GetBuffer();
        // Clusters are indexed by character, so they are used only when there is exactly one for
        // each stored unit; otherwise each character is taken through the font's map.
        const auto* clusters = code->GlyphClusters != nullptr && code->GlyphClusters->size() == n
                                   ? code->GlyphClusters
                                   : nullptr;
        for (uint32_t i = 0; i < n; ++i) {
            const XPL_TEXTCODE::GlyphCluster* cluster = clusters != nullptr ? &(*clusters)[i] : nullptr;
            // The cluster of an earlier character already covers this one, and its glyphs were
            // reported there.
            if (cluster != nullptr && cluster->Count == 0)
                continue;
            uint32_t c = uint32_t(chars[i]);
            // A high surrogate is joined with the low one after it. D83D and DE00 give 61 * 1024 +
            // 512 + 65536 = 1F600. One that ends the text is not reported; one followed by
            // anything else is reported as it stands.
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 == n)
                    break;
                const uint32_t low = uint32_t(chars[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = (c - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
                    // Steps over the low half; the cluster in use remains that of the high half.
                    ++i;
                }
            }
            const int32_t count = cluster != nullptr ? cluster->Count : 1;
            for (int32_t j = 0; j < count; ++j) {
                const XPL_TEXTCODE::GlyphEntry& entry =
                    cluster != nullptr && size_t(j) < cluster->Entries.size() ? cluster->Entries[size_t(j)] : plain;
                if (entry.Glyph != 0)
                    record->AddUsedGlyph(text->FontID, uint32_t(entry.Glyph));
                else
                    record->AddUsedCode(text->FontID, c);
            }
        }
    }
}

int CXPLTextEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLText* text = GetText();
    // Checked before anything is written, whereas the font and size checks further down come after
    // the common attributes have gone out.
    if (text->TextCodes == nullptr)
        return kXPLTextEditorNoTextCode;
    int rc = WriteCommonAttributes(writer, subset, version);
    if (rc != 0)
        return rc;
    if (text->Font == nullptr || text->Font->ID == 0)
        return kXPLTextInvalidFont;
    if ((rc = XPLWriteLongAttribute(writer, L"Font", text->Font->ID)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteFont);
    if (!(text->Size > 0))
        return kXPLTextInvalidSize;
    if ((rc = XPLWriteDoubleAttribute(writer, L"Size", text->Size)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteSize);
    // Stroke is written just when on and Fill just when off; the opposite states go without an
    // attribute.
    if (text->Stroke && (rc = WriteTrue(writer, L"Stroke")) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteStroke);
    if (!text->Fill && (rc = XPLWriteAttributeWith(writer, L"Fill", [&] { return writer->WriteBool(false); })) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteFill);
    if (version >= kFirstVersionWithHScale && std::fabs(text->HScale - 1) > kNear &&
        (rc = XPLWriteDoubleAttribute(writer, L"HScale", text->HScale)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteHScale);
    if (text->ReadDirection != 0 && (rc = WriteInt(writer, L"ReadDirection", text->ReadDirection)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteReadDirection);
    if (text->CharDirection != 0 && (rc = WriteInt(writer, L"CharDirection", text->CharDirection)) != 0)
        return EosSiteCode(rc, kXPLTextEditorWriteCharDirection);
    // Child elements start here, so any new attribute of the text element has to be written above
    // this call.
    if ((rc = WriteCommonElements(writer, subset, version)) != 0)
        return rc;

    bool first = true;
    double lastX = 0;
    double lastY = 0;
    for (const XPL_TEXTCODE* code = text->TextCodes; code != nullptr; code = code->Next) {
        // Transforms go out ahead of their code because reading collects them as pending and hands
        // them to the code whose element ends next.
        if (code->CGTransforms != nullptr) {
            for (const __XPL_CGTRANSFORM* record : *code->CGTransforms) {
                if (record != nullptr && (rc = WriteTransform(writer, *record)) != 0)
                    return rc;
            }
        }
        if ((rc = writer->StartElement(L"TextCode", nullptr)) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteCodeStart);
        // Reading starts a code where the previous one starts: a position
        // that did not move is left out.
        if (first || std::fabs(code->x - lastX) > kNear) {
            if ((rc = XPLWriteDoubleAttribute(writer, L"x", code->x)) != 0)
                return EosSiteCode(rc, kXPLTextEditorWriteX);
            // Moves only when a value is written, so small steps cannot add up unseen. For x of
            // 10, 10.00008 and 10.00016 the second is left out, but the third is compared with 10
            // and written.
            lastX = code->x;
        }
        if (first || std::fabs(code->y - lastY) > kNear) {
            if ((rc = XPLWriteDoubleAttribute(writer, L"y", code->y)) != 0)
                return EosSiteCode(rc, kXPLTextEditorWriteY);
            lastY = code->y;
        }
        first = false;
        if (code->CharDistance != nullptr && !TextValueIsZero(*code->CharDistance) &&
            (rc = XPLWriteDoubleAttribute(writer, L"CharDistance", *code->CharDistance)) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteCharDistance);
        if (!TextValueIsZero(code->CharSpace) && (rc = XPLWriteDoubleAttribute(writer, L"CharSpace", code->CharSpace)) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteCharSpace);
        if (!TextValueIsZero(code->WordSpace) && (rc = XPLWriteDoubleAttribute(writer, L"WordSpace", code->WordSpace)) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteWordSpace);
        if (code->UnderLine && (rc = WriteTrue(writer, L"UnderLine")) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteUnderLine);
        if (code->DeleteLine && (rc = WriteTrue(writer, L"DeleteLine")) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteDeleteLine);
        // The content follows the last attribute of the code, as text or a Kerning child closes
        // the list of attributes.
        if ((rc = WriteCodeText(writer, *code, version)) != 0)
            return rc;
        if ((rc = writer->EndElement(L"TextCode", nullptr)) != 0)
            return EosSiteCode(rc, kXPLTextEditorWriteCodeEnd);
    }
    return 0;
}
