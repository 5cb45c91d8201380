// The document editor: its identity, the members it makes and removes, the
// page area, reading modes, page sections, template pages, extension parts,
// references moved and copied between pages, and a new document's start.
// Page insertion and deletion are in XPLDocumentPages.cpp, saving in
// XPLDocumentSave.cpp.
#include "drux/core/XPLDocumentEditor.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/pages/XPLPageSections.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTemplatePage.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"

#include <algorithm>
#include <memory>

namespace {

// A page section built from the record (null texts become empty).
__XPL_PAGESECTION DocEditSection(const __XEK_PAGESECTIONINFO& info)
{
    __XPL_PAGESECTION section;
    section.Title = info.Title != nullptr ? info.Title : L"";
    section.PageSeqBegin = static_cast<uint32_t>(info.PageSeqBegin);
    section.PageSeqEnd = static_cast<uint32_t>(info.PageSeqEnd);
    section.PageNumBegin = static_cast<uint32_t>(info.PageNumBegin);
    section.NumberStyle = DK_PAGESECTION_NUMBERSTYLE_TYPE(info.NumberStyle);
    section.Prefix = info.Prefix != nullptr ? info.Prefix : L"";
    section.Suffix = info.Suffix != nullptr ? info.Suffix : L"";
    return section;
}

CXPLPageEditor* DocEditPageEditor(CXPLPage* page)
{
    return page != nullptr ? dynamic_cast<CXPLPageEditor*>(page->GetEditor()) : nullptr;
}

}  // namespace

CXPLDocumentEditor::CXPLDocumentEditor(CXPLDocument* document) : CXPLTrackingEditorObject(document) {}

CXPLDocumentEditor::~CXPLDocumentEditor()
{
    for (CXPLPage* page : RemovedPages)
        delete page;
}

CXPLDocument* CXPLDocumentEditor::GetDocument() const
{
    return static_cast<CXPLDocument*>(Object);
}

void* CXPLDocumentEditor::QueryInterface(int32_t identifier)
{
    CXPLDocument* document = GetDocument();
    switch (identifier) {
    case kXEKIIDDocEditor:
        return static_cast<IXEKDocEditor*>(this);
    case kXEKIIDDoc:
        return document != nullptr ? static_cast<IXEKDoc*>(document) : nullptr;
    default:
        return document != nullptr ? document->QueryInterface(identifier) : nullptr;
    }
}

// ---- Members made on request ----------------------------------------------------------

IXEKResource* CXPLDocumentEditor::GetResources()
{
    CXPLDocument* document = GetDocument();
    if (document->PublicResources == nullptr) {
        document->PublicResources = new CXPLResourceCollection(document, document->Folder, nullptr);
        NotifyChanged();
    }
    return static_cast<IXEKResource*>(document->PublicResources);
}

IXEKOutlines* CXPLDocumentEditor::GetOutlines()
{
    CXPLDocument* document = GetDocument();
    if (document->Outlines == nullptr) {
        document->Outlines = new CXPLOutlines();
        document->Outlines->SetOwner(document);
        NotifyChanged();
    }
    return static_cast<IXEKOutlines*>(document->Outlines);
}

void CXPLDocumentEditor::RemoveOutlines()
{
    CXPLDocument* document = GetDocument();
    if (document->Outlines == nullptr)
        return;
    delete document->Outlines;
    document->Outlines = nullptr;
    NotifyChanged();
}

IXEKActions* CXPLDocumentEditor::GetActions()
{
    CXPLDocument* document = GetDocument();
    if (document->Actions == nullptr) {
        document->Actions = new CXPLActions();
        document->Actions->SetOwner(document);
        NotifyChanged();
    }
    return static_cast<IXEKActions*>(document->Actions);
}

void CXPLDocumentEditor::RemoveActions()
{
    CXPLDocument* document = GetDocument();
    if (document->Actions == nullptr)
        return;
    delete document->Actions;
    document->Actions = nullptr;
    NotifyChanged();
}

CXPLForms* CXPLDocumentEditor::GetForms()
{
    CXPLDocument* document = GetDocument();
    if (document->FormSet == nullptr) {
        // A new forms part in the document's folder.
        document->FormSet = new CXPLForms(document);
        document->Forms = document->FormSet->PartName;
        if (document->Context != nullptr)
            document->Context->Forms = document->FormSet;
        NotifyChanged();
    }
    return document->FormSet;
}

