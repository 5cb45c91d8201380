// The document editor's page sequence: blank pages and copies of another
// book's pages inserted, one page stamped onto a range of pages, and pages
// deleted, with the document's page lists, page tree, sections, outlines
// and links kept in step.
//
// Pages of another book are read from a private opening of that book, made
// for the call and closed after it. Copying moves the opened pages' units
// into this document (the opening is thrown away afterwards), so a page of
// a document that is open elsewhere, this one included, is copied from its
// own private opening too, and the open document keeps its page. A page
// stamped onto several pages is read anew for each, so that every target
// gets units of its own.
//
// A book with a stored structure keeps it in step: pages copied from a book
// with a stored structure bring that book's stories for them, and deleted
// pages take their content out of the stories, so that the next save
// writes a structure part over the pages the book has. A structure built
// from the pages is built again after every change of them.
#include "drux/core/XPLDocumentEditor.h"

#include "drux/core/XEKFileOp.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPages.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "foundation/Geometry2D.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// A source book opened for one call: closed and destroyed with the object.
class SourceBook {
public:
    SourceBook() = default;
    SourceBook(const SourceBook&) = delete;
    SourceBook& operator=(const SourceBook&) = delete;
    ~SourceBook()
    {
        if (File != nullptr) {
            if (Document != nullptr)
                File->CloseDoc(Document);
            File->Release();
        }
    }

    // Opens the callback or the path; then the document of the index.
    // `openFailed` for a failed open (`callbackFailed` through a callback),
    // `noPath` without either, `docFailed` or `noDoc` for the document.
    int Open(IXEKCBFileOP* callback, const wchar_t* path, int32_t openMode, int32_t index, int callbackFailed,
             int openFailed, int noPath, int docFailed, int noDoc)
    {
        if (callback == nullptr && (path == nullptr || path[0] == 0))
            return noPath;
        File = new CXPLDRUXFile();
        const int rc = callback != nullptr ? File->OpenFileOP(callback, openMode) : File->OpenFile(path, openMode);
        if (rc != 0)
            return EosSiteCode(rc, callback != nullptr ? callbackFailed : openFailed);
        return OpenDocument(index, docFailed, noDoc);
    }

    // A private copy of the package a document is open in.
    int Duplicate(CXPLDRUXFile* source, int32_t index, int failed)
    {
        IXEKDRUXFile* copy = source != nullptr ? source->Duplicate(0) : nullptr;
        if (copy == nullptr)
            return failed;
        File = static_cast<CXPLDRUXFile*>(copy->QueryInterface(kXEKSelf));
        return OpenDocument(index, failed, failed);
    }

    CXPLDRUXFile* File = nullptr;
    CXPLDocument* Document = nullptr;

private:
    int OpenDocument(int32_t index, int docFailed, int noDoc)
    {
        const int rc = File->OpenDocument(index, nullptr, &Document);
        if (rc != 0)
            return EosSiteCode(rc, docFailed);
        return Document != nullptr ? 0 : noDoc;
    }
};

// Millimetres a unit of the document; 0.1 without a context.
double PagesUnitOf(const CXPLDocument* document)
{
    return document != nullptr && document->Context != nullptr ? document->Context->Unit : 0.1;
}

// The unit scale from the source's units to the target's.
double PagesUnitScale(double sourceUnit, double targetUnit)
{
    return std::fabs(targetUnit) >= 0.0001 ? sourceUnit / targetUnit : 1.0;
}

CXPLPageEditor* PagesEditorOf(CXPLPage* page)
{
    return page != nullptr ? dynamic_cast<CXPLPageEditor*>(page->GetEditor()) : nullptr;
}

// The security segment of page n, 0 without security.
int64_t PagesSegmentOf(const CXPLDocContext* context, uint32_t n)
{
    const CXPLSecurity* security = context != nullptr ? context->Security : nullptr;
    return security != nullptr ? security->GetSegmentIDOfPage(static_cast<int32_t>(n)) : 0;
}

// Whether the outline entry's actions send the reader into the pages
// [first, end).
bool PagesEntryGoesInto(const CXPLOutlineElem* entry, uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    if (entry->Actions == nullptr || entry->Actions->Actions == nullptr)
        return false;
    for (const CXPLAction* action : *entry->Actions->Actions) {
        if (action == nullptr || action->Operations == nullptr)
            continue;
        for (const CXPLActionOp* operation : *action->Operations) {
            if (operation == nullptr || operation->GetType() != kXPLActionGoto)
                continue;
            const uint32_t page = static_cast<const CXPLGotoActionOp*>(operation)->GetPageNum(pages);
            if (page >= first && page < end)
                return true;
        }
    }
    return false;
}

