#include "drux/text/XPLFileInfo.h"

#include "drux/core/XPLDocContext.h"
#include "foundation/EosStream.h"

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
