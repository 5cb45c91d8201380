// The tables of a TrueType font as the subset builder reads them from a
// source font and writes them into a new one: the offset table and the table
// directory, "head", "hhea", "maxp", "hmtx", "loca", "glyf" (with the
// components of composite glyphs collected and renumbered), "name", "post",
// and the tables copied as they stand ("OS/2", "cvt ", "fpgm", "prep"). The
// character map is in TTFCmap.h.
//
// Every table object borrows the source font's bytes and keeps where its
// table lies in them. Font files are big-endian; the objects hold native
// values. The source font is outside data: every read is checked against
// the end of its bytes, and a table that does not fit where its directory
// record says is refused by the builder before any object reads it.
//
// A table object serves one builder on one thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---- Byte order and checksums -------------------------------------------------------------

// A 16-bit or 32-bit value in big-endian byte order (the same call turns it
// back).
uint16_t TTSwap16(uint16_t value);
uint32_t TTSwap32(uint32_t value);
// The OpenType checksum of a table: its bytes as big-endian 32-bit words,
// the last one completed with zero bytes, summed modulo 2^32.
uint32_t CalcTableChecksum(const uint8_t* bytes, uint32_t length);
// The largest power of two not above the count (0 for 0) and its base-2
// logarithm: the search fields of the offset table and of format-4 maps.
void TTFPowerOfTwoBelow(uint32_t count, uint32_t& power, uint32_t& log2);
// A tag's four characters as one big-endian number ("glyf" -> 0x676C7966).
constexpr uint32_t TTTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

// The number of empty glyphs that lead every subset; the glyph of the i-th
// code of a subset is this + i.
constexpr uint32_t kTTFLeadingGlyphs = 3;

// The source font's bytes. Reads outside them answer 0 (and Has false).
struct TTFSourceBytes {
    const uint8_t* Data = nullptr;
    uint32_t Size = 0;

    bool Has(uint64_t offset, uint64_t length) const { return offset <= Size && length <= Size - offset; }
    uint8_t U8(uint64_t offset) const { return Has(offset, 1) ? Data[offset] : 0; }
    uint16_t U16(uint64_t offset) const;
    int16_t S16(uint64_t offset) const { return int16_t(U16(offset)); }
    uint32_t U32(uint64_t offset) const;
};

// ---- Serialisation --------------------------------------------------------------------------

// What every table writer offers: Serialize builds the table's bytes from
// the object's fields (freeing what it built before), GetData and
// GetDataLength hand them out, FreeData drops them.
class ITTFSerialize {
public:
    virtual int Serialize() = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDataLength() const = 0;
    virtual void FreeData() = 0;
    virtual ~ITTFSerialize() = default;
};

class CITTFSerializeImp : public ITTFSerialize {
public:
    const uint8_t* GetData() const override { return Buffer.data(); }
    uint32_t GetDataLength() const override { return static_cast<uint32_t>(Buffer.size()); }
    void FreeData() override;

protected:
    // Appends big-endian values (through TTSwap16 and TTSwap32) or bytes.
    void Put16(uint16_t value);
    void Put32(uint32_t value);
    void PutBytes(const uint8_t* bytes, size_t count);
    // Zero bytes up to the next multiple of four.
    void PadTo4();

    std::vector<uint8_t> Buffer;
};

// ---- Offset table and directory ----------------------------------------------------------------

class CTT_FileHead : public CITTFSerializeImp {
public:
    // The offset table at the offset: false when its 12 bytes do not fit.
    bool Read(const TTFSourceBytes& source, uint32_t offset);
    // numTables, with searchRange, entrySelector and rangeShift that follow
    // from it.
    void SetNumTables(uint16_t count);
    int Serialize() override;

    uint32_t SfntVersion = 0;
    uint16_t NumTables = 0;
    uint16_t SearchRange = 0;
    uint16_t EntrySelector = 0;
    uint16_t RangeShift = 0;
};

class CTT_TABLEDIRENTRY : public CITTFSerializeImp {
public:
    int Serialize() override;