bool PagesEntryHasOperations(const CXPLOutlineElem* entry)
{
    if (entry->Actions == nullptr || entry->Actions->Actions == nullptr)
        return false;
    return std::any_of(entry->Actions->Actions->begin(), entry->Actions->Actions->end(), [](const CXPLAction* a) {
        return a != nullptr && a->Operations != nullptr && !a->Operations->empty();
    });
}

void PagesCollectEntries(CXPLOutlineElem* entry, uint32_t first, uint32_t end, const IXPLPageLookup* pages,
                         std::vector<CXPLOutlineElem*>& into)
{
    if (entry->Children == nullptr)
        return;
    for (CXPLOutlineElem* child : *entry->Children) {
        if (child == nullptr)
            continue;
        if (PagesEntryGoesInto(child, first, end, pages))
            into.push_back(child);
        PagesCollectEntries(child, first, end, pages, into);
    }
}

// Takes the entry out of its parent's children; its own children take its
// place, in order, so that entries below it that lead elsewhere stay.
void PagesDropEntry(CXPLOutlineElem* entry)
{
    auto* parent = dynamic_cast<CXPLOutlineElem*>(entry->Owner);
    if (parent == nullptr || parent->Children == nullptr)
        return;
    std::vector<CXPLOutlineElem*>& siblings = *parent->Children;
    auto at = std::find(siblings.begin(), siblings.end(), entry);
    if (at == siblings.end())
        return;
    std::vector<CXPLOutlineElem*> lifted;
    if (entry->Children != nullptr) {
        lifted = *entry->Children;
        entry->Children->clear();
    }
    at = siblings.erase(at);
    for (CXPLOutlineElem* child : lifted) {
        child->SetOwner(parent);
        at = siblings.insert(at, child) + 1;
    }
    delete entry;
    if (CXPLEditorObject* editor = parent->GetEditor())
        editor->NotifyChanged();
}

// The stored structure of the document, loaded when the document names one
// and read to its end, so that an edit of its stories finds all of them
// and the next save writes it whole; null when the document names none or
// it cannot be loaded. Called with no lock held: reading waits for the
// structure's parse thread.
CXPLStructureRoot* PagesStoredStructure(CXPLDocument* document)
{
    if (document == nullptr || document->StructureRoot.IsEmpty())
        return nullptr;
    CXPLStructureRoot* root = document->GetStructureDoc();
    if (root != nullptr && root->GetStructureParser() != nullptr)
        root->GetStructureParser()->PrepareAll(nullptr);
    return root;
}

// The structure built from the pages, when one was built, is built again
// from the pages as they are now: its paragraphs were made page by page
// from pages that moved, went or changed. Under its own lock.
void PagesRebuildBuiltStructure(CXPLStructureRoot* built)
{
    if (built != nullptr)
        built->RebuildStructure();
}

}  // namespace

// ---- Insertion ----------------------------------------------------------------------------

int CXPLDocumentEditor::InsertPage(uint32_t position, IXEKPage* source, IXEKPage** inserted)
{
    if (inserted != nullptr)
        *inserted = nullptr;
    int rc;
    if (source == nullptr) {
        rc = InsertPages(position, nullptr, 1, 1, 0, nullptr, inserted);
    } else {
        auto* page = dynamic_cast<CXPLPage*>(static_cast<IXEKUnknown*>(source));
        auto* owner = page != nullptr ? dynamic_cast<CXPLDocument*>(page->Owner) : nullptr;
        if (owner == nullptr || page->PageNumber < 1)
            return 5;
        // The copy comes from a private opening of the page's package: the
        // page and its document stay as they are. The page is found there
        // by its part, as pages inserted or deleted since the last save
        // number the open document's pages otherwise; a page changed since,
        // or never saved, is not there as it stands.
        SourceBook book;
        rc = book.Duplicate(owner->GetFile(), owner->Index, kXPLDocEditInsertPage);
        if (rc != 0)
            return rc;
        const std::vector<CUnicodeString>& stored = book.Document->PagePaths;
        uint32_t number = 0;
        for (uint32_t n = 1; n <= book.Document->PageCount && n < stored.size() && number == 0; ++n) {
            if (!page->PartPath.IsEmpty() && stored[n] == page->PartPath)
                number = n;
        }
        if (number == 0 || page->IsModified())
            return kXPLDocEditInsertSourceNotStored;
        rc = InsertPages(position, book.Document, number, 1, 0, nullptr, inserted);
    }
    return EosSiteCode(rc, kXPLDocEditInsertPage);
}

