/*
 * Gives a document access to its parts in a package and keeps the settings its objects share:
 * version, unit, security, font engine and unit IDs. Reads take a part from the document's own
 * container, and writes go to the container GetContainer answers. Each transfer carries a crypt
 * record whose refusal code ends the call before the container is asked. Parsing picks a reader by
 * the stored form of the part, with one binary schema shared under a mutex. The container has to
 * be set before the version, which is passed on to it.
 */
#include "drux/core/XPLDocContext.h"

#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/EosStream.h"
#include "package/sxc/SXCLibStream.h"
#include "package/sxc/SXCSAXReader.h"
#include "package/sxc/SXCSchema.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/SAXReader.h"
#include "package/xml/XMLDOM.h"
#include "drux/security/XPLSecurity.h"

#include <cmath>
#include <memory>
#include <new>

const wchar_t kXPLPackageSchemaEntry[] = L"/__ECSEnv/01/Schema.bsg";

namespace {

// Entry types answered by the container.
constexpr int kEntryFile = 2;

// The encoding chain of a write: the caller's code, then encryption with
// the record's key when it has one, then the end of the chain.
struct EncodingChain {
    // Items points into this object and Key points into the crypt record's buffers. The chain must
    // therefore not be copied, and both it and the record have to live until the container call
    // returns.
    __XDA_KEYRECORD Key = {};
    __XDA_ECSITEM Items[3] = {};
    int Count = 0;

    EncodingChain(int encoding, const XPLCryptInfo& crypt)
    {
        // With a key the chain is the caller's code, encryption and end, Count 3; without one it
        // is the caller's code and end, Count 2.
        Items[Count++] = {static_cast<uint8_t>(encoding), nullptr};
        if (crypt.HasKey()) {
            Key = {crypt.Key, crypt.KeyLength, crypt.Method.GetBuffer()};
            Items[Count++] = {static_cast<uint8_t>(kXDACodeAES), &Key};
        }
        Items[Count++] = {static_cast<uint8_t>(kXDACodeEnd), nullptr};
    }
};

// A read request: decode fully (or keep binary XML as it is) with the
// record's key.
struct ReadRequest {
    __XDA_KEYRECORD Key = {};
    __XDA_ECSITEM Item = {};

    ReadRequest(uint8_t code, const XPLCryptInfo& crypt)
    {
        Item.code = code;
        if (crypt.HasKey()) {
            // The request borrows the record's key buffers, so the record has to outlive the
            // request.
            Key = {crypt.Key, crypt.KeyLength, crypt.Method.GetBuffer()};
            Item.key = &Key;
        }
    }
};

// Closes a stream handed out by the container (the container keeps it).
struct StreamCloser {
    IEosStream* Stream;
    ~StreamCloser()
    {
        if (Stream != nullptr)
            Stream->Close();
    }
};

}  // namespace

// ---- Life and set-up ------------------------------------------------------

CXPLDocContext::CXPLDocContext(const CUnicodeString& resourceFolder) : ResourceFolder(resourceFolder)
{
    DefaultPieceStyle = new CXPLPieceStyle();
    // The style points back to this context, which owns it and deletes it in the destructor.
    DefaultPieceStyle->Context = this;
    ReaderMutex = EosMutexCreate();
}

CXPLDocContext::~CXPLDocContext()
{
    // The container is not deleted here, since the package file owns it. The font engine is
    // stopped while the objects below still exist, and the mutex goes last.
    CloseXMLHelper();
    CloseRoadMap();
    CloseFontEngine();
    delete DefaultPieceStyle;
    delete BinarySchema;
    delete UnitIDs;
    EosMutexDestroy(ReaderMutex);
}

int CXPLDocContext::OpenXMLHelper()
{
    if (XMLHelper == nullptr)
        XMLHelper = new CXPLXMLHelper();
    return 0;
}

int CXPLDocContext::CloseXMLHelper()
{
    delete XMLHelper;
    XMLHelper = nullptr;
    return 0;
}

int CXPLDocContext::SetContainer(IEosContainer* container)
{
    // A road map is made for one container, so a change of container replaces it; pointers to the
    // earlier road map are invalid afterwards.
    CloseRoadMap();
    Container = container;
    RoadMap = new CXPLRoadMap(container);
    return 0;
}