    uint32_t Tag = 0;
    uint32_t CheckSum = 0;
    uint32_t Offset = 0;
    uint32_t Length = 0;
};

class CTT_TABLEDIRENTRYS : public CITTFSerializeImp {
public:
    // The record of the tag, made empty when missing.
    CTT_TABLEDIRENTRY& FindOrAdd(uint32_t tag);
    // The record of the tag; null when the source has no such table.
    const CTT_TABLEDIRENTRY* Find(uint32_t tag) const;
    bool Has(uint32_t tag) const { return Find(tag) != nullptr; }
    // Change the record of a table the source has; nothing for another tag.
    void SetOffset(uint32_t tag, uint32_t offset);
    void SetLength(uint32_t tag, uint32_t length);
    void SetCheckSum(uint32_t tag, uint32_t sum);
    // The serialised buffer becomes count x 16 zero bytes.
    void Reserve(uint32_t count);
    // The tags whose records are written, as ",tag,tag,...,".
    void SetTableList(const std::string& list) { TableList = list; }
    const std::string& GetTableList() const { return TableList; }
    // True when the list names the tag (between two commas).
    bool IsListed(uint32_t tag) const;
    // The records that Serialize writes.
    uint16_t GetWrittenCount() const;
    // The listed records in ascending tag order, 16 bytes each.
    int Serialize() override;

private:
    std::map<uint32_t, CTT_TABLEDIRENTRY> Records;
    std::string TableList;
};

// ---- Fixed headers ------------------------------------------------------------------------------

class CTT_HEAD : public CITTFSerializeImp {
public:
    // False when the table is shorter than its 54 bytes.
    bool Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // xMin from bits 0-15, yMin 16-31, xMax 32-47, yMax 48-63.
    void SetBoundingBox(uint64_t packed);
    // 54 bytes.
    int Serialize() override;

    uint32_t Version = 0;
    uint32_t FontRevision = 0;
    uint32_t CheckSumAdjustment = 0;
    uint32_t MagicNumber = 0;
    uint16_t Flags = 0;
    uint16_t UnitsPerEm = 0;
    uint8_t Created[8] = {};
    uint8_t Modified[8] = {};
    int16_t XMin = 0;
    int16_t YMin = 0;
    int16_t XMax = 0;
    int16_t YMax = 0;
    uint16_t MacStyle = 0;
    uint16_t LowestRecPPEM = 0;
    int16_t FontDirectionHint = 0;
    int16_t IndexToLocFormat = 0;
    int16_t GlyphDataFormat = 0;
};

class CTT_HHEA : public CITTFSerializeImp {
public:
    // The fields the table holds; those past its end stay 0.
    void Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // 36 bytes; caretOffset and the reserved words are written as 0.
    int Serialize() override;

    uint32_t Version = 0;
    int16_t Ascender = 0;
    int16_t Descender = 0;
    int16_t LineGap = 0;
    uint16_t AdvanceWidthMax = 0;
    int16_t MinLeftSideBearing = 0;
    int16_t MinRightSideBearing = 0;
    int16_t XMaxExtent = 0;
    int16_t CaretSlopeRise = 0;
    int16_t CaretSlopeRun = 0;
    int16_t MetricDataFormat = 0;
    uint16_t NumberOfHMetrics = 0;
};

class CTT_MAXP : public CITTFSerializeImp {
public:
    // False when the table lacks its version and numGlyphs; the other
    // fields past its end (version 0.5) stay 0.
    bool Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // 32 bytes.
    int Serialize() override;

    uint32_t Version = 0;
    uint16_t NumGlyphs = 0;
    // maxPoints to maxComponentDepth, in the table's order.
    uint16_t Fields[13] = {};
};

class CTT_POST : public CITTFSerializeImp {
public:
    void Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // 32 bytes of format 3 (no glyph names).
    int Serialize() override;

    uint32_t ItalicAngle = 0;
    int16_t UnderlinePosition = 0;
    int16_t UnderlineThickness = 0;
    uint32_t IsFixedPitch = 0;
    uint32_t MinMemType42 = 0;
    uint32_t MaxMemType42 = 0;
    uint32_t MinMemType1 = 0;
    uint32_t MaxMemType1 = 0;
};

