// The security side of a document: access level, password, permission and
// segment queries answered through the document's security descriptor, and
// the signatures: the parts a signature covers, the signed digest over
// them, and the check of a signature against the document as it was when
// it was signed (reopened at the signer's entry block when the document has
// changed since).
#include "drux/core/XPLDocument.h"

#include "drux/core/XEKDRUXFile.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XPLFileInfo.h"
#include "drux/text/XPLTemplatePage.h"
#include "foundation/CodePage.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "crypto/XSLCrypto.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Each failing step has its own number, either returned as is or handed to EosSiteCode together
// with the inner result. The kPrepare codes belong to PrepareCheck, the kInfo codes to
// GetSignatureInfo, and the kVerify codes are shared by VerifyDigest and VerifySignature.
enum : int {
    kPrepareNoSecurity = 20420974,
    kPrepareNoInfo = 20420975,
    kPrepareNoSignature = 20420986,
    kPrepareNoBody = 20420989,
    kPrepareNoBlock = 20420991,
    kPrepareNoPackage = 20421005,
    kPrepareDuplicate = 20421007,
    kPrepareFindDoc = 20421009,
    kPrepareOpenDoc = 20421010,
    kPrepareNoDoc = 20421011,
    kVerifyDigestName = 20420401,
    kVerifyNoDigester = 20420403,
    kVerifyDigestLength = 20420406,
    kVerifyDigest = 20420411,
    kVerifyCheck = 20420414,
    kInfoNoCertData = 20420364,
    kInfoPrepare = 20420831,
    kInfoNoSignature = 20420833,
    kInfoCopy = 20420858,
    kInfoBadCertType = 20420866,
    kVerifyPrepare = 20420922,
    kVerifyNoSignature = 20420926,
    kVerifyNoCertType = 20420933,
    kVerifyFailed = 20420934,
};

// The mask CheckPermission passes on when its caller gives 0: the low sixteen bits, all set.
constexpr int32_t kEveryTarget = 0xFFFF;

// The document a signature is checked against: this document, or the
// document opened in the package as it was at the signature's entry block.
// Destroying it closes the earlier document and its package.
struct SignatureCheck {
    const CXPLSignature* Signature = nullptr;
    const CXPLBinarySignData* Data = nullptr;
    // Both Earlier pointers stay null when the document itself is checked, so the destructor then
    // closes nothing. Document is borrowed in either case and must not be used once this object is
    // gone.
    IXEKDRUXFile* EarlierPackage = nullptr;
    IXEKDoc* EarlierDocument = nullptr;
    CXPLDocument* Document = nullptr;

    SignatureCheck() = default;
    // A copy would close the same document and release the same package a second time.
    SignatureCheck(const SignatureCheck&) = delete;
    SignatureCheck& operator=(const SignatureCheck&) = delete;
    ~SignatureCheck()
    {
        // PrepareCheck stores each pointer as soon as it has it, so this also cleans up after a
        // return halfway: a package that was duplicated but whose document failed to open is still
        // released.
        if (EarlierPackage != nullptr) {
            // The document is closed through its package, so this has to come before the package's
            // Release.
            if (EarlierDocument != nullptr)
                EarlierPackage->CloseDoc(EarlierDocument);
            EarlierPackage->Release();
        }
    }
};

// The entry block that the document's revision track pairs with the
// revision; 0 when none.
int32_t BlockOfRevision(const CXPLDocBody* body, int32_t revision)
{
    if (body == nullptr || body->RevisionTrack == nullptr)
        return 0;
    // The lookup goes from revision to block; GetCurrentRevision uses the same track in the other
    // direction.
    return body->RevisionTrack->GetSeqNumberOfRevision(revision);
}

CUnicodeString DocIDOf(const CXPLDocBody* body)
{
    // A body without document information yields an empty ID instead of an error. Callers that
    // must tell the two apart test DocInfo first, as BlockOfSignature and PrepareCheck do.
    if (body == nullptr || body->DocInfo == nullptr)
        return CUnicodeString();
    return body->DocInfo->DocID;
}

