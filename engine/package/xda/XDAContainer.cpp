// The XDA container: factory, locked entry points, opening and closing,
// queries, the read core with its decoder chains, and verification.
#include "package/xda/XDAContainerImpl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>
#include <set>

#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosMD5.h"
#include "foundation/EosMemoryStream.h"
#include "foundation/EosStream.h"
#include "package/sxc/EosSXCStream.h"
#include "package/xda/XDANode.h"
#include "package/xda/XDAStreamView.h"

namespace {

// Codes that tell which step failed. Some are returned as they are; others go to EosSiteCode
// together with the code of the call that failed. Several places share a code, such as
// kSitePieceOpen for a failed clone and for data that cannot be opened.
enum : int {
    kSiteFactoryFlags = 10010036,
    kSiteFactoryWorkFolder = 10010102,
    kSiteFactoryNoResources = 10010173,
    kSiteCloseStreamsName = 10050402,
    kSiteBytesNoStream = 10050553,
    kSiteBytesTooSmall = 10050559,
    kSiteBytesSeek = 10050561,
    kSiteBytesRead = 10050562,
    kSiteBytesCount = 10050564,
    kSiteVerifyOpen = 10051642,
    kSiteNodeEmpty = 10051725,
    kSiteNodeMissing = 10051728,
    kSiteNodeBlock = 10051746,
    kSiteNodeOpen = 10051747,
    kSiteNodeStream = 10051748,
    kSiteLocationEmpty = 10051788,
    kSiteLocationRemoved = 10051792,
    kSiteLocationIndex = 10051796,
    kSiteLocationBlock = 10051797,
    kSiteOpenBufferStream = 10051876,
    kSiteOpenFileCreate = 10051901,
    kSiteOpenFileCommon = 10051904,
    kSiteOpenHeader = 10051945,
    kSiteOpenBlock = 10051964,
    kSiteExtractCore = 10052233,
    kSiteExtractOpen = 10052243,
    kSiteExtractCopy = 10052244,
    kSiteExtractNoFolder = 10052250,
    kSiteExtractWorkStream = 10052253,
    kSiteExtractWorkOpen = 10052254,
    kSiteExtractEntryOpen = 10052255,
    kSiteExtractWorkCopy = 10052256,
    kSiteExtractEmptyPath = 10052259,
    kSiteOpenEntryCore = 10052306,
    kSiteOpenEntryNone = 10052307,
    kSiteReadSize = 10052330,
    kSiteReadBytes = 10052346,
    kSiteChainFirstCode = 10052382,
    kSiteChainNoKey = 10052399,
    kSitePieceOpen = 10052471,
    kSiteReadName = 10052567,
    kSiteCacheClone = 10052696,
    kSiteCacheRange = 10052697,
    kSiteChainNoWorkFolder = 10053475,
};

// The read cache rolls over to a new work stream beyond 1 GiB.
constexpr int64_t kWorkStreamLimit = 0x40000000;
// Decoded content of one piece may grow to this size, or to this many times
// its stored size when that is more; beyond it the entry cannot be read.
constexpr int64_t kDecodedFloor = int64_t(64) << 20;
constexpr int64_t kDecodedRatio = 1100;
constexpr int64_t kCopyChunk = 65536;

// Copies the request's key bytes so that ReadCore can compare a new request by value with the one
// a stream was opened for. Without a request or key bytes, or with a length outside 1 to 4096, the
// result is empty.
std::vector<uint8_t> KeyBytes(const __XDA_ECSITEM* request)
{
    std::vector<uint8_t> key;
    if (request && request->key && request->key->key && request->key->keyLength > 0 &&
        request->key->keyLength <= 4096)
        key.assign(request->key->key, request->key->key + request->key->keyLength);
    return key;
}

// Strips trailing "/" and adds one.
std::wstring WithOneSlash(const std::wstring& folder)
{
    std::wstring result = folder;
    while (!result.empty() && result.back() == L'/')
        result.pop_back();
    return result + L'/';
}

// The system's temporary directory (TMPDIR when it names one), with one "/".
std::wstring TempFolder()
{
    wchar_t buffer[4096];
    if (EosGetTempDirectory(4096, buffer) <= 0)
        return L"/tmp/";
    return WithOneSlash(buffer);
}

}  // namespace

// ---- Factory -----------------------------------------------------------------------------

int CreateXDAContainer(int mode, const __XDA_SETTINGS* settings, druxns::IEosContainer** container)
{
    // The out pointer is cleared before the other arguments are checked and set only at the very
    // end, so a caller that passed one finds null after a failure.
    if (container)
        *container = nullptr;
    if (mode != 1 || !settings || !container)
        return kEosBadArgument;
    if (settings->tableFlags & ~3)
        return kSiteFactoryFlags;
    // Entries of code 1 are read and written through binary-XML streams.
    SXCRegisterStreamKind();

    std::wstring workFolder;
    if (!settings->noWorkFolder) {
        std::wstring base = settings->baseFolder ? settings->baseFolder : L"";
        if (base.empty()) {
            base = TempFolder();
        } else {
            base = WithOneSlash(base);
            // A base folder that neither exists nor can be created is not an error: the system's
            // temporary folder takes its place.
            if (!EosFileExists(base.c_str()) && !EosCreateDirectory(base.c_str()))
                base = TempFolder();
        }
        // A private folder (owner only) with an unpredictable name.
        wchar_t made[4096];
        if (EosCreatePrivateTempDirectory(4096, made, base.c_str(), L"~XDAPAC") <= 0)
            return kSiteFactoryWorkFolder;
        workFolder = WithOneSlash(made);
    }

    // From here to the end of construction the private folder has no owner, so each failing exit
    // calls this. Once the container exists its destructor removes the folder, which is why the
    // lock check below only deletes the object.
    auto dropFolder = [&]() {
        if (!workFolder.empty())
            EosRemoveDirTree(workFolder.c_str());
    };
    if (!settings->resourceFolder) {
        dropFolder();
        return kSiteFactoryNoResources;
    }
    std::wstring resources = settings->resourceFolder;
    if (resources.empty()) {
        dropFolder();
        return kEosBadArgument;
    }
    if (resources.back() != L'/')
        resources += L'/';

    CEosXDAContainer* made = nullptr;
    // A constructor that throws runs no destructor, so the folder has to be removed here.
    try {
        made = new CEosXDAContainer(workFolder, resources, settings->tableFlags,
                                    settings->noWorkFolder != 0, settings->flatMode != 0);
    } catch (...) {
        dropFolder();
        return kXDANoFolder;
    }
    if (!made->HasLock()) {
        delete made;
        return kXDANoFolder;
    }
    *container = made;
    return 0;
}

// ---- Construction -------------------------------------------------------------------------

CEosXDAContainer::CEosXDAContainer(const std::wstring& workFolder, const std::wstring& resourceFolder,
                                   int tableFlags, bool noWorkFolder, bool flatMode)
    : m_tableFlags(tableFlags & 3), m_resourceFolder(resourceFolder), m_workFolder(workFolder),
      m_noWorkFolder(noWorkFolder), m_flat(flatMode)
{
    // A failure of the lock cannot be returned from here; the factory asks HasLock before it hands
    // the container out.
    EosRWLockCreate(&m_lock);
}

// Closing comes first because open streams may still use files in the work folder; the folder goes
// next and the lock last. No lock is taken, so no other thread may be inside a call by now.
CEosXDAContainer::~CEosXDAContainer()
{
    CloseBody();
    DeleteBlocks();
    if (!m_workFolder.empty())
        EosRemoveDirTree(m_workFolder.c_str());
    EosRWLockDestroy(&m_lock);
}

// ---- Services for the blocks ------------------------------------------------------------

void CEosXDAContainer::AssignEntryId(__XDA_ENTRYITEM* item)
{
    // While a group is set, its entries share one entry id and are told apart by a counter that is
    // raised before use: after sub-index 4 comes 5. Outside a group each entry takes the next id
    // with sub-index 0. BuildTree orders names by these two values.
    if (m_groupId >= 0) {
        item->entryId = m_groupId;
        item->subIndex = ++m_groupCounters[m_groupId];
    } else {
        item->entryId = m_nextId++;
        item->subIndex = 0;
    }
}