// A table written as the source holds it.
class CTT_RawTable : public CITTFSerializeImp {
public:
    CTT_RawTable(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
        : Source(source), Offset(offset), Length(source.Has(offset, length) ? length : 0)
    {
    }
    int Serialize() override;
    uint32_t GetSourceLength() const { return Length; }

protected:
    TTFSourceBytes Source;
    uint32_t Offset;
    uint32_t Length;
};

class CTT_OS2 : public CTT_RawTable {
public:
    using CTT_RawTable::CTT_RawTable;
    // The embedding permissions (fsType); 0, installable, without the field.
    uint16_t GetFSType() const { return Length >= 10 ? Source.U16(uint64_t(Offset) + 8) : 0; }
};

class CTT_CVT : public CTT_RawTable {
public:
    using CTT_RawTable::CTT_RawTable;
};

class CTT_fpgm : public CTT_RawTable {
public:
    using CTT_RawTable::CTT_RawTable;
};

class CTT_prep : public CTT_RawTable {
public:
    using CTT_RawTable::CTT_RawTable;
};

// ---- Metrics ----------------------------------------------------------------------------------

struct TTFMetric {
    uint16_t AdvanceWidth = 0;
    int16_t Lsb = 0;
};

class CTT_HMTX : public CITTFSerializeImp {
public:
    // The hMetrics and leftSideBearing arrays of a table that exists (those
    // past its end are left out); numberOfHMetrics and numGlyphs come from
    // "hhea" and "maxp".
    void Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length, uint16_t numberOfHMetrics,
              uint16_t numGlyphs);
    // The source metric of a source glyph: 0, or 0xFFFF (the metric left as
    // it was) for a glyph past the source's.
    uint32_t GetMetric(uint32_t glyph, TTFMetric& metric) const;
    void AddMetric(const TTFMetric& metric) { Metrics.push_back(metric); }
    void SetLeadingCount(uint32_t count) { LeadingCount = count; }
    void SetCounts(uint32_t numberOfHMetrics, uint32_t numGlyphs);
    // One (256, 2) per leading glyph, then the metrics in order.
    int Serialize() override;

    uint32_t GetMetricCount() const { return static_cast<uint32_t>(Metrics.size()); }

private:
    uint32_t SourceHMetrics = 0;
    uint32_t SourceGlyphs = 0;
    std::vector<TTFMetric> HMetrics;
    std::vector<int16_t> LeftSideBearings;
    std::vector<TTFMetric> Metrics;
    uint32_t LeadingCount = 0;
};

// ---- Glyphs ----------------------------------------------------------------------------------

// One glyph to write: where its data lies in the source "glyf", where it is
// written, its header, and for a composite where its components' glyph
// numbers lie in its data.
class CTT_GlyphObj {
public:
    CTT_GlyphObj(uint32_t start, uint32_t end) : Start(start), End(end) {}
    virtual ~CTT_GlyphObj() = default;

    uint32_t GetLength() const { return End - Start; }

    uint32_t Start = 0;
    uint32_t End = 0;
    uint32_t WriteOffset = 0;
    uint32_t WriteLength = 0;
    int16_t NumberOfContours = 0;
    int16_t XMin = 0;
    int16_t YMin = 0;
    int16_t XMax = 0;
    int16_t YMax = 0;
    // Set when made; cleared when the glyph proves simple or empty.
    bool ComponentMark = true;
    // Composite: each component's glyphIndex (offset in the glyph's data,
    // source glyph number).
    std::vector<std::pair<uint32_t, uint16_t>> Components;
};

class CTT_LOCA;

