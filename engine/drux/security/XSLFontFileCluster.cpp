/*
 * Reads an embedded font cluster from a stream into shared data blocks, code tables and a font
 * directory, builds one in memory, and writes it back. On loading, the header leads to the
 * directory, and each directory entry pulls in its block and table by offset; two maps from offset
 * to index let entries share what was already read. On building, blocks and tables are added
 * first, because a font is only a pair of indexes into them. On saving, blocks, tables and
 * directory go out in that order, and the header is completed last with the directory's offset.
 */
#include "drux/security/XSLFontFileCluster.h"

#include "foundation/EosByteOrder.h"
#include "foundation/EosStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const uint8_t kMagic[4] = {'!', 'E', 'F', 'C'};
// A value wider than this is read as its first eight bytes' worth of room.
constexpr uint32_t kMaxWidth = 8;

// Reads exactly `count` bytes: a failing read gives its code (the site's for
// the generic failure), a short one the site's code.
int ReadExact(IEosStream* stream, void* buffer, int64_t count, int site)
{
    // A read can succeed and still deliver less than was asked, as when 4 bytes are wanted 2 bytes
    // before the end, so the count is compared as well as the result code.
    int64_t got = 0;
    const int rc = stream->Read(buffer, count, &got);
    if (rc != kEosOK)
        return EosSiteCode(rc, site);
    return got == count ? 0 : site;
}

int ReadU32(IEosStream* stream, uint32_t* value, int site)
{
    // The zeroed buffer keeps the value defined when the read fails, but it is then not data from
    // the file: callers must test the result before using it.
    uint8_t bytes[4] = {};
    const int rc = ReadExact(stream, bytes, 4, site);
    *value = EosGetLE32(bytes);
    return rc;
}

int ReadU8(IEosStream* stream, uint32_t* value, int site)
{
    uint8_t byte = 0;
    const int rc = ReadExact(stream, &byte, 1, site);
    *value = byte;
    return rc;
}

int WriteLE(IEosStream* stream, uint32_t value, uint32_t count, int site)
{
    // The buffer holds 4 bytes, so count must not exceed 4; the callers here pass 1, 2 or 4. Bytes
    // of the value beyond count are dropped.
    uint8_t bytes[4] = {};
    EosPutLE(bytes, value, static_cast<int>(count));
    return EosSiteCode(stream->Write(bytes, count), site);
}

// The position of the stream as a 32-bit file offset; false beyond 4 GiB.
bool Position32(IEosStream* stream, uint32_t* offset)
{
    // The directory stores offsets in 4 bytes, so a position that does not fit must stop the save
    // rather than wrap round to a wrong place.
    const int64_t position = stream->Tell();
    if (position < 0 || position > static_cast<int64_t>(UINT32_MAX))
        return false;
    *offset = static_cast<uint32_t>(position);
    return true;
}

}  // namespace

void CXSLFontFileCluster::Clear()
{
    // These are the same values a new cluster starts with. The two offset maps must be emptied
    // together with the vectors: an entry left over from an earlier file would send a font to an
    // index that no longer belongs to it.
    Version = 1;
    FlagA = 0;
    FlagB = 0;
    DataBlocks.clear();
    DataBlocks.shrink_to_fit();
    Tables.clear();
    Tables.shrink_to_fit();
    Fonts.clear();
    Fonts.shrink_to_fit();
    BlockByOffset.clear();
    TableByOffset.clear();
}

// ---- Reading ------------------------------------------------------------------