// Appends each record to the list of its name. Callers must bring the records oldest first, since
// the readers below take the last element as the newest state of an entry and walk backwards from
// it.
void CEosXDAContainer::AddLoadedRecords(const std::vector<__XDA_ENTRYITEM*>& items)
{
    for (__XDA_ENTRYITEM* item : items)
        m_history[item->name].push_back(item);
}

// Gives a stream for scratch content: dynamic memory when there is no work folder, otherwise a new
// file in it. The path is filled only for a file and stays empty for memory, which
// ExtractEntryBody relies on. The stream comes back unopened; callers open it with
// kEosModeUpdateNew.
int CEosXDAContainer::MakeWorkStream(IEosStream** stream, std::wstring* path)
{
    *stream = nullptr;
    if (path)
        path->clear();
    if (m_noWorkFolder) {
        if (CreateEosStream(stream, kEosKindDynamicMemory, nullptr, kEosModeNone) != kEosOK)
            return kXDAWorkStream;
        return 0;
    }
    if (m_workFolder.empty())
        return kXDAWorkStream;
    // Created exclusively with owner-only permissions, under a name nobody
    // can predict.
    wchar_t name[4096];
    FILE* file = EosCreateTempFile(4096, name, m_workFolder.c_str(), L"~~XDA");
    if (!file)
        return kXDAWorkStream;
    std::fclose(file);
    EosFileStreamParam param = {name, 1};
    if (CreateEosStream(stream, kEosKindFile, &param, kEosModeNone) != kEosOK) {
        EosRemoveFile(name);
        return kXDAWorkStream;
    }
    if (path)
        *path = name;
    return 0;
}

int CEosXDAContainer::CurrentStagingStream(IEosStream** stream)
{
    *stream = nullptr;
    // The front stream is the current one. Its length is tested before the caller writes, so it
    // may grow past 1 GiB with one large write; the next request then gets a new stream.
    if (!m_staging.empty() && m_staging.front()->IsOpen() &&
        m_staging.front()->GetLength() <= kWorkStreamLimit) {
        *stream = m_staging.front();
        return 0;
    }
    IEosStream* made = nullptr;
    int rc = MakeWorkStream(&made, nullptr);
    if (rc != 0)
        return rc;
    if (made->Open(kEosModeUpdateNew) != kEosOK) {
        made->Discard();
        return kXDAWorkStream;
    }
    m_staging.insert(m_staging.begin(), made);
    *stream = made;
    return 0;
}

// A stream added at the back does not displace a current staging stream at the front. The
// container takes it over: ReleaseStaging discards it.
void CEosXDAContainer::AddStagingFile(IEosStream* stream)
{
    m_staging.push_back(stream);
}

// The value of GetVersion for callers that already hold the lock; 0 while no header is loaded.
int CEosXDAContainer::GetVersionHeld() const
{
    return m_header ? m_header->version : 0;
}

// Wraps base in one stream per code and returns the top. Codes are listed in the order they were
// applied, so the last one lies outermost in the stored bytes and is wrapped around base first.
// With three codes and from 1, layers are made for codes[2] and codes[1], and the result is still
// in the encoding of codes[0]. The call takes over base: on failure it has been released, on
// success it belongs to the chain.
int CEosXDAContainer::BuildChain(IEosStream* base, const uint8_t* codes,
                                 const __XDA_KEYRECORD* const* keys, int count, int from,
                                 bool encoding, IEosStream** chain)
{
    *chain = nullptr;
    if (!base)
        return kEosBadArgument;
    std::wstring schema;
    // These preconditions are checked before the first layer exists, so a refusal has only base to
    // release: binary XML needs a schema file and a work folder, AES needs a key.
    for (int i = from; i < count; ++i) {
        int rc = 0;
        if (codes[i] == kXDACodeBinaryXML) {
            if (GetSchemaPathBody(schema) != 0 || schema.empty())
                rc = kXDANoSchema;
            else if (m_noWorkFolder)
                rc = kSiteChainNoWorkFolder;
        } else if (codes[i] == kXDACodeAES && (!keys || !keys[i])) {
            rc = encoding ? static_cast<int>(kEosBadArgument) : static_cast<int>(kSiteChainNoKey);
        }
        if (rc != 0) {
            ReleaseEosStream(&base);
            return rc;
        }
    }
    // The initialisation vector is stored with the cipher text for schema
    // versions above 1.1; older layouts have no room for it.
    const uint8_t ivAtHead = m_schemaVersion > kXDAVersion11 ? 1 : 0;
    IEosStream* top = base;
    for (int i = count - 1; i >= from; --i) {
        IEosStream* next = nullptr;
        int rc;
        switch (codes[i]) {
        case kXDACodeBinaryXML: {
            EosSXCStreamParam param = {top, schema.c_str(), m_workFolder.c_str()};
            rc = CreateEosStream(&next, kEosKindSXC, &param, kEosModeNone);
            break;
        }
        case kXDACodeDeflate: {
            EosZipStreamParam param = {top, 0};
            rc = CreateEosStream(&next, kEosKindZip, &param, kEosModeNone);
            break;
        }
        case kXDACodeAES: {
            const __XDA_KEYRECORD* key = keys[i];
            EosADMStreamParam param = {top, key->key, key->keyLength, key->algorithm, ivAtHead};
            rc = CreateEosStream(&next, kEosKindADM, &param, kEosModeNone);
            break;
        }
        default:
            continue;  // other codes add no decoding
        }
        if (rc != kEosOK)
            return rc;  // the factory released the chain built so far
        top = next;
    }
    *chain = top;
    return 0;
}

// ---- Locked entry points ---------------------------------------------------------------------

int CEosXDAContainer::Create(const wchar_t* path, int subsetType, int schemaVersion, int offsetWidth,
                             int reserved)
{
    // The public calls take the lock and leave the work to a method that expects it to be held. An
    // inner method that called a public one would ask for the lock a second time.
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return CreateBody(path, subsetType, schemaVersion, offsetWidth, reserved);
}

int CEosXDAContainer::OpenFile(const wchar_t* path, bool readOnly)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return OpenFileBody(path, readOnly, 0);
}

// The stream stays the caller's: closing the package closes it but does not delete it, and a
// failed open does the same. The caller must keep it alive while the package is open.
int CEosXDAContainer::OpenStream(IEosStream* stream, bool readOnly)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return OpenCommon(stream, readOnly, 0);
}

// An older revision is opened read-only. With revision 3 only the first three blocks are loaded,
// so later changes are absent from the history.
int CEosXDAContainer::OpenFileRevision(const wchar_t* path, int revision)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return OpenFileBody(path, true, revision);
}

int CEosXDAContainer::OpenStreamRevision(IEosStream* stream, int revision)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return OpenCommon(stream, true, revision);
}

int CEosXDAContainer::OpenBuffer(const void* buffer, int64_t length, int revision)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (!buffer || length <= 0)
        return kEosBadArgument;
    EosMemoryStreamParam param = {const_cast<void*>(buffer), length, length};
    IEosStream* stream = nullptr;
    int rc = CreateEosStream(&stream, kEosKindMemory, &param, kEosModeRead);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpenBufferStream);
    if (!stream)
        return kXDANoPackageStream;
    // A failed open closes the stream without deleting it, as it would a caller's stream, so it is
    // deleted here. After success the source kind is changed, which hands the stream over to
    // CloseBody.
    rc = OpenCommon(stream, true, revision);
    if (rc != 0) {
        delete stream;
        return rc;
    }
    m_sourceKind = kXDASourceBuffer;
    return 0;
}

int CEosXDAContainer::Close()
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    CloseBody();
    return 0;
}

int CEosXDAContainer::Save(int saveMode, int merge)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return SaveBody(nullptr, saveMode, merge, true);
}

int CEosXDAContainer::SaveAs(const wchar_t* path, int saveMode, int merge)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return SaveBody(path, saveMode, merge, false);
}

// Works in two calls: with a null buffer it gives the package's size, and with a buffer of at
// least that size, as told by length, it copies the bytes and sets length to the number read. A
// smaller length is refused without a partial copy.
int CEosXDAContainer::GetPackageBytes(uint8_t* buffer, int64_t* length)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (!length)
        return kEosBadArgument;
    if (!m_package)
        return kSiteBytesNoStream;
    const int64_t size = m_package->GetLength();
    if (!buffer) {
        *length = size;
        return 0;
    }
    if (size < 0 || *length < size)
        return kSiteBytesTooSmall;
    const int64_t position = m_package->Tell();
    if (m_package->Seek(0, kEosSeekStart) != kEosOK)
        return kSiteBytesSeek;
    int64_t got = 0;
    const int rc = m_package->Read(buffer, size, &got);
    // The position is put back before the read's result is looked at, so later reads of the
    // package are not disturbed by a failure.
    if (position >= 0)
        m_package->Seek(position, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteBytesRead);
    if (got < 0 || got > size)
        return kSiteBytesCount;
    *length = got;
    return 0;
}

