/*
 * Answers questions about access, segments and keys from a document's security descriptor. A
 * password enters through OpenWithPassword, which asks the local security, takes its content key
 * as the document key and raises the access level; the permission queries then compare that level
 * and the rights with what is wanted. GetPartKey turns a page or part into a segment ID and hands
 * out that segment's key, derived from the document key on first request, or the document key
 * itself. The document key, the cached segment keys and the digester share m_keyMutex, while the
 * level is atomic. LoadBindingData and OnParsed check a parsed part before it counts as usable.
 */
#include "drux/security/XPLSecurity.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLRoadMap.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLDOM.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurityEditor.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"
#include "drux/security/XSLSegKeyCalculator.h"

#include <memory>

#include <openssl/crypto.h>

namespace {

constexpr int64_t kSecurityBodyContent = 0x100;

// The number of child elements of the node with the name.
int SecurityCountChildren(const CXMLDOMNode& node, const wchar_t* name)
{
    int count = 0;
    CXMLDOMNode child;
    if (node.GetFirstChildElement(&child) != 0)
        return 0;
    const CUnicodeString wanted(name);
    // The walk ends both when the sibling call fails and when it succeeds with an invalid node.
    // Only direct children are counted, so an element of the same name deeper down does not change
    // the result.
    for (;;) {
        CUnicodeString childName;
        if (child.GetName(childName) == 0 && childName == wanted)
            ++count;
        CXMLDOMNode next;
        if (child.GetNextSiblingElement(&next) != 0 || !next.IsValid())
            break;
        child = next;
    }
    return count;
}

}  // namespace

CXPLSecurity::CXPLSecurity(CXPLDocContext* context, const CUnicodeString& partPath, const CUnicodeString& docID,
                           int64_t id, int32_t accessLevel)
    : PartPath(partPath), DocID(docID), ID(id), m_accessLevel(accessLevel)
{
    Context = context;
    // Only a descriptor made with a level asks the road map for a path. The editor's clone passes
    // kXPLAccessNone, so it keeps the path of its source even when that path is empty.
    if (accessLevel != kXPLAccessNone && PartPath.IsEmpty() && context != nullptr && context->RoadMap != nullptr)
        context->RoadMap->MakeSecurityPartName(PartPath);
}

CXPLSecurity::~CXPLSecurity()
{
    delete SegmentDescription;
    delete LocalSecurity;
    if (Signatures != nullptr) {
        for (CXPLSignature* signature : *Signatures)
            delete signature;
        delete Signatures;
    }
    // The digester goes last because EnsureLocalSecurity passes its pointer to the local security
    // it makes, so it has to outlive that object.
    delete m_digester;
}

CXPLEditorObject* CXPLSecurity::GetEditor()
{
    return EnsureEditor<CXPLSecurityEditor>(this);
}

void CXPLSecurity::RaiseAccessLevel(int32_t level)
{
    // A failed exchange reloads current, so the loop compares again with what another thread
    // stored. With level 10 wanted and 99 stored in between, 99 < 10 ends the loop and 99 stays.
    int32_t current = m_accessLevel.load(std::memory_order_acquire);
    while (current < level && !m_accessLevel.compare_exchange_weak(current, level, std::memory_order_acq_rel)) {
    }
    // The pending copy took its level when it was cloned, so a later rise has to be passed on to
    // it. The recursion ends at a descriptor that has no pending one.
    if (CXPLSecurity* pending = GetPendingSecurity())
        pending->RaiseAccessLevel(level);
}

int32_t CXPLSecurity::CheckPassword(const wchar_t* password)
{
    const int32_t level = OpenWithPassword(password);
    // Read after the attempt, so an earlier success still counts: at level 99 a user password
    // gives level 10 here but 99 is returned, and a wrong password at level 10 returns 10.
    const int32_t reached = GetAccessLevel();
    return reached > level ? reached : level;
}