int CXSLFontFileCluster::Load(IEosStream* stream)
{
    // The old contents go before the argument is checked, so even a call with a null stream leaves
    // the cluster empty.
    Clear();
    if (stream == nullptr)
        return kXSLClusterBadArgument;
    IEosStream* source = stream;
    IEosStream* copy = nullptr;
    int rc = 0;
    // A stream that cannot seek, or cannot tell its length, is read from a
    // copy in memory, where both are possible.
    if (!stream->IsRandomAccess() || stream->GetLength() < 0) {
        rc = stream->Open(kEosModeRead);
        if (rc != kEosOK)
            return EosSiteCode(rc, kXSLClusterCopyOpen);
        copy = CopyEosStreamToMemory(stream);
        stream->Close();
        if (copy == nullptr)
            return kXSLClusterNoMemory;
        source = copy;
    }
    // From here on source is either the caller's stream or the memory copy, and the code below
    // need not know which. In the copy case the caller's stream has already been closed.
    rc = source->Open(kEosModeRead);
    if (rc != kEosOK) {
        rc = EosSiteCode(rc, kXSLClusterOpen);
    } else {
        // The vectors grow by sizes taken from the file, so running out of memory is caught here
        // and turned into a result code; the stream is still closed or the copy released
        // afterwards.
        try {
            rc = LoadFrom(source, source->GetLength());
        } catch (const std::bad_alloc&) {
            rc = kXSLClusterNoMemory;
        }
    }
    if (copy != nullptr)
        ReleaseEosStream(&copy);
    else
        stream->Close();
    return rc;
}

// Works in two stages: header and directory bounds first, where a failure ends the load with a
// code, then the fonts one by one, where a bad block or table costs only that font. The stream
// must be open and able to seek, and length must be its real length, since the bounds checks rest
// on it.
int CXSLFontFileCluster::LoadFrom(IEosStream* stream, int64_t length)
{
    uint8_t magic[4] = {};
    int rc = ReadExact(stream, magic, 4, kXSLClusterReadMagic);
    uint32_t version = 0;
    uint32_t flagA = 0;
    uint32_t flagB = 0;
    uint32_t directory = 0;
    // The header fields are read in file order, each only if the one before succeeded, and judged
    // afterwards. A 10-byte file therefore reports the failed read of the directory offset even if
    // its magic is wrong too.
    if (rc == 0)
        rc = ReadU32(stream, &version, kXSLClusterReadVersion);
    if (rc == 0)
        rc = ReadU8(stream, &flagA, kXSLClusterReadFlagA);
    if (rc == 0)
        rc = ReadU8(stream, &flagB, kXSLClusterReadFlagB);
    if (rc == 0)
        rc = ReadU32(stream, &directory, kXSLClusterReadDirectoryOffset);
    if (rc != 0)
        return rc;
    if (std::memcmp(magic, kMagic, 4) != 0)
        return kXSLClusterBadMagic;
    if (version != 1)
        return kXSLClusterBadVersion;
    if (flagA > 1)
        return kXSLClusterBadFlagA;
    if (flagB > 1)
        return kXSLClusterBadFlagB;
    // The members are set only after every header check has passed, so a refused header leaves the
    // defaults from Clear. The flags must be in place before the fonts are read, because
    // LoadDataBlock and LoadTable consult them.
    Version = version;
    FlagA = flagA;
    FlagB = flagB;

    rc = stream->Seek(directory, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSeekDirectory);
    uint8_t countBytes[4] = {};
    int64_t got = 0;
    rc = stream->Read(countBytes, 4, &got);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterReadFontCount);
    if (got != 4)
        return kXSLClusterShortFontCount;
    const uint32_t count = EosGetLE32(countBytes);
    // The directory must lie whole inside the file before anything is read
    // by its count.
    const uint64_t end = static_cast<uint64_t>(directory) + 4 +
                         static_cast<uint64_t>(count) * kXSLClusterEntrySize;
    // The sum is made in 64 bits because a count near the 32-bit limit times 12 would wrap and
    // pass. With the directory at 100 and 3 fonts, the end is 100 + 4 + 36 = 140, so a file of 139
    // bytes is refused. This also bounds the reserve below by the file's size.
    if (end > static_cast<uint64_t>(length))
        return kXSLClusterShortFontCount;

    // Blocks and tables at distinct but overlapping offsets would each be
    // read whole, so a small file could ask for memory quadratic in its
    // size. What a load reads is held to twice the file's length, more than
    // any file whose blocks and tables lie side by side needs; a font beyond
    // that stays as an invalid font.
    m_loadBudget = static_cast<uint64_t>(length) * 2;
    Fonts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t place = static_cast<int64_t>(directory) + 4 +
                              static_cast<int64_t>(i) * kXSLClusterEntrySize;
        // Loading a block or table moves the stream elsewhere, so each entry is sought afresh
        // instead of reading on from the last one.
        rc = stream->Seek(place, kEosSeekStart);
        if (rc != kEosOK)
            return EosSiteCode(rc, kXSLClusterSeekEntry);
        uint32_t tableOffset = 0;
        uint32_t dataOffset = 0;
        uint32_t dataLength = 0;
        rc = ReadU32(stream, &tableOffset, kXSLClusterReadTableOffset);
        if (rc == 0)
            rc = ReadU32(stream, &dataOffset, kXSLClusterReadDataOffset);
        if (rc == 0)
            rc = ReadU32(stream, &dataLength, kXSLClusterReadDataLength);
        if (rc != 0)
            return rc;

        // An entry starts out invalid and is pushed whatever happens, which keeps font numbers
        // equal to directory positions plus 1.
        XSLFontEntry entry;
        uint32_t block = 0;
        uint32_t table = 0;
        // A font whose block or table cannot be read keeps its place as an
        // invalid font; only the header and the directory end the load.
        if (LoadDataBlock(stream, length, dataOffset, dataLength, &block) == 0 &&
            LoadTable(stream, length, tableOffset, &table) == 0) {
            entry.DataBlockIndex = block;
            entry.TableIndex = table;
            entry.Valid = true;
        }
        Fonts.push_back(entry);
    }
    return 0;
}