// The document's entry in its package's main entry, found by the
// document's DocID; null when the main entry lists none.
const CXPLDocBody* EntryInPackage(const CXPLDRUXFile& file, const CXPLDocBody* body)
{
    // MainEntry is used without a test here; both callers, BlockOfSignature and
    // GetHighestRevision, return 8 before they get this far when it is null.
    const int32_t index = file.MainEntry->FindDocBody(DocIDOf(body));
    return index >= 0 ? file.MainEntry->GetDocBody(index) : nullptr;
}

// The entry block that the package's main entry pairs with the document's
// revision: 20421057 without an owning package file, 20421058 without
// document information, 8 without a main entry, 20421069 when no block is
// found.
int BlockOfSignature(const CXPLDocument& document, int32_t revision, int32_t* block)
{
    *block = 0;
    const CXPLDRUXFile* file = document.GetFile();
    if (file == nullptr)
        return kXPLDocSignatureNoFile;
    if (document.Body == nullptr || document.Body->DocInfo == nullptr)
        return kXPLDocSignatureNoInfo;
    if (file->MainEntry == nullptr)
        return 8;
    *block = BlockOfRevision(EntryInPackage(*file, document.Body), revision);
    // Blocks count from 1, so the 0 that BlockOfRevision gives for a missing entry or track
    // becomes the no-block code here.
    return *block < 1 ? kXPLDocSignatureNoBlock : 0;
}

// Fills check with the signature and the document to digest. The signature is looked up in the
// given document's own descriptor, even when the content is then taken from an earlier state. On
// success Signature, Data and Document are all set; after an error check may be partly filled and
// its destructor tidies up.
int PrepareCheck(CXPLDocument* document, int64_t signatureID, const wchar_t* password, SignatureCheck& check)
{
    CXPLSecurity* security = document->Context != nullptr ? document->Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return kPrepareNoSecurity;
    if (document->Body == nullptr || document->Body->DocInfo == nullptr)
        return kPrepareNoInfo;
    const CXPLSignature* signature = security->FindSignature(signatureID);
    if (signature == nullptr || signature->GetBinaryData() == nullptr)
        return kPrepareNoSignature;
    check.Signature = signature;
    check.Data = signature->GetBinaryData();
    // This uses the document's own revision track, whereas BlockOfSignature asks the package's
    // main entry. The block is required even when the document turns out to be current and needs
    // no reopening.
    const int32_t block = BlockOfRevision(document->Body, signature->RevisionNumber);
    if (block < 1)
        return kPrepareNoBlock;
    const int32_t current = document->GetCurrentRevision();
    // Nothing was added since signing, so the document can be digested as it stands. A current
    // revision of 0 means unknown and must not match. With a signature on revision 2, a document
    // at revision 2 is used directly, while one at revision 3 is reopened at the block paired with
    // revision 2.
    if (current > 0 && current == signature->RevisionNumber) {
        check.Document = document;
        return 0;
    }
    CXPLDRUXFile* package = document->GetFile();
    if (package == nullptr)
        return kPrepareNoPackage;
    // The duplicate is opened at the signature's block and is owned by check from here on.
    check.EarlierPackage = package->Duplicate(block);
    if (check.EarlierPackage == nullptr)
        return kPrepareDuplicate;
    // The index is looked up again by DocID, because it belongs to the duplicated package and its
    // state at that block.
    int32_t index = -1;
    const CUnicodeString docID = DocIDOf(document->Body);
    int rc = check.EarlierPackage->FindDoc(docID.GetBuffer(), &index);
    if (rc != 0)
        return EosSiteCode(rc, kPrepareFindDoc);
    rc = check.EarlierPackage->OpenDoc(&check.EarlierDocument, index, password);
    if (rc != 0)
        return EosSiteCode(rc, kPrepareOpenDoc);
    // The digest needs the concrete class behind the interface. Ownership stays with
    // EarlierDocument, so Document is not released on its own.
    check.Document = check.EarlierDocument != nullptr
                         ? static_cast<CXPLDocument*>(check.EarlierDocument->QueryInterface(kXEKSelf))
                         : nullptr;
    if (check.Document == nullptr)
        return kPrepareNoDoc;
    return 0;
}

