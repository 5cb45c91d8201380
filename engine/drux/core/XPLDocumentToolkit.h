// The document toolkit: extension data and form data changed directly in a
// document's stored parts, without writing the document anew.
//
// Extension data goes into its data part; the stored document part is read,
// its "Extension" list edited as a tree and written back. An extension
// part's element is found in the stored part by its PartID, so that an
// edit never lands on another part's element even where the document's
// list and the stored part disagree (a part the editor added and has not
// saved yet). Form data is reached through the forms model's data access.
//
// The toolkit is made only for a document whose rights grant editing; every
// change goes into the package's pending changes and reaches the book file
// only with a commit (Save here, or the document editor's save).
//
// Locking: Save holds the document's write lock; the extension operations
// take it only while they change the document's list, and the read lock to
// look a part up; the part reads and writes run without it.
#pragma once

#include "drux/core/XEKDocToolkit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLDocContext;
class CXPLDocument;
class CXPLForm;

// Result codes of the toolkit's call sites.
enum : int {
    kXPLToolkitFormDataSave = 20440072,
    kXPLToolkitCommitUnfinishedSave = 20440084,
    kXPLToolkitCommit = 20440090,
    kXPLToolkitExtPath = 20440130,
    kXPLToolkitExtFromFile = 20440155,
    kXPLToolkitExtFromBuffer = 20440157,
    kXPLToolkitExtRead = 20440167,
    kXPLToolkitExtParse = 20440171,
    kXPLToolkitExtRoot = 20440173,
    kXPLToolkitExtElement = 20440185,
    kXPLToolkitExtPartID = 20440194,
    kXPLToolkitExtName = 20440195,
    kXPLToolkitExtVersion = 20440196,
    kXPLToolkitExtAuthor = 20440197,
    kXPLToolkitExtCompany = 20440198,
    kXPLToolkitExtData = 20440203,
    kXPLToolkitExtWrite = 20440208,
    kXPLToolkitRemoveRead = 20440245,
    kXPLToolkitRemoveParse = 20440249,
    kXPLToolkitRemoveRoot = 20440251,
    kXPLToolkitRemoveList = 20440252,
    kXPLToolkitRemoveElement = 20440253,
    kXPLToolkitRemoveChild = 20440254,
    kXPLToolkitRemoveWrite = 20440256,
    kXPLToolkitFormSubsetA = 20440278,
    kXPLToolkitFormLoad = 20440280,
    kXPLToolkitFormRead = 20440290,
    kXPLToolkitFormParse = 20440294,
    kXPLToolkitFormNodeText = 20440301,
    kXPLToolkitFormWrite = 20440303,
    kXPLToolkitFieldNoForms = 20440318,
    kXPLToolkitFieldDataPart = 20440321,
    kXPLToolkitFieldText = 20440323,
    kXPLToolkitDataNoForms = 20440335,
    kXPLToolkitDataDataPart = 20440338,
    kXPLToolkitDataValue = 20440340,
};

// What the toolkit asks of a form's data, answered by the forms model: the
// data object made on first use (and a data part named for a form that had
// none), whether it changed, and its writing and filling.
class IXPLFormDataAccess {
public:
    virtual ~IXPLFormDataAccess() = default;
    // Makes the form's data object on first use; `madePath` is set when the
    // form had no data part and one was named for it (then in its FormData).
    virtual int LoadFormData(CXPLForm* form, bool* madePath) = 0;
    virtual bool IsChanged(CXPLForm* form) = 0;
    virtual int Save(CXPLForm* form, CXPLDocContext* context, const CUnicodeString& path) = 0;
    virtual int SetNodeText(CXPLForm* form, const CUnicodeString& nodePath, const CUnicodeString& text) = 0;
    virtual int SetValue(CXPLForm* form, CXPLDocContext* context, const uint8_t* bytes, int64_t length) = 0;
};

class CXPLDocumentToolkit : public IXEKDocToolkit {
public:
    explicit CXPLDocumentToolkit(CXPLDocument* document) : m_document(document) {}

    // 175 this face, 34 the document's IXEKDoc; others as the document
    // answers.
    void* QueryInterface(int32_t identifier) override;

    int SaveDefault(uint8_t incremental) override { return Save(incremental, 0); }
    // 0 at once until a change succeeded. A protected document is always
    // rewritten, a signed one always appended. 20440084, and nothing
    // committed, while a save of the document is unfinished (its pending
    // parts would go into the book without the rest of it); the toolkit's
    // changes then stay for the next commit, the document's save among
    // them.
    int Save(uint8_t incremental, uint8_t merge) override;
    int SetExtensionData(const __XEK_EXTPARTINFO* info) override;
    // 5 when the document has no part of that PartID; its data entry stays.
    int RemoveExtensionData(const wchar_t* partID) override;
    // 20440318 without forms, 5 for a path without a form (no ":", or ":"
    // first or last).
    int SetFormFieldText(const wchar_t* formPath, const wchar_t* text) override;
    // 20440335 without forms, 5 for an index beyond them.
    int SetFormData(int32_t formIndex, const uint8_t* bytes, int64_t length) override;

    // The form's data object, and its data part named in the stored forms
    // part when it had none: 20440278 for subset 1, 5 without a form.
    int EnsureFormDataPart(CXPLForm* form);

    // Another access to form data than the forms model's own (for tests);
    // null for the model's.
    IXPLFormDataAccess* FormData = nullptr;  // not owned
    IXPLFormDataAccess* FormDataAccess() const;
    bool Changed() const { return m_changed; }

private:
    CXPLDocument* m_document;  // not owned: the document owns the toolkit
    bool m_changed = false;
};
