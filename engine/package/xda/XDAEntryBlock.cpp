/*
 * Reads and writes one block of a package: a header, a name table, an entry table and a data area
 * that the entry offsets count from. Load checks the header and digest, then parses names before
 * entries, because entry records refer to names by a 16-byte key; OpenEntryData opens an entry's
 * bytes later. PutEntry encodes a new entry and puts it straight into the package after
 * BeginDataArea, or else into staging until WriteTables and then WriteData place it. Direct
 * writing ends with Commit, which appends the tables behind the data. Read and write positions are
 * kept side by side, and Rebind makes the written ones current.
 */
#include "package/xda/XDAEntryBlock.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "foundation/EosFile.h"
#include "foundation/EosFileStream.h"
#include "foundation/EosMD5.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainerImpl.h"
#include "package/xda/XDAStreamView.h"

namespace {

// Each value names one check or step, so a returned code tells where an operation stopped. Some
// are returned as they are; others go through EosSiteCode together with the code of the call that
// failed.
enum : int {
    kSiteDigestNone = 10020231,
    kSiteDigestShort = 10020240,
    kSiteDigestMismatch = 10020247,
    kSiteBadMagic = 10020331,
    kSiteDataBaseNegative = 10020339,
    kSiteNextNegative = 10020343,
    kSiteNameLength = 10020354,
    kSiteTableEnd = 10020361,
    kSiteNameTableSize = 10020414,
    kSiteNameCount = 10020418,
    kSiteNameRecord = 10020438,
    kSiteBadKind = 10020518,
    kSiteOffsetNegative = 10020538,
    kSiteUnknownKey = 10020564,
    kSiteDataOffset = 10020606,
    kSiteNoDataBase = 10020607,
    kSiteCodeRead = 10020623,
    kSiteTooManyCodes = 10020624,
    kSiteZeroCode = 10020629,
    kSiteEmptyName = 10020755,
    kSiteNameConvert = 10020796,
    kSiteWriteKind = 10020866,
    kSiteWriteOffset = 10021011,
    kSiteTableEndZero = 10021076,
    kSiteNameLengthZero = 10021088,
    kSitePutKindLow = 10021109,
    kSitePutStaging = 10021110,
    kSitePutKindHigh = 10021115,
    kSitePutWorkFile = 10021119,
    kSitePutOpenChain = 10021122,
    kSitePutCopy = 10021125,
    kSitePutFlush = 10021128,
    kSitePutReopen = 10021129,
    kSitePutBadCode = 10021139,
    kSitePutTooManyCodes = 10021144,
    kSitePutDirectCount = 10021180,
    kSitePutFileClone = 10021196,
    kSitePutFileRange = 10021197,
    kSitePutStageCopy = 10021206,
    kSitePutStageFlush = 10021208,
    kSitePutNoData = 10021214,
    kSitePutDataRange = 10021215,
};

const uint8_t kBlockMagic[4] = {0x43, 0x2E, 0x45, 0x6E};  // "C.En"
const uint8_t kDataMagic[4] = {0x43, 0x2E, 0x42, 0x53};   // "C.BS"

// Entries at or above this size are encoded into a work file of their own.
constexpr int64_t kLargeEntry = 0x3200000;
// An inflated name or entry table larger than this is refused.
constexpr size_t kMaxTableSize = size_t(64) << 20;
// A block may describe at most this many entry versions, whose names hold at
// most this many characters together: entry records may share a key, and a
// damaged table must not turn one long name into gigabytes of copies.
constexpr size_t kMaxBlockRecords = 1000000;
constexpr size_t kMaxBlockNameChars = size_t(16) << 20;

// Appends the lowest width bytes of value, least significant first: 0x0102 with width 4 becomes 02
// 01 00 00. Higher bytes are dropped without notice, so callers check the range with XDAValueFits
// where a value might not fit.
void PutValue(std::string& out, int width, uint64_t value)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>(value >> (8 * i));
}

// Inflates one zlib stream completely, refusing output beyond cap.
bool InflateBounded(const uint8_t* in, size_t size, std::vector<uint8_t>& out, size_t cap)
{
    out.clear();
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK)
        return false;
    bool ok = false;
    // Growing the output can throw. Catching it here lets inflateEnd run on every path once
    // inflateInit has succeeded.
    try {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(size);
        uint8_t chunk[16384];
        for (;;) {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            const int zr = inflate(&z, Z_NO_FLUSH);
            const size_t produced = sizeof chunk - z.avail_out;
            // Tested before the chunk is appended, so out never grows past cap, whatever size the
            // compressed data expands to. Output of exactly cap bytes is still accepted.
            if (out.size() + produced > cap)
                break;
            out.insert(out.end(), chunk, chunk + produced);
            if (zr == Z_STREAM_END) {
                ok = true;
                break;
            }
            // Input that ends before the stream's end mark must not loop forever: a call that
            // yields nothing with no input left counts as failure. Only Z_STREAM_END sets ok.
            if (zr != Z_OK || (produced == 0 && z.avail_in == 0))
                break;
        }
    } catch (...) {
        ok = false;
    }
    inflateEnd(&z);
    return ok;
}

// Compresses plain in one call at level 9. On failure the content of stored is not meaningful, so
// callers must look at the result first.
bool DeflateLevel9(const std::string& plain, std::string& stored)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, 9) != Z_OK)
        return false;
    bool ok = false;
    try {
        // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can
        // complete without a loop that enlarges the buffer.
        stored.resize(deflateBound(&z, static_cast<uLong>(plain.size())) + 16);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(&stored[0]);
        z.avail_out = static_cast<uInt>(stored.size());
        ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
        // avail_out is the unused rest of the buffer; cutting it off leaves exactly the compressed
        // bytes, which matters because the digest and the table lengths are taken from this
        // string.
        stored.resize(stored.size() - z.avail_out);
    } catch (...) {
        ok = false;
    }
    deflateEnd(&z);
    return ok;
}

// Folds the XOR of every byte of an open stream from its start.
int FoldCheckByte(IEosStream* stream, uint8_t* check, int64_t* size)
{
    *check = 0;
    *size = 0;
    // The fold must cover the whole stream, so a source that can't return to its start is an
    // error. Bytes 0x12 and 0x34 fold to 0x26, and an empty stream folds to 0.
    if (stream->Rewind() != kEosOK)
        return kEosFailure;
    std::vector<uint8_t> chunk(65536);
    for (;;) {
        int64_t got = 0;
        if (stream->Read(chunk.data(), static_cast<int64_t>(chunk.size()), &got) != kEosOK)
            return kEosFailure;
        // A successful read that delivers nothing marks the end of the stream; check and size are
        // then complete.
        if (got <= 0)
            return kEosOK;
        *check = static_cast<uint8_t>(*check ^ XorBytes(chunk.data(), got));
        *size += got;
    }
}

