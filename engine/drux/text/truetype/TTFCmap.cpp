/*
 * Answers which glyph a character code has in a source font, and builds and writes the map of a
 * subset font. The work goes through subtable objects that run in one of two modes: over source
 * bytes, decoded afresh at each lookup through the owning map's bounds, or rebuilt, answering from
 * vectors in memory. Parse fills the record list from the source, while RebuildFromCodes throws
 * that list away and puts rebuilt subtables in it. Serialize then turns the current records into
 * table bytes, so it has to follow the rebuild. Lookups report a missing glyph as 0 throughout,
 * which lets a caller go on to the next subtable or another source.
 */
#include "drux/text/truetype/TTFCmap.h"

#include "foundation/CodePage.h"

#include <algorithm>
#include <cstring>

namespace {

// The most codes of a format-4 subtable: its 16-bit length holds 16 + 8 x
// segments bytes, the final 0xFFFF segment among them.
constexpr size_t kCmapFormat4MaxCodes = 8188;
// The highest code a map can carry.
constexpr uint64_t kCmapMaxCode = 0x10FFFF;

// The high byte goes first because font tables are big-endian whatever the host's byte order.
void CmapPut16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

void CmapPut32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// The GBK bytes of a character read as one big-endian number; false when
// it has none.
bool CmapGBKCode(uint32_t code, uint32_t& out)
{
    // Code 0 is refused before converting, since its text would look the same as an empty result
    // below.
    if (code == 0 || code > kCmapMaxCode)
        return false;
    const wchar_t text[1] = {wchar_t(code)};
    char bytes[8] = {};
    const size_t result = WideToMultiByteBuf(text, 1, bytes, sizeof bytes, kCodePageGBK);
    if (result == size_t(-1))
        return false;
    // The buffer starts zeroed, so the length is found from the first zero byte; the returned
    // count serves only as the error flag.
    const size_t length = strnlen(bytes, sizeof bytes);
    if (length == 0 || length > 4)
        return false;
    // The bytes B0 A1 become 0xB0A1, and a single byte 0x41 stays 0x41, so the subtable can tell
    // one-byte from two-byte codes by size alone.
    out = 0;
    for (size_t i = 0; i < length; ++i)
        out = out << 8 | uint8_t(bytes[i]);
    return true;
}

}  // namespace

// ---- CMapSubtableFomat -------------------------------------------------------------------------

CMapSubtableFomat::CMapSubtableFomat(const TTFSourceBytes& source, const CTT_Cmap2* owner, uint32_t offset)
    : Offset(offset), Source(source), Owner(owner)
{
    // These reads already go through Owner's table offset and length, so the owner must have both
    // set before it makes a subtable. With a null owner they give 0, which is why the rebuilt
    // constructors set Format themselves.
    Format = U16(0);
    Word1 = U16(2);
    Word2 = U16(4);
}

uint64_t CMapSubtableFomat::Base() const
{
    return uint64_t(Owner != nullptr ? Owner->GetTableOffset() : 0) + Offset;
}

// The range must lie inside both the "cmap" table and the source. Subtracting only after start is
// known to fit keeps the test free of wraparound: with a table of 100 bytes, Offset 20 and at 78,
// two bytes fit and four do not.
bool CMapSubtableFomat::Has(uint64_t at, uint64_t length) const
{
    if (Owner == nullptr)
        return false;
    const uint64_t table = Owner->GetTableLength();
    const uint64_t start = uint64_t(Offset) + at;
    return start <= table && length <= table - start && Source.Has(Base() + at, length);
}

