// The document editor's security edits and signing.
//
// Every edit goes to the pending copy of the document's security descriptor
// (EnsurePendingSecurity), which the next save writes and puts in place.
// The edits take the document's write lock, so that readers asking the
// document's permissions never see a descriptor half changed. Signing holds
// the lock for its whole run and saves under it (the saves take no document
// lock of their own).
#include "drux/core/XPLDocumentEditor.h"

#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLPage.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "crypto/XSLDigester.h"
#include "drux/security/XPLSecurity.h"
#include "drux/security/XPLSecurityEditor.h"
#include "drux/security/XPLSegments.h"
#include "drux/security/XPLSignature.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The digest and cipher a new descriptor starts with.
constexpr int32_t kSecurityEditNewDigest = 2;  // "SHA-1"
constexpr int32_t kSecurityEditNewCipher = 4;  // "AES-128-CTR"
// Format 1.0 documents carry no signatures.
constexpr int32_t kSecurityEditSignFirstVersion = 257;
// The answer to a signature type that is named but not offered.
constexpr int kSecurityEditNotOffered = 3;
constexpr int kSecurityEditOldVersion = 22;

CXPLSecurityEditor* SecurityEditOf(CXPLSecurity* security)
{
    return security != nullptr ? dynamic_cast<CXPLSecurityEditor*>(security->GetEditor()) : nullptr;
}

}  // namespace

// ---- The pending descriptor --------------------------------------------------------------

int CXPLDocumentEditor::EnsurePendingSecurity()
{
    CXPLDocument* document = GetDocument();
    CXPLDocContext* context = document->Context;
    if (context == nullptr)
        return 8;
    if (context->Security != nullptr) {
        // A descriptor whose editor is refused is never replaced by a new,
        // empty one: that would drop the document's protection.
        CXPLSecurityEditor* editor = SecurityEditOf(context->Security);
        if (editor == nullptr)
            return 8;
        return EosSiteCode(editor->BeginEdit(), kXPLDocEditEnsureSecurityBegin);
    }

    CXPLDRUXFile* file = document->GetFile();
    if (file == nullptr || dynamic_cast<CXPLDRUXFileEditor*>(file->GetEditor()) == nullptr)
        return 8;
    if (file->MainEntry == nullptr)
        return kXPLDocEditEnsureSecurityNoMainEntry;
    const CXPLDocInfo* info = document->GetDocInfoObject();
    const CUnicodeString docID = info != nullptr ? info->DocID : CUnicodeString();
    const int32_t index = file->MainEntry->FindDocBody(docID);
    if (index < 0)
        return 8;
    auto made = std::unique_ptr<CXPLSecurity>(new (std::nothrow) CXPLSecurity(
        context, file->MainEntry->GetSecDescription(index), docID, context->NextUnitID(), kXPLAccessOwner));
    if (made == nullptr)
        return 8;
    CXPLSecurityEditor* madeEditor = SecurityEditOf(made.get());
    if (madeEditor == nullptr)
        return 8;
    if (int rc = madeEditor->SetDigestMethod(kSecurityEditNewDigest); rc != 0)
        return rc;
    if (int rc = madeEditor->SetEncryptMethod(kSecurityEditNewCipher); rc != 0)
        return rc;
    auto* entryEditor = dynamic_cast<CXPLMainEntryEditor*>(file->MainEntry->GetEditor());
    if (entryEditor == nullptr)
        return 8;
    CXPLSecurity* security = made.get();
    if (int rc = entryEditor->SetDocBodySecurity(index, security); rc != 0)
        return rc == 1 ? 8 : rc;
    made.release();  // the body holds it now
    context->Security = security;
    // The new descriptor holds nothing yet: the body names no part until a
    // save has one to write.
    SyncBodySecurityPath();

    CXPLSecurityEditor* editor = SecurityEditOf(context->GetSecurity());
    if (editor == nullptr)
        return kXPLDocEditEnsureSecurityNoEditor;
    return EosSiteCode(editor->BeginEdit(), kXPLDocEditEnsureSecurityPending);
}

int CXPLDocumentEditor::SyncBodySecurityPath()
{
    CXPLDocument* document = GetDocument();
    CXPLDocBody* body = document->Body;
    if (body == nullptr || document->Context == nullptr)
        return 0;
    const CXPLSecurity* security = document->Context->GetSecurity();
    const CUnicodeString wanted =
        security != nullptr && security->HoldsSecurity() ? security->GetPartPath() : CUnicodeString();
    if (body->SecDescription == wanted)
        return 0;
    auto* bodyEditor = dynamic_cast<CXPLDocBodyEditor*>(body->GetEditor());
    if (bodyEditor == nullptr)
        return 8;
    bodyEditor->SetSecDescription(wanted);
    return 0;
}