// A closed read-only sub-range over a read clone of stream.
int MakeRange(IEosStream* stream, int64_t offset, int64_t length, IEosStream** range,
              int cloneSite, int rangeSite)
{
    *range = nullptr;
    // The range works on a clone, so reading an entry does not move the position of the stream
    // that the block itself seeks and writes.
    IEosStream* clone = XDACloneForRead(stream);
    if (!clone)
        return cloneSite;
    EosSubStreamParam param = {clone, offset, length};
    const int rc = CreateEosStream(range, kEosKindSubStream, &param, kEosModeNone);
    return rc == kEosOK ? kEosOK : EosSiteCode(rc, rangeSite);
}

}  // namespace

// The block's open mode decides nothing once the container has chosen the
// block: reading and writing follow the flags.
CEosEntryBlock::CEosEntryBlock(CEosXDAContainer* container, int index, int version, int width,
                               int /*mode*/, int flags)
    : m_container(container), m_index(index), m_version(version), m_width(width), m_flags(flags & 3)
{
}

CEosEntryBlock::~CEosEntryBlock()
{
    Clear();
}

// Deletes the records, which the block owns, and resets the read side. The m_write fields,
// m_flags, m_next and m_digest keep their values, so pointers to records are invalid afterwards
// but the write position is not reset.
void CEosEntryBlock::Clear()
{
    for (__XDA_ENTRYITEM* item : m_items)
        delete item;
    m_items.clear();
    m_keyToName.clear();
    m_readStream = nullptr;
    m_blockOffset = 0;
    m_dataBase = -1;
    m_tableEnd = m_nameTableStart = m_entryTableStart = 0;
    m_liveCount = m_namedCount = 0;
}

// The block counts as settled only when it has a write stream, that stream is also the read
// stream, and no direct writing is under way. Load and Rebind both leave it so when given a
// stream.
bool CEosEntryBlock::IsPending() const
{
    return !m_writeStream || m_writeStream != m_readStream || m_direct;
}

// True for an empty list too. Records that are not live stay in m_items, but WriteTables and
// WriteData pass over them.
bool CEosEntryBlock::HasNoLiveEntries() const
{
    for (const __XDA_ENTRYITEM* item : m_items)
        if (item->live)
            return false;
    return true;
}

// ---- Loading --------------------------------------------------------------------

int CEosEntryBlock::Load(IEosStream* stream, int64_t offset)
{
    if (!stream)
        return kEosBadArgument;
    if (!m_container || !IsValidXDAWidth(m_width) ||
        (m_version != kXDAVersion10 && m_version != kXDAVersion11))
        return kXDABadBlockSetup;
    Clear();

    // The header holds magic (4), table length (4), data base (w), next block (w), flags (1),
    // digest (16) and name table length (4). That is 29 + 2w bytes, or 37 for a width of 4.
    const int w = m_width;
    const int64_t headerSize = 29 + 2 * w;
    const int64_t length = stream->GetLength();

    // 1. Block header. Every offset is checked against the package's length
    // before it sizes anything.
    if (offset < 0 || length < 0 || offset > length || length - offset < headerSize)
        return kXDABlockHeader;
    if (stream->Seek(offset, kEosSeekStart) != kEosOK)
        return kXDABlockHeader;
    uint8_t head[80];
    if (ReadExact(stream, head, sizeof head, headerSize) != kEosOK)
        return kXDABlockHeader;
    if (std::memcmp(head, kBlockMagic, 4) != 0)
        return kSiteBadMagic;
    // The table length counts from the block's first byte, so it includes the header, while the
    // name length read below covers the stored name table alone.
    const int64_t tableLength = XDAValueAt(head + 4, 4);
    const int64_t dataBase = XDAValueAt(head + 8, w);
    if (dataBase < 0)
        return kSiteDataBaseNegative;
    const int64_t next = XDAValueAt(head + 8 + w, w);
    if (next < 0)
        return kSiteNextNegative;
    // Bit 0 says that the name table is compressed and bit 1 that the entry table is. The other
    // bits are masked off.
    const int flags = head[8 + 2 * w] & 3;
    uint8_t digest[16];
    std::memcpy(digest, head + 9 + 2 * w, 16);
    const int64_t nameLength = XDAValueAt(head + 25 + 2 * w, 4);
    if (nameLength >= tableLength)
        return kSiteNameLength;
    // With offset 1000, width 4, name length 50 and table length 137, names start at 1037, entries
    // at 1087 and the tables end at 1137, leaving 50 bytes of entries.
    const int64_t nameStart = offset + headerSize;
    const int64_t entryStart = nameStart + nameLength;
    const int64_t tableEnd = offset + tableLength;
    // The test on nameLength ignores the header, so this one is needed as well: at width 4, a
    // table length of 60 with a name length of 50 passes the first but would end before the
    // entries start.
    if (tableEnd < entryStart)
        return kSiteTableEnd;

    // 2. Digest over the stored tables.
    if (tableEnd == nameStart)
        return kSiteDigestNone;
    // Has to come before the buffer is sized, so that the allocation can't exceed what the package
    // really holds.
    if (tableEnd > length)
        return kSiteDigestShort;
    std::vector<uint8_t> stored;
    try {
        stored.resize(static_cast<size_t>(tableEnd - nameStart));
    } catch (...) {
        return kXDADigest;
    }
    if (stream->Seek(nameStart, kEosSeekStart) != kEosOK)
        return kXDADigest;
    int64_t got = 0;
    if (stream->Read(stored.data(), static_cast<int64_t>(stored.size()), &got) != kEosOK)
        return kXDADigest;
    if (got != static_cast<int64_t>(stored.size()))
        return kSiteDigestShort;
    // The digest covers the tables as stored, before inflating, so damaged bytes are refused
    // before zlib or the parsers see them. The header fields are outside it, which is why SetNext
    // and SetDataBase can patch them without a new digest.
    uint8_t actual[16];
    if (!ComputeMD5(stored.data(), got, actual))
        return kXDADigest;
    if (std::memcmp(actual, digest, 16) != 0)
        return kSiteDigestMismatch;

    // The fields are set before LoadTables runs because it reads m_flags to decide on inflating.
    // If parsing fails, Clear takes the read position back and deletes the records made so far.
    m_readStream = stream;
    m_blockOffset = offset;
    m_dataBase = dataBase;
    m_tableEnd = tableEnd;
    m_nameTableStart = nameStart;
    m_entryTableStart = entryStart;
    m_next = next;
    // The stored flags replace those given to the constructor, so a later WriteTables compresses
    // the tables in the same way as they were found.
    m_flags = flags;
    std::memcpy(m_digest, digest, 16);

    int rc = LoadTables(stored, nameLength);
    if (rc != 0) {
        Clear();
        return rc;
    }

    // 5. The reading position becomes the writing position.
    m_writeStream = stream;
    m_writeBlockOffset = offset;
    m_writeDataBase = dataBase;
    m_writeTableEnd = tableEnd;
    m_writeNameStart = nameStart;
    m_writeEntryStart = entryStart;
    m_direct = false;
    // Each record has its own copy of the name by now, so the lookup list can go. m_namedCount
    // still holds the number of distinct keys.
    m_keyToName.clear();
    return 0;
}

