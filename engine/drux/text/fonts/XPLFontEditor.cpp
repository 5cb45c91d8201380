/*
 * Changes a font, writes it as XML and moves it into another document. The setters store a value
 * in the font and call NotifyChanged; WriteXML later turns the same fields into attributes and
 * child elements. An embedded font program is named either by the record's own FontFile part or by
 * an entry in a cluster: SetFontData refuses a font in a cluster, ReplaceCode one outside, and
 * WriteEmbeddedFont writes whichever the record names. AttachContext copies the FontFile part
 * across and passes the font from the old font engine to the new one.
 */
#include "drux/text/fonts/XPLFontEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFontUtilities.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

namespace {

// The text of an encoding that is written; null for those never written.
const wchar_t* EncodingText(int32_t encoding)
{
    switch (encoding) {
    case kXPLFontEncodingSymbol:
        return L"Symbol";
    case kXPLFontEncodingShiftJIS:
        return L"ShiftJIS";
    case kXPLFontEncodingPRC:
        return L"PRC";
    case kXPLFontEncodingBig5:
        return L"Big5";
    // UCS2 and the not-given value end here, and WriteXML then writes no Encoding attribute.
    default:
        return nullptr;
    }
}

bool WriteStringAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& value)
{
    // The chain stops at the first failing call, so false can mean a half-written attribute; the
    // callers then give up the whole font.
    return writer->StartAttribute(name) == 0 && writer->WriteString(value) == 0 &&
           writer->EndAttribute() == 0;
}

bool WriteBoolAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, bool value)
{
    return writer->StartAttribute(name) == 0 && writer->WriteBool(value) == 0 &&
           writer->EndAttribute() == 0;
}

// "Base" and the program's place inside "EmbeddedFont".
int WriteEmbeddedFont(IEosXMLSAXWriter* writer, const CXPLFont& font)
{
    // The caller must have checked that EmbeddedFont is not null.
    const __XPL_EMBEDDEDFONTINFO& record = *font.EmbeddedFont;
    if (writer->StartElement(L"EmbeddedFont", nullptr) != 0)
        return kXPLFontEditorWriteEmbedded;
    // A record without a base name of its own borrows the font's name, so that FontName is written
    // in either case.
    const CUnicodeString& baseName = record.Base.FontName.IsEmpty() ? font.FontName : record.Base.FontName;
    if (writer->StartElement(L"Base", nullptr) != 0 || !WriteStringAttribute(writer, L"FontName", baseName) ||
        (!record.Base.FamilyName.IsEmpty() &&
         !WriteStringAttribute(writer, L"FamilyName", record.Base.FamilyName)) ||
        (record.Base.Italic != 0 && XPLWriteIntAttribute(writer, L"Italic", record.Base.Italic) != 0) ||
        (record.Base.Weight != 0 && XPLWriteIntAttribute(writer, L"Weight", record.Base.Weight) != 0) ||
        writer->EndElement(L"Base", nullptr) != 0)
        return kXPLFontEditorWriteBase;
    // The cluster is asked first: when it is set, a FontFile in the same record is not written.
    // Entries count from 1, so an Index of 0 names none.
    if (record.Cluster != nullptr) {
        if (record.FontFileEx.BaseRef == 0 || record.FontFileEx.Index < 1)
            return kXPLFontEditorNoFontFile;
        if (writer->StartElement(L"FontFileEx", nullptr) != 0 || writer->StartAttribute(L"BaseRef") != 0 ||
            writer->WriteLong(record.FontFileEx.BaseRef) != 0 || writer->EndAttribute() != 0 ||
            XPLWriteIntAttribute(writer, L"Index", record.FontFileEx.Index) != 0 ||
            writer->EndElement(L"FontFileEx", nullptr) != 0)
            return kXPLFontEditorWriteFileEx;
    } else if (!record.FontFile.IsEmpty()) {
        const int rc = XPLWritePathElement(writer, L"FontFile", record.FontFile, kXPLFontEditorWriteFontFile);
        if (rc != 0)
            return rc;
    } else {
        // A record fresh from EnsureEmbeddedInfo has neither a cluster nor a file, so its font
        // cannot be written until one of the two is filled in.
        return kXPLFontEditorNoFontFile;
    }
    if (writer->EndElement(L"EmbeddedFont", nullptr) != 0)
        return kXPLFontEditorWriteEmbedded;
    return 0;
}

}  // namespace

// Each case casts to the exact interface before the pointer becomes void*, because with several
// base classes an interface's address can differ from the object's. kXEKIIDFont answers with the
// font, not with this editor.
void* CXPLFontEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDFont:
        return static_cast<IXEKFont*>(GetFont());
    case kXEKIIDBaseUnitEditor:
        return static_cast<IXEKBaseUnitEditor*>(this);
    case kXEKIIDFontEditor:
        return static_cast<IXEKFontEditor*>(this);
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

// ---- Setters ------------------------------------------------------------------------

int CXPLFontEditor::SetFontName(const wchar_t* name)
{
    // An empty name is not refused here; it shows only when WriteXML returns kXPLFontNoName.
    GetFont()->FontName = name;
    NotifyChanged();
    return 0;
}