// The digest of the document to check against the signature's value,
// verified with the public key of the caller's certificate record.
int VerifyDigest(CXPLDocument* document, const CXPLBinarySignData& data, const CUnicodeString& timeStamp,
                 const __XEK_SIGNCERT& certificate)
{
    CUnicodeString name;
    if (data.GetDigestMethodName(name) != 0)
        return kVerifyDigestName;
    // The digest method is the one named in the signature's data, not one chosen by the caller.
    std::unique_ptr<CXSLDigester> digester(CreateXSLDigester(name.GetBuffer()));
    if (digester == nullptr)
        return kVerifyNoDigester;
    const int length = digester->GetLength();
    if (length <= 0)
        return kVerifyDigestLength;
    // The buffer has exactly the digester's length, which meets ComputeSignedDigest's demand that
    // the digest fit into it.
    std::vector<uint8_t> digest(static_cast<size_t>(length));
    // The time stamp is part of the digested message, so it must be the signature's own; another
    // stamp gives another digest even if every part is unchanged.
    int rc = document->ComputeSignedDigest(digester.get(), digest.data(), length, timeStamp.GetBuffer());
    if (rc != 0)
        return EosSiteCode(rc, kVerifyDigest);
    std::vector<uint8_t> key;
    XPLKeyInfo info;
    rc = XPLKeyInfoFromCertificate(certificate.Data, certificate.Length, key, &info);
    if (rc != 0)
        return rc;
    return data.Verify(info, digest.data(), length);
}

}  // namespace

// ---- Access, permissions and segments ------------------------------------------------
//
// The queries hold the document's lock shared: the document editor changes
// the descriptor they read (its pending copy first) under the lock held
// exclusively.

int CXPLDocument::GetAccessLevel()
{
    // Without a descriptor nothing restricts the document, so the answer is owner access.
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    return security != nullptr ? security->GetAccessLevel() : kXPLAccessOwner;
}

int CXPLDocument::CheckPassword(const wchar_t* password)
{
    // With no descriptor any password, null included, gives owner access.
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    return security != nullptr ? security->CheckPassword(password) : kXPLAccessOwner;
}

// On success with a non-empty list the caller owns the array, allocated with new[]. An empty list
// returns 0 with a null array and a count of 0, so callers must go by the count and not by the
// result alone.
int CXPLDocument::GetSegmentIDs(int64_t** ids, int32_t* count)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    if (ids == nullptr || count == nullptr)
        return 5;
    *ids = nullptr;
    *count = 0;
    // The IDs are gathered in a local list first, so the outputs stay null and 0 if the descriptor
    // reports an error.
    std::vector<int64_t> list;
    const int rc = security->GetSegmentIDs(list);
    if (rc != 0 || list.empty())
        return rc;
    *ids = new int64_t[list.size()];
    std::copy(list.begin(), list.end(), *ids);
    *count = static_cast<int32_t>(list.size());
    return 0;
}

int64_t CXPLDocument::GetPageSegmentID(uint32_t pageNumber)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    // Pages count from 1. In a document of 10 pages, 0 and 11 both give 0, the same answer as for
    // a document without a descriptor.
    if (security == nullptr || pageNumber == 0 || pageNumber > PageCount)
        return 0;
    return security->GetSegmentIDOfPage(static_cast<int32_t>(pageNumber));
}

int CXPLDocument::GetSegmentPageRanges(int64_t id, __XEK_PAGERANGE** ranges, int32_t* count)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    // This return comes before the outputs are touched, so a caller that passes an id of 0 or less
    // finds its variables unchanged.
    if (security == nullptr || id <= 0)
        return 1;
    if (ranges == nullptr || count == nullptr)
        return 5;
    *ranges = nullptr;
    *count = 0;
    // The descriptor's list is only read and not freed here; the caller receives a separate new[]
    // array in the public range type.
    const XPLPageRange* list = nullptr;
    int32_t listCount = 0;
    const int rc = security->GetSegmentPageRanges(id, &list, &listCount);
    if (rc != 0 || list == nullptr || listCount <= 0)
        return rc;
    *ranges = new __XEK_PAGERANGE[static_cast<size_t>(listCount)];
    for (int32_t i = 0; i < listCount; ++i)
        (*ranges)[i] = {static_cast<int32_t>(list[i].First), static_cast<int32_t>(list[i].Last)};
    *count = listCount;
    return 0;
}

