#include "drux/core/XPLMainEntry.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/schema/ParseDriver.h"
#include "drux/trees/XPLSchemaSet.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLDOM.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLSecurity.h"

#include <climits>
#include <memory>

const wchar_t kXPLMainEntryPath[] = L"/__main.xml";

namespace {

// Writes one attribute whose value is a wide C string.
int WriteCStringAttribute(IEosXMLSAXWriter* writer, const wchar_t* name, const wchar_t* text)
{
    int rc = writer->StartAttribute(name);
    if (rc == 0)
        rc = writer->WriteText(text, -1, false);
    if (rc == 0)
        rc = writer->EndAttribute();
    return rc;
}

const wchar_t* VersionText(int32_t version)
{
    switch (version) {
    case 256:
        return L"1.0";
    case 257:
        return L"1.1";
    case 258:
        return L"1.2";
    case 259:
        return L"1.3";
    default:
        return nullptr;
    }
}

}  // namespace

// ---- CXPLRevisionTrack ----------------------------------------------------

CXPLRevisionTrack::~CXPLRevisionTrack()
{
    delete DocRevisions;
}

CXPLEditorObject* CXPLRevisionTrack::GetEditor()
{
    return EnsureEditor<CXPLRevisionTrackEditor>(this);
}

int32_t CXPLRevisionTrack::GetLastRevisionNumber() const
{
    int32_t last = 0;
    if (DocRevisions != nullptr) {
        for (const __XPL_DOCREVISION& revision : *DocRevisions) {
            if (revision.RevisionNumber > last)
                last = revision.RevisionNumber;
        }
    }
    return last;
}

int32_t CXPLRevisionTrack::GetSeqNumberOfRevision(int32_t revision) const
{
    if (revision <= 0 || DocRevisions == nullptr)
        return 0;
    for (const __XPL_DOCREVISION& record : *DocRevisions) {
        if (record.RevisionNumber == revision)
            return record.PhysicalSeqNumber;
    }
    return 0;
}

int32_t CXPLRevisionTrack::GetRevisionOfSeqNumber(int32_t sequence) const
{
    if (sequence <= 0 || DocRevisions == nullptr)
        return 0;
    for (const __XPL_DOCREVISION& record : *DocRevisions) {
        if (record.PhysicalSeqNumber == sequence)
            return record.RevisionNumber;
    }
    return 0;
}

int CXPLRevisionTrack::CompleteLoad()
{
    if (DocRevisions == nullptr || DocRevisions->empty())
        return kXPLTrackEmpty;
    for (const __XPL_DOCREVISION& record : *DocRevisions) {
        if (record.PhysicalSeqNumber <= 0 || record.RevisionNumber <= 0)
            return kXPLTrackBadRevision;
    }
    return 0;
}

// ---- CXPLDocBody ----------------------------------------------------------

CXPLDocBody::~CXPLDocBody()
{
    delete DocInfo;
    delete RevisionTrack;
    delete Security;
}

CXPLEditorObject* CXPLDocBody::GetEditor()
{
    return EnsureEditor<CXPLDocBodyEditor>(this);
}

int CXPLDocBody::CompleteLoad(CXPLMainEntry* mainEntry)
{
    // Paths read from a book name package entries only: ".." stops at the
    // package root.
    const CUnicodeString root(L"/");
    if (!SecDescription.IsEmpty())
        MakeAbsolutePath(SecDescription, root);
    if (!DocRoot.IsEmpty())
        MakeAbsolutePath(DocRoot, root);
    if (mainEntry != nullptr && mainEntry->RevisionTracks != nullptr &&
        !mainEntry->RevisionTracks->empty()) {
        std::vector<CXPLRevisionTrack*>& tracks = *mainEntry->RevisionTracks;
        CXPLRevisionTrack* last = tracks.back();
        tracks.pop_back();
        for (CXPLRevisionTrack* track : tracks)
            delete track;
        tracks.clear();
        delete RevisionTrack;
        RevisionTrack = last;
        last->SetOwner(this);
    }
    return 0;
}

// ---- CXPLMainEntry --------------------------------------------------------

CXPLMainEntry::~CXPLMainEntry()
{
    XPLDeleteOwnedList(RevisionTracks);
    XPLDeleteOwnedList(DocBodies);
}

CXPLEditorObject* CXPLMainEntry::GetEditor()
{
    return EnsureEditor<CXPLMainEntryEditor>(this);
}

int CXPLMainEntry::Load(CXPLDocContext* context)
{
    const int rc = Probe(context);
    if (rc != 0)
        return rc;
    context->SetVersion(Version, static_cast<uint32_t>(SubsetType));
    return ReadWhole(context);
}