int CXPLDocumentEditor::InsertPagesFromFile(uint32_t position, const wchar_t* path, uint32_t first, uint32_t count)
{
    if (count == 0)
        return 0;
    if (path == nullptr || path[0] == 0)
        return kXPLDocEditFileNoPath;
    SourceBook book;
    int rc = book.Open(nullptr, path, 0, 0, kXPLDocEditFileOpen, kXPLDocEditFileOpen, kXPLDocEditFileNoPath,
                       kXPLDocEditFileDoc, kXPLDocEditFileNoDoc);
    if (rc != 0)
        return rc;
    if (first < 1 || static_cast<uint64_t>(first) + count > static_cast<uint64_t>(book.Document->PageCount) + 1)
        return kXPLDocEditFileRange;
    rc = InsertPages(position, book.Document, first, count, 0, nullptr, nullptr);
    return EosSiteCode(rc, kXPLDocEditInsertFromFile);
}

int CXPLDocumentEditor::InsertPagesFromSource(uint32_t position, const __XEK_INSERTPAGES* record)
{
    if (record == nullptr || record->Source == nullptr) {
        const int32_t mode = record != nullptr ? record->AreaMode : 0;
        const int rc = InsertPages(position, nullptr, 1, 1, mode, record != nullptr ? &record->Fit : nullptr, nullptr);
        return EosSiteCode(rc, kXPLDocEditInsertFromSource);
    }
    const __XEK_DOCSOURCE& source = *record->Source;
    SourceBook book;
    int rc = book.Open(source.FileOP, source.Path, source.OpenMode, source.DocIndex, kXPLDocEditSourceOpenCallback,
                       kXPLDocEditSourceOpenPath, kXPLDocEditSourceNoPath, kXPLDocEditSourceDoc,
                       kXPLDocEditSourceNoDoc);
    if (rc != 0)
        return rc;
    const uint32_t first = source.PageNumber > 0 ? static_cast<uint32_t>(source.PageNumber) : 1;
    int64_t count = record->Count;
    if (count == 0)
        count = static_cast<int64_t>(book.Document->PageCount) + 1 - first;
    if (count <= 0)
        return 0;
    rc = InsertPages(position, book.Document, first, static_cast<uint32_t>(count), record->AreaMode, &record->Fit,
                     nullptr);
    return EosSiteCode(rc, kXPLDocEditInsertFromSource);
}

