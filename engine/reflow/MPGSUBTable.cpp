/*
 * Reads the single substitutions of one feature out of a GSUB table held in memory and maps glyphs
 * through them. Load or LoadBytes stores the bytes, ReadFeature walks from feature records to
 * lookup indices to subtables, and SubstituteGlyph then answers from the collected lists without
 * going back to the bytes. ReadFeature makes a fresh Reader for each call and passes it on to
 * ReadSingleSubstitution, so the budgets cover a whole reading and not one subtable. Loading drops
 * the earlier results, so ReadFeature has to follow a load before glyphs can be mapped.
 */
#include "reflow/MPGSUBTable.h"

#include "foundation/EosByteOrder.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <bitset>

namespace {

constexpr size_t kHeaderSize = 10;  // version, script, feature and lookup list offsets
constexpr size_t kFeatureRecordSize = 6;
constexpr size_t kRangeRecordSize = 6;
constexpr uint16_t kSingleSubstitution = 1;

// Packs the first character into the highest byte, the order in which a big-endian read yields a
// record's tag, so the two compare as plain integers. "vert" becomes 0x76657274, a short "ab"
// becomes 0x61622020, and null gives four spaces. The casts through uint8_t keep a negative char
// from spreading its sign bits over the other bytes.
uint32_t FeatureTag(const char* feature) {
    char tag[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; feature && i < 4 && feature[i]; ++i) tag[i] = feature[i];
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3]));
}

}  // namespace

// Big-endian reads that fail instead of leaving the table, and the budgets
// of one ReadFeature.
struct CMPGSUBTable::Reader {
    const std::vector<uint8_t>& bytes;
    size_t glyphs = 0;  // covered and substitute glyphs held so far
    size_t subtableVisits = 0;
    size_t indexScans = 0;

    bool Has(size_t offset, size_t size) const { return EosBytesFit(bytes.size(), offset, size); }
    bool U16(size_t offset, uint16_t* value) const { return EosReadBE16(bytes, offset, value); }
    bool U32(size_t offset, uint32_t* value) const { return EosReadBE32(bytes, offset, value); }

    // The glyphs of the coverage table at offset, in coverage order. False
    // for a damaged coverage (cut short, a range running backwards, or more
    // glyphs than a coverage or the reading may hold); another format gives
    // no glyphs.
    bool Coverage(size_t offset, std::vector<uint16_t>* glyphsOut) {
        uint16_t format, count;
        if (!U16(offset, &format) || !U16(offset + 2, &count)) return false;
        size_t records = offset + 4;
        if (format == 1) {
            // The whole array is checked before the loop, so the reads inside it cannot fail and
            // their results need no test.
            if (!Has(records, size_t{2} * count) || glyphs + count > kMaxTotalGlyphs) return false;
            for (size_t i = 0; i < count; ++i) {
                uint16_t glyph = 0;
                U16(records + 2 * i, &glyph);
                glyphsOut->push_back(glyph);
            }
        } else if (format == 2) {
            if (!Has(records, kRangeRecordSize * count)) return false;
            // The first pass only checks and adds up the ranges, so nothing is expanded before the
            // total is known to be within the limits. A range from 10 to 14 adds 5 glyphs.
            size_t total = 0;
            for (size_t i = 0; i < count; ++i) {
                uint16_t start = 0;
                uint16_t end = 0;
                U16(records + kRangeRecordSize * i, &start);
                U16(records + kRangeRecordSize * i + 2, &end);
                if (start > end) return false;
                total += size_t{end} - start + 1;
                if (total > kMaxCoverageGlyphs || glyphs + total > kMaxTotalGlyphs) return false;
            }
            glyphsOut->reserve(total);
            for (size_t i = 0; i < count; ++i) {
                uint16_t start = 0;
                uint16_t end = 0;
                U16(records + kRangeRecordSize * i, &start);
                U16(records + kRangeRecordSize * i + 2, &end);
                // The counter is wider than a glyph index: for a range ending at 65535 a 16-bit
                // counter would wrap to 0 and the loop would never end.
                for (uint32_t glyph = start; glyph <= end; ++glyph) {
                    glyphsOut->push_back(static_cast<uint16_t>(glyph));
                }
            }
        }
        // Only the covered glyphs are charged here; ReadSingleSubstitution charges the
        // substitutes.
        glyphs += glyphsOut->size();
        return true;
    }
};

CMPGSUBTable::CMPGSUBTable() = default;

CMPGSUBTable::~CMPGSUBTable() = default;

int32_t CMPGSUBTable::Load(FT_Face face) {
    FreeTable();
    if (!face) return FT_Err_Invalid_Face_Handle;
    FT_ULong length = 0;
    // With a null buffer and a zero length FreeType only reports the table's size.
    FT_Error error = FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length);
    if (error) return error;
    std::vector<uint8_t> bytes(length);
    error = FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, bytes.data(), &length);
    if (error) return error;
    // The bytes are kept only after both calls succeed, so a failed load leaves the table empty.
    m_bytes = std::move(bytes);
    return 0;
}

void CMPGSUBTable::LoadBytes(const uint8_t* data, size_t length) {
    FreeTable();
    if (data) m_bytes.assign(data, data + length);
}

void CMPGSUBTable::FreeTable() {
    m_bytes.clear();
    // Clearing alone would keep the allocation, so the vector is asked to give it back.
    m_bytes.shrink_to_fit();
    m_featureListOffset = 0;
    m_lookupListOffset = 0;
    m_lookups.clear();
    m_subtables.clear();
}

