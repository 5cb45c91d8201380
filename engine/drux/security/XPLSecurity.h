// The security descriptor of a DRUX document: the in-memory form of its
// security part. It holds the part's path, the document's ID, the fields of
// the part's root element, the encryption segments, the password security
// and the signatures, and answers what the rest of the engine asks about a
// protected document: whether it is protected, what a password opens, what
// the rights permit at the level reached, which segment holds a page or a
// part, and the key with which each part is read and written.
//
// Keys are handed out only after a password opened the document key: before
// that, and for a content-key method that opens no key ("External"), a key
// request of a protected descriptor is refused with a code that travels in
// the key record, so that no part of a protected book is read or written as
// plain bytes. Segment keys are derived once and cached under a small lock,
// and the access level is atomic, so key requests and permission queries
// may run beside each other on several threads. The document key that keys
// are made from is fixed once a password opened it.
//
// Editing (passwords, segments, permissions, signatures) goes through the
// descriptor's editor (XPLSecurityEditor.h), which works on a pending copy.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"
#include "drux/security/XPLCryptInfo.h"
#include "drux/security/XSLSecret.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CXMLDOMNode;
class CXPLLocalSecurity;
class CXPLPermissions;
class CXPLSegmentDescription;
class CXPLSegmentTable;
class CXPLSignature;
class CXSLDigester;
struct XPLPageRange;
struct XPLSegmentInfo;

// Result codes of the descriptor's call sites.
enum : int {
    kXPLSecurityNoDigestMethod = 3020,
    kXPLSecurityNoEncryptMethod = 3021,
    kXPLSecurityNoLocalElement = 21330073,
    kXPLSecurityBindingData = 21330074,
    kXPLSecurityUnknownSegment = 21330181,
    kXPLSecurityRangesBadID = 21330308,
    kXPLSecurityRangesUnknownID = 21330311,
    kXPLSecurityInfoBadID = 21330322,
    kXPLSecurityInfoUnknownID = 21330325,
    kXPLSecurityNoSignatures = 21330459,
    kXPLSecurityNoEarlierSignature = 21330476,
    kXPLSecurityNoID = 21330495,
    // A key asked for before a password opened the document key, or of a
    // content-key method that opens none.
    kXPLSecurityKeyLocked = 21330190,
    // The part's DOM holds a LocalSecurity, SegmentDescription or Segment
    // that the parser did not keep: the part is damaged.
    kXPLSecurityDroppedLocal = 21330081,
    kXPLSecurityDroppedSegments = 21330082,
};

// The access levels a password check reaches.
enum : int32_t {
    kXPLAccessNone = 0,
    kXPLAccessUser = 10,
    kXPLAccessOwner = 99,
};

constexpr int32_t kXPLSecurityObjectKind = 42;

class CXPLSecurity : public CXPLObject {
public:
    // Over the document context, the package path of the security part and
    // the document's DocID text. A descriptor made with a level (by the
    // editor) and without a path takes the road map's "Sec.xml" path.
    CXPLSecurity(CXPLDocContext* context, const CUnicodeString& partPath, const CUnicodeString& docID,
                 int64_t id = 0, int32_t accessLevel = kXPLAccessNone);
    ~CXPLSecurity() override;

    int32_t GetObjectKind() const override { return kXPLSecurityObjectKind; }
    // The editor, made when the owner chain grants editing.
    CXPLEditorObject* GetEditor() override;

    const CUnicodeString& GetPartPath() const { return PartPath; }
    const CUnicodeString& GetDocID() const { return DocID; }

    // True when the descriptor holds a password security.
    bool IsProtected() const { return LocalSecurity != nullptr; }
    // Whether the descriptor holds anything a security part is written for:
    // password security, segments or signatures. A save removes the part of
    // a descriptor that holds none of them.
    bool HoldsSecurity() const;
    // Whether both descriptors are protected under the same document key
    // (the parts written under one are read with the other).
    bool SharesDocumentKey(const CXPLSecurity& other) const;
    // 1 when protected, else 0.
    int32_t GetProtectionKind() const { return IsProtected() ? 1 : 0; }
    int32_t GetAccessLevel() const { return m_accessLevel.load(std::memory_order_acquire); }
    // Raises the level (never lowers it), in the pending descriptor too.
    void RaiseAccessLevel(int32_t level);

