/*
 * Walks a GSUB table from its header through the feature list to the lookup list and its
 * subtables, collecting glyph pairs. The lookup indices that "vert" features name go into a set
 * first, so a lookup shared by several features is read once and lookups run in ascending order.
 * Table bytes are read through TableReader, which answers false for an offset outside the table.
 * Damage in the header, the feature records or either list's count ends the reading; further down
 * it costs only the part concerned.
 */
#include "render/GsubVerticalForms.h"

#include "foundation/EosByteOrder.h"

#include <set>
#include <vector>

namespace {

// Big-endian reads that fail instead of running past the table.
class TableReader {
public:
    TableReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U16(size_t offset, uint32_t& out) const {
        uint16_t value = 0;
        if (!EosReadBE16({m_data, m_size}, offset, &value)) return false;
        out = value;
        return true;
    }
    bool U32(size_t offset, uint32_t& out) const { return EosReadBE32({m_data, m_size}, offset, &out); }
    bool Tag(size_t offset, const char* tag) const {
        if (!EosBytesFit(m_size, offset, 4)) return false;
        for (int i = 0; i < 4; ++i)
            if (m_data[offset + i] != static_cast<uint8_t>(tag[i])) return false;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// The glyphs of a coverage table in coverage order; false when damaged or
// when it covers more than `limit` glyphs (such a subtable cannot pair its
// glyphs with substitutes, and ranges must not grow without bound).
bool ReadCoverage(const TableReader& r, size_t at, size_t limit, std::vector<uint32_t>& glyphs) {
    uint32_t format = 0, count = 0;
    if (!r.U16(at, format) || !r.U16(at + 2, count)) return false;
    if (format == 1) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t glyph = 0;
            if (!r.U16(at + 4 + size_t(i) * 2, glyph) || glyphs.size() >= limit) return false;
            glyphs.push_back(glyph);
        }
        return true;
    }
    if (format == 2) {
        for (uint32_t i = 0; i < count; ++i) {
            const size_t range = at + 4 + size_t(i) * 6;
            uint32_t start = 0, end = 0;
            if (!r.U16(range, start) || !r.U16(range + 2, end)) return false;
            // The range holds end - start + 1 glyphs and must fit in what is left of limit. With
            // limit 5 and 3 glyphs held, 10..11 passes (1 < 2) and 10..12 fails (2 >= 2). The size
            // never exceeds limit, so the subtraction cannot wrap.
            if (start > end || end - start >= limit - glyphs.size()) return false;
            // The counter is wider than 16 bits, so a range ending at 0xFFFF still terminates.
            for (uint32_t g = start; g <= end; ++g) glyphs.push_back(g);
        }
        return true;
    }
    return false;
}

}  // namespace

bool ReadGsubVerticalForms(const uint8_t* table, size_t size, std::map<uint32_t, uint32_t>& out) {
    if (!table) return false;
    const TableReader r(table, size);
    uint32_t version = 0, featureList = 0, lookupList = 0;
    if (!r.U32(0, version) || version != 0x00010000) return false;
    // The script list offset at 4 is not read: "vert" features count whatever script or language
    // they serve.
    if (!r.U16(6, featureList) || !r.U16(8, lookupList)) return false;

    std::set<uint32_t> lookups;
    uint32_t featureCount = 0;
    if (!r.U16(featureList, featureCount)) return false;
    for (uint32_t i = 0; i < featureCount; ++i) {
        const size_t record = featureList + 2 + size_t(i) * 6;
        uint32_t offset = 0, indexCount = 0;
        // A record is a 4-byte tag and an offset from the start of the feature list. Later records
        // lie further on, so one that cannot be read ends the call.
        if (!r.U16(record + 4, offset)) return false;
        if (!r.Tag(record, "vert")) continue;
        const size_t feature = size_t(featureList) + offset;
        if (!r.U16(feature + 2, indexCount)) continue;
        for (uint32_t k = 0; k < indexCount; ++k) {
            uint32_t index = 0;
            if (r.U16(feature + 4 + size_t(k) * 2, index)) lookups.insert(index);
        }
    }

    bool found = false;
    uint32_t lookupCount = 0;
    if (!r.U16(lookupList, lookupCount)) return false;
    for (uint32_t index : lookups) {
        uint32_t offset = 0, type = 0, subtableCount = 0;
        if (index >= lookupCount || !r.U16(lookupList + 2 + size_t(index) * 2, offset)) continue;
        const size_t lookup = size_t(lookupList) + offset;
        if (!r.U16(lookup, type) || type != 1 || !r.U16(lookup + 4, subtableCount)) continue;
        for (uint32_t s = 0; s < subtableCount; ++s) {
            uint32_t subOffset = 0, format = 0, coverage = 0, count = 0;
            if (!r.U16(lookup + 6 + size_t(s) * 2, subOffset)) break;
            const size_t subtable = lookup + subOffset;
            if (!r.U16(subtable, format) || !r.U16(subtable + 2, coverage)) continue;
            // Set before the format check, so a format 1 subtable makes the result true without
            // adding a pair.
            found = true;
            if (format != 2 || !r.U16(subtable + 4, count)) continue;
            std::vector<uint32_t> glyphs;
            // Substitute i belongs to coverage glyph i, so a differing count would leave the
            // pairing undefined.
            if (!ReadCoverage(r, subtable + coverage, count, glyphs) || glyphs.size() != count) continue;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t substitute = 0;
                if (!r.U16(subtable + 6 + size_t(i) * 2, substitute)) break;
                // When lookups 3 and 7 both map a glyph, the form from 3 stays, as does a pair
                // already in the map.
                out.emplace(glyphs[i], substitute);
            }
        }
    }
    return found;
}
