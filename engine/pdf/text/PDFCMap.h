// CPDFCMap, the encoding CMap of a composite font: which bytes of a shown
// string form one code and which CID the code selects, held as a tree of
// 256-entry tables (one level per byte of a code), with the writing mode.
// Made from a CMap program (embedded or a resource file) or as an Identity
// CMap. Reference counted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCMapCache;

class CPDFCMap {
public:
    // Most code-tree tables one CMap may hold (about 1 KiB each); a CMap
    // whose code spaces or used CMaps need more is refused.
    static constexpr size_t kMaxCodeTreeTables = 8192;
    // Most table entries that building one CMap may visit; beyond it the
    // CMap is refused, so that repeated wide code spaces stay quick.
    static constexpr uint64_t kMaxTreeWork = uint64_t(1) << 25;
    // Deepest chain of usecmap references followed.
    static constexpr size_t kMaxUseCMapDepth = 8;

    // A CMap from data (an embedded CMap program), or without data from the
    // CMap resource file of that name; a missing file gives an Identity CMap
    // for "Identity", "Identity-H" (horizontal) and "Identity-V" (vertical)
    // and none for any other name. usecmap references are taken from cache
    // (the kit's when null). None as well for a CMap over the size limits.
    static CPDFCMap* Create(CCMapCache* cache, std::string_view collection, std::string_view name,
                            const uint8_t* data, size_t size);

    // The CID of the code at the start of bytes and in consumed the number
    // of bytes it spans (see the class comment); 0 for an unassigned code.
    // An Identity CMap always consumes 2 bytes.
    uint32_t GetCID(const uint8_t* bytes, size_t length, size_t& consumed) const;

    const std::string& GetCollection() const { return m_collection; }
    const std::string& GetName() const { return m_name; }
    int32_t GetWritingMode() const { return m_writingMode; }
    bool IsIdentity() const { return m_tables.empty(); }
    // True when the codes are Unicode values (the UCS2 and UTF16 CMaps of
    // the Adobe collections).
    bool IsUnicode() const { return m_unicode; }
    size_t GetTableCount() const { return m_tables.size(); }

    int32_t AddRef() { return ++m_references; }
    int32_t Release();

private:
    friend class CCMapCache;
    using Table = std::array<uint32_t, 256>;
    // An entry is a CID, or with kLink set the index of the next table.
    static constexpr uint32_t kLink = 0x80000000u;

    CPDFCMap(std::string_view collection, std::string_view name);
    ~CPDFCMap() = default;
    CPDFCMap(const CPDFCMap&) = delete;
    CPDFCMap& operator=(const CPDFCMap&) = delete;

    static CPDFCMap* CreateChained(CCMapCache* cache, std::string_view collection,
                                   std::string_view name, const uint8_t* data, size_t size,
                                   std::vector<std::string>& chain);
    bool Parse(CCMapCache* cache, std::string_view text, std::vector<std::string>& chain);
    // The index of a new zeroed table; 0 when the limit is reached.
    uint32_t NewTable();
    // The table entry at (table, byte) as a link, made when it is a leaf.
    bool MakeLink(uint32_t table, uint8_t byte, uint32_t& child);
    bool AddCodeSpace(uint32_t table, const uint8_t* low, const uint8_t* high, size_t length);
    void AddCIDRange(const std::vector<uint8_t>& low, const std::vector<uint8_t>& high,
                     uint32_t firstCID);
    bool CopyFrom(uint32_t table, const CPDFCMap& used, uint32_t usedTable);
    // What a used Identity CMap gives: two-byte codes for their own CIDs.
    bool CopyIdentity();
    bool Spend(uint64_t entries);

    std::string m_collection;
    std::string m_name;
    int32_t m_writingMode = 0;
    bool m_unicode = false;
    std::vector<Table> m_tables;  // [0] is the root; none for an Identity CMap
    uint64_t m_work = 0;
    int32_t m_references = 1;
};
