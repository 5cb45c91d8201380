/*
 * Reads a ZIP archive by walking its local file headers from the front, without using the central
 * directory, and serves the entries it finds as streams, memory buffers or extracted files.
 * Opening takes over the archive stream and builds the index in which later calls look up names.
 * Entry bytes come through streams stacked on a clone of the archive, so reading an entry does not
 * move the archive's own position. Cached streams, extracted files and the private folder last
 * until closing at the latest. The public calls take the lock, and the helpers rely on their
 * caller holding it.
 */
#include "epub/container/OCFContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "epub/container/EntryLoader.h"
#include "foundation/CodePage.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"

namespace {

// Call sites whose callee's generic failure 1 becomes a code of their own.
enum : int {
    kSiteOpenFile = 9990058,
    kSiteOpenLoad = 9990061,
    kSiteExtractCopyExisting = 9990112,
    kSiteExtractStream = 9990117,
    kSiteExtractTempCopy = 9990127,
    kSiteExtractCopyPath = 9990140,
    kSiteStreamGet = 9990163,
    kSiteStreamOpenEntry = 9990170,
    kSiteStreamOpenTarget = 9990171,
    kSiteStreamCopy = 9990172,
    kSiteStreamCloseTarget = 9990173,
    kSiteMakeWindow = 9990302,
    kSiteMakeInflate = 9990329,
    kSiteMakeBound = 9990331,
    kSiteCopySourceFile = 9990361,
    kSiteCopyTargetFile = 9990367,
    kSiteCopyOpenSource = 9990369,
    kSiteCopyData = 9990370,
    kSiteCopyCloseTarget = 9990371,
    kSiteLoadOpen = 9990429,
    kSiteLoadHeader = 9990439,
    kSiteLoadName = 9990445,
    kSiteLoadDescriptor = 9990474,
    kSiteLoadSkip = 9990476,
};

// Read as a little-endian number, this is the byte sequence "PK", 3, 4 that starts each local
// header.
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr int kLocalHeaderSize = 30;
// Four bytes each for the signature, the CRC, the compressed size and the uncompressed size.
constexpr int kDescriptorSize = 16;
// With this flag bit set, the sizes follow the entry's data in a descriptor instead of being given
// in the header.
constexpr uint16_t kFlagDescriptor = 0x0008;
// Paths of the temporary folder and files fit in this many characters.
constexpr int kPathCapacity = 1024;
// Pieces in which an entry is copied into a temporary file.
constexpr int64_t kCopyPiece = 65536;

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; a byte of 0x80 or more shifted by 24 as
    // an int would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The name with its leading slashes skipped; null for a null name.
const wchar_t* SkipSlashes(const wchar_t* name)
{
    if (!name)
        return nullptr;
    while (*name == L'/')
        ++name;
    return name;
}

void RemoveIfExists(const wchar_t* path)
{
    if (path && *path && EosFileExists(path))
        EosRemoveFile(path);
}

// Writes the source (a stream, or else the file at sourcePath) into the file
// at target, which is created or emptied; on failure the target is removed.
int CopyToFile(const wchar_t* target, IEosStream* source, const wchar_t* sourcePath)
{
    if (!source && !(sourcePath && *sourcePath)) {
        RemoveIfExists(target);
        return kOCFCopyNoSource;
    }
    // Holds only a stream created here. A stream passed in stays the caller's and is closed but
    // not released.
    IEosStream* ownSource = nullptr;
    int rc = kEosOK;
    if (!source) {
        EosFileStreamParam param{sourcePath, 0};
        rc = EosSiteCode(CreateEosStream(&ownSource, kEosKindFile, &param, kEosModeNone),
                         kSiteCopySourceFile);
        if (rc != kEosOK)
            return rc;
        source = ownSource;
    }
    IEosStream* out = nullptr;
    EosFileStreamParam targetParam{target, 0};
    rc = EosSiteCode(CreateEosStream(&out, kEosKindFile, &targetParam, kEosModeWrite),
                     kSiteCopyTargetFile);
    if (rc == kEosOK)
        rc = EosSiteCode(source->Open(kEosModeRead), kSiteCopyOpenSource);
    if (rc == kEosOK)
        rc = EosSiteCode(CopyEosStream(out, source, nullptr, kEosSeekStart, kEosSeekStart, 0, 0),
                         kSiteCopyData);
    // Closing the target counts as part of the copy, because buffered data may fail only when it
    // is flushed.
    if (rc == kEosOK)
        rc = EosSiteCode(out->Close(), kSiteCopyCloseTarget);
    source->Close();
    // The target stream is released before the file is removed, so the file is no longer held open
    // by then.
    ReleaseEosStream(&out);
    ReleaseEosStream(&ownSource);
    if (rc != kEosOK)
        RemoveIfExists(target);
    return rc;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

COCFContainer::COCFContainer(const wchar_t* workingFolder)
{
    // Without a given folder the system's temporary directory serves. If that cannot be had
    // either, the folder stays empty and every later opening answers kOCFNoWorkingFolder.
    if (workingFolder && *workingFolder) {
        m_workingFolder = workingFolder;
    } else {
        wchar_t buffer[kPathCapacity] = {};
        if (EosGetTempDirectory(kPathCapacity, buffer) > 0)
            m_workingFolder = buffer;
    }
    if (!m_workingFolder.IsEmpty() && m_workingFolder[m_workingFolder.GetLength() - 1] != L'/')
        m_workingFolder += L'/';
    EosRWLockCreate(&m_lock);
}

COCFContainer::~COCFContainer()
{
    // No lock is taken here, so no other thread may still be using the container when it is
    // destroyed.
    CloseUnlocked();
    EosRWLockDestroy(&m_lock);
}

// ---- Opening -----------------------------------------------------------------------

int COCFContainer::Open(const wchar_t* path)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    // A missing path is refused before anything is closed, so an archive that is already open
    // stays open.
    if (!path || !*path)
        return kEosBadArgument;
    CloseUnlocked();
    IEosStream* stream = nullptr;
    EosFileStreamParam param{path, 0};
    int rc = CreateEosStream(&stream, kEosKindFile, &param, kEosModeRead);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpenFile);
    // LoadArchive owns the stream from here on, whether it succeeds or fails, so there is nothing
    // to release on the error path.
    rc = LoadArchive(stream);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpenLoad);
    // The path and the private folder are set only after loading, because LoadArchive closes the
    // previous state first and would clear them again.
    m_archivePath = path;
    MakePrivateFolder();
    return kEosOK;
}

