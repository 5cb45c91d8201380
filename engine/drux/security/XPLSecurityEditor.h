// The editor of a security descriptor: changes the security of a document
// (passwords, segments, page ranges, components, permissions, signatures,
// removing the protection) and writes the security part.
//
// Edits never touch the descriptor that reads the document: BeginEdit makes
// a deep copy, the pending descriptor, and every later edit goes to the
// pending descriptor's own editor. Reading keeps the keys of the document's
// descriptor; saving encrypts with the pending descriptor's keys. Every edit
// needs full access (level 99) and answers 51 without changing anything
// below it.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLSecurity;
class CXPLSegment;
class CXPLSignature;
class IEosStream;

// Result codes.
enum : int {
    kXPLSecurityEditRefused = 51,
    kXPLSecurityEditSubset = 23,
    kXPLSecuritySaveNoContext = 21340083,
    kXPLSecuritySaveNoContainer = 21340091,
    kXPLSecuritySaveRemove = 21340092,
    kXPLSecuritySaveStream = 21340096,
    kXPLSecuritySaveWrite = 21340098,
    kXPLSecuritySavePart = 21340101,
    kXPLSecurityEditPermissionRights = 21340128,
    kXPLSecurityEditPermission = 21340130,
    kXPLSecurityEditAdminEnsure = 21340143,
    kXPLSecurityEditAdminNoEditor = 21340144,
    kXPLSecurityEditAdmin = 21340145,
    kXPLSecurityEditUserEnsure = 21340158,
    kXPLSecurityEditUserNoEditor = 21340159,
    kXPLSecurityEditUser = 21340160,
    kXPLSecurityEditRemoveNoSegment = 21340174,
    kXPLSecurityEditRemoveAllTable = 21340191,
    kXPLSecurityEditRemoveAllRights = 21340195,
    kXPLSecurityEditAddSegmentTable = 21340226,
    kXPLSecurityEditAddSegment = 21340228,
    kXPLSecurityEditRangeBadID = 21340241,
    kXPLSecurityEditRangeUnknownID = 21340244,
    kXPLSecurityEditRange = 21340246,
    kXPLSecurityEditComponentBadID = 21340258,
    kXPLSecurityEditComponentUnknownID = 21340261,
    kXPLSecurityEditComponent = 21340263,
    kXPLSecurityEditComponentsBadID = 21340275,
    kXPLSecurityEditComponentsUnknownID = 21340278,
    kXPLSecurityEditComponents = 21340281,
    kXPLSecurityEditEnsureLocal = 21340331,
    kXPLSecurityEditRightsLocal = 21340347,
    kXPLSecurityEditRightsNoEditor = 21340348,
    kXPLSecurityEditRightsPermissions = 21340349,
    kXPLSecurityWriteWriter = 21340426,
    kXPLSecurityWriteStart = 21340428,
    kXPLSecurityWriteNoID = 21340435,
    kXPLSecurityWriteRoot = 21340436,
    kXPLSecurityWriteDigest = 21340440,
    kXPLSecurityWriteEncrypt = 21340444,
    kXPLSecurityWriteMode = 21340447,
    kXPLSecurityWriteSegmentsStart = 21340452,
    kXPLSecurityWriteSegments = 21340453,
    kXPLSecurityWriteSegmentsEnd = 21340454,
    kXPLSecurityWriteLocalNoEditor = 21340460,
    kXPLSecurityWriteLocalStart = 21340461,
    kXPLSecurityWriteLocal = 21340462,
    kXPLSecurityWriteLocalEnd = 21340463,
    kXPLSecurityWriteSignatureNoEditor = 21340480,
    kXPLSecurityWriteSignatureStart = 21340481,
    kXPLSecurityWriteSignature = 21340482,
    kXPLSecurityWriteSignatureFile = 21340483,
    kXPLSecurityWriteSignatureEnd = 21340484,
    kXPLSecurityWriteRootEnd = 21340488,
    kXPLSecurityWriteEnd = 21340489,
};

class CXPLSecurityEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLSecurityEditor(CXPLSecurity* security);
    // Destroys the pending descriptor.
    ~CXPLSecurityEditor() override;

    // Makes the pending descriptor (a deep copy) when there is none: 51
    // below level 99, 8 when the copy cannot be made.
    int BeginEdit();
    CXPLSecurity* GetPending() const { return m_pending; }
    // Forgets the pending descriptor without destroying it.
    void ForgetPending() { m_pending = nullptr; }

    // The digest and encryption methods by algorithm type (2 "SHA-1",
    // 4 "AES-128-CTR", ...). 0, or 5 for a type without a name.
    int SetDigestMethod(int32_t type);
    int SetEncryptMethod(int32_t type);
    // New passwords; the first one makes the password security ("Standard"
    // methods), which a package of subset type 1 cannot hold (23).
    int SetAdminPassword(const wchar_t* password);
    int SetUserPassword(const wchar_t* password);
    // What the permission of the kind grants in the segment (0: the whole
    // document).
    int SetPermission(int64_t segmentID, int32_t kind, int32_t bits);
    // Removes the password security and the segments; the signatures stay.
    int RemoveProtection();
    int SetSegmentMethod(const CUnicodeString& method);
    // A new page segment of the pages (both non-zero, 5 otherwise) under
    // the next free ID.
    int AddSegment(uint32_t first, uint32_t last, int64_t* id);
    int AddPageRange(int64_t segmentID, uint32_t first, uint32_t last);
    int AddComponent(int64_t segmentID, const CUnicodeString& path);
    int AddComponents(int64_t segmentID, const std::vector<CUnicodeString>& paths);
    // Removes the segment and every constraint naming it. 5 for an ID below
    // 1, 21340174 when no segment has it; a segment that no permission
    // named is removed all the same (0).
    int RemoveSegment(int64_t segmentID);
    int RemoveAllSegments();
    // Appends a signature; the descriptor takes it. 5 for null.
    int AddSignature(CXPLSignature* signature);

    // Writes the security part when the descriptor changed, every part is
    // written or the package is saved elsewhere; removes the part when the
    // descriptor holds nothing to write.
    int SavePart(int32_t saveMode, int32_t version);
    // Writes the security part's document into the stream, and the parts
    // of changed signatures.
    int WriteXML(IEosStream* stream, int32_t saveMode, int32_t version);

    // The password security and its rights, made when missing.
    int EnsureLocalSecurity();
    int EnsureRights();

private:
    CXPLSecurity* Security() const;
    bool FullAccess() const;
    CXPLSecurity* CloneSecurity() const;
    // The segment of the ID for an edit: 51 below level 99, `badID` for an
    // ID below 1 or no segments, `unknownID` when no segment has it.
    int FindSegment(int64_t segmentID, int badID, int unknownID, CXPLSegment** segment) const;
    int Changed();

    CXPLSecurity* m_pending = nullptr;  // owned
};