int CXPLDocContext::CloseRoadMap()
{
    delete RoadMap;
    RoadMap = nullptr;
    return 0;
}

void CXPLDocContext::SetVersion(int32_t version, uint32_t subset)
{
    Version = version;
    Subset = subset;
    // Without a container the numbers are only stored. SetContainer does not pass them on later,
    // so the version has to be set again after a change of container.
    if (Container != nullptr)
        Container->SetSchemaVersion(static_cast<int>(subset), version);
    SchemaSet = GetSchemaSet(version, subset);
}

void CXPLDocContext::SetDefaultUnit(double millimetres)
{
    // A negative or nearly zero unit would give a useless factor in the division below: 0.00005
    // becomes 0.1, while 0.0001 is still accepted.
    if (millimetres < 0 || std::fabs(millimetres) < 0.0001)
        millimetres = 0.1;
    Unit = millimetres;
    // Kept in step with the unit, since it is the number of units in a point: a unit of 0.2 gives
    // half the factor of 0.1.
    PointsToUnit = kMillimetresPerPoint / millimetres;
}

int CXPLDocContext::EnsureFontEngine()
{
    if (FontEngine != nullptr)
        return 0;
    // The member is set only after Init succeeded, so a failed attempt frees its engine and a
    // later call tries again.
    auto engine = std::make_unique<CXPLFontEngine>();
    engine->Context = this;
    const int rc = engine->Init();
    if (rc != 0)
        return EosSiteCode(rc, kXPLContextNoFontEngine);
    engine->SetCodeConvertOwner(ResourceFolder.GetBuffer());
    FontEngine = engine.release();
    return 0;
}

int CXPLDocContext::CloseFontEngine()
{
    if (FontEngine != nullptr) {
        FontEngine->Stop();
        delete FontEngine;
        // Null lets EnsureFontEngine make a new engine later.
        FontEngine = nullptr;
    }
    return 0;
}

IEosContainer* CXPLDocContext::GetContainer() const
{
    // Parts being saved into another package are written to SaveTarget; the reading methods use
    // Container directly and are not redirected.
    return SaveTarget != nullptr ? SaveTarget : Container;
}

int CXPLDocContext::NotifyStructureChanged()
{
    // Without a structure root there is nothing to refresh, which counts as success.
    return StructureRoot != nullptr ? StructureRoot->Refresh() : 0;
}

int CXPLDocContext::RebuildStructure()
{
    return StructureRoot != nullptr ? StructureRoot->RebuildStructure() : 0;
}

CXPLStructureView* CXPLDocContext::GetStructureView() const
{
    return StructureRoot != nullptr ? StructureRoot->GetStructureView() : nullptr;
}

// ---- Security -------------------------------------------------------------

CXPLSecurity* CXPLDocContext::GetSecurity() const
{
    if (Security == nullptr)
        return nullptr;
    // A pending security holds the protection the next save writes with, while the parts already
    // in the package still need the current one.
    if (CXPLSecurity* pending = Security->GetPendingSecurity())
        return pending;
    return Security;
}

XPLCryptInfo CXPLDocContext::GetDocumentCryptInfo() const
{
    XPLCryptInfo record;
    // Reads the current security and not the pending one, because this key has to open parts as
    // they are stored now. Without security the record stays as constructed.
    if (Security != nullptr)
        Security->GetDocumentKey(&record);
    return record;
}

XPLCryptInfo CXPLDocContext::GetSaveCryptInfo() const
{
    XPLCryptInfo record;
    // Goes through GetSecurity, so a pending change of protection supplies the key for writing.
    if (CXPLSecurity* security = GetSecurity())
        security->GetDocumentKey(&record);
    return record;
}

XPLCryptInfo CXPLDocContext::GetPartCryptInfo(int32_t segmentKind, const CUnicodeString& path,
                                              int64_t fallbackSegmentID) const
{
    XPLCryptInfo record;
    // The key for reading one stored part, again from the current security.
    if (Security != nullptr)
        Security->GetPartKey(segmentKind, path, fallbackSegmentID, &record);
    return record;
}