int CXPLMainEntry::Probe(CXPLDocContext* context)
{
    if (context == nullptr)
        return 5;
    Context = context;
    const CUnicodeString path(kXPLMainEntryPath);

    // The probe reads only the three attributes of the root.
    CXPLXMLElementParser* probe = GetMainEntryProbeSchema();
    if (probe == nullptr)
        return 8;
    Version = DRUX_VERSION(0);
    SubsetType = DRUX_SUBSET(0);
    context->ParseLog.SetPartName(path.GetBuffer());
    int rc;
    {
        CXPLParserSAXHandler handler(probe, this, &context->ParseLog);
        rc = context->ParsePart(path, &handler, &handler);
    }
    // A main entry whose version or subset is missing or unknown is refused
    // as such, also when its root failed for that reason.
    if (rc != 0 && rc != kXPLContextParseFailed)
        return rc;
    if (Version == 0)
        return kXPLMainEntryNoVersion;
    if (SubsetType == 0)
        return kXPLMainEntryNoSubset;
    return rc;
}

int CXPLMainEntry::ReadWhole(CXPLDocContext* context)
{
    if (context == nullptr)
        return 5;
    Context = context;
    const CUnicodeString path(kXPLMainEntryPath);
    CXPLXMLElementParser* tree =
        context->SchemaSet != nullptr ? context->SchemaSet->GetMainEntrySchema() : nullptr;
    if (tree == nullptr)
        return 8;
    CXPLParserSAXHandler handler(tree, this, &context->ParseLog);
    return context->ParsePart(path, &handler, &handler);
}

int32_t CXPLMainEntry::GetDocBodyCount() const
{
    return DocBodies != nullptr ? static_cast<int32_t>(DocBodies->size()) : 0;
}

CXPLDocBody* CXPLMainEntry::GetDocBody(int32_t index) const
{
    if (index < 0 || index >= GetDocBodyCount())
        return nullptr;
    return (*DocBodies)[static_cast<size_t>(index)];
}

CXPLDocInfo* CXPLMainEntry::GetDocInfo(int32_t index) const
{
    const CXPLDocBody* body = GetDocBody(index);
    return body != nullptr ? body->DocInfo : nullptr;
}

CXPLRevisionTrack* CXPLMainEntry::GetRevisionTrack(int32_t index) const
{
    const CXPLDocBody* body = GetDocBody(index);
    return body != nullptr ? body->RevisionTrack : nullptr;
}

CUnicodeString CXPLMainEntry::GetDocRoot(int32_t index) const
{
    const CXPLDocBody* body = GetDocBody(index);
    return body != nullptr ? body->DocRoot : CUnicodeString();
}

CUnicodeString CXPLMainEntry::GetSecDescription(int32_t index) const
{
    const CXPLDocBody* body = GetDocBody(index);
    return body != nullptr ? body->SecDescription : CUnicodeString();
}

int32_t CXPLMainEntry::FindDocBody(const CUnicodeString& docID) const
{
    if (docID.IsEmpty())
        return -1;
    for (int32_t i = 0; i < GetDocBodyCount(); ++i) {
        const CXPLDocBody* body = (*DocBodies)[static_cast<size_t>(i)];
        if (body != nullptr && body->DocInfo != nullptr &&
            body->DocInfo->DocID.CompareNoCase(docID.GetBuffer()) == 0)
            return i;
    }
    return -1;
}

CXPLSecurity* CXPLMainEntry::GetSecurity(int32_t index, int* code)
{
    int rc = 0;
    CXPLSecurity* security = nullptr;
    CXPLDocBody* body = GetDocBody(index);
    if (index < 0) {
        rc = kXPLSecurityBadIndex;
    } else if (body == nullptr || body->SecDescription.IsEmpty()) {
        rc = kXPLSecurityNoPath;
    } else if (body->Security != nullptr) {
        security = body->Security;
    } else {
        rc = LoadSecurity(body, &security);
        body->SecurityError = rc;
        if (rc == 0) {
            body->SetSecurity(security);
            security->SetOwner(body);
        }
    }
    if (code != nullptr)
        *code = rc;
    return security;
}

XPLProtectionState CXPLMainEntry::GetProtectionState(int32_t index, int* code)
{
    int rc = 0;
    const CXPLSecurity* security = GetSecurity(index, &rc);
    if (code != nullptr)
        *code = rc;
    if (security != nullptr)
        return kXPLSecurityLoaded;
    // Only a body that names no security part is unprotected; an index
    // outside the list has no document to protect.
    if (rc == kXPLSecurityNoPath || rc == kXPLSecurityBadIndex)
        return kXPLUnprotected;
    return kXPLProtectionError;
}