// Takes over the stream even when opening fails, so the caller must not release it. A null stream
// still closes the archive that was open before.
int COCFContainer::OpenStream(IEosStream* stream)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    CloseUnlocked();
    if (!stream)
        return kEosBadArgument;
    const int rc = LoadArchive(stream);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteOpenLoad);
    MakePrivateFolder();
    return kEosOK;
}

void COCFContainer::MakePrivateFolder()
{
    // A folder that cannot be made does not stop the book from opening:
    // only extraction into temporary files needs it, and that then answers
    // 7007.
    wchar_t buffer[kPathCapacity] = {};
    if (EosCreatePrivateTempDirectory(kPathCapacity, buffer, m_workingFolder.GetBuffer(), L"epub-") > 0)
        m_privateFolder = buffer;
}

// Indexes the archive by going from one local header to the next until something else stands in a
// header's place, which is normally the central directory. Data that does not begin with a local
// header therefore opens as a container without entries. Any other failure on the way drops the
// whole index, so a partly read archive is never left open.
int COCFContainer::LoadArchive(IEosStream* stream)
{
    if (m_workingFolder.IsEmpty()) {
        ReleaseEosStream(&stream);
        return kOCFNoWorkingFolder;
    }
    CloseUnlocked();
    m_archive = stream;
    int rc = EosSiteCode(m_archive->Open(kEosModeRead), kSiteLoadOpen);
    if (rc == kEosOK)
        m_archiveLength = std::max<int64_t>(m_archive->GetLength(), 0);

    std::vector<uint8_t> nameBytes;
    while (rc == kEosOK) {
        uint16_t flags = 0, method = 0, nameLength = 0, extraLength = 0;
        uint32_t crc = 0, compressedSize = 0, uncompressedSize = 0;
        rc = ReadLocalHeader(&flags, &method, &crc, &compressedSize, &uncompressedSize, &nameLength,
                             &extraLength);
        if (rc == kOCFEndOfHeaders) {
            rc = kEosOK;
            break;
        }
        if (rc != kEosOK) {
            rc = EosSiteCode(rc, kSiteLoadHeader);
            break;
        }

        // The name: nameLength bytes, cut at a zero byte, as UTF-8.
        nameBytes.resize(static_cast<size_t>(nameLength) + 1);
        int64_t got = 0;
        rc = m_archive->Read(nameBytes.data(), nameLength, &got);
        if (rc != kEosOK) {
            rc = EosSiteCode(rc, kSiteLoadName);
            break;
        }
        if (got < nameLength) {
            rc = kOCFShortName;
            break;
        }
        // The conversion is given the length -1 and so depends on this terminator; it is why the
        // buffer is one byte longer than the name.
        nameBytes[nameLength] = 0;
        wchar_t* wide = nullptr;
        const int64_t wideLength =
            UTF8ToWide(&wide, reinterpret_cast<const char*>(nameBytes.data()), -1);
        if (wideLength <= 0 || !wide) {
            delete[] wide;
            rc = kOCFBadName;
            break;
        }
        CUnicodeString name(wide);
        delete[] wide;

        // The last header with a given name wins.
        std::unique_ptr<OCFEntry>& slot = m_index[name];
        // A repeated name reuses the existing entry object, and its offset, method and sizes are
        // overwritten below.
        if (!slot) {
            slot = std::make_unique<OCFEntry>();
            slot->name = name;
        }
        OCFEntry& entry = *slot;

        // For a header at 0 with an 8-byte name and no extra field this is 38, which is also where
        // the data starts; with 20 compressed bytes the next header is expected at 58.
        const int64_t afterName = m_archive->Tell();
        entry.dataOffset = afterName + extraLength;
        // The header's sizes are not used in this case. The search replaces them with the
        // descriptor's and leaves the archive just behind the descriptor, where the next header is
        // expected.
        if (flags & kFlagDescriptor) {
            rc = SearchDescriptor(entry.dataOffset, &crc, &compressedSize, &uncompressedSize);
            if (rc != kEosOK) {
                rc = EosSiteCode(rc, kSiteLoadDescriptor);
                break;
            }
        } else {
            // A size that reaches past the archive's end stops at the end: the
            // next header read then ends the walk, and the entry's window is
            // cut to what the archive holds.
            const int64_t target =
                std::min<int64_t>(afterName + extraLength + compressedSize, m_archiveLength);
            rc = EosSiteCode(m_archive->Seek(target, kEosSeekStart), kSiteLoadSkip);
            if (rc != kEosOK)
                break;
        }
        entry.method = method;
        entry.compressedSize = compressedSize;
        entry.uncompressedSize = uncompressedSize;
    }
    if (rc != kEosOK)
        CloseUnlocked();
    return rc;
}

