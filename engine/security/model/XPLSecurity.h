// The security descriptor of a DRUX document: the in-memory form of its
// security part. It holds the part's path, the document's ID and the fields
// of the part's root element, tells whether the document is protected, and
// hands out the key records with which the document's parts are read and
// written.
//
// The password check, the rights and the segments of a protected document
// are read into the local security and the segment description that the
// descriptor owns. Until the descriptor asks them, it knows only whether its
// part carries a local security, and then counts as protected without any
// key: a protected part can then not be decrypted, but the document is never
// taken for an unprotected one.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "security/model/XPLCryptInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class CXMLDOMNode;
class CXPLLocalSecurity;
class CXPLSegmentDescription;

// Result codes of the descriptor's call sites.
enum : int {
    kXPLSecurityNoDigestMethod = 3020,
    kXPLSecurityNoEncryptMethod = 3021,
    kXPLSecurityNoID = 21330495,
    kXPLSecurityNoSignatures = 21330459,
    kXPLSecurityNoEarlierSignature = 21330476,
};

// One signature of a document as the descriptor lists it, with the fields
// of its signature data that verification reads.
struct XPLSignature {
    int64_t ID = 0;
    int32_t Type = 1;            // 1 a certificate-based signature, 2 another kind
    int32_t RevisionNumber = 0;  // the document revision signed
    CUnicodeString TimeStamp;
    CUnicodeString SignatureFile;
    bool HasSignData = false;    // the signature data was read
    CUnicodeString DigestMethod; // "SHA-1", "SHA-256" or "MD5"
    int32_t SignatureMethod = 7; // 7 RSA
    std::string SignatureValue;  // Base64
    int32_t CertificationType = 0;
    std::vector<uint8_t> CertificationData;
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

    // The permission of a kind on a target at the access level reached:
    // 1 when the descriptor has no password protection (everything is
    // permitted); otherwise 0 with the value. Until the rights are read with
    // the local security a protected descriptor permits nothing (value 0).
    virtual int GetPermission(int32_t kind, int32_t target, int32_t* value) const;
    // The content segments: none until the segment description is read.
    // GetSegmentIDs is 0 with an empty list; the range query answers 1 for
    // an unknown segment.
    virtual int GetSegmentIDs(std::vector<int64_t>& ids) const;
    virtual int GetSegmentPageRanges(int64_t id, std::vector<std::pair<int32_t, int32_t>>& ranges) const;
    // The signatures in the order the part lists them: none until the
    // signature parts are read.
    virtual const std::vector<XPLSignature>& GetSignatures() const { return Signatures; }
    // The signature with that ID; null when none.
    const XPLSignature* FindSignature(int64_t id) const;
    // Walks the signatures from the last towards the first: the last with
    // no previous ID (0), else the one before the previous. 21330459 without
    // signatures, 21330476 past the first or for an unknown previous ID.
    int GetNextSignature(int64_t previousID, const XPLSignature** signature) const;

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
    // root element): 5 for a null or empty node. The part is protected when
    // it holds a LocalSecurity element, even one the parser refused; the
    // local security read takes its rights data from that element (its
    // code is answered when it fails). A part without a local security
    // leaves the owner's access level. Else 0.
    int LoadLocalSecurity(const CXMLDOMNode* root);

    // End hook of the Security element: 21330495 without ID, 3020 without
    // digest method, 3021 without encrypt method; the segments' component
    // paths are made absolute against the folder of the part. Else 0.
    int OnParsed();

    CUnicodeString PartPath;
    CUnicodeString DocID;
    int64_t ID = 0;
    CUnicodeString DigestMethod;
    CUnicodeString EncryptMethod;
    int32_t EncryptMode = 0;
    int32_t AccessLevel = kXPLAccessNone;
    bool HasLocalSecurity = false;
    CXPLSecurity* PendingSecurity = nullptr;  // not owned: the editor's
    CXPLSegmentDescription* SegmentDescription = nullptr;  // owned
    CXPLLocalSecurity* LocalSecurity = nullptr;            // owned
    std::vector<XPLSignature> Signatures;
};