int CXPLMainEntry::LoadSecurity(CXPLDocBody* body, CXPLSecurity** out)
{
    *out = nullptr;
    if (body->DocInfo == nullptr)
        return kXPLSecurityNoDocInfo;
    CXPLDocContext* context = Context;
    if (context == nullptr)
        return kXPLSecurityParseFailed;
    const CUnicodeString path = body->SecDescription;
    auto security = std::make_unique<CXPLSecurity>(context, path, body->DocInfo->DocID);
    security->Owner = body;

    context->ParseLog.SetPartName(path.GetBuffer());
    CXPLXMLElementParser* tree =
        context->SchemaSet != nullptr ? context->SchemaSet->GetSecuritySchema() : nullptr;
    if (tree == nullptr)
        return kXPLSecurityParseFailed;
    int rc;
    {
        CXPLParserSAXHandler handler(tree, security.get(), &context->ParseLog);
        rc = context->ParsePart(path, &handler, &handler);
    }
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityParseFailed);

    uint8_t* bytes = nullptr;
    int64_t size = 0;
    rc = context->ReadPartBytes(path, XPLCryptInfo(), &bytes, &size, false);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityReadFailed);
    std::unique_ptr<uint8_t[]> owned(bytes);
    if (context->XMLHelper == nullptr)
        return kXPLSecurityNoXMLHelper;
    if (size <= 0 || size > UINT32_MAX)
        return kXPLSecurityNotXML;
    std::unique_ptr<CXMLDOMDocument> dom(
        CXMLDOMDocument::LoadFromBuffer(bytes, static_cast<uint32_t>(size)));
    if (dom == nullptr)
        return kXPLSecurityNotXML;
    CXMLDOMNode root;
    rc = dom->GetRootElement(&root);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityNoRoot);
    rc = security->LoadBindingData(&root);
    if (rc != 0)
        return EosSiteCode(rc, kXPLSecurityLocalFailed);
    *out = security.release();
    return 0;
}

void CXPLMainEntry::DropSecurity(int32_t index)
{
    CXPLDocBody* body = GetDocBody(index);
    if (body == nullptr)
        return;
    delete body->Security;
    body->Security = nullptr;
    body->SecurityError = 0;
}

// ---- CXPLRevisionTrackEditor ----------------------------------------------

int CXPLRevisionTrackEditor::AppendRevision(int32_t sequence, int32_t revision)
{
    CXPLRevisionTrack* track = GetTrack();
    if (track->DocRevisions == nullptr)
        track->DocRevisions = new std::vector<__XPL_DOCREVISION>();
    __XPL_DOCREVISION record;
    record.PhysicalSeqNumber = sequence;
    record.RevisionNumber = revision;
    track->DocRevisions->push_back(record);
    return NotifyChanged();
}

int CXPLRevisionTrackEditor::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const CXPLRevisionTrack* track = GetTrack();
    if (track->DocRevisions == nullptr || track->DocRevisions->empty())
        return kXPLTrackWriteEmpty;
    for (const __XPL_DOCREVISION& record : *track->DocRevisions) {
        int rc = writer->StartElement(L"DocRevision", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTrackWriteStart);
        rc = XPLWriteIntAttribute(writer, L"PhysicalSeqNumber", record.PhysicalSeqNumber);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTrackWriteSeq);
        rc = XPLWriteIntAttribute(writer, L"RevisionNumber", record.RevisionNumber);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTrackWriteRevision);
        rc = writer->EndElement(L"DocRevision", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLTrackWriteEnd);
    }
    return 0;
}

// ---- CXPLDocBodyEditor ----------------------------------------------------

int CXPLDocBodyEditor::SetDocRoot(const CUnicodeString& path)
{
    if (path.IsEmpty())
        return kXPLBodyEmptyDocRoot;
    CXPLDocBody* body = GetBody();
    body->DocRoot = path;
    if (body->DocInfo == nullptr) {
        auto info = std::make_unique<CXPLDocInfo>();
        info->SetOwner(body);
        auto* editor = static_cast<CXPLDocInfoEditor*>(info->GetEditor());
        const int rc = editor != nullptr ? editor->RenewDocID() : 1;
        if (rc != 0)
            return EosSiteCode(rc, kXPLBodyNewDocInfo);
        body->DocInfo = info.release();
    }
    return NotifyChanged();
}

