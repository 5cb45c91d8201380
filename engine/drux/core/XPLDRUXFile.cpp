#include "drux/core/XPLDRUXFile.h"

#include "drux/core/XEKFileOp.h"
#include "drux/core/XEKFileOp2Stream.h"
#include "drux/core/XPLDRUXFileEditor.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/schema/ParseLog.h"
#include "drux/text/XPLFileInfo.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "drux/security/XPLSecurity.h"

#include <memory>
#include <new>

namespace {

// Access modes of the open core.
constexpr int kAccessWritable = 0;
constexpr int kAccessReadOnly = 1;

// Diagnostics of a document's test load.
constexpr int64_t kDiagDocumentUnreadable = 1180;
constexpr int64_t kDiagNoStructureRoot = 1181;

// The subset whose documents must name a logical structure.
constexpr uint32_t kSubsetM = 8;

// The container settings of a package file: compressed tables, a work
// folder, no directory tree.
constexpr uint8_t kContainerTableFlags = 3;
constexpr uint8_t kContainerNoWorkFolder = 0;
constexpr uint8_t kContainerFlat = 1;

}  // namespace

CXPLDRUXFile::CXPLDRUXFile()
{
    DruxKitFolders folders;
    DruxKitGetFolders(folders);
    ResourceFolder = folders.Resource;
    WorkingFolder = folders.Working;
    ThirdFolder = folders.Third;
    EosRWLockCreate(&m_lock);
}

CXPLDRUXFile::~CXPLDRUXFile()
{
    Close();
    EosRWLockDestroy(&m_lock);
}

void* CXPLDRUXFile::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLDRUXFile*>(this);
    case kXEKIIDDRUXFile:
        return static_cast<IXEKDRUXFile*>(this);
    case kXEKIIDDRUXFileEditor: {
        auto* editor = static_cast<CXPLDRUXFileEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKDRUXFileEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

CXPLEditorObject* CXPLDRUXFile::GetEditor()
{
    return EnsureEditor<CXPLDRUXFileEditor>(this);
}

void CXPLDRUXFile::Release()
{
    delete this;
}

// ---- Opening --------------------------------------------------------------

int CXPLDRUXFile::OpenFile(const wchar_t* path, int32_t revisionCount)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    Close();
    if (path == nullptr || *path == 0)
        return 5;
    SourcePath = path;
    const int rc = EosSiteCode(OpenCore(revisionCount, kAccessWritable), kXPLFileOpenPath);
    if (rc != 0)
        Close();
    return rc;
}

int CXPLDRUXFile::OpenFileOP(IXEKCBFileOP* callback, int32_t revisionCount)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    Close();
    if (callback == nullptr)
        return 5;
    SourcePath.Empty();
    SourceStream = new (std::nothrow) CXEKFileOp2Stream(callback);
    if (SourceStream == nullptr)
        return 8;
    const bool writable = callback->Open(false);
    const int rc = EosSiteCode(OpenCore(revisionCount, writable ? kAccessWritable : kAccessReadOnly),
                               writable ? kXPLFileOpenOPWritable : kXPLFileOpenOPReadOnly);
    if (rc != 0)
        Close();
    return rc;
}

IXEKDRUXFile* CXPLDRUXFile::Duplicate(int32_t revisionCount)
{
    std::unique_ptr<CXPLDRUXFile> copy(new (std::nothrow) CXPLDRUXFile());
    if (copy == nullptr)
        return nullptr;
    copy->ResourceFolder = ResourceFolder;
    copy->WorkingFolder = WorkingFolder;
    copy->ThirdFolder = ThirdFolder;
    if (!SourcePath.IsEmpty()) {
        copy->SourcePath = SourcePath;
    } else if (SourceStream != nullptr) {
        copy->SourceStream = SourceStream->Clone();
        if (copy->SourceStream == nullptr)
            return nullptr;
    }
    if (copy->OpenCore(revisionCount, kAccessReadOnly) != 0)
        return nullptr;
    return copy.release();
}