uint32_t CMapSubtableFomat2::GetGlyphIndex(uint32_t code) const
{
    // CmapGBKCode can yield three or four bytes, which this two-byte format cannot hold.
    if (code > 0xFFFF)
        return 0;
    const uint32_t high = code >> 8;
    const uint32_t low = code & 0xFF;
    uint32_t key = 0;
    uint32_t index = 0;
    if (high == 0) {
        // A single byte: the first sub-header, unless the byte leads a pair.
        if (U16(6 + 2 * low) != 0)
            return 0;
        index = low;
    } else {
        // The 256 keys after the 6-byte header store eight times the sub-header's index. Key 0
        // belongs to single bytes, so a high byte with that key leads no pair.
        key = U16(6 + 2 * high) / 8;
        if (key == 0)
            return 0;
        index = low;
    }
    // Sub-headers of 8 bytes start behind the header and the keys: 6 + 2 x 256 = 518.
    const uint64_t header = 518 + 8 * uint64_t(key);
    const uint32_t firstCode = U16(header);
    const uint32_t entryCount = U16(header + 2);
    const uint16_t idDelta = U16(header + 4);
    const uint32_t idRangeOffset = U16(header + 6);
    // The lower bound is tested first, or the unsigned subtraction would wrap.
    if (index < firstCode || index - firstCode >= entryCount)
        return 0;
    // idRangeOffset counts from its own position, not from the subtable's start. For key 1 the
    // header is at 526 and that word at 532; with an offset of 10, the code two past firstCode is
    // read at 532 + 10 + 4 = 546.
    const uint64_t at = header + 6 + idRangeOffset + 2 * uint64_t(index - firstCode);
    const uint32_t glyph = U16(at);
    // A stored 0 means no glyph and must not have the delta added, which would turn it into a real
    // glyph number.
    return glyph != 0 ? (glyph + idDelta) & 0xFFFF : 0;
}

CMapSubtableFomat4::CMapSubtableFomat4() : CMapSubtableFomat(TTFSourceBytes(), nullptr, 0), Rebuilt(true)
{
    Format = 4;
}

// The four vectors are parallel, one entry per segment, so they are cleared together.
void CMapSubtableFomat4::Reset()
{
    EndCode.clear();
    StartCode.clear();
    IdDelta.clear();
    IdRangeOffset.clear();
}

// The delta is kept modulo 65536: code 0x4E00 with glyph 3 stores 0xB203, and 0x4E00 + 0xB203
// wraps back to 3. Nothing is sorted here, so the caller must add codes in ascending order, as the
// format wants its segments.
void CMapSubtableFomat4::AddSegment(uint16_t code, uint16_t glyph)
{
    StartCode.push_back(code);
    EndCode.push_back(code);
    IdDelta.push_back(uint16_t(glyph - code));
    IdRangeOffset.push_back(0);
}

uint32_t CMapSubtableFomat4::GetGlyphIndex(uint32_t code) const
{
    if (code > 0xFFFF)
        return 0;
    if (Rebuilt) {
        // The first segment that holds the code answers, so among equal codes the one added
        // earliest wins.
        for (size_t i = 0; i < StartCode.size(); ++i) {
            if (StartCode[i] <= code && code <= EndCode[i])
                return (code + IdDelta[i]) & 0xFFFF;
        }
        return 0;
    }
    if (U16(0) != 4)
        return 0;
    // The four arrays follow one another, with a padding word between the end and start codes.
    // Three segments put ends at 14, starts at 22, deltas at 28 and range offsets at 34.
    const uint32_t segments = U16(6) / 2;
    const uint64_t ends = 14;
    const uint64_t starts = ends + 2 * uint64_t(segments) + 2;
    const uint64_t deltas = starts + 2 * uint64_t(segments);
    const uint64_t ranges = deltas + 2 * uint64_t(segments);
    // Segments that run past the table map nothing.
    if (!Has(ends, ranges + 2 * uint64_t(segments) - ends))
        return 0;
    // The last segment (the one that ends at 0xFFFF) maps nothing.
    for (uint32_t i = 0; i + 1 < segments; ++i) {
        const uint32_t end = U16(ends + 2 * i);
        const uint32_t start = U16(starts + 2 * i);
        // The scan passes over a reversed segment and does not stop at a larger end code, so
        // segments out of order are still found.
        if (end < start || code < start || code > end)
            continue;
        const uint16_t delta = U16(deltas + 2 * i);
        const uint32_t rangeOffset = U16(ranges + 2 * i);
        if (rangeOffset == 0)
            return (code + delta) & 0xFFFF;
        // The offset is relative to this segment's own range word. With that word at 34 and an
        // offset of 6, the second code of the segment is read at 34 + 6 + 2 = 42; U16 gives 0 if
        // that lies outside the table.
        const uint32_t glyph = U16(ranges + 2 * i + rangeOffset + 2 * uint64_t(code - start));
        return glyph != 0 ? (glyph + delta) & 0xFFFF : 0;
    }
    return 0;
}