int32_t CXPLSecurity::OpenWithPassword(const wchar_t* password)
{
    // Without password security any password, null included, gives the owner's level. The stored
    // level is not touched on this path.
    if (LocalSecurity == nullptr)
        return kXPLAccessOwner;
    int32_t level;
    {
        // The lock covers both the check and the storing of the key, so a key request on another
        // thread finds either no key or the complete one. It is released before the structure is
        // rebuilt: std::mutex is not recursive, and a rebuild that asked for a key on this thread
        // would block on itself.
        std::lock_guard<std::mutex> hold(m_keyMutex);
        level = LocalSecurity->CheckPassword(password != nullptr ? password : L"");
        // The document key is the same for both passwords: the first one
        // that opens it fixes it, so that key records handed out before stay
        // valid.
        if (level > kXPLAccessNone && m_documentKey.Empty()) {
            const uint8_t* key = nullptr;
            int32_t length = 0;
            LocalSecurity->GetContentKey(&key, &length);
            // A password whose key cannot be kept counts as not opening the document, because a
            // raised level without a key would promise content that GetPartKey refuses.
            if (!m_documentKey.Assign(key, length))
                level = kXPLAccessNone;
        }
    }
    // The structure is rebuilt only on a real rise. Entering the user password again at level 10,
    // or after the owner's at 99, skips both steps and just returns the level.
    if (GetAccessLevel() < level) {
        RaiseAccessLevel(level);
        if (Context != nullptr)
            Context->RebuildStructure();
    }
    return level;
}

int CXPLSecurity::IsOperationAllowed(int64_t segment, int32_t kind, int64_t argument) const
{
    if (LocalSecurity == nullptr)
        return 1;
    const int32_t level = GetAccessLevel();
    // The levels are compared as ranges: 99 and above passes without a look at the rights, below
    // 10 is refused, and only what lies between is decided by the permission list.
    if (level >= kXPLAccessOwner)
        return 1;
    if (level < kXPLAccessUser)
        return 0;
    int32_t bits = 0;
    // Password security without rights or without a permission list refuses the user everything.
    if (GetPermission(segment, kind, &bits) != 0)
        return 0;
    const int64_t wanted = argument != 0 ? argument : kSecurityBodyContent;
    // One common bit is enough. If the rights grant 0x100 and 0x300 is wanted, the AND gives 0x100
    // and the request passes; if only 0x200 is wanted, it gives 0 and is refused.
    return (static_cast<int64_t>(bits) & wanted) != 0 ? 1 : 0;
}

bool CXPLSecurity::MaySee(int64_t segment) const
{
    // IsProtected is tested first, so an override of the virtual IsOperationAllowed is asked only
    // under password security.
    return !IsProtected() || IsOperationAllowed(segment, kXPLPermissionView, kXPLTargetBodyContent) != 0;
}

bool CXPLSecurity::MayTakeText(int64_t segment) const
{
    return MaySee(segment) &&
           (!IsProtected() ||
            IsOperationAllowed(segment, kXPLPermissionExport, kXPLTargetText | kXPLTargetBodyContent) != 0);
}

bool CXPLSecurity::HoldsSecurity() const
{
    // A description that reports itself empty does not count as segments; WriteXML leaves it out
    // by the same test.
    return (SegmentDescription != nullptr && !SegmentDescription->IsEmpty()) || LocalSecurity != nullptr ||
           GetSignatureCount() > 0;
}

bool CXPLSecurity::SharesDocumentKey(const CXPLSecurity& other) const
{
    // The same object has to be answered before the locks are taken, since locking one mutex twice
    // in a scoped_lock is not allowed.
    if (&other == this)
        return IsProtected();
    if (!IsProtected() || !other.IsProtected())
        return false;
    // scoped_lock takes both mutexes with deadlock avoidance, so a.SharesDocumentKey(b) may run
    // beside b.SharesDocumentKey(a).
    std::scoped_lock hold(m_keyMutex, other.m_keyMutex);
    const int32_t length = m_documentKey.Length();
    // Two descriptors that no password has opened both have length 0 and do not count as sharing a
    // key. The lengths are compared first because CRYPTO_memcmp reads the given number of bytes
    // from both buffers.
    return length > 0 && length == other.m_documentKey.Length() &&
           CRYPTO_memcmp(m_documentKey.Data(), other.m_documentKey.Data(), static_cast<size_t>(length)) == 0;
}

CXPLPermissions* CXPLSecurity::GetPermissions() const
{
    if (LocalSecurity == nullptr || LocalSecurity->RightsObject == nullptr)
        return nullptr;
    return LocalSecurity->RightsObject->Permission;
}

int CXPLSecurity::GetPermission(int64_t segmentID, int32_t kind, int32_t* bits) const
{
    const CXPLPermissions* permissions = GetPermissions();
    if (permissions == nullptr)
        return 1;
    // Starting at 0 means that a lookup which writes nothing grants nothing.
    int32_t value = 0;
    permissions->GetPermission(segmentID, kind, &value);
    if (bits != nullptr)
        *bits = value;
    return 0;
}