int CXPLDRUXFile::OpenCore(int32_t revisionCount, int accessMode)
{
    if (SourcePath.IsEmpty() && SourceStream == nullptr)
        return kXPLFileNoSource;
    if (PackageContext == nullptr || Container == nullptr) {
        const int rc = MakeContainer();
        if (rc != 0)
            return rc;
    }
    if (MainEntry != nullptr)
        return 0;

    const bool readOnly = accessMode == kAccessReadOnly;
    int rc;
    if (!SourcePath.IsEmpty()) {
        rc = revisionCount <= 0
                 ? EosSiteCode(Container->OpenFile(SourcePath.GetBuffer(), readOnly),
                               kXPLFileOpenPathLatest)
                 : EosSiteCode(Container->OpenFileRevision(SourcePath.GetBuffer(), revisionCount),
                               kXPLFileOpenPathRevision);
    } else {
        rc = revisionCount <= 0
                 ? EosSiteCode(Container->OpenStream(SourceStream, readOnly), kXPLFileOpenStreamLatest)
                 : EosSiteCode(Container->OpenStreamRevision(SourceStream, revisionCount),
                               kXPLFileOpenStreamRevision);
    }
    if (rc != 0)
        return rc;
    return ReadMainEntry();
}

int CXPLDRUXFile::MakeContainer()
{
    auto context = std::make_unique<CXPLDocContext>(ResourceFolder);
    int rc = context->OpenXMLHelper();
    if (rc != 0)
        return EosSiteCode(rc, kXPLFileContextPrepare);

    CUnicodeString temp;
    rc = XPLGetTempFilePath(WorkingFolder, temp, &TempFolderMark);
    if (rc != 0)
        return EosSiteCode(EosSiteCode(rc, kXPLFileTempFolder), kXPLFileMakeContainer);
    TempFolder = temp;
    const __XDA_SETTINGS settings = {temp.GetBuffer(), ResourceFolder.GetBuffer(),
                                     kContainerTableFlags, kContainerNoWorkFolder, kContainerFlat};
    druxns::IEosContainer* container = nullptr;
    rc = CreateXDAContainer(1, &settings, &container);
    if (rc != 0)
        return EosSiteCode(EosSiteCode(rc, kXPLFileCreateContainer), kXPLFileMakeContainer);
    if (container == nullptr)
        return 8;
    std::unique_ptr<druxns::IEosContainer> owned(container);
    rc = context->SetContainer(container);
    if (rc != 0)
        return EosSiteCode(rc, kXPLFileSetContainer);
    Container = owned.release();
    PackageContext = context.release();
    Context = PackageContext;
    return 0;
}

int CXPLDRUXFile::ReadMainEntry()
{
    if (PackageContext == nullptr)
        return kXPLFileProbeNoContext;
    auto entry = std::make_unique<CXPLMainEntry>();
    entry->SetOwner(this);
    int rc = entry->Probe(PackageContext);
    if (rc != 0)
        return EosSiteCode(EosSiteCode(rc, kXPLFileProbeParse), kXPLFileProbe);
    MainEntry = entry.release();

    PackageContext->SetVersion(MainEntry->Version, static_cast<uint32_t>(MainEntry->SubsetType));
    rc = MainEntry->ReadWhole(PackageContext);
    if (rc != 0)
        return EosSiteCode(EosSiteCode(rc, kXPLFileMainEntryParse), kXPLFileReadMainEntry);
    Documents.assign(static_cast<size_t>(MainEntry->GetDocBodyCount()), nullptr);
    return 0;
}

void CXPLDRUXFile::Close()
{
    for (CXPLDocument* document : Documents)
        delete document;
    Documents.clear();
    delete Container;
    Container = nullptr;
    if (!TempFolder.IsEmpty()) {
        EosRemoveDirTree(TempFolder.GetBuffer());
        TempFolder.Empty();
    }
    EosReleaseInUse(TempFolderMark);
    TempFolderMark = -1;
    delete MainEntry;
    MainEntry = nullptr;
    delete PackageContext;
    PackageContext = nullptr;
    Context = nullptr;
    delete SourceStream;
    SourceStream = nullptr;
}

// ---- Queries --------------------------------------------------------------

int CXPLDRUXFile::GetVersion(int32_t* version, int32_t* subsetType)
{
    if (MainEntry == nullptr)
        return 1;
    if (version != nullptr)
        *version = MainEntry->Version;
    if (subsetType != nullptr)
        *subsetType = MainEntry->SubsetType;
    return 0;
}