int CXPLDocument::GetSegmentInfo(int64_t id, __XEK_SEGMENTINFO* info)
{
    if (info == nullptr)
        return 5;
    // The fields are set before the query because GetSegmentPageRanges can return without writing
    // its outputs. FreeSegmentInfo may therefore be called on the record after a failure too. The
    // lock is taken inside that call.
    info->ID = id;
    info->Ranges = nullptr;
    info->RangeCount = 0;
    return GetSegmentPageRanges(id, &info->Ranges, &info->RangeCount);
}

void CXPLDocument::FreeSegmentInfo(__XEK_SEGMENTINFO* info)
{
    if (info == nullptr)
        return;
    // Releases the array that GetSegmentPageRanges allocated. The record itself belongs to the
    // caller, and clearing the fields makes a second call harmless.
    delete[] info->Ranges;
    info->Ranges = nullptr;
    info->RangeCount = 0;
}

// The parameters come as kind, then target, and are passed to the descriptor the other way round;
// CheckPermission takes target first.
int CXPLDocument::GetPermission(int32_t kind, int32_t target, int32_t* value)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    // The target is the segment whose permission is asked.
    return security->GetPermission(target, kind, value);
}

int CXPLDocument::CheckPermission(int32_t target, int32_t kind, int32_t mask)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    // Granted at full access, at user access by the rights (any target for
    // mask 0), never below.
    return security->IsOperationAllowed(target, kind, mask != 0 ? mask : kEveryTarget);
}

// ---- Signatures ------------------------------------------------------------------------

int CXPLDocument::FreeCertData(int32_t type, __XEK_SIGNCERT* certificate)
{
    // Null succeeds for any type. Otherwise only type 1 is freed: type 2 gives 3 and other types
    // give 5, with the record left allocated.
    if (certificate == nullptr)
        return 0;
    if (type == 2)
        return 3;
    if (type != 1)
        return 5;
    // Matches the two allocations in GetSignatureInfo, the byte array and the record that holds
    // it.
    delete[] certificate->Data;
    delete certificate;
    return 0;
}

// The outputs are optional, but a null certificate ends in 5 even when the rest went well.
// Revision, time stamp and type are written as soon as the signature is found, so they are filled
// in even when a later step returns an error. The password is needed because an earlier state of
// the document may have to be opened.
int CXPLDocument::GetSignatureInfo(int32_t* type, __XEK_SIGNCERT** certificate, int32_t* revision,
                                   const wchar_t** timeStamp, int64_t signatureID, const wchar_t* password)
{
    if (certificate != nullptr)
        *certificate = nullptr;
    SignatureCheck check;
    int rc = PrepareCheck(this, signatureID, password, check);
    if (rc != 0)
        return EosSiteCode(rc, kInfoPrepare);
    if (check.Signature == nullptr || check.Document == nullptr)
        return kInfoNoSignature;
    const CXPLSignature& signature = *check.Signature;
    if (revision != nullptr)
        *revision = signature.RevisionNumber;
    // The caller gets a pointer taken from the signature's string and must not free it. The
    // signature belongs to this document's descriptor, not to the reopened one, so the pointer
    // does not depend on check.
    if (timeStamp != nullptr)
        *timeStamp = signature.TimeStamp.GetBuffer();
    if (type != nullptr)
        *type = signature.Type;
    if (signature.Type == 2)
        return 3;
    if (signature.Type != 1 || check.Data == nullptr)
        return 5;
    const std::vector<uint8_t>& bytes = check.Data->GetCertificate();
    if (bytes.empty())
        return kInfoNoCertData;
    const int32_t certificationType = check.Data->CertificationType;
    if (certificationType != 1 && certificationType != 2)
        return kInfoBadCertType;
    if (certificate == nullptr)
        return 5;
    // Handed over to the caller, who returns it through FreeCertData with type 1.
    auto* record = new __XEK_SIGNCERT;
    record->CertificationType = certificationType;
    record->Length = static_cast<int64_t>(bytes.size());
    record->Data = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), record->Data);
    *certificate = record;
    return 0;
}