CXPLSegmentTable* CXPLSecurity::GetSegmentTable() const
{
    // The table is a member of the description, so this pointer ends with it; RemoveProtection
    // deletes the description.
    return SegmentDescription != nullptr ? &SegmentDescription->SegmentTable : nullptr;
}

int CXPLSecurity::GetSegmentIDs(std::vector<int64_t>& ids) const
{
    ids.clear();
    const CXPLSegmentTable* table = GetSegmentTable();
    for (size_t i = 0; table != nullptr && i < table->Count(); ++i)
        ids.push_back((*table->Segments)[i]->SegID);
    return 0;
}

int64_t CXPLSecurity::GetSegmentIDOfPage(int32_t page) const
{
    // Filtered before the cast below, which would turn page -1 into 4294967295.
    if (page <= 0 || SegmentDescription == nullptr)
        return 0;
    int64_t id = 0;
    SegmentDescription->GetSegmentIDOfPage(static_cast<uint32_t>(page), &id);
    return id;
}

int64_t CXPLSecurity::GetSegmentIDOfPart(const CUnicodeString& partPath) const
{
    if (SegmentDescription == nullptr)
        return 0;
    int64_t id = 0;
    SegmentDescription->GetSegmentIDOfPart(partPath, &id);
    return id;
}

int CXPLSecurity::GetSegmentPageRanges(int64_t id, const XPLPageRange** ranges, int32_t* count) const
{
    if (ranges == nullptr || count == nullptr)
        return 5;
    *ranges = nullptr;
    *count = 0;
    const CXPLSegmentTable* table = GetSegmentTable();
    if (id <= 0 || table == nullptr)
        return kXPLSecurityRangesBadID;
    const CXPLSegment* segment = table->FindSegment(id);
    if (segment == nullptr)
        return kXPLSecurityRangesUnknownID;
    return segment->GetPageRanges(ranges, count);
}

int CXPLSecurity::GetSegmentInfo(int64_t id, XPLSegmentInfo* info) const
{
    if (info == nullptr)
        return 5;
    *info = XPLSegmentInfo();
    const CXPLSegmentTable* table = GetSegmentTable();
    if (id <= 0 || table == nullptr)
        return kXPLSecurityInfoBadID;
    const CXPLSegment* segment = table->FindSegment(id);
    if (segment == nullptr)
        return kXPLSecurityInfoUnknownID;
    return segment->GetInfo(info);
}

int CXPLSecurity::GetNextSignature(int64_t* id, int32_t* revision, int64_t afterID) const
{
    auto give = [&](const CXPLSignature* signature) {
        if (id != nullptr)
            *id = signature != nullptr ? signature->ID : 0;
        if (revision != nullptr)
            *revision = signature != nullptr ? signature->RevisionNumber : 0;
    };
    // Both outputs are zeroed before the first return, so the failing paths need not clear them.
    // Either pointer may be null.
    give(nullptr);
    if (Signatures == nullptr || Signatures->empty())
        return kXPLSecurityNoSignatures;
    const std::vector<CXPLSignature*>& list = *Signatures;
    if (afterID == 0) {
        give(list.back());
        return 0;
    }
    // The index is tested before it is decremented, so the unsigned counter stops at 0 without
    // wrapping into the body. With IDs 5, 7, 9 in the list, after 0 comes 9, after 9 comes 7, and
    // after 5 the walk reports that there is no earlier one.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->ID == afterID) {
            if (i == 0)
                return kXPLSecurityNoEarlierSignature;
            give(list[i - 1]);
            return 0;
        }
    }
    return kXPLSecurityNoEarlierSignature;
}

CXPLSignature* CXPLSecurity::FindSignature(int64_t id) const
{
    if (Signatures == nullptr)
        return nullptr;
    for (CXPLSignature* signature : *Signatures) {
        if (signature->ID == id)
            return signature;
    }
    return nullptr;
}

const CXSLDigester* CXPLSecurity::GetDigester() const
{
    // This takes m_keyMutex itself, so it must not be called by code that already holds it. An
    // unsuccessful creation leaves null and is tried again on the next call.
    std::lock_guard<std::mutex> hold(m_keyMutex);
    if (m_digester == nullptr && !DigestMethod.IsEmpty())
        m_digester = CreateXSLDigester(DigestMethod.GetBuffer());
    return m_digester;
}