// Reads the fixed 30 bytes of a header and leaves the archive at the start of the name. The name
// and the extra field are left to the caller, who gets their lengths.
int COCFContainer::ReadLocalHeader(uint16_t* flags, uint16_t* method, uint32_t* crc,
                                   uint32_t* compressedSize, uint32_t* uncompressedSize,
                                   uint16_t* nameLength, uint16_t* extraLength)
{
    if (!m_archive || !m_archive->IsOpen())
        return kOCFNotOpen;
    uint8_t header[kLocalHeaderSize];
    int64_t got = 0;
    // A read error or a short rest counts as the regular end of the walk, so the entries indexed
    // so far stay usable.
    if (m_archive->Read(header, kLocalHeaderSize, &got) != kEosOK || got < kLocalHeaderSize)
        return kOCFEndOfHeaders;
    if (Le32(header) != kLocalHeaderSignature)
        return kOCFEndOfHeaders;
    *flags = Le16(header + 6);
    *method = Le16(header + 8);
    *crc = Le32(header + 14);
    *compressedSize = Le32(header + 18);
    *uncompressedSize = Le32(header + 22);
    *nameLength = Le16(header + 26);
    *extraLength = Le16(header + 28);
    // Stored data has one length, and the uncompressed size wins. MakeEntryStream sizes a stored
    // entry's window by the same value, so the skip and the window agree.
    if (*method == kOCFMethodStored && *compressedSize != *uncompressedSize)
        *compressedSize = *uncompressedSize;
    // An entry without a name makes the whole archive fail to load, since LoadArchive treats this
    // code as an error.
    if (*nameLength == 0)
        return kOCFEmptyName;
    return kEosOK;
}

