/*
 * Takes a font from its parsed element to rendered glyphs and font program bytes. OnElementEnd
 * settles the encoding, ties the embedded record to a cluster or a part path and registers the
 * font with the engine, which the destructor undoes. RenderGlyph describes the font through
 * FillFontDesc, lets the engine draw a coverage bitmap under its lock and has BuildGlyphDIB blend
 * that into pixels. GetFontData asks the cluster entry when there is one and otherwise copies what
 * LoadFontData holds or reads. LoadFontData lends the record's own buffer, whereas GetFontData and
 * RenderGlyph hand out buffers that the caller returns through the matching free method.
 */
#include "drux/text/fonts/XPLFont.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFontEditor.h"
#include "drux/text/fonts/XPLFontWidthTable.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "foundation/NumberText.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// The angle used for an italic value of -1, which asks for a slant without giving one.
constexpr int32_t kDefaultSlant = 12;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kHeavyWeight = 900;
constexpr int32_t kNormalWeight = 400;
constexpr int32_t kWhite[3] = {255, 255, 255};

// The resource part's unit with the ID when it is an embedded font cluster.
CXPLEmbeddedFontCluster* FindCluster(const CXPLSingleResource* resource, int64_t id)
{
    if (resource == nullptr || resource->Units == nullptr || id == 0)
        return nullptr;
    auto found = resource->Units->find(id);
    // The kind test is what makes the downcast below valid, since the map holds units of other
    // kinds too.
    if (found == resource->Units->end() || found->second == nullptr ||
        found->second->GetUnitKind() != kXPLUnitEmbeddedFontCluster)
        return nullptr;
    return static_cast<CXPLEmbeddedFontCluster*>(found->second);
}

uint8_t Blend(int32_t background, int32_t text, uint32_t coverage)
{
    // Widening to 64 bits keeps the products signed, because the coverage is unsigned. Background
    // 255, text 0 and coverage 51 give 255 * 204 / 255 = 204.
    const int64_t value = (static_cast<int64_t>(background) * (255 - coverage) +
                           static_cast<int64_t>(text) * coverage) / 255;
    // Colours come from the caller unchecked, so a component outside 0 to 255 is clamped here
    // instead of wrapping in the cast.
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

}  // namespace

CXPLFont::~CXPLFont()
{
    // The engine was given this pointer in OnElementEnd, so it is withdrawn while the font's
    // fields still exist. This also runs for a font whose OnElementEnd returned before AddFont.
    if (Context != nullptr && Context->FontEngine != nullptr)
        Context->FontEngine->RemoveFont(this);
    delete EmbeddedFont;
    delete WidthTable;
    delete FontDescriptor;
}

CXPLEditorObject* CXPLFont::GetEditor()
{
    return EnsureEditor<CXPLFontEditor>(this);
}

