// The editor of a stored structure: its style table, its stories, the
// stories kept in step with pages imported from another book or removed,
// and the structure part written back when the document is saved.
#include "drux/text/structure/XPLStructureRoot.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureParser.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <memory>

namespace {

// A code of a call that failed: its own unless it is the generic 1.
int EditorStepCode(int rc, int code)
{
    return rc == 1 ? code : rc;
}

// A list of stories that owns them until it hands them over.
struct OwnedStories {
    OwnedStories() = default;
    OwnedStories(const OwnedStories&) = delete;
    OwnedStories& operator=(const OwnedStories&) = delete;
    ~OwnedStories()
    {
        for (CXPLStory* story : List)
            delete story;
    }
    std::vector<CXPLStory*> List;
};

}  // namespace

void* CXPLStructureRootEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDStructureDocEditor:
        return static_cast<IXEKStructureDocEditor*>(this);
    default:
        return GetRoot()->QueryInterface(identifier);
    }
}

// ---- The style table --------------------------------------------------------------------------------

CXPLStyleTable* CXPLStructureRootEditor::GetOrCreateStyleTable()
{
    CXPLStructureRoot* root = GetRoot();
    if (root->StyleTable != nullptr)
        return root->StyleTable;
    CXPLDocContext* context = root->Context;
    if (context == nullptr || context->RoadMap == nullptr)
        return nullptr;
    CUnicodeString folder(L"/");
    if (!root->PartPath.IsEmpty())
        GetFileDirectory(root->PartPath, folder);
    CUnicodeString path;
    if (context->RoadMap->MakeStyleTablePartName(folder, path) != 0)
        return nullptr;
    root->Styles = path;
    root->StyleTable = new CXPLStyleTable(root, path);
    NotifyChanged();
    return root->StyleTable;
}

int CXPLStructureRootEditor::RemoveStyleTable()
{
    CXPLStructureRoot* root = GetRoot();
    if (root->Mode == 1)
        return 1;
    if (root->StyleTable == nullptr)
        return 0;
    root->Styles.Empty();
    delete root->StyleTable;
    root->StyleTable = nullptr;
    NotifyChanged();
    return 0;
}

// ---- Stories ------------------------------------------------------------------------------------------

int CXPLStructureRootEditor::PrepareStories(int code)
{
    CXPLStructureRoot* root = GetRoot();
    if (root->Mode == 1 || root->GetStructureParser() == nullptr)
        return code;
    const int rc = root->GetStructureParser()->PrepareAll(nullptr);
    return rc != 0 ? EditorStepCode(rc, code) : 0;
}

int CXPLStructureRootEditor::InsertStory(uint32_t index, IXEKStory** story)
{
    if (story != nullptr)
        *story = nullptr;
    if (const int rc = PrepareStories(kXPLRootEditInsertStory); rc != 0)
        return rc;
    CXPLStructureRoot* root = GetRoot();
    auto* created = new CXPLStory();
    created->SetOwner(root);
    const size_t at = std::min<size_t>(index, root->Stories.size());
    root->Stories.insert(root->Stories.begin() + static_cast<std::ptrdiff_t>(at), created);
    NotifyChanged();
    if (story != nullptr)
        *story = created;
    return 0;
}

int CXPLStructureRootEditor::MoveStory(uint32_t from, uint32_t to)
{
    if (PrepareStories(1) != 0)
        return 1;
    std::vector<CXPLStory*>& stories = GetRoot()->Stories;
    if (stories.empty())
        return 1;
    if (from >= stories.size() || from == to || to >= stories.size())
        return 5;
    CXPLStory* moved = stories[from];
    stories.erase(stories.begin() + from);
    stories.insert(stories.begin() + to, moved);
    NotifyChanged();
    return 0;
}

int CXPLStructureRootEditor::RemoveStory(uint32_t index)
{
    if (PrepareStories(1) != 0)
        return 1;
    std::vector<CXPLStory*>& stories = GetRoot()->Stories;
    if (stories.empty())
        return 1;
    if (index >= stories.size())
        return 5;
    CXPLStory* removed = stories[index];
    stories.erase(stories.begin() + index);
    NotifyChanged();
    delete removed;
    Refresh();
    return 0;
}

int CXPLStructureRootEditor::Refresh()
{
    CXPLStructureRoot* root = GetRoot();
    if (root->Mode == 1 || root->GetStructureParser() == nullptr || root->Document == nullptr)
        return 0;
    return root->Refresh();
}

// ---- Pages of another book, and pages removed -----------------------------------------------------

