#include "drux/text/XPLOutlineElem.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLColorRecords.h"
#include "foundation/TextForms.h"

CXPLOutlineElem::~CXPLOutlineElem()
{
    delete TextStyle;
    TextStyle = nullptr;
    delete TextColor;
    TextColor = nullptr;
    delete Actions;
    Actions = nullptr;
    // Sub-entries are destroyed through this destructor in turn; the reader
    // bounds the nesting of elements (kXPLMaxParseDepth), so the recursion
    // is at most that deep.
    XPLDeleteOwnedList(Children);
}

int CXPLOutlineElem::CompleteLoad()
{
    if (Title.IsEmpty())
        return kXPLOutlineNoTitle;
    if (TextStyle != nullptr && !TextStyle->IsEmpty()) {
        StyleFlags = static_cast<uint8_t>(ParseHexByte(TextStyle->GetBuffer()));
        delete TextStyle;
        TextStyle = nullptr;
    }
    if (TextColor != nullptr) {
        if (TextColor->Value != nullptr)
            Color = *TextColor->Value;
        delete TextColor;
        TextColor = nullptr;
    }
    return 0;
}
