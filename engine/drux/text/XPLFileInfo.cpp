/*
 * Gathers helpers for work folders, file and part contents, algorithm names and drawing colours.
 * The work folder functions share one choice of base folder and one name prefix, so that cleaning
 * up looks where creating has put things. The two loaders follow the same path: clear the record,
 * read all the bytes, hand them over and set the name from the path's last component. The
 * algorithm lookups go through one table indexed by type, and the brush and pen setup passes both
 * colours through the same alpha scaling.
 */
#include "drux/text/XPLFileInfo.h"

#include "drux/core/XPLDocContext.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"
#include "render/DKOutput.h"

#include <cmath>
#include <vector>

namespace {

// Room for a folder path, the terminator included.
constexpr int kTempPathSize = 1024;
// Creation and stale removal both match on this prefix; its five characters are also counted in
// kTempNameLength, which must change with it.
const wchar_t kTempPrefix[] = L"~DRUX";
// "/", the prefix and the six random characters that follow the folder.
constexpr uint32_t kTempNameLength = 1 + 5 + 6;

}  // namespace

namespace {

// The folder the work folders go in: the given one, else the system's
// temporary folder (empty when there is none).
CUnicodeString TempFolderBase(const CUnicodeString& folder)
{
    if (!folder.IsEmpty())
        return folder;
    wchar_t system[kTempPathSize] = {};
    if (EosGetTempDirectory(kTempPathSize, system) == 0)
        return CUnicodeString();
    return CUnicodeString(system);
}

}  // namespace

int XPLGetTempFilePath(const CUnicodeString& folder, CUnicodeString& path, int* inUse)
{
    path.Empty();
    // Set before the first failure can return, so the caller reads -1 unless creation stores
    // something else.
    if (inUse != nullptr)
        *inUse = -1;
    const CUnicodeString base = TempFolderBase(folder);
    if (base.IsEmpty())
        return kXPLTempNoSystemFolder;
    // The code tells whose path was too long: the system's folder or the one the caller gave.
    const int tooLong = folder.IsEmpty() ? kXPLTempSystemName : kXPLTempFolderName;
    // With 12 characters to add, the longest base that passes has 1011: 1011 + 12 = 1023, which
    // leaves one place for the terminator. A base of 1012 is refused.
    if (base.GetLength() + kTempNameLength >= static_cast<uint32_t>(kTempPathSize))
        return tooLong;
    wchar_t made[kTempPathSize] = {};
    if (EosCreatePrivateTempDirectory(kTempPathSize, made, base.GetBuffer(), kTempPrefix, inUse) == 0)
        return kXPLTempCreateFailed;
    path = made;
    return 0;
}

void XPLRemoveStaleTempFolders(const CUnicodeString& folder)
{
    const CUnicodeString base = TempFolderBase(folder);
    if (!base.IsEmpty())
        EosRemoveStaleTemporaries(base.GetBuffer(), kTempPrefix, true);
}

// The result points into the path's own buffer, so it is valid only while that string lives
// unchanged. Both separators count: "a/b\c.txt" gives "c.txt", and a path ending in a separator
// gives an empty name.
const wchar_t* XPLFileNameOf(const CUnicodeString& path)
{
    const wchar_t* text = path.GetBuffer();
    const wchar_t* name = text;
    for (const wchar_t* p = text; *p != 0; ++p) {
        if (*p == L'/' || *p == L'\\')
            name = p + 1;
    }
    return name;
}

int XPLGetFileInfo(const CUnicodeString& path, XPLFileData* data)
{
    if (data == nullptr)
        return 5;
    data->Clear();
    if (path.IsEmpty())
        return kXPLFileInfoNoPath;
    EosFileStreamParam param = {path.GetBuffer(), 1};
    IEosStream* stream = nullptr;
    int rc = CreateEosStream(&stream, kEosKindFile, &param, kEosModeNone);
    // Success without a stream is also a failure; it has no error code of its own, so 1 stands in
    // for it.
    if (rc != kEosOK || stream == nullptr)
        return EosSiteCode(rc != kEosOK ? rc : 1, kXPLFileInfoOpenFailed);
    rc = stream->Open(kEosModeRead);
    if (rc != kEosOK) {
        ReleaseEosStream(&stream);
        return EosSiteCode(rc, kXPLFileInfoOpenFailed);
    }
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    rc = ReadEosStreamToBuffer(stream, &bytes, &length);
    // Released before the result is looked at, so that the stream is given back whether or not the
    // read succeeded.
    ReleaseEosStream(&stream);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXPLFileInfoReadFailed);
    data->Adopt(bytes, length);
    data->SetName(XPLFileNameOf(path));
    return 0;
}