// The Add, Replace and Append calls differ in where the bytes come from and in the kind of record
// they pass on. The kind decides how reading goes: CollectPieces stops at an Add or Replace, while
// an Append is joined to what came before it.
int CEosXDAContainer::AddEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                       const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromFile(name, filePath, codes, codeCount, kXDAKindAdd, tailMark);
}

int CEosXDAContainer::AddEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                         const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromBuffer(name, buffer, length, codes, codeCount, kXDAKindAdd, tailMark);
}

int CEosXDAContainer::AddEntryFromStream(const wchar_t* name, IEosStream* stream,
                                         const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteEntryBody(name, stream, codes, codeCount, kXDAKindAdd, tailMark);
}

int CEosXDAContainer::RemoveEntry(const wchar_t* name)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return RemoveEntryBody(name);
}

int CEosXDAContainer::ReplaceEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                           const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromFile(name, filePath, codes, codeCount, kXDAKindReplace, tailMark);
}

int CEosXDAContainer::ReplaceEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                             const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromBuffer(name, buffer, length, codes, codeCount, kXDAKindReplace, tailMark);
}

int CEosXDAContainer::ReplaceEntryFromStream(const wchar_t* name, IEosStream* stream,
                                             const __XDA_ECSITEM* codes, int codeCount, bool tailMark)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteEntryBody(name, stream, codes, codeCount, kXDAKindReplace, tailMark);
}

int CEosXDAContainer::AppendEntryFromFile(const wchar_t* name, const wchar_t* filePath,
                                          const __XDA_ECSITEM* codes, int codeCount)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromFile(name, filePath, codes, codeCount, kXDAKindAppend, false);
}

int CEosXDAContainer::AppendEntryFromBuffer(const wchar_t* name, const void* buffer, int64_t length,
                                            const __XDA_ECSITEM* codes, int codeCount)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteFromBuffer(name, buffer, length, codes, codeCount, kXDAKindAppend, false);
}

int CEosXDAContainer::AppendEntryFromStream(const wchar_t* name, IEosStream* stream,
                                            const __XDA_ECSITEM* codes, int codeCount)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return WriteEntryBody(name, stream, codes, codeCount, kXDAKindAppend, false);
}

int CEosXDAContainer::AddEntryEncoding(const wchar_t* name, const __XDA_ECSITEM* codes, int codeCount)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return AddEntryEncodingBody(name, codes, codeCount);
}

bool CEosXDAContainer::IsEntryMarked(const wchar_t* name)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
    if (!m_header || m_header->version == kXDAVersion10)
        return false;
    std::wstring normal;
    if (NormalizeEntryPath(normal, name, m_root.c_str()) != 0)
        return false;
    auto it = m_history.find(normal);
    if (it == m_history.end() || it->second.empty())
        return false;
    return it->second.back()->tail;
}

int CEosXDAContainer::ExtractEntry(const wchar_t* name, CUnicodeString& filePath, int revision,
                                   __XDA_ECSITEM* request)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return ExtractEntryBody(name, filePath, revision, request);
}

// Gives a stream that stays owned by the container and is released by CloseEntryStreams, Close or
// a new open. The write lock is needed although this is a read, because ReadCore registers streams
// and may open entry data or extend the read cache.
int CEosXDAContainer::OpenEntryStream(const wchar_t* name, IEosStream** stream, int revision,
                                      __XDA_ECSITEM* request, bool cache)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (!stream)
        return kEosBadArgument;
    *stream = nullptr;
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteReadName);
    XDAOpenEntry* record = nullptr;
    rc = ReadCore(normal, &record, revision, request, cache, false);
    if (rc != 0)
        return EosSiteCode(rc, kSiteOpenEntryCore);
    if (!record || !record->stream)
        return kSiteOpenEntryNone;
    record->stream->Close();
    *stream = record->stream;
    return 0;
}

// With a null buffer only the size is given; otherwise at most length bytes are copied and length
// becomes the count. Content that lies undecoded in the package file is read from there directly;
// other content comes through a registered stream, which stays for reuse after the call.
int CEosXDAContainer::ReadEntry(const wchar_t* name, void* buffer, int64_t* length, int revision,
                                __XDA_ECSITEM* request)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (!length)
        return kEosBadArgument;
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteReadName);
    XDAOpenEntry* record = nullptr;
    XDAStoredSpan span;
    rc = ReadCore(normal, &record, revision, request, true, false, &span);
    if (rc != 0)
        return rc;
    // Stored bytes go from the package file straight into the buffer.
    if (span.file) {
        if (!buffer) {
            *length = span.length;
            return 0;
        }
        // A negative length counts as 0. With 5000 stored bytes, a length of 2000 reads 2000 and
        // no header after them, while 8000 reads 5000 and asks for the following header bytes as
        // well.
        const int64_t want = std::min(std::max<int64_t>(*length, 0), span.length);
        int64_t got = 0;
        if (want > 0) {
            // The next entry's header usually follows a whole entry's data:
            // it comes with this read, and the next entry's lookup finds it.
            rc = span.file->ReadSpan(span.offset, buffer, want, &got,
                                     want == span.length ? kXDAEntryHeadBytes : 0);
            if (rc != kEosOK)
                return EosSiteCode(rc, kSiteReadBytes);
        }
        *length = got;
        return 0;
    }
    IEosStream* stream = record->stream;
    int64_t size = stream->GetLength();
    // A stream may give its length only when open, so a negative answer is tried once more after
    // opening. The stream then stays open, which is why the read below either rewinds or opens.
    if (size < 0) {
        if (stream->Open(kEosModeRead) == kEosOK)
            size = stream->GetLength();
        if (size < 0) {
            stream->Close();
            return kSiteReadSize;
        }
    }
    if (!buffer) {
        stream->Close();
        *length = size;
        return 0;
    }
    if (*length < 1)
        *length = 0;
    const int64_t want = std::min(*length, size);
    int64_t got = 0;
    if (want > 0) {
        rc = stream->IsOpen() ? stream->Rewind() : stream->Open(kEosModeRead);
        if (rc == kEosOK)
            rc = stream->Read(buffer, want, &got);
        if (rc != kEosOK) {
            stream->Close();
            return EosSiteCode(rc, kSiteReadBytes);
        }
    }
    *length = got;
    stream->Close();
    return 0;
}

// The name "*" closes the streams of every entry. Streams handed out earlier for the closed names
// are gone afterwards and must not be used.
int CEosXDAContainer::CloseEntryStreams(const wchar_t* name)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (name && std::wstring(name) == L"*") {
        CloseAllEntryStreams();
        return 0;
    }
    std::wstring normal;
    const int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteCloseStreamsName);
    CloseEntryStreamsBody(normal);
    return 0;
}

int CEosXDAContainer::GetVersion()
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
    return m_header ? m_header->version : 0;
}

int CEosXDAContainer::GetBlockCount()
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
    // On opening, the count is taken from the header, so it can be higher than the number of
    // loaded blocks when an older revision was opened.
    return m_blockCount;
}

// Gives 0 for no entry, 1 for a directory and 2 for a file. With a tree in place the read lock is
// enough; building a missing tree changes the container and is done under the write lock.
int CEosXDAContainer::GetEntryType(const wchar_t* name)
{
    std::wstring normal;
    {
        CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
        if (NormalizeEntryPath(normal, name, m_root.c_str()) != 0)
            return 0;
        if (m_flat) {
            // Flat mode searches the sorted names instead of a tree. For "/a/" the search may land
            // on "/a/b", whose prefix matches, so the answer is 1; "/a" without the slash gives 0
            // unless an entry has that very name.
            auto it = m_history.lower_bound(normal);
            if (it == m_history.end() || it->first.compare(0, normal.size(), normal) != 0)
                return 0;
            // A removed entry (its newest record holds no data, as the
            // listing sees it) is no entry, saved or pending.
            if (it->first == normal)
                return it->second.empty() || !it->second.back()->HasData() ? 0 : 2;
            return normal.back() == L'/' ? 1 : 0;
        }
        if (m_tree || !m_package) {
            IEosNode* node = FindNodeBody(normal.c_str());
            return !node ? 0 : node->IsDirectory() ? 1 : 2;
        }
    }
    // The tree is missing: it is built under the write lock.
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    // Between the two locks another thread may have built the tree or closed the package, so both
    // are tested again.
    if (!m_tree && m_package)
        BuildTree();
    IEosNode* node = FindNodeBody(normal.c_str());
    return !node ? 0 : node->IsDirectory() ? 1 : 2;
}

