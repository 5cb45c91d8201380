// COCFContainer: an EPUB book's ZIP archive, indexed by walking its local
// file headers from the start of the file (the central directory is never
// read), with each entry served as a byte stream, copied into a stream or a
// file, or read whole under a cap.
//
// Entry names are looked up exactly (case-sensitive) after any leading "/"
// is skipped; callers pass full archive paths they have already resolved.
// Names come from the book and never become host paths: extracted entries go
// into files with generated names inside one private folder (0700) that the
// container makes at Open, and they are removed on ReleaseEntry or Close.
//
// Thread safety: HasEntry and GetEntryInfo take the container's lock for
// reading; Open, Close, GetEntryStream, ReleaseEntry, ExtractEntry and
// LoadEntry for writing. Streams handed out are read outside the lock; each
// entry has one stream, so users of one entry must not overlap and release
// the entry when done. Different entries read through separate clones of the
// archive stream and may be read at the same time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

class IEosStream;

// ---- Result codes ------------------------------------------------------------
enum : int {
    kOCFEndOfHeaders = 7000,     // internal: the walk met a record that is not a local header
    kOCFNoWorkingFolder = 7001,
    kOCFEmptyName = 7002,        // a local header with a file name length of 0
    kOCFDescriptorRead = 7003,   // read error while searching a data descriptor
    // 7004: an entry above the cap of its kind (kOCFEntryTooLarge, EntryLoader.h)
    kOCFNoEntry = 7005,          // entry name null or not in the index
    kOCFNoStream = 7006,         // the entry's stream could not be made
    kOCFNoTempFile = 7007,       // no temporary file could be made
    kOCFBadMethod = 7008,        // compression method other than 0 and 8
    kOCFExtractedMissing = 9990144,
    kOCFCloneFailed = 9990300,
    kOCFCopyNoSource = 9990359,
    kOCFShortName = 9990446,     // file name shorter than its length field
    kOCFBadName = 9990450,       // file name not convertible from UTF-8
    kOCFInfoUnknown = 9990531,   // GetEntryInfo of an unknown name
    kOCFNotOpen = 9990549,       // header read without an open archive stream
    kOCFNoDescriptor = 9990605,  // end of the archive without the data descriptor
};

// Compression methods that can be read.
enum : uint16_t {
    kOCFMethodStored = 0,
    kOCFMethodDeflated = 8,
};

// One distinct entry name of the archive.
struct OCFEntry {
    CUnicodeString name;            // converted from UTF-8; the index key
    int64_t dataOffset = 0;         // first byte of the entry's data in the archive
    uint16_t method = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    CUnicodeString extractedFile;   // temporary file of the entry; empty when none
    IEosStream* stream = nullptr;   // the entry's current stream, owned
};

// The answer of GetEntryInfo.
struct OCFEntryInfo {
    uint16_t method = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

// Scratch state of the data-descriptor search.
struct OCFDescriptorBuffer {
    static constexpr uint16_t kCapacity = 1024;
    static constexpr uint16_t kOverlap = 16;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint8_t window[kCapacity] = {};
};

class COCFContainer {
public:
    // The working folder holds the container's private folder; null or empty
    // means the system's temporary directory. A "/" is appended when missing.
    explicit COCFContainer(const wchar_t* workingFolder);
    virtual ~COCFContainer();

    COCFContainer(const COCFContainer&) = delete;
    COCFContainer& operator=(const COCFContainer&) = delete;

    // Opens the book file and builds the index; discards whatever was open
    // before. 0, 5 for a null or empty path, or a code of the walk.
    int Open(const wchar_t* path);
    // Builds the index from an archive held by a stream, which the container
    // takes over whatever the result (an in-memory book); its clones must
    // read the same bytes. The archive path stays empty.
    int OpenStream(IEosStream* stream);
    // Discards the index, every entry's stream and extracted file, the
    // archive stream and the private folder with everything in it.
    void Close();

    bool HasEntry(const wchar_t* name);
    // 9990531 when the name is null, empty after the slashes, or unknown.
    int GetEntryInfo(const wchar_t* name, OCFEntryInfo* info);
    // With *stream null, *stream receives the entry's own stream, handed out
    // closed: the caller opens it with mode 1, reads, and calls ReleaseEntry.
    // With *stream set, the whole entry is copied into that stream, which is
    // left closed. An entry stream never delivers more than the entry's
    // uncompressed size. 5 for a null stream argument, 7005 for an unknown name.
    int GetEntryStream(const wchar_t* name, IEosStream** stream);
    // Releases the entry's stream and removes its extracted file. An unknown
    // name does nothing. Always 0.
    int ReleaseEntry(const wchar_t* name);
    // With *path null, writes the entry into a temporary file of the container
    // (the same file while it exists) and points *path at that file's path,
    // which stays the entry's until ReleaseEntry or Close. With *path a
    // non-empty path, writes the entry into that file. 5 for an empty path
    // string or a null path argument.
    int ExtractEntry(const wchar_t* name, const wchar_t** path);
    // Reads the whole entry into a new[] buffer (delete[] it) with a spare 0
    // byte after the data, under the cap of kind (OCFEntryKind). An entry
    // whose uncompressed size is above the cap answers 7004 without reading.
    // The read goes through a stream of its own, so it never disturbs the
    // entry's stream.
    int LoadEntry(const wchar_t* name, int kind, uint8_t** bytes, int64_t* length);

    // Every entry name, in code-point order.
    void GetEntryNames(std::vector<CUnicodeString>& names);
    // The folder for extracted entries: empty while closed, and when it could
    // not be made (extraction into temporary files then answers 7007).
    const CUnicodeString& GetPrivateFolder() const { return m_privateFolder; }
    const CUnicodeString& GetWorkingFolder() const { return m_workingFolder; }
    const CUnicodeString& GetArchivePath() const { return m_archivePath; }

private:
    using EntryIndex = std::map<CUnicodeString, std::unique_ptr<OCFEntry>, CUnicodeStringLess>;

    void CloseUnlocked();
    int LoadArchive(IEosStream* stream);
    int ReadLocalHeader(uint16_t* flags, uint16_t* method, uint32_t* crc, uint32_t* compressedSize,
                        uint32_t* uncompressedSize, uint16_t* nameLength, uint16_t* extraLength);
    int SearchDescriptor(int64_t dataOffset, uint32_t* crc, uint32_t* compressedSize,
                         uint32_t* uncompressedSize);
    OCFEntry* FindEntry(const wchar_t* name);
    // A new stream over the entry's data, not opened, not stored.
    int MakeEntryStream(const OCFEntry& entry, IEosStream** out);
    int EnsureEntryStream(OCFEntry& entry);
    int ExtractToTempFile(OCFEntry& entry);
    void MakePrivateFolder();

    EosRWLockHandle m_lock = nullptr;
    IEosStream* m_archive = nullptr;
    int64_t m_archiveLength = 0;
    CUnicodeString m_workingFolder;
    CUnicodeString m_archivePath;
    CUnicodeString m_privateFolder;
    std::unique_ptr<OCFDescriptorBuffer> m_descriptor;
    EntryIndex m_index;
};