// The type and the certificate are the caller's and are not compared here with those stored in the
// signature. Preparation runs before the type is looked at, so an unknown signature ID is reported
// ahead of an unsupported type.
int CXPLDocument::VerifySignature(int32_t type, const __XEK_SIGNCERT* certificate, int64_t signatureID,
                                  const wchar_t* password)
{
    if (certificate == nullptr)
        return 5;
    SignatureCheck check;
    int rc = PrepareCheck(this, signatureID, password, check);
    if (rc != 0)
        return EosSiteCode(rc, kVerifyPrepare);
    if (check.Signature == nullptr || check.Document == nullptr)
        return kVerifyNoSignature;
    if (type == 2)
        return 3;
    if (type != 1)
        return 5;
    if (certificate->CertificationType != 1 && certificate->CertificationType != 2)
        return kVerifyNoCertType;
    if (check.Data == nullptr)
        return kVerifyNoSignature;
    // The digest is taken over check.Document, which may be the reopened state, while the time
    // stamp and signature value come from the signature found in this document.
    return EosSiteCode(VerifyDigest(check.Document, *check.Data, check.Signature->TimeStamp, *certificate),
                       kVerifyFailed);
}

// Steps through the signatures by handing the previous ID to the descriptor. Each output may be
// null. The ID and revision are zeroed on every failure; entryBlock is written only after the
// descriptor has delivered a signature.
int CXPLDocument::GetNextSignature(int64_t previousID, int64_t* signatureID, int32_t* revision,
                                   int32_t* entryBlock)
{
    auto clear = [&] {
        if (signatureID != nullptr)
            *signatureID = 0;
        if (revision != nullptr)
            *revision = 0;
    };
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr) {
        clear();
        return kXPLDocNextSignatureNoSecurity;
    }
    int64_t foundID = 0;
    int32_t foundRevision = 0;
    int rc = security->GetNextSignature(&foundID, &foundRevision, previousID);
    if (rc != 0) {
        clear();
        return EosSiteCode(rc, kXPLDocNextSignature);
    }
    if (signatureID != nullptr)
        *signatureID = foundID;
    if (revision != nullptr)
        *revision = foundRevision;
    int32_t block = 0;
    rc = BlockOfSignature(*this, foundRevision, &block);
    if (entryBlock != nullptr)
        *entryBlock = block;
    if (rc != 0) {
        // A signature whose block can't be found is not reported: the ID and revision stored just
        // above are taken back.
        clear();
        return EosSiteCode(rc, kXPLDocNextSignatureBlock);
    }
    return 0;
}

int CXPLDocument::GetHighestRevision(int32_t* revision)
{
    if (revision == nullptr)
        return 5;
    *revision = 0;
    const CXPLDRUXFile* file = GetFile();
    if (file == nullptr)
        return kXPLDocHighestRevisionNoFile;
    if (file->MainEntry == nullptr)
        return 8;
    // The number comes from the package's main entry, not from the open document's own track. A
    // document that isn't listed, or has no track, leaves 0 and still counts as success.
    const CXPLDocBody* entry = EntryInPackage(*file, Body);
    if (entry != nullptr && entry->RevisionTrack != nullptr)
        *revision = entry->RevisionTrack->GetLastRevisionNumber();
    return 0;
}

int32_t CXPLDocument::GetCurrentRevision()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (Body == nullptr || Context == nullptr || Body->RevisionTrack == nullptr || Context->Container == nullptr)
        return 0;
    // The number of blocks serves as the sequence number of the last one: a container with 3
    // blocks yields the revision paired with sequence number 3.
    const int blocks = Context->Container->GetBlockCount();
    if (blocks <= 0)
        return 0;
    return Body->RevisionTrack->GetRevisionOfSeqNumber(blocks);
}

