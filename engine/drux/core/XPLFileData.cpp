#include "drux/core/XPLFileData.h"

#include <cstring>
#include <cwchar>
#include <new>

XPLFileData::XPLFileData(const XPLFileData& other)
{
    *this = other;
}

XPLFileData& XPLFileData::operator=(const XPLFileData& other)
{
    if (this == &other)
        return *this;
    std::wmemcpy(Name, other.Name, kNameSize);
    Name[kNameSize - 1] = 0;
    if (other.IsEmpty()) {
        delete[] Data;
        Data = nullptr;
        Length = 0;
    } else {
        Assign(other.Data, other.Length);
    }
    return *this;
}

XPLFileData::~XPLFileData()
{
    delete[] Data;
}

void XPLFileData::Clear()
{
    delete[] Data;
    Data = nullptr;
    Length = 0;
    Name[0] = 0;
}

void XPLFileData::SetName(const wchar_t* name)
{
    Name[0] = 0;
    if (name == nullptr)
        return;
    int i = 0;
    for (; i < kNameSize - 1 && name[i] != 0; ++i)
        Name[i] = name[i];
    Name[i] = 0;
}

bool XPLFileData::Assign(const uint8_t* bytes, int64_t length)
{
    delete[] Data;
    Data = nullptr;
    Length = 0;
    if (bytes == nullptr || length <= 0)
        return false;
    uint8_t* copy = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (copy == nullptr)
        return false;
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    Data = copy;
    Length = length;
    return true;
}

void XPLFileData::Adopt(uint8_t* bytes, int64_t length)
{
    delete[] Data;
    Data = bytes;
    Length = bytes != nullptr && length > 0 ? length : 0;
}