// The closing segment is added to copies, so the members keep only real segments and a second call
// writes the same bytes.
int CMapSubtableFomat4::Serialize(std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> ends = EndCode;
    std::vector<uint16_t> starts = StartCode;
    std::vector<uint16_t> deltas = IdDelta;
    std::vector<uint16_t> ranges = IdRangeOffset;
    ends.push_back(0xFFFF);
    starts.push_back(0xFFFF);
    // With delta 1, code 0xFFFF wraps to glyph 0, so the closing segment maps to nothing.
    deltas.push_back(1);
    ranges.push_back(0);
    const uint32_t segments = static_cast<uint32_t>(ends.size());
    uint32_t power = 0;
    uint32_t log2 = 0;
    // Readers use these fields for a binary search. For five segments the largest power of two
    // that fits is 4, giving SegCountX2 10, SearchRange 8, EntrySelector 2 and RangeShift 2.
    TTFPowerOfTwoBelow(segments, power, log2);
    SegCountX2 = uint16_t(2 * segments);
    SearchRange = uint16_t(2 * power);
    EntrySelector = uint16_t(log2);
    RangeShift = uint16_t(2 * segments - 2 * power);
    CmapPut16(bytes, 4);
    // The length must fit 16 bits: 8188 codes make 8189 segments and 65528 bytes, while one code
    // more would need 65536.
    CmapPut16(bytes, uint16_t(16 + 8 * segments));
    CmapPut16(bytes, Language);
    CmapPut16(bytes, SegCountX2);
    CmapPut16(bytes, SearchRange);
    CmapPut16(bytes, EntrySelector);
    CmapPut16(bytes, RangeShift);
    for (uint16_t value : ends)
        CmapPut16(bytes, value);
    CmapPut16(bytes, ReservedPad);
    for (const std::vector<uint16_t>* list : {&starts, &deltas, &ranges}) {
        for (uint16_t value : *list)
            CmapPut16(bytes, value);
    }
    return 0;
}

uint32_t CMapSubtableFomat10::GetGlyphIndex(uint32_t code) const
{
    // Outside the table both words read as 0, so the range is empty. With start 65536 and count 3,
    // code 65538 is entry 2, read at 20 + 4 = 24.
    const uint32_t start = U32(12);
    const uint32_t count = U32(16);
    if (code < start || code - start >= count)
        return 0;
    return U16(20 + 2 * uint64_t(code - start));
}

CMapSubtableFomat12::CMapSubtableFomat12(const std::vector<std::pair<uint32_t, uint32_t>>& pairs)
    : CMapSubtableFomat(TTFSourceBytes(), nullptr, 0), Rebuilt(true)
{
    Format = 12;
    for (const auto& [code, glyph] : pairs) {
        // A group grows only if both the code and the glyph go on by one. The pairs (0x41, 3),
        // (0x42, 4), (0x44, 5) give the groups 0x41-0x42 from glyph 3 and 0x44 alone at glyph 5.
        if (!Groups.empty() && Groups.back().EndCharCode + 1 == code &&
            Groups.back().StartGlyphID + (code - Groups.back().StartCharCode) == glyph) {
            Groups.back().EndCharCode = code;
            continue;
        }
        Groups.push_back({code, code, glyph});
    }
}