// Gives the index of the block at the offset, reading it on first use. LoadFrom looks only at
// whether the result is 0, so the codes returned here mark the font invalid and do not reach the
// caller of Load.
int CXSLFontFileCluster::LoadDataBlock(IEosStream* stream, int64_t length, uint32_t offset,
                                       uint32_t size, uint32_t* index)
{
    if (size == 0)
        return kXSLClusterBadArgument;
    // The lookup goes by offset alone: when two entries name the same offset with different
    // lengths, the block keeps the length that the first one read.
    if (auto found = BlockByOffset.find(offset); found != BlockByOffset.end()) {
        *index = found->second;
        return 0;
    }
    // With both flags set no block is ever read, so the map stays empty and every font of such a
    // file ends up invalid. The load itself still succeeds and the font count is right.
    if (Unreadable())
        return kXSLClusterUnsupported;
    // A block that runs past the end of the file keeps the bytes that exist;
    // one that starts at or past the end has none to keep.
    if (static_cast<int64_t>(offset) >= length)
        return kXSLClusterReadBlock;
    // In a file of 1000 bytes, a block at 900 with a stated size of 200 has room for 100, so 100
    // bytes are wanted. Clipping comes before the budget test and the allocation, so a huge stated
    // size costs nothing.
    const int64_t room = length - offset;
    const uint32_t wanted = room < static_cast<int64_t>(size) ? static_cast<uint32_t>(room) : size;
    if (wanted > m_loadBudget)
        return kXSLClusterReadBlock;
    int rc = stream->Seek(offset, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSeekBlock);
    auto block = std::make_unique<XSLDataBlock>();
    block->Bytes.resize(wanted);
    int64_t got = 0;
    rc = stream->Read(block->Bytes.data(), wanted, &got);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterReadBlock);
    if (got <= 0)
        return kXSLClusterReadBlock;
    // A short read is accepted here, unlike in ReadExact: the block shrinks to the bytes that
    // came, and only those are charged to the budget.
    block->Bytes.resize(static_cast<size_t>(got));
    m_loadBudget -= static_cast<uint64_t>(got);
    // The block is stored and its offset recorded only after a successful read, so a failed offset
    // is tried again by the next entry that names it. If the font's table then fails, the block
    // stays and later entries can still share it.
    DataBlocks.push_back(std::move(block));
    *index = static_cast<uint32_t>(DataBlocks.size() - 1);
    BlockByOffset[offset] = *index;
    return 0;
}

