/*
 * Changes a package file's list of documents and writes its package, in place or into a new file.
 * Inserting first makes sure that a container and a main entry exist; inserting and removing then
 * keep the main entry's bodies, the file's list of open documents and the index each open document
 * carries in step. Saving in place writes the main entry into the file's own container and commits
 * it. Saving under a path fills a second container instead, pointing each document's context at it
 * while that document is written. The state worked on belongs to the package file, and these
 * methods take no lock.
 */
#include "drux/core/XPLDRUXFileEditor.h"

#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLDocumentEditor.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// The settings of a save-as package's container, as the package file's own:
// compressed tables, a work folder, no directory tree.
constexpr uint8_t kFileEditTableFlags = 3;
constexpr uint8_t kFileEditFlat = 1;
// The subset the new package of an empty file object starts with, and its
// version.
constexpr int kFileEditNewSubset = 16;
constexpr int kFileEditNewVersion = 259;

// The folder of a path, with its "/" ("./" for a bare name).
std::wstring FileEditFolderOf(const wchar_t* path)
{
    const std::wstring text = path;
    // The slash stays on the folder: "/a/b.x" has its last slash at 2 and gives "/a/", while "b.x"
    // has none and gives "./".
    const size_t slash = text.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring(L"./") : text.substr(0, slash + 1);
}

}  // namespace

CXPLDRUXFileEditor::CXPLDRUXFileEditor(CXPLDRUXFile* file) : CXPLTrackingEditorObject(file) {}

CXPLDRUXFile* CXPLDRUXFileEditor::GetFile() const
{
    // The constructor accepts nothing but a package file, so the cast from the base class's object
    // pointer holds.
    return static_cast<CXPLDRUXFile*>(Object);
}

void* CXPLDRUXFileEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDDRUXFileEditor:
        // The cast to the face comes before the conversion to void*: with several base classes
        // each face has its own address, and the caller casts the pointer straight back to the
        // face it asked for.
        return static_cast<IXEKDRUXFileEditor*>(this);
    case kXEKIIDDRUXFile:
        return static_cast<IXEKDRUXFile*>(GetFile());
    default:
        return GetFile()->QueryInterface(identifier);
    }
}

// Null without a main entry as well as when its editor is of another type, so callers test one
// pointer for both cases.
CXPLMainEntryEditor* CXPLDRUXFileEditor::MainEntryEditor() const
{
    CXPLMainEntry* entry = GetFile()->MainEntry;
    return entry != nullptr ? dynamic_cast<CXPLMainEntryEditor*>(entry->GetEditor()) : nullptr;
}

// ---- Main entry, revisions, a new package ------------------------------------------

int CXPLDRUXFileEditor::SaveMainEntry()
{
    CXPLDRUXFile* file = GetFile();
    CXPLMainEntryEditor* editor = MainEntryEditor();
    if (file->MainEntry == nullptr || editor == nullptr)
        return kXPLFileEditMainEntry;
    // The arguments false, 0, 0 are those of a save in place; SaveAsCore passes true with the new
    // version and subset.
    return EosSiteCode(editor->Save(file->Container, false, 0, 0), kXPLFileEditMainEntryWrite);
}

int CXPLDRUXFileEditor::RecordRevision(int32_t index)
{
    CXPLDRUXFile* file = GetFile();
    CXPLMainEntryEditor* editor = MainEntryEditor();
    if (editor == nullptr || file->Container == nullptr)
        return kXPLFileEditRevisionNoEntryEditor;
    // The revision is recorded under the block the next save adds: with 3 blocks in the package it
    // is 4.
    const int rc = editor->AddRevision(index, file->Container->GetBlockCount() + 1);
    // Code 8 passes through unchanged; every other failure is reported as the one site code.
    if (rc == 8)
        return 8;
    return rc != 0 ? kXPLFileEditRevision : 0;
}

int CXPLDRUXFileEditor::PreparePackage()
{
    CXPLDRUXFile* file = GetFile();
    // Both pointers are tested again after the call, so a success code alone is not taken to mean
    // that they are set.
    if (file->PackageContext == nullptr || file->Container == nullptr) {
        if (int rc = file->MakeContainer(); rc != 0)
            return EosSiteCode(rc, kXPLFileEditPrepareContext);
    }
    if (file->PackageContext == nullptr)
        return 8;
    if (file->Container == nullptr)
        return kXPLFileEditPrepareNoContainer;
    // The main entry tells whether there is a package already. An opened or prepared file skips
    // this block, so InsertDoc can call the method for each document.
    if (file->MainEntry == nullptr) {
        // A new package in the container's work folder until it is saved.
        if (int rc = file->Container->Create(nullptr, kFileEditNewSubset, kFileEditNewVersion, 0, 0); rc != 0)
            return EosSiteCode(rc, kXPLFileEditPrepareCreate);
        // SetVersion also picks the context's schema set. Its pair has to agree with the one given
        // to Create above and the one stored in the main entry below.
        file->PackageContext->SetVersion(kFileEditNewVersion, kFileEditNewSubset);
        file->MainEntry = new CXPLMainEntry();
        file->MainEntry->SetOwner(file);
        file->MainEntry->Version = DRUX_VERSION(kFileEditNewVersion);
        file->MainEntry->SubsetType = DRUX_SUBSET(kFileEditNewSubset);
        file->PackageContext->ParseLog.SetPartName(L"/__main.xml");
    }
    NotifyChanged();
    return 0;
}

