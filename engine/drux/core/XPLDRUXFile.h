// The package file: the in-memory object of one DRUX book file. It opens the
// book's package (by path or through a caller's file-operation callback),
// reads the package's main entry, and opens and closes the documents it
// lists, at most one object per document.
//
// The object owns its package, main entry, package context, the work folder
// the package keeps its work files in, and every document it opened; closing
// or releasing it destroys all of them, so a document handed out must not be
// used after its package file was closed.
//
// Opening (by path, by callback) and opening a document take the object's
// lock exclusively; the queries, closing, the test load and duplicating take
// none, and callers do not run them beside an open.
#pragma once

#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XPLObject.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDocument;
class CXPLMainEntry;
class IEosStream;

namespace druxns {
class IEosContainer;
}

// Result codes of the package file's call sites.
enum : int {
    kXPLFileNoVersion = 20,
    kXPLFileNoSubset = 21,
    kXPLFileWrongPassword = 50,
    kXPLFileContextPrepare = 20220093,
    kXPLFileMakeContainer = 20220094,
    kXPLFileSetContainer = 20220095,
    kXPLFileOpenPath = 20220117,
    kXPLFileOpenOPWritable = 20220138,
    kXPLFileOpenOPReadOnly = 20220140,
    kXPLFileNoSource = 20220152,
    kXPLFileOpenPathLatest = 20220163,
    kXPLFileOpenPathRevision = 20220165,
    kXPLFileOpenStreamLatest = 20220170,
    kXPLFileOpenStreamRevision = 20220172,
    kXPLFileProbe = 20220176,
    kXPLFileReadMainEntry = 20220183,
    kXPLFileOpenDocFailed = 20220406,
    kXPLFileOpenDocNone = 20220407,
    kXPLFileOpenDocNoMainEntry = 20220558,
    kXPLFileOpenDocBadIndex = 20220559,
    kXPLFileOpenDocNoSlot = 20220562,
    kXPLFileOpenDocLoad = 20220603,
    kXPLFileValidateNoMainEntry = 20220834,
    kXPLFileValidateBadIndex = 20220836,
    kXPLFileProbeNoContext = 20220906,
    kXPLFileProbeParse = 20220913,
    kXPLFileMainEntryParse = 20220922,
    kXPLFileTempFolder = 20220962,
    kXPLFileCreateContainer = 20220970,
};

class CXPLDRUXFile : public CXPLObject, public IXEKDRUXFile {
    // The editor builds new packages through the object's own set-up.
    friend class CXPLDRUXFileEditor;

public:
    // Copies the kit's three folders.
    CXPLDRUXFile();
    // Closes the object.
    ~CXPLDRUXFile() override;

    int32_t GetObjectKind() const override { return 8; }

    // ---- IXEKDRUXFile --------------------------------------------------------
    // 0 the object, 26 this face, 114 the editor's face (made on first
    // request); others null.
    void* QueryInterface(int32_t identifier) override;
    // The package file's editor, made on first request.
    CXPLEditorObject* GetEditor() override;
    void Release() override;
    // 5 for a null or empty path; 20220117 for a generic failure. A failed
    // open leaves the object closed.
    int OpenFile(const wchar_t* path, int32_t revisionCount) override;
    // Opens the callback for writing when it lets itself, else read-only: 5
    // for a null callback; 20220138 (writable) or 20220140 (read-only) for a
    // generic failure.
    int OpenFileOP(IXEKCBFileOP* callback, int32_t revisionCount) override;
    IXEKDRUXFile* Duplicate(int32_t revisionCount) override;
    // Destroys the documents, the package, the work folder with everything
    // in it, the main entry, the package context and the callback adapter.
    // The source path stays.
    void Close() override;
    // 1 without a main entry.
    int GetVersion(int32_t* version, int32_t* subsetType) override;
    // The package's number of saved revisions: 1 without a package.
    int GetRevisionCount(int32_t* count) override;
    // 1 without a main entry.
    int GetDocCount(int32_t* count) override;
    // The index of the document whose DocID equals the ID without regard to
    // case: 1 and index -1 when there is none, for an empty ID or without a
    // main entry.
    int FindDoc(const wchar_t* docID, int32_t* index) override;
    IXEKDocInfo* GetDocInfo(int32_t index) override;
    int ValidateDoc(int32_t index, __XEK_VALIDATIONENTRY** entries, int32_t* count,
                    const wchar_t* password) override;
    void FreeValidateResult(__XEK_VALIDATIONENTRY* entries, int32_t count) override;
    // A document whose security part cannot be read counts as protected
    // (kind 1) and never opens.
    int IsDocProtected(int32_t index) override;
    int GetDocProtectionKind(int32_t index) override;
    // A document that is open already is handed out again; when it is
    // protected the password is checked again first (50 when refused).
    int OpenDoc(IXEKDoc** document, int32_t index, const wchar_t* password) override;
    void CloseDoc(IXEKDoc* document) override;

    // ---- Inside the core -------------------------------------------------------
    // The index of the document with that DocID, -1 when none.
    int32_t FindDocIndex(const CUnicodeString& docID) const;
    // The number of documents of the main entry, 0 without one.
    int32_t GetDocumentCount() const;
    // Opens a document without the lock and without the interface's codes.
    int OpenDocument(int32_t index, const wchar_t* password, CXPLDocument** document);

    CUnicodeString SourcePath;
    IEosStream* SourceStream = nullptr;  // owned: the adapter over a caller's callback
    CUnicodeString ResourceFolder;
    CUnicodeString WorkingFolder;
    CUnicodeString ThirdFolder;
    CUnicodeString TempFolder;
    int TempFolderMark = -1;  // its in-use mark (EosCreatePrivateTempDirectory)
    druxns::IEosContainer* Container = nullptr;  // owned
    CXPLMainEntry* MainEntry = nullptr;          // owned
    CXPLDocContext* PackageContext = nullptr;    // owned
    std::vector<CXPLDocument*> Documents;        // owned; null while not open

private:
    // Opens the package from the source and reads its main entry; access
    // mode 0 writable, 1 read-only.
    int OpenCore(int32_t revisionCount, int accessMode);
    int MakeContainer();
    int ReadMainEntry();
    // A new context for one document over this package: null when it
    // cannot be made.
    CXPLDocContext* MakeDocumentContext() const;
    // Checks the password of a document whose security descriptor is
    // attached to the context: 0, or 50 when the document is protected
    // and the password refused (or its security cannot be read).
    int CheckDocumentPassword(int32_t index, CXPLDocContext* context, const wchar_t* password);

    EosRWLockHandle m_lock = nullptr;
};