void* CXPLFont::QueryInterface(int32_t identifier)
{
    // Each answer is cast to the exact interface before it becomes a void pointer. With several
    // base classes the interface may lie at another address than the object, and the caller can
    // only cast back to the type that was put in.
    switch (identifier) {
    case kXEKIIDFontEditor: {
        auto* editor = static_cast<CXPLFontEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKFontEditor*>(editor) : nullptr;
    }
    case kXEKIIDFont:
        return static_cast<IXEKFont*>(this);
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

void CXPLFont::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    // A record without a path adds nothing; OnElementEnd resolves such a record to a cluster
    // instead.
    if (EmbeddedFont != nullptr && !EmbeddedFont->FontFile.IsEmpty())
        paths.push_back(EmbeddedFont->FontFile);
}

// ---- Description ------------------------------------------------------------------

void CXPLFont::ApplyWeight(XPL_FONTSPEC* desc, int32_t weight)
{
    // Clearing the three flags first lets a description be reused without keeping the style of its
    // previous font.
    desc->StyleFlags &= ~(kXPLFontStyleBold | kXPLFontStyleExplicitWeight | kXPLFontStyleHeavy);
    if (weight == -2) {
        desc->StyleFlags |= kXPLFontStyleHeavy;
        desc->Weight = kHeavyWeight;
    } else if (weight == -1) {
        desc->StyleFlags |= kXPLFontStyleBold;
        desc->Weight = kBoldWeight;
    } else if (weight > 0) {
        desc->StyleFlags |= kXPLFontStyleExplicitWeight | kXPLFontStyleExplicitAngle;
        // Rounds down to a whole hundred and keeps the result within 100 to 900: 650 gives 600, 50
        // gives 0 and then 100, 1000 gives 900.
        int32_t value = (weight / 100) * 100;
        if (value > kHeavyWeight)
            value = kHeavyWeight;
        if (value < 200)
            value = 100;
        desc->Weight = value;
    } else {
        // Reached for 0 and for values below -2.
        desc->Weight = kNormalWeight;
    }
}

void CXPLFont::ApplyItalic(XPL_FONTSPEC* desc, int32_t italic)
{
    desc->StyleFlags &= ~(kXPLFontStyleItalic | kXPLFontStyleExplicitAngle);
    if (italic == -1) {
        desc->StyleFlags |= kXPLFontStyleItalic;
        desc->ItalicAngle = kDefaultSlant;
    } else if (italic > 0) {
        // A given angle also sets the explicit weight flag, even when ApplyWeight has chosen bold
        // or normal.
        desc->StyleFlags |= kXPLFontStyleExplicitWeight | kXPLFontStyleExplicitAngle;
        // Whole turns are dropped: 375 becomes 15, and 360 becomes 0 with both explicit flags
        // still set.
        desc->ItalicAngle = italic % 360;
    } else {
        desc->ItalicAngle = 0;
    }
}

void CXPLFont::FillFontDesc(XPL_FONTSPEC* desc) const
{
    if (desc == nullptr)
        return;
    desc->UnitID = ID;
    desc->Embedded = EmbeddedFont != nullptr;
    desc->EmbeddedAsFile = EmbeddedFont != nullptr && !EmbeddedFont->FontFile.IsEmpty();
    // The weight goes before the italic because each step clears a flag the other may set. With
    // weight 600 and italic 0, ApplyWeight sets both explicit flags and ApplyItalic then removes
    // the angle flag; in the reverse order that flag would stay.
    ApplyWeight(desc, Weight);
    ApplyItalic(desc, Italic);
    desc->FontName = FontName.GetBuffer();
    desc->FamilyName = FamilyName.GetBuffer();
    desc->FontType = Encoding;
}

// ---- Reading ----------------------------------------------------------------------

int CXPLFont::OnElementEnd(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr || collection->Resource == nullptr)
        return kXPLFontNoCollection;
    const CXPLSingleResource* resource = collection->Resource;

    const int32_t encoding = Encoding;
    // UnicodeText starts out true, so it yields to an encoding the document names. When none is
    // named, the flag decides and the encoding becomes UCS2.
    if (UnicodeText && encoding != kXPLFontEncodingUCS2) {
        if (encoding == kXPLFontEncodingNotGiven)
            Encoding = DK_FONT_ENCODING_TYPE(kXPLFontEncodingUCS2);
        else
            UnicodeText = false;
    }

    if (EmbeddedFont != nullptr) {
        // A part path takes precedence: the cluster reference is looked at only when FontFile is
        // empty. The cluster must already be among the resource's units at this point, or the font
        // is refused.
        if (EmbeddedFont->FontFile.IsEmpty()) {
            // Only a unit of the part that is an embedded font cluster will
            // do; a missing one and one of another kind are refused alike.
            CXPLEmbeddedFontCluster* cluster = FindCluster(resource, EmbeddedFont->FontFileEx.BaseRef);
            if (cluster == nullptr) {
                if (Context != nullptr)
                    Context->ParseLog.AddWarningNumber(kXPLFontBadCluster, ID);
                return kXPLFontBadCluster;
            }
            // The pointer is borrowed from the resource's units and serves IsInCluster,
            // GetEmbeddedCodes and GetFontData.
            EmbeddedFont->Cluster = cluster;
        } else {
            // The path is resolved against the resource's location now, because LoadFontData later
            // passes it to the context as it stands.
            MakeAbsolutePath(EmbeddedFont->FontFile, resource->GetBaseLoc());
        }
        EmbeddedFont->Font = this;
    }

    // Checked before AddFont, so a font without a name is not registered here.
    if (FontName.IsEmpty()) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(kXPLFontNoName, ID);
        return kXPLFontNoName;
    }
    // Registration comes before joining the collection; if joining fails, the font stays
    // registered until its destructor removes it.
    if (Context != nullptr && Context->FontEngine != nullptr)
        Context->FontEngine->AddFont(this);
    return EosSiteCode(AddToCollection(collection), kXPLFontAddToCollection);
}

// ---- Glyphs -----------------------------------------------------------------------