// Lists the entries below a directory at any depth, in name order. The names are sorted, so those
// below one directory are neighbours: for "/a/" the walk takes "/a/b" and "/a/c/d" and stops at
// "/ab". A name that does not end in "/" after normalising gives 1 and an empty list.
int CEosXDAContainer::ListEntries(const wchar_t* directory, std::vector<CUnicodeString>& names)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
    names.clear();
    std::wstring normal;
    if (NormalizeEntryPath(normal, directory, m_root.c_str()) != 0 || normal.back() != L'/')
        return 1;
    // The root visits every stored name, also those another writer stored
    // without the leading "/" (they may sort before it); another directory
    // visits the names from its own on, up to the first that lies outside
    // it. Only a name in its normalised form is listed: every other one
    // normalises to a different name when it is opened, so a listed entry
    // always opens.
    const bool root = normal == L"/";
    std::wstring opened;
    for (auto it = root ? m_history.begin() : m_history.lower_bound(normal); it != m_history.end(); ++it) {
        if (!root && it->first.compare(0, normal.size(), normal) != 0)
            break;
        if (it->second.empty() || !it->second.back()->HasData())
            continue;
        if (NormalizeEntryPath(opened, it->first.c_str(), m_root.c_str()) == 0 && opened == it->first)
            names.emplace_back(it->first.c_str());
    }
    return 0;
}

// Tries under the read lock first and takes the write lock only when the tree has to be built. The
// node is part of the tree, so it is valid only until the package is closed or the tree is
// rebuilt.
IEosNode* CEosXDAContainer::FindNode(const wchar_t* name)
{
    {
        CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kRead);
        if (m_flat || !m_package || m_tree)
            return FindNodeBody(name);
    }
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    if (!m_tree && m_package && !m_flat)
        BuildTree();
    return FindNodeBody(name);
}

int CEosXDAContainer::GetNodeInfo(__XDA_NODEINFO* info, IEosNode* node, int revision)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return GetNodeInfoBody(info, node, revision);
}

// Finds entries through the tree, so in flat mode it gives 1, as it does for an unknown name. It
// takes no lock of its own: the two calls below each take it.
int CEosXDAContainer::GetEntryInfo(__XDA_NODEINFO* info, const wchar_t* name, int revision)
{
    if (m_flat)
        return 1;
    IEosNode* node = FindNode(name);
    if (!node)
        return 1;
    return GetNodeInfo(info, node, revision);
}

int CEosXDAContainer::GetEntryLocation(const wchar_t* name, int64_t* offset, int64_t* size)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return GetEntryLocationBody(name, offset, size);
}

int CEosXDAContainer::GetSchemaPath(CUnicodeString& path)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    std::wstring found;
    const int rc = GetSchemaPathBody(found);
    path = found.c_str();
    return rc;
}

int CEosXDAContainer::SetSchemaVersion(int subsetType, int schemaVersion)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return SetSchemaVersionBody(subsetType, schemaVersion);
}

int CEosXDAContainer::SetSchemaFile(const wchar_t* path)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return SetSchemaFileBody(path);
}

int CEosXDAContainer::VerifyEntries(bool allVersions)
{
    CEosAutoRWLock lock(m_lock, CEosAutoRWLock::kWrite);
    return VerifyBody(allVersions);
}

// ---- Closing and opening ------------------------------------------------------------------------

void CEosXDAContainer::ReleaseReadCache()
{
    for (IEosStream* stream : m_readCache)
        stream->Discard();
    m_readCache.clear();
}

void CEosXDAContainer::ReleaseStaging()
{
    for (IEosStream* stream : m_staging)
        stream->Discard();
    m_staging.clear();
}

void CEosXDAContainer::DeleteBlocks()
{
    for (CEosEntryBlock* block : m_blocks)
        delete block;
    m_blocks.clear();
    for (CEosEntryBlock* block : m_retired)
        delete block;
    m_retired.clear();
}

void CEosXDAContainer::CloseBody()
{
    // Entry streams read from the package, the cache and the work files, so they are the first to
    // go.
    CloseAllEntryStreams();
    ReleaseReadCache();
    m_schemaPath.clear();
    m_schemaPending = false;

    // Records read through the package, staging and cache streams; they go
    // before the streams they show.
    DropTree();
    m_history.clear();
    DeleteBlocks();

    if (m_package) {
        m_package->Close();
        // A stream the caller passed in is only closed; one made here for a file or buffer is
        // deleted too.
        if (m_sourceKind != kXDASourceStream)
            delete m_package;
        m_package = nullptr;
    }
    ReleaseStaging();
    delete m_header;
    m_header = nullptr;
    m_groupCounters.clear();

    // Back to the state of a container with nothing open: read-only, root "/", ids from 100 and no
    // group. OpenCommon starts from this state as well.
    m_readOnly = true;
    m_root = L"/";
    m_blockCount = 0;
    m_binaryXML = false;
    m_packagePath.clear();
    m_sourceKind = kXDASourceNone;
    m_subsetType = 0;
    m_schemaVersion = 0;
    m_nextId = 100;
    m_groupId = -1;
}

int CEosXDAContainer::OpenFileBody(const wchar_t* path, bool readOnly, int revision)
{
    EosFileStreamParam param = {path, 0};
    IEosStream* stream = nullptr;
    int rc = CreateEosStream(&stream, kEosKindFile, &param, kEosModeNone);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpenFileCreate);
    if (!stream)
        return kXDANoPackageStream;
    rc = OpenCommon(stream, readOnly, revision);
    if (rc != 0) {
        delete stream;
        return EosSiteCode(rc, kSiteOpenFileCommon);
    }
    // Kind and path are set after OpenCommon, because its CloseBody resets both.
    m_sourceKind = kXDASourceFile;
    m_packagePath = path;
    // What a save of a book in this folder that was stopped (its process
    // killed) left beside it.
    XDARemoveStaleBesideFiles(m_packagePath);
    return 0;
}

int CEosXDAContainer::OpenCommon(IEosStream* stream, bool readOnly, int revision)
{
    // Checked before CloseBody, so a package that is already open survives this refusal. The new
    // stream is closed on this path as on the later failures.
    if ((!m_noWorkFolder && m_workFolder.empty()) || m_resourceFolder.empty()) {
        if (stream)
            stream->Close();
        return kXDANoFolder;
    }
    CloseBody();
    m_readOnly = true;
    if (!stream)
        return kXDANoPackageStream;
    m_package = stream;
    // The stream counts as the caller's during loading, so a failure closes it without deleting
    // it, and the wrappers that made one themselves delete it.
    m_sourceKind = kXDASourceStream;

    auto fail = [&](int code) {
        CloseBody();
        m_readOnly = true;
        return code;
    };
    if (stream->Open(kEosModeRead) != kEosOK)
        return fail(kXDANoPackageStream);
    m_header = new (std::nothrow) __XDA_HEADER();
    if (!m_header)
        return fail(kSiteOpenHeader);
    int rc = m_header->Read(stream);
    if (rc != 0)
        return fail(EosSiteCode(rc, kSiteOpenHeader));
    m_width = m_header->width;
    m_storedWidth = m_header->storedWidth;
    m_blockCount = static_cast<int>(std::min<uint32_t>(m_header->blockCount, 0x7FFFFFFF));
    m_mode = m_header->reserved;

    // With five blocks, a revision of 0, below 0, 5 or 9 loads all five, and 3 loads the first
    // three.
    const int64_t wanted = revision <= 0 || revision >= static_cast<int64_t>(m_header->blockCount)
                               ? static_cast<int64_t>(m_header->blockCount)
                               : revision;
    int64_t offset = m_header->firstBlock;
    std::set<int64_t> visited;
    // Blocks are chained from the first one by offsets, and an offset below 1 ends the chain. The
    // index given to each block is its place in m_blocks, which the records' blockIndex refers to.
    while (static_cast<int64_t>(m_blocks.size()) < wanted && offset >= 1) {
        // A chain that comes back to a block it has passed would never end.
        if (!visited.insert(offset).second)
            return fail(kXDAChainShort);
        auto* block = new (std::nothrow)
            CEosEntryBlock(this, static_cast<int>(m_blocks.size()), m_header->version, m_width,
                           m_mode, m_tableFlags);
        if (!block)
            return fail(kSiteOpenBlock);
        rc = block->Load(stream, offset);
        if (rc != 0) {
            delete block;
            return fail(EosSiteCode(rc, kSiteOpenBlock));
        }
        m_blocks.push_back(block);
        offset = block->GetNext();
    }
    if (static_cast<int64_t>(m_blocks.size()) < wanted)
        return fail(kXDAChainShort);

    // The caller's wish takes effect once the blocks are loaded; until then, and after any
    // failure, the container is read-only.
    m_readOnly = readOnly;
    rc = LookupSchema();
    if (rc != 0)
        return fail(rc);
    if (!m_flat)
        BuildTree();
    return 0;
}