// ---- Documents -----------------------------------------------------------------------

int CXPLDRUXFileEditor::InsertDoc(int32_t index, IXEKDoc** out)
{
    // Cleared first, so that each failure below leaves the caller with null.
    if (out != nullptr)
        *out = nullptr;
    if (int rc = PreparePackage(); rc != 0)
        return EosSiteCode(rc, kXPLFileEditInsertPrepare);
    CXPLDRUXFile* file = GetFile();
    if (file->PackageContext == nullptr)
        return kXPLFileEditInsertNoContext;
    if (file->PackageContext->RoadMap == nullptr)
        return 8;
    // An index equal to the count appends: with 3 documents, 0 to 3 are accepted.
    if (index < 0 || index > file->GetDocumentCount())
        return 5;
    CUnicodeString root;
    if (int rc = file->PackageContext->RoadMap->MakeDocumentName(static_cast<uint32_t>(index), root); rc != 0)
        return EosSiteCode(rc, kXPLFileEditInsertName);
    CXPLMainEntryEditor* entryEditor = MainEntryEditor();
    if (entryEditor == nullptr)
        return kXPLFileEditInsertNoEntryEditor;
    // The body enters the main entry before the document object is made, because the object is
    // constructed with the pointer GetDocBody returns for this index.
    if (int rc = entryEditor->InsertDocBody(index, root); rc != 0)
        return EosSiteCode(rc, kXPLFileEditInsertBody);

    // On any failure from here the new entry goes again.
    auto undo = [&](int code) {
        // The callers of this run before the file's document list is touched, so taking the body
        // out is enough. A package that PreparePackage has just made stays.
        entryEditor->RemoveDocBody(index);
        return code;
    };
    CXPLDocContext* context = file->MakeDocumentContext();
    if (context == nullptr)
        return undo(8);
    auto document = std::unique_ptr<CXPLDocument>(new (std::nothrow) CXPLDocument(
        context, root, index, file->MainEntry->GetDocBody(index), file));
    // When the allocation fails no constructor has run to take the context over, so it is deleted
    // here; the later failures leave it to the document.
    if (document == nullptr) {
        delete context;
        return undo(8);
    }
    auto* editor = dynamic_cast<CXPLDocumentEditor*>(document->GetEditor());
    if (editor == nullptr)
        return undo(8);
    if (int rc = editor->InitNewDocument(); rc != 0)
        return undo(EosSiteCode(rc, kXPLFileEditInsertInit));

    file->Documents.insert(file->Documents.begin() + index, document.get());
    // Open documents carry their own position. Inserting at 1 into a list of three moves the
    // documents at 1 and 2 to 2 and 3, and they are renumbered to match; null slots are documents
    // that are not open.
    for (size_t i = static_cast<size_t>(index) + 1; i < file->Documents.size(); ++i) {
        if (CXPLDocument* later = file->Documents[i])
            later->Index = static_cast<int32_t>(i);
    }
    if (out != nullptr)
        *out = document.get();
    // The file's list owns the document from here on; until this line the smart pointer would
    // still delete it.
    document.release();
    NotifyChanged();
    return 0;
}

int CXPLDRUXFileEditor::RemoveDoc(int32_t index)
{
    CXPLDRUXFile* file = GetFile();
    CXPLMainEntryEditor* entryEditor = MainEntryEditor();
    if (entryEditor == nullptr)
        return kXPLFileEditRemoveNoEntryEditor;
    if (index < 0 || index >= file->GetDocumentCount())
        return 5;
    // The open document goes before its entry, which it names.
    if (static_cast<size_t>(index) < file->Documents.size()) {
        // The slot may be null for a document that is not open, which delete accepts. It is erased
        // either way, so that list positions keep matching the main entry's.
        delete file->Documents[static_cast<size_t>(index)];
        file->Documents.erase(file->Documents.begin() + index);
        // Removing 1 from a list of four moves the documents at 2 and 3 to 1 and 2.
        for (size_t i = static_cast<size_t>(index); i < file->Documents.size(); ++i) {
            if (CXPLDocument* later = file->Documents[i])
                later->Index = static_cast<int32_t>(i);
        }
    }
    if (int rc = entryEditor->RemoveDocBody(index); rc != 0)
        return EosSiteCode(rc, kXPLFileEditRemove);
    NotifyChanged();
    return 0;
}