// Reaching a limit also returns 0 and keeps what was gathered: too many index scans leave lookup
// indices without subtables, too many subtable visits leave the subtables read up to then.
int32_t CMPGSUBTable::ReadFeature(const char* script, const char* language, const char* feature) {
    m_lookups.clear();
    m_subtables.clear();
    Reader reader{m_bytes};
    uint32_t version;
    if (!reader.Has(0, kHeaderSize) || !reader.U32(0, &version) || version != 0x00010000) return 0;
    // The header check above covers both offsets, so these two reads cannot fail.
    reader.U16(6, &m_featureListOffset);
    reader.U16(8, &m_lookupListOffset);

    // The lookup indices of every feature record with the tag, each once.
    const uint32_t tag = FeatureTag(feature);
    std::bitset<65536> collected;
    // Stays 0 when the count cannot be read, which leaves the loop nothing to do.
    uint16_t featureCount = 0;
    reader.U16(m_featureListOffset, &featureCount);
    for (size_t i = 0; i < featureCount; ++i) {
        size_t record = size_t{m_featureListOffset} + 2 + kFeatureRecordSize * i;
        uint32_t recordTag;
        uint16_t tableOffset, indexCount;
        if (!reader.U32(record, &recordTag) || !reader.U16(record + 4, &tableOffset)) break;
        if (recordTag != tag) continue;
        size_t table = size_t{m_featureListOffset} + tableOffset;
        if (!reader.U16(table + 2, &indexCount)) continue;
        for (size_t k = 0; k < indexCount; ++k) {
            uint16_t index;
            // Counted before duplicates are dropped, so records that share one long index list
            // still use up the budget.
            if (reader.indexScans++ >= kMaxLookupIndexScans) return 0;
            if (!reader.U16(table + 4 + 2 * k, &index)) break;
            if (collected[index]) continue;
            collected[index] = true;
            m_lookups.push_back(index);
        }
    }

    // The single-substitution subtables of those lookups, in that order.
    uint16_t lookupCount = 0;
    reader.U16(m_lookupListOffset, &lookupCount);
    for (uint16_t index : m_lookups) {
        uint16_t lookupOffset, type, subtableCount;
        // An index beyond the lookup list stays in m_lookups but brings no subtables.
        if (index >= lookupCount) continue;
        if (!reader.U16(size_t{m_lookupListOffset} + 2 + 2 * size_t{index}, &lookupOffset)) continue;
        size_t lookup = size_t{m_lookupListOffset} + lookupOffset;
        if (!reader.U16(lookup, &type) || !reader.U16(lookup + 4, &subtableCount)) continue;
        if (type != kSingleSubstitution) continue;
        for (size_t k = 0; k < subtableCount; ++k) {
            uint16_t subtableOffset;
            if (reader.subtableVisits++ >= kMaxSubtableVisits) return 0;
            if (!reader.U16(lookup + 6 + 2 * k, &subtableOffset)) break;
            ReadSingleSubstitution(reader, lookup + subtableOffset);
        }
    }
    (void)script;
    (void)language;
    return 0;
}

// Appends one complete subtable or nothing: each early return drops the local one, so a half-read
// list never reaches m_subtables. The coverage offset counts from the start of the subtable.
void CMPGSUBTable::ReadSingleSubstitution(Reader& reader, size_t offset) {
    uint16_t format, coverageOffset, value;
    if (!reader.U16(offset, &format) || !reader.U16(offset + 2, &coverageOffset) ||
        !reader.U16(offset + 4, &value)) {
        return;
    }
    Subtable subtable;
    if (format == 1) {
        if (!reader.Coverage(offset + coverageOffset, &subtable.coverage)) return;
        subtable.delta = static_cast<int16_t>(value);
        // Coverage has already counted the covered glyphs; the same number is charged again for
        // the substitutes about to be made.
        if (reader.glyphs + subtable.coverage.size() > kMaxTotalGlyphs) return;
        reader.glyphs += subtable.coverage.size();
        // The substitutes follow from the delta, modulo 65536, so that both
        // formats answer through the same parallel lists.
        subtable.substitutes.reserve(subtable.coverage.size());
        // With a delta of -2, glyph 100 becomes 98 and glyph 1 wraps to 65535.
        for (uint16_t glyph : subtable.coverage) {
            subtable.substitutes.push_back(static_cast<uint16_t>(glyph + subtable.delta));
        }
    } else if (format == 2) {
        size_t array = offset + 6;
        if (!reader.Has(array, size_t{2} * value)) return;
        if (!reader.Coverage(offset + coverageOffset, &subtable.coverage)) return;
        // The count of substitutes may differ from the number of covered glyphs. Such a subtable
        // is still stored, and SubstituteGlyph passes over it.
        if (reader.glyphs + value > kMaxTotalGlyphs) return;
        reader.glyphs += value;
        subtable.substitutes.reserve(value);
        for (size_t i = 0; i < value; ++i) {
            uint16_t glyph = 0;
            reader.U16(array + 2 * i, &glyph);
            subtable.substitutes.push_back(glyph);
        }
    } else {
        return;
    }
    m_subtables.push_back(std::move(subtable));
}

uint32_t CMPGSUBTable::SubstituteGlyph(uint32_t glyph, uint8_t* substituted) const {
    if (substituted) *substituted = 0;
    for (const Subtable& subtable : m_subtables) {
        if (subtable.kind != kSingleSubstitution || subtable.coverage.empty() ||
            subtable.coverage.size() != subtable.substitutes.size()) {
            continue;
        }
        // The position in the coverage is also the position of the substitute. The search is
        // linear, so it does not depend on the coverage being sorted, and a glyph above 65535
        // matches nothing.
        auto found = std::find(subtable.coverage.begin(), subtable.coverage.end(), glyph);
        if (found == subtable.coverage.end()) continue;
        if (substituted) *substituted = 1;
        uint32_t substitute = subtable.substitutes[found - subtable.coverage.begin()];
        if (substitute != glyph) return substitute;
    }
    return glyph;
}