// ---- Entry streams ----------------------------------------------------------------------------

void CEosXDAContainer::RegisterOpenEntry(const std::wstring& name, XDAOpenEntry* record)
{
    m_openEntries[name].push_back(record);
}

namespace {

void ReleaseOpenEntry(XDAOpenEntry* record)
{
    if (record->stream)
        ReleaseEosStream(&record->stream);
    else if (!record->workPath.empty())
        EosRemoveFile(record->workPath.c_str());
    delete record;
}

}  // namespace

void CEosXDAContainer::CloseEntryStreamsBody(const std::wstring& name)
{
    auto it = m_openEntries.find(name);
    if (it == m_openEntries.end())
        return;
    for (XDAOpenEntry* record : it->second)
        ReleaseOpenEntry(record);
    m_openEntries.erase(it);
}

void CEosXDAContainer::CloseAllEntryStreams()
{
    for (auto& entry : m_openEntries)
        for (XDAOpenEntry* record : entry.second)
            ReleaseOpenEntry(record);
    m_openEntries.clear();
}

// Drops only the streams that read straight from the package, with or without decoders; those on
// the read cache or a work file hold their own copy and stay. Names left without a record are
// erased.
void CEosXDAContainer::ReleaseDirectEntryStreams()
{
    for (auto it = m_openEntries.begin(); it != m_openEntries.end();) {
        auto& list = it->second;
        for (auto r = list.begin(); r != list.end();) {
            if ((*r)->direct) {
                ReleaseOpenEntry(*r);
                r = list.erase(r);
            } else {
                ++r;
            }
        }
        it = list.empty() ? m_openEntries.erase(it) : std::next(it);
    }
}

// ---- The read core ----------------------------------------------------------------------------

int CEosXDAContainer::CollectPieces(const std::wstring& name, int revision, std::vector<Piece>& pieces)
{
    pieces.clear();
    auto it = m_history.find(name);
    if (it == m_history.end() || it->second.empty())
        return kXDANoEntry;
    const auto& list = it->second;
    // Walks from the newest record back to the base of the content. An add in block 0 and appends
    // in blocks 1 and 2 give three pieces, newest first. Revision 2 leaves out block 2 and gives
    // two; a later replace in block 3 gives that one piece.
    for (auto r = list.rbegin(); r != list.rend(); ++r) {
        __XDA_ENTRYITEM* item = *r;
        if (!item || !item->live)
            continue;
        if (revision > 0 && item->blockIndex >= revision)
            continue;
        // A removal ends the walk. As the newest record it leaves no pieces, and the entry counts
        // as missing; under later appends it cuts off what came before.
        if (item->kind == kXDAKindNone || item->kind == kXDAKindRemove)
            break;
        // A block index out of range gives a piece without a block; OpenPieceData turns that into
        // an error unless the data is already open.
        CEosEntryBlock* block = item->blockIndex >= 0 &&
                                        item->blockIndex < static_cast<int>(m_blocks.size())
                                    ? m_blocks[item->blockIndex]
                                    : nullptr;
        pieces.push_back({item, block});
        if (item->kind == kXDAKindAdd || item->kind == kXDAKindReplace)
            break;
    }
    return pieces.empty() ? kXDANoEntry : 0;
}

// Opens a record's data on first use and keeps it in the record, so later calls return at once.
// The two codes let each caller tell a missing block or record from data that failed to open.
int CEosXDAContainer::OpenPieceData(const Piece& piece, int missingCode, int openCode)
{
    if (piece.item->data)
        return 0;
    if (!piece.block)
        return missingCode;
    const int rc = piece.block->OpenEntryData(piece.item);
    if (rc != 0)
        return EosSiteCode(rc, openCode);
    return piece.item->data ? 0 : missingCode;
}

namespace {

// Decoded content is bounded: a damaged or hostile entry cannot fill the
// disk or the memory with an inflation bomb.
int64_t DecodedBound(const __XDA_ENTRYITEM* item)
{
    // A stored size of 100000 allows 110000000 bytes; 10000 would give 11000000, which is below
    // the floor, so 64 MiB applies. The comparison by division comes first so that the product
    // cannot overflow.
    const int64_t stored = item->storedSize > 0 ? item->storedSize : 0;
    int64_t bound = kDecodedFloor;
    if (stored < INT64_MAX / kDecodedRatio && stored * kDecodedRatio > bound)
        bound = stored * kDecodedRatio;
    return bound;
}

// Reads an open decoder chain to its end, writing what it gives to target
// (when there is one), and releases it. 0; 6008 for damaged encoded data,
// whatever layer met it; 5025 when the chain fails otherwise or gives more
// than bound bytes; 6004 when target fails.
int DrainChain(IEosStream* chain, int64_t bound, IEosStream* target)
{
    std::vector<uint8_t> buffer(static_cast<size_t>(kCopyChunk));
    int64_t total = 0;
    int rc = 0;
    for (;;) {
        int64_t got = 0;
        const int readRc = chain->Read(buffer.data(), kCopyChunk, &got);
        if (readRc != kEosOK || got < 0) {
            rc = readRc == kEosDecodeFailed ? static_cast<int>(kEosDecodeFailed)
                                            : static_cast<int>(kXDAEntryUnreadable);
            break;
        }
        if (got == 0) {
            // A decoder that stops before its input ended met damaged data.
            if (!chain->IsEOF())
                rc = kEosDecodeFailed;
            break;
        }
        total += got;
        if (total > bound) {
            rc = kXDAEntryUnreadable;
            break;
        }
        if (target && target->Write(buffer.data(), got) != kEosOK) {
            rc = kEosCopyFailed;
            break;
        }
    }
    // The chain is released on every path, so callers must not touch it after this call.
    ReleaseEosStream(&chain);
    if (rc == 0 && target && target->Flush() != kEosOK)
        rc = kEosCopyFailed;
    return rc;
}

}  // namespace

// Decodes one piece and appends it to target. The request's code decides how far: kXDACodeEnd
// removes all layers, kXDACodeStored none, and a code equal to the first one leaves that layer in
// place and removes the others. Other codes are refused.
int CEosXDAContainer::AssemblePiece(const Piece& piece, int requestCode,
                                    const __XDA_KEYRECORD* key, IEosStream* target)
{
    const __XDA_ENTRYITEM* item = piece.item;
    int from;
    if (requestCode == kXDACodeEnd)
        from = 0;
    else if (requestCode == kXDACodeStored)
        from = item->codeCount;
    else if (item->codeCount > 0 && item->codes[0] == requestCode)
        from = 1;
    else
        return kSiteChainFirstCode;

    IEosStream* clone = item->data->Clone();
    if (!clone)
        return kSitePieceOpen;
    const __XDA_KEYRECORD* keys[kXDACodeSlots];
    // The request carries one key, so each AES layer of the piece is given the same.
    for (auto& k : keys)
        k = key;
    IEosStream* chain = nullptr;
    int rc = BuildChain(clone, item->codes, keys, item->codeCount, from, false, &chain);
    if (rc != 0)
        return rc;
    rc = chain->Open(kEosModeRead);
    // Pieces follow one another in the target, so each starts at its present end.
    if (rc != kEosOK || target->Seek(0, kEosSeekEnd) != kEosOK) {
        ReleaseEosStream(&chain);
        return rc != kEosOK ? rc : static_cast<int>(kXDAEntryUnreadable);
    }
    return DrainChain(chain, DecodedBound(item), target);
}