int CXPLSecurity::FillDocumentKeyLocked(XPLCryptInfo* record) const
{
    record->Clear();
    // Success with a cleared record means that there is no key to apply, which differs from the
    // refusal below, where a key is needed but not opened yet.
    if (LocalSecurity == nullptr)
        return 0;
    if (m_documentKey.Empty()) {
        record->Refusal = kXPLSecurityKeyLocked;
        return kXPLSecurityKeyLocked;
    }
    // The record borrows the buffer of m_documentKey, so replacing that key ends the life of
    // records handed out earlier.
    record->Key = m_documentKey.Data();
    record->KeyLength = m_documentKey.Length();
    record->Method = EncryptMethod;
    return 0;
}

int CXPLSecurity::GetDocumentKey(XPLCryptInfo* record) const
{
    if (record == nullptr)
        return 5;
    std::lock_guard<std::mutex> hold(m_keyMutex);
    return FillDocumentKeyLocked(record);
}

int CXPLSecurity::GetPartKey(int32_t page, const CUnicodeString& partPath, int64_t fallbackSegmentID,
                             XPLCryptInfo* record) const
{
    if (record == nullptr)
        return 5;
    record->Clear();
    if (LocalSecurity == nullptr)
        return 0;
    // 0 stands for content in no segment and leads to the document key. That covers page 0 with an
    // empty path, a page outside the segments, and a descriptor without segments, where the
    // fallback is not consulted either.
    int64_t segmentID = 0;
    if (SegmentDescription != nullptr) {
        if (partPath.IsEmpty()) {
            if (page > 0)
                SegmentDescription->GetSegmentIDOfPage(static_cast<uint32_t>(page), &segmentID);
        } else if (SegmentDescription->GetSegmentIDOfPart(partPath, &segmentID) != 0 || segmentID == 0) {
            segmentID = fallbackSegmentID;
        }
    }
    // Held through lookup, derivation and caching, so two threads that ask for the same new
    // segment key derive it once.
    std::lock_guard<std::mutex> hold(m_keyMutex);
    // The ID becomes non-zero only where SegmentDescription exists, so the code below uses that
    // pointer without another test.
    if (segmentID == 0)
        return FillDocumentKeyLocked(record);

    const uint8_t* key = nullptr;
    int32_t length = 0;
    CUnicodeString method;
    if (SegmentDescription->GetSegmentKey(segmentID, &key, &length, &method) != 0) {
        record->Refusal = kXPLSecurityUnknownSegment;
        return kXPLSecurityUnknownSegment;
    }
    if (key == nullptr || length <= 0) {
        // Derived once from the document key, then cached in the segment.
        XPLCryptInfo document;
        int rc = FillDocumentKeyLocked(&document);
        if (rc != 0) {
            record->Refusal = rc;
            return rc;
        }
        // GetDigester would lock m_keyMutex a second time, so its creation step is repeated here
        // under the lock already held.
        if (m_digester == nullptr && !DigestMethod.IsEmpty())
            m_digester = CreateXSLDigester(DigestMethod.GetBuffer());
        std::unique_ptr<CXSLSegKeyCalculator> calculator(
            XSLCreateStdSegKeyCalculator(SegmentDescription->SegmentMethod.GetBuffer()));
        uint8_t* made = nullptr;
        int32_t madeLength = 0;
        // The calculator needs its digester and the document key before it can calculate. Each
        // step runs only if the one before returned 0, so rc keeps the first failure.
        rc = calculator == nullptr ? 8 : calculator->SetDigester(0, 0, m_digester);
        if (rc == 0)
            rc = calculator->SetDocumentKey(document.Key, document.KeyLength);
        if (rc == 0)
            rc = calculator->CalcSegmentKey(segmentID, &made, &madeLength);
        if (rc == 0 && SegmentDescription->SetSegmentKey(segmentID, made, madeLength) != 0)
            rc = 8;
        // Released before rc is looked at, so the derived key is freed on the failing path too. A
        // length that is not positive is passed as 0.
        XSLFreeSecret(made, madeLength > 0 ? static_cast<size_t>(madeLength) : 0);
        if (rc != 0) {
            record->Refusal = rc;
            return rc;
        }
        // Read back from the segment because made has just been freed; the record must point at
        // the key the segment holds.
        SegmentDescription->GetSegmentKey(segmentID, &key, &length, &method);
    }
    record->Key = key;
    record->KeyLength = length;
    // A segment's own method takes precedence over the one of the whole document.
    record->Method = method.IsEmpty() ? EncryptMethod : method;
    return 0;
}