uint32_t CMapSubtableFomat12::GetGlyphIndex(uint32_t code) const
{
    if (Rebuilt) {
        // This finds the first group that starts after the code, so only the one before it can
        // hold the code. It relies on groups ascending by start.
        auto after = std::upper_bound(Groups.begin(), Groups.end(), code,
                                      [](uint32_t c, const Group& group) { return c < group.StartCharCode; });
        if (after == Groups.begin())
            return 0;
        const Group& group = *(after - 1);
        return code <= group.EndCharCode ? group.StartGlyphID + (code - group.StartCharCode) : 0;
    }
    // Only the groups that lie inside the table are searched.
    const uint64_t room = Has(16, 0) ? Owner->GetTableLength() - (uint64_t(Offset) + 16) : 0;
    // The declared count is capped by the 12-byte groups that have room: a table of 100 bytes with
    // the subtable at 40 leaves 44 bytes, so at most 3 groups.
    const uint64_t groups = std::min<uint64_t>(U32(12), room / 12);
    uint64_t low = 0;
    uint64_t high = groups;
    while (low < high) {
        // The search keeps the half-open range from low to high; each step drops the middle group,
        // so it ends even if the source's groups are unsorted.
        const uint64_t middle = low + (high - low) / 2;
        const uint64_t at = 16 + 12 * middle;
        const uint32_t start = U32(at);
        const uint32_t end = U32(at + 4);
        if (code < start) {
            high = middle;
        } else if (code > end) {
            low = middle + 1;
        } else {
            return U32(at + 8) + (code - start);
        }
    }
    return 0;
}

int CMapSubtableFomat12::Serialize(std::vector<uint8_t>& bytes)
{
    CmapPut16(bytes, 12);
    CmapPut16(bytes, 0);
    CmapPut32(bytes, uint32_t(16 + 12 * Groups.size()));
    CmapPut32(bytes, 0);
    CmapPut32(bytes, uint32_t(Groups.size()));
    for (const Group& group : Groups) {
        CmapPut32(bytes, group.StartCharCode);
        CmapPut32(bytes, group.EndCharCode);
        CmapPut32(bytes, group.StartGlyphID);
    }
    return 0;
}

// ---- CTT_Cmap2 -----------------------------------------------------------------------------------