// Inflates the deflate layers on the outside of the stored bytes and throws the output away. For
// codes of deflate then AES the last code is AES, so nothing is tested; for AES then deflate the
// deflate layer is. Only deflate codes reach BuildChain, so it needs no keys.
int CEosXDAContainer::CheckOuterDeflate(__XDA_ENTRYITEM* item)
{
    int from = item->codeCount;
    while (from > 0 && item->codes[from - 1] == kXDACodeDeflate)
        --from;
    if (from == item->codeCount)
        return 0;
    IEosStream* clone = item->data->Clone();
    if (!clone)
        return kXDAEntryUnreadable;
    IEosStream* chain = nullptr;
    int rc = BuildChain(clone, item->codes, nullptr, item->codeCount, from, false, &chain);
    if (rc != 0)
        return rc;
    rc = chain->Open(kEosModeRead);
    if (rc != kEosOK) {
        ReleaseEosStream(&chain);
        return kXDAEntryUnreadable;
    }
    return DrainChain(chain, DecodedBound(item), nullptr);
}

namespace {

// Where an entry's stored bytes lie in the package file its block reads,
// when its data is a window of that same file (a copy of them taken from
// another file while saving is not).
XDAStoredSpan XDAStoredSpanOf(__XDA_ENTRYITEM* item, CEosEntryBlock* block)
{
    // An empty span is the answer whenever a step does not hold, and the caller then goes through
    // a stream instead.
    auto* range = dynamic_cast<CEosReadOnlySubStream*>(item->data);
    auto* file = block ? dynamic_cast<CEosFileStream*>(block->GetReadStream()) : nullptr;
    if (!range || !file || !file->IsOpen() || file->GetAccess() == kEosAccessWrite)
        return {};
    auto* inner = dynamic_cast<CEosFileStream*>(range->GetInner());
    if (!inner)
        return {};
    // The window and the block may use separate stream objects on one file, so device and inode
    // are compared, not pointers.
    const EosFileIdentity& a = inner->GetIdentity();
    const EosFileIdentity& b = file->GetIdentity();
    if (!a.known || !b.known || a.device != b.device || a.inode != b.inode)
        return {};
    return {file, range->GetOffset(), range->GetLength()};
}

}  // namespace

// Gives the record of a stream that serves the entry's content, or fills span when the bytes can
// be read from the package file as they are; out then stays null. The ways are tried in turn: a
// stream already registered, the stored bytes, a decoder chain, and last a decoded copy in a work
// file or the read cache. When the content is decoded further than asked, request->code is set to
// kXDACodeEnd to tell the caller.
int CEosXDAContainer::ReadCore(const std::wstring& name, XDAOpenEntry** out, int revision,
                               __XDA_ECSITEM* request, bool cache, bool workFile, XDAStoredSpan* span)
{
    *out = nullptr;
    int code = request ? static_cast<int>(request->code) : static_cast<int>(kXDACodeEnd);
    const std::vector<uint8_t> key = KeyBytes(request);
    const __XDA_KEYRECORD* keyRecord = request ? request->key : nullptr;

    // 2. A stream handed out before for the same request is reused.
    auto reg = m_openEntries.find(name);
    if (reg != m_openEntries.end()) {
        // The first pass looks for a stream with the requested code. The second accepts a fully
        // decoded one for a request that named a particular code; stored bytes have no such
        // substitute, and a request for full decoding has been dealt with by the first.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1 && (code == kXDACodeStored || code == kXDACodeEnd))
                break;
            const int wanted = pass == 0 ? code : kXDACodeEnd;
            auto& list = reg->second;
            for (auto r = list.rbegin(); r != list.rend(); ++r) {
                XDAOpenEntry* candidate = *r;
                if (candidate->dead || !candidate->stream || candidate->revision != revision ||
                    (cache && candidate->chain) || candidate->code != wanted)
                    continue;
                // Opened once as a test: a stream that no longer opens is marked dead and passed
                // over from then on.
                if (candidate->stream->Open(kEosModeRead) != kEosOK) {
                    candidate->dead = true;
                    continue;
                }
                candidate->stream->Close();
                if (candidate->key != key)
                    continue;
                if (candidate->code != code && request)
                    request->code = kXDACodeEnd;
                *out = candidate;
                return 0;
            }
        }
    }

    // 3. The pieces that make up the content, newest first.
    std::vector<Piece> pieces;
    int rc = CollectPieces(name, revision, pieces);
    if (rc != 0)
        return rc;
    // A whole read of one stored piece whose data was not opened yet takes
    // its bytes from the package file where they lie, without a stream.
    if (span && !workFile && pieces.size() == 1 && pieces[0].block &&
        (code == kXDACodeEnd || code == kXDACodeStored)) {
        XDAStoredSpan found;
        found.file = pieces[0].block->FindStoredData(pieces[0].item, code == kXDACodeStored, &found.offset,
                                                     &found.length);
        if (found.file) {
            *span = found;
            return 0;
        }
    }
    for (const Piece& piece : pieces) {
        rc = OpenPieceData(piece, kXDARecordMissing, kSitePieceOpen);
        if (rc != 0)
            return rc;
    }
    // The first layer can be left in place only when all pieces share it. With one piece starting
    // with the requested code and another without codes, joining them would mix encodings, so the
    // whole entry is decoded instead and the request is told.
    if (code != kXDACodeStored) {
        for (const Piece& piece : pieces)
            if (piece.item->codeCount == 0 || piece.item->codes[0] != code)
                code = kXDACodeEnd;
        if (request && code == kXDACodeEnd)
            request->code = kXDACodeEnd;
    }

    // A whole read of a stored piece that lies in the package file needs no
    // stream: the caller reads its bytes from the file itself.
    if (span && !workFile && pieces.size() == 1 &&
        (pieces[0].item->codeCount == 0 || code == kXDACodeStored)) {
        *span = XDAStoredSpanOf(pieces[0].item, pieces[0].block);
        if (span->file)
            return 0;
    }

    auto* record = new (std::nothrow) XDAOpenEntry;
    if (!record)
        return kEosFailure;
    record->code = code;
    record->key = key;
    record->revision = revision;

    // 4. One piece is served straight from the package.
    if (!workFile && pieces.size() == 1) {
        __XDA_ENTRYITEM* item = pieces[0].item;
        // No decoding is needed when the piece has no codes, when stored bytes are asked for, or
        // when its only code is the one to be left in place.
        if (item->codeCount == 0 || code == kXDACodeStored ||
            (item->codeCount == 1 && item->codes[0] == code)) {
            record->stream = item->data->Clone();
            if (!record->stream) {
                delete record;
                return kSitePieceOpen;
            }
            record->direct = true;
            RegisterOpenEntry(name, record);
            *out = record;
            return 0;
        }
        if (!cache) {
            // At this point a code other than kXDACodeEnd equals the piece's first code, so
            // decoding starts after it.
            const int from = code == kXDACodeEnd ? 0 : 1;
            IEosStream* clone = item->data->Clone();
            if (!clone) {
                delete record;
                return kSitePieceOpen;
            }
            const __XDA_KEYRECORD* keys[kXDACodeSlots];
            for (auto& k : keys)
                k = keyRecord;
            rc = BuildChain(clone, item->codes, keys, item->codeCount, from, false, &record->stream);
            if (rc != 0) {
                delete record;
                return rc;
            }
            record->direct = true;
            record->chain = true;
            RegisterOpenEntry(name, record);
            *out = record;
            return 0;
        }
    }

    // 5. The content is assembled in a work file or the read cache.
    IEosStream* work = nullptr;
    std::wstring workPath;
    int64_t start = 0;
    // A work file holds this entry alone. The read cache is shared: entries are appended one after
    // another to its last stream, until that exceeds 1 GiB.
    if (workFile) {
        rc = MakeWorkStream(&work, &workPath);
        if (rc == 0 && work->Open(kEosModeUpdateNew) != kEosOK) {
            work->Discard();
            work = nullptr;
            rc = kXDAWorkStream;
        }
    } else if (!m_readCache.empty() && m_readCache.back()->IsOpen() &&
               m_readCache.back()->GetLength() <= kWorkStreamLimit) {
        work = m_readCache.back();
    } else {
        rc = MakeWorkStream(&work, nullptr);
        if (rc == 0) {
            if (work->Open(kEosModeUpdateNew) != kEosOK) {
                work->Discard();
                work = nullptr;
                rc = kXDAWorkStream;
            } else {
                m_readCache.push_back(work);
            }
        }
    }
    if (rc != 0) {
        delete record;
        return rc;
    }
    if (!workFile) {
        start = work->GetLength();
        if (start < 0)
            rc = kXDAWorkStream;
    }
    // Pieces were collected newest first and are written oldest first, so appended parts follow
    // their base.
    for (auto p = pieces.rbegin(); rc == 0 && p != pieces.rend(); ++p)
        rc = AssemblePiece(*p, code, keyRecord, work);
    // A cache stream is kept after a failure because other records may read from it. Bytes already
    // written by the failed attempt remain, but the next entry starts at the new end and no record
    // shows them.
    if (rc != 0) {
        if (workFile)
            work->Discard();
        delete record;
        return rc;
    }

    // 6. The record reads the assembled content.
    if (workFile) {
        work->Close();
        record->stream = work;
        record->workPath = workPath;
    } else {
        // The record sees just its part of the cache: with 5000 bytes there before and 1200 added,
        // the window starts at 5000 and is 1200 long. It lies over a clone, not over the stream
        // that later entries are written to.
        const int64_t end = work->GetLength();
        IEosStream* clone = XDACloneForRead(work);
        if (!clone) {
            delete record;
            return kSiteCacheClone;
        }
        EosSubStreamParam param = {clone, start, end - start};
        rc = CreateEosStream(&record->stream, kEosKindSubStream, &param, kEosModeNone);
        if (rc != kEosOK) {
            delete record;
            return EosSiteCode(rc, kSiteCacheRange);
        }
    }
    record->stream->Close();
    record->direct = false;
    RegisterOpenEntry(name, record);
    *out = record;
    return 0;
}