int CXPLSecurity::LoadBindingData(const CXMLDOMNode* root)
{
    if (root == nullptr || !root->IsValid())
        return 5;
    CXMLDOMNode local;
    const bool localElement = root->GetChildElement(CUnicodeString(L"LocalSecurity"), &local, 1) == 0;
    // Compared in both directions: an element without its object and an object without its element
    // both fail.
    if (localElement != (LocalSecurity != nullptr))
        return kXPLSecurityDroppedLocal;

    // Segments the parser refused would leave their pages unencrypted in
    // the model's eyes: the part counts as damaged.
    CXMLDOMNode description;
    const bool descriptionElement =
        root->GetChildElement(CUnicodeString(L"SegmentDescription"), &description, 1) == 0;
    if (descriptionElement != (SegmentDescription != nullptr))
        return kXPLSecurityDroppedSegments;
    if (SegmentDescription != nullptr) {
        CXMLDOMNode table;
        // A description must have a table element and at least some content, and the counts must
        // agree. Three Segment elements against two parsed segments fail here.
        if (description.GetChildElement(CUnicodeString(L"SegmentTable"), &table, 1) != 0 ||
            SegmentDescription->IsEmpty() ||
            static_cast<size_t>(SecurityCountChildren(table, L"Segment")) != SegmentDescription->SegmentTable.Count())
            return kXPLSecurityDroppedSegments;
    }

    if (LocalSecurity == nullptr) {
        // Nothing has to be opened, so the level goes straight to the owner's and the editor's
        // access checks pass.
        RaiseAccessLevel(kXPLAccessOwner);
        return 0;
    }
    const int rc = LocalSecurity->LoadBindingData(&local);
    return EosSiteCode(rc, kXPLSecurityBindingData);
}

int CXPLSecurity::OnParsed()
{
    // WriteXML refuses the same three gaps, so the editor does not write a part that would fail
    // here.
    if (ID == 0)
        return kXPLSecurityNoID;
    if (DigestMethod.IsEmpty())
        return kXPLSecurityNoDigestMethod;
    if (EncryptMethod.IsEmpty())
        return kXPLSecurityNoEncryptMethod;
    if (SegmentDescription == nullptr)
        return 0;
    CUnicodeString folder;
    GetFileDirectory(PartPath, folder);
    // Every segment, also one whose ID another segment repeats.
    const CXPLSegmentTable& table = SegmentDescription->SegmentTable;
    for (size_t i = 0; i < table.Count(); ++i)
        (*table.Segments)[i]->ResolveComponents(folder);
    return 0;
}

void CXPLSecurity::AttachChildren()
{
    if (SegmentDescription != nullptr)
        SegmentDescription->SetOwner(this);
    if (LocalSecurity != nullptr)
        LocalSecurity->SetOwner(this);
    if (Signatures != nullptr) {
        for (CXPLSignature* signature : *Signatures)
            signature->SetOwner(this);
    }
}

CXPLSecurity* CXPLSecurity::GetPendingSecurity() const
{
    // Editor is read directly instead of through GetEditor, so that merely asking does not create
    // an editor.
    if (Editor == nullptr)
        return nullptr;
    return static_cast<CXPLSecurityEditor*>(Editor)->GetPending();
}

void CXPLSecurity::ClearPendingSecurity()
{
    if (Editor != nullptr)
        static_cast<CXPLSecurityEditor*>(Editor)->ForgetPending();
}

void CXPLSecurity::RenewDocumentKey()
{
    std::lock_guard<std::mutex> hold(m_keyMutex);
    // Without local security these values stay null and 0, and the document key is replaced by an
    // empty one.
    const uint8_t* key = nullptr;
    int32_t length = 0;
    if (LocalSecurity != nullptr)
        LocalSecurity->GetContentKey(&key, &length);
    // The same key keeps its buffer, so that records handed out stay valid.
    if (key != nullptr && length > 0 && length == m_documentKey.Length() &&
        CRYPTO_memcmp(key, m_documentKey.Data(), static_cast<size_t>(length)) == 0)
        return;
    m_documentKey.Assign(key, length);
    // The cached segment keys were derived from the old document key. Once they are emptied, the
    // next GetPartKey finds no key and derives a new one; the lock keeps a request from caching an
    // old key in between.
    const CXPLSegmentTable* table = GetSegmentTable();
    for (size_t i = 0; table != nullptr && i < table->Count(); ++i)
        (*table->Segments)[i]->SetKey(nullptr, 0);
}