int CXPLDRUXFile::GetRevisionCount(int32_t* count)
{
    if (Container == nullptr || MainEntry == nullptr)
        return 1;
    if (count != nullptr)
        *count = Container->GetBlockCount();
    return 0;
}

int CXPLDRUXFile::GetDocCount(int32_t* count)
{
    if (MainEntry == nullptr)
        return 1;
    if (count != nullptr)
        *count = MainEntry->GetDocBodyCount();
    return 0;
}

int32_t CXPLDRUXFile::GetDocumentCount() const
{
    return MainEntry != nullptr ? MainEntry->GetDocBodyCount() : 0;
}

int32_t CXPLDRUXFile::FindDocIndex(const CUnicodeString& docID) const
{
    return MainEntry != nullptr ? MainEntry->FindDocBody(docID) : -1;
}

int CXPLDRUXFile::FindDoc(const wchar_t* docID, int32_t* index)
{
    const int32_t found = docID != nullptr ? FindDocIndex(CUnicodeString(docID)) : -1;
    if (index != nullptr)
        *index = found;
    return found < 0 ? 1 : 0;
}

IXEKDocInfo* CXPLDRUXFile::GetDocInfo(int32_t index)
{
    CXPLDocInfo* info = MainEntry != nullptr ? MainEntry->GetDocInfo(index) : nullptr;
    return info;
}

int CXPLDRUXFile::IsDocProtected(int32_t index)
{
    if (MainEntry == nullptr)
        return 0;
    switch (MainEntry->GetProtectionState(index)) {
    case kXPLSecurityLoaded: {
        const CXPLSecurity* security = MainEntry->GetSecurity(index);
        return security != nullptr && security->IsProtected() ? 1 : 0;
    }
    case kXPLProtectionError:
        return 1;
    default:
        return 0;
    }
}

int CXPLDRUXFile::GetDocProtectionKind(int32_t index)
{
    if (MainEntry == nullptr)
        return 0;
    switch (MainEntry->GetProtectionState(index)) {
    case kXPLSecurityLoaded: {
        const CXPLSecurity* security = MainEntry->GetSecurity(index);
        return security != nullptr ? security->GetProtectionKind() : 0;
    }
    case kXPLProtectionError:
        return 1;
    default:
        return 0;
    }
}

// ---- Documents ------------------------------------------------------------

CXPLDocContext* CXPLDRUXFile::MakeDocumentContext() const
{
    if (MainEntry == nullptr || Container == nullptr)
        return nullptr;
    auto context = std::unique_ptr<CXPLDocContext>(new (std::nothrow) CXPLDocContext(ResourceFolder));
    if (context == nullptr || context->OpenXMLHelper() != 0 || context->XMLHelper == nullptr)
        return nullptr;
    if (context->SetContainer(Container) != 0)
        return nullptr;
    context->SetVersion(MainEntry->Version, static_cast<uint32_t>(MainEntry->SubsetType));
    return context.release();
}

int CXPLDRUXFile::CheckDocumentPassword(int32_t index, CXPLDocContext* context,
                                        const wchar_t* password)
{
    switch (MainEntry->GetProtectionState(index)) {
    case kXPLUnprotected:
        return 0;
    case kXPLSecurityLoaded:
        break;
    default:
        // A security part that cannot be read protects the document from
        // every password.
        return kXPLFileWrongPassword;
    }
    CXPLSecurity* security = MainEntry->GetSecurity(index);
    if (security == nullptr)
        return kXPLFileWrongPassword;
    context->Security = security;
    // The password itself must open the document: a level reached before
    // with another password does not hand the document out.
    if (security->IsProtected() &&
        security->OpenWithPassword(password != nullptr ? password : L"") == kXPLAccessNone)
        return kXPLFileWrongPassword;
    return 0;
}