int CXPLDocumentEditor::InsertPages(uint32_t position, CXPLDocument* source, uint32_t first, uint32_t count,
                                    int32_t areaMode, const __XEK_PAGEFIT* fit, IXEKPage** inserted)
{
    if (count == 0)
        return 0;
    CXPLDocument* document = GetDocument();
    if (count > kXPLDocMaxPages || document->PageCount > kXPLDocMaxPages - count)
        return kXPLDocEditInsertTooManyPages;
    CXPLDocContext* context = document->Context;
    if (context == nullptr)
        return kXPLDocEditInsertNoContext;
    CXPLIDRemapTable* table = context->UnitIDs != nullptr ? context->UnitIDs : context->SetMaxUnitID(0);
    table->Reset();

    bool copyResources = false;
    XPL_PAGERANGEMAP pageMap{first, position, count};
    // The forms that took new names while they were copied: the copied
    // controls follow them as they move in, until the insertion ends.
    XPLFormsCopyContext formsCopy;
    struct FormsCopyScope {
        CXPLDocContext* Context;
        ~FormsCopyScope() { Context->FormsCopy = nullptr; }
    } formsCopyScope{context};
    if (source != nullptr) {
        if (source->Context == nullptr)
            return kXPLDocEditInsertSourceNoContext;
        if (source->FormSet != nullptr && m_options.CopyForms != 0) {
            auto* forms = static_cast<CXPLFormsEditor*>(GetForms()->GetEditor());
            if (forms == nullptr)
                return kXPLDocEditFormsNoEditor;
            formsCopy.Scale = PagesUnitScale(PagesUnitOf(source), PagesUnitOf(document));
            if (int rc = forms->CopyForms(source->FormSet, formsCopy); rc != 0)
                return EosSiteCode(rc, kXPLDocEditFormsCopy);
            context->FormsCopy = &formsCopy;
        }
        copyResources = count >= 2 && source->PublicResources != nullptr;
        // The copied pages' IDs first, so that links between them follow.
        for (uint32_t k = 0; k < count; ++k) {
            const int64_t id = source->Pages != nullptr ? source->Pages->GetPageID(first + k) : 0;
            if (id != 0)
                table->Add(id);
        }
    }
    if (position > document->PageCount + 1)
        return kXPLDocEditInsertPosition;

    // The source pages, read at once; a page the source does not have
    // becomes a blank page.
    std::vector<CXPLPage*> sources(count, nullptr);
    auto releaseSources = [&] {
        for (CXPLPage*& page : sources) {
            if (page != nullptr)
                source->ReleasePage(page);
            page = nullptr;
        }
    };
    if (source != nullptr) {
        for (uint32_t k = 0; k < count; ++k) {
            CXPLPage* page = first + k <= source->PageCount ? source->LoadPage(first + k) : nullptr;
            if (page == nullptr)
                continue;
            sources[k] = page;
            if (int rc = page->Load(2); rc != 0) {
                releaseSources();
                return EosSiteCode(rc, kXPLDocEditInsertSourceLoad);
            }
        }
    }

    // What every pass starts from: the pages' new IDs and, once imported,
    // those of the document-wide units.
    std::map<int64_t, int64_t> shared = table->Remapped;
    // Every pass's changes together: the copied stories refer to units of
    // all the copied pages, while each pass starts again from the shared
    // ones.
    std::map<int64_t, int64_t> copied;
    uint32_t done = 0;
    auto stop = [&](int code) {
        releaseSources();
        // Pages inserted before the failure stay, and the document part
        // must list them.
        if (done > 0) {
            NotifyChanged();
            PagesRebuildBuiltStructure(document->m_autoStructure.load());
        }
        return code;
    };
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t n = position + k;
        CXPLPage* sourcePage = sources[k];
        CXPLResourceCollection* pageResources =
            count == 1 && source != nullptr ? source->PublicResources : nullptr;
        if (context->RoadMap == nullptr)
            return stop(8);
        CUnicodeString path;
        if (int rc = context->RoadMap->MakePageName(n, path); rc != 0)
            return stop(EosSiteCode(rc, kXPLDocEditInsertPagePath));
        if (n == 0 || n > document->PageCount + 1)
            return stop(5);
        auto page = std::make_unique<CXPLPage>(document, static_cast<int32_t>(n), path);
        CXPLPageEditor* editor = PagesEditorOf(page.get());
        if (editor == nullptr)
            return stop(kXPLDocEditInsertNoPageEditor);
        editor->BeginChange();
        if (int rc = SetNewPageArea(areaMode, position, k, editor, sourcePage); rc != 0)
            return stop(rc);
        page->LoadLevel = std::max(page->LoadLevel.load(), 2);

        int64_t pageID = 0;
        if (sourcePage == nullptr) {
            if (int rc = editor->InitNewPage(); rc != 0)
                return stop(EosSiteCode(rc, kXPLDocEditInsertInitPage));
            pageID = context->NextUnitID();
        } else {
            __DK_MATRIX matrix{};
            if (int rc = ComputeFitMatrix(page.get(), sourcePage, fit, &matrix); rc != 0)
                return stop(EosSiteCode(rc, kXPLDocEditInsertFit));
            if (copyResources) {
                GetResources();
                auto* resources = dynamic_cast<CXPLResourceCollectionEditor*>(document->PublicResources->GetEditor());
                if (resources == nullptr)
                    return stop(kXPLDocEditInsertNoResourceEditor);
                if (int rc = resources->ImportResources(source->PublicResources, 0); rc != 0)
                    return stop(EosSiteCode(rc, kXPLDocEditInsertResources));
                copyResources = false;
                shared = table->Remapped;
            } else if (k > 0) {
                // Each page's own units take IDs of their own, also when two
                // source pages share a part; the pages' IDs and the
                // document-wide units keep the IDs they took once.
                table->Remapped = shared;
            }
            const int64_t segment = PagesSegmentOf(context, n);
            if (int rc = editor->ImportPage(sourcePage, matrix, false, pageResources, segment, &pageMap); rc != 0)
                return stop(EosSiteCode(rc, kXPLDocEditInsertImport));
            copied.insert(table->Remapped.begin(), table->Remapped.end());
            pageID = table->Lookup(source->Pages != nullptr ? source->Pages->GetPageID(first + k) : 0);
        }

        if (document->Pages == nullptr)
            document->Pages = new CXPLPages();
        if (document->Pages->PageSet == nullptr)
            document->Pages->EnsurePageSet();
        if (int rc = document->Pages->InsertPage(n, pageID, path); rc != 0)
            return stop(EosSiteCode(rc, kXPLDocEditInsertTree));

        // The lists: entry n is page n.
        CXPLDocument::PageSlot slot;
        slot.Page = page.release();
        slot.Flags = kXPLSlotInterface;
        if (n > document->PageCount) {
            document->PagePaths.resize(static_cast<size_t>(document->PageCount) + 1);
            document->m_slots.resize(static_cast<size_t>(document->PageCount) + 1);
            document->PagePaths.push_back(path);
            document->m_slots.push_back(slot);
        } else {
            document->PagePaths.insert(document->PagePaths.begin() + n, path);
            document->m_slots.insert(document->m_slots.begin() + n, slot);
            for (size_t later = n + 1; later < document->m_slots.size(); ++later) {
                if (CXPLPage* moved = document->m_slots[later].Page)
                    moved->PageNumber = static_cast<int32_t>(later);
            }
            for (uint32_t& recent : document->m_recent) {
                if (recent >= n)
                    ++recent;
            }
        }
        document->m_recent.insert(document->m_recent.begin(), n);
        if (count == 1 && inserted != nullptr)
            *inserted = static_cast<IXEKPage*>(document->m_slots[n].Page);
        ++document->PageCount;
        ++done;
    }
    releaseSources();

    if (m_options.UpdateOutlines != 0 && document->Outlines != nullptr) {
        if (auto* outlines = dynamic_cast<CXPLOutlinesEditor*>(document->Outlines->GetEditor())) {
            if (int rc = outlines->ShiftPageRefs(position, static_cast<int32_t>(count),
                                                 context->UnlockedPageLookup);
                rc != 0)
                return stop(EosSiteCode(rc, kXPLDocEditInsertOutlines));
        }
    }
    if (source != nullptr && m_options.UpdateStructure != 0) {
        copied.insert(table->Remapped.begin(), table->Remapped.end());
        table->Remapped = std::move(copied);
        if (int rc = ImportStructure(source, position, first, count); rc != 0)
            return stop(rc);
    }
    if (m_options.RebuildPageTree != 0 && document->Pages != nullptr) {
        if (int rc = document->Pages->RemapSections(); rc != 0)
            return stop(EosSiteCode(rc, kXPLDocEditInsertRebuild));
    }
    NotifyChanged();
    PagesRebuildBuiltStructure(document->m_autoStructure.load());
    return 0;
}