// Gives the index of the code table at the offset, reading it on first use. As with blocks, a
// failure only makes the font invalid. The 6-byte head is read first, because the size of the
// records depends on its count and width.
int CXSLFontFileCluster::LoadTable(IEosStream* stream, int64_t length, uint32_t offset,
                                   uint32_t* index)
{
    if (auto found = TableByOffset.find(offset); found != TableByOffset.end()) {
        *index = found->second;
        return 0;
    }
    if (Unreadable())
        return kXSLClusterUnsupported;
    int rc = stream->Seek(offset, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSeekTable);
    uint32_t count = 0;
    uint32_t kind = 0;
    uint32_t width = 0;
    rc = ReadU32(stream, &count, kXSLClusterReadTableCount);
    if (rc == 0)
        rc = ReadU8(stream, &kind, kXSLClusterReadTableKind);
    if (rc == 0)
        rc = ReadU8(stream, &width, kXSLClusterReadTableWidth);
    if (rc != 0)
        return rc;
    if (kind == 2)
        return kXSLClusterUnsupported;
    if (kind > 2)
        return kXSLClusterBadTableKind;
    width = std::min(width, kMaxWidth);

    // Every record must be in the file before the table is sized by its
    // count: n x (4 + w) bytes from the records' start.
    const uint64_t stride = 4 + width;
    // Three records of width 2 take 3 x 6 = 18 bytes. The 64-bit product cannot overflow, since
    // the count has 32 bits and the stride is at most 12.
    const uint64_t total = static_cast<uint64_t>(count) * stride;
    const uint64_t start = static_cast<uint64_t>(offset) + 6;
    if (start + total > static_cast<uint64_t>(length) || total > m_loadBudget)
        return kXSLClusterShortRecords;
    // The budget is charged before the read, so a table whose records then fail to read has still
    // used up its share.
    m_loadBudget -= total;

    auto table = std::make_unique<XSLCodeTable>();
    table->Kind = kind;
    table->Width = width;
    // A table with no records is valid and is stored with an empty list; the font that uses it is
    // valid too.
    if (count > 0) {
        std::vector<uint8_t> raw(static_cast<size_t>(total));
        int64_t got = 0;
        rc = stream->Read(raw.data(), static_cast<int64_t>(total), &got);
        if (rc != kEosOK)
            return EosSiteCode(rc, kXSLClusterReadRecords);
        if (static_cast<uint64_t>(got) != total)
            return kXSLClusterShortRecords;
        table->Entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = raw.data() + i * stride;
            table->Entries[i].Key = EosGetLE32(record);
            // The value is read from its own bytes only: 16 bits for width
            // 2, the first 32 bits (little-endian) for widths of 4 and more.
            table->Entries[i].Value = static_cast<uint32_t>(EosGetLE(record + 4, static_cast<int>(width)));
        }
        // The file need not be in key order. The stable sort keeps records with equal keys in
        // their file order, so which of them comes first does not vary.
        std::stable_sort(table->Entries.begin(), table->Entries.end(),
                         [](const XSLCodeRecord& a, const XSLCodeRecord& b) { return a.Key < b.Key; });
    }
    Tables.push_back(std::move(table));
    *index = static_cast<uint32_t>(Tables.size() - 1);
    TableByOffset[offset] = *index;
    return 0;
}

// ---- Writing ------------------------------------------------------------------

int CXSLFontFileCluster::Save(IEosStream* stream)
{
    // A cluster loaded with both flags set has lost its fonts' contents, so writing it would
    // replace the file with an empty shell.
    if (Unreadable())
        return kXSLClusterUnsupported;
    if (stream == nullptr)
        return kXSLClusterBadArgument;
    // What cannot be written is refused before the stream is emptied.
    for (const auto& table : Tables) {
        if (table->Kind > 1 || (table->Width != 2 && table->Width != 4))
            return kXSLClusterUnsupported;
    }
    int rc = stream->Open(kEosModeWrite);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSaveOpen);
    try {
        rc = SaveTo(stream);
    } catch (const std::bad_alloc&) {
        rc = kXSLClusterNoMemory;
    }
    // The stream is closed whether or not the writing succeeded. An error on closing is reported
    // only when there is no earlier one, so the first failure is the one the caller sees.
    const int closed = stream->Close();
    if (rc == 0 && closed != kEosOK)
        rc = EosSiteCode(closed, kXSLClusterSaveClose);
    return rc;
}