// Scans forward from the current position for the descriptor that ends the entry's data, and
// returns its values. On success the archive stands directly behind the descriptor.
int COCFContainer::SearchDescriptor(int64_t dataOffset, uint32_t* crc, uint32_t* compressedSize,
                                    uint32_t* uncompressedSize)
{
    // The buffer is made for the first entry that needs it and is then shared by later searches
    // until the container closes.
    if (!m_descriptor) {
        m_descriptor.reset(new (std::nothrow) OCFDescriptorBuffer());
        if (!m_descriptor)
            return kOCFDescriptorRead;
    }
    OCFDescriptorBuffer& d = *m_descriptor;
    constexpr int kOverlap = OCFDescriptorBuffer::kOverlap;
    constexpr int kRoom = OCFDescriptorBuffer::kCapacity - kOverlap;
    for (;;) {
        // The window's first kOverlap bytes are the last ones of the previous
        // read; the new bytes follow them. Position i of the window is the
        // archive position base + i.
        const int64_t base = m_archive->Tell() - kOverlap;
        int64_t got = 0;
        if (m_archive->Read(d.window + kOverlap, kRoom, &got) != kEosOK)
            return kOCFDescriptorRead;
        if (got <= 0)
            return kOCFNoDescriptor;
        // In the first round the leading kOverlap bytes may be left from an earlier search. They
        // cannot match, because their positions lie before dataOffset and no size is negative.
        for (int64_t i = 0; i < got; ++i) {
            if (Le32(d.window + i) != kDescriptorSignature)
                continue;
            d.crc = Le32(d.window + i + 4);
            d.compressedSize = Le32(d.window + i + 8);
            d.uncompressedSize = Le32(d.window + i + 12);
            // A compressed size of 0 is taken to mean that the data has its uncompressed length.
            if (d.compressedSize == 0)
                d.compressedSize = d.uncompressedSize;
            // The signature can also occur by chance inside the data, so it counts only where the
            // size it announces ends exactly at its own position. With data at 100 and an
            // announced size of 50, only a signature at 150 is accepted.
            if (dataOffset + static_cast<int64_t>(d.compressedSize) != base + i)
                continue;
            *crc = d.crc;
            *compressedSize = d.compressedSize;
            *uncompressedSize = d.uncompressedSize;
            // The read has usually gone well past the descriptor, so the position is set back to
            // its end for the next header.
            const int rc = m_archive->Seek(base + i + kDescriptorSize, kEosSeekStart);
            return rc == kEosOK ? int(kEosOK) : int(kOCFDescriptorRead);
        }
        // Carrying the last kOverlap bytes over lets a descriptor split between two reads be
        // found. The two ranges overlap when got is below kOverlap, which memcpy would not allow.
        std::memmove(d.window, d.window + got, kOverlap);
    }
}

// ---- Closing ---------------------------------------------------------------------

void COCFContainer::Close()
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    CloseUnlocked();
}

// Returns the container to its unopened state, and also serves when nothing is open. The caller
// holds the write lock, except in the destructor. Streams and paths handed out from the entries
// are no longer valid afterwards.
void COCFContainer::CloseUnlocked()
{
    for (auto& [name, entry] : m_index) {
        ReleaseEosStream(&entry->stream);
        RemoveIfExists(entry->extractedFile.GetStringOrNull());
    }
    m_index.clear();
    ReleaseEosStream(&m_archive);
    m_archiveLength = 0;
    m_archivePath.Empty();
    m_descriptor.reset();
    // The check keeps an empty path from reaching the recursive removal.
    if (!m_privateFolder.IsEmpty()) {
        EosRemoveDirTree(m_privateFolder.GetBuffer());
        m_privateFolder.Empty();
    }
}

