/*
 * Changes a security descriptor in memory and writes it as the XML of the security part. BeginEdit
 * puts a deep copy in m_pending, while the setters act on the descriptor this editor belongs to,
 * so a pending copy is changed through its own editor. Edits end in Changed, whose mark lets
 * SavePart tell whether there is something to write. SavePart has WriteXML build the text in a
 * memory stream, stores it in the package and then renews the document key, or removes the part
 * when the descriptor holds nothing. Where an edit checks access, it demands the owner's level.
 */
#include "drux/security/XPLSecurityEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLModelStream.h"
#include "drux/security/XPLRightsObject.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

#include <memory>
#include <new>

namespace {

// The security part is text XML, deflated.
constexpr int kSecurityPartEncoding = 2;
constexpr int kSecurityEntryFile = 2;
// The subset of the document context in which EnsureLocalSecurity refuses to create password
// security.
constexpr uint32_t kSecuritySubsetA = 1;

CXPLLocalSecurityEditor* SecurityLocalEditorOf(CXPLLocalSecurity* local)
{
    // A null result covers both a missing local security and one that gives no editor; callers
    // turn it into a code of their own.
    return local != nullptr ? static_cast<CXPLLocalSecurityEditor*>(local->GetEditor()) : nullptr;
}

}  // namespace

CXPLSecurityEditor::CXPLSecurityEditor(CXPLSecurity* security) : CXPLTrackingEditorObject(security) {}

CXPLSecurityEditor::~CXPLSecurityEditor()
{
    // The pending copy belongs to the editor until ForgetPending lets go of it. Whoever takes the
    // copy over has to call that first, or it is deleted twice.
    delete m_pending;
}

CXPLSecurity* CXPLSecurityEditor::Security() const
{
    return static_cast<CXPLSecurity*>(Object);
}

bool CXPLSecurityEditor::FullAccess() const
{
    // This is the level of the descriptor being edited. A clone gets its source's level, so its
    // own editor passes the check as well.
    return Security()->GetAccessLevel() >= kXPLAccessOwner;
}

int CXPLSecurityEditor::Changed()
{
    // SavePart may skip an editor without this mark, so an edit that does not end here can be
    // missing from the saved package. The fixed result 0 lets a setter finish with this call.
    Guard.MarkModified(this);
    NotifyChanged();
    return 0;
}

CXPLSecurity* CXPLSecurityEditor::CloneSecurity() const
{
    const CXPLSecurity* source = Security();
    // The unique_ptr owns the copy until the end, so an early return also destroys the children
    // attached so far. It is made with level none, which keeps the constructor from asking the
    // road map for a path; the real level follows below.
    auto copy = std::unique_ptr<CXPLSecurity>(
        new (std::nothrow) CXPLSecurity(source->Context, source->PartPath, source->DocID, 0, kXPLAccessNone));
    if (copy == nullptr)
        return nullptr;
    copy->ID = source->ID;
    copy->DigestMethod = source->DigestMethod;
    copy->EncryptMethod = source->EncryptMethod;
    copy->EncryptMode = source->EncryptMode;
    if (source->SegmentDescription != nullptr) {
        copy->SegmentDescription = source->SegmentDescription->Clone();
        if (copy->SegmentDescription == nullptr)
            return nullptr;
    }
    if (source->LocalSecurity != nullptr) {
        // A local security is cloned through its editor, so the whole clone fails when no editor
        // is granted. The signatures below follow the same rule.
        CXPLLocalSecurityEditor* local = SecurityLocalEditorOf(source->LocalSecurity);
        if (local == nullptr)
            return nullptr;
        copy->LocalSecurity = local->CloneLocalSecurity();
        if (copy->LocalSecurity == nullptr)
            return nullptr;
    }
    if (source->Signatures != nullptr) {
        copy->Signatures = new (std::nothrow) std::vector<CXPLSignature*>();
        if (copy->Signatures == nullptr)
            return nullptr;
        // The order is kept, because GetNextSignature walks the list by position.
        for (CXPLSignature* signature : *source->Signatures) {
            auto* editor = static_cast<CXPLSignatureEditor*>(signature->GetEditor());
            CXPLSignature* made = editor != nullptr ? editor->Clone() : nullptr;
            if (made == nullptr)
                return nullptr;
            copy->Signatures->push_back(made);
        }
    }
    copy->RaiseAccessLevel(source->GetAccessLevel());
    {
        // Only the source needs its lock: no other thread can know the copy yet.
        std::lock_guard<std::mutex> hold(source->m_keyMutex);
        // The key travels with the copy, so the copy can hand out part keys without the password
        // being entered again.
        if (!copy->m_documentKey.Assign(source->m_documentKey.Data(), source->m_documentKey.Length()))
            return nullptr;
    }
    // Runs after all children are in place, so that each one gets the copy as its owner and not
    // the source.
    copy->AttachChildren();
    return copy.release();
}

