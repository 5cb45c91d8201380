// IXEKDRUXFile: the kit's package file, through which a DRUX book is opened
// by path or through a file-operation callback and its documents are listed,
// described, test-loaded, opened and closed. Document indexes start at 0.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"

class IXEKCBFileOP;
class IXEKDoc;
class IXEKDocInfo;

class IXEKDRUXFile : public IXEKUnknown {
public:
    // Closes the object, then destroys it.
    virtual void Release() = 0;
    // Opens the package at the path: the latest state for a revision count
    // of 0 or less, else the state after the first n saved revisions
    // (read-only).
    virtual int OpenFile(const wchar_t* path, int32_t revisionCount) = 0;
    // Opens the package through the caller's callback, which stays the
    // caller's and must outlive the open package.
    virtual int OpenFileOP(IXEKCBFileOP* callback, int32_t revisionCount) = 0;
    // A new object opened read-only on the same source at the revision
    // count, or null.
    virtual IXEKDRUXFile* Duplicate(int32_t revisionCount) = 0;
    virtual void Close() = 0;
    virtual int GetVersion(int32_t* version, int32_t* subsetType) = 0;
    virtual int GetRevisionCount(int32_t* count) = 0;
    virtual int GetDocCount(int32_t* count) = 0;
    virtual int FindDoc(const wchar_t* docID, int32_t* index) = 0;
    virtual IXEKDocInfo* GetDocInfo(int32_t index) = 0;
    // Test-loads a document and hands out its diagnostics (free them with
    // FreeValidateResult).
    virtual int ValidateDoc(int32_t index, __XEK_VALIDATIONENTRY** entries, int32_t* count,
                            const wchar_t* password) = 0;
    virtual void FreeValidateResult(__XEK_VALIDATIONENTRY* entries, int32_t count) = 0;
    virtual int IsDocProtected(int32_t index) = 0;
    // 0 none, 1 password protection.
    virtual int GetDocProtectionKind(int32_t index) = 0;
    virtual int OpenDoc(IXEKDoc** document, int32_t index, const wchar_t* password) = 0;
    virtual void CloseDoc(IXEKDoc* document) = 0;
};