XPLCryptInfo CXPLDocContext::GetSavePartCryptInfo(int32_t segmentKind, const CUnicodeString& path,
                                                  int64_t fallbackSegmentID) const
{
    XPLCryptInfo record;
    // The counterpart for writing: the same part may get another key here than GetPartCryptInfo
    // gives while a change is pending.
    if (CXPLSecurity* security = GetSecurity())
        security->GetPartKey(segmentKind, path, fallbackSegmentID, &record);
    return record;
}

// ---- Part I/O -------------------------------------------------------------

int CXPLDocContext::OpenPartStream(const CUnicodeString& path, const XPLCryptInfo& crypt,
                                   IEosStream** stream, int mode)
{
    if (stream == nullptr)
        return 5;
    *stream = nullptr;
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (Container == nullptr)
        return 1;
    ReadRequest request(kXDACodeEnd, crypt);
    // The container keeps the stream it hands out: the caller closes it and does not delete it, as
    // StreamCloser does.
    return Container->OpenEntryStream(path.GetBuffer(), stream, 0, &request.Item, false);
}

int CXPLDocContext::ReadPartBytes(const CUnicodeString& path, const XPLCryptInfo& crypt,
                                  uint8_t** buffer, int64_t* size, bool direct)
{
    if (buffer == nullptr || size == nullptr)
        return 5;
    *buffer = nullptr;
    *size = 0;
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (direct) {
        if (Container == nullptr)
            return kXPLContextDirectSize;
        ReadRequest request(kXDACodeEnd, crypt);
        int64_t length = 0;
        // A null buffer asks for the length alone; the second call below fetches the bytes.
        int rc = Container->ReadEntry(path.GetBuffer(), nullptr, &length, 0, &request.Item);
        if (rc != 0)
            return EosSiteCode(rc, kXPLContextDirectSize);
        if (length < 0)
            return kXPLContextDirectSize;
        // One spare byte, so that an empty part still has a buffer.
        uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(length) + 1];
        if (bytes == nullptr)
            return 8;
        // Carries the buffer's size in and the number of bytes read out. An answer below 0 or
        // above the size counts as a failure even when the call reports success, and is then
        // passed on as code 1.
        int64_t got = length;
        rc = Container->ReadEntry(path.GetBuffer(), bytes, &got, 0, &request.Item);
        if (rc != 0 || got < 0 || got > length) {
            delete[] bytes;
            return EosSiteCode(rc != 0 ? rc : 1, kXPLContextDirectRead);
        }
        *buffer = bytes;
        *size = got;
        return 0;
    }

    if (Container == nullptr)
        return kXPLContextStreamOpen;
    IEosStream* stream = nullptr;
    int rc = OpenPartStream(path, crypt, &stream);
    if (rc != 0)
        return EosSiteCode(rc, kXPLContextStreamOpen);
    if (stream == nullptr)
        return 8;
    // Declared only after the null check and ahead of the opening, so that each return below
    // closes the stream.
    StreamCloser closer{stream};
    rc = stream->Open(kEosModeRead);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXPLContextStreamOpenRead);
    rc = ReadEosStreamToBuffer(stream, buffer, size);
    if (rc != kEosOK) {
        *buffer = nullptr;
        *size = 0;
        return EosSiteCode(rc, kXPLContextStreamRead);
    }
    return 0;
}

int CXPLDocContext::ParsePart(const CUnicodeString& path, CEosXMLSAXContentHandler* content,
                              CEosXMLSAXErrorHandler* error)
{
    return ParsePart(path, XPLCryptInfo(), content, error);
}