int CXPLStructureRootEditor::ImportPages(CXPLStructureRoot* source, uint32_t insertAt, uint32_t firstSourcePage,
                                         uint32_t endSourcePage)
{
    CXPLStructureRoot* root = GetRoot();
    if (source == nullptr || source->Mode != 0 || firstSourcePage >= endSourcePage || root->Mode != 0)
        return 5;
    const uint32_t sourcePages = source->Document != nullptr ? source->Document->PageCount : 0;
    const uint32_t first = std::max<uint32_t>(firstSourcePage, 1);
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(endSourcePage, uint64_t(sourcePages) + 1));
    if (first >= end)
        return 5;
    const uint32_t pageCount = root->Document != nullptr ? root->Document->PageCount : 0;
    const uint32_t before = std::clamp<uint32_t>(insertAt, 1, pageCount + 1);
    const uint32_t after = pageCount + 1;
    if (const int rc = PrepareStories(kXPLRootEditImportPrepare); rc != 0)
        return rc;
    if (source->GetStructureParser() != nullptr) {
        if (const int rc = source->GetStructureParser()->PrepareAll(nullptr); rc != 0)
            return EditorStepCode(rc, kXPLRootEditImportPrepare);
    }

    CXPLStyleTable* sourceStyles = source->StyleTable;
    if (sourceStyles != nullptr && sourceStyles->GetStyleCount() > 0) {
        CXPLStyleTable* styles = GetOrCreateStyleTable();
        if (styles == nullptr)
            return 8;
        auto* stylesEditor = static_cast<CXPLStyleTableEditor*>(styles->GetEditor());
        if (stylesEditor == nullptr)
            return kXPLRootEditImportStylesNoEditor;
        if (const int rc = stylesEditor->CopyStylesFrom(sourceStyles); rc != 0)
            return EditorStepCode(rc, kXPLRootEditImportStyles);
    }

    if (!source->Stories.empty()) {
        CXPLDocContext* context = root->Context;
        // The new list is made aside: the old one stays whole until every
        // copy is made.
        OwnedStories built;
        const auto keep = [&](CXPLStory* copy) {
            copy->SetOwner(root);
            built.List.push_back(copy);
        };
        // The stories' pages before the insertion page, up to the first
        // story that has none.
        size_t copiedBefore = 0;
        for (CXPLStory* story : root->Stories) {
            auto* editor = static_cast<CXPLStoryEditor*>(story->GetEditor());
            if (editor == nullptr)
                return kXPLRootEditImportBeforeNoEditor;
            CXPLStory* copy = editor->CopyPageRange(context, 1, before);
            if (copy == nullptr)
                break;
            keep(copy);
            ++copiedBefore;
        }
        // The other book's stories for its pages, renumbered as the import
        // renumbered their units.
        for (CXPLStory* story : source->Stories) {
            auto* editor = static_cast<CXPLStoryEditor*>(story->GetEditor());
            if (editor == nullptr)
                return kXPLRootEditImportSourceNoEditor;
            CXPLStory* copy = editor->CopyPageRange(context, first, end);
            if (copy == nullptr)
                continue;
            keep(copy);
            auto* copyEditor = static_cast<CXPLStoryEditor*>(copy->GetEditor());
            if (copyEditor == nullptr)
                return kXPLRootEditImportRemapNoEditor;
            if (context != nullptr && context->UnitIDs != nullptr)
                copyEditor->RemapIDs(*context->UnitIDs);
        }
        // The stories' pages from the insertion page on: each story copied
        // for the pages before gives its copy for these (when it has some
        // here), and the stories from the first that was not copied follow
        // as they are. A story after the one that goes on past the
        // insertion page, but with pages before it too, is so neither
        // repeated whole after its first part, nor lost when a story
        // before it has no pages at all.
        for (size_t i = 0; i < copiedBefore; ++i) {
            auto* editor = static_cast<CXPLStoryEditor*>(root->Stories[i]->GetEditor());
            if (editor == nullptr)
                return kXPLRootEditImportAfterNoEditor;
            if (CXPLStory* copy = editor->CopyPageRange(context, before, after))
                keep(copy);
        }
        const size_t moveFrom = copiedBefore;
        std::vector<CXPLStory*> old = std::move(root->Stories);
        root->Stories = std::move(built.List);
        built.List.clear();
        for (size_t i = moveFrom; i < old.size(); ++i) {
            root->Stories.push_back(old[i]);
            old[i] = nullptr;
        }
        for (CXPLStory* story : old)
            delete story;
        Refresh();
    }
    NotifyChanged();
    return 0;
}

int CXPLStructureRootEditor::RemovePages(uint32_t firstPage, uint32_t endPage)
{
    if (PrepareStories(1) != 0)
        return 1;
    std::vector<CXPLStory*>& stories = GetRoot()->Stories;
    for (uint32_t i = 0; i < stories.size();) {
        auto* editor = static_cast<CXPLStoryEditor*>(stories[i]->GetEditor());
        if (editor == nullptr)
            break;
        if (editor->RemovePageRange(firstPage, endPage))
            RemoveStory(i);
        else
            ++i;
    }
    return stories.empty() ? 1 : 0;
}