int CXPLSecurityEditor::BeginEdit()
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    // A second call keeps the copy with the edits already made in it; cloning again would lose
    // them.
    if (m_pending != nullptr)
        return 0;
    m_pending = CloneSecurity();
    // A failed clone leaves m_pending null, so a later call tries again.
    return m_pending != nullptr ? 0 : 8;
}

int CXPLSecurityEditor::SetDigestMethod(int32_t type)
{
    CUnicodeString name;
    // Here 0 means that the type has no name, the reverse of the result codes in this class. The
    // descriptor keeps its old method then.
    if (XPLGetAlgorithmName(type, name) == 0)
        return 5;
    Security()->DigestMethod = name;
    return Changed();
}

int CXPLSecurityEditor::SetEncryptMethod(int32_t type)
{
    CUnicodeString name;
    if (XPLGetAlgorithmName(type, name) == 0)
        return 5;
    // GetPartKey puts this method in records of the document key and of segments that name no
    // method of their own.
    Security()->EncryptMethod = name;
    return Changed();
}

int CXPLSecurityEditor::EnsureLocalSecurity()
{
    CXPLSecurity* security = Security();
    // An existing local security is kept, and the editor is not marked as modified for it.
    if (security->LocalSecurity != nullptr)
        return 0;
    if (security->Context != nullptr && security->Context->Subset == kSecuritySubsetA)
        return kXPLSecurityEditSubset;
    // The new object stays in the unique_ptr until it is complete, so a failure on the way leaves
    // the descriptor unprotected as before. GetDigester gives null for an empty digest method, so
    // that method has to be set beforehand for the new object to receive a digester.
    auto local = std::unique_ptr<CXPLLocalSecurity>(new (std::nothrow) CXPLLocalSecurity(
        security->DocID, CUnicodeString(L"Standard"), CUnicodeString(L"Standard"), security->GetDigester()));
    if (local == nullptr)
        return 8;
    // The owner has to be set before the editor is requested below, since editing is granted
    // through the owner chain.
    local->SetOwner(security);
    if (local->Context == nullptr)
        local->Context = security->Context;
    int rc = local->InitEncryptors();
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditEnsureLocal);
    // A password security always holds rights (an empty permission list
    // grants the user nothing); a part without them cannot be read back.
    CXPLLocalSecurityEditor* localEditor = SecurityLocalEditorOf(local.get());
    rc = localEditor != nullptr ? localEditor->EnsurePermissions() : 8;
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditEnsureLocal);
    // Attached only now, with encryptors and permissions in place; from here on IsProtected is
    // true.
    security->LocalSecurity = local.release();
    return Changed();
}

int CXPLSecurityEditor::EnsureRights()
{
    CXPLSecurity* security = Security();
    // Rights that exist already return at once, without marking a change.
    if (security->GetPermissions() != nullptr)
        return 0;
    int rc = EnsureLocalSecurity();
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditRightsLocal);
    CXPLLocalSecurityEditor* local = SecurityLocalEditorOf(security->LocalSecurity);
    if (local == nullptr)
        return kXPLSecurityEditRightsNoEditor;
    // A local security just made has its permissions already; this call serves one that was there
    // before without them. SetPermission relies on a permission list being there after a result of
    // 0.
    rc = local->EnsurePermissions();
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditRightsPermissions) : 0;
}

int CXPLSecurityEditor::SetAdminPassword(const wchar_t* password)
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    // Setting a password on an unprotected document creates the password security first, in the
    // same call.
    int rc = EnsureLocalSecurity();
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditAdminEnsure);
    CXPLLocalSecurityEditor* local = SecurityLocalEditorOf(Security()->LocalSecurity);
    if (local == nullptr)
        return kXPLSecurityEditAdminNoEditor;
    // The document key held by the descriptor is not touched here. SavePart renews it once the
    // part is written, so part keys handed out until then still come from the old one.
    rc = local->SetAdminPassword(password);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditAdmin) : Changed();
}

