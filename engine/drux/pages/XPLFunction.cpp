#include "drux/pages/XPLFunction.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"

namespace {

int CheckName(const CUnicodeString& name)
{
    if (name.IsEmpty())
        return kXPLFunctionNoName;
    for (uint32_t i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
        const bool digit = c >= L'0' && c <= L'9';
        if (!letter && !digit)
            return kXPLFunctionBadNameChar;
        if (i == 0 && digit)
            return kXPLFunctionLeadingDigit;
    }
    return 0;
}

}  // namespace

CXPLFunction::~CXPLFunction()
{
    delete InOutArgs;
    InOutArgs = nullptr;
    delete LocalVars;
    LocalVars = nullptr;
    XPLDeleteOwnedList(Expressions);
}

int32_t CXPLFunction::GetArgumentCount() const
{
    return InOutArgs != nullptr ? InOutArgs->Count() : 0;
}

int CXPLFunction::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    Resource = collection->Resource;
    State = CheckName(Name);
    if (State != 0 && Context != nullptr)
        Context->ParseLog.AddNoticeNumber(State, ID);
    AddToCollection(collection);
    return 0;
}
