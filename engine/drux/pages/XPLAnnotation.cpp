#include "drux/pages/XPLAnnotation.h"

#include "drux/pages/XPLPageRecords.h"

CXPLEditorObject* CXPLAnnotation::GetEditor()
{
    return EnsureEditor<CXPLAnnotationEditor>(this);
}

void* CXPLAnnotation::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf)
        return static_cast<CXPLAnnotation*>(this);
    if (identifier == kXEKIIDAnnotation)
        return static_cast<IXEKAnnotation*>(this);
    return nullptr;
}

int CXPLAnnotationEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    return writer != nullptr ? 0 : 5;
}

CXPLAnnotation::~CXPLAnnotation()
{
    delete Galleries;
    Galleries = nullptr;
}

int CXPLAnnotation::CompleteLoad()
{
    if (Creator.IsEmpty())
        return kXPLAnnotNoCreator;
    if (LastModDate.IsEmpty())
        return kXPLAnnotNoModDate;
    if (Galleries != nullptr)
        Galleries->Attachment.SetOwner(this);
    return 0;
}