int XPLGetPartInfo(CXPLDocContext* context, const CUnicodeString& path, const XPLCryptInfo& crypt,
                   XPLFileData* data)
{
    // An empty path is a bad argument here, while XPLGetFileInfo has a code of its own for it.
    // These early returns leave the record's earlier contents in place.
    if (data == nullptr || context == nullptr || path.IsEmpty())
        return 5;
    data->Clear();
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    const int rc = context->ReadPartBytes(path, crypt, &bytes, &length, false);
    if (rc != 0)
        return EosSiteCode(rc, kXPLPartInfoReadFailed);
    data->Adopt(bytes, length);
    data->SetName(XPLFileNameOf(path));
    return 0;
}

namespace {

struct AlgorithmType {
    const wchar_t* Name;
    int32_t Kind;
};

// Types 1 to 7 in order.
constexpr AlgorithmType kAlgorithmTypes[] = {
    {L"MD5", 1},         {L"SHA-1", 1},       {L"SHA-256", 1}, {L"AES-128-CTR", 2},
    {L"AES-128-CBC", 2}, {L"ECDSA", 3},       {L"RSA", 3},
};

const AlgorithmType* FindAlgorithmType(int32_t type)
{
    const int32_t count = int32_t(sizeof(kAlgorithmTypes) / sizeof(kAlgorithmTypes[0]));
    // Types count from 1 and the table from 0: type 4 reads entry 3, AES-128-CTR. The order of the
    // table is therefore part of its meaning, and new entries belong at the end.
    return type >= 1 && type <= count ? &kAlgorithmTypes[type - 1] : nullptr;
}

}  // namespace

int32_t XPLGetAlgorithmKind(int32_t type)
{
    const AlgorithmType* found = FindAlgorithmType(type);
    return found != nullptr ? found->Kind : 0;
}

// Answers 1 when the type is known and 0 when it is not, the reverse of the 0-for-success codes
// above; an unknown type leaves the name untouched.
int XPLGetAlgorithmName(int32_t type, CUnicodeString& name)
{
    const AlgorithmType* found = FindAlgorithmType(type);
    if (found == nullptr)
        return 0;
    name = found->Name;
    return 1;
}

namespace {

constexpr int kPenStyleSolid = 1;
constexpr int kPenStyleDashed = 3;

// A colour's alpha scaled by the factor, or its own alpha when the factor
// counts as 1.
uint32_t ScaledAlpha(uint8_t alpha, float factor, bool unit)
{
    // Skipping the multiplication keeps the alpha exact: 255 * 0.99995 would be cut down to 254.
    if (unit)
        return alpha;
    const float scaled = float(alpha) * factor;
    // Written as a negation so that NaN also ends here; converting NaN or a negative float of this
    // size to unsigned would be undefined.
    if (!(scaled > 0))
        return 0;
    if (scaled > 255)
        return 255;
    return uint32_t(scaled);
}

uint32_t ColorValue(const __DK_COLOR& color, float factor, bool unit)
{
    // Only the top byte changes: alpha 128 with factor 0.5 becomes 64, and red, green and blue
    // stay as they are.
    return ScaledAlpha(color.Alpha(), factor, unit) << 24 | (color.argb & 0x00FFFFFFu);
}

}  // namespace

void XPLSetBrushPenColor(IDKOutputBrush* brush, IDKOutputPen* pen, const __DK_COLOR* fill,
                         const __DK_COLOR* stroke, int32_t join, const __XPL_DASH* dash, int32_t cap,
                         float alphaFactor, double scale, double width, double miterLimit)
{
    const bool unit = std::fabs(double(alphaFactor) - 1) <= 0.0001;
    // Without a fill the brush becomes fully transparent white, whereas a missing stroke below
    // gives opaque black. The alpha factor applies to neither default.
    if (brush != nullptr)
        brush->SetColor(fill != nullptr ? ColorValue(*fill, alphaFactor, unit) : 0x00FFFFFFu);
    if (pen == nullptr)
        return;
    pen->SetColor(stroke != nullptr ? ColorValue(*stroke, alphaFactor, unit) : 0xFF000000u);
    pen->SetWidth(width * scale);
    pen->SetStartCap(cap);
    pen->SetEndCap(cap);
    pen->SetLineJoin(join);
    // The miter limit is a ratio to the line width, so it is not scaled as the width and the dash
    // lengths are.
    pen->SetMiterLimit(miterLimit);
    const int32_t count = dash != nullptr ? dash->Count() : 0;
    // A pattern needs at least one dash and one gap; a shorter list draws a solid line and its
    // offset is ignored.
    if (count < 2) {
        pen->SetDashStyle(kPenStyleSolid);
        return;
    }
    // Rounds down to whole pairs, dropping an odd last length: 3, 2, 1 at scale 2 becomes 6, 4.
    std::vector<double> lengths(size_t(count / 2 * 2));
    for (size_t i = 0; i < lengths.size(); ++i)
        lengths[i] = dash->Lengths[i] * scale;
    pen->SetDashStyle(kPenStyleDashed);
    pen->SetDashPattern(lengths.data(), int32_t(lengths.size()), dash->Offset * scale);
}
