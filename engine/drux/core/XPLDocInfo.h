// The information of one document of a package: its identifiers, title,
// author, subject, keywords, who created and who last changed it, its type,
// its cover image, free name/value items and its metadata part. The
// document body of the main entry owns it and writes the "DocInfo" element
// around the content that the information's editor writes.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class IEosXMLSAXWriter;

// Result codes of the information's call sites.
enum : int {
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

class CXPLDocInfo : public CXPLObject {
public:
    CXPLDocInfo() = default;
    // Destroys the creator and modifier information and the custom items.
    ~CXPLDocInfo() override;

    int32_t GetObjectKind() const override { return 13; }
    CXPLEditorObject* GetEditor() override;
    // Whether the editor renewed the DocID and has not written it yet.
    bool IsDocIDRenewed() const;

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

class CXPLDocInfoEditor : public CXPLEditorObject {
public:
    explicit CXPLDocInfoEditor(CXPLDocInfo* info) : CXPLEditorObject(info) {}

    CXPLDocInfo* GetInfo() const { return static_cast<CXPLDocInfo*>(Object); }

    // A new random DocID (32 upper-case hexadecimal digits), also taken as
    // RevisionID; reports the change. 0, or 8 when no random bytes could be
    // had.
    int RenewDocID();
    int SetTitle(const wchar_t* text);
    int SetAuthor(const wchar_t* text);
    int SetSubject(const wchar_t* text);
    int SetKeywords(const wchar_t* text);
    int SetDocType(const wchar_t* text);
    // Makes the creator (modifier) information when there is none and fills
    // its four texts (null empties a text); 20410151 (20410174) when its
    // editor is refused.
    int SetCreatorInfo(const wchar_t* creator, const wchar_t* creationDate, const wchar_t* version,
                       const wchar_t* creatorID);
    int SetModifierInfo(const wchar_t* modifier, const wchar_t* modDate, const wchar_t* version,
                        const wchar_t* modifierID);
    int AddCustomInfo(const wchar_t* name, const wchar_t* value);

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