void CXPLDocumentEditor::RemoveForms()
{
    CXPLDocument* document = GetDocument();
    if (document->FormSet == nullptr && document->Forms.IsEmpty())
        return;
    document->Forms.Empty();
    if (document->Context != nullptr && document->Context->Forms == document->FormSet)
        document->Context->Forms = nullptr;
    delete document->FormSet;
    document->FormSet = nullptr;
    NotifyChanged();
}

CXPLStructureRoot* CXPLDocumentEditor::GetStructureRoot()
{
    return GetDocument()->GetStructureDoc();
}

void CXPLDocumentEditor::RemoveStructureRoot()
{
    CXPLDocument* document = GetDocument();
    if (document->StructureRoot.IsEmpty())
        return;
    if (document->Context != nullptr)
        document->Context->StructureRoot = nullptr;
    document->StructureRoot.Empty();
    NotifyChanged();
}

// ---- Page area and reading modes -------------------------------------------------------

int CXPLDocumentEditor::SetPageArea(int32_t kind, const __DK_BOX& box)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (kind < 0 || kind > 3)
        return 5;
    if (document->CommonData == nullptr)
        document->CommonData = new XPL_DOCCOMMONDATA();
    __XPL_PAGEAREA& area = document->CommonData->PageArea;
    __DK_BOX** slots[] = {&area.PhysicalBox, &area.ApplicationBox, &area.ContentBox, &area.BleedBox};
    __DK_BOX*& slot = *slots[kind];
    if (slot == nullptr)
        slot = new __DK_BOX(box);
    else
        *slot = box;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::SetDefaultReadingType(int32_t type)
{
    CXPLDocument* document = GetDocument();
    if (document->CommonData == nullptr)
        document->CommonData = new XPL_DOCCOMMONDATA();
    XPL_DOCCOMMONDATA* data = document->CommonData;
    if (data->PreferredReadingMode == nullptr) {
        data->PreferredReadingMode = new XPL_PREFERREDREADINGMODE();
        NotifyChanged();
    }
    if (data->PreferredReadingMode->ReadingModes == nullptr)
        data->PreferredReadingMode->ReadingModes = new std::vector<XEK_READINGMODE>();
    data->PreferredReadingMode->DefaultType = XEK_READINGMODE_TYPE(type);
    return NotifyChanged();
}

int CXPLDocumentEditor::AddReadingMode(const XEK_READINGMODE& mode)
{
    CXPLDocument* document = GetDocument();
    if (document->CommonData == nullptr)
        document->CommonData = new XPL_DOCCOMMONDATA();
    XPL_DOCCOMMONDATA* data = document->CommonData;
    if (data->PreferredReadingMode == nullptr) {
        data->PreferredReadingMode = new XPL_PREFERREDREADINGMODE();
        NotifyChanged();
    }
    if (data->PreferredReadingMode->ReadingModes == nullptr)
        data->PreferredReadingMode->ReadingModes = new std::vector<XEK_READINGMODE>();
    data->PreferredReadingMode->ReadingModes->push_back(mode);
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::SetReadingMode(uint32_t index, const XEK_READINGMODE& mode)
{
    CXPLDocument* document = GetDocument();
    if (index >= document->GetReadingModeCount())
        return 5;
    (*document->CommonData->PreferredReadingMode->ReadingModes)[index] = mode;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::RemoveReadingMode(uint32_t index)
{
    CXPLDocument* document = GetDocument();
    if (index >= document->GetReadingModeCount())
        return 5;
    std::vector<XEK_READINGMODE>& modes = *document->CommonData->PreferredReadingMode->ReadingModes;
    modes.erase(modes.begin() + index);
    NotifyChanged();
    return 0;
}

// ---- Page sections ------------------------------------------------------------------------

int CXPLDocumentEditor::SetPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Pages == nullptr || document->Pages->PageSections == nullptr ||
        document->Pages->PageSections->PageSections == nullptr)
        return kXPLDocEditSetSectionNone;
    std::vector<__XPL_PAGESECTION>& sections = *document->Pages->PageSections->PageSections;
    if (index >= sections.size())
        return kXPLDocEditSetSectionIndex;
    sections[index] = DocEditSection(info);
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::InsertPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Pages == nullptr)
        return kXPLDocEditInsertSectionNoTree;
    if (document->Pages->PageSections == nullptr)
        document->Pages->PageSections = new CXPLPageSections();
    const int rc = document->Pages->PageSections->InsertSection(index, DocEditSection(info));
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocEditInsertSection);
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::AppendPageSection(const __XEK_PAGESECTIONINFO& info)
{
    return InsertPageSection(GetDocument()->GetPageSectionCount(), info);
}