// Lists the parts in collection order and may name one several times; ComputeSignedDigest sorts
// them and drops repeats. It reads the page slots without locking, so the caller must hold
// m_cacheMutex. If pages is given, it should start out empty like paths, since the two run in
// parallel.
int CXPLDocument::CollectSignedParts(std::vector<CUnicodeString>& paths, std::vector<int32_t>* pages)
{
    // Each path's page: n for the part of page n, -n for a resource part
    // page n names, 0 for the document's own parts.
    struct PageMarks {
        std::vector<CUnicodeString>& Paths;
        std::vector<int32_t>* Pages;
        void Fill(int32_t page)
        {
            // Growing the list leaves earlier marks alone, so each call labels just the paths
            // added since the previous one.
            if (Pages != nullptr)
                Pages->resize(Paths.size(), page);
        }
    } marks{paths, pages};
    // The document's own part is added unconditionally; the parts below only if the document has
    // them.
    paths.push_back(PartPath);
    if (!Forms.IsEmpty())
        paths.push_back(Forms);
    if (!StructureRoot.IsEmpty())
        paths.push_back(StructureRoot);
    if (!CustomTags.IsEmpty())
        paths.push_back(CustomTags);
    if (PublicResources != nullptr)
        PublicResources->AppendPartPaths(paths);
    if (Extension != nullptr && Extension->ExtParts != nullptr) {
        for (const CXPLExtensionPart* part : *Extension->ExtParts) {
            if (part != nullptr)
                paths.push_back(part->Data.GetPath());
        }
    }
    if (CommonData != nullptr && CommonData->TemplatePages != nullptr) {
        for (const CXPLTemplatePage* page : *CommonData->TemplatePages) {
            if (page != nullptr && !page->BaseLoc.IsEmpty())
                paths.push_back(page->BaseLoc);
        }
    }
    // Both lists are indexed by page number, and the loop below would read past the slots if they
    // differed in length.
    if (PagePaths.size() != m_slots.size())
        return kXPLDocSignedPageLists;
    // Entry 0 is not a page, so page n sits at index n.
    for (size_t n = 1; n < PagePaths.size(); ++n) {
        // A page's part and the resource parts it names.
        CXPLPage* loaded = m_slots[n].Page;
        // A page that isn't loaded is read into a temporary object that lasts for this round only.
        // It is not put into the slots, so computing a digest doesn't fill the page cache.
        std::unique_ptr<CXPLPage> temporary;
        if (loaded == nullptr) {
            temporary = std::make_unique<CXPLPage>(static_cast<int32_t>(n), PagePaths[n]);
            temporary->SetOwner(this);
            const int rc = temporary->Load(1);
            if (rc != 0)
                return EosSiteCode(rc, kXPLDocSignedPages);
            loaded = temporary.get();
        }
        // In the first round this labels the document parts collected above. In later rounds both
        // lists already have equal length and nothing changes.
        marks.Fill(0);
        if (loaded->PageRes != nullptr)
            paths.insert(paths.end(), loaded->PageRes->begin(), loaded->PageRes->end());
        // Must run before the page's own part is added. With 5 document parts and a page 1 naming
        // 2 resources, the marks become five times 0, then -1, -1 and 1.
        marks.Fill(-static_cast<int32_t>(n));
        paths.push_back(loaded->PartPath);
        marks.Fill(static_cast<int32_t>(n));
    }
    // Has an effect only when the loop didn't run, as in a document without pages.
    marks.Fill(0);
    return 0;
}

// The digest buffer is scratch space: it is overwritten for each part, and its content is copied
// to the end of message.
int CXPLDocument::AppendPartDigest(const CXSLDigester* digester, const uint8_t* bytes, int64_t size,
                                   uint8_t* digest, int32_t length, std::vector<uint8_t>& message)
{
    // An empty part adds nothing to the message. This test precedes the null test because an empty
    // vector may hand over a null pointer.
    if (size == 0)
        return 0;
    if (size < 0)
        return kXPLDocDigestNegativeRead;
    // The digester takes an int length, hence the upper limit on size.
    if (digester == nullptr || bytes == nullptr || size > INT32_MAX || digester->GetLength() > length)
        return kXPLDocDigestPart;
    if (digester->Digest(bytes, static_cast<int>(size), digest, length) <= 0)
        return kXPLDocDigestPart;
    // Only the digester's own length is appended, not the whole buffer: with a 64-byte buffer and
    // a 32-byte digest, 32 bytes are added.
    message.insert(message.end(), digest, digest + digester->GetLength());
    return 0;
}