int CXPLDocBodyEditor::SetSecDescription(const CUnicodeString& path)
{
    GetBody()->SecDescription = path;
    return NotifyChanged();
}

int CXPLDocBodyEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLDocBody* body = GetBody();
    if (!body->SecDescription.IsEmpty()) {
        const int rc = XPLWritePathElement(writer, L"SecDescription", body->SecDescription,
                                           kXPLBodyWriteSecDescription);
        if (rc != 0)
            return rc;
    }

    if (body->DocInfo == nullptr)
        return kXPLBodyNoDocInfo;
    auto* infoEditor = static_cast<CXPLDocInfoEditor*>(body->DocInfo->GetEditor());
    if (infoEditor == nullptr)
        return kXPLBodyNoDocInfo;
    int rc = writer->StartElement(L"DocInfo", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLBodyDocInfoStart);
    rc = infoEditor->WriteXML(writer, subset, version, false);
    if (rc != 0)
        return EosSiteCode(rc, kXPLBodyDocInfoContent);
    rc = writer->EndElement(L"DocInfo", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLBodyDocInfoEnd);

    if (body->DocRoot.IsEmpty())
        return kXPLMainEntryMissingDocRoot;
    return XPLWritePathElement(writer, L"DocRoot", body->DocRoot, kXPLBodyWriteDocRoot);
}

// ---- CXPLMainEntryEditor --------------------------------------------------

int CXPLMainEntryEditor::InsertDocBody(int32_t index, const CUnicodeString& docRoot)
{
    CXPLMainEntry* mainEntry = GetMainEntry();
    if (index < 0 || index > mainEntry->GetDocBodyCount())
        return 5;
    auto body = std::make_unique<CXPLDocBody>();
    body->SetOwner(mainEntry);
    auto* editor = static_cast<CXPLDocBodyEditor*>(body->GetEditor());
    if (editor == nullptr)
        return kXPLMainEntryInsertBody;
    const int rc = editor->SetDocRoot(docRoot);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryInsertBody);
    if (mainEntry->DocBodies == nullptr)
        mainEntry->DocBodies = new std::vector<CXPLDocBody*>();
    mainEntry->DocBodies->insert(mainEntry->DocBodies->begin() + index, body.release());
    return NotifyChanged();
}

int CXPLMainEntryEditor::RemoveDocBody(int32_t index)
{
    CXPLMainEntry* mainEntry = GetMainEntry();
    if (mainEntry->DocBodies == nullptr)
        return 8;
    if (index < 0 || index >= mainEntry->GetDocBodyCount())
        return 5;
    delete (*mainEntry->DocBodies)[static_cast<size_t>(index)];
    mainEntry->DocBodies->erase(mainEntry->DocBodies->begin() + index);
    return NotifyChanged();
}

int CXPLMainEntryEditor::SetDocBodySecurity(int32_t index, CXPLSecurity* security)
{
    CXPLDocBody* body = GetMainEntry()->GetDocBody(index);
    if (security == nullptr || body == nullptr)
        return 1;
    auto* bodyEditor = static_cast<CXPLDocBodyEditor*>(body->GetEditor());
    if (bodyEditor == nullptr)
        return 8;
    if (body->Security != security) {
        delete body->Security;
        body->SetSecurity(security);
        security->SetOwner(body);
    }
    body->SecurityError = 0;
    bodyEditor->SetSecDescription(security->GetPartPath());
    return NotifyChanged();
}

int CXPLMainEntryEditor::AddRevision(int32_t index, int32_t sequence)
{
    CXPLDocBody* body = GetMainEntry()->GetDocBody(index);
    if (body == nullptr)
        return 1;
    if (body->RevisionTrack == nullptr) {
        auto* track = new CXPLRevisionTrack();
        track->SetOwner(body);
        body->SetRevisionTrack(track);
    }
    auto* trackEditor = static_cast<CXPLRevisionTrackEditor*>(body->RevisionTrack->GetEditor());
    if (trackEditor == nullptr)
        return 8;
    const int32_t last = body->RevisionTrack->GetLastRevisionNumber();
    if (sequence > 0 && last != INT32_MAX)
        trackEditor->AppendRevision(sequence, last + 1);
    return NotifyChanged();
}