// Makes a plain reader for text XML and a schema-driven one for binary XML. A result of 0 does not
// promise a reader: when the schema cannot be opened the exception ends here, the reader stays
// null, and ParsePart and ParsePartBytes turn that into a parse failure.
int CXPLDocContext::MakePartReader(bool binary, std::unique_ptr<ISAXReader>& reader)
{
    reader.reset();
    try {
        if (!binary) {
            // Text XML needs no schema, so it is served before the lock is taken.
            reader = std::make_unique<CExpatSAXReader>();
            return 0;
        }
        // The schema is made once, from the first binary part; the parse of
        // the stored structure may ask for it from its own thread.
        EosMutexLock(ReaderMutex);
        // Unlocks on each way out of the block, including the early returns and a constructor that
        // throws.
        struct Unlock {
            EosMutexHandle Mutex;
            ~Unlock() { EosMutexUnlock(Mutex); }
        } unlock{ReaderMutex};
        if (BinarySchema != nullptr) {
            reader = std::make_unique<CSXCSAXReader>(*BinarySchema);
            return 0;
        }
        std::unique_ptr<CSXCSAXReader> sxc;
        // The schema stored in the package comes first, since its binary parts travel with it; the
        // schema file the container names is used only when there is none.
        if (Container->GetEntryType(kXPLPackageSchemaEntry) == kEntryFile) {
            ReadRequest plain(kXDACodeEnd, XPLCryptInfo());
            IEosStream* schemaStream = nullptr;
            int rc = Container->OpenEntryStream(kXPLPackageSchemaEntry, &schemaStream, 0, &plain.Item, true);
            if (rc != 0)
                return EosSiteCode(rc, kXPLContextSchemaNoStream);
            if (schemaStream == nullptr)
                return kXPLContextSchemaNoStream;
            StreamCloser schemaCloser{schemaStream};
            if (schemaStream->Open(kEosModeRead) != kEosOK)
                return kXPLContextSchemaNoStream;
            // The adapter and the stream end with this block, so the reader has to take in the
            // whole schema while it is being constructed.
            CEosStream2SXCLibStream adapter(schemaStream);
            sxc = std::make_unique<CSXCSAXReader>(static_cast<CSXCLibStream*>(&adapter));
        } else {
            if (BinarySchemaPath.IsEmpty())
                Container->GetSchemaPath(BinarySchemaPath);
            if (BinarySchemaPath.IsEmpty())
                return kXPLContextNoSchemaPath;
            sxc = std::make_unique<CSXCSAXReader>(BinarySchemaPath.GetBuffer());
        }
        CSXCSchema* schema = sxc->GetSchema();
        // The copy outlives this reader and serves the later ones. A schema without a definition
        // is not kept, so the next binary part loads it again.
        if (schema != nullptr && schema->HasDefinition()) {
            BinarySchema = new (std::nothrow) CSXCSchema(*schema);
            if (BinarySchema == nullptr)
                return 8;
        }
        reader = std::move(sxc);
    } catch (const std::bad_alloc&) {
        return 8;
    } catch (...) {
        // A schema file that cannot be opened: the part cannot be read.
        reader.reset();
    }
    return 0;
}

int CXPLDocContext::ParsePart(const CUnicodeString& path, const XPLCryptInfo& crypt,
                              CEosXMLSAXContentHandler* content, CEosXMLSAXErrorHandler* error)
{
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (Container == nullptr)
        return 8;

    // The container keeps binary XML encoded when asked for code 1 and
    // reports in the request whether the entry is binary XML.
    ReadRequest request(kXDACodeBinaryXML, crypt);
    IEosStream* stream = nullptr;
    int rc = Container->OpenEntryStream(path.GetBuffer(), &stream, 0, &request.Item, false);
    if (rc != 0)
        return EosSiteCode(rc, kXPLContextParseOpen);
    if (stream == nullptr)
        return kXPLContextParseNoStream;
    StreamCloser closer{stream};
    // Read after the entry was opened, because the container may have changed the code that was
    // asked for.
    const bool binary = request.Item.code == kXDACodeBinaryXML;

    // Declared after the closer and so destroyed before it: the reader is gone when its stream is
    // closed.
    std::unique_ptr<ISAXReader> reader;
    rc = MakePartReader(binary, reader);
    if (rc != 0)
        return rc;
    if (reader != nullptr) {
        reader->SetContentHandler(content);
        reader->SetErrorHandler(error);
        rc = stream->Open(kEosModeRead);
        if (rc != kEosOK)
            return EosSiteCode(rc, kXPLContextParseOpenRead);
        rc = reader->ParseStream(stream);
    } else {
        // No reader could be made for the schema; code 1 sends this through the same logging as a
        // failed parse.
        rc = 1;
    }
    if (rc != 0) {
        ParseLog.AddError(kXPLDiagGenericXMLError, nullptr);
        return EosSiteCode(rc, kXPLContextParseFailed);
    }
    return 0;
}