int CXPLSecurityEditor::SetUserPassword(const wchar_t* password)
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    // The steps match those of SetAdminPassword, but the codes differ, so that a result tells
    // which password and which step failed.
    int rc = EnsureLocalSecurity();
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditUserEnsure);
    CXPLLocalSecurityEditor* local = SecurityLocalEditorOf(Security()->LocalSecurity);
    if (local == nullptr)
        return kXPLSecurityEditUserNoEditor;
    rc = local->SetUserPassword(password);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditUser) : Changed();
}

int CXPLSecurityEditor::SetPermission(int64_t segmentID, int32_t kind, int32_t bits)
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    // On an unprotected descriptor this also creates the password security, so granting a
    // permission alone turns protection on.
    int rc = EnsureRights();
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityEditPermissionRights);
    // GetPermissions is used without a null test because EnsureRights has just succeeded.
    rc = Security()->GetPermissions()->SetPermission(segmentID, kind, bits);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditPermission) : Changed();
}

int CXPLSecurityEditor::RemoveProtection()
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    CXPLSecurity* security = Security();
    // The rights go together with the local security, and the segments go too, since their keys
    // are derived from the document key. Signatures stay, so the part may still be written
    // afterwards; without any, SavePart removes it.
    delete security->LocalSecurity;
    security->LocalSecurity = nullptr;
    delete security->SegmentDescription;
    security->SegmentDescription = nullptr;
    {
        // The key is dropped under its lock because key requests on other threads read it.
        std::lock_guard<std::mutex> hold(security->m_keyMutex);
        security->m_documentKey.Reset();
    }
    return Changed();
}

int CXPLSecurityEditor::SetSegmentMethod(const CUnicodeString& method)
{
    CXPLSecurity* security = Security();
    if (security->SegmentDescription == nullptr) {
        security->SegmentDescription = new (std::nothrow) CXPLSegmentDescription();
        if (security->SegmentDescription == nullptr)
            return 8;
        // The table is held by value in the description, so it gets the description as its owner,
        // which in turn gets the descriptor.
        security->SegmentDescription->SetOwner(security);
        security->SegmentDescription->SegmentTable.SetOwner(security->SegmentDescription);
    }
    // GetPartKey chooses the calculator for segment keys by this name.
    security->SegmentDescription->SegmentMethod = method;
    return Changed();
}

int CXPLSecurityEditor::AddSegment(uint32_t first, uint32_t last, int64_t* id)
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    // Pages count from 1, so a 0 at either end is refused before a description is created for it.
    if (first == 0 || last == 0)
        return 5;
    CXPLSecurity* security = Security();
    if (security->SegmentDescription == nullptr) {
        // The first segment brings its description with it, under the default method. A method
        // chosen earlier through SetSegmentMethod is kept, because the description exists then.
        const int rc = SetSegmentMethod(CUnicodeString(L"Standard"));
        if (rc != 0)
            return EosSiteCode(rc, kXPLSecurityEditAddSegmentTable);
    }
    const int rc = security->SegmentDescription->SegmentTable.AddSegment(first, last, id);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditAddSegment) : Changed();
}

int CXPLSecurityEditor::FindSegment(int64_t segmentID, int badID, int unknownID, CXPLSegment** segment) const
{
    *segment = nullptr;
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    CXPLSegmentTable* table = Security()->GetSegmentTable();
    // A missing table gives the same code as an ID below 1; unknownID is left for a valid number
    // that no segment has. The output is null in each failing case.
    if (segmentID < 1 || table == nullptr)
        return badID;
    *segment = table->FindSegment(segmentID);
    return *segment != nullptr ? 0 : unknownID;
}

int CXPLSecurityEditor::AddPageRange(int64_t segmentID, uint32_t first, uint32_t last)
{
    CXPLSegment* segment = nullptr;
    // The access check is made inside FindSegment, so the methods that go through it need none of
    // their own.
    int rc = FindSegment(segmentID, kXPLSecurityEditRangeBadID, kXPLSecurityEditRangeUnknownID, &segment);
    if (rc != 0)
        return rc;
    rc = segment->AddPageRange(first, last);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditRange) : Changed();
}

int CXPLSecurityEditor::AddComponent(int64_t segmentID, const CUnicodeString& path)
{
    CXPLSegment* segment = nullptr;
    int rc = FindSegment(segmentID, kXPLSecurityEditComponentBadID, kXPLSecurityEditComponentUnknownID, &segment);
    if (rc != 0)
        return rc;
    rc = segment->AddComponent(path);
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditComponent) : Changed();
}

