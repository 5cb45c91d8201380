// The information of one document of a package: its identifiers, title,
// author, subject, keywords, who created and who last changed it, its type,
// its cover image, free name/value items and its metadata part. The
// document body of the main entry owns it and writes the "DocInfo" element
// around the content that the information's editor writes.
//
// Callers of the kit read it through IXEKDocInfo and change it through the
// editor's IXEKDocInfoEditor (interface 123 of the information's query).
#pragma once

#include "drux/core/XEKDocInfo.h"
#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IEosXMLSAXWriter;

namespace druxns {
class IEosContainer;
}

// Result codes of the information's call sites.
enum : int {
    kXPLDocInfoNoDocID = 20400102,
    kXPLDocInfoNoRevisionID = 20400111,
    kXPLDocInfoNoCover = 20400144,
    kXPLDocInfoCoverRead = 20400148,
    kXPLCreatorWriteCreator = 20410041,
    kXPLCreatorWriteDate = 20410042,
    kXPLCreatorWriteVersion = 20410043,
    kXPLCreatorWriteID = 20410045,
    kXPLModifierWriteModifier = 20410061,
    kXPLModifierWriteDate = 20410062,
    kXPLModifierWriteVersion = 20410063,
    kXPLModifierWriteID = 20410065,
    kXPLDocInfoNoCreatorEditor = 20410151,
    kXPLDocInfoNoModifierEditor = 20410174,
    kXPLDocInfoCoverRefused = 20410188,
    kXPLDocInfoCoverNoName = 20410195,
    kXPLDocInfoCoverWrite = 20410197,
    kXPLDocInfoWriteDocID = 20410269,
    kXPLDocInfoWriteRevisionID = 20410272,
    kXPLDocInfoWriteTitle = 20410275,
    kXPLDocInfoWriteAuthor = 20410277,
    kXPLDocInfoWriteSubject = 20410279,
    kXPLDocInfoWriteKeywords = 20410281,
    kXPLDocInfoCreatorEditor = 20410285,
    kXPLDocInfoCreatorStart = 20410286,
    kXPLDocInfoCreatorContent = 20410287,
    kXPLDocInfoCreatorEnd = 20410288,
    kXPLDocInfoWriteModDate = 20410292,
    kXPLDocInfoModifierEditor = 20410296,
    kXPLDocInfoModifierStart = 20410297,
    kXPLDocInfoModifierContent = 20410298,
    kXPLDocInfoModifierEnd = 20410299,
    kXPLDocInfoWriteDocType = 20410303,
    kXPLDocInfoWriteCover = 20410308,
    kXPLDocInfoCustomStart = 20410318,
    kXPLDocInfoCustomName = 20410319,
    kXPLDocInfoCustomValue = 20410320,
    kXPLDocInfoCustomEnd = 20410321,
    kXPLDocInfoWriteMetadata = 20410328,
    kXPLDocInfoCopyCoverRead = 20410360,
    kXPLDocInfoCopyCoverWrite = 20410361,
    kXPLDocInfoCopyMetadataRead = 20410376,
    kXPLDocInfoCopyMetadataWrite = 20410377,
};

// One custom item of the document information, kept in its list by value.
struct __XPL_DOCCUSTOMINFO {
    CUnicodeString ItemName;
    CUnicodeString ItemValue;
};

class CXPLDocCreatorInfo : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 11; }
    CXPLEditorObject* GetEditor() override;

    CUnicodeString Creator;
    CUnicodeString CreationDate;
    CUnicodeString Version;
    CUnicodeString CreatorID;
};

class CXPLDocModifierInfo : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 12; }
    CXPLEditorObject* GetEditor() override;

    CUnicodeString Modifier;
    CUnicodeString ModDate;
    CUnicodeString Version;
    CUnicodeString ModifierID;
};

class CXPLDocInfo : public CXPLObject, public IXEKDocInfo {
public:
    CXPLDocInfo() = default;
    // Destroys the creator and modifier information and the custom items.
    ~CXPLDocInfo() override;

    int32_t GetObjectKind() const override { return 13; }
    CXPLEditorObject* GetEditor() override;
    // Whether the editor renewed the DocID and has not written it yet.
    bool IsDocIDRenewed() const;

    // ---- IXEKDocInfo ---------------------------------------------------------
    // 0 the information, 35 this face, 123 the editor's face (made on first
    // request when editing is granted, else null); others null.
    void* QueryInterface(int32_t identifier) override;
    const wchar_t* GetDocID() override { return DocID.GetStringOrNull(); }
    int GetDocIDBytes(uint8_t bytes[16]) override;
    const wchar_t* GetRevisionID() override { return RevisionID.GetStringOrNull(); }
    int GetRevisionIDBytes(uint8_t bytes[16]) override;
    const wchar_t* GetTitle() override { return Title.GetStringOrNull(); }
    const wchar_t* GetAuthor() override { return Author.GetStringOrNull(); }
    const wchar_t* GetSubject() override { return Subject.GetStringOrNull(); }
    const wchar_t* GetKeywords() override { return Keywords.GetStringOrNull(); }
    int GetCreatorInfo(__XEK_DOCCREATORINFO* info) override;
    const wchar_t* GetModDate() override { return ModDate.GetStringOrNull(); }
    int GetModifierInfo(__XEK_DOCMODIFIERINFO* info) override;
    const wchar_t* GetDocType() override { return DocType.GetStringOrNull(); }
    // Reads the cover part through the context with the document's key
    // record; the type name is the cover path's extension. 20400144 without
    // a cover, 20400148 for a generic read failure. The buffer is left
    // untouched on failure.
    int GetCover(__XEK_DATABUFFER* buffer) override;
    void FreeCover(__XEK_DATABUFFER* buffer) override { XEKFreeDataBuffer(buffer); }
    int32_t GetCustomInfoCount() override;
    int GetCustomInfo(int32_t index, __XEK_DOCCUSTOMINFO* info) override;