// ---- Queries -----------------------------------------------------------------------

OCFEntry* COCFContainer::FindEntry(const wchar_t* name)
{
    // Leading slashes are ignored, so "/OEBPS/a.opf" finds the entry "OEBPS/a.opf". The returned
    // pointer belongs to the index and holds only while the caller keeps the lock.
    name = SkipSlashes(name);
    if (!name || !*name)
        return nullptr;
    auto it = m_index.find(CUnicodeString(name));
    return it == m_index.end() ? nullptr : it->second.get();
}

bool COCFContainer::HasEntry(const wchar_t* name)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    return FindEntry(name) != nullptr;
}

int COCFContainer::GetEntryInfo(const wchar_t* name, OCFEntryInfo* info)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    const OCFEntry* entry = FindEntry(name);
    // The name is checked before info, so an unknown name answers kOCFInfoUnknown even when info
    // is null.
    if (!entry)
        return kOCFInfoUnknown;
    if (!info)
        return kEosBadArgument;
    info->method = entry->method;
    info->compressedSize = entry->compressedSize;
    info->uncompressedSize = entry->uncompressedSize;
    return kEosOK;
}

void COCFContainer::GetEntryNames(std::vector<CUnicodeString>& names)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    names.clear();
    names.reserve(m_index.size());
    for (const auto& [name, entry] : m_index)
        names.push_back(name);
}

// ---- Entry streams -----------------------------------------------------------------

int COCFContainer::MakeEntryStream(const OCFEntry& entry, IEosStream** out)
{
    *out = nullptr;
    // The window covers the entry's bytes as they lie in the archive: the uncompressed size for
    // stored data, the compressed size for deflated data. Any other method is refused before a
    // stream is made.
    int64_t windowLength;
    if (entry.method == kOCFMethodStored)
        windowLength = entry.uncompressedSize;
    else if (entry.method == kOCFMethodDeflated)
        windowLength = entry.compressedSize;
    else
        return kOCFBadMethod;
    if (!m_archive)
        return kOCFNoStream;
    // The window never reaches past the archive's end.
    const int64_t offset = std::min(entry.dataOffset, m_archiveLength);
    // With an archive of 1000 bytes, an entry at 900 that claims 300 gets a window of 100. An
    // offset past the end gives an empty window.
    windowLength = std::min(windowLength, m_archiveLength - offset);

    // Each entry stream gets its own clone and with it its own position, so several entries can be
    // read side by side.
    IEosStream* clone = m_archive->Clone();
    if (!clone)
        return kOCFCloneFailed;
    IEosStream* window = nullptr;
    EosSubStreamParam windowParam{clone, offset, windowLength};
    int rc = CreateEosStream(&window, kEosKindSubStream, &windowParam, kEosModeNone);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteMakeWindow);
    // Stored bytes are already the content, so the window itself is the result. Deflated data
    // needs two more layers: the inflater over the window, and a bound over the inflater.
    if (entry.method == kOCFMethodStored) {
        *out = window;
        return kEosOK;
    }
    IEosStream* inflated = nullptr;
    EosZipStreamParam zipParam{window, 1};
    rc = CreateEosStream(&inflated, kEosKindZip, &zipParam, kEosModeNone);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteMakeInflate);
    // Inflating stops at the declared uncompressed size: a second window over
    // the inflated bytes, so that a zip bomb delivers no more than it claims.
    IEosStream* bounded = nullptr;
    EosSubStreamParam boundParam{inflated, 0, entry.uncompressedSize};
    rc = CreateEosStream(&bounded, kEosKindSubStream, &boundParam, kEosModeNone);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSiteMakeBound);
    *out = bounded;
    return kEosOK;
}