// Writes front to back and notes each offset as it goes, because the directory can be written only
// once all offsets are known. One 100-byte block and one table of 3 records of width 2 give: block
// at 14, table at 114, directory at 114 + 6 + 18 = 138, end at 138 + 4 + 12 = 154.
int CXSLFontFileCluster::SaveTo(IEosStream* stream)
{
    int rc = stream->Seek(0, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSaveSeek);
    if ((rc = EosSiteCode(stream->Write(kMagic, 4), kXSLClusterWriteMagic)) != 0 ||
        (rc = WriteLE(stream, Version, 4, kXSLClusterWriteVersion)) != 0 ||
        (rc = WriteLE(stream, FlagA, 1, kXSLClusterWriteFlagA)) != 0 ||
        (rc = WriteLE(stream, FlagB, 1, kXSLClusterWriteFlagB)) != 0)
        return rc;
    // The directory's position is not known yet, so its field is filled with zero and its place
    // kept for the last step.
    const int64_t placeholder = stream->Tell();
    if ((rc = WriteLE(stream, 0, 4, kXSLClusterWritePlaceholder)) != 0)
        return rc;

    // Indexed like DataBlocks, so a font's block index finds its offset directly. An empty block
    // writes nothing and shares its offset with whatever follows; a font using it is written with
    // length 0 and is read back as invalid.
    std::vector<uint32_t> blockOffsets(DataBlocks.size());
    for (size_t i = 0; i < DataBlocks.size(); ++i) {
        if (!Position32(stream, &blockOffsets[i]))
            return kXSLClusterUnsupported;
        const std::vector<uint8_t>& bytes = DataBlocks[i]->Bytes;
        if (bytes.size() > UINT32_MAX)
            return kXSLClusterUnsupported;
        if (!bytes.empty() &&
            (rc = EosSiteCode(stream->Write(bytes.data(), static_cast<int64_t>(bytes.size())),
                              kXSLClusterWriteBlock)) != 0)
            return rc;
    }

    std::vector<uint32_t> tableOffsets(Tables.size());
    for (size_t i = 0; i < Tables.size(); ++i) {
        const XSLCodeTable& table = *Tables[i];
        if (!Position32(stream, &tableOffsets[i]))
            return kXSLClusterUnsupported;
        if ((rc = WriteLE(stream, static_cast<uint32_t>(table.Entries.size()), 4,
                          kXSLClusterWriteTableCount)) != 0 ||
            (rc = WriteLE(stream, table.Kind, 1, kXSLClusterWriteTableKind)) != 0 ||
            (rc = WriteLE(stream, table.Width, 1, kXSLClusterWriteTableWidth)) != 0)
            return rc;
        // Records are written in their present order, sorted or not, since loading sorts them
        // again.
        for (const XSLCodeRecord& record : table.Entries) {
            if ((rc = WriteLE(stream, record.Key, 4, kXSLClusterWriteKey)) != 0)
                return rc;
            // Save has let through only widths 2 and 4. Width 2 stores the low 16 bits, so values
            // must stay below 65536: 70000 would be written as 4464.
            rc = table.Width == 4 ? WriteLE(stream, record.Value, 4, kXSLClusterWriteValue32)
                                  : WriteLE(stream, record.Value & 0xFFFF, 2, kXSLClusterWriteValue16);
            if (rc != 0)
                return rc;
        }
    }

    uint32_t directory = 0;
    if (!Position32(stream, &directory))
        return kXSLClusterUnsupported;
    if ((rc = WriteLE(stream, static_cast<uint32_t>(Fonts.size()), 4, kXSLClusterWriteFontCount)) != 0)
        return rc;
    for (const XSLFontEntry& font : Fonts) {
        // An invalid font, or one whose block or table is gone, keeps its
        // place as a record of zeros: a reader finds its data length 0 and
        // takes it for invalid again.
        const bool whole = font.Valid && font.DataBlockIndex < DataBlocks.size() &&
                           font.TableIndex < Tables.size();
        const uint32_t table = whole ? tableOffsets[font.TableIndex] : 0;
        const uint32_t data = whole ? blockOffsets[font.DataBlockIndex] : 0;
        const uint32_t size =
            whole ? static_cast<uint32_t>(DataBlocks[font.DataBlockIndex]->Bytes.size()) : 0;
        if ((rc = WriteLE(stream, table, 4, kXSLClusterWriteEntryTable)) != 0 ||
            (rc = WriteLE(stream, data, 4, kXSLClusterWriteEntryData)) != 0 ||
            (rc = WriteLE(stream, size, 4, kXSLClusterWriteEntryLength)) != 0)
            return rc;
    }
    // The directory offset goes in last: until this write succeeds, the header still holds 0 and
    // does not lead to the directory.
    rc = stream->Seek(placeholder, kEosSeekStart);
    if (rc != kEosOK)
        return EosSiteCode(rc, kXSLClusterSeekPlaceholder);
    return WriteLE(stream, directory, 4, kXSLClusterWriteDirectoryOffset);
}