    // The access level the password opens: 99 without password security;
    // else 99 for the owner password, 10 for the user password, the level
    // already reached otherwise. The level only rises.
    int32_t CheckPassword(const wchar_t* password);
    // The level this password opens by itself (99, 10 or 0), raising the
    // level reached: the package file hands out a document only for a
    // password that opens it, whatever an earlier password opened.
    virtual int32_t OpenWithPassword(const wchar_t* password);
    // Whether a request of the kind (a permission kind: 1 View, 3 Print,
    // 4 Export, 5 Edit, ...) with its argument (target bits; 0 counts as
    // body content, 0x100) is permitted in the segment: always at level 99
    // or without password security; at level 10 when the rights grant the
    // kind one of the argument's bits in the segment; never below.
    virtual int IsOperationAllowed(int64_t segment, int32_t kind, int64_t argument) const;
    // What a reader may take of the content of a segment (0: content in no
    // segment): the sight of it, the check drawing makes (the View
    // permission for body content), and its text, which needs the sight and
    // the Export permission for text or body content. Both hold without
    // password security and at the owner's level.
    bool MaySee(int64_t segment) const;
    bool MayTakeText(int64_t segment) const;

    // The target bits the permission of the kind grants in the segment: 1
    // when there is no password security, rights or permission list (the
    // bits are left alone); else 0 with the bits.
    int GetPermission(int64_t segmentID, int32_t kind, int32_t* bits) const;
    CXPLPermissions* GetPermissions() const;

    // The segment IDs in table order (empty without segments). 0.
    int GetSegmentIDs(std::vector<int64_t>& ids) const;
    // The page segment of a page; 0 for page 0 or when none holds it.
    int64_t GetSegmentIDOfPage(int32_t page) const;
    // The first segment whose components name the part (in any letter
    // case); 0 when none.
    int64_t GetSegmentIDOfPart(const CUnicodeString& partPath) const;
    // The segment's ranges (borrowed): 21330308 for an ID below 1 or
    // without segments, 21330311 for an unknown ID, 21350179 without ranges.
    int GetSegmentPageRanges(int64_t id, const XPLPageRange** ranges, int32_t* count) const;
    // A new record of the segment (XPLFreeSegmentInfo frees it): 21330322,
    // 21330325, 21350190 as above.
    int GetSegmentInfo(int64_t id, XPLSegmentInfo* info) const;
    CXPLSegmentTable* GetSegmentTable() const;

    // Walks the signatures from the last towards the first: the last one
    // for after ID 0, else the one before the signature of that ID.
    // 21330459 without signatures, 21330476 past the first or for an
    // unknown ID (both outputs 0 then).
    int GetNextSignature(int64_t* id, int32_t* revision, int64_t afterID) const;
    CXPLSignature* FindSignature(int64_t id) const;
    size_t GetSignatureCount() const { return Signatures != nullptr ? Signatures->size() : 0; }

    // The digester of the digest method, made on first use; null for an
    // empty or unknown method.
    const CXSLDigester* GetDigester() const;

    // The document key's record: empty without password security; 21330190
    // (also in the record) before a password opened the key.
    int GetDocumentKey(XPLCryptInfo* record) const;
    // The key record of one page (empty path) or part: the key of the
    // segment that holds it (the fallback segment for a part no segment
    // names), else the document key. Refused as GetDocumentKey; 21330181
    // for an unknown segment; 8 when no segment key can be made.
    int GetPartKey(int32_t page, const CUnicodeString& partPath, int64_t fallbackSegmentID,
                   XPLCryptInfo* record) const;

    // Reads what the descriptor takes from the part's DOM (the root
    // element): with password security, its rights data; without, level
    // 99. A LocalSecurity, SegmentDescription or Segment in the DOM that
    // the parser dropped fails (21330081, 21330082): a damaged part never
    // reads as unprotected.
    int LoadBindingData(const CXMLDOMNode* root);
    // End hook of Security: 21330495 without ID, 3020 without digest
    // method, 3021 without encrypt method; component paths are made
    // absolute against the folder of the part.
    int OnParsed();
    // The descriptor becomes the owner of its local security and signatures.
    void AttachChildren();

    // The descriptor that the editor writes in this one's place; null
    // while there is none.
    CXPLSecurity* GetPendingSecurity() const;
    // Forgets the pending descriptor without destroying it.
    void ClearPendingSecurity();

    // Takes the local security's current document key as the key that part
    // keys are made from, and forgets every cached segment key (the editor,
    // after it made a new key for the pending descriptor).
    void RenewDocumentKey();

    CUnicodeString PartPath;
    CUnicodeString DocID;
    int64_t ID = 0;
    CUnicodeString DigestMethod;
    CUnicodeString EncryptMethod;
    int32_t EncryptMode = 0;
    CXPLSegmentDescription* SegmentDescription = nullptr;  // owned
    CXPLLocalSecurity* LocalSecurity = nullptr;            // owned
    std::vector<CXPLSignature*>* Signatures = nullptr;     // owned, with the signatures

private:
    friend class CXPLSecurityEditor;
    // Fills the record with the document key held; the key lock is held.
    int FillDocumentKeyLocked(XPLCryptInfo* record) const;

    std::atomic<int32_t> m_accessLevel{kXPLAccessNone};
    mutable std::mutex m_keyMutex;  // the document key, segment keys and digester
    CXSLSecret m_documentKey;
    mutable CXSLDigester* m_digester = nullptr;  // owned
};
