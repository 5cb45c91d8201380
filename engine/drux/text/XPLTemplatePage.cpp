/*
 * Loads a template's page on request, answers for its interfaces and writes it back as a
 * "TemplatePage" element. LoadPage makes the page once and keeps a failure in LoadResult, which
 * then stops both further loads and WriteElement. The editor changes the template's fields
 * directly and ends each setter with NotifyChanged. WriteElement opens and closes the element,
 * while WriteXML fills in only its attributes. SetPage replaces the page and clears a kept
 * failure.
 */
#include "drux/text/XPLTemplatePage.h"

#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"

CXPLTemplatePage::~CXPLTemplatePage()
{
    ReleasePage();
}

// Page is set to null as well as deleted, because LoadPage takes a non-null Page as already loaded
// and the destructor would delete it again.
void CXPLTemplatePage::ReleasePage()
{
    delete Page;
    Page = nullptr;
}

CXPLEditorObject* CXPLTemplatePage::GetEditor()
{
    return EnsureEditor<CXPLTemplatePageEditor>(this);
}

void* CXPLTemplatePage::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTemplatePageEditor: {
        auto* editor = static_cast<CXPLTemplatePageEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKTemplatePageEditor*>(editor) : nullptr;
    }
    case kXEKIIDTemplatePage:
        return static_cast<IXEKTemplatePage*>(this);
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

int CXPLTemplatePage::LoadPage(CXPLObject* document)
{
    // Tested before Page: a failed load leaves Page null, so without this test every call would
    // try the load again.
    if (LoadResult != 0)
        return LoadResult;
    if (Page != nullptr)
        return 0;
    // This failure is not kept in LoadResult, so a later call with a document can still load the
    // page.
    if (document == nullptr)
        return 5;
    int rc = SetOwner(document);
    if (rc != 0) {
        LoadResult = EosSiteCode(rc, kXPLTemplateOwner);
        return LoadResult;
    }
    Page = new CXPLPage(document, 0, BaseLoc);
    rc = Page->Load(2);
    if (rc != 0) {
        // What could not be read is neither drawn nor written back.
        ReleasePage();
        LoadResult = EosSiteCode(rc, kXPLTemplateLoad);
        return LoadResult;
    }
    return 0;
}

// ---- CXPLTemplatePageEditor ---------------------------------------------------------------

void* CXPLTemplatePageEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDTemplatePageEditor:
        return static_cast<IXEKTemplatePageEditor*>(this);
    case kXEKIIDTemplatePage:
        return static_cast<IXEKTemplatePage*>(GetTemplate());
    default:
        // Other identifiers go to the template. The editor's own face is answered above, without
        // going through the template's GetEditor.
        return GetTemplate()->QueryInterface(identifier);
    }
}

int CXPLTemplatePageEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLTemplatePage* page = GetTemplate();
    if (int rc = WriteIDAttribute(writer); rc != 0)
        return EosSiteCode(rc, kXPLTemplateWriteID);
    // A copy is made relative, so the template keeps the BaseLoc that LoadPage opens.
    CUnicodeString base = page->BaseLoc;
    writer->MakeRelativePath(base);
    if (XPLWriteAttribute(writer, L"BaseLoc", base) != 0)
        return kXPLTemplateWriteBaseLoc;
    if (!page->Name.IsEmpty() && XPLWriteAttribute(writer, L"Name", page->Name) != 0)
        return kXPLTemplateWriteName;
    // Zero is written as "Foreground" and any other value as "Background".
    const wchar_t* zOrder = page->ZOrderType != 0 ? L"Background" : L"Foreground";
    if (XPLWriteAttributeWith(writer, L"ZOrderType", [&] { return writer->WriteText(zOrder, -1, true); }) != 0)
        return kXPLTemplateWriteZOrder;
    return 0;
}

int CXPLTemplatePageEditor::WriteElement(CXPLTemplatePage* page, IEosXMLSAXWriter* writer, uint32_t subset,
                                         int32_t version)
{
    if (page == nullptr || writer == nullptr)
        return 5;
    // A template whose page could not be read is not written back as if it
    // were whole.
    if (page->LoadFailed())
        return page->LoadResult;
    auto* editor = static_cast<CXPLTemplatePageEditor*>(page->GetEditor());
    if (editor == nullptr)
        return kXPLTemplateWriteNoEditor;
    int rc = writer->StartElement(L"TemplatePage", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLTemplateWriteStart);
    rc = editor->WriteXML(writer, subset, version);
    if (rc != 0)
        return rc;
    rc = writer->EndElement(L"TemplatePage", nullptr);
    return rc != 0 ? EosSiteCode(rc, kXPLTemplateWriteEnd) : 0;
}

int CXPLTemplatePageEditor::SetName(const wchar_t* name)
{
    if (name == nullptr)
        GetTemplate()->Name.Empty();
    else
        GetTemplate()->Name = name;
    return NotifyChanged();
}

int CXPLTemplatePageEditor::SetZOrder(int32_t zOrder)
{
    GetTemplate()->ZOrderType = XEK_TEMPLATEPAGEZORDER_TYPE(zOrder);
    return NotifyChanged();
}

int CXPLTemplatePageEditor::SetPage(CXPLPage* page)
{
    CXPLTemplatePage* target = GetTemplate();
    // The template owns the page it is given and deletes it later. Setting the same page again
    // must not release it first, or Page would point to a deleted object. Null drops the current
    // page, and with LoadResult cleared LoadPage can read it anew.
    if (target->Page != page)
        target->ReleasePage();
    target->Page = page;
    target->LoadResult = 0;
    return NotifyChanged();
}
