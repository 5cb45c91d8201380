// The security descriptor of a DRUX document: the in-memory form of its
// security part. It holds the part's path, the document's ID and the fields
// of the part's root element, tells whether the document is protected, and
// hands out the key records with which the document's parts are read and
// written.
//
// The password check, the rights and the segments of a protected document
// are read into the local security and the segment description; until those
// are loaded a descriptor knows only whether its part carries a local
// security, and then counts as protected without any key: a protected part
// can then not be decrypted, but the document is never taken for an
// unprotected one.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "security/model/XPLCryptInfo.h"

#include <cstdint>

class CXMLDOMNode;

// Result codes of the descriptor's call sites.
enum : int {
    kXPLSecurityNoDigestMethod = 3020,
    kXPLSecurityNoEncryptMethod = 3021,
    kXPLSecurityNoID = 21330495,
};

// The access levels a password check reaches.
enum : int32_t {
    kXPLAccessNone = 0,
    kXPLAccessUser = 10,
    kXPLAccessOwner = 99,
};

class CXPLSecurity : public CXPLObject {
public:
    // Over the document context, the package path of the security part and
    // the document's DocID text.
    CXPLSecurity(CXPLDocContext* context, const CUnicodeString& partPath, const CUnicodeString& docID,
                 int64_t id = 0, int32_t accessLevel = kXPLAccessNone);
    ~CXPLSecurity() override;

    int32_t GetObjectKind() const override { return 42; }

    const CUnicodeString& GetPartPath() const { return PartPath; }
    const CUnicodeString& GetDocID() const { return DocID; }

    // True when the descriptor holds a protection (a local security).
    bool IsProtected() const { return HasLocalSecurity; }
    // 1 when protected, else 0.
    int32_t GetProtectionKind() const { return HasLocalSecurity ? 1 : 0; }
    // The descriptor that the editor will write in this one's place; null
    // while there is none.
    CXPLSecurity* GetPendingSecurity() const { return PendingSecurity; }

    // The access level a password opens: full access (99) without a
    // protection. A protected descriptor knows no password yet, so every
    // password is refused (0) until the password check is read with the
    // local security. The level reached is kept.
    virtual int32_t CheckPassword(const wchar_t* password);
    // Whether an operation of the kind, with its argument, is permitted in
    // the segment: 1 for every request until the rights are read with the
    // local security.
    virtual int IsOperationAllowed(int64_t segment, int32_t kind, int64_t argument) const;

    // The key record of document-level parts; empty without a key. 0.
    int GetDocumentKey(XPLCryptInfo* record) const;
    // The key record of one page or package part; empty without a key. 0,
    // or 5 without a record.
    int GetPartKey(int32_t page, const CUnicodeString& partPath, int64_t fallbackSegmentID,
                   XPLCryptInfo* record) const;
    // The segment of a page or of a part; 0 when none.
    int64_t GetSegmentIDOfPage(int32_t page) const;
    int64_t GetSegmentIDOfPart(const CUnicodeString& partPath) const;

    // Reads what the descriptor takes from the security part's DOM (the
    // root element): 5 for a null or empty node, else 0. A part without a
    // local security leaves the owner's access level.
    int LoadLocalSecurity(const CXMLDOMNode* root);

    // End hook of the Security element: 21330495 without ID, 3020 without
    // digest method, 3021 without encrypt method, else 0.
    int CompleteLoad();

    CUnicodeString PartPath;
    CUnicodeString DocID;
    int64_t ID = 0;
    CUnicodeString DigestMethod;
    CUnicodeString EncryptMethod;
    int32_t EncryptMode = 0;
    int32_t AccessLevel = kXPLAccessNone;
    bool HasLocalSecurity = false;
    CXPLSecurity* PendingSecurity = nullptr;  // not owned: the editor's
};