// ---- Passwords, segments, permissions -------------------------------------------------------

int CXPLDocumentEditor::RemoveSecurity()
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    CXPLDocContext* context = document->Context;
    if (context == nullptr || context->Security == nullptr)
        return kXPLDocEditRemoveSecurityNone;
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditRemoveSecurityEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(context->GetSecurity());
    if (editor == nullptr)
        return 8;
    if (int rc = editor->RemoveProtection(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditRemoveSecurityClear);
    // Signatures keep the security part; without them the body names none.
    if (document->Body == nullptr)
        return 8;
    if (int rc = SyncBodySecurityPath(); rc != 0)
        return rc;
    NotifyChanged();
    return 0;
}

int CXPLDocumentEditor::SetUserPassword(const wchar_t* password)
{
    CEosAutoRWLock guard(GetDocument()->m_lock, CEosAutoRWLock::kWrite);
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditUserPasswordEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(GetDocument()->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->SetUserPassword(password), kXPLDocEditUserPassword) : 8;
}

int CXPLDocumentEditor::SetAdminPassword(const wchar_t* password)
{
    CEosAutoRWLock guard(GetDocument()->m_lock, CEosAutoRWLock::kWrite);
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditAdminPasswordEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(GetDocument()->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->SetAdminPassword(password), kXPLDocEditAdminPassword) : 8;
}

int CXPLDocumentEditor::RemoveSegment(int64_t segmentID)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (segmentID <= 0 || document->Context == nullptr || document->Context->Security == nullptr)
        return kXPLDocEditRemoveSegmentBadID;
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditRemoveSegmentEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(document->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->RemoveSegment(segmentID), kXPLDocEditRemoveSegment) : 8;
}

int CXPLDocumentEditor::RemoveAllSegments()
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (document->Context == nullptr || document->Context->Security == nullptr)
        return 0;
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditRemoveAllSegmentsEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(document->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->RemoveAllSegments(), kXPLDocEditRemoveAllSegments) : 8;
}

int CXPLDocumentEditor::AddSegment(uint32_t firstPage, uint32_t lastPage, int64_t* segmentID)
{
    CEosAutoRWLock guard(GetDocument()->m_lock, CEosAutoRWLock::kWrite);
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditAddSegmentEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(GetDocument()->Context->GetSecurity());
    if (editor == nullptr)
        return 8;
    int64_t made = 0;
    const int rc = editor->AddSegment(firstPage, lastPage, &made);
    if (segmentID != nullptr)
        *segmentID = rc == 0 ? made : 0;
    return EosSiteCode(rc, kXPLDocEditAddSegment);
}

int CXPLDocumentEditor::AddSegmentPageRange(int64_t segmentID, uint32_t firstPage, uint32_t lastPage)
{
    if (segmentID <= 0)
        return kXPLDocEditAddRangeBadID;
    CEosAutoRWLock guard(GetDocument()->m_lock, CEosAutoRWLock::kWrite);
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditAddRangeEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(GetDocument()->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->AddPageRange(segmentID, firstPage, lastPage), kXPLDocEditAddRange)
                             : 8;
}

int CXPLDocumentEditor::AddSegmentComponents(int64_t segmentID, const wchar_t* partPath)
{
    if (segmentID < 1)
        return kXPLDocEditComponentsBadID;
    CXPLDocument* document = GetDocument();
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        if (int rc = EnsurePendingSecurity(); rc != 0)
            return EosSiteCode(rc, kXPLDocEditComponentsEnsure);
    }
    CXPLDocContext* context = document->Context;

    if (partPath != nullptr && partPath[0] != 0) {
        if (partPath[0] != L'/')
            return kXPLDocEditComponentsPath;
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
        CXPLSecurityEditor* editor = SecurityEditOf(context->GetSecurity());
        if (editor == nullptr)
            return 8;
        return EosSiteCode(editor->AddComponent(segmentID, CUnicodeString(partPath)), kXPLDocEditComponentsAddOne);
    }

    // The segment's ranges and the page count, copied while the descriptor
    // is held still.
    std::vector<XPLPageRange> ranges;
    uint32_t pageCount = 0;
    {
        CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kRead);
        pageCount = document->PageCount;
        const CXPLSecurity* security = context->GetSecurity();
        if (security == nullptr)
            return 8;
        const XPLPageRange* list = nullptr;
        int32_t count = 0;
        if (int rc = security->GetSegmentPageRanges(segmentID, &list, &count); rc != 0)
            return EosSiteCode(rc, kXPLDocEditComponentsRanges);
        if (list != nullptr && count > 0)
            ranges.assign(list, list + count);
    }
    for (const XPLPageRange& range : ranges) {
        if (range.Last < range.First)
            return kXPLDocEditComponentsBadRange;
    }
    // Each page is read for its resource parts and given back at once: a
    // page the cache did not hold before is dropped again. Reading a page
    // takes the lock exclusively, one page at a time.
    std::vector<CUnicodeString> paths;
    for (const XPLPageRange& range : ranges) {
        const uint32_t last = range.Last < pageCount ? range.Last : pageCount;
        for (uint32_t page = range.First; page <= last; ++page) {
            CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
            CXPLPage* loaded = document->LoadPage(static_cast<int32_t>(page), false);
            if (loaded == nullptr)
                continue;
            if (loaded->Resources != nullptr)
                loaded->Resources->AppendPartPaths(paths);
            else if (loaded->PageRes != nullptr)
                paths.insert(paths.end(), loaded->PageRes->begin(), loaded->PageRes->end());
            document->ReleasePageSlot(page, false);
        }
    }
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    CXPLSecurityEditor* editor = SecurityEditOf(context->GetSecurity());
    if (editor == nullptr)
        return 8;
    return EosSiteCode(editor->AddComponents(segmentID, paths), kXPLDocEditComponentsAddPages);
}