int CXPLFont::BuildGlyphDIB(const XPL_GLYPHBITMAP& coverage, const int32_t* textColor,
                            const int32_t* backgroundColor, XPLBitmapInfoHeader** header,
                            uint8_t** pixels)
{
    *header = nullptr;
    *pixels = nullptr;
    if (coverage.Width < 1 || coverage.Rows < 1 || coverage.Buffer == nullptr)
        return kXPLFontEmptyGlyph;
    // Rounds the row up to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. The
    // 64-bit arithmetic keeps a large width from overflowing.
    const int64_t rowBytes = ((static_cast<int64_t>(coverage.Width) * 3 + 3) / 4) * 4;
    const int64_t total = rowBytes * coverage.Rows;
    // The parentheses zero the buffer, so the padding bytes that the loop does not write hold 0.
    uint8_t* out = new (std::nothrow) uint8_t[static_cast<size_t>(total)]();
    auto* info = new (std::nothrow) XPLBitmapInfoHeader();
    // Either allocation may have failed alone; deleting a null pointer does nothing, so both are
    // released without a test.
    if (out == nullptr || info == nullptr) {
        delete[] out;
        delete info;
        return 8;
    }
    info->Width = coverage.Width;
    info->Height = coverage.Rows;
    for (int32_t row = 0; row < coverage.Rows; ++row) {
        // The bitmap's rows go bottom row first.
        const uint8_t* source = coverage.Buffer + static_cast<int64_t>(coverage.Rows - 1 - row) * coverage.Pitch;
        uint8_t* target = out + row * rowBytes;
        for (int32_t x = 0; x < coverage.Width; ++x) {
            const uint32_t c = source[x];
            // The colour arrays run red, green, blue while the pixel bytes run blue first, hence
            // index 2 goes to byte 0.
            target[3 * x + 0] = Blend(backgroundColor[2], textColor[2], c);
            target[3 * x + 1] = Blend(backgroundColor[1], textColor[1], c);
            target[3 * x + 2] = Blend(backgroundColor[0], textColor[0], c);
        }
    }
    *header = info;
    *pixels = out;
    return 0;
}

int CXPLFont::RenderGlyphOnWhite(const int32_t* textColor, uint32_t code, int32_t option,
                                 XPLBitmapInfoHeader** header, uint8_t** pixels, double size)
{
    return RenderGlyph(textColor, kWhite, code, option, header, pixels, size);
}

int CXPLFont::RenderGlyph(const int32_t* textColor, const int32_t* backgroundColor, uint32_t code,
                          int32_t option, XPLBitmapInfoHeader** header, uint8_t** pixels, double size)
{
    if (header == nullptr || pixels == nullptr || textColor == nullptr || backgroundColor == nullptr)
        return 5;
    *header = nullptr;
    *pixels = nullptr;
    // Written as a negation so that a NaN size is refused as well.
    if (!(size > 0))
        return 5;
    CXPLFontEngine* engine = Context != nullptr ? Context->FontEngine : nullptr;
    if (engine == nullptr)
        return kXPLFontNoEngine;
    XPL_FONTSPEC desc;
    FillFontDesc(&desc);
    // Set after FillFontDesc, which leaves the size alone.
    desc.Size = size;
    XPL_GLYPHBITMAP coverage;
    int rc;
    {
        // One write lock covers both calls, because rendering depends on the font just selected
        // and another thread holding the lock in between could select a different one. The
        // blending below works on local data and needs no lock.
        CEosAutoRWLock hold(engine->GetLock(), CEosAutoRWLock::kWrite);
        const __DK_MATRIX unit = {1, 0, 0, 1, 0, 0};
        int32_t left = 0;
        int32_t top = 0;
        rc = engine->SelectFont(desc);
        if (rc == 0)
            rc = engine->RenderCharBitmap(desc, code, unit, option, false, 0, &coverage, &left, &top);
    }
    if (rc == 0)
        rc = BuildGlyphDIB(coverage, textColor, backgroundColor, header, pixels);
    else
        rc = EosSiteCode(rc, kXPLFontRender);
    // Reached after success and failure alike, so the coverage is released either way; the pixels
    // handed out are a separate buffer.
    engine->FreeGlyphBitmap(&coverage);
    return rc;
}

void CXPLFont::FreeGlyphBitmap(XPLBitmapInfoHeader* header, uint8_t* pixels)
{
    // The forms of delete match the allocations in BuildGlyphDIB: a single header and an array of
    // pixels.
    delete header;
    delete[] pixels;
}

int CXPLFont::GetEmbeddedCodes(uint32_t* codes, uint32_t* count)
{
    // This test also guarantees that the record and its cluster are not null in the call below.
    if (!IsInCluster())
        return kXPLFontNotInCluster;
    const int rc = EmbeddedFont->Cluster->GetCodes(EmbeddedFont->FontFileEx.Index, codes, count);
    return rc != 0 ? kXPLFontCodes : 0;
}

// ---- The font program ---------------------------------------------------------------

