// The character map of a TrueType font as the subset builder uses it: the
// source font's Windows (platform 3) subtables, through which a character
// code finds its source glyph, and the map a rebuilt standalone font carries,
// which sends each code to the glyph of its position in the subset (3 + i).
//
// Subtables of formats 2, 4, 10, 12 and 14 are read; lookups go through the
// records in table order, Unicode BMP (encoding 1) with the code as it is
// and PRC (encoding 3) with the code's GBK bytes; other encodings are passed
// over. Every read of a subtable is checked against the end of the "cmap"
// table, so a damaged map finds nothing rather than reading past it.
//
// A rebuilt map has a (3,1) format-4 subtable of one segment per code below
// U+10000 (8,188 codes at most, all a format-4 length can hold), and a
// (3,10) format-12 subtable of every code when some code lies above U+FFFF
// or the format-4 subtable cannot hold them all.
#pragma once

#include "drux/text/truetype/TTFTables.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTT_Cmap2;

// One subtable of the source map (or of a rebuilt one).
class CMapSubtableFomat {
public:
    CMapSubtableFomat(const TTFSourceBytes& source, const CTT_Cmap2* owner, uint32_t offset);
    virtual ~CMapSubtableFomat() = default;

    // The subtable's bytes appended to the output: only the subtables of a
    // rebuilt map write any.
    virtual int Serialize(std::vector<uint8_t>& bytes) { return 0; }
    // The glyph of the code; 0 when the subtable has none.
    virtual uint32_t GetGlyphIndex(uint32_t code) const { return 0; }
    // Empties a rebuilt subtable's segments.
    virtual void Reset() {}

    uint16_t Format = 0;
    // The two 16-bit words that follow the format.
    uint16_t Word1 = 0;
    uint16_t Word2 = 0;
    // From the start of the "cmap" table.
    uint32_t Offset = 0;

protected:
    // Reads at an offset from the subtable's start, inside the "cmap" table
    // (0 outside it).
    bool Has(uint64_t at, uint64_t length) const;
    uint16_t U16(uint64_t at) const { return Has(at, 2) ? Source.U16(Base() + at) : 0; }
    uint32_t U32(uint64_t at) const { return Has(at, 4) ? Source.U32(Base() + at) : 0; }
    uint64_t Base() const;

    TTFSourceBytes Source;
    const CTT_Cmap2* Owner;
};

// High-byte mapping through a table.
class CMapSubtableFomat2 : public CMapSubtableFomat {
public:
    using CMapSubtableFomat::CMapSubtableFomat;
    uint32_t GetGlyphIndex(uint32_t code) const override;
};

// Segment mapping to delta values; a rebuilt one holds its segments.
class CMapSubtableFomat4 : public CMapSubtableFomat {
public:
    using CMapSubtableFomat::CMapSubtableFomat;
    // A rebuilt subtable (language 0) without segments.
    CMapSubtableFomat4();

    // The segments and the final 0xFFFF segment: 16 + 8 x segCount bytes.
    int Serialize(std::vector<uint8_t>& bytes) override;
    uint32_t GetGlyphIndex(uint32_t code) const override;
    void Reset() override;
    // One segment of a single code with its glyph.
    void AddSegment(uint16_t code, uint16_t glyph);

    uint16_t SegCountX2 = 0;
    uint16_t SearchRange = 0;
    uint16_t EntrySelector = 0;
    uint16_t RangeShift = 0;
    uint16_t Language = 0;
    uint16_t ReservedPad = 0;
    std::vector<uint16_t> EndCode;
    std::vector<uint16_t> StartCode;
    std::vector<uint16_t> IdDelta;
    std::vector<uint16_t> IdRangeOffset;

private:
    bool Rebuilt = false;
};

// A trimmed array.
class CMapSubtableFomat10 : public CMapSubtableFomat {
public:
    using CMapSubtableFomat::CMapSubtableFomat;
    uint32_t GetGlyphIndex(uint32_t code) const override;
};

// Segmented coverage; a rebuilt one holds its groups.
class CMapSubtableFomat12 : public CMapSubtableFomat {
public:
    struct Group {
        uint32_t StartCharCode = 0;
        uint32_t EndCharCode = 0;
        uint32_t StartGlyphID = 0;
    };

    using CMapSubtableFomat::CMapSubtableFomat;
    // A rebuilt subtable of (code, glyph) pairs ascending by code, one per
    // code: runs of consecutive codes and glyphs share a group.
    explicit CMapSubtableFomat12(const std::vector<std::pair<uint32_t, uint32_t>>& pairs);

    int Serialize(std::vector<uint8_t>& bytes) override;
    uint32_t GetGlyphIndex(uint32_t code) const override;
    void Reset() override { Groups.clear(); }

    std::vector<Group> Groups;

private:
    bool Rebuilt = false;
};

// Unicode variation sequences: no single code is looked up in them.
class CMapSubtableFomat14 : public CMapSubtableFomat {
public:
    using CMapSubtableFomat::CMapSubtableFomat;
};

class CTT_Cmap2 : public CITTFSerializeImp {
public:
    struct EncodingRecord {
        uint16_t PlatformID = 0;
        uint16_t EncodingID = 0;
        uint32_t Offset = 0;
        std::unique_ptr<CMapSubtableFomat> Subtable;
    };

    // Over the source's "cmap" table.
    CTT_Cmap2(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // A map with no source table, for a font that gets one rebuilt.
    CTT_Cmap2() = default;
    ~CTT_Cmap2() override;

    // Reads the header, keeps the platform-3 records in table order and
    // makes the subtable of each (formats 2, 4, 10, 12, 14; a record of
    // another format, or whose subtable lies outside the table, is dropped).
    void Parse();
    // The source glyph of a code: the first subtable that maps it; 0 when
    // none does.
    uint32_t GetGlyphIndex(uint32_t code) const;
    // Replaces every record and subtable by the map of the codes, the code
    // at input position i to glyph GetFirstCodeGlyph + i.
    void RebuildFromCodes(const uint64_t* codes, size_t count);
    uint32_t GetFirstCodeGlyph() const { return kTTFLeadingGlyphs; }
    // The header, the records and their subtables' bytes.
    int Serialize() override;

    const std::vector<EncodingRecord>& GetRecords() const { return Records; }
    uint32_t GetTableOffset() const { return TableOffset; }
    uint32_t GetTableLength() const { return TableLength; }

    uint16_t Version = 0;
    uint16_t NumTables = 0;

private:
    TTFSourceBytes Source;
    uint32_t TableOffset = 0;
    uint32_t TableLength = 0;
    std::vector<EncodingRecord> Records;
};
