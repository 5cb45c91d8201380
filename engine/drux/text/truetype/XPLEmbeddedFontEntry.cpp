#include "drux/text/truetype/XPLEmbeddedFontEntry.h"

#include "drux/text/fonts/XPLFontDescription.h"
#include "drux/text/truetype/TTFSubsetter.h"
#include "drux/text/truetype/XPLFontWorkFolder.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"

#include <algorithm>
#include <vector>

namespace {

// A file stream over the path opened in the mode, in *stream: 0 or the
// failing call's code.
int EntryFileStream(const CUnicodeString& path, int mode, IEosStream** stream)
{
    EosFileStreamParam param = {path.GetBuffer(), 1};
    *stream = nullptr;
    int rc = CreateEosStream(stream, kEosKindFile, &param, kEosModeNone);
    if (rc == kEosOK && *stream == nullptr)
        rc = kEosFailure;
    if (rc == kEosOK && (rc = (*stream)->Open(mode)) != kEosOK)
        ReleaseEosStream(stream);
    return rc;
}

const XSLCodeRecord* FirstOf(const XSLCodeRecord* records, uint32_t count, uint32_t code)
{
    const XSLCodeRecord* end = records + count;
    const XSLCodeRecord* found = std::lower_bound(
        records, end, code, [](const XSLCodeRecord& record, uint32_t key) { return record.Key < key; });
    return found != end && found->Key == code ? found : nullptr;
}

}  // namespace

uint32_t CXPLEmbeddedFontEntry::GetGlyph(uint32_t code) const
{
    if (Records == nullptr)
        return 0;
    const XSLCodeRecord* record = FirstOf(Records, Count, code);
    return record != nullptr ? record->Value : 0;
}

int CXPLEmbeddedFontEntry::ReplaceCode(uint32_t oldCode, uint32_t newCode)
{
    if (Records == nullptr)
        return 0;
    XSLCodeRecord* old = const_cast<XSLCodeRecord*>(FirstOf(Records, Count, oldCode));
    if (old == nullptr)
        return 0;
    // The new code's glyph is looked up before anything changes.
    const XSLCodeRecord* existing = FirstOf(Records, Count, newCode);
    old->Key = newCode;
    if (existing != nullptr)
        old->Value = existing->Value;
    std::stable_sort(Records, Records + Count,
                     [](const XSLCodeRecord& a, const XSLCodeRecord& b) { return a.Key < b.Key; });
    return 1;
}

int CXPLEmbeddedFontEntry::BuildTrueTypeFile(XPL_FONTDATA* data)
{
    if (data == nullptr)
        return 5;
    CXPLFontWorkFolder folder;
    if (!folder.IsReady())
        return kXPLEntryTempFolder;
    CUnicodeString subset;
    CUnicodeString rebuilt;
    if (!folder.NewFile(subset))
        return kXPLEntryTempNameA;
    if (!folder.NewFile(rebuilt))
        return kXPLEntryTempNameB;

    // The entry's subset into file A.
    IEosStream* stream = nullptr;
    if (int rc = EntryFileStream(subset, kEosModeWrite, &stream); rc != kEosOK)
        return EosSiteCode(rc, kXPLEntryCreateFile);
    int rc = Length > 0 ? stream->Write(Data, Length) : kEosOK;
    const int closed = stream->Close();
    ReleaseEosStream(&stream);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXPLEntryWriteFile);
    if (closed != kEosOK)
        return EosSiteCode(closed, kXPLEntryCloseFile);

    // Rebuilt into file B with a character map of the entry's codes.
    {
        std::vector<uint64_t> codes(Count);
        std::vector<uint64_t> glyphs(Count);
        for (uint32_t i = 0; i < Count; ++i) {
            codes[i] = Records[i].Key;
            glyphs[i] = Records[i].Value;
        }
        CTTFSubsetter builder;
        builder.SetOmitCharacterMap(false);
        if (builder.Load(subset.GetBuffer()) != 0)
            return kXPLEntryLoadSubset;
        builder.SetOutputPath(rebuilt);
        builder.SetCodeGlyphPairs(codes.data(), glyphs.data(), codes.size());
        if (builder.Write() != 0)
            return kXPLEntryWriteFont;
    }

    if ((rc = EntryFileStream(rebuilt, kEosModeRead, &stream)) != kEosOK)
        return EosSiteCode(rc, kXPLEntryOpenFont);
    uint8_t* bytes = nullptr;
    int64_t count = 0;
    rc = ReadEosStreamToBuffer(stream, &bytes, &count);
    ReleaseEosStream(&stream);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXPLEntryReadFont);
    data->Data = bytes;
    data->Count = count;
    WideStrCopyN(data->Extension, 32, L"ttf", 31);
    return 0;
}