CTT_Cmap2::CTT_Cmap2(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
    : Source(source), TableOffset(offset), TableLength(source.Has(offset, length) ? length : 0)
{
}

CTT_Cmap2::~CTT_Cmap2() = default;

// Subtables keep this object's address as their Owner, so the map must not move while its records
// live. If the table did not fit the source, TableLength is 0 and the record list stays empty.
void CTT_Cmap2::Parse()
{
    Records.clear();
    if (TableLength < 4)
        return;
    Version = Source.U16(TableOffset);
    // This stays the header's own count, which may be larger than the number of records kept
    // below.
    NumTables = Source.U16(uint64_t(TableOffset) + 2);
    const uint32_t fit = std::min<uint32_t>(NumTables, (TableLength - 4) / 8);
    for (uint32_t i = 0; i < fit; ++i) {
        const uint64_t at = uint64_t(TableOffset) + 4 + 8 * uint64_t(i);
        EncodingRecord record;
        record.PlatformID = Source.U16(at);
        record.EncodingID = Source.U16(at + 2);
        record.Offset = Source.U32(at + 4);
        // The two bytes of the format word must lie inside the table before they are read;
        // comparing Offset first keeps the subtraction from wrapping.
        if (record.PlatformID != 3 || record.Offset > TableLength || TableLength - record.Offset < 2)
            continue;
        switch (Source.U16(uint64_t(TableOffset) + record.Offset)) {
        case 2:
            record.Subtable = std::make_unique<CMapSubtableFomat2>(Source, this, record.Offset);
            break;
        case 4:
            record.Subtable = std::make_unique<CMapSubtableFomat4>(Source, this, record.Offset);
            break;
        case 10:
            record.Subtable = std::make_unique<CMapSubtableFomat10>(Source, this, record.Offset);
            break;
        case 12:
            record.Subtable = std::make_unique<CMapSubtableFomat12>(Source, this, record.Offset);
            break;
        case 14:
            record.Subtable = std::make_unique<CMapSubtableFomat14>(Source, this, record.Offset);
            break;
        // This continue belongs to the for loop, so the record is dropped before it reaches the
        // list.
        default:
            continue;
        }
        Records.push_back(std::move(record));
    }
}

uint32_t CTT_Cmap2::GetGlyphIndex(uint32_t code) const
{
    for (const EncodingRecord& record : Records) {
        uint32_t asked = code;
        if (record.EncodingID == 3) {
            // PRC subtables are keyed by GBK bytes.
            if (!CmapGBKCode(code, asked))
                continue;
        } else if (record.EncodingID != 1) {
            continue;
        }
        // A 0 from one subtable does not end the search; a later record may still map the code.
        if (const uint32_t glyph = record.Subtable->GetGlyphIndex(asked); glyph != 0)
            return glyph;
    }
    return 0;
}

void CTT_Cmap2::RebuildFromCodes(const uint64_t* codes, size_t count)
{
    Records.clear();
    std::vector<std::pair<uint32_t, uint32_t>> basic;
    std::vector<std::pair<uint32_t, uint32_t>> every;
    bool supplementary = false;
    for (size_t i = 0; codes != nullptr && i < count; ++i) {
        // The glyph follows the input position even when a code is skipped: if the second of three
        // codes is out of range, the others get glyphs 3 and 5. This keeps the map in step with
        // the glyph order of the subset.
        const uint64_t glyph = GetFirstCodeGlyph() + uint64_t(i);
        if (codes[i] > kCmapMaxCode || glyph > 0xFFFF)
            continue;
        const uint32_t code = uint32_t(codes[i]);
        if (code < 0x10000)
            basic.emplace_back(code, uint32_t(glyph));
        else
            supplementary = true;
        every.emplace_back(code, uint32_t(glyph));
    }
    auto byCode = [](const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) {
        return a.first < b.first;
    };
    // A stable sort leaves equal codes in input order, so the earliest position comes first.
    std::stable_sort(basic.begin(), basic.end(), byCode);
    if (!basic.empty() && basic.size() <= kCmapFormat4MaxCodes) {
        auto format4 = std::make_unique<CMapSubtableFomat4>();
        for (const auto& [code, glyph] : basic)
            format4->AddSegment(uint16_t(code), uint16_t(glyph));
        Records.push_back({3, 1, 0, std::move(format4)});
    }
    if (supplementary || basic.size() > kCmapFormat4MaxCodes) {
        // One group list of every code, the first position of a code kept.
        std::stable_sort(every.begin(), every.end(), byCode);
        every.erase(std::unique(every.begin(), every.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    every.end());
        // The constructor needs ascending codes without repeats, which the two steps above
        // provide. The record's offset stays 0 until Serialize works it out.
        Records.push_back({3, 10, 0, std::make_unique<CMapSubtableFomat12>(every)});
    }
    NumTables = static_cast<uint16_t>(Records.size());
}

// Subtables are turned into bytes first, because the records that precede them in the table must
// hold offsets that depend on their sizes.
int CTT_Cmap2::Serialize()
{
    Buffer.clear();
    std::vector<std::vector<uint8_t>> subtables;
    for (const EncodingRecord& record : Records) {
        std::vector<uint8_t> bytes;
        record.Subtable->Serialize(bytes);
        subtables.push_back(std::move(bytes));
    }
    // Records whose subtables write nothing are left out.
    uint16_t written = 0;
    for (const std::vector<uint8_t>& bytes : subtables)
        written = uint16_t(written + (bytes.empty() ? 0 : 1));
    Put16(Version);
    Put16(written);
    // Offsets count from the table's start. With two records the first subtable is at 4 + 16 = 20;
    // if it holds a single code in format 4 it takes 32 bytes, and the second begins at 52.
    uint32_t offset = 4 + 8 * uint32_t(written);
    for (size_t i = 0; i < Records.size(); ++i) {
        if (subtables[i].empty())
            continue;
        Records[i].Offset = offset;
        Put16(Records[i].PlatformID);
        Put16(Records[i].EncodingID);
        Put32(offset);
        offset += static_cast<uint32_t>(subtables[i].size());
    }
    for (const std::vector<uint8_t>& bytes : subtables)
        PutBytes(bytes.data(), bytes.size());
    return 0;
}