int CXPLSecurityEditor::AddComponents(int64_t segmentID, const std::vector<CUnicodeString>& paths)
{
    CXPLSegment* segment = nullptr;
    int rc = FindSegment(segmentID, kXPLSecurityEditComponentsBadID, kXPLSecurityEditComponentsUnknownID, &segment);
    if (rc != 0)
        return rc;
    bool added = false;
    // Stops at the first refused path and keeps those added before it. With three paths of which
    // the second fails, the first stays, the change is reported and the error is still returned.
    for (const CUnicodeString& path : paths) {
        rc = segment->AddComponent(path);
        if (rc != 0)
            break;
        added = true;
    }
    // Reported once for the whole list. An empty list returns 0 and marks nothing.
    if (added)
        Changed();
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityEditComponents) : 0;
}

int CXPLSecurityEditor::RemoveSegment(int64_t segmentID)
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    if (segmentID < 1)
        return 5;
    CXPLSegmentTable* table = Security()->GetSegmentTable();
    // The segment goes first: when it does not exist, the method returns before the rights are
    // touched.
    if (table == nullptr || table->RemoveSegment(segmentID) != 0)
        return kXPLSecurityEditRemoveNoSegment;
    // A segment that no permission named leaves the rights as they are;
    // its removal is a change all the same.
    if (CXPLPermissions* permissions = Security()->GetPermissions())
        permissions->RemoveSegment(segmentID);
    return Changed();
}

int CXPLSecurityEditor::RemoveAllSegments()
{
    if (!FullAccess())
        return kXPLSecurityEditRefused;
    CXPLSegmentTable* table = Security()->GetSegmentTable();
    // A missing table is not an error here, and neither is a missing permission list; the call
    // then still counts as a change. Password security and its passwords remain.
    if (table != nullptr && table->RemoveAll() != 0)
        return kXPLSecurityEditRemoveAllTable;
    if (CXPLPermissions* permissions = Security()->GetPermissions()) {
        if (permissions->RemoveAll() != 0)
            return kXPLSecurityEditRemoveAllRights;
    }
    return Changed();
}

int CXPLSecurityEditor::AddSignature(CXPLSignature* signature)
{
    // On success the descriptor owns the signature and deletes it in its destructor. After a
    // failing code it still belongs to the caller.
    if (signature == nullptr)
        return 5;
    CXPLSecurity* security = Security();
    if (security->Signatures == nullptr) {
        security->Signatures = new (std::nothrow) std::vector<CXPLSignature*>();
        if (security->Signatures == nullptr)
            return 8;
    }
    // Appended at the end, which makes it the signature that GetNextSignature gives first, for
    // after ID 0.
    security->Signatures->push_back(signature);
    signature->SetOwner(security);
    return Changed();
}