// These members are defined here, where ISAXReader is a complete type, as the owning pointer needs
// in order to delete it.
XPLPartBytes::XPLPartBytes() = default;
XPLPartBytes::~XPLPartBytes() = default;
XPLPartBytes::XPLPartBytes(XPLPartBytes&&) noexcept = default;
XPLPartBytes& XPLPartBytes::operator=(XPLPartBytes&&) noexcept = default;

// Does the container half of ParsePart: it reads the whole part and makes its reader, so that
// ParsePartBytes can parse later without asking the container.
int CXPLDocContext::ReadPartForParse(const CUnicodeString& path, const XPLCryptInfo& crypt, XPLPartBytes& part)
{
    part = XPLPartBytes();
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (Container == nullptr)
        return 8;
    // Two whole reads, each under the container's lock: the length, then
    // the bytes, binary XML kept encoded.
    ReadRequest sizing(kXDACodeBinaryXML, crypt);
    int64_t length = 0;
    int rc = Container->ReadEntry(path.GetBuffer(), nullptr, &length, 0, &sizing.Item);
    if (rc != 0)
        return EosSiteCode(rc, kXPLContextParseOpen);
    // ParseBuffer takes a 32-bit length, so a part above 4294967295 bytes is refused before memory
    // is asked for.
    if (length < 0 || static_cast<uint64_t>(length) > 0xFFFFFFFFu)
        return kXPLContextParseNoStream;
    try {
        part.Bytes.resize(static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        return 8;
    }
    // A fresh request, because the sizing read may have changed the code in its own item.
    ReadRequest request(kXDACodeBinaryXML, crypt);
    int64_t got = length;
    rc = Container->ReadEntry(path.GetBuffer(), part.Bytes.data(), &got, 0, &request.Item);
    if (rc != 0 || got < 0 || got > length) {
        part.Bytes.clear();
        return EosSiteCode(rc != 0 ? rc : 1, kXPLContextParseOpenRead);
    }
    // The second read may give fewer bytes than the first announced; the parser must see only
    // those that were read.
    part.Bytes.resize(static_cast<size_t>(got));
    part.Binary = request.Item.code == kXDACodeBinaryXML;
    return MakePartReader(part.Binary, part.Reader);
}

int CXPLDocContext::ParsePartBytes(XPLPartBytes& part, CEosXMLSAXContentHandler* content,
                                   CEosXMLSAXErrorHandler* error)
{
    // The reader is moved out of the part, so a part can be parsed once; a second call finds no
    // reader and fails.
    std::unique_ptr<ISAXReader> reader = std::move(part.Reader);
    int rc = 1;
    // An empty part is a failed parse, as it holds no XML document.
    if (reader != nullptr && !part.Bytes.empty()) {
        reader->SetContentHandler(content);
        reader->SetErrorHandler(error);
        rc = reader->ParseBuffer(part.Bytes.data(), static_cast<uint32_t>(part.Bytes.size()));
    }
    if (rc != 0) {
        ParseLog.AddError(kXPLDiagGenericXMLError, nullptr);
        return EosSiteCode(rc, kXPLContextParseFailed);
    }
    return 0;
}

int CXPLDocContext::WriteChecks(const CUnicodeString& path, IEosContainer** target) const
{
    *target = GetContainer();
    // The target is looked up for each write, so a save target set in between takes effect at
    // once.
    if (*target == nullptr || path.IsEmpty())
        return 1;
    return 0;
}

int CXPLDocContext::WritePartBytes(const CUnicodeString& path, const uint8_t* bytes, int64_t length,
                                   const XPLCryptInfo& crypt, int encoding)
{
    IEosContainer* target = nullptr;
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    // Empty content is refused with 1 and not stored as an empty entry; the file and stream
    // writers below do not check the length.
    if (WriteChecks(path, &target) != 0 || bytes == nullptr || length <= 0)
        return 1;
    EncodingChain chain(encoding, crypt);
    return target->AddEntryFromBuffer(path.GetBuffer(), bytes, length, chain.Items, chain.Count, false);
}

int CXPLDocContext::WritePartFromFile(const CUnicodeString& path, const CUnicodeString& filePath,
                                      const XPLCryptInfo& crypt, int encoding)
{
    IEosContainer* target = nullptr;
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (WriteChecks(path, &target) != 0 || filePath.IsEmpty())
        return 1;
    EncodingChain chain(encoding, crypt);
    return target->AddEntryFromFile(path.GetBuffer(), filePath.GetBuffer(), chain.Items, chain.Count,
                                    false);
}

int CXPLDocContext::WritePartFromStream(const CUnicodeString& path, IEosStream* stream,
                                        const XPLCryptInfo& crypt, int encoding)
{
    IEosContainer* target = nullptr;
    if (crypt.Refusal != 0)
        return crypt.Refusal;
    if (WriteChecks(path, &target) != 0 || stream == nullptr)
        return 1;
    EncodingChain chain(encoding, crypt);
    return target->AddEntryFromStream(path.GetBuffer(), stream, chain.Items, chain.Count, false);
}

int CXPLDocContext::WritePartXML(const CUnicodeString& path, const CXMLDOMDocument* document,
                                 const XPLCryptInfo& crypt, int encoding)
{
    // The target is tested before the document is serialised, so no buffer is built for a write
    // that has nowhere to go.
    if (document == nullptr || GetContainer() == nullptr)
        return 1;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!document->SaveToBuffer(0, &bytes, &length))
        return 1;
    const int rc = WritePartBytes(path, bytes, length, crypt, encoding);
    // The buffer comes from the DOM's SaveToBuffer and goes back through its own release, whether
    // or not the write succeeded.
    CXMLDOMDocument::ReleaseBuffer(bytes);
    return rc;
}