// Makes the entry's stream on first use and keeps it in the entry, where later calls find it until
// the entry is released or the container closes.
int COCFContainer::EnsureEntryStream(OCFEntry& entry)
{
    if (entry.stream)
        return kEosOK;
    const int rc = MakeEntryStream(entry, &entry.stream);
    if (rc == kEosOK && !entry.stream)
        return kOCFNoStream;
    return rc;
}

// Works in two ways. When *stream is null, the caller receives the cached stream, which the
// container still owns and which ends with ReleaseEntry or closing. When *stream is given, the
// whole content is copied into it and it is closed afterwards.
int COCFContainer::GetEntryStream(const wchar_t* name, IEosStream** stream)
{
    // The write lock is needed although this looks like a query, because the call may store a new
    // stream in the entry and changes the state of the cached one.
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    OCFEntry* entry = FindEntry(name);
    if (!entry)
        return kOCFNoEntry;
    if (!stream)
        return kEosBadArgument;
    int rc = EosSiteCode(EnsureEntryStream(*entry), kSiteStreamGet);
    if (rc != kEosOK)
        return rc;
    if (!*stream) {
        // The stream is handed over closed, whatever an earlier user did with it, so the caller
        // has to open it before reading.
        entry->stream->Close();
        *stream = entry->stream;
        return kEosOK;
    }
    IEosStream* target = *stream;
    rc = EosSiteCode(entry->stream->Open(kEosModeRead), kSiteStreamOpenEntry);
    if (rc == kEosOK)
        rc = EosSiteCode(target->Open(kEosModeWrite), kSiteStreamOpenTarget);
    if (rc == kEosOK)
        rc = EosSiteCode(
            CopyEosStream(target, entry->stream, nullptr, kEosSeekStart, kEosSeekStart, 0, 0),
            kSiteStreamCopy);
    if (rc == kEosOK)
        rc = EosSiteCode(target->Close(), kSiteStreamCloseTarget);
    else
        target->Close();
    entry->stream->Close();
    return rc;
}

int COCFContainer::ReleaseEntry(const wchar_t* name)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    OCFEntry* entry = FindEntry(name);
    // An unknown name is not an error, so releasing an entry twice or without having used it does
    // no harm.
    if (!entry)
        return kEosOK;
    ReleaseEosStream(&entry->stream);
    if (!entry->extractedFile.IsEmpty()) {
        RemoveIfExists(entry->extractedFile.GetBuffer());
        entry->extractedFile.Empty();
    }
    return kEosOK;
}

// ---- Extraction ----------------------------------------------------------------------

int COCFContainer::ExtractEntry(const wchar_t* name, const wchar_t** path)
{
    // When *path is null, the entry goes into a temporary file and *path is set to the entry's own
    // string, valid until the entry is released or the container closes. When *path names a file,
    // the content is written there instead.
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    OCFEntry* entry = FindEntry(name);
    if (!entry)
        return kOCFNoEntry;
    if (!path)
        return kEosBadArgument;

    // The file is looked for on disk as well, because it may have been deleted since; in that case
    // the entry is extracted again.
    if (!entry->extractedFile.IsEmpty() && EosFileExists(entry->extractedFile.GetBuffer())) {
        if (!*path) {
            *path = entry->extractedFile.GetBuffer();
        } else if (!**path) {
            return kEosBadArgument;
        } else {
            const int rc = CopyToFile(*path, nullptr, entry->extractedFile.GetBuffer());
            if (rc != kEosOK)
                return EosSiteCode(rc, kSiteExtractCopyExisting);
        }
    } else {
        if (*path && !**path)
            return kEosBadArgument;
        // The declared size is enough for this check: the streams from MakeEntryStream deliver no
        // more than that, so the copy below needs no count of its own.
        if (entry->uncompressedSize > kOCFMaxExtractBytes)
            return kOCFEntryTooLarge;
        if (!*path) {
            const int rc = ExtractToTempFile(*entry);
            if (rc != kEosOK)
                return rc;
            *path = entry->extractedFile.GetBuffer();
        } else {
            // A direct extraction leaves nothing cached, so the next request for the same entry
            // reads the archive again.
            IEosStream* source = nullptr;
            int rc = EosSiteCode(MakeEntryStream(*entry, &source), kSiteExtractStream);
            if (rc != kEosOK)
                return rc;
            rc = CopyToFile(*path, source, nullptr);
            ReleaseEosStream(&source);
            if (rc != kEosOK)
                return EosSiteCode(rc, kSiteExtractCopyPath);
        }
    }
    return EosFileExists(*path) ? int(kEosOK) : int(kOCFExtractedMissing);
}