int CXPLDocumentEditor::ImportStructure(CXPLDocument* source, uint32_t position, uint32_t first, uint32_t count)
{
    // Nothing to bring without a stored structure in the other book, and
    // no stored structure is begun here for it: its stories alone would
    // stand for the whole book when it is read reflowed.
    CXPLDocument* document = GetDocument();
    if (document->StructureRoot.IsEmpty())
        return 0;
    CXPLStructureRoot* from = PagesStoredStructure(source);
    if (from == nullptr)
        return 0;
    CXPLStructureRoot* root = PagesStoredStructure(document);
    if (root == nullptr)
        return 8;
    auto* editor = dynamic_cast<CXPLStructureRootEditor*>(root->GetEditor());
    if (editor == nullptr)
        return kXPLDocEditInsertNoStructureEditor;
    // The structure's lock, as every operation that builds its paragraphs
    // takes it; the document's is taken inside, by the page lookups.
    CEosAutoRWLock hold(root->GetLock(), CEosAutoRWLock::kWrite);
    const int rc = editor->ImportPages(from, position, first, first + count);
    return EosSiteCode(rc, kXPLDocEditInsertStructure);
}

int CXPLDocumentEditor::SetNewPageArea(int32_t areaMode, uint32_t position, uint32_t inserted,
                                       CXPLPageEditor* editor, CXPLPage* sourcePage)
{
    if (editor == nullptr)
        return kXPLDocEditAreaNoEditor;
    if (areaMode == 1)
        return 0;  // the page shows the document's page area
    CXPLDocument* document = GetDocument();
    CXPLPage* reference = nullptr;
    uint32_t neighbour = 0;
    double scale = 1.0;
    if (areaMode == 2) {
        // The page beside the position, as numbered before this insertion.
        neighbour = position < 2 ? position + 1 + inserted : position - 1;
        reference = neighbour <= document->PageCount ? LoadDocumentPage(neighbour) : nullptr;
    } else if (sourcePage != nullptr) {
        reference = sourcePage;
        if (reference->LoadLevel < 1)
            reference->Load(1);
        scale = PagesUnitScale(reference->GetOwnerScale(), PagesUnitOf(document));
    }
    int rc = 0;
    if (reference != nullptr) {
        __DK_MATRIX matrix{};
        ComposeDKMatrix(matrix, scale, 0, 0, scale, 0, 0);
        rc = editor->CopyPageArea(reference, matrix);
    }
    if (areaMode == 2 && reference != nullptr)
        ReleaseDocumentPage(neighbour);
    return rc;
}