// Splits the stored bytes at nameLength and inflates each part as the flags say. Load has already
// made sure that nameLength lies within stored. Exceptions, such as a failed allocation, become
// the error code of the table being worked on.
int CEosEntryBlock::LoadTables(const std::vector<uint8_t>& stored, int64_t nameLength)
{
    // 3. Name table.
    int rc;
    try {
        std::vector<uint8_t> names;
        if (m_flags & 1) {
            if (!InflateBounded(stored.data(), static_cast<size_t>(nameLength), names,
                                kMaxTableSize))
                return kXDANameTable;
        } else {
            names.assign(stored.begin(), stored.begin() + nameLength);
        }
        rc = ParseNameTable(names);
    } catch (...) {
        return kXDANameTable;
    }
    if (rc != 0)
        return rc;

    // 4. Entry table.
    try {
        std::vector<uint8_t> entries;
        const uint8_t* start = stored.data() + nameLength;
        const size_t size = stored.size() - static_cast<size_t>(nameLength);
        if (m_flags & 2) {
            if (!InflateBounded(start, size, entries, kMaxTableSize))
                return kXDAEntryTable;
        } else {
            entries.assign(start, start + size);
        }
        rc = ParseEntryTable(entries);
    } catch (...) {
        return kXDAEntryTable;
    }
    return rc;
}

// The table is a 4-byte count followed by records of a 16-byte key and a UTF-8 name closed by a
// zero byte. Bytes after the last counted record are ignored.
int CEosEntryBlock::ParseNameTable(const std::vector<uint8_t>& table)
{
    m_keyToName.clear();
    const size_t size = table.size();
    if (size < 4)
        return kSiteNameTableSize;
    const int32_t count = static_cast<int32_t>(XDAValueAt(table.data(), 4));
    // A cheap bound before memory is reserved: the keys alone must fit in the table. A count of 2
    // in a table of 32 bytes is refused because 16 * 2 is not below 32. The product is taken in 64
    // bits so a large count can't wrap.
    if (count < 0 || int64_t(16) * count >= static_cast<int64_t>(size))
        return kSiteNameCount;
    if (static_cast<size_t>(count) > kMaxBlockRecords)
        return kXDANameTable;
    size_t pos = 4;
    std::wstring name;
    m_keyToName.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        if (size - pos < 16)
            return kSiteNameRecord;
        const uint8_t* key = table.data() + pos;
        pos += 16;
        // The search is limited to the bytes left, so a name without its closing zero is an error
        // and not a read past the table.
        const void* nul = std::memchr(table.data() + pos, 0, size - pos);
        if (!nul)
            return kSiteNameRecord;
        const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(nul) - table.data());
        if (end - pos < 2)
            return kSiteNameRecord;
        const char* bytes = reinterpret_cast<const char*>(table.data() + pos);
        const size_t byteCount = end - pos;
        // Moved past the zero byte before decoding, so that skipping a name that can't be decoded
        // still lands on the next record.
        pos = end + 1;
        // Such a name is no error by itself. Loading fails with kSiteUnknownKey only if an entry
        // record uses the key.
        if (!XDADecodeUTF8(bytes, byteCount, name))
            continue;  // the key stays unknown
        // Backslashes become slashes (a UTF-8 sequence holds no byte 0x5C
        // but the character itself, so the decoded text is changed alike).
        std::replace(name.begin(), name.end(), L'\\', L'/');
        NamedKey& named = m_keyToName.emplace_back();
        std::memcpy(named.key, key, 16);
        named.name = name;
    }
    // Sorted by key, the first of equal keys kept (the stable sort keeps
    // them in table order).
    auto less = [](const NamedKey& a, const NamedKey& b) { return std::memcmp(a.key, b.key, 16) < 0; };
    std::stable_sort(m_keyToName.begin(), m_keyToName.end(), less);
    // unique works on neighbours and so depends on the sort above. If one key comes twice, first
    // with "a.txt" and then with "b.txt", it stands for "a.txt".
    m_keyToName.erase(std::unique(m_keyToName.begin(), m_keyToName.end(),
                                  [](const NamedKey& a, const NamedKey& b) {
                                      return std::memcmp(a.key, b.key, 16) == 0;
                                  }),
                      m_keyToName.end());
    m_namedCount = static_cast<int>(m_keyToName.size());
    return 0;
}

// Binary search by the byte order of the key, valid only while m_keyToName is sorted as
// ParseNameTable leaves it. The pointer refers into that list, so it must not be kept beyond the
// list's next change.
const std::wstring* CEosEntryBlock::FindKeyName(const uint8_t* key) const
{
    auto it = std::lower_bound(m_keyToName.begin(), m_keyToName.end(), key, [](const NamedKey& a, const uint8_t* k) {
        return std::memcmp(a.key, k, 16) < 0;
    });
    return it != m_keyToName.end() && std::memcmp(it->key, key, 16) == 0 ? &it->name : nullptr;
}