class CTT_Glyph : public CITTFSerializeImp {
public:
    CTT_Glyph(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
        : Source(source), GlyfOffset(offset), GlyfLength(length)
    {
    }

    // The builder's links, set before serialising; the first new number is
    // the count of leading glyphs.
    void SetLinks(CTT_HMTX* hmtx, CTT_LOCA* loca, uint32_t firstGlyph);
    // A marked glyph object for a source byte range of "glyf"; a range that
    // does not lie inside the table, or is too short for a glyph header,
    // gives an empty glyph.
    void AddGlyph(uint32_t start, uint32_t end);
    uint32_t GetGlyphCount() const { return static_cast<uint32_t>(Glyphs.size()); }
    // Packed as CTT_HEAD::SetBoundingBox takes it.
    uint64_t GetBoundingBox() const;
    // The sum of the glyphs' written lengths, without the padding.
    uint32_t GetGlyphDataLength() const { return GlyphDataLength; }
    const std::vector<std::unique_ptr<CTT_GlyphObj>>& GetGlyphs() const { return Glyphs; }
    // True when a component found no glyph number left below 65536.
    bool HasOverflowed() const { return Overflowed; }
    // Collects the components of composite glyphs (each appended once with
    // its metric, under the next new number), then copies every glyph with
    // its components renumbered; padded to a multiple of four.
    int Serialize() override;

private:
    // Scans one glyph: a composite keeps its mark and lists its components,
    // appending those not yet numbered.
    void CollectComponents(CTT_GlyphObj& glyph);

    TTFSourceBytes Source;
    uint32_t GlyfOffset;
    uint32_t GlyfLength;
    std::vector<std::unique_ptr<CTT_GlyphObj>> Glyphs;
    std::map<uint16_t, uint16_t> ComponentMap;
    int16_t XMinAcc = 32767;
    int16_t YMinAcc = 32767;
    int16_t XMaxAcc = 0;
    int16_t YMaxAcc = 0;
    uint32_t GlyphDataLength = 0;
    bool Overflowed = false;
    CTT_HMTX* Hmtx = nullptr;
    CTT_LOCA* Loca = nullptr;
    uint32_t FirstGlyph = kTTFLeadingGlyphs;
};

class CTT_LOCA : public CITTFSerializeImp {
public:
    // format: head's indexToLocFormat (0 short, 1 long); numGlyphs: maxp's.
    CTT_LOCA(const TTFSourceBytes& source, uint32_t offset, uint32_t length, int16_t format, uint16_t numGlyphs)
        : Source(source), Offset(offset), Length(length), Format(format), NumGlyphs(numGlyphs)
    {
    }
    // The start and end of a source glyph inside "glyf": false for a glyph
    // number not below the source's count, or entries past the table's end.
    bool GetGlyphRange(uint32_t glyph, uint32_t& start, uint32_t& end) const;
    void SetLeadingCount(uint32_t count) { LeadingCount = count; }
    void SetGlyphs(const std::vector<std::unique_ptr<CTT_GlyphObj>>* glyphs) { Glyphs = glyphs; }
    int16_t GetFormat() const { return Format; }
    // The format the table is written in (a short table cannot hold offsets
    // past 0x1FFFE).
    void SetFormat(int16_t format) { Format = format; }
    // One 0 per leading glyph, each glyph's written offset, the total:
    // 2 or 4 bytes each, without padding.
    int Serialize() override;

private:
    TTFSourceBytes Source;
    uint32_t Offset;
    uint32_t Length;
    int16_t Format;
    uint16_t NumGlyphs;
    uint32_t LeadingCount = 0;
    const std::vector<std::unique_ptr<CTT_GlyphObj>>* Glyphs = nullptr;
};

// ---- Names ----------------------------------------------------------------------------------

class CTT_NAMETABLE : public CITTFSerializeImp {
public:
    struct NameRecord {
        uint16_t PlatformID = 0;
        uint16_t EncodingID = 0;
        uint16_t LanguageID = 0;
        uint16_t NameID = 0;
        std::vector<uint8_t> String;
    };

    // The platform-3 records whose strings lie inside the table, in source
    // order; the PostScript name's string is overwritten with 4E 2D 4E 2D
    // (then zeros), keeping its length.
    void Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length);
    // format, count, stringOffset, the records, the strings in record order.
    int Serialize() override;

    uint16_t Format = 0;
    std::vector<NameRecord> Records;
};