int CXPLMainEntryEditor::WriteMainEntry(IEosStream* stream, int32_t version, uint32_t subset,
                                        bool withoutRevisions)
{
    if (stream == nullptr)
        return 5;
    std::unique_ptr<IEosXMLSAXWriter> writer(
        CreateXMLSAXStreamWriter(stream, CUnicodeString(kXPLMainEntryPath)));
    if (writer == nullptr)
        return 3998;
    CXPLMainEntry* mainEntry = GetMainEntry();

    int rc = writer->StartDocument(nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryStartDocument);
    rc = writer->StartElement(L"__main", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryStartRoot);

    const wchar_t* versionText = VersionText(version);
    if (versionText == nullptr)
        return kXPLMainEntryBadVersion;
    rc = WriteCStringAttribute(writer.get(), L"Version", versionText);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryWriteVersion);

    if (mainEntry->PhysicalModel != 1)
        return kXPLMainEntryBadPhysicalModel;
    rc = WriteCStringAttribute(writer.get(), L"PhysicalModel", L"XDA");
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryWritePhysicalModel);

    const wchar_t* subsetText = nullptr;
    if (subset == 16) {
        subsetText = L"DRUX_Full";
    } else if (subset == 1) {
        subsetText = L"DRUX_A";
    } else if (subset == 8) {
        if (version <= 256)
            return kXPLMainEntrySubsetNeeds11;
        subsetText = L"DRUX_M";
    } else {
        return kXPLMainEntryBadSubset;
    }
    rc = WriteCStringAttribute(writer.get(), L"SubsetType", subsetText);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryWriteSubset);

    if (mainEntry->GetDocBodyCount() == 0)
        return kXPLMainEntryNoBody;
    for (CXPLDocBody* body : *mainEntry->DocBodies) {
        if (!withoutRevisions && body->RevisionTrack != nullptr) {
            auto* trackEditor =
                static_cast<CXPLRevisionTrackEditor*>(body->RevisionTrack->GetEditor());
            if (trackEditor == nullptr)
                return 8;
            if ((rc = writer->StartElement(L"RevisionTrack", nullptr)) != 0)
                return EosSiteCode(rc, kXPLMainEntryTrackStart);
            if ((rc = trackEditor->Write(writer.get())) != 0)
                return EosSiteCode(rc, kXPLMainEntryTrackContent);
            if ((rc = writer->EndElement(L"RevisionTrack", nullptr)) != 0)
                return EosSiteCode(rc, kXPLMainEntryTrackEnd);
        }
        auto* bodyEditor = static_cast<CXPLDocBodyEditor*>(body->GetEditor());
        if (bodyEditor == nullptr)
            return kXPLMainEntryNoBodyEditor;
        if ((rc = writer->StartElement(L"DocBody", nullptr)) != 0)
            return EosSiteCode(rc, kXPLMainEntryBodyStart);
        if ((rc = bodyEditor->Write(writer.get(), subset, version)) != 0)
            return EosSiteCode(rc, kXPLMainEntryBodyContent);
        if ((rc = writer->EndElement(L"DocBody", nullptr)) != 0)
            return EosSiteCode(rc, kXPLMainEntryBodyEnd);
    }

    rc = writer->EndElement(L"__main", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryEndRoot);
    rc = writer->EndDocument();
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryEndDocument);
    return 0;
}

int CXPLMainEntryEditor::Save(druxns::IEosContainer* container, bool asCopy, int32_t version,
                              uint32_t subset)
{
    if (container == nullptr)
        return 5;
    if (!IsModified() && !asCopy) {
        EndChange();
        return 0;
    }
    IEosStream* stream = nullptr;
    int rc = CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite);
    if (rc != kEosOK || stream == nullptr)
        return EosSiteCode(rc != kEosOK ? rc : 1, kXPLMainEntryNoStream);
    std::unique_ptr<IEosStream, void (*)(IEosStream*)> owned(stream, [](IEosStream* s) {
        ReleaseEosStream(&s);
    });

    const CXPLMainEntry* mainEntry = GetMainEntry();
    if (asCopy)
        rc = EosSiteCode(WriteMainEntry(stream, version, subset, true), kXPLMainEntryWriteCopy);
    else
        rc = EosSiteCode(WriteMainEntry(stream, mainEntry->Version, static_cast<uint32_t>(mainEntry->SubsetType),
                                 false),
                  kXPLMainEntryWriteOwn);
    if (rc != 0)
        return rc;

    const __XDA_ECSITEM chain[2] = {{static_cast<uint8_t>(kXDACodeDeflate), nullptr},
                                    {static_cast<uint8_t>(kXDACodeEnd), nullptr}};
    rc = container->AddEntryFromStream(kXPLMainEntryPath, stream, chain, 2, false);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMainEntryStore);
    if (!asCopy)
        EndChange();
    return 0;
}