// Each record is a kind byte, a data offset of m_width bytes and a 16-byte key, 21 bytes at width
// 4. Reading stops at the end record or when less than a full record is left; a missing end record
// is not an error.
int CEosEntryBlock::ParseEntryTable(const std::vector<uint8_t>& table)
{
    const int w = m_width;
    const size_t recordSize = static_cast<size_t>(17 + w);
    size_t pos = 0;
    size_t nameChars = 0;
    while (table.size() - pos >= recordSize) {
        const uint8_t* record = table.data() + pos;
        pos += recordSize;
        // The low four bits hold the kind; bit 0x10 is a separate mark that is kept in item->tail.
        const int kind = record[0] & 0x0F;
        if (kind == kXDAKindEnd)
            break;
        if (kind > kXDAKindRemove)
            return kSiteBadKind;
        const int64_t dataOffset = XDAValueAt(record + 1, w);
        if (dataOffset < 0)
            return kSiteOffsetNegative;
        const std::wstring* name = FindKeyName(record + 1 + w);
        if (!name)
            return kSiteUnknownKey;
        // Names are counted once per record, not per key, because every record stores its own
        // copy. Both limits are tested before the next record is allocated.
        nameChars += name->size();
        if (m_items.size() >= kMaxBlockRecords || nameChars > kMaxBlockNameChars)
            return kXDAEntryTable;
        auto* item = new __XDA_ENTRYITEM;
        item->blockIndex = m_index;
        item->kind = kind;
        item->tail = (record[0] & 0x10) != 0;
        // Both offsets start out equal, so a record can be written back at its present place when
        // WriteTables is told to keep offsets.
        item->readOffset = item->writeOffset = dataOffset;
        item->name = *name;
        item->live = true;
        m_container->AssignEntryId(item);
        m_items.push_back(item);
    }
    m_liveCount = static_cast<int>(m_items.size());
    // The container gets the list only after the whole table has parsed. On an earlier error Load
    // deletes these records through Clear, and the container must not be left holding them.
    m_container->AddLoadedRecords(m_items);
    return 0;
}

// ---- Opening an entry's data ----------------------------------------------------------

int CEosEntryBlock::ReadEntryHead(const __XDA_ENTRYITEM* item, EntryHead* head)
{
    // Offsets count from the data magic, and 0 is what removals and records without data carry, so
    // nothing below 1 can lead to an entry head.
    if (item->readOffset < 1)
        return kSiteDataOffset;
    if (m_dataBase < 0)
        return kSiteNoDataBase;
    IEosStream* stream = m_readStream;
    if (!stream)
        return kEosFailure;
    const int w = m_width;
    const int64_t length = stream->GetLength();
    int64_t position;
    // Both numbers come from the package, so the sum is checked for overflow. The position must
    // also leave room for the check byte and the size field, the smallest part that has to be
    // readable.
    if (length < 0 || __builtin_add_overflow(m_dataBase, item->readOffset, &position) ||
        position > length - 1 - w)
        return kEosFailure;
    // The header (check byte, size, codes up to the end code) is read in one
    // piece: a file stream reads it straight from the file, without filling
    // a window the entry's data would not use.
    uint8_t bytes[kXDAEntryHeadBytes];
    // The read is cut at the end of the stream, since an entry with few codes and little data may
    // lie closer to the end than a full set of code slots.
    const int64_t headBytes = std::min<int64_t>(1 + w + kXDACodeSlots, length - position);
    int64_t got = 0;
    if (auto* file = dynamic_cast<CEosFileStream*>(stream)) {
        if (file->ReadSpan(position, bytes, headBytes, &got) != kEosOK)
            return kEosFailure;
    } else if (stream->Seek(position, kEosSeekStart) != kEosOK || stream->Read(bytes, headBytes, &got) != kEosOK) {
        return kEosFailure;
    }
    // Fewer bytes than asked for are acceptable as long as the fixed part is there; the code loop
    // checks each further byte against got.
    if (got < 1 + w)
        return kEosFailure;
    const int64_t size = XDAValueAt(bytes + 1, w);
    if (size < 0)
        return kEosFailure;
    int count = 0;
    // Codes run until kXDACodeEnd, which is not itself stored in head. A list that fills all the
    // slots without it, or breaks off with the bytes read, is refused.
    for (int i = 0;; ++i) {
        if (i >= kXDACodeSlots)
            return kSiteTooManyCodes;
        if (1 + w + i >= got)
            return kSiteCodeRead;
        const uint8_t code = bytes[1 + w + i];
        if (code == 0)
            return kSiteZeroCode;
        if (code == kXDACodeEnd)
            break;
        head->codes[count++] = code;
    }
    // Data begins after the check byte, the size, the codes and the end code: at position 200 with
    // width 4 and two codes, 200 + 1 + 4 + 2 + 1 = 208.
    const int64_t start = position + 1 + w + count + 1;
    // The end code was found among bytes actually read, so start can't exceed length and the
    // subtraction can't go negative. Comparing this way also avoids adding an unchecked size to
    // start.
    if (size > length - start)
        return kEosFailure;
    head->start = start;
    head->size = size;
    head->codeCount = count;
    head->check = bytes[0];
    return 0;
}

// Gives a loaded record a readable range over its encoded bytes. Calling it again, or for a kind
// outside kXDAKindAdd to kXDAKindReplace, succeeds without doing anything. The check byte is
// recorded here but not compared with the data.
int CEosEntryBlock::OpenEntryData(__XDA_ENTRYITEM* item)
{
    if (!item)
        return kEosBadArgument;
    if (item->kind < kXDAKindAdd || item->kind > kXDAKindReplace || item->data)
        return 0;
    EntryHead head;
    int rc = ReadEntryHead(item, &head);
    if (rc != 0)
        return rc;
    IEosStream* range = nullptr;
    rc = MakeRange(m_readStream, head.start, head.size, &range, kEosFailure, kEosFailure);
    if (rc != kEosOK)
        return rc;
    // The record is filled in only after the range exists, so a failed open leaves it as it was
    // and can be tried again.
    std::memcpy(item->codes, head.codes, sizeof head.codes);
    item->codeCount = head.codeCount;
    item->check = head.check;
    item->storedSize = head.size;
    item->data = range;
    item->live = true;
    return 0;
}

// Tells where an entry's stored bytes lie in the package file, so that they can be read without a
// range stream. Null means that this way does not apply, not that the entry is bad. The record is
// not changed, and the returned file is still the block's read stream, not a new one for the
// caller to release.
CEosFileStream* CEosEntryBlock::FindStoredData(const __XDA_ENTRYITEM* item, bool anyCodes, int64_t* start,
                                               int64_t* size)
{
    if (!item || item->data || item->kind < kXDAKindAdd || item->kind > kXDAKindReplace)
        return nullptr;
    auto* file = dynamic_cast<CEosFileStream*>(m_readStream);
    if (!file || !file->IsOpen() || file->GetAccess() == kEosAccessWrite)
        return nullptr;
    EntryHead head;
    // Bytes that carry codes are still encoded, so they are handed out only to a caller that
    // passes anyCodes.
    if (ReadEntryHead(item, &head) != 0 || (head.codeCount > 0 && !anyCodes))
        return nullptr;
    *start = head.start;
    *size = head.size;
    return file;
}

// ---- Writing new entries ----------------------------------------------------------------