int CXPLDocumentEditor::ComputeFitMatrix(CXPLPage* target, CXPLPage* source, const __XEK_PAGEFIT* fit,
                                         __DK_MATRIX* matrix)
{
    if (target == nullptr || source == nullptr || source->LoadLevel == 0 || matrix == nullptr)
        return kXPLDocEditFitPages;
    const double s = PagesUnitScale(source->GetOwnerScale(), target->GetOwnerScale());
    __DK_BOX from{};
    __DK_BOX to{};
    if (int rc = source->GetPageArea(0, &from); rc != 0)
        return EosSiteCode(rc, kXPLDocEditFitSourceBox);
    if (int rc = target->GetPageArea(0, &to); rc != 0)
        return EosSiteCode(rc, kXPLDocEditFitTargetBox);
    const double sx0 = from.x0 * s;
    const double sy0 = from.y0 * s;
    const double sx1 = from.x1 * s;
    const double sy1 = from.y1 * s;
    const double sw = std::fabs(sx1 - sx0);
    const double sh = std::fabs(sy1 - sy0);
    const double tw = std::fabs(to.x1 - to.x0);
    const double th = std::fabs(to.y1 - to.y0);
    auto some = [](double v) { return std::fabs(v) >= 0.0001; };
    const int32_t mode = fit != nullptr ? fit->FitMode : 0;
    double kx = 1;
    double ky = 1;
    if (mode == 2) {
        if (some(sw) && some(sh) && some(tw) && some(th))
            kx = ky = sw * th <= tw * sh ? th / sh : tw / sw;
    } else if (mode == 1) {
        if (some(sw) && some(sh)) {
            kx = tw / sw;
            ky = th / sh;
        }
    }
    const double x0 = kx * sx0;
    const double y0 = ky * sy0;
    const double x1 = kx * sx1;
    const double y1 = ky * sy1;
    auto offset = [](int32_t align, double low, double high, double scaledLow, double scaledHigh) {
        if (align == 2)
            return high - scaledHigh;
        if (align == 1)
            return ((low + high) - (scaledLow + scaledHigh)) * 0.5;
        return low - scaledLow;
    };
    const double dx = offset(fit != nullptr ? fit->HorzAlign : 0, to.x0, to.x1, x0, x1);
    const double dy = offset(fit != nullptr ? fit->VertAlign : 0, to.y0, to.y1, y0, y1);
    ComposeDKMatrix(*matrix, s * kx, 0, 0, s * ky, dx, dy);
    return 0;
}

// ---- Stamping ------------------------------------------------------------------------------

int CXPLDocumentEditor::ApplyPageFromFile(uint32_t firstPage, const wchar_t* path, uint32_t sourcePage,
                                          int32_t importMode)
{
    if (path == nullptr || path[0] == 0)
        return kXPLDocEditApplyFileNoPath;
    SourceBook book;
    int rc = book.Open(nullptr, path, 0, 0, kXPLDocEditApplyFileOpen, kXPLDocEditApplyFileOpen,
                       kXPLDocEditApplyFileNoPath, kXPLDocEditApplyFileDoc, kXPLDocEditApplyFileNoDoc);
    if (rc != 0)
        return rc;
    CXPLPage* page = sourcePage >= 1 ? book.Document->LoadPage(sourcePage) : nullptr;
    rc = ApplyPageToRange(firstPage, 1, page, importMode, nullptr);
    return EosSiteCode(rc, kXPLDocEditApplyFile);
}

int CXPLDocumentEditor::ApplyPageFromSource(uint32_t firstPage, uint32_t count, const __XEK_PAGEOVERLAY* overlay)
{
    if (overlay == nullptr)
        return 5;
    SourceBook book;
    int rc = book.Open(overlay->FileOP, overlay->Path, overlay->OpenMode, overlay->DocIndex,
                       kXPLDocEditApplySourceOpenCallback, kXPLDocEditApplySourceOpenPath,
                       kXPLDocEditApplySourceNoPath, kXPLDocEditApplySourceDoc, kXPLDocEditApplySourceNoDoc);
    if (rc != 0)
        return rc;
    if (overlay->PageNumber > 0 && static_cast<uint32_t>(overlay->PageNumber) > book.Document->PageCount)
        return kXPLDocEditApplySourcePage;
    CXPLPage* page = book.Document->LoadPage(overlay->PageNumber > 0 ? static_cast<uint32_t>(overlay->PageNumber) : 1);
    rc = ApplyPageToRange(firstPage, count, page, overlay->ImportMode, &overlay->Fit);
    return EosSiteCode(rc, kXPLDocEditApplySource);
}