// ---- Saving -----------------------------------------------------------------------------------------

int CXPLStructureRootEditor::Save(uint32_t saveKind, int32_t version)
{
    if (saveKind == 1)
        return kXPLRootEditSaveKind;
    if (version < 257)
        return kXPLRootEditSaveVersion;
    CXPLStructureRoot* root = GetRoot();
    CXPLDocContext* context = root->Context;
    const bool rewriteAll = context != nullptr && context->RewriteAll;
    if (Guard.Begun || Guard.Modified || rewriteAll) {
        if (root->PartPath.IsEmpty())
            return kXPLRootEditSaveNoPath;
        if (context == nullptr)
            return 5;
        // The whole part is read before it is written back; a part that
        // did not read to its end is not written over with what was read
        // of it.
        if (const int rc = root->AutoBuild(); rc != 0)
            return EditorStepCode(rc, kXPLRootEditSaveAutoBuild);
        auto* parser = dynamic_cast<CXPLStructureParser*>(root->GetStructureParser());
        if (parser != nullptr && parser->HasFailed())
            return kXPLRootEditSaveAutoBuild;
        IEosStream* made = nullptr;
        int rc = CreateEosStream(&made, kEosKindDynamicMemory, nullptr, kEosModeWrite);
        if (rc != 0 || made == nullptr)
            return rc == 0 ? kXPLRootEditSaveStream : EditorStepCode(rc, kXPLRootEditSaveStream);
        const std::unique_ptr<IEosStream, void (*)(IEosStream*)> stream(made, [](IEosStream* s) {
            ReleaseEosStream(&s);
        });
        if ((rc = WriteXML(stream.get(), saveKind, version)) != 0)
            return EditorStepCode(rc, kXPLRootEditSaveWriteXML);
        rc = context->WritePartFromStream(root->PartPath, stream.get(), context->GetSaveCryptInfo(),
                                          kXPLPartEncoding);
        if (rc != 0)
            return EditorStepCode(rc, kXPLRootEditSavePart);
    }
    if (root->StyleTable != nullptr) {
        if (auto* styles = static_cast<CXPLStyleTableEditor*>(root->StyleTable->GetEditor())) {
            if (const int rc = styles->Save(saveKind, version); rc != 0)
                return EditorStepCode(rc, kXPLRootEditSaveStyles);
        }
    }
    // The change ends once written (a save into another package keeps it
    // for the book's own save), also when the style table saved itself:
    // the part is not written again until the structure changes again.
    if (context == nullptr || !context->IsSavingToTarget())
        EndChange();
    return 0;
}

int CXPLStructureRootEditor::WriteXML(IEosStream* stream, uint32_t saveKind, int32_t version)
{
    if (stream == nullptr)
        return 5;
    CXPLStructureRoot* root = GetRoot();
    if (root->Mode == 1)
        return 0;
    IEosXMLSAXWriter* writer = CreateXMLSAXStreamWriter(stream, root->PartPath);
    if (writer == nullptr)
        return kXPLRootEditWriteNoWriter;
    const std::unique_ptr<IEosXMLSAXWriter> owned(writer);
    int rc = writer->StartDocument(nullptr);
    if (rc != 0)
        return EditorStepCode(rc, kXPLRootEditWriteStart);
    if ((rc = writer->StartElement(L"StructureRoot", nullptr)) != 0)
        return EditorStepCode(rc, kXPLRootEditWriteOpen);
    const CXPLStyleTable* styles = root->StyleTable;
    if (styles != nullptr && !styles->PieceStyles.empty() && !root->Styles.IsEmpty()) {
        CUnicodeString path = root->Styles;
        writer->MakeRelativePath(path);
        if (writer->StartElement(L"Styles", nullptr) != 0 || writer->WriteString(path) != 0 ||
            writer->EndElement(L"Styles", nullptr) != 0)
            return kXPLRootEditWriteStyles;
    }
    for (CXPLStory* story : root->Stories) {
        auto* editor = static_cast<CXPLStoryEditor*>(story->GetEditor());
        if (editor == nullptr)
            return kXPLRootEditWriteStoryNoEditor;
        if ((rc = writer->StartElement(L"Story", nullptr)) != 0)
            return EditorStepCode(rc, kXPLRootEditWriteStoryOpen);
        if ((rc = editor->Write(writer, saveKind, version)) != 0)
            return EditorStepCode(rc, kXPLRootEditWriteStory);
        if ((rc = writer->EndElement(L"Story", nullptr)) != 0)
            return EditorStepCode(rc, kXPLRootEditWriteStoryClose);
    }
    if ((rc = writer->EndElement(L"StructureRoot", nullptr)) != 0)
        return EditorStepCode(rc, kXPLRootEditWriteClose);
    if ((rc = writer->EndDocument()) != 0)
        return EditorStepCode(rc, kXPLRootEditWriteEnd);
    return 0;
}