int CEosEntryBlock::BeginDataArea(IEosStream* stream)
{
    if (!stream)
        return kEosBadArgument;
    if (stream->Seek(0, kEosSeekEnd) != kEosOK)
        return kEosFailure;
    const int64_t position = stream->Tell();
    if (position < 0)
        return kEosFailure;
    const int rc = WriteExact(stream, kDataMagic, 4, 4);
    if (rc != kEosOK)
        return rc;
    m_writeStream = stream;
    // The base is the position of the magic, not the byte after it. The first entry therefore has
    // offset 4, and an offset of 0 can never mean a real entry.
    m_writeDataBase = position;
    m_dataBase = position;
    m_writePosition = position + 4;
    // Set last, so an error above leaves the block in staged mode with its earlier positions.
    m_direct = true;
    return 0;
}

// Writes head and data at m_writePosition. With the base at 1000, position 1004, width 4, no codes
// and 100 bytes, the entry gets offset 4, its data starts at 1010 and the next entry goes to 1110.
int CEosEntryBlock::PlaceDirect(__XDA_ENTRYITEM* item, IEosStream* encoded, int64_t encodedSize)
{
    IEosStream* stream = m_writeStream;
    const int w = m_width;
    const int64_t position = m_writePosition;
    const int64_t dataOffset = position - m_writeDataBase;
    if (!XDAValueFits(dataOffset, w) || !XDAValueFits(encodedSize, w))
        return kEosFailure;
    if (stream->Seek(position, kEosSeekStart) != kEosOK)
        return kEosFailure;
    // The check byte and size are written as zeros first, because the check byte is known only
    // after the copy has passed over the data. The codes can be written at once.
    std::string head(static_cast<size_t>(1 + w), '\0');
    for (int i = 0; i < item->codeCount; ++i)
        head += static_cast<char>(item->codes[i]);
    head += static_cast<char>(kXDACodeEnd);
    int rc = WriteExact(stream, head.data(), static_cast<int64_t>(head.size()),
                        static_cast<int64_t>(head.size()));
    if (rc != kEosOK)
        return rc;
    const int64_t dataStart = position + static_cast<int64_t>(head.size());
    uint8_t check = 0;
    rc = CopyEosStream(stream, encoded, &check, kEosSeekCurrent, kEosSeekStart, 0, 0);
    if (rc != kEosOK)
        return rc;
    // The size field below is filled from encodedSize, so the copy must have moved exactly that
    // many bytes. Otherwise the next entry would be placed at the wrong position.
    if (stream->Tell() - dataStart != encodedSize)
        return kSitePutDirectCount;
    if (stream->Seek(position, kEosSeekStart) != kEosOK || WriteExact(stream, &check, 1, 1) != kEosOK ||
        WriteXDAValue(stream, w, encodedSize) != kEosOK ||
        stream->Seek(dataStart + encodedSize, kEosSeekStart) != kEosOK)
        return kEosFailure;
    rc = stream->Flush();
    if (rc != kEosOK)
        return rc;
    // Advanced only when the entry is complete and flushed. After an earlier error the next entry
    // starts at the old position and overwrites the remains.
    m_writePosition = dataStart + encodedSize;
    item->check = check;
    // Commit writes the tables with offsets kept, so the offset must be right in the record now.
    item->readOffset = item->writeOffset = dataOffset;
    return MakeRange(stream, dataStart, encodedSize, &item->data, kSitePutNoData, kSitePutDataRange);
}

// Appends only the encoded bytes to the staging stream. The check byte, size and codes stay in the
// record, and WriteData writes them in front of the data later.
int CEosEntryBlock::PlaceStaged(__XDA_ENTRYITEM* item, IEosStream* encoded, int64_t encodedSize)
{
    IEosStream* staging = nullptr;
    int rc = m_container->CurrentStagingStream(&staging);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSitePutStaging);
    if (staging->Seek(0, kEosSeekEnd) != kEosOK)
        return kSitePutStageCopy;
    const int64_t start = staging->Tell();
    uint8_t check = 0;
    rc = CopyEosStream(staging, encoded, &check, kEosSeekEnd, kEosSeekStart, 0, 0);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSitePutStageCopy);
    rc = staging->Flush();
    if (rc != kEosOK)
        return EosSiteCode(rc, kSitePutStageFlush);
    const int64_t size = staging->Tell() - start;
    // A negative encodedSize means that the size is not known beforehand; the number of bytes
    // copied is then taken as it is.
    if (encodedSize >= 0 && size != encodedSize)
        return kSitePutStageCopy;
    item->check = check;
    item->storedSize = size;
    return MakeRange(staging, start, size, &item->data, kSitePutNoData, kSitePutDataRange);
}