// ---- Fonts and builders ---------------------------------------------------------

int CXSLFontFileCluster::GetFont(uint32_t number, XSLFontRecord* record)
{
    if (record == nullptr || number == 0 || number > Fonts.size())
        return kXSLClusterBadArgument;
    *record = XSLFontRecord();
    // Font numbers start at 1 and the vector at 0. The record was emptied just before, so a
    // failure from here on leaves null pointers and zero counts, not those of an earlier font.
    const XSLFontEntry& font = Fonts[number - 1];
    if (!font.Valid)
        return kXSLClusterInvalidFont;
    // The vectors are public and can be changed from outside, so a valid mark alone does not prove
    // that the indexes still name something.
    if (font.DataBlockIndex >= DataBlocks.size() || font.TableIndex >= Tables.size())
        return kXSLClusterNoItem;
    XSLDataBlock* block = DataBlocks[font.DataBlockIndex].get();
    XSLCodeTable* table = Tables[font.TableIndex].get();
    if (block == nullptr || table == nullptr || block->Bytes.empty())
        return kXSLClusterEmptyItem;
    record->Data = block->Bytes.data();
    record->DataLength = static_cast<uint32_t>(block->Bytes.size());
    // A font without code records still succeeds, with a null pointer and a count of 0, so callers
    // must go by the count.
    record->Entries = table->Entries.empty() ? nullptr : table->Entries.data();
    record->EntryCount = static_cast<uint32_t>(table->Entries.size());
    return 0;
}

// The block is built completely before it joins the vector, so running out of memory leaves the
// cluster as it was and the index unwritten. Identical bytes added twice make two blocks; sharing
// is up to the caller, who can give several fonts the same index.
int CXSLFontFileCluster::AddDataBlock(const uint8_t* bytes, uint32_t length, uint32_t* index)
{
    try {
        auto block = std::make_unique<XSLDataBlock>();
        if (bytes != nullptr && length > 0)
            block->Bytes.assign(bytes, bytes + length);
        DataBlocks.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return kXSLClusterNoMemory;
    }
    if (index != nullptr)
        *index = static_cast<uint32_t>(DataBlocks.size() - 1);
    return 0;
}

// Kind and width are stored unchecked, and Save later refuses those it cannot write. The records
// keep the caller's order; they are not sorted here as they are on loading.
int CXSLFontFileCluster::AddTable(const XSLCodeRecord* entries, uint32_t count, uint32_t kind,
                                  uint32_t width, uint32_t* index)
{
    if (entries == nullptr && count > 0)
        return kXSLClusterBadArgument;
    try {
        auto table = std::make_unique<XSLCodeTable>();
        table->Kind = kind;
        table->Width = width;
        if (count > 0)
            table->Entries.assign(entries, entries + count);
        Tables.push_back(std::move(table));
    } catch (const std::bad_alloc&) {
        return kXSLClusterNoMemory;
    }
    if (index != nullptr)
        *index = static_cast<uint32_t>(Tables.size() - 1);
    return 0;
}

// Both indexes must already exist, so the block and table have to be added before the font. The
// first font added to an empty cluster gets index 0, and GetFont finds it under number 1.
int CXSLFontFileCluster::AddFont(uint32_t dataBlockIndex, uint32_t tableIndex, uint32_t* index)
{
    if (dataBlockIndex >= DataBlocks.size() || tableIndex >= Tables.size())
        return kXSLClusterBadArgument;
    try {
        Fonts.push_back(XSLFontEntry{dataBlockIndex, tableIndex, true});
    } catch (const std::bad_alloc&) {
        return kXSLClusterNoMemory;
    }
    if (index != nullptr)
        *index = static_cast<uint32_t>(Fonts.size() - 1);
    return 0;
}
