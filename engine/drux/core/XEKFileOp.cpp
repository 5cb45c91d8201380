#include "drux/core/XEKFileOp.h"

#include "foundation/EosStream.h"

CXEKStream2FileOp::~CXEKStream2FileOp()
{
    if (OwnsStream && Stream != nullptr)
        ReleaseEosStream(&Stream);
}

bool CXEKStream2FileOp::Open(bool readOnly)
{
    if (Stream == nullptr)
        return false;
    return Stream->Open(readOnly ? kEosModeRead : kEosModeUpdate) == kEosOK;
}

void CXEKStream2FileOp::Close()
{
    if (Stream != nullptr)
        Stream->Close();
}

int64_t CXEKStream2FileOp::GetSize()
{
    return Stream != nullptr ? Stream->GetLength() : -1;
}

int64_t CXEKStream2FileOp::Seek(int64_t offset, int origin)
{
    if (Stream == nullptr || origin < 0 || origin > 2)
        return -1;
    if (Stream->Seek(offset, origin) != kEosOK)
        return -1;
    return Stream->Tell();
}

int64_t CXEKStream2FileOp::Tell()
{
    return Stream != nullptr ? Stream->Tell() : -1;
}

int64_t CXEKStream2FileOp::Read(void* buffer, int64_t size)
{
    if (Stream == nullptr)
        return -1;
    int64_t got = 0;
    if (Stream->Read(buffer, size, &got) != kEosOK)
        return -1;
    return got;
}