// ---- Saving ------------------------------------------------------------------------------

int CXPLDRUXFileEditor::Save(const __XEK_SAVEOPTIONS& options)
{
    CXPLDRUXFile* file = GetFile();
    CXPLMainEntryEditor* entryEditor = MainEntryEditor();
    if (file->MainEntry == nullptr)
        return 8;
    if (entryEditor == nullptr)
        return kXPLFileEditMainEntry;
    for (const CXPLDocument* document : file->Documents) {
        // The Editor field is read directly, so a document without an editor is passed over
        // instead of being asked for one.
        const auto* editor =
            document != nullptr ? dynamic_cast<const CXPLDocumentEditor*>(document->Editor) : nullptr;
        if (editor != nullptr && editor->HasUnfinishedSave())
            return kXPLFileEditSaveUnfinished;
    }
    // The main entry goes into the container before the commit, so that the committed package
    // lists the documents as they are now.
    if (int rc = entryEditor->Save(file->Container, false, 0, 0); rc != 0)
        return EosSiteCode(rc, kXPLFileEditMainEntryWrite);
    if (file->Container == nullptr)
        return kXPLFileEditSave;
    if (int rc = file->Container->Save(options.Incremental, options.Merge); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSave);
    // Reached only after a successful commit; the failure returns above leave the change open.
    EndChange();
    return 0;
}

int CXPLDRUXFileEditor::SaveAs(const wchar_t* path, int32_t version, int32_t subsetType,
                               IXEKSaveProgress* progress)
{
    if (path == nullptr || path[0] == 0)
        return 5;
    CXPLDRUXFile* file = GetFile();
    if (file->MainEntry == nullptr)
        return kXPLFileEditSaveAsNoMainEntry;
    const int32_t count = file->GetDocumentCount();
    // Every document is checked before a folder or file is made, so a refusal leaves nothing to
    // clean up.
    for (int32_t i = 0; i < count; ++i) {
        const bool open = static_cast<size_t>(i) < file->Documents.size() && file->Documents[i] != nullptr;
        // SaveAsCore opens closed documents with a null password, so a protected one has to be
        // open already.
        if (!open && file->IsDocProtected(i) != 0)
            return 50;
        // Tested for open documents too, since here the obstacle is the target version and not the
        // missing password.
        if (version == 256 && file->GetDocProtectionKind(i) == 1)
            return 53;
    }

    // The work folder of the new package's container, removed whatever
    // happens.
    CUnicodeString work;
    int workMark = -1;
    if (int rc = XPLGetTempFilePath(file->WorkingFolder, work, &workMark); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSaveAsTempFolder);
    // The new package's file, beside the path.
    wchar_t beside[4096] = {};
    // Made in the target's own folder, so the final rename stays within one directory. The call
    // reserves a fresh name by creating the file; its handle is not needed and is closed at once.
    FILE* made = EosCreateTempFile(4096, beside, FileEditFolderOf(path).c_str(), L".~lectra");
    int rc;
    if (made == nullptr) {
        rc = kXPLFileEditSaveAsCreate;
    } else {
        std::fclose(made);
        rc = SaveAsCore(path, beside, work.GetBuffer(), version, subsetType, progress);
        // After a success the rename has already moved the file away from this name; after a
        // failure this removes the partial package.
        EosRemoveFile(beside);
    }
    // SaveAsCore has destroyed its container by now, so nothing works in the folder any more. The
    // in-use mark is given up last and covers the folder for as long as it exists.
    EosRemoveDirTree(work.GetBuffer());
    EosReleaseInUse(workMark);
    return rc;
}

