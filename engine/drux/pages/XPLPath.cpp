#include "drux/pages/XPLPath.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/schema/ValueTypes.h"

void CXPLPath::AnsiString::Assign(const wchar_t* text)
{
    delete[] Text;
    Text = XPLNewAnsiString(text);
}

int XPLConvertText(CXPLPath::AnsiString* target, const XMLSAXValue& value)
{
    if (target == nullptr)
        return kXPLBadArgument;
    if (value.type != XMLSAXValue::kText)
        return kXPLBadArgument;
    target->Assign(value.text);
    return kXPLOK;
}

CXPLPath::~CXPLPath()
{
    delete AbbreviatedData;
    AbbreviatedData = nullptr;
    XPLDeleteOwnedList(Data);
}

int CXPLPath::CompleteData()
{
    if (AbbreviatedData != nullptr) {
        if (!AbbreviatedData->IsEmpty()) {
            // The text is the path's data: the segments are not used.
            XPLDeleteOwnedList(Data);
            return 0;
        }
        delete AbbreviatedData;
        AbbreviatedData = nullptr;
    }
    CXPLParseLog* log = Context != nullptr ? &Context->ParseLog : nullptr;
    if (Data == nullptr || Data->empty()) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLPathNoData, ID);
        return kXPLPathNoData;
    }
    const CXPLPathData* first = Data->front();
    const int32_t type = first != nullptr ? first->GetSegmentType() : 0;
    if (type != kXPLSegmentStart && type != kXPLSegmentRect && type != kXPLSegmentEllipse) {
        if (log != nullptr)
            log->AddWarningNumber(kXPLPathNoStart, ID);
        return kXPLPathNoStart;
    }
    return 0;
}

void* CXPLPath::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDGraphicUnit)
        return static_cast<IXEKGraphicUnit*>(this);
    return CXPLGraphicUnit::QueryInterface(identifier);
}