int CXPLDocumentEditor::SetPermission(int64_t target, int32_t kind, int32_t allowed)
{
    CEosAutoRWLock guard(GetDocument()->m_lock, CEosAutoRWLock::kWrite);
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditPermissionEnsure);
    CXPLSecurityEditor* editor = SecurityEditOf(GetDocument()->Context->GetSecurity());
    return editor != nullptr ? EosSiteCode(editor->SetPermission(target, kind, allowed), kXPLDocEditPermission) : 8;
}

// ---- Signing -------------------------------------------------------------------------------

int CXPLDocumentEditor::Sign(int32_t type, const void* parameters, uint8_t* saved, IXEKGraphicRef* visibleUnit)
{
    CXPLDocument* document = GetDocument();
    CEosAutoRWLock guard(document->m_lock, CEosAutoRWLock::kWrite);
    if (saved != nullptr)
        *saved = 0;
    bool mustSave = false;
    const auto* info = static_cast<const XPLSignInfo*>(parameters);

    auto signAndSave = [&]() -> int {
        if (info == nullptr)
            return 5;
        if (int rc = EnsurePendingSecurity(); rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignEnsure);
        CXPLDRUXFile* file = document->GetFile();
        int32_t version = 0;
        int32_t subset = 0;
        if (file == nullptr)
            return kXPLDocEditSignVersion;
        if (int rc = file->GetVersion(&version, &subset); rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignVersion);
        if (version < kSecurityEditSignFirstVersion)
            return kSecurityEditOldVersion;
        int32_t highest = 0;
        if (int rc = document->GetHighestRevision(&highest); rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignRevision);
        const int64_t id = document->Context->NextUnitID();

        if (visibleUnit != nullptr) {
            if (id < 1)
                return kXPLDocEditSignUnitID;
            IXEKGraphicUnit* unit = visibleUnit->GetGraphicUnit();
            CXPLAnnotation* annotation = unit != nullptr ? unit->GetAnnotation() : nullptr;
            if (annotation == nullptr)
                return kXPLDocEditSignNoAnnotation;
            auto* annotationEditor = dynamic_cast<CXPLAnnotationEditor*>(annotation->GetEditor());
            if (annotationEditor == nullptr)
                return kXPLDocEditSignNoAnnotationEditor;
            if (int rc = annotationEditor->SetSignatureID(id); rc != 0)
                return EosSiteCode(rc, kXPLDocEditSignAnnotation);
        }
        if (type == kXPLSignatureStandard)
            return kSecurityEditNotOffered;
        if (type != kXPLSignatureBinary)
            return 5;

        if (int rc = CreateSignature(kXPLSignatureBinary, info, &mustSave, id, highest + 1,
                                     static_cast<uint32_t>(subset), version);
            rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignCreate);

        auto* fileEditor = dynamic_cast<CXPLDRUXFileEditor*>(file->GetEditor());
        if (fileEditor == nullptr)
            return 8;
        const CXPLDocInfo* docInfo = document->GetDocInfoObject();
        const int32_t index =
            file->MainEntry != nullptr && docInfo != nullptr ? file->MainEntry->FindDocBody(docInfo->DocID) : -1;
        if (int rc = fileEditor->RecordRevision(index); rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignRecordRevision);

        if (int rc = SaveWithFlags(1, 0, nullptr); rc != 0)
            return EosSiteCode(rc, kXPLDocEditSignSave);
        mustSave = false;
        if (saved != nullptr)
            *saved = 1;
        return 0;
    };

    int result = signAndSave();
    // The document was written into the package but not committed, and a
    // later step failed: it is committed once more, so that the book and
    // the model stay the same.
    if (mustSave) {
        if (SaveWithFlags(1, 0, nullptr) == 0) {
            if (saved != nullptr)
                *saved = 1;
        } else {
            result = 1;
        }
    }
    return result;
}