int CXPLDRUXFileEditor::SaveAsCore(const wchar_t* path, const wchar_t* besidePath, const wchar_t* workFolder,
                                   int32_t version, int32_t subsetType, IXEKSaveProgress* progress)
{
    CXPLDRUXFile* file = GetFile();
    const __XDA_SETTINGS settings = {workFolder, file->ResourceFolder.GetBuffer(), kFileEditTableFlags, 0,
                                     kFileEditFlat};
    druxns::IEosContainer* raw = nullptr;
    if (int rc = CreateXDAContainer(1, &settings, &raw); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSaveAsContainer);
    if (raw == nullptr)
        return kXPLFileEditSaveAsNoContainer;
    // From here each return destroys the new container, and the target path is not touched before
    // the rename at the end.
    std::unique_ptr<druxns::IEosContainer> target(raw);
    // Create takes the subset before the version, the reverse of the main entry's Save and of this
    // method's own parameters.
    if (int rc = target->Create(besidePath, subsetType, version, 0, 0); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSaveAsCreate);
    if (subsetType != 1) {
        // The binary schema travels with a package of binary parts; the
        // container embeds it again where it is missing.
        CUnicodeString schema;
        static const __XDA_ECSITEM kDeflated[2] = {{2, nullptr}, {255, nullptr}};
        // The entry has the name under which CXPLDocContext::MakePartReader looks for a package's
        // own schema.
        if (target->GetSchemaPath(schema) == 0 && !schema.IsEmpty())
            target->AddEntryFromFile(L"/__ECSEnv/01/Schema.bsg", schema.GetBuffer(), kDeflated, 2, false);
    }
    CXPLMainEntryEditor* entryEditor = MainEntryEditor();
    if (entryEditor == nullptr)
        return kXPLFileEditSaveAsNoEntryEditor;
    // The main entry is written first: each open document's body names the
    // security part its save writes now (a protection given or taken away
    // since the last save), as a save in place does before it writes.
    const int32_t opened = static_cast<int32_t>(file->Documents.size());
    for (int32_t i = 0; i < opened; ++i) {
        CXPLDocument* document = file->Documents[static_cast<size_t>(i)];
        auto* editor = document != nullptr ? dynamic_cast<CXPLDocumentEditor*>(document->GetEditor()) : nullptr;
        if (editor != nullptr) {
            if (int rc = editor->SyncBodySecurityPath(); rc != 0)
                return EosSiteCode(rc, kXPLFileEditSaveAsMainEntry);
        }
    }
    if (int rc = entryEditor->Save(target.get(), true, version, static_cast<uint32_t>(subsetType)); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSaveAsMainEntry);
    const int32_t count = file->GetDocumentCount();
    for (int32_t i = 0; i < count; ++i) {
        CXPLDocInfo* info = file->MainEntry->GetDocInfo(i);
        if (auto* infoEditor = info != nullptr ? dynamic_cast<CXPLDocInfoEditor*>(info->GetEditor()) : nullptr)
            infoEditor->CopyParts(file->Container, target.get());
    }

    for (int32_t i = 0; i < count; ++i) {
        if (progress != nullptr)
            progress->OnDocumentBegin(count, i);
        CXPLDocument* document =
            static_cast<size_t>(i) < file->Documents.size() ? file->Documents[static_cast<size_t>(i)] : nullptr;
        // True when this loop opens the document itself; only then does it close it again. A
        // document the caller had open is written from its object and stays open.
        const bool opened = document == nullptr;
        if (opened) {
            if (int rc = file->OpenDocument(i, nullptr, &document); rc != 0)
                return EosSiteCode(rc, kXPLFileEditSaveAsOpen);
        }
        auto close = [&] {
            if (opened)
                file->CloseDoc(document);
        };
        CXPLDocContext* context = document->Context;
        if (context == nullptr) {
            close();
            return kXPLFileEditSaveAsNoContext;
        }
        auto* editor = dynamic_cast<CXPLDocumentEditor*>(document->GetEditor());
        if (editor == nullptr) {
            close();
            return kXPLFileEditSaveAsNoEditor;
        }
        // While SaveTarget is set the context writes its parts to the new container and still
        // reads them from the old one. The new package starts empty, so unchanged parts must be
        // written as well.
        context->SaveTarget = target.get();
        context->SetRewriteAll(true);
        const int rc = editor->SaveTo(static_cast<uint32_t>(subsetType), version, false, false, false, progress);
        // Both settings are undone before the result is looked at: a document the caller had open
        // lives on and would otherwise keep a pointer to a container destroyed at the end of this
        // method.
        context->SaveTarget = nullptr;
        context->SetRewriteAll(false);
        close();
        if (rc != 0)
            return EosSiteCode(rc, kXPLFileEditSaveAsDocument);
        if (progress != nullptr)
            progress->OnDocumentEnd(count, i);
    }

    if (progress != nullptr)
        progress->OnCommitBegin();
    if (int rc = target->Save(0, 0); rc != 0)
        return EosSiteCode(rc, kXPLFileEditSaveAsCommit);
    // The container is closed and destroyed before the rename, so it no longer works on the file
    // being moved.
    target->Close();
    target.reset();
    // Complete: the new package takes the path's place in one step, with
    // the permissions of a file it replaces.
    if (!EosRenameFile(besidePath, path))
        return kXPLFileEditSaveAsPlace;
    if (progress != nullptr)
        progress->OnCommitEnd();
    return 0;
}