// Encodes source with the given codes and adds a record for it. The record joins m_items only when
// everything has worked, and out stays null after an error. It belongs to the block, so the caller
// must not delete it.
int CEosEntryBlock::PutEntry(const std::wstring& name, IEosStream* source,
                             const __XDA_ECSITEM* codes, int codeCount, int kind,
                             __XDA_ENTRYITEM** out)
{
    if (out)
        *out = nullptr;
    if (!m_container || !source)
        return kEosBadArgument;
    if (kind < 0)
        return kSitePutKindLow;
    if (kind > kXDAKindRemove && kind != kXDAKindEnd)
        return kSitePutKindHigh;
    // Asked for here although PlaceStaged asks again, so that a missing staging stream is reported
    // before any encoding work is done.
    if (!m_direct) {
        IEosStream* staging = nullptr;
        const int rc = m_container->CurrentStagingStream(&staging);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSitePutStaging);
    }

    // The codes to record: 1, 2 or 128, at most seven, up to the end mark.
    uint8_t list[kXDACodeSlots] = {};
    const __XDA_KEYRECORD* keys[kXDACodeSlots] = {};
    int n = 0;
    for (int i = 0; codes && i < codeCount; ++i) {
        const uint8_t code = codes[i].code;
        if (code == kXDACodeEnd)
            break;
        if (code != kXDACodeBinaryXML && code != kXDACodeDeflate && code != kXDACodeAES)
            return kSitePutBadCode;
        if (n >= kXDAMaxStoredCodes)
            return kSitePutTooManyCodes;
        list[n] = code;
        keys[n] = codes[i].key;
        ++n;
    }

    auto* item = new (std::nothrow) __XDA_ENTRYITEM;
    if (!item)
        return kEosFailure;
    item->blockIndex = m_index;
    item->kind = kind;
    item->name = name;
    item->live = true;
    for (int i = 0; i < n; ++i)
        item->AddCode(list[i]);

    // Encode into a fresh base: growable memory for a known size below
    // 50 MiB, else a work file. A source without codes whose size is known
    // is placed as it is.
    const int64_t sourceSize = source->GetLength();
    IEosStream* chain = nullptr;
    IEosStream* base = nullptr;
    IEosStream* encoded = nullptr;
    std::wstring basePath;
    int64_t encodedSize = -1;
    int rc = kEosOK;
    // The caller's stream is used directly, so chain and base stay null and the releases further
    // down don't touch it. It must allow random access because placing rewinds it to the start.
    if (n == 0 && sourceSize >= 0 && source->IsRandomAccess()) {
        encoded = source;
        encodedSize = sourceSize;
    } else {
        // An unknown size counts as large, since memory use could not be foreseen. If the
        // container allows no work folder, even a large entry is encoded in memory.
        const bool large = !(sourceSize >= 0 && sourceSize < kLargeEntry) &&
                           !m_container->IsNoWorkFolder();
        if (large)
            rc = EosSiteCode(m_container->MakeWorkStream(&base, &basePath), kSitePutWorkFile);
        else
            rc = EosSiteCode(CreateEosStream(&base, kEosKindDynamicMemory, nullptr, kEosModeNone),
                             kSitePutWorkFile);
        if (rc == kEosOK) {
            // A plain second pointer to the base: the chain takes ownership, but the finished
            // bytes must be read from the base below it and not through the decoding chain.
            IEosStream* baseRef = base;
            if (n > 0)
                rc = m_container->BuildChain(base, list, keys, n, 0, true, &chain);
            else
                chain = base;
            base = nullptr;  // the chain owns it now (or it is gone)
            if (rc == kEosOK)
                rc = EosSiteCode(chain->Open(kEosModeWrite), kSitePutOpenChain);
            if (rc == kEosOK)
                rc = EosSiteCode(CopyEosStream(chain, source, nullptr, kEosSeekCurrent,
                                               kEosSeekCurrent, 0, 0),
                                 kSitePutCopy);
            if (rc == kEosOK)
                rc = EosSiteCode(chain->Flush(), kSitePutFlush);
            // Reopening for reading completes every encoder and leaves the
            // base open for reading at its start.
            if (rc == kEosOK)
                rc = EosSiteCode(chain->Open(kEosModeRead), kSitePutReopen);
            if (rc == kEosOK) {
                encoded = baseRef;
                // The length is taken after the reopening, when the encoders have written their
                // last bytes; before that it could be too short.
                encodedSize = baseRef->GetLength();
                if (encodedSize < 0 || baseRef->Rewind() != kEosOK)
                    rc = kSitePutReopen;
            }
        }
    }

    if (rc == kEosOK) {
        if (m_direct) {
            rc = PlaceDirect(item, encoded, encodedSize);
            // Harmless when PlaceDirect has failed, because the record is then deleted below.
            item->storedSize = encodedSize;
        } else if (!basePath.empty()) {
            // The work file that holds a large entry joins the staging list;
            // the record reads a sub-range of it.
            int64_t size = 0;
            rc = FoldCheckByte(encoded, &item->check, &size);
            // The chain owns the base that still has the work file open, so it is released before
            // the file is opened again by path. encoded points to that base and must not be used
            // from here on.
            ReleaseEosStream(&chain);
            IEosStream* file = nullptr;
            if (rc == kEosOK) {
                EosFileStreamParam param = {basePath.c_str(), 1};
                rc = EosSiteCode(CreateEosStream(&file, kEosKindFile, &param, kEosModeNone),
                                 kSitePutFileClone);
            }
            if (rc == kEosOK) {
                m_container->AddStagingFile(file);
                // An empty path marks the file as handed over and keeps it from being removed
                // below. It is cleared even if making the range then fails, because the staging
                // list holds the file already.
                basePath.clear();
                item->storedSize = size;
                rc = MakeRange(file, 0, size, &item->data, kSitePutFileClone, kSitePutFileRange);
            }
        } else {
            rc = PlaceStaged(item, encoded, encodedSize);
        }
    }
    ReleaseEosStream(&chain);
    ReleaseEosStream(&base);
    // A work file that did not join the staging list is not needed any more.
    if (!basePath.empty())
        EosRemoveFile(basePath.c_str());
    if (rc == kEosOK && !item->data)
        rc = kSitePutNoData;
    if (rc != kEosOK) {
        delete item;
        return rc;
    }
    // Identifiers are given out only to records that are really added, so a failed entry uses
    // none.
    m_container->AssignEntryId(item);
    m_items.push_back(item);
    ++m_liveCount;
    if (out)
        *out = item;
    return 0;
}

// Adds a record that has a name but no data. Its offset of 0 is what WriteTables also gives such
// records, and WriteData passes over it.
int CEosEntryBlock::PutRemoval(const std::wstring& name, __XDA_ENTRYITEM** out)
{
    if (out)
        *out = nullptr;
    auto* item = new (std::nothrow) __XDA_ENTRYITEM;
    if (!item)
        return kEosFailure;
    item->blockIndex = m_index;
    item->kind = kXDAKindRemove;
    item->name = name;
    item->live = true;
    item->readOffset = item->writeOffset = 0;
    m_container->AssignEntryId(item);
    m_items.push_back(item);
    ++m_liveCount;
    if (out)
        *out = item;
    return 0;
}

// ---- Writing blocks --------------------------------------------------------------------

int CEosEntryBlock::StoreTable(const std::string& plain, bool compress, std::string& stored)
{
    if (!compress) {
        stored = plain;
        return 0;
    }
    return DeflateLevel9(plain, stored) ? 0 : kEosFailure;
}