int CXPLFontEditor::SetFamilyName(const wchar_t* name)
{
    GetFont()->FamilyName = name;
    NotifyChanged();
    return 0;
}

int CXPLFontEditor::SetItalic(int32_t italic)
{
    // With 0 the Italic attribute is left out when the font is written. The downloader sets 0 once
    // the selected face is itself italic.
    GetFont()->Italic = italic;
    NotifyChanged();
    return 0;
}

int CXPLFontEditor::SetWeight(int32_t weight)
{
    // In the style flags -1 stands for bold and -2 for heavy; 0 leaves the Weight attribute out.
    GetFont()->Weight = weight;
    NotifyChanged();
    return 0;
}

int CXPLFontEditor::SetEncoding(int32_t encoding)
{
    // The number is cast without a range check; one that EncodingText has no text for is stored
    // but not written.
    GetFont()->Encoding = DK_FONT_ENCODING_TYPE(encoding);
    NotifyChanged();
    return 0;
}

// Makes the record at the first call and hands back the same one afterwards. The base name is the
// font's name at that moment; a later SetFontName does not alter it. The record stays with the
// font, and telling of the change is left to the caller.
__XPL_EMBEDDEDFONTINFO* CXPLFontEditor::EnsureEmbeddedInfo()
{
    CXPLFont* font = GetFont();
    if (font->EmbeddedFont == nullptr) {
        font->EmbeddedFont = new __XPL_EMBEDDEDFONTINFO();
        font->EmbeddedFont->Base.FontName = font->FontName;
        font->EmbeddedFont->Font = font;
    }
    return font->EmbeddedFont;
}

int CXPLFontEditor::SetFontData(const XPL_FONTDATA* data)
{
    if (data == nullptr)
        return 5;
    CXPLFont* font = GetFont();
    // The change is reported here as well, because the font keeps its new record even if storing
    // the data fails below.
    if (font->EmbeddedFont == nullptr) {
        EnsureEmbeddedInfo();
        NotifyChanged();
    }
    // The program of such a font lies in the cluster's part, so it cannot be replaced through the
    // font alone.
    if (font->IsInCluster())
        return kXPLFontEditorClusterData;
    const int rc = font->SetFontData(font->Context, *data);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFontEditorSetData);
    NotifyChanged();
    return 0;
}

int CXPLFontEditor::SetEmbed(bool embed)
{
    CXPLFont* font = GetFont();
    if (font->EmbeddedFont != nullptr)
        return 1;
    // The mark belongs to one font, EmbedFonts to the whole document. Clearing a mark leaves the
    // document's switch on, since other fonts may still be marked.
    font->EmbedMark = embed;
    if (embed && font->Context != nullptr)
        font->Context->EmbedFonts = true;
    return 1;
}

int CXPLFontEditor::ReplaceCode(uint32_t oldCode, uint32_t newCode)
{
    CXPLFont* font = GetFont();
    if (!font->IsInCluster())
        return kXPLFontEditorNotInCluster;
    auto* clusterEditor =
        static_cast<CXPLEmbeddedFontClusterEditor*>(font->EmbeddedFont->Cluster->GetEditor());
    if (clusterEditor == nullptr)
        return kXPLFontEditorNoClusterEditor;
    // The cluster goes first: if it refuses, the width table has not been touched and both still
    // speak of the old code. After success the widths must follow, or they would stay filed under
    // a code the font no longer uses.
    const int rc = clusterEditor->ReplaceCode(font->EmbeddedFont->FontFileEx.Index, oldCode, newCode);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFontEditorReplace);
    if (font->WidthTable != nullptr)
        font->WidthTable->ReplaceCode(oldCode, newCode);
    NotifyChanged();
    return 0;
}

// ---- Writing ------------------------------------------------------------------------

int CXPLFontEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLFont* font = GetFont();
    // The writer streams its output, so the font's attributes must all be written before the first
    // child element starts.
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFontEditorWriteID);
    if (font->FontName.IsEmpty())
        return kXPLFontNoName;
    if (!WriteStringAttribute(writer, L"FontName", font->FontName))
        return kXPLFontEditorWriteName;
    if (!font->FamilyName.IsEmpty() && !WriteStringAttribute(writer, L"FamilyName", font->FamilyName))
        return kXPLFontEditorWriteFamily;
    if (font->Italic != 0 && XPLWriteIntAttribute(writer, L"Italic", font->Italic) != 0)
        return kXPLFontEditorWriteItalic;
    if (font->Weight != 0 && XPLWriteIntAttribute(writer, L"Weight", font->Weight) != 0)
        return kXPLFontEditorWriteWeight;
    // Written only when false, so a missing attribute stands for true.
    if (!font->UnicodeText && !WriteBoolAttribute(writer, L"UnicodeText", false))
        return kXPLFontEditorWriteUnicode;
    // Encoding, like FontDescriptor further down, is left out for subset A and for versions below
    // 1.1, without an error.
    if (subset != kXPLSubsetA && version >= kXPLVersion1_1) {
        if (const wchar_t* encoding = EncodingText(font->Encoding)) {
            if (!WriteStringAttribute(writer, L"Encoding", CUnicodeString(encoding)))
                return kXPLFontEditorWriteEncoding;
        }
    }
    if (font->EmbeddedFont == nullptr) {
        // Subset A demands an embedded font; in other subsets a font without a record is written
        // by its name and attributes alone.
        if (subset == kXPLSubsetA)
            return kXPLFontEditorNoEmbeddedFont;
    } else if ((rc = WriteEmbeddedFont(writer, *font)) != 0) {
        return rc;
    }
    if (font->WidthTable != nullptr) {
        if (writer->StartElement(L"WidthTable", nullptr) != 0)
            return kXPLFontEditorWriteWidthTable;
        if ((rc = font->WidthTable->Write(writer)) != 0)
            return EosSiteCode(rc, kXPLFontEditorWriteWidthTable);
        if (writer->EndElement(L"WidthTable", nullptr) != 0)
            return kXPLFontEditorWriteWidthTable;
    }
    // The descriptor's Italic needs version 1.2: an italic, serif font saved as 1.1 gets
    // FixedPitch false and Serif true, and its slant is dropped.
    if (subset != kXPLSubsetA && version >= kXPLVersion1_1 && font->FontDescriptor != nullptr) {
        const XPL_FONTDESCRIPTOR& descriptor = *font->FontDescriptor;
        if (writer->StartElement(L"FontDescriptor", nullptr) != 0 ||
            !WriteBoolAttribute(writer, L"FixedPitch", descriptor.FixedPitch) ||
            !WriteBoolAttribute(writer, L"Serif", descriptor.Serif) ||
            (descriptor.Italic && version >= kXPLVersion1_2 && !WriteBoolAttribute(writer, L"Italic", true)) ||
            writer->EndElement(L"FontDescriptor", nullptr) != 0)
            return kXPLFontEditorWriteDescriptor;
    }
    return 0;
}

// ---- Moving into another document -------------------------------------------------------

int CXPLFontEditor::AttachContext(CXPLDocContext& context, const XPLAttachRecord& given)
{
    const XPLAttachRecord& record = XPLMoveRecord(context, given);
    CXPLFont* font = GetFont();
    int rc = 0;
    if (__XPL_EMBEDDEDFONTINFO* info = font->EmbeddedFont) {
        // The cluster can have another unit ID in the target document, so the reference is
        // translated. Index counts within the cluster and stays as it is.
        info->FontFileEx.BaseRef = XPLRemappedUnitID(context, info->FontFileEx.BaseRef);
        if (!info->FontFile.IsEmpty()) {
            const CUnicodeString target = ReplaceFileDirectory(info->FontFile, record.Folder);
            CXPLDocContext* own = font->Context;
            IEosStream* stream = nullptr;
            // Counts as failure until a stream is opened, so that a font without a document of its
            // own does not pass as copied.
            rc = 1;
            if (own != nullptr) {
                const XPLCryptInfo read = own->GetPartCryptInfo(0, info->FontFile, record.ReadSegmentID);
                rc = own->OpenPartStream(info->FontFile, read, &stream);
            }
            if (rc != 0 || stream == nullptr) {
                rc = EosSiteCode(rc != 0 ? rc : 1, kXPLFontEditorAttachOpen);
            } else {
                // The part was read with the old document's encryption settings and is written
                // with those of the target, each with its own segment ID.
                const XPLCryptInfo write = context.GetSavePartCryptInfo(0, target, record.SegmentID);
                rc = EosSiteCode(context.WritePartFromStream(target, stream, write, kXPLPartEncoding),
                                 kXPLFontEditorAttachWrite);
                stream->Close();
            }
            // A part that was never written in the target is not named there.
            if (rc == 0)
                info->FontFile = target;
        }
    }
    // The old engine must not keep a font that now belongs to another
    // document.
    if (font->Context != nullptr && font->Context != &context && font->Context->FontEngine != nullptr)
        font->Context->FontEngine->RemoveFont(font);
    // Sits between leaving the old engine and joining the new one, so that the new engine receives
    // a font already attached to its document.
    CXPLBaseUnitEditor::AttachContext(context);
    if (context.FontEngine != nullptr)
        context.FontEngine->AddFont(font);
    // A failed copy does not stop the move: the font belongs to the target document by now and its
    // record still names the old file. The caller learns of it only through this code.
    return rc;
}

void CXPLFontEditor::AttachContext(CXPLDocContext& context)
{
    CXPLFont* font = GetFont();
    // Taken as a copy, because the call below can assign a new path to the record's FontFile.
    const CUnicodeString file = font->EmbeddedFont != nullptr ? font->EmbeddedFont->FontFile : CUnicodeString();
    // Without a given record the part's own folder and the font's own segment IDs are used. The
    // result code is not passed on, so callers that need it must use the other overload.
    AttachContext(context, XPLAttachRecord::InFolderOf(file, font->ReadSegmentID, font->SegmentID));
}