int CXPLDocumentEditor::ApplyPageToRange(uint32_t first, uint32_t count, CXPLPage* source, int32_t importMode,
                                         const __XEK_PAGEFIT* fit)
{
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    if (source == nullptr || context == nullptr)
        return kXPLDocEditStampNoSource;
    CXPLIDRemapTable* table = context->UnitIDs != nullptr ? context->UnitIDs : context->SetMaxUnitID(0);
    table->Reset();
    auto* sourceDocument = dynamic_cast<CXPLDocument*>(source->Owner);
    if (sourceDocument == nullptr)
        return kXPLDocEditStampSourceNoDoc;
    uint64_t end = count == 0 ? static_cast<uint64_t>(document->PageCount) + 1 : static_cast<uint64_t>(first) + count;
    end = std::min<uint64_t>(end, static_cast<uint64_t>(document->PageCount) + 1);
    if (first >= end || first == 0)
        return kXPLDocEditStampRange;
    if (sourceDocument->Context == nullptr)
        return kXPLDocEditStampSourceNoContext;

    CXPLResourceCollection* collection = sourceDocument->PublicResources;
    const bool importCollection = collection != nullptr && end - first >= 2;
    CXPLResourceCollection* pageResources = collection != nullptr && !importCollection ? collection : nullptr;
    std::map<int64_t, int64_t> shared;
    for (uint64_t t = first; t < end; ++t) {
        // Each target takes the source page read anew: an import moves what
        // it takes.
        std::unique_ptr<CXPLPage> fresh;
        CXPLPage* stamp = source;
        if (t > first) {
            fresh = std::make_unique<CXPLPage>(sourceDocument, source->PageNumber, source->PartPath);
            stamp = fresh.get();
            table->Remapped = shared;
        }
        if (int rc = stamp->Load(2); rc != 0)
            return EosSiteCode(rc, kXPLDocEditStampSourceLoad);
        CXPLPageEditor* sourceEditor = PagesEditorOf(stamp);
        if (sourceEditor == nullptr)
            return kXPLDocEditStampSourceNoEditor;
        // Links into the source's own pages mean nothing here.
        if (int rc = sourceEditor->CommitResources(1, sourceDocument->PageCount + 1); rc != 0)
            return EosSiteCode(rc, kXPLDocEditStampSourceCommit);

        CXPLPage* target = LoadDocumentPage(static_cast<uint32_t>(t));
        CXPLPageEditor* targetEditor = PagesEditorOf(target);
        if (targetEditor == nullptr) {
            if (target != nullptr)
                ReleaseDocumentPage(static_cast<uint32_t>(t));
            return kXPLDocEditStampTarget;
        }
        auto step = [&]() -> int {
            if (int rc = target->Load(2); rc != 0)
                return EosSiteCode(rc, kXPLDocEditStampTargetLoad);
            targetEditor->BeginChange();
            __DK_MATRIX matrix{};
            if (int rc = ComputeFitMatrix(target, stamp, fit, &matrix); rc != 0)
                return EosSiteCode(rc, kXPLDocEditStampFit);
            if (t == first && importCollection) {
                GetResources();
                auto* resources = dynamic_cast<CXPLResourceCollectionEditor*>(document->PublicResources->GetEditor());
                if (resources == nullptr)
                    return kXPLDocEditStampNoResourceEditor;
                if (int rc = resources->ImportResources(collection, 0); rc != 0)
                    return EosSiteCode(rc, kXPLDocEditStampResources);
            }
            if (t == first)
                shared = table->Remapped;
            const int64_t segment = PagesSegmentOf(context, static_cast<uint32_t>(t));
            if (int rc = targetEditor->ImportPage(stamp, matrix, importMode == 1, t == first ? pageResources : nullptr,
                                                  segment, nullptr);
                rc != 0)
                return EosSiteCode(rc, kXPLDocEditStampImport);
            return 0;
        };
        const int rc = step();
        ReleaseDocumentPage(static_cast<uint32_t>(t));
        if (rc != 0) {
            PagesRebuildBuiltStructure(document->m_autoStructure.load());
            return rc;
        }
    }
    NotifyChanged();
    PagesRebuildBuiltStructure(document->m_autoStructure.load());
    return 0;
}

// ---- Deletion ------------------------------------------------------------------------------