int CXPLDRUXFile::OpenDocument(int32_t index, const wchar_t* password, CXPLDocument** document)
{
    *document = nullptr;
    if (MainEntry == nullptr)
        return kXPLFileOpenDocNoMainEntry;
    if (index < 0 || index >= MainEntry->GetDocBodyCount())
        return kXPLFileOpenDocBadIndex;
    if (static_cast<size_t>(index) >= Documents.size())
        return kXPLFileOpenDocNoSlot;

    if (CXPLDocument* open = Documents[static_cast<size_t>(index)]) {
        // An open protected document is handed out only for a password that
        // opens it.
        const int rc = CheckDocumentPassword(index, open->Context, password);
        if (rc != 0)
            return rc;
        *document = open;
        return 0;
    }

    CXPLDocContext* context = MakeDocumentContext();
    if (context == nullptr)
        return 8;
    auto made = std::unique_ptr<CXPLDocument>(new (std::nothrow) CXPLDocument(
        context, MainEntry->GetDocRoot(index), index, MainEntry->GetDocBody(index), this));
    if (made == nullptr) {
        delete context;
        return 8;
    }
    int rc = CheckDocumentPassword(index, context, password);
    if (rc != 0)
        return rc;
    rc = made->LoadPart();
    if (rc != 0)
        return EosSiteCode(rc, kXPLFileOpenDocLoad);
    Documents[static_cast<size_t>(index)] = made.get();
    *document = made.release();
    return 0;
}

int CXPLDRUXFile::OpenDoc(IXEKDoc** document, int32_t index, const wchar_t* password)
{
    if (document == nullptr)
        return 5;
    *document = nullptr;
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    CXPLDocument* opened = nullptr;
    const int rc = EosSiteCode(OpenDocument(index, password, &opened), kXPLFileOpenDocFailed);
    if (rc != 0)
        return rc;
    if (opened == nullptr)
        return kXPLFileOpenDocNone;
    *document = opened;
    return 0;
}

void CXPLDRUXFile::CloseDoc(IXEKDoc* document)
{
    if (document == nullptr)
        return;
    for (size_t i = 0; i < Documents.size(); ++i) {
        if (Documents[i] != nullptr && static_cast<IXEKDoc*>(Documents[i]) == document) {
            delete Documents[i];
            Documents[i] = nullptr;
            if (MainEntry != nullptr)
                MainEntry->DropSecurity(static_cast<int32_t>(i));
            return;
        }
    }
}

int CXPLDRUXFile::ValidateDoc(int32_t index, __XEK_VALIDATIONENTRY** entries, int32_t* count,
                              const wchar_t* password)
{
    if (entries == nullptr || count == nullptr)
        return 5;
    *entries = nullptr;
    *count = 0;
    if (MainEntry == nullptr)
        return kXPLFileValidateNoMainEntry;
    if (index < 0 || index >= MainEntry->GetDocBodyCount())
        return kXPLFileValidateBadIndex;
    CXPLDocContext* context = MakeDocumentContext();
    if (context == nullptr)
        return 8;
    context->ParseLog.Enable(true);
    context->Validating = true;
    auto document = std::unique_ptr<CXPLDocument>(new (std::nothrow) CXPLDocument(
        context, MainEntry->GetDocRoot(index), index, MainEntry->GetDocBody(index), this));
    if (document == nullptr) {
        delete context;
        return 8;
    }

    int rc = CheckDocumentPassword(index, context, password);
    if (rc == 0) {
        context->ParseLog.SetPartName(document->PartPath.GetBuffer());
        if (document->LoadPart() != 0) {
            context->ParseLog.AddError(kDiagDocumentUnreadable, nullptr);
        } else if (document->StructureRoot.IsEmpty() && context->Subset == kSubsetM) {
            context->ParseLog.AddWarning(kDiagNoStructureRoot, nullptr);
        }
    }

    const uint32_t logged = context->ParseLog.GetCount();
    if (logged > 0) {
        auto* made = new (std::nothrow) __XEK_VALIDATIONENTRY[logged];
        if (made != nullptr) {
            for (uint32_t i = 0; i < logged; ++i) {
                XPLParseDiagnostic diagnostic = {kXPLLevelWarning, 0, nullptr, nullptr};
                context->ParseLog.GetEntry(i, &diagnostic);
                made[i] = {diagnostic.Level, diagnostic.Code, diagnostic.PartName, diagnostic.Message};
            }
            *entries = made;
            *count = static_cast<int32_t>(logged);
        }
    }
    return rc;
}

void CXPLDRUXFile::FreeValidateResult(__XEK_VALIDATIONENTRY* entries, int32_t count)
{
    if (entries == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        delete[] entries[i].Part;
        delete[] entries[i].Message;
    }
    delete[] entries;
}