int CXPLFont::LoadFontData(CXPLDocContext* context, const uint8_t** bytes, int64_t* count)
{
    if (EmbeddedFont == nullptr || bytes == nullptr || count == nullptr)
        return 5;
    __XPL_EMBEDDEDFONTINFO& record = *EmbeddedFont;
    // Held bytes are answered before the context is checked, so they are available without one,
    // and bytes given through SetFontData are used in place of the part.
    if (record.DataSize != 0 && record.Data != nullptr) {
        *bytes = record.Data;
        *count = record.DataSize;
        return 0;
    }
    if (context == nullptr)
        return 5;
    const XPLCryptInfo crypt = context->GetPartCryptInfo(0, record.FontFile, ReadSegmentID);
    uint8_t* read = nullptr;
    int64_t size = 0;
    const int rc = context->ReadPartBytes(record.FontFile, crypt, &read, &size, false);
    if (rc != 0) {
        delete[] read;
        return EosSiteCode(rc, kXPLFontLoadData);
    }
    // The old buffer goes only after the read succeeded. The pointer handed out stays the record's
    // property and becomes invalid when SetFontData replaces the bytes or the record is deleted.
    delete[] record.Data;
    record.Data = read;
    record.DataSize = size;
    *bytes = record.Data;
    *count = record.DataSize;
    return 0;
}

int CXPLFont::SetFontData(CXPLDocContext* context, const XPL_FONTDATA& data)
{
    if (EmbeddedFont == nullptr || context == nullptr || data.Data == nullptr || data.Count <= 0)
        return 5;
    __XPL_EMBEDDEDFONTINFO& record = *EmbeddedFont;
    // Copying before the old buffer is freed leaves the record unchanged when memory runs out, and
    // lets the source be the record's own bytes.
    uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(data.Count)];
    if (copy == nullptr)
        return 8;
    std::memcpy(copy, data.Data, static_cast<size_t>(data.Count));
    delete[] record.Data;
    // Stays false while the bytes, the size and the path are being replaced, and turns true once
    // they agree.
    record.DataLoaded = false;
    record.Data = copy;
    record.DataSize = data.Count;
    // An existing path is kept, so new bytes take over the same part name.
    if (record.FontFile.IsEmpty() && !BaseFolder.IsEmpty()) {
        const CUnicodeString idText(IntegerWideText(ID).c_str());
        CUnicodeString name;
        if (context->RoadMap != nullptr) {
            context->RoadMap->MakeFontFileName(BaseFolder, data.Extension, idText, name);
        } else {
            // The folder "/Res/", ID 7 and extension "ttf" give "/Res/Font_7.ttf"; an empty
            // extension leaves off the dot too.
            name = BaseFolder + L"Font_" + idText;
            if (data.Extension[0] != 0)
                name = name + L"." + data.Extension;
        }
        record.FontFile = name;
    }
    record.DataLoaded = true;
    return 0;
}

int CXPLFont::GetFontData(XPL_FONTDATA* data)
{
    if (data == nullptr)
        return 5;
    if (EmbeddedFont == nullptr)
        return kXPLFontNoEmbeddedInfo;
    // The cluster is asked first, and its entry fills the caller's structure itself.
    if (EmbeddedFont->Cluster != nullptr) {
        CXPLEmbeddedFontEntry* entry = EmbeddedFont->Cluster->GetEntry(EmbeddedFont->FontFileEx.Index);
        if (entry == nullptr)
            return kXPLFontNoClusterEntry;
        return EosSiteCode(entry->BuildTrueTypeFile(data), kXPLFontBuildFile);
    }
    const uint8_t* bytes = nullptr;
    int64_t count = 0;
    const int rc = LoadFontData(Context, &bytes, &count);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFontGetData);
    // The caller owns what it gets; the record keeps its own bytes.
    uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(count > 0 ? count : 1)];
    // At least one byte is requested, so a null pointer means that memory ran out and not that the
    // font program is empty.
    if (copy == nullptr)
        return 8;
    if (count > 0)
        std::memcpy(copy, bytes, static_cast<size_t>(count));
    CUnicodeString extension;
    GetFileExtension(EmbeddedFont->FontFile, extension);
    // At most 31 characters are taken, which leaves room in the 32 for the terminating zero.
    WideStrCopyN(data->Extension, 32, extension.GetBuffer(), 31);
    data->Data = copy;
    data->Count = count;
    return 0;
}

void CXPLFont::FreeFontData(XPL_FONTDATA* data)
{
    if (data == nullptr)
        return;
    delete[] data->Data;
    // Resetting the fields makes a second call on the same structure harmless.
    data->Data = nullptr;
    data->Count = 0;
    data->Extension[0] = 0;
}