// With a path in filePath the content is written there. With an empty one it goes into a work
// file, and filePath receives that file's path; the file belongs to a registered record and is
// released with the entry's streams.
int CEosXDAContainer::ExtractEntryBody(const wchar_t* name, CUnicodeString& filePath, int revision,
                                       __XDA_ECSITEM* request)
{
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteReadName);
    const bool toPath = !filePath.IsEmpty();
    XDAOpenEntry* record = nullptr;
    rc = ReadCore(normal, &record, revision, request, true, !toPath);
    if (rc != 0)
        return EosSiteCode(rc, kSiteExtractCore);

    if (toPath) {
        EosFileStreamParam param = {filePath.GetBuffer(), 0};
        IEosStream* file = nullptr;
        if (CreateEosStream(&file, kEosKindFile, &param, kEosModeNone) != kEosOK || !file)
            return kXDANoStream;
        if (file->Open(kEosModeWrite) != kEosOK) {
            delete file;
            return kXDAFileStream;
        }
        rc = record->stream->Open(kEosModeRead);
        if (rc != kEosOK) {
            delete file;
            return EosSiteCode(rc, kSiteExtractOpen);
        }
        rc = CopyEosStream(file, record->stream, nullptr, kEosSeekStart, kEosSeekStart, 0, 0);
        record->stream->Close();
        const int closeRc = file->Close();
        delete file;
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteExtractCopy);
        return closeRc == kEosOK ? 0 : kSiteExtractCopy;
    }

    if (!record->workPath.empty()) {
        filePath = record->workPath.c_str();
        return 0;
    }
    // Served without a work file (a reused stream): copy it into one.
    if (m_noWorkFolder)
        return kSiteExtractNoFolder;
    IEosStream* work = nullptr;
    std::wstring workPath;
    rc = MakeWorkStream(&work, &workPath);
    if (rc != 0)
        return EosSiteCode(rc, kSiteExtractWorkStream);
    rc = work->Open(kEosModeUpdateNew);
    if (rc != kEosOK) {
        work->Discard();
        return EosSiteCode(rc, kSiteExtractWorkOpen);
    }
    rc = record->stream->Open(kEosModeRead);
    if (rc != kEosOK) {
        work->Discard();
        return EosSiteCode(rc, kSiteExtractEntryOpen);
    }
    rc = CopyEosStream(work, record->stream, nullptr, kEosSeekStart, kEosSeekStart, 0, 0);
    record->stream->Close();
    if (rc != kEosOK) {
        work->Discard();
        return EosSiteCode(rc, kSiteExtractWorkCopy);
    }
    work->Close();
    if (workPath.empty()) {
        work->Discard();
        return kSiteExtractEmptyPath;
    }
    auto* extracted = new (std::nothrow) XDAOpenEntry;
    if (!extracted) {
        work->Discard();
        return kEosFailure;
    }
    extracted->stream = work;
    extracted->workPath = workPath;
    extracted->revision = revision;
    extracted->key = record->key;
    extracted->code = record->code;
    RegisterOpenEntry(normal, extracted);
    filePath = workPath.c_str();
    return 0;
}

// ---- Queries ------------------------------------------------------------------------------------

IEosNode* CEosXDAContainer::FindNodeBody(const wchar_t* name)
{
    if (m_flat || !m_package)
        return nullptr;
    std::wstring normal;
    if (NormalizeEntryPath(normal, name, m_root.c_str()) != 0 || normal.empty() || normal[0] != L'/')
        return nullptr;
    if (!m_tree)
        return nullptr;
    IEosNode* node = m_tree;
    // Starts after the leading "/" and goes down one segment at a time: "/a/b" looks up "a", then
    // "b"; "/" gives the root at once. A missing child ends the walk with null.
    size_t pos = 1;
    while (node && pos < normal.size()) {
        size_t slash = normal.find(L'/', pos);
        if (slash == std::wstring::npos)
            slash = normal.size();
        node = node->FindChild(normal.substr(pos, slash - pos).c_str());
        pos = slash + 1;
    }
    return node;
}

// Fills info from the node and then from the records of its path, newest first. A directory, or a
// file without records, gets only what the node itself knows.
int CEosXDAContainer::GetNodeInfoBody(__XDA_NODEINFO* info, IEosNode* node, int revision)
{
    if (m_flat)
        return 1;
    if (!node || !info)
        return kEosBadArgument;
    *info = __XDA_NODEINFO();
    info->name = node->GetName();
    node->GetPath(info->path);
    info->isDirectory = node->IsDirectory();
    if (info->isDirectory)
        return 0;
    const std::wstring path = info->path.GetBuffer();
    auto it = m_history.find(path);
    if (it == m_history.end())
        return 0;
    const auto& list = it->second;
    if (list.empty())
        return kSiteNodeEmpty;
    bool baseTaken = false;
    for (auto r = list.rbegin(); r != list.rend(); ++r) {
        __XDA_ENTRYITEM* item = *r;
        if (!item)
            return kSiteNodeMissing;
        if (!item->live)
            continue;
        // Noted before the revision filter, so the list also names blocks newer than the asked
        // revision. Records of one block lie next to each other, so comparing with the last
        // element avoids repeats.
        if (info->blocks.empty() || info->blocks.back() != item->blockIndex)
            info->blocks.push_back(item->blockIndex);
        if (revision > 0 && item->blockIndex >= revision)
            continue;
        if (item->kind == kXDAKindRemove) {
            info->isRemoved = true;
            continue;
        }
        if (!item->HasData())
            continue;
        CEosEntryBlock* block = item->blockIndex < static_cast<int>(m_blocks.size())
                                    ? m_blocks[item->blockIndex]
                                    : nullptr;
        const int rc = OpenPieceData({item, block}, kSiteNodeBlock, kSiteNodeOpen);
        if (rc != 0)
            return rc;
        if (!item->data)
            return kSiteNodeStream;
        info->isRemoved = false;
        info->location = block ? block->RecordOffset(item) : 0;
        info->totalStoredSize += item->storedSize;
        // Codes, size and mark are taken once, from the newest Add or Replace within the revision;
        // appends do not supply them.
        if (!baseTaken && (item->kind == kXDAKindAdd || item->kind == kXDAKindReplace)) {
            baseTaken = true;
            std::copy(item->codes, item->codes + kXDACodeSlots, info->codes);
            info->codeCount = item->codeCount;
            info->storedSize = item->storedSize;
            info->tailMark = item->tail;
        }
    }
    return 0;
}