int CXPLDocumentEditor::RemovePageSection(uint32_t index)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Pages == nullptr)
        return kXPLDocEditRemoveSectionNoTree;
    if (document->Pages->PageSections != nullptr) {
        const int rc = document->Pages->PageSections->RemoveSection(index);
        if (rc != 0)
            return EosSiteCode(rc, kXPLDocEditRemoveSection);
    }
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::RemoveAllPageSections()
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Pages == nullptr)
        return kXPLDocEditClearSectionsNoTree;
    delete document->Pages->PageSections;
    document->Pages->PageSections = nullptr;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::MovePageSection(uint32_t from, uint32_t to)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Pages == nullptr)
        return kXPLDocEditMoveSectionNoTree;
    if (document->Pages->PageSections != nullptr) {
        const int rc = document->Pages->PageSections->MoveSection(from, to);
        if (rc != 0)
            return EosSiteCode(rc, kXPLDocEditMoveSection);
    }
    NotifyChanged();
    return 0;
}

// ---- Template pages ---------------------------------------------------------------------

int CXPLDocumentEditor::AddTemplatePage(IXEKTemplatePage** out)
{
    if (out != nullptr)
        *out = nullptr;
    CXPLDocument* document = GetDocument();
    if (document->CommonData == nullptr)
        document->CommonData = new XPL_DOCCOMMONDATA();
    XPL_DOCCOMMONDATA* data = document->CommonData;
    if (data->TemplatePages == nullptr)
        data->TemplatePages = new std::vector<CXPLTemplatePage*>();
    CXPLDocContext* context = document->Context;
    if (context == nullptr)
        return kXPLDocEditTemplateNoContext;
    if (context->RoadMap == nullptr)
        return kXPLDocEditTemplateNoRoadMap;
    CUnicodeString path;
    if (int rc = context->RoadMap->MakeTemplatePageName(static_cast<int64_t>(data->TemplatePages->size()), path);
        rc != 0)
        return EosSiteCode(rc, kXPLDocEditTemplatePath);

    auto page = std::make_unique<CXPLPage>(document, 0, path);
    CXPLPageEditor* pageEditor = DocEditPageEditor(page.get());
    if (pageEditor == nullptr)
        return kXPLDocEditTemplateNoPageEditor;
    pageEditor->BeginChange();
    if (int rc = pageEditor->InitNewPage(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditTemplateInitPage);

    auto templatePage = std::make_unique<CXPLTemplatePage>();
    templatePage->SetOwner(document);
    auto* templateEditor = dynamic_cast<CXPLTemplatePageEditor*>(templatePage->GetEditor());
    if (templateEditor == nullptr)
        return kXPLDocEditTemplateNoEditor;
    templatePage->ID = context->NextUnitID();
    templatePage->BaseLoc = path;
    templateEditor->SetPage(page.release());
    templateEditor->NotifyChanged();

    CXPLTemplatePage* made = templatePage.release();
    data->TemplatePages->push_back(made);
    NotifyChanged();
    if (out != nullptr)
        *out = static_cast<IXEKTemplatePage*>(made);
    return 0;
}

// ---- Extension parts ----------------------------------------------------------------------

CXPLExtensionPart* CXPLDocumentEditor::FindOrCreateExtensionPart(const wchar_t* partID)
{
    CXPLDocument* document = GetDocument();
    if (document->Extension == nullptr) {
        document->Extension = new XPL_EXTENSION();
        document->Extension->SetOwner(document);
    }
    if (document->Extension->ExtParts == nullptr)
        document->Extension->ExtParts = new std::vector<CXPLExtensionPart*>();
    if (CXPLExtensionPart* found = document->FindExtensionPart(partID))
        return found;
    CXPLDocContext* context = document->Context;
    if (context == nullptr || context->RoadMap == nullptr)
        return nullptr;
    CUnicodeString path;
    if (context->RoadMap->MakeExtensionPartName(CUnicodeString(partID != nullptr ? partID : L""), path) != 0)
        return nullptr;
    auto* part = new CXPLExtensionPart();
    part->PartID = partID != nullptr ? partID : L"";
    part->Data.SetPath(path.GetBuffer());
    part->SetOwner(document->Extension);
    document->Extension->ExtParts->push_back(part);
    NotifyChanged();
    return part;
}

int CXPLDocumentEditor::SetExtensionPart(const __XEK_EXTPARTINFO* info)
{
    if (info == nullptr)
        return 5;
    CXPLDocument* document = GetDocument();
    int rc;
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        CXPLExtensionPart* part = FindOrCreateExtensionPart(info->PartID);
        if (part == nullptr)
            return 8;
        auto* editor = dynamic_cast<CXPLExtensionPartEditor*>(part->GetEditor());
        if (editor == nullptr)
            return kXPLDocEditExtNoEditor;
        rc = EosSiteCode(editor->SetPart(info), kXPLDocEditExtSetPart);
    }
    // The part's own notices end at the extension list, which has no
    // editor: the document records the change itself.
    if (rc == 0)
        NotifyChanged();
    return rc;
}