// ---- Unit IDs -------------------------------------------------------------

CXPLIDRemapTable* CXPLDocContext::SetMaxUnitID(int64_t id)
{
    // An existing table is kept and only its maximum changes, so pointers returned by earlier
    // calls stay valid.
    if (UnitIDs == nullptr)
        UnitIDs = new CXPLIDRemapTable(id);
    else
        UnitIDs->MaxID = id;
    return UnitIDs;
}

int64_t CXPLDocContext::GetMaxUnitID() const
{
    // 0 also stands for a context without a table.
    return UnitIDs != nullptr ? UnitIDs->MaxID : 0;
}

int64_t CXPLDocContext::NextUnitID()
{
    if (UnitIDs == nullptr)
        return 0;
    // The new ID becomes the maximum: after 41 this returns 42 and stores 42.
    return ++UnitIDs->MaxID;
}

int64_t CXPLDocContext::NewUnitID()
{
    // Above version 256 an ID is final at once. Otherwise temporary IDs count down from 0 as -1,
    // -2, -3, which keeps them apart from the positive ones.
    if (Version > 256)
        return NextUnitID();
    return --TemporaryIDs;
}

void CXPLDocContext::CommitTemporaryIDs()
{
    // TemporaryIDs is zero or negative, so subtracting it raises the maximum by the number handed
    // out: 100 with three temporary IDs becomes 100 - (-3) = 103.
    if (UnitIDs != nullptr)
        UnitIDs->MaxID -= TemporaryIDs;
    // Starts the next round at -1 again and keeps a second commit from raising the maximum twice.
    TemporaryIDs = 0;
}

// ---- Objects in change ----------------------------------------------------

bool CXPLDocContext::AddToEditSet(CXPLObject* object)
{
    // True only when the object was not in the set yet. Additions are not counted, so one removal
    // takes out an object that was added twice.
    return EditSet.insert(object).second;
}

void CXPLDocContext::RemoveFromEditSet(CXPLObject* object)
{
    // Removing an object that is not in the set does nothing.
    EditSet.erase(object);
}

bool CXPLDocContext::IsInEditSet(const CXPLObject* object) const
{
    return EditSet.count(object) != 0;
}