int CEosXDAContainer::GetEntryLocationBody(const wchar_t* name, int64_t* offset, int64_t* size)
{
    if (!offset || !size)
        return kEosBadArgument;
    std::wstring normal;
    int rc = NormalizeEntryPath(normal, name, m_root.c_str());
    if (rc != 0)
        return rc;
    auto it = m_history.find(normal);
    if (it == m_history.end())
        return kXDANoEntry;
    if (it->second.empty())
        return kSiteLocationEmpty;
    // The oldest record of the name is the one located; replaces and appends after it do not
    // change the answer.
    __XDA_ENTRYITEM* item = it->second.front();
    if (item->kind == kXDAKindRemove)
        return kSiteLocationRemoved;
    if (item->blockIndex < 0 || item->blockIndex >= static_cast<int>(m_blocks.size()))
        return kSiteLocationIndex;
    CEosEntryBlock* block = m_blocks[item->blockIndex];
    if (!block)
        return kSiteLocationBlock;
    rc = OpenPieceData({item, block}, kSiteLocationBlock, kSiteLocationBlock);
    if (rc != 0)
        return rc;
    *offset = block->RecordOffset(item);
    *size = item->storedSize;
    return 0;
}

// Reads the stored bytes of the records and compares an XOR over them with the check byte kept in
// each record. Without allVersions the check begins at the newest Add or Replace, the base of the
// current content. The first failure ends the run, and its code is returned.
int CEosXDAContainer::VerifyBody(bool allVersions)
{
    if (m_blocks.empty())
        return 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(kCopyChunk));
    for (auto& entry : m_history) {
        const auto& list = entry.second;
        if (list.empty())
            continue;
        size_t first = 0;
        if (!allVersions) {
            // From the base version onwards.
            size_t i = list.size();
            // For Add, Replace, Append the search stops at the Replace, so first is 1 and the Add
            // is left out. Without any base, first stays 0 and the whole list is checked.
            while (i > 0) {
                const __XDA_ENTRYITEM* item = list[i - 1];
                if (!item || !item->live)
                    return kXDARecordMissing;
                if (item->kind == kXDAKindAdd || item->kind == kXDAKindReplace) {
                    first = i - 1;
                    break;
                }
                --i;
            }
        }
        for (size_t i = first; i < list.size(); ++i) {
            __XDA_ENTRYITEM* item = list[i];
            if (!item)
                return kXDARecordMissing;
            if (item->kind == kXDAKindRemove)
                continue;
            if (!item->HasData())
                return kXDARecordMissing;
            CEosEntryBlock* block = item->blockIndex < static_cast<int>(m_blocks.size())
                                        ? m_blocks[item->blockIndex]
                                        : nullptr;
            int rc = OpenPieceData({item, block}, kXDARecordMissing, kSiteVerifyOpen);
            if (rc != 0)
                return rc;
            if (!item->data)
                return kXDAEntryUnreadable;
            if (item->data->Open(kEosModeRead) != kEosOK)
                return kXDAEntryUnreadable;
            // XOR does not depend on how the bytes are divided, so the result of the 64 KiB steps
            // equals one pass over the whole data.
            uint8_t check = 0;
            for (;;) {
                int64_t got = 0;
                if (item->data->Read(buffer.data(), kCopyChunk, &got) != kEosOK || got < 0) {
                    item->data->Close();
                    return kXDAEntryUnreadable;
                }
                if (got == 0)
                    break;
                check = static_cast<uint8_t>(check ^ XorBytes(buffer.data(), got));
            }
            item->data->Close();
            if (check != item->check)
                return kXDADigest;
            // The deflate layers that no key guards are inflated too:
            // damaged deflate data is found even under a matching check byte.
            rc = CheckOuterDeflate(item);
            if (rc != 0)
                return rc;
        }
    }
    return 0;
}

// ---- Directory tree -------------------------------------------------------------------------------

void CEosXDAContainer::DropTree()
{
    delete m_tree;
    m_tree = nullptr;
}

// Rebuilds the tree from the names whose newest record is live and holds data. The history is
// sorted by name, while nodes are added in the order of the entries' ids, hence the second sort.
// In flat mode just the root is made.
int CEosXDAContainer::BuildTree()
{
    DropTree();
    m_tree = new (std::nothrow) CEosXDANode(L"/", nullptr, true);
    if (!m_tree)
        return kXDANoObject;
    if (m_flat)
        return 0;
    struct Named {
        const std::wstring* name;
        int64_t id;
        int sub;
        int block;
    };
    std::vector<Named> names;
    for (const auto& entry : m_history) {
        const auto& list = entry.second;
        if (list.empty() || !list.back()->live || !list.back()->HasData())
            continue;
        // The oldest record gives the sort values, so an entry that was replaced or extended keeps
        // its first place.
        const __XDA_ENTRYITEM* first = list.front();
        names.push_back({&entry.first, first->entryId, first->subIndex, first->blockIndex});
    }
    // Entry id first, then the sub-index, which orders the entries of one group, then the block:
    // 100/1, 100/2, 101/0.
    std::stable_sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
        if (a.id != b.id)
            return a.id < b.id;
        if (a.sub != b.sub)
            return a.sub < b.sub;
        return a.block < b.block;
    });
    for (const Named& named : names) {
        const int rc = TreeAddPath(*named.name);
        if (rc != 0)
            return rc;
    }
    return 0;
}

// Adds the missing nodes along a path. A segment followed by "/" is a directory and a last one
// without it a file: "/a/b.txt" makes directory "a" and file "b.txt", "/a/" the directory alone.
// Existing nodes are kept, so adding a path twice changes nothing. Without a tree it succeeds at
// once, since BuildTree reads the names from the history later.
int CEosXDAContainer::TreeAddPath(const std::wstring& name)
{
    const int kSiteTreeDirectory = 10052926;
    const int kSiteTreeFile = 10052928;
    if (!m_tree || m_flat)
        return 0;
    if (name.empty() || name[0] != L'/')
        return kXDABadName;
    IEosNode* node = m_tree;
    size_t pos = 1;
    while (pos < name.size()) {
        const size_t slash = name.find(L'/', pos);
        const std::wstring segment = name.substr(pos, slash == std::wstring::npos ? std::wstring::npos : slash - pos);
        IEosNode* child = node->FindChild(segment.c_str());
        if (!child) {
            const int rc = slash != std::wstring::npos ? node->AddDirectory(segment.c_str(), &child)
                                                       : node->AddFile(segment.c_str(), &child);
            if (rc != 0)
                return EosSiteCode(rc, slash != std::wstring::npos ? kSiteTreeDirectory : kSiteTreeFile);
            if (!child)
                return kXDANodeAdd;
        }
        node = child;
        if (slash == std::wstring::npos)
            break;
        pos = slash + 1;
    }
    return 0;
}

// Takes a name out of the tree together with the directories it leaves empty: removing "/a/b/c" as
// the only entry also removes "b" and then "a", but not the root. A name that is not in the tree
// is no error.
int CEosXDAContainer::TreeRemovePath(const std::wstring& name)
{
    const int kSiteTreeRemove = 10052971;
    if (!m_tree || m_flat)
        return 0;
    IEosNode* node = FindNodeBody(name.c_str());
    if (!node || node->IsRoot())
        return 0;
    // A directory name goes only when nothing else lies below it.
    if (node->IsDirectory() && node->HasChildren())
        return 0;
    IEosNode* parent = node->GetParent();
    if (!parent || !parent->IsDirectory())
        return kXDANodeRemove;
    const std::wstring leaf = node->GetName();
    int rc = parent->RemoveChild(leaf.c_str());
    if (rc != 0)
        return EosSiteCode(rc, kSiteTreeRemove);
    while (parent && !parent->IsRoot() && !parent->HasChildren()) {
        // The next directory up is fetched first, because the parent itself is taken out of the
        // tree below.
        IEosNode* up = parent->GetParent();
        if (!up || !up->IsDirectory())
            return kXDANodeRemove;
        const std::wstring segment = parent->GetName();
        rc = up->RemoveChild(segment.c_str());
        if (rc != 0)
            return EosSiteCode(rc, kSiteTreeRemove);
        parent = up;
    }
    return 0;
}