int CXPLDocumentEditor::DeletePages(uint32_t first, uint32_t count)
{
    CXPLDocument* document = GetDocument();
    if (first == 0 || count == 0 || first > document->PageCount)
        return 5;
    const uint32_t n = std::min(count, document->PageCount - first + 1);
    const uint32_t end = first + n;
    CXPLDocContext* context = document->Context;
    const IXPLPageLookup* pages = context != nullptr ? context->UnlockedPageLookup : nullptr;

    // The stored structure, loaded and read whole first. It gives up the
    // content of the deleted pages just before they go: its paragraphs know
    // their pages by ID, which only the page tree as it still is turns into
    // numbers. What it answers does not stop the deletion.
    CXPLStructureRoot* structure = m_options.UpdateStructure != 0 ? PagesStoredStructure(document) : nullptr;
    auto* structureEditor =
        structure != nullptr ? dynamic_cast<CXPLStructureRootEditor*>(structure->GetEditor()) : nullptr;
    if (structure != nullptr && structureEditor == nullptr)
        return kXPLDocEditDeleteNoStructureEditor;

    // Links first, while the pages are still numbered as before: those into
    // the deleted pages go, later ones move down.
    if (m_options.UpdateOutlines != 0 && document->Outlines != nullptr) {
        auto* outlines = dynamic_cast<CXPLOutlinesEditor*>(document->Outlines->GetEditor());
        if (outlines == nullptr)
            return kXPLDocEditDeleteNoOutlinesEditor;
        std::vector<CXPLOutlineElem*> leading;
        PagesCollectEntries(document->Outlines, first, end, pages, leading);
        if (int rc = outlines->UpdatePageRefs(first, end, pages); rc != 0)
            return EosSiteCode(rc, kXPLDocEditDeleteOutlineRefs);
        if (int rc = outlines->ShiftPageRefs(first, -static_cast<int32_t>(n), pages); rc != 0)
            return EosSiteCode(rc, kXPLDocEditDeleteOutlineShift);
        // An entry that led only into the deleted pages leads nowhere now:
        // it goes, and its sub-entries take its place. Deepest first, so
        // that every entry is still in the tree when it is dropped.
        for (auto it = leading.rbegin(); it != leading.rend(); ++it) {
            if (!PagesEntryHasOperations(*it))
                PagesDropEntry(*it);
        }
    }
    if (document->PublicResources != nullptr) {
        auto* resources = dynamic_cast<CXPLResourceCollectionEditor*>(document->PublicResources->GetEditor());
        if (resources == nullptr)
            return 8;
        if (int rc = resources->RemoveGotoPages(first, end); rc != 0)
            return EosSiteCode(rc, kXPLDocEditDeleteResourceGotos);
        if (int rc = resources->ShiftGotoPages(first, -static_cast<int32_t>(n), 1.0); rc != 0)
            return EosSiteCode(rc, kXPLDocEditDeleteResourceShift);
    }

    if (structureEditor != nullptr) {
        CEosAutoRWLock hold(structure->GetLock(), CEosAutoRWLock::kWrite);
        structureEditor->RemovePages(first, end);
    }

    for (uint32_t p = end - 1; p >= first; --p) {
        if (p >= document->m_slots.size() || document->m_slots[p].Page == nullptr) {
            if (int rc = document->LoadPageIntoSlot(p); rc != 0)
                return EosSiteCode(rc, kXPLDocEditDeleteLoad);
        }
        CXPLPage* page = document->m_slots[p].Page;
        if (PagesEditorOf(page) == nullptr)
            return kXPLDocEditDeleteNoPageEditor;
        RemovedPages.push_back(page);
        if (document->Pages != nullptr)
            document->Pages->RemovePage(p);
        document->PagePaths.erase(document->PagePaths.begin() + p);
        document->m_slots.erase(document->m_slots.begin() + p);
        --document->PageCount;
        if (p == first)
            break;
    }
    for (size_t m = first; m < document->m_slots.size(); ++m) {
        if (CXPLPage* moved = document->m_slots[m].Page)
            moved->PageNumber = static_cast<int32_t>(m);
    }
    std::vector<uint32_t>& recent = document->m_recent;
    std::erase_if(recent, [&](uint32_t r) { return r >= first && r < end; });
    for (uint32_t& r : recent) {
        if (r >= end)
            r -= n;
    }
    if (m_options.RebuildPageTree != 0 && document->Pages != nullptr) {
        if (int rc = document->Pages->RemapSections(); rc != 0)
            return EosSiteCode(rc, kXPLDocEditDeleteRebuild);
    }
    NotifyChanged();
    PagesRebuildBuiltStructure(document->m_autoStructure.load());
    return 0;
}
