#include "drux/interactive/XPLForms.h"
#include "drux/core/XPLOwnedList.h"

#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLGraphicRef.h"

__XPL_FORMCAPTION::~__XPL_FORMCAPTION()
{
    XPLDeleteOwnedList(TextObjs);
}

CXPLFormBorder::~CXPLFormBorder()
{
    delete Top;
    delete Bottom;
    delete Left;
    delete Right;
}

CXPLControlStyle::~CXPLControlStyle()
{
    delete Border;
    delete Background;
    delete UIBorder;
    delete UIBackground;
    delete TextStyle;
}

int CXPLForm::SetOwner(CXPLObject* owner)
{
    if (CXPLObject::SetOwner(owner) != 0)
        return 1;
    DataSchema.SetOwner(this);
    DefaultFormData.SetOwner(this);
    FormData.SetOwner(this);
    return 0;
}

int CXPLForm::CompleteLoad()
{
    if (Name.IsEmpty()) {
        if (Context != nullptr)
            Context->ParseLog.AddWarningNumber(kXPLFormNoName, ID);
        return kXPLFormNoName;
    }
    if (Name.Find(L'/') >= 0 || Name.Find(L'\\') >= 0)
        return kXPLFormNameHasSlash;
    return 0;
}

CXPLForms::~CXPLForms()
{
    XPLDeleteOwnedList(Forms);
    XPLDeleteOwnedList(ControlStyles);
}