// Builds both tables in memory, then appends header and tables to the end of stream. With
// keepOffsets the records' writeOffset values are taken as they are; without it they are laid out
// anew, and WriteData has to follow. Table lengths and data base stay zero in the header until
// PatchHeader fills them in.
int CEosEntryBlock::WriteTables(IEosStream* stream, bool keepOffsets)
{
    if (!stream)
        return kEosBadArgument;
    const int w = m_width;
    std::string names;
    std::string entries;
    std::string storedNames;
    std::string storedEntries;
    try {
        // Name table: the live records in order, keyed by their number.
        int live = 0;
        // The count precedes the names in the table, so the live records have to be counted in a
        // pass of their own.
        for (const __XDA_ENTRYITEM* item : m_items)
            if (item->live)
                ++live;
        PutValue(names, 4, static_cast<uint32_t>(live));
        std::string utf8;
        uint64_t number = 0;
        for (const __XDA_ENTRYITEM* item : m_items) {
            if (!item->live)
                continue;
            if (item->name.empty())
                return kSiteEmptyName;
            if (!XDAEncodeUTF8(item->name, utf8))
                return kSiteNameConvert;
            // Keys are running numbers from 1, padded to 16 bytes: the third live record gets 03
            // and fifteen zero bytes. The entry loop must skip the same records in the same order,
            // or its numbers would point to other names.
            PutValue(names, 8, ++number);
            PutValue(names, 8, 0);
            names += utf8;
            names += '\0';
        }
        if (StoreTable(names, (m_flags & 1) != 0, storedNames) != 0)
            return kXDANameTableWrite;

        // Entry table, with data offsets assigned from 4 unless kept.
        int64_t nextOffset = 4;
        int64_t tailOffset = 0;
        number = 0;
        for (__XDA_ENTRYITEM* item : m_items) {
            if (!item->live)
                continue;
            if (item->kind < kXDAKindNone || item->kind > kXDAKindRemove)
                return kSiteWriteKind;
            const bool hasData = item->HasData();
            if (!keepOffsets) {
                if (hasData) {
                    int64_t size = item->storedSize;
                    if (size < 0 && item->data)
                        size = item->data->GetLength();
                    if (size < 0)
                        return kXDAEntryTableWrite;
                    item->writeOffset = nextOffset;
                    // Besides its data an entry takes the check byte, w bytes of size, its codes
                    // and the end code, hence the 2. At width 4, an entry of 100 bytes with one
                    // code moves the offset from 4 to 111.
                    nextOffset += size + w + item->codeCount + 2;
                } else {
                    item->writeOffset = 0;
                }
            }
            if (!XDAValueFits(item->writeOffset, w))
                return kXDAEntryTableWrite;
            const bool marked = item->tail && m_version > kXDAVersion10;
            // Keeps the offset of the first marked record that has data; 0 means none was found,
            // which works because no entry with data sits at offset 0.
            if (marked && hasData && tailOffset == 0)
                tailOffset = item->writeOffset;
            entries += static_cast<char>(item->kind | (marked ? 0x10 : 0));
            PutValue(entries, w, static_cast<uint64_t>(item->writeOffset));
            PutValue(entries, 8, ++number);
            PutValue(entries, 8, 0);
        }
        // The closing record has the full 17 + w bytes, so it is there even for a block without
        // live records. In versions above kXDAVersion10 its offset field carries tailOffset.
        entries += static_cast<char>(kXDAKindEnd);
        PutValue(entries, w, static_cast<uint64_t>(m_version > kXDAVersion10 ? tailOffset : 0));
        entries.append(16, '\0');
        if (StoreTable(entries, (m_flags & 2) != 0, storedEntries) != 0)
            return kXDAEntryTableWrite;

        // The digest is taken over the stored names followed directly by the stored entries, the
        // same run of bytes that Load reads in one piece.
        std::string both = storedNames + storedEntries;
        if (!ComputeMD5(both.data(), static_cast<int64_t>(both.size()), m_digest))
            return kXDAEntryTableWrite;
    } catch (...) {
        return kXDAEntryTableWrite;
    }

    if (stream->Seek(0, kEosSeekEnd) != kEosOK)
        return kEosFailure;
    const int64_t offset = stream->Tell();
    std::string head(reinterpret_cast<const char*>(kBlockMagic), 4);
    // Zeros for the table length and the data base, and the four appended below for the name
    // length. PatchHeader finds these fields by position, so their sizes here must match its
    // seeks.
    head.append(static_cast<size_t>(4 + w), '\0');
    PutValue(head, w, static_cast<uint64_t>(m_next));
    head += static_cast<char>(m_flags);
    head.append(reinterpret_cast<const char*>(m_digest), 16);
    head.append(4, '\0');
    if (!XDAValueFits(m_next, w) ||
        WriteExact(stream, head.data(), static_cast<int64_t>(head.size()),
                   static_cast<int64_t>(head.size())) != kEosOK)
        return kEosFailure;
    const int64_t nameStart = stream->Tell();
    if (stream->Write(storedNames.data(), static_cast<int64_t>(storedNames.size())) != kEosOK)
        return kXDANameTableWrite;
    const int64_t entryStart = stream->Tell();
    if (stream->Write(storedEntries.data(), static_cast<int64_t>(storedEntries.size())) != kEosOK)
        return kXDAEntryTableWrite;
    // The write position changes only after header and tables are fully written. PatchHeader and
    // WriteData work from these fields, so neither may run before this point.
    m_writeStream = stream;
    m_writeBlockOffset = offset;
    m_writeNameStart = nameStart;
    m_writeEntryStart = entryStart;
    m_writeTableEnd = stream->Tell();
    return 0;
}

// Fills in the header fields that were not known when it was written. For a block at 500 with
// width 4, 60 bytes of names and 42 of entries, the tables end at 639, so the table length is 139
// and the name length 60.
int CEosEntryBlock::PatchHeader(IEosStream* stream)
{
    const int w = m_width;
    const int64_t tableLength = m_writeTableEnd - m_writeBlockOffset;
    const int64_t nameLength = m_writeEntryStart - m_writeNameStart;
    if (tableLength < 1)
        return kSiteTableEndZero;
    if (nameLength < 1)
        return kSiteNameLengthZero;
    // The field has four bytes; a larger length would lose its upper bits.
    if (tableLength > 0xFFFFFFFFLL)
        return kXDABlockPatch;
    if (stream->Seek(m_writeBlockOffset + 4, kEosSeekStart) != kEosOK ||
        WriteXDAValue(stream, 4, tableLength) != kEosOK ||
        WriteXDAValue(stream, w, m_writeDataBase) != kEosOK ||
        stream->Seek(w + 1, kEosSeekCurrent) != kEosOK ||
        WriteExact(stream, m_digest, 16, 16) != kEosOK ||
        WriteXDAValue(stream, 4, nameLength) != kEosOK ||
        stream->Seek(m_writeTableEnd, kEosSeekStart) != kEosOK)
        return kXDABlockPatch;
    return 0;
}

