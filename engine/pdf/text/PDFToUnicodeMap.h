// CPDFToUnicodeMap, a font's map from character codes to Unicode values:
// made from a ToUnicode CMap, from a 256-entry table, or from a character
// collection's CID-to-Unicode resource file. Reference counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CPDFToUnicodeMap {
public:
    // Most values one code maps to.
    static constexpr int32_t kMaxSequence = 8;
    // Deepest chain of usecmap files a ToUnicode CMap follows.
    static constexpr int kMaxUseCMapDepth = 8;
    // Most codes that the ranges of one parse may write; the ranges after it
    // are skipped, so that a small stream of wide ranges stays quick.
    static constexpr uint64_t kMaxRangeCodes = uint64_t(1) << 22;

    // A map of 256 codes holding a copy of table.
    explicit CPDFToUnicodeMap(const uint32_t table[256]);
    // A map of 256 unmapped codes, then ParseCMap over text (up to its end
    // or its first zero byte).
    explicit CPDFToUnicodeMap(std::string_view text);

    CPDFToUnicodeMap(const CPDFToUnicodeMap&) = delete;
    CPDFToUnicodeMap& operator=(const CPDFToUnicodeMap&) = delete;

    // A map named after the collection from its "Resource/CIDToUnicode/"
    // file (one line per CID), or none when the collection has no readable
    // file or is not a plain resource name.
    static CPDFToUnicodeMap* LoadCIDToUnicode(std::string_view collection);

    // Reads the bfchar and bfrange blocks of a ToUnicode CMap into the map;
    // usecmap operands name CMap files of the resources that are read the
    // same way (a missing one is ignored).
    void ParseCMap(std::string_view text);

    // Writes up to capacity values of the code; answers the count (0 when
    // unmapped).
    int32_t MapCode(uint32_t code, uint32_t* values, int32_t capacity) const;
    // Maps a code up to 256 to count values: one value is stored in the map
    // (answer 1), two to kMaxSequence as a sequence (answer 0); other codes
    // and counts change nothing (0).
    int32_t AddMapping(uint32_t code, const uint32_t* values, int32_t count);

    const std::string& GetName() const { return m_name; }
    size_t GetSize() const { return m_map.size(); }
    bool HasSequence(uint32_t code) const { return m_sequences.count(code) != 0; }

    int32_t AddRef() { return ++m_references; }
    // Drops one reference; the map is deleted with the last.
    int32_t Release();

private:
    struct Sequence {
        uint32_t values[kMaxSequence] = {};
        int32_t count = 0;
    };
    CPDFToUnicodeMap() = default;
    ~CPDFToUnicodeMap() = default;

    void ParseChained(std::string_view text, std::vector<std::string>& chain);
    void ParseBfChar(class CCMapTokenizer& tokens);
    void ParseBfRange(class CCMapTokenizer& tokens);
    void Grow(uint32_t code);
    // Stores a destination token for code: a single value or a sequence,
    // the last value of a sequence increased by offset.
    void SetDestination(uint32_t code, std::string_view token, uint32_t offset);
    void AddSequence(uint32_t code, const uint32_t* values, int32_t count);

    std::string m_name;
    std::vector<uint32_t> m_map;
    // Codes mapped to several values; the first sequence given for a code
    // is the one looked up.
    std::unordered_map<uint32_t, Sequence> m_sequences;
    uint64_t m_rangeCodes = 0;
    int32_t m_references = 1;
};
