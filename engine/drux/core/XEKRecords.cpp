#include "drux/core/XEKRecords.h"

void XEKFreeDataBuffer(__XEK_DATABUFFER* buffer)
{
    if (buffer == nullptr)
        return;
    delete[] buffer->Data;
    buffer->Data = nullptr;
    buffer->Length = 0;
    buffer->TypeName[0] = 0;
}

void XEKSetTypeName(__XEK_DATABUFFER* buffer, const wchar_t* text)
{
    if (buffer == nullptr)
        return;
    int i = 0;
    for (; text != nullptr && text[i] != 0 && i < __XEK_DATABUFFER::kTypeNameSize - 1; ++i)
        buffer->TypeName[i] = text[i];
    buffer->TypeName[i] = 0;
}