int CXPLSecurityEditor::WriteXML(IEosStream* stream, int32_t saveMode, int32_t version)
{
    CXPLSecurity* security = Security();
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, security->PartPath));
    if (stream == nullptr || writer == nullptr)
        return kXPLSecurityWriteWriter;
    IEosXMLSAXWriter* out = writer.get();
    if (out->StartDocument(nullptr) != 0)
        return kXPLSecurityWriteStart;
    if (out->StartElement(L"Security", nullptr) != 0)
        return kXPLSecurityWriteRoot;
    // The root element is already started when this refuses, so a failing call can leave
    // unfinished XML in the stream. SavePart can bear that because it writes to memory first.
    if (security->ID == 0)
        return kXPLSecurityWriteNoID;
    // Attributes belong to the start tag, so the ID has to be written before the first child
    // element.
    if (XPLWriteLongAttribute(out, L"ID", security->ID) != 0)
        return kXPLSecurityWriteRoot;
    if (security->DigestMethod.IsEmpty())
        return kXPLSecurityNoDigestMethod;
    if (XPLWriteTextElement(out, L"DigestMethod", security->DigestMethod, 1) != 0)
        return kXPLSecurityWriteDigest;
    if (security->EncryptMethod.IsEmpty())
        return kXPLSecurityNoEncryptMethod;
    if (XPLWriteTextElement(out, L"EncryptMethod", security->EncryptMethod, 1) != 0)
        return kXPLSecurityWriteEncrypt;
    if (XPLWriteElementWith(out, L"EncryptMode", [&] { return out->WriteInt(security->EncryptMode); }) != 0)
        return kXPLSecurityWriteMode;

    int rc;
    // An empty description must not be written: LoadBindingData takes a SegmentDescription element
    // without usable content for damage and would refuse the part.
    if (security->SegmentDescription != nullptr && !security->SegmentDescription->IsEmpty()) {
        if (out->StartElement(L"SegmentDescription", nullptr) != 0)
            return kXPLSecurityWriteSegmentsStart;
        rc = security->SegmentDescription->WriteXML(out);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSecurityWriteSegments);
        if (out->EndElement(L"SegmentDescription", nullptr) != 0)
            return kXPLSecurityWriteSegmentsEnd;
    }
    if (security->LocalSecurity != nullptr) {
        // The editor is fetched before the element is started, so its absence is reported under a
        // separate code. The element has to be written whenever the object exists, since the file
        // would otherwise read back as unprotected.
        CXPLLocalSecurityEditor* local = SecurityLocalEditorOf(security->LocalSecurity);
        if (local == nullptr)
            return kXPLSecurityWriteLocalNoEditor;
        if (out->StartElement(L"LocalSecurity", nullptr) != 0)
            return kXPLSecurityWriteLocalStart;
        rc = local->WriteXML(out, saveMode, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSecurityWriteLocal);
        if (out->EndElement(L"LocalSecurity", nullptr) != 0)
            return kXPLSecurityWriteLocalEnd;
    }
    // Signatures are written only for versions above 256: a save with 256 leaves them out, one
    // with 257 includes them.
    if (version > 256 && security->Signatures != nullptr) {
        for (CXPLSignature* signature : *security->Signatures) {
            auto* editor = static_cast<CXPLSignatureEditor*>(signature->GetEditor());
            if (editor == nullptr)
                return kXPLSecurityWriteSignatureNoEditor;
            if (out->StartElement(L"Signature", nullptr) != 0)
                return kXPLSecurityWriteSignatureStart;
            rc = editor->WriteXML(out, saveMode, version);
            if (rc != 0)
                return EosSiteCode(rc, kXPLSecurityWriteSignature);
            // Called while the Signature element is still open. It is a separate save beside this
            // stream, so discarding the stream after a later failure does not undo it.
            rc = editor->SaveSignatureFile(saveMode, version);
            if (rc != 0)
                return EosSiteCode(rc, kXPLSecurityWriteSignatureFile);
            if (out->EndElement(L"Signature", nullptr) != 0)
                return kXPLSecurityWriteSignatureEnd;
        }
    }
    if (out->EndElement(L"Security", nullptr) != 0)
        return kXPLSecurityWriteRootEnd;
    rc = out->EndDocument();
    return rc != 0 ? EosSiteCode(rc, kXPLSecurityWriteEnd) : 0;
}

int CXPLSecurityEditor::SavePart(int32_t saveMode, int32_t version)
{
    CXPLSecurity* security = Security();
    CXPLDocContext* context = security->Context;
    if (context == nullptr)
        return kXPLSecuritySaveNoContext;
    // An unmodified descriptor is skipped only in an ordinary save. A full rewrite or a save to a
    // target needs the part in any case.
    if (!IsModified() && !context->RewriteAll && !context->IsSavingToTarget())
        return 0;
    if (security->HoldsSecurity()) {
        // The whole text is made in memory first, so that a refusal (a
        // missing password, a conflicting segment) leaves the package as it
        // was.
        XPLModelStreamPtr stream = XPLNewModelStream();
        if (stream == nullptr)
            return kXPLSecuritySaveStream;
        int rc = WriteXML(stream.get(), saveMode, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSecuritySaveWrite);
        stream->Close();
        // The empty key record stores the part without encryption: it is what a password is
        // checked against, so it has to be readable before any key is open.
        rc = context->WritePartFromStream(security->PartPath, stream.get(), XPLCryptInfo(), kSecurityPartEncoding);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSecuritySavePart);
        // New passwords made a new document key: the parts written from now
        // on take their keys from it.
        security->RenewDocumentKey();
    } else {
        druxns::IEosContainer* container = context->GetContainer();
        if (container == nullptr)
            return kXPLSecuritySaveNoContainer;
        // A part that is not there is removed already.
        if (container->GetEntryType(security->PartPath.GetBuffer()) == kSecurityEntryFile &&
            container->RemoveEntry(security->PartPath.GetBuffer()) != 0)
            return kXPLSecuritySaveRemove;
    }
    // Saving to a target leaves the guard as it is, so the edits still count as unsaved for the
    // document's own package.
    if (!context->IsSavingToTarget())
        Guard.End(this);
    return 0;
}