int CXPLDocumentEditor::CreateSignature(int32_t type, const XPLSignInfo* parameters, bool* mustSave, int64_t id,
                                        int32_t revision, uint32_t subset, int32_t version)
{
    if (int rc = EnsurePendingSecurity(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditCreateSignatureEnsure);
    if (mustSave != nullptr)
        *mustSave = false;
    CXPLDocContext* context = GetDocument()->Context;
    if (context->RoadMap == nullptr)
        return kXPLDocEditCreateSignatureNoRoadMap;
    if (parameters == nullptr || id <= 0 || revision <= 0)
        return 5;
    CXPLSecurity* pending = context->GetSecurity();
    CXPLSecurityEditor* pendingEditor = SecurityEditOf(pending);
    if (pendingEditor == nullptr)
        return 8;

    CUnicodeString path;
    if (int rc = context->RoadMap->MakeSignaturePartName(id, path); rc != 0)
        return EosSiteCode(rc, kXPLDocEditCreateSignatureNoRoadMap);
    CUnicodeString folder;
    GetFileDirectory(pending->GetPartPath(), folder);

    auto signature = std::unique_ptr<CXPLSignature>(new (std::nothrow) CXPLSignature());
    if (signature == nullptr)
        return 8;
    signature->SetOwner(pending);
    auto* signatureEditor = dynamic_cast<CXPLSignatureEditor*>(signature->GetEditor());
    if (signatureEditor == nullptr)
        return kXPLDocEditCreateSignatureNoEditor;
    if (int rc = signatureEditor->SetSignature(type, id, revision, path, folder); rc != 0)
        return EosSiteCode(rc, kXPLDocEditCreateSignatureSetup);
    if (type == kXPLSignatureStandard)
        return kSecurityEditNotOffered;
    if (type != kXPLSignatureBinary)
        return 5;
    if (int rc = SignDocument(signature.get(), parameters, mustSave, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLDocEditCreateSignatureSign);
    // The save without commit put the pending descriptor in place: the
    // signature joins that same descriptor.
    if (int rc = pendingEditor->AddSignature(signature.get()); rc != 0)
        return EosSiteCode(rc, kXPLDocEditCreateSignatureAdd);
    signature.release();
    return 0;
}

int CXPLDocumentEditor::SignDocument(CXPLSignature* signature, const XPLSignInfo* parameters, bool* mustSave,
                                     uint32_t subset, int32_t version)
{
    auto* signatureEditor = signature != nullptr ? dynamic_cast<CXPLSignatureEditor*>(signature->GetEditor()) : nullptr;
    if (signatureEditor == nullptr)
        return kXPLDocEditSignDocumentNoEditor;
    CXPLBinarySignData* data = signature->GetBinaryData();
    if (data == nullptr || parameters == nullptr)
        return 5;
    CUnicodeString name;
    if (XPLGetAlgorithmName(parameters->DigestMethod, name) == 0)
        return kXPLDocEditSignDocumentDigestName;
    std::unique_ptr<CXSLDigester> digester(CreateXSLDigester(name.GetBuffer()));
    if (digester == nullptr)
        return kXPLDocEditSignDocumentNoDigester;
    const int length = digester->GetLength();
    if (length < 1)
        return kXPLDocEditSignDocumentDigestLength;
    std::vector<uint8_t> digest(static_cast<size_t>(length));
    if (int rc = signatureEditor->StampTime(); rc != 0)
        return EosSiteCode(rc, kXPLDocEditSignDocumentStamp);
    if (int rc = SaveTo(subset, version, true, false, false, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLDocEditSignDocumentSave);
    if (mustSave != nullptr)
        *mustSave = true;
    if (int rc = GetDocument()->ComputeSignedDigest(digester.get(), digest.data(), length,
                                                    signature->TimeStamp.GetBuffer());
        rc != 0)
        return EosSiteCode(rc, kXPLDocEditSignDocumentDigest);
    return EosSiteCode(data->Sign(*parameters, digest.data(), length), kXPLDocEditSignDocumentSign);
}
