// The editor of a package file: new packages built document by document,
// documents removed from the main entry, the package saved in place, and
// the whole package written into a new file.
//
// A save under a new path makes a package of its own (in a work folder of
// its own, removed at the end whatever the outcome) at a fresh name beside
// the new path, writes the main entry, the document information's parts and
// every part of every document into it, commits it, and only then renames
// it to the path: a failure at any step leaves the path as it was (no file,
// or the file that was there) and the package file on its old package.
#pragma once

#include "drux/core/XEKDRUXFileEditor.h"
#include "drux/core/XPLObject.h"

#include <cstdint>

class CXPLDRUXFile;
class CXPLMainEntryEditor;

// Result codes of the package file editor's call sites.
enum : int {
    kXPLFileEditPrepareContext = 20230069,
    kXPLFileEditPrepareNoContainer = 20230073,
    kXPLFileEditPrepareCreate = 20230074,
    kXPLFileEditSaveUnfinished = 20230424,
    kXPLFileEditSave = 20230426,
    kXPLFileEditInsertPrepare = 20230441,
    kXPLFileEditInsertNoContext = 20230445,
    kXPLFileEditInsertName = 20230448,
    kXPLFileEditInsertNoEntryEditor = 20230456,
    kXPLFileEditInsertBody = 20230457,
    kXPLFileEditInsertInit = 20230467,
    kXPLFileEditRemoveNoEntryEditor = 20230490,
    kXPLFileEditRemove = 20230491,
    kXPLFileEditRevisionNoEntryEditor = 20230503,
    kXPLFileEditRevision = 20230506,
    kXPLFileEditSaveAsNoMainEntry = 20230526,
    kXPLFileEditSaveAsTempFolder = 20230540,
    kXPLFileEditSaveAsContainer = 20230544,
    kXPLFileEditSaveAsNoContainer = 20230545,
    kXPLFileEditSaveAsCreate = 20230546,
    kXPLFileEditSaveAsNoEntryEditor = 20230562,
    kXPLFileEditSaveAsMainEntry = 20230563,
    kXPLFileEditSaveAsOpen = 20230586,
    kXPLFileEditSaveAsNoContext = 20230590,
    kXPLFileEditSaveAsNoEditor = 20230591,
    kXPLFileEditSaveAsDocument = 20230605,
    kXPLFileEditSaveAsCommit = 20230614,
    kXPLFileEditSaveAsPlace = 20230617,
    kXPLFileEditMainEntry = 20230628,
    kXPLFileEditMainEntryWrite = 20230629,
};

class CXPLDRUXFileEditor : public CXPLTrackingEditorObject, public IXEKDRUXFileEditor {
public:
    explicit CXPLDRUXFileEditor(CXPLDRUXFile* file);

    CXPLDRUXFile* GetFile() const;

    // 114 this face, 26 the file's IXEKDRUXFile; others as the file answers.
    void* QueryInterface(int32_t identifier) override;

    // The main entry into the package's own container when it changed:
    // 20230628 without a main entry or its editor, 20230629 for a generic
    // failure of the write.
    int SaveMainEntry();
    // The document's revision track gains {the package's next block, its
    // highest revision + 1}: 20230503 without the main entry's editor,
    // 20230506 for a bad index.
    int RecordRevision(int32_t index);
    // A new empty package (subset 16, version 259) in a file object made
    // empty, with an empty main entry: 20230069, 8, 20230073 or 20230074.
    int PreparePackage();

    // ---- IXEKDRUXFileEditor -----------------------------------------------------------
    // 5 for an empty path, 20230526 without a main entry, 50 for a protected
    // document that is not open, 53 for version 256 and a password
    // protected document; see the 2023xxxx codes above.
    int SaveAs(const wchar_t* path, int32_t version, int32_t subsetType, IXEKSaveProgress* progress) override;
    // Writes the main entry and commits the package: 20230424, and nothing
    // written, while an open document's save is unfinished (the commit
    // would take half of it into the book).
    int Save(const __XEK_SAVEOPTIONS& options) override;
    // 5 for an index above the document count.
    int InsertDoc(int32_t index, IXEKDoc** document) override;
    // 5 for an index outside the documents.
    int RemoveDoc(int32_t index) override;

private:
    CXPLMainEntryEditor* MainEntryEditor() const;
    int SaveAsCore(const wchar_t* path, const wchar_t* besidePath, const wchar_t* workFolder, int32_t version,
                   int32_t subsetType, IXEKSaveProgress* progress);
};