int CXPLDocumentEditor::RemoveExtensionPartAtIndex(uint32_t index)
{
    CXPLDocument* document = GetDocument();
    if (document->Extension == nullptr || document->Extension->ExtParts == nullptr)
        return 3003;
    std::vector<CXPLExtensionPart*>& parts = *document->Extension->ExtParts;
    if (index >= parts.size())
        return 3003;
    CXPLExtensionPart* part = parts[index];
    parts.erase(parts.begin() + index);
    delete part;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::RemoveExtensionPartAt(uint32_t index)
{
    return RemoveExtensionPartAtIndex(index);
}

int CXPLDocumentEditor::RemoveExtensionPart(const wchar_t* partID)
{
    if (partID == nullptr || partID[0] == 0)
        return 5;
    CXPLDocument* document = GetDocument();
    if (document->Extension == nullptr || document->Extension->ExtParts == nullptr)
        return 3003;
    const int32_t index = document->GetExtensionIndex(document->FindExtensionPart(partID));
    if (index < 0)
        return 3003;
    return RemoveExtensionPartAtIndex(static_cast<uint32_t>(index));
}

// ---- References between pages ----------------------------------------------------------------

CXPLPage* CXPLDocumentEditor::LoadDocumentPage(uint32_t number)
{
    return GetDocument()->LoadPage(number);
}

void CXPLDocumentEditor::ReleaseDocumentPage(uint32_t number)
{
    GetDocument()->ReleasePageNumber(number);
}

CXPLGraphicRef* CXPLDocumentEditor::FindPlacedRef(CXPLPage* page, IXEKGraphicRef* reference) const
{
    auto* wanted = dynamic_cast<CXPLGraphicRef*>(XPLUnitOf(reference));
    if (page == nullptr || wanted == nullptr)
        return nullptr;
    if (page->LoadLevel < 2 && page->Load(2) != 0)
        return nullptr;
    return page->FindGraphicRef(wanted->ID) == wanted ? wanted : nullptr;
}

void CXPLDocumentEditor::ShareWithDocument(CXPLGraphicRef* reference)
{
    CXPLDocument* document = GetDocument();
    GetResources();
    CXPLResourceCollection* shared = document->PublicResources;
    auto* sharedEditor = dynamic_cast<CXPLResourceCollectionEditor*>(shared->GetEditor());
    if (sharedEditor == nullptr)
        return;
    CXPLBaseUnit* units[] = {reference->GetUnit(), reference->GetDrawParamUnit()};
    for (CXPLBaseUnit* unit : units) {
        if (unit == nullptr)
            continue;
        const int32_t kind = unit->GetUnitKind();
        if (shared->FindResourceOfUnit(unit->ID, kind) != nullptr)
            continue;
        // Held by a page's own part: it moves, as it is, into the document's
        // resources, where every page finds it. The page that had it finds
        // it there too.
        CXPLObject* collection = unit->Owner;
        auto* part = dynamic_cast<CXPLSingleResource*>(collection != nullptr ? collection->Owner : nullptr);
        auto* partEditor = part != nullptr ? dynamic_cast<CXPLSingleResourceEditor*>(part->GetEditor()) : nullptr;
        if (partEditor == nullptr || partEditor->RemoveUnit(kind, unit->ID, true, false) == 0)
            continue;
        sharedEditor->AddUnit(unit, true, nullptr);
    }
}

IXEKGraphicRef* CXPLDocumentEditor::PlaceOnPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage,
                                                bool copy)
{
    auto* given = dynamic_cast<CXPLGraphicRef*>(XPLUnitOf(reference));
    if (given == nullptr)
        return nullptr;
    if (given->GetUnit() != nullptr && given->GetUnit()->GetUnitKind() == kXPLUnitCompositeGraphicUnit)
        return nullptr;
    CXPLDocument* document = GetDocument();
    if (document->Context == nullptr)
        return nullptr;
    CXPLPage* source = LoadDocumentPage(fromPage);
    CXPLPage* target = source != nullptr ? LoadDocumentPage(toPage) : nullptr;
    IXEKGraphicRef* placed = nullptr;
    CXPLPageEditor* sourceEditor = DocEditPageEditor(source);
    CXPLPageEditor* targetEditor = DocEditPageEditor(target);
    CXPLGraphicRef* found = FindPlacedRef(source, reference);
    GetResources();
    const bool ready = sourceEditor != nullptr && targetEditor != nullptr && found != nullptr &&
                       document->PublicResources->GetEditor() != nullptr &&
                       (target->LoadLevel >= 2 || target->Load(2) == 0);
    if (ready) {
        if (copy) {
            auto* refEditor = dynamic_cast<CXPLGraphicRefEditor*>(found->GetEditor());
            CXPLGraphicRef* duplicate = refEditor != nullptr ? refEditor->Duplicate() : nullptr;
            if (duplicate != nullptr) {
                duplicate->ID = document->Context->NewUnitID();
                if (targetEditor->AddUnit(duplicate) == 0) {
                    ShareWithDocument(duplicate);
                    placed = static_cast<IXEKGraphicRef*>(duplicate);
                } else {
                    delete duplicate;
                }
            }
        } else if (source == target) {
            placed = static_cast<IXEKGraphicRef*>(found);
        } else if (sourceEditor->TakeUnit(found->ID) == 0) {
            // The reference leaves the source page whole, then joins the
            // target; when it cannot, it goes back where it was.
            if (targetEditor->AddUnit(found) == 0) {
                ShareWithDocument(found);
                placed = static_cast<IXEKGraphicRef*>(found);
            } else if (sourceEditor->AddUnit(found) != 0) {
                delete found;
            }
        }
    }
    if (source != nullptr)
        ReleaseDocumentPage(fromPage);
    if (target != nullptr)
        ReleaseDocumentPage(toPage);
    return placed;
}

