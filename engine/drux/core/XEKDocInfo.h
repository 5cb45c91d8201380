// IXEKDocInfo and IXEKDocInfoEditor: the kit's faces of a document's
// information, through which a caller reads it and changes it.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"

// Texts are handed out as pointers into the information's own strings,
// null for an empty field.
class IXEKDocInfo : public IXEKUnknown {
public:
    virtual const wchar_t* GetDocID() = 0;
    // The DocID as 16 bytes: 20400102 when there is none.
    virtual int GetDocIDBytes(uint8_t bytes[16]) = 0;
    virtual const wchar_t* GetRevisionID() = 0;
    // 20400111 when there is none.
    virtual int GetRevisionIDBytes(uint8_t bytes[16]) = 0;
    virtual const wchar_t* GetTitle() = 0;
    virtual const wchar_t* GetAuthor() = 0;
    virtual const wchar_t* GetSubject() = 0;
    virtual const wchar_t* GetKeywords() = 0;
    // 1 when there is no creator information.
    virtual int GetCreatorInfo(__XEK_DOCCREATORINFO* info) = 0;
    virtual const wchar_t* GetModDate() = 0;
    // 1 when there is no modifier information.
    virtual int GetModifierInfo(__XEK_DOCMODIFIERINFO* info) = 0;
    virtual const wchar_t* GetDocType() = 0;
    // The cover image's bytes (free them with FreeCover) and its type:
    // 20400144 when there is no cover.
    virtual int GetCover(__XEK_DATABUFFER* buffer) = 0;
    virtual void FreeCover(__XEK_DATABUFFER* buffer) = 0;
    virtual int32_t GetCustomInfoCount() = 0;
    // 5 for an index not below the count.
    virtual int GetCustomInfo(int32_t index, __XEK_DOCCUSTOMINFO* info) = 0;
};

// Every setter reports the change up the owner chain and answers what the
// report answered (0 unless an owner's editor fails).
class IXEKDocInfoEditor : public IXEKUnknown {
public:
    // A new DocID, also taken as RevisionID.
    virtual int RenewDocID() = 0;
    virtual int SetTitle(const wchar_t* text) = 0;
    virtual int SetAuthor(const wchar_t* text) = 0;
    virtual int SetSubject(const wchar_t* text) = 0;
    virtual int SetKeywords(const wchar_t* text) = 0;
    virtual int SetCreatorInfo(const __XEK_DOCCREATORINFO* info) = 0;
    virtual int RemoveCreatorInfo() = 0;
    virtual int SetModDate(const wchar_t* text) = 0;
    virtual int SetModifierInfo(const __XEK_DOCMODIFIERINFO* info) = 0;
    virtual int RemoveModifierInfo() = 0;
    virtual int SetDocType(const wchar_t* text) = 0;
    // Stores the bytes as a new package part that becomes the cover.
    virtual int SetCover(const __XEK_DATABUFFER* buffer) = 0;
    virtual int RemoveCover() = 0;
    // 5 for an index not below the count.
    virtual int SetCustomInfo(int32_t index, const __XEK_DOCCUSTOMINFO* info) = 0;
    virtual int AddCustomInfo(const __XEK_DOCCUSTOMINFO* info) = 0;
    virtual int RemoveCustomInfo(int32_t index) = 0;
};
