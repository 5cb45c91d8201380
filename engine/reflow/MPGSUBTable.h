// The reader of a font's OpenType glyph-substitution table (GSUB) that finds
// the vertical forms of glyphs: it keeps the single substitutions of one
// feature as a list of subtables, each with its covered glyphs and their
// substitutes in parallel order. Alias CVerticalSubstTable.
//
// The table comes from fonts that books carry, so it is outside data: every
// offset and count is checked against the table's length before it is
// followed, a coverage range whose start lies after its end makes the
// coverage invalid, and the glyphs and subtables that one reading gathers are
// bounded (see the limits below). A damaged table yields fewer subtables,
// never a read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

class CMPGSUBTable {
public:
    // Glyphs one coverage may expand to (all 16-bit glyph indices).
    static constexpr size_t kMaxCoverageGlyphs = 65536;
    // Covered and substitute glyphs all subtables of one reading may hold
    // together.
    static constexpr size_t kMaxTotalGlyphs = 16 * kMaxCoverageGlyphs;
    // Subtables one reading looks at, and lookup indices it scans in the
    // feature tables, read or not.
    static constexpr size_t kMaxSubtableVisits = 65536;
    static constexpr size_t kMaxLookupIndexScans = 16 * 65536;

    struct Subtable {
        int32_t kind = 1;                  // 1: single substitution
        int16_t delta = 0;                 // format 1; 0 for format 2
        std::vector<uint16_t> coverage;    // covered glyphs, ranges expanded
        std::vector<uint16_t> substitutes; // the substitute of each covered glyph
    };

    CMPGSUBTable();
    ~CMPGSUBTable();

    CMPGSUBTable(const CMPGSUBTable&) = delete;
    CMPGSUBTable& operator=(const CMPGSUBTable&) = delete;

    // Reads the face's GSUB table through FreeType: FreeType's error, 0 on
    // success (a face without the table gives its error and an empty table).
    int32_t Load(FT_Face face);
    // Takes a copy of table bytes, as Load does after reading them.
    void LoadBytes(const uint8_t* data, size_t length);

    // Collects the lookups of the feature (a tag of up to four characters,
    // padded with spaces) and their single-substitution subtables. The script
    // and language system tags are accepted and not used: the feature's
    // records of every script count. A table that is not version 1.0 gives
    // nothing. Returns 0.
    int32_t ReadFeature(const char* script, const char* language, const char* feature);

    // Frees the bytes and everything read from them.
    void FreeTable();

    const std::vector<uint16_t>& GetLookupIndices() const { return m_lookups; }
    const std::vector<Subtable>& GetSubtables() const { return m_subtables; }

    // The substitute of a glyph: the first subtable that covers it (with
    // covered and substitute lists of equal, non-zero length) and maps it to
    // another glyph gives that glyph; a subtable that maps it to itself sets
    // *substituted and the walk goes on. Without a different substitute the
    // glyph itself is returned. *substituted is cleared first.
    uint32_t SubstituteGlyph(uint32_t glyph, uint8_t* substituted) const;

private:
    struct Reader;
    void ReadSingleSubstitution(Reader& reader, size_t offset);

    std::vector<uint8_t> m_bytes;
    uint16_t m_featureListOffset = 0;
    uint16_t m_lookupListOffset = 0;
    std::vector<uint16_t> m_lookups;
    std::vector<Subtable> m_subtables;
};

using CVerticalSubstTable = CMPGSUBTable;