// Writes the entry into a new file in the private folder and records its path in the entry only
// once everything has been written.
int COCFContainer::ExtractToTempFile(OCFEntry& entry)
{
    IEosStream* source = nullptr;
    int rc = EosSiteCode(MakeEntryStream(entry, &source), kSiteExtractStream);
    if (rc != kEosOK)
        return rc;
    if (m_privateFolder.IsEmpty()) {
        ReleaseEosStream(&source);
        return kOCFNoTempFile;
    }
    wchar_t filePath[kPathCapacity] = {};
    FILE* file = EosCreateTempFile(kPathCapacity, filePath, m_privateFolder.GetBuffer(), L"entry-");
    if (!file) {
        ReleaseEosStream(&source);
        return kOCFNoTempFile;
    }

    uint8_t* piece = new (std::nothrow) uint8_t[kCopyPiece];
    // A failed allocation is carried in rc rather than returned, so that the file and the stream
    // still go through the common clean-up below.
    rc = piece ? EosSiteCode(source->Open(kEosModeRead), kSiteExtractTempCopy) : kEosCannotConstruct;
    int64_t written = 0;
    while (rc == kEosOK) {
        int64_t got = 0;
        rc = EosSiteCode(source->Read(piece, kCopyPiece, &got), kSiteExtractTempCopy);
        if (rc != kEosOK || got <= 0)
            break;
        written += got;
        // The total is checked before the piece is written, so the file never grows beyond the
        // limit.
        if (written > kOCFMaxExtractBytes)
            rc = kOCFEntryTooLarge;
        else if (std::fwrite(piece, 1, static_cast<size_t>(got), file) != static_cast<size_t>(got))
            rc = kSiteExtractTempCopy;
    }
    delete[] piece;
    ReleaseEosStream(&source);
    // Buffered data may fail to reach the disk only at this point, so a failed close fails the
    // extraction. An earlier error code is kept.
    if (std::fclose(file) != 0 && rc == kEosOK)
        rc = kSiteExtractTempCopy;
    if (rc != kEosOK) {
        // A partial file is deleted and its path is not recorded, so a later ExtractEntry cannot
        // take it for a finished one.
        EosRemoveFile(filePath);
        return rc;
    }
    entry.extractedFile = filePath;
    return kEosOK;
}

// ---- Whole reads --------------------------------------------------------------------

int COCFContainer::LoadEntry(const wchar_t* name, int kind, uint8_t** bytes, int64_t* length)
{
    if (!bytes || !length)
        return kEosBadArgument;
    *bytes = nullptr;
    *length = 0;
    // The lock covers only the lookup and the making of the stream. The read itself runs on a
    // private clone outside the lock, so a long read does not block other calls.
    IEosStream* stream = nullptr;
    {
        CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
        OCFEntry* entry = FindEntry(name);
        if (!entry)
            return kOCFNoEntry;
        // An entry that declares too much is refused before any stream is made. ReadEntryWhole
        // applies the same cap again to the bytes that really arrive.
        if (entry->uncompressedSize > OCFEntryCap(kind))
            return kOCFEntryTooLarge;
        const int rc = MakeEntryStream(*entry, &stream);
        if (rc != kEosOK)
            return rc;
    }
    int rc = stream->Open(kEosModeRead);
    // On success the buffer belongs to the caller, who frees it with delete[]. After a failure
    // *bytes is null and *length is 0.
    if (rc == kEosOK)
        rc = ReadEntryWhole(stream, kind, bytes, length);
    ReleaseEosStream(&stream);
    return rc;
}