    // End hook of the DocInfo element: a missing RevisionID takes the DocID;
    // the cover and metadata paths become absolute against the package root.
    // Always 0.
    int CompleteLoad();

    CUnicodeString DocID;
    CUnicodeString RevisionID;
    CUnicodeString Title;
    CUnicodeString Author;
    CUnicodeString Subject;
    CUnicodeString Keywords;
    CXPLDocCreatorInfo* CreatorInfo = nullptr;    // owned
    CXPLDocModifierInfo* ModifierInfo = nullptr;  // owned
    CUnicodeString ModDate;
    CUnicodeString DocType;
    CUnicodeString Cover;
    std::vector<__XPL_DOCCUSTOMINFO>* CustomInfo = nullptr;  // owned
    CUnicodeString Metadata;
};

class CXPLDocCreatorInfoEditor : public CXPLEditorObject {
public:
    explicit CXPLDocCreatorInfoEditor(CXPLDocCreatorInfo* info) : CXPLEditorObject(info) {}
    // The content of "CreatorInfo": 5 for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer);
};

class CXPLDocModifierInfoEditor : public CXPLEditorObject {
public:
    explicit CXPLDocModifierInfoEditor(CXPLDocModifierInfo* info) : CXPLEditorObject(info) {}
    // The content of "ModifierInfo": 5 for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer);
};

class CXPLDocInfoEditor : public CXPLEditorObject, public IXEKDocInfoEditor {
public:
    explicit CXPLDocInfoEditor(CXPLDocInfo* info) : CXPLEditorObject(info) {}

    CXPLDocInfo* GetInfo() const { return static_cast<CXPLDocInfo*>(Object); }

    // ---- IXEKDocInfoEditor ---------------------------------------------------
    // 123 this face, 35 the information's face; others go to the
    // information's query.
    void* QueryInterface(int32_t identifier) override;
    // A new random DocID (32 upper-case hexadecimal digits), also taken as
    // RevisionID; reports the change. 0, or 8 when no random bytes could be
    // had.
    int RenewDocID() override;
    int SetTitle(const wchar_t* text) override;
    int SetAuthor(const wchar_t* text) override;
    int SetSubject(const wchar_t* text) override;
    int SetKeywords(const wchar_t* text) override;
    // 5 for a null record.
    int SetCreatorInfo(const __XEK_DOCCREATORINFO* info) override;
    int RemoveCreatorInfo() override;
    int SetModDate(const wchar_t* text) override;
    int SetModifierInfo(const __XEK_DOCMODIFIERINFO* info) override;
    int RemoveModifierInfo() override;
    int SetDocType(const wchar_t* text) override;
    // Writes the bytes as a new deflated, unencrypted part named by the road
    // map ("/DocInfo" + DocID + "Cover" + "." + type name, "(2)", "(3)", ...
    // before the extension while taken) and makes it the cover; the old
    // cover part is removed once the new one is written. 20410188 without a
    // context or without bytes, 20410195 when no name is free, 20410197 for a
    // generic write failure (the old cover then stays).
    int SetCover(const __XEK_DATABUFFER* buffer) override;
    // Removes the cover part from the package and forgets the path: 0.
    int RemoveCover() override;
    // 5 for a null record or an index not below the count.
    int SetCustomInfo(int32_t index, const __XEK_DOCCUSTOMINFO* info) override;
    // 5 for a null record.
    int AddCustomInfo(const __XEK_DOCCUSTOMINFO* info) override;
    int RemoveCustomInfo(int32_t index) override;

    // Makes the creator (modifier) information when there is none and fills
    // its four texts (null empties a text); 20410151 (20410174) when its
    // editor is refused.
    int SetCreatorInfo(const wchar_t* creator, const wchar_t* creationDate, const wchar_t* version,
                       const wchar_t* creatorID);
    int SetModifierInfo(const wchar_t* modifier, const wchar_t* modDate, const wchar_t* version,
                        const wchar_t* modifierID);
    int AddCustomInfo(const wchar_t* name, const wchar_t* value);

    // Copies the cover and metadata parts, when the source package has them,
    // into the target package under the same paths (deflated): 5 without
    // either package.
    int CopyParts(druxns::IEosContainer* source, druxns::IEosContainer* target);

    // The content of the "DocInfo" element for the version word; the subset
    // is not used. 5 for a null writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, bool keepRevision);

    bool Renewed = false;

private:
    int SetText(CUnicodeString CXPLDocInfo::*field, const wchar_t* text);
};

// 32 upper-case hexadecimal digits of 16 new random bytes; false when the
// random generator fails.
bool XPLNewDocIDText(CUnicodeString& text);
