#include "drux/core/XPLDocument.h"

#include "drux/core/XPLDocContext.h"
#include "foundation/EosFile.h"
#include "security/model/XPLSecurity.h"

#include <cstdint>

CXPLDocument::CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                           CXPLDocBody* body, CXPLObject* owner)
    : PartPath(partPath), Index(index), Body(body)
{
    Context = context;
    Owner = owner;
    GetFileDirectory(PartPath, Folder);
}

CXPLDocument::~CXPLDocument()
{
    // The editor may refer to the context: it goes first.
    delete Editor;
    Editor = nullptr;
    delete Context;
    Context = nullptr;
}

int CXPLDocument::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    return security->IsOperationAllowed(0, kind, static_cast<int64_t>(reinterpret_cast<intptr_t>(argument)));
}

void* CXPLDocument::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLDocument*>(this);
    case kXEKIIDDoc:
        return static_cast<IXEKDoc*>(this);
    default:
        return nullptr;
    }
}

int CXPLDocument::LoadPart()
{
    Loaded = true;
    return 0;
}
