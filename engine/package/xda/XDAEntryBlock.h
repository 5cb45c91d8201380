// One entry block of an XDA package: reading, checking and replaying a block,
// encoding new entry versions into it and writing it back.
//
// Block layout at offset X: "C.En", table end L1 (4 bytes, from X), data
// base (W), next block (W), table flags (1), MD5 of the stored tables (16),
// stored name-table length L2 (4), the name table, the entry table. The data
// area starts with "C.BS" at the data base; each entry record there is a
// check byte, the stored size (W), the codes, 0xFF and the stored bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "package/xda/XDAFormat.h"

class CEosFileStream;
class IEosStream;
class CEosXDAContainer;

class CEosEntryBlock {
public:
    CEosEntryBlock(CEosXDAContainer* container, int index, int version, int width, int mode,
                   int flags);
    virtual ~CEosEntryBlock();
    CEosEntryBlock(const CEosEntryBlock&) = delete;
    CEosEntryBlock& operator=(const CEosEntryBlock&) = delete;

    // Reads, checks and replays the block at offset. 5, 5010, 5021 to 5024
    // or the site code of the check that failed.
    int Load(IEosStream* stream, int64_t offset);
    // New package: "C.BS" at the end of the stream becomes the data base and
    // entry data is written straight behind it from now on.
    int BeginDataArea(IEosStream* stream);
    // Encodes source with the codes into a new live version record of this
    // block, returned in *item.
    int PutEntry(const std::wstring& name, IEosStream* source, const __XDA_ECSITEM* codes,
                 int codeCount, int kind, __XDA_ENTRYITEM** item);
    // Adds a live removal record.
    int PutRemoval(const std::wstring& name, __XDA_ENTRYITEM** item);
    // Direct writing: header and tables go behind the data written so far;
    // the block is then committed (it stands in the stream, written once,
    // until it is rebound after the save).
    int Commit();
    bool IsCommitted() const { return m_committed; }
    // Appends block header (placeholders), name table and entry table at the
    // end of stream; keepOffsets keeps each record's assigned data offset.
    int WriteTables(IEosStream* stream, bool keepOffsets);
    // Appends the data area to the same stream and patches the block header.
    int WriteData();
    // Rewrite the next-block or data-base field of this block in stream.
    int SetNext(IEosStream* stream, int64_t offset);
    int SetDataBase(IEosStream* stream, int64_t offset);
    // After a save: the written positions become the reading positions (a
    // negative offset keeps the one held) and every record's data stream is
    // dropped, to be reopened from stream on demand.
    void Rebind(IEosStream* stream, int64_t blockOffset, int64_t dataBase);
    // Drops every record's data stream; they are reopened from the reading
    // stream on demand.
    void DropData();
    // Reads an entry record's head and gives the record its data stream.
    int OpenEntryData(__XDA_ENTRYITEM* item);
    // Where the stored bytes of a record whose data stream is not open yet
    // lie in the package file the block reads: the file, with the bytes'
    // start and size, when the block reads a file and the record's head is
    // sound and lists no codes (or any codes, when anyCodes is set); else
    // null, and opening the record's data says what is wrong.
    CEosFileStream* FindStoredData(const __XDA_ENTRYITEM* item, bool anyCodes, int64_t* start, int64_t* size);
    bool IsPending() const;
    bool HasNoLiveEntries() const;

    // Takes over a record made elsewhere (collected copies of a save).
    void AdoptItem(__XDA_ENTRYITEM* item) { m_items.push_back(item); }
    // Gives up the records without deleting them.
    std::vector<__XDA_ENTRYITEM*>& Items() { return m_items; }

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags & 3; }
    bool IsDirect() const { return m_direct; }
    int64_t GetBlockOffset() const { return m_blockOffset; }
    int64_t GetDataBase() const { return m_dataBase; }
    int64_t GetNext() const { return m_next; }
    void SetNextHeld(int64_t next) { m_next = next; }
    int64_t GetWriteBlockOffset() const { return m_writeBlockOffset; }
    int64_t GetWriteDataBase() const { return m_writeDataBase; }
    IEosStream* GetReadStream() const { return m_readStream; }
    IEosStream* GetWriteStream() const { return m_writeStream; }
    // The package offset of an entry record of this block.
    int64_t RecordOffset(const __XDA_ENTRYITEM* item) const { return m_dataBase + item->readOffset; }

private:
    // An entry record's head as read from the package.
    struct EntryHead {
        int64_t start = 0;  // the stored bytes' offset in the package
        int64_t size = 0;
        uint8_t codes[kXDACodeSlots] = {};
        int codeCount = 0;
        uint8_t check = 0;
    };
    int ReadEntryHead(const __XDA_ENTRYITEM* item, EntryHead* head);

    void Clear();
    int LoadTables(const std::vector<uint8_t>& stored, int64_t nameLength);
    int ParseNameTable(const std::vector<uint8_t>& table);
    int ParseEntryTable(const std::vector<uint8_t>& table);
    int StoreTable(const std::string& plain, bool compress, std::string& stored);
    int PatchHeader(IEosStream* stream);
    int PlaceDirect(__XDA_ENTRYITEM* item, IEosStream* encoded, int64_t encodedSize);
    int PlaceStaged(__XDA_ENTRYITEM* item, IEosStream* encoded, int64_t encodedSize);

    CEosXDAContainer* m_container;
    int m_index;
    int m_version;
    int m_width;
    int m_flags;
    std::vector<__XDA_ENTRYITEM*> m_items;  // entry-table order, owned

    // Reading side.
    IEosStream* m_readStream = nullptr;
    int64_t m_blockOffset = 0;
    int64_t m_dataBase = -1;
    int64_t m_tableEnd = 0;
    int64_t m_nameTableStart = 0;
    int64_t m_entryTableStart = 0;

    // Writing side.
    IEosStream* m_writeStream = nullptr;
    int64_t m_writeDataBase = -1;
    int64_t m_writeBlockOffset = -1;
    int64_t m_writePosition = 0;   // next direct write
    int64_t m_writeTableEnd = 0;
    int64_t m_writeNameStart = 0;
    int64_t m_writeEntryStart = 0;

    int64_t m_next = 0;
    uint8_t m_digest[16] = {};
    int m_liveCount = 0;
    int m_namedCount = 0;
    bool m_direct = false;
    bool m_committed = false;
    // The name table while loading: 16-byte keys with their names, sorted
    // by key, the first of equal keys only.
    struct NamedKey {
        char key[16];
        std::wstring name;
    };
    std::vector<NamedKey> m_keyToName;
    const std::wstring* FindKeyName(const uint8_t* key) const;
};