// Appends the data area and copies each live record's bytes to the offset that WriteTables has put
// into the entry table. WriteTables must therefore run first on the same stream. The header is
// patched at the end, when the data base is known.
int CEosEntryBlock::WriteData()
{
    IEosStream* stream = m_writeStream;
    if (!stream)
        return kEosBadArgument;
    const int w = m_width;
    if (stream->Seek(0, kEosSeekEnd) != kEosOK)
        return kXDADataWrite;
    const int64_t dataBase = stream->Tell();
    if (!XDAValueFits(dataBase, w) || WriteExact(stream, kDataMagic, 4, 4) != kEosOK)
        return kXDADataWrite;
    std::vector<uint8_t> fill;
    for (__XDA_ENTRYITEM* item : m_items) {
        if (!item->live || item->kind == kXDAKindRemove)
            continue;
        if (item->writeOffset < 1)
            return kSiteWriteOffset;
        if (!item->data)
            return kXDADataWrite;
        // With the base at 2000, an entry at offset 4 goes to 2004. If it has width 4, one code
        // and 100 bytes, its data runs from 2011 up to 2111, where a record at offset 111 begins.
        const int64_t position = dataBase + item->writeOffset;
        const int64_t length = stream->GetLength();
        if (position > length) {
            // A record placed beyond the end: the gap is filled with 0xFF.
            if (stream->Seek(0, kEosSeekEnd) != kEosOK)
                return kXDADataWrite;
            try {
                fill.assign(static_cast<size_t>(position - length), 0xFF);
            } catch (...) {
                return kXDADataWrite;
            }
            if (stream->Write(fill.data(), static_cast<int64_t>(fill.size())) != kEosOK)
                return kXDADataWrite;
        } else if (stream->Seek(position, kEosSeekStart) != kEosOK) {
            return kXDADataWrite;
        }
        std::string head(static_cast<size_t>(1 + w), '\0');
        for (int i = 0; i < item->codeCount; ++i)
            head += static_cast<char>(item->codes[i]);
        head += static_cast<char>(kXDACodeEnd);
        if (stream->Write(head.data(), static_cast<int64_t>(head.size())) != kEosOK)
            return kXDADataWrite;
        const int64_t dataStart = stream->Tell();
        // As in direct writing, the head goes out with zeros and is completed after the copy,
        // because check byte and size come out of the copy itself.
        uint8_t check = 0;
        // Ranges are kept closed between uses, so each is opened for its copy and closed again
        // right after it, also when the copy has failed.
        if (item->data->Open(kEosModeRead) != kEosOK)
            return kXDADataWrite;
        const int rc = CopyEosStream(stream, item->data, &check, kEosSeekCurrent, kEosSeekStart, 0, 0);
        item->data->Close();
        if (rc != kEosOK)
            return kXDADataWrite;
        const int64_t dataEnd = stream->Tell();
        const int64_t size = dataEnd - dataStart;
        if (stream->Seek(position, kEosSeekStart) != kEosOK || WriteExact(stream, &check, 1, 1) != kEosOK ||
            WriteXDAValue(stream, w, size) != kEosOK ||
            stream->Seek(dataEnd, kEosSeekStart) != kEosOK)
            return kXDADataWrite;
        // The record takes over what was really written, so it agrees with the head in the
        // package.
        item->check = check;
        item->storedSize = size;
    }
    m_writeDataBase = dataBase;
    return PatchHeader(stream);
}

// Ends direct writing and does nothing in staged mode. Offsets are kept because the data already
// lies in the stream; the tables are appended behind it and the header then points back to the
// data base.
int CEosEntryBlock::Commit()
{
    if (!m_direct)
        return 0;
    IEosStream* stream = m_writeStream;
    const int64_t dataBase = m_writeDataBase;
    int rc = WriteTables(stream, true);
    if (rc != 0)
        return rc;
    m_writeDataBase = dataBase;
    rc = PatchHeader(stream);
    if (rc != 0)
        return rc;
    // Cleared only once the header is complete. After an earlier error the block still counts as
    // direct, and Commit can be called again.
    m_direct = false;
    m_committed = true;
    return stream->Flush() == kEosOK ? 0 : kXDABlockPatch;
}

// Links this block to another by overwriting the next-block field, which follows the magic, the
// table length and the data base: 8 + m_width bytes into the block. It goes by the read position
// m_blockOffset, and m_next changes only if the write succeeds.
int CEosEntryBlock::SetNext(IEosStream* stream, int64_t offset)
{
    if (!stream)
        return kEosBadArgument;
    if (stream->Seek(m_blockOffset + 8 + m_width, kEosSeekStart) != kEosOK)
        return kEosFailure;
    const int rc = WriteXDAValue(stream, m_width, offset);
    if (rc == kEosOK)
        m_next = offset;
    return rc;
}

// Overwrites the data base field in the stream only. m_dataBase stays as it is, so a reader of
// this object sees the new value only after Rebind or a new Load.
int CEosEntryBlock::SetDataBase(IEosStream* stream, int64_t offset)
{
    if (!stream)
        return kEosBadArgument;
    if (stream->Seek(m_blockOffset + 8, kEosSeekStart) != kEosOK)
        return kEosFailure;
    return WriteXDAValue(stream, m_width, offset);
}

// Drops the records' data but keeps the records themselves. A record read from the package can be
// opened again through OpenEntryData.
void CEosEntryBlock::DropData()
{
    for (__XDA_ENTRYITEM* item : m_items)
        item->DropData();
}

// Moves the block to another stream, or to another place after writing. Written positions are
// adopted first, then a blockOffset or dataBase of 0 or more overrides them; a negative argument
// leaves that position alone.
void CEosEntryBlock::Rebind(IEosStream* stream, int64_t blockOffset, int64_t dataBase)
{
    if (m_writeBlockOffset >= 0) {
        m_blockOffset = m_writeBlockOffset;
        m_dataBase = m_writeDataBase;
        m_tableEnd = m_writeTableEnd;
        m_nameTableStart = m_writeNameStart;
        m_entryTableStart = m_writeEntryStart;
        for (__XDA_ENTRYITEM* item : m_items)
            item->readOffset = item->writeOffset;
    }
    if (blockOffset >= 0) {
        // The tables move along with the block: if it goes from 100 to 0, a table end of 500
        // becomes 400. The shift must be worked out before m_blockOffset is replaced. The data
        // base does not move with it and has its own argument.
        const int64_t shift = blockOffset - m_blockOffset;
        m_blockOffset = blockOffset;
        m_tableEnd += shift;
        m_nameTableStart += shift;
        m_entryTableStart += shift;
    }
    if (dataBase >= 0)
        m_dataBase = dataBase;
    // Read and write positions must be equal again, since otherwise the next Rebind would bring
    // back the old written ones.
    m_writeBlockOffset = m_blockOffset;
    m_writeDataBase = m_dataBase;
    m_writeTableEnd = m_tableEnd;
    m_writeNameStart = m_nameTableStart;
    m_writeEntryStart = m_entryTableStart;
    m_readStream = stream;
    m_writeStream = stream;
    m_direct = false;
    m_committed = false;
    // The old ranges read from the previous streams. Without them, the next OpenEntryData makes a
    // new range from the new stream and the readOffset adopted above.
    for (__XDA_ENTRYITEM* item : m_items)
        item->DropData();
}