// Builds a message from the UTF-8 time stamp followed by the digest of each non-empty part in path
// order, then digests that message. A 20-byte stamp and three parts with 32-byte digests make a
// message of 20 + 96 = 116 bytes. The output buffer also holds the part digests on the way, so its
// content means nothing after an error.
int CXPLDocument::ComputeSignedDigest(const CXSLDigester* digester, uint8_t* digest, int32_t length,
                                      const wchar_t* timeStamp)
{
    if (digester == nullptr || digest == nullptr || length <= 0 || digester->GetLength() > length)
        return 5;
    IEosContainer* container = Context != nullptr ? Context->Container : nullptr;
    if (container == nullptr)
        return kXPLDocDigestNoContainer;
    std::vector<CUnicodeString> paths;
    std::vector<int32_t> pages;
    int rc;
    {
        // The mutex covers only the collecting, which reads the page slots; the parts themselves
        // are read after it is released.
        std::lock_guard<std::mutex> cache(m_cacheMutex);
        rc = CollectSignedParts(paths, &pages);
    }
    if (rc != 0)
        return EosSiteCode(rc, kXPLDocDigestCollect);
    if (paths.empty())
        return kXPLDocDigestNoParts;
    std::vector<std::pair<std::wstring, int32_t>> sorted;
    sorted.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        sorted.emplace_back(paths[i].GetBuffer(), i < pages.size() ? pages[i] : 0);
    // Ordering by path makes the digest independent of the order in which parts were collected.
    // The sort must be stable because the removal below keeps the first of equal paths: a resource
    // named by pages 2 and 5 keeps the mark -2, and one that is also a document part keeps 0.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 sorted.end());

    std::string stamp;
    if (timeStamp != nullptr) {
        char* utf8 = nullptr;
        // The stamp opens the message. A null or empty one, or one that can't be converted, leaves
        // stamp empty and ends the computation.
        const int64_t count = WideToUTF8(&utf8, timeStamp, static_cast<int64_t>(std::wcslen(timeStamp)));
        if (count > 0)
            stamp.assign(utf8, static_cast<size_t>(count));
        delete[] utf8;
    }
    if (stamp.empty())
        return kXPLDocDigestTimeStamp;
    // A protected document's parts are digested as the reader reads them,
    // decrypted with their keys.
    const CXPLSecurity* security = Context->Security;
    const bool keyed = security != nullptr && security->IsProtected();
    std::vector<uint8_t> message(stamp.begin(), stamp.end());
    std::vector<uint8_t> part;
    for (const auto& [path, page] : sorted) {
        if (path.empty())
            continue;
        int64_t size = 0;
        if (keyed) {
            const CUnicodeString name(path.c_str());
            // The mark decides how the key is found. 4 asks for page 4 by number, without a name;
            // -4 asks by part name within the segment of page 4; 0 asks by part name with segment
            // 0.
            const XPLCryptInfo crypt =
                page > 0 ? Context->GetPartCryptInfo(page, CUnicodeString(), 0)
                         : Context->GetPartCryptInfo(0, name, page < 0 ? security->GetSegmentIDOfPage(-page) : 0);
            uint8_t* bytes = nullptr;
            rc = Context->ReadPartBytes(name, crypt, &bytes, &size, true);
            if (rc != 0)
                return EosSiteCode(rc, kXPLDocDigestPartRead);
            // The bytes are copied into part so that both branches end in the same call below, and
            // the buffer from ReadPartBytes is then freed here.
            part.assign(bytes, bytes + size);
            delete[] bytes;
        } else {
            // The first call passes no buffer and only asks for the length; the second fills the
            // buffer sized from it.
            rc = container->ReadEntry(path.c_str(), nullptr, &size, 0, nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLDocDigestPartLength);
            if (size < 0)
                return kXPLDocDigestNegativeLength;
            if (size > INT32_MAX)
                return kXPLDocDigestPartRead;
            part.resize(static_cast<size_t>(size));
            if (size > 0) {
                rc = container->ReadEntry(path.c_str(), part.data(), &size, 0, nullptr);
                if (rc != 0)
                    return EosSiteCode(rc, kXPLDocDigestPartRead);
            }
        }
        // part.data() may be null when size is 0; AppendPartDigest accepts that.
        rc = AppendPartDigest(digester, part.data(), size, digest, length, message);
        if (rc != 0)
            return rc;
    }
    // The final digest replaces the last part's digest in the same buffer. The size is checked
    // first because it is narrowed to int.
    if (message.size() > INT32_MAX ||
        digester->Digest(message.data(), static_cast<int>(message.size()), digest, length) <= 0)
        return kXPLDocDigestMessage;
    return 0;
}