IXEKGraphicRef* CXPLDocumentEditor::CopyUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage)
{
    return PlaceOnPage(fromPage, reference, toPage, true);
}

IXEKGraphicRef* CXPLDocumentEditor::MoveUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage)
{
    return PlaceOnPage(fromPage, reference, toPage, false);
}

// ---- A new document ----------------------------------------------------------------------------

int CXPLDocumentEditor::EnsurePageTree()
{
    CXPLDocument* document = GetDocument();
    if (document->Pages == nullptr)
        document->Pages = new CXPLPages();
    return EosSiteCode(document->Pages->EnsurePageSet(), kXPLDocEditInitPageSet);
}

int CXPLDocumentEditor::InitNewDocument()
{
    CXPLDocument* document = GetDocument();
    if (document->CommonData == nullptr) {
        document->CommonData = new XPL_DOCCOMMONDATA();
        document->CommonData->DefaultUnit = 0.1;
        document->CommonData->MaxUnitID = 0;
        document->CommonData->PageArea.PhysicalBox = new __DK_BOX{0, 0, 0, 0};
    }
    if (int rc = EnsurePageTree(); rc != 0)
        return rc;
    const size_t entries = static_cast<size_t>(document->PageCount) + 1;
    if (document->PagePaths.size() != entries)
        document->PagePaths.resize(entries);
    if (document->m_slots.size() != entries)
        document->m_slots.assign(entries, CXPLDocument::PageSlot{});

    CXPLDocContext* context = document->Context;
    auto failed = [context](int rc) {
        if (context != nullptr) {
            context->CloseFontEngine();
            context->CloseRoadMap();
        }
        return rc;
    };
    if (context == nullptr || context->SetMaxUnitID(0) == nullptr)
        return failed(kXPLDocEditInitNoIDs);
    if (int rc = context->EnsureFontEngine(); rc != 0)
        return failed(EosSiteCode(rc, kXPLDocEditInitFontEngine));
    GetFileDirectory(document->PartPath, document->Folder);
    if (context->RoadMap == nullptr)
        return failed(kXPLDocEditInitNoRoadMap);
    context->RoadMap->SetRoot(document->Folder);
    if (GetResources() == nullptr)
        return failed(8);
    document->Loaded = true;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::RenewDocID()
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    CXPLDocInfo* info = document->GetDocInfoObject();
    auto* editor = info != nullptr ? dynamic_cast<CXPLDocInfoEditor*>(info->GetEditor()) : nullptr;
    if (editor == nullptr)
        return kXPLDocEditRenewDocID;
    editor->RenewDocID();
    return 0;
}
