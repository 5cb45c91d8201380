/*
 * Reads the tables of a source font into fields and turns those fields, changed for the subset,
 * back into big-endian bytes. Read methods take an offset and length from the source's directory,
 * and Serialize methods rebuild the inherited Buffer from empty. The glyph table does the central
 * work: its Serialize follows composite glyphs, appends their components, passes a metric to the
 * linked CTT_HMTX for each one, and sets the write offsets. It therefore has to run before the
 * metrics and CTT_LOCA are serialized and before the bounding box is taken. Reads outside the
 * source give zeros, failure or empty entries.
 */
#include "drux/text/truetype/TTFTables.h"

#include <algorithm>
#include <cstring>

namespace {

// The most name records a written "name" table keeps: their 12 bytes each
// and the strings' offsets must stay within 16 bits.
constexpr size_t kTTFMaxNameRecords = 5000;
// The PostScript name every subset carries, as its leading bytes.
constexpr uint8_t kTTFPostScriptName[4] = {0x4E, 0x2D, 0x4E, 0x2D};
// A glyph's header: numberOfContours and its bounding box.
constexpr uint32_t kTTFGlyphHeader = 10;

// The first `wanted` bytes of a table, zero-filled past its end, so that a
// short table reads as one whose missing fields are 0.
std::vector<uint8_t> TTFFixedBytes(const TTFSourceBytes& source, uint32_t offset, uint32_t length, uint32_t wanted)
{
    // The whole buffer starts as zeros, so a range that lies outside the source gives an all-zero
    // header rather than a failure.
    std::vector<uint8_t> bytes(wanted, 0);
    const uint32_t present = std::min(length, wanted);
    if (source.Has(offset, present) && present > 0)
        std::memcpy(bytes.data(), source.Data + offset, present);
    return bytes;
}

// No bounds test is made: the callers pass a buffer of fixed size from TTFFixedBytes and offsets
// that lie within it.
uint16_t TTFReadBe16(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(uint16_t(bytes[at]) << 8 | bytes[at + 1]);
}

uint32_t TTFReadBe32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

// The largest power of two not above the count (0 for 0) and its logarithm.
void TTFPowerOfTwoBelow(uint32_t count, uint32_t& power, uint32_t& log2)
{
    // A count of 10 doubles power through 2, 4 and 8 and stops because 16 is above 10, leaving
    // power 8 and log2 3.
    power = 0;
    log2 = 0;
    if (count == 0)
        return;
    power = 1;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
}

// Returns a value whose bytes in memory are in big-endian order on a host of either byte order,
// since the bytes are placed by shifts and copied. On a little-endian host 0x1234 comes back as
// 0x3412. The result is meant for copying out, not for arithmetic.
uint16_t TTSwap16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    uint16_t out;
    std::memcpy(&out, bytes, 2);
    return out;
}

uint32_t TTSwap32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    uint32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}

// Sums the bytes as big-endian 32-bit words, wrapping modulo 2^32. A tail of one to three bytes
// counts as a word filled up with zeros, so the sum is the same whether or not the table has been
// padded to 4 bytes. The bytes 00 01 00 00 02 give 0x00010000 + 0x02000000 = 0x02010000.
uint32_t CalcTableChecksum(const uint8_t* bytes, uint32_t length)
{
    uint32_t sum = 0;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4)
        sum += uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 | bytes[i + 3];
    if (i < length) {
        uint8_t last[4] = {};
        std::memcpy(last, bytes + i, length - i);
        sum += uint32_t(last[0]) << 24 | uint32_t(last[1]) << 16 | uint32_t(last[2]) << 8 | last[3];
    }
    return sum;
}

// A read that does not fit gives 0, so callers that need to tell a missing field from a zero one
// must test the range first. The offset has 64 bits so that a 32-bit table offset plus a position
// inside the table cannot wrap round to the start of the file.
uint16_t TTFSourceBytes::U16(uint64_t offset) const
{
    if (!Has(offset, 2))
        return 0;
    return uint16_t(uint16_t(Data[offset]) << 8 | Data[offset + 1]);
}

uint32_t TTFSourceBytes::U32(uint64_t offset) const
{
    if (!Has(offset, 4))
        return 0;
    return uint32_t(Data[offset]) << 24 | uint32_t(Data[offset + 1]) << 16 | uint32_t(Data[offset + 2]) << 8 |
           Data[offset + 3];
}

// ---- CITTFSerializeImp -----------------------------------------------------------------------

void CITTFSerializeImp::FreeData()
{
    // clear alone would keep the capacity; shrink_to_fit asks for the memory to be given back as
    // well.
    Buffer.clear();
    Buffer.shrink_to_fit();
}

void CITTFSerializeImp::Put16(uint16_t value)
{
    const uint16_t swapped = TTSwap16(value);
    PutBytes(reinterpret_cast<const uint8_t*>(&swapped), 2);
}

void CITTFSerializeImp::Put32(uint32_t value)
{
    const uint32_t swapped = TTSwap32(value);
    PutBytes(reinterpret_cast<const uint8_t*>(&swapped), 4);
}

void CITTFSerializeImp::PutBytes(const uint8_t* bytes, size_t count)
{
    // The test also lets a null pointer with a count of 0 through without pointer arithmetic on
    // it.
    if (count > 0)
        Buffer.insert(Buffer.end(), bytes, bytes + count);
}

void CITTFSerializeImp::PadTo4()
{
    while (Buffer.size() % 4 != 0)
        Buffer.push_back(0);
}

// ---- Offset table and directory --------------------------------------------------------------------

bool CTT_FileHead::Read(const TTFSourceBytes& source, uint32_t offset)
{
    // The table is 12 bytes long: a 4-byte version and four 16-bit fields. On failure the fields
    // keep their former values.
    if (!source.Has(offset, 12))
        return false;
    SfntVersion = source.U32(offset);
    NumTables = source.U16(uint64_t(offset) + 4);
    SearchRange = source.U16(uint64_t(offset) + 6);
    EntrySelector = source.U16(uint64_t(offset) + 8);
    RangeShift = source.U16(uint64_t(offset) + 10);
    return true;
}

// Derives the three binary-search fields from the count, with 16 bytes to a directory record. For
// 10 tables the power is 8, so SearchRange is 128, EntrySelector is 3 and RangeShift is 160 - 128
// = 32.
void CTT_FileHead::SetNumTables(uint16_t count)
{
    uint32_t power = 0;
    uint32_t log2 = 0;
    TTFPowerOfTwoBelow(count, power, log2);
    NumTables = count;
    SearchRange = uint16_t(16 * power);
    EntrySelector = uint16_t(log2);
    RangeShift = uint16_t(uint32_t(count) * 16 - 16 * power);
}

int CTT_FileHead::Serialize()
{
    Buffer.clear();
    Put32(SfntVersion);
    Put16(NumTables);
    Put16(SearchRange);
    Put16(EntrySelector);
    Put16(RangeShift);
    return 0;
}

int CTT_TABLEDIRENTRY::Serialize()
{
    Buffer.clear();
    Put32(Tag);
    Put32(CheckSum);
    Put32(Offset);
    Put32(Length);
    return 0;
}

CTT_TABLEDIRENTRY& CTT_TABLEDIRENTRYS::FindOrAdd(uint32_t tag)
{
    // The map creates a record for a tag it does not have yet. Asking again for the same tag
    // returns the existing record with its other fields untouched.
    CTT_TABLEDIRENTRY& record = Records[tag];
    record.Tag = tag;
    return record;
}

const CTT_TABLEDIRENTRY* CTT_TABLEDIRENTRYS::Find(uint32_t tag) const
{
    auto found = Records.find(tag);
    return found != Records.end() ? &found->second : nullptr;
}

// Like the two setters below, this changes only a record that exists. An unknown tag is ignored,
// so no empty directory entry can arise from it.
void CTT_TABLEDIRENTRYS::SetOffset(uint32_t tag, uint32_t offset)
{
    if (auto found = Records.find(tag); found != Records.end())
        found->second.Offset = offset;
}

void CTT_TABLEDIRENTRYS::SetLength(uint32_t tag, uint32_t length)
{
    if (auto found = Records.find(tag); found != Records.end())
        found->second.Length = length;
}

void CTT_TABLEDIRENTRYS::SetCheckSum(uint32_t tag, uint32_t sum)
{
    if (auto found = Records.find(tag); found != Records.end())
        found->second.CheckSum = sum;
}

void CTT_TABLEDIRENTRYS::Reserve(uint32_t count)
{
    // Fills the buffer with zeros, 16 bytes for each record, to hold the directory's place while
    // offsets and checksums are not yet known. Serialize clears this placeholder before it writes
    // the real records.
    Buffer.assign(size_t(count) * 16, 0);
}

bool CTT_TABLEDIRENTRYS::IsListed(uint32_t tag) const
{
    // The tag is searched with a comma on both sides, so only a whole entry of TableList matches;
    // "head" is looked up as ",head,". The list must therefore begin and end with a comma too, or
    // its first and last tags would not be found.
    const char name[7] = {',', char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), ',', 0};
    return TableList.find(std::string(name, 6)) != std::string::npos;
}

// Uses the same test as Serialize, so the number of tables put in the offset table agrees with the
// records that are written. Counting Records itself would include source tables that the subset
// leaves out.
uint16_t CTT_TABLEDIRENTRYS::GetWrittenCount() const
{
    uint16_t count = 0;
    for (const auto& [tag, record] : Records) {
        if (IsListed(tag))
            ++count;
    }
    return count;
}

int CTT_TABLEDIRENTRYS::Serialize()
{
    Buffer.clear();
    for (auto& [tag, record] : Records) {
        if (!IsListed(tag))
            continue;
        record.Serialize();
        PutBytes(record.GetData(), record.GetDataLength());
        // The record's bytes have been copied into the directory's buffer, so its own copy can go.
        record.FreeData();
    }
    return 0;
}

// ---- Fixed headers ------------------------------------------------------------------------------

bool CTT_HEAD::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
{
    // All 54 bytes must be present, unlike the headers read through TTFFixedBytes, where a short
    // table is filled up with zeros. A failed read leaves every field as it was.
    if (length < 54 || !source.Has(offset, 54))
        return false;
    const uint64_t at = offset;
    Version = source.U32(at);
    FontRevision = source.U32(at + 4);
    CheckSumAdjustment = source.U32(at + 8);
    MagicNumber = source.U32(at + 12);
    Flags = source.U16(at + 16);
    UnitsPerEm = source.U16(at + 18);
    std::memcpy(Created, source.Data + at + 20, 8);
    std::memcpy(Modified, source.Data + at + 28, 8);
    XMin = source.S16(at + 36);
    YMin = source.S16(at + 38);
    XMax = source.S16(at + 40);
    YMax = source.S16(at + 42);
    MacStyle = source.U16(at + 44);
    LowestRecPPEM = source.U16(at + 46);
    FontDirectionHint = source.S16(at + 48);
    IndexToLocFormat = source.S16(at + 50);
    GlyphDataFormat = source.S16(at + 52);
    return true;
}

// Takes the box in the layout that CTT_Glyph::GetBoundingBox packs: XMin in the lowest 16 bits,
// then YMin, XMax and YMax. Going through uint16_t keeps the sign, so 0xFFF6 becomes -10. The two
// methods must change together.
void CTT_HEAD::SetBoundingBox(uint64_t packed)
{
    XMin = int16_t(uint16_t(packed));
    YMin = int16_t(uint16_t(packed >> 16));
    XMax = int16_t(uint16_t(packed >> 32));
    YMax = int16_t(uint16_t(packed >> 48));
}

int CTT_HEAD::Serialize()
{
    Buffer.clear();
    Put32(Version);
    Put32(FontRevision);
    // The adjustment is written as it stands in the field. It depends on the bytes of the whole
    // file, so its final value can be known only after all tables are laid out.
    Put32(CheckSumAdjustment);
    Put32(MagicNumber);
    Put16(Flags);
    Put16(UnitsPerEm);
    PutBytes(Created, 8);
    PutBytes(Modified, 8);
    Put16(uint16_t(XMin));
    Put16(uint16_t(YMin));
    Put16(uint16_t(XMax));
    Put16(uint16_t(YMax));
    Put16(MacStyle);
    Put16(LowestRecPPEM);
    Put16(uint16_t(FontDirectionHint));
    Put16(uint16_t(IndexToLocFormat));
    Put16(uint16_t(GlyphDataFormat));
    return 0;
}

void CTT_HHEA::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
{
    // Bytes 22 to 31 are not kept; Serialize writes zeros in their place.
    const std::vector<uint8_t> b = TTFFixedBytes(source, offset, length, 36);
    Version = TTFReadBe32(b, 0);
    Ascender = int16_t(TTFReadBe16(b, 4));
    Descender = int16_t(TTFReadBe16(b, 6));
    LineGap = int16_t(TTFReadBe16(b, 8));
    AdvanceWidthMax = TTFReadBe16(b, 10);
    MinLeftSideBearing = int16_t(TTFReadBe16(b, 12));
    MinRightSideBearing = int16_t(TTFReadBe16(b, 14));
    XMaxExtent = int16_t(TTFReadBe16(b, 16));
    CaretSlopeRise = int16_t(TTFReadBe16(b, 18));
    CaretSlopeRun = int16_t(TTFReadBe16(b, 20));
    MetricDataFormat = int16_t(TTFReadBe16(b, 32));
    NumberOfHMetrics = TTFReadBe16(b, 34);
}

int CTT_HHEA::Serialize()
{
    Buffer.clear();
    Put32(Version);
    for (int16_t value : {Ascender, Descender, LineGap})
        Put16(uint16_t(value));
    Put16(AdvanceWidthMax);
    for (int16_t value : {MinLeftSideBearing, MinRightSideBearing, XMaxExtent, CaretSlopeRise, CaretSlopeRun})
        Put16(uint16_t(value));
    // These ten zero bytes keep MetricDataFormat at byte 32 and NumberOfHMetrics at byte 34, where
    // Read expects them.
    Buffer.insert(Buffer.end(), 10, 0);
    Put16(uint16_t(MetricDataFormat));
    Put16(NumberOfHMetrics);
    return 0;
}

bool CTT_MAXP::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
{
    // Six bytes, the version and the glyph count, are enough. The 13 fields after them read as 0
    // when the table is shorter, and Serialize still writes the full 32 bytes.
    if (length < 6 || !source.Has(offset, 6))
        return false;
    const std::vector<uint8_t> b = TTFFixedBytes(source, offset, length, 32);
    Version = TTFReadBe32(b, 0);
    NumGlyphs = TTFReadBe16(b, 4);
    for (size_t i = 0; i < 13; ++i)
        Fields[i] = TTFReadBe16(b, 6 + 2 * i);
    return true;
}

int CTT_MAXP::Serialize()
{
    Buffer.clear();
    Put32(Version);
    Put16(NumGlyphs);
    for (uint16_t field : Fields)
        Put16(field);
    return 0;
}

void CTT_POST::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
{
    // The source's version at byte 0 is passed over, because Serialize writes a version of its
    // own.
    const std::vector<uint8_t> b = TTFFixedBytes(source, offset, length, 32);
    ItalicAngle = TTFReadBe32(b, 4);
    UnderlinePosition = int16_t(TTFReadBe16(b, 8));
    UnderlineThickness = int16_t(TTFReadBe16(b, 10));
    IsFixedPitch = TTFReadBe32(b, 12);
    MinMemType42 = TTFReadBe32(b, 16);
    MaxMemType42 = TTFReadBe32(b, 20);
    MinMemType1 = TTFReadBe32(b, 24);
    MaxMemType1 = TTFReadBe32(b, 28);
}

int CTT_POST::Serialize()
{
    Buffer.clear();
    // Version 3.0 declares that the table holds no glyph names. The header of 32 bytes is then the
    // whole table, and no name list has to be renumbered for the subset.
    Put32(0x00030000);
    Put32(ItalicAngle);
    Put16(uint16_t(UnderlinePosition));
    Put16(uint16_t(UnderlineThickness));
    for (uint32_t value : {IsFixedPitch, MinMemType42, MaxMemType42, MinMemType1, MaxMemType1})
        Put32(value);
    return 0;
}

int CTT_RawTable::Serialize()
{
    Buffer.clear();
    // The bytes are copied unchanged from the source, so Offset and Length must already describe a
    // range that lies inside it.
    if (Length > 0)
        PutBytes(Source.Data + Offset, Length);
    return 0;
}

// ---- Metrics ----------------------------------------------------------------------------------

void CTT_HMTX::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length, uint16_t numberOfHMetrics,
                    uint16_t numGlyphs)
{
    // The counts are kept as the source declares them, even when the table proves too short for
    // them. GetMetric needs the declared numbers to tell a missing pair from a glyph that has only
    // a side bearing.
    SetCounts(numberOfHMetrics, numGlyphs);
    HMetrics.clear();
    LeftSideBearings.clear();
    if (!source.Has(offset, length))
        return;
    const uint32_t pairs = std::min<uint32_t>(numberOfHMetrics, length / 4);
    HMetrics.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i)
        HMetrics.push_back({source.U16(uint64_t(offset) + 4 * i), source.S16(uint64_t(offset) + 4 * i + 2)});
    // Bearings without an advance width follow the last pair, so they can be located only when
    // every declared pair is present. With 3 pairs, 5 glyphs and a table of 16 bytes, 4 bytes
    // remain after the pairs and give the bearings of glyphs 3 and 4.
    if (numGlyphs > numberOfHMetrics && pairs == numberOfHMetrics) {
        const uint32_t rest = (length - 4 * pairs) / 2;
        const uint32_t count = std::min<uint32_t>(uint32_t(numGlyphs) - numberOfHMetrics, rest);
        LeftSideBearings.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            LeftSideBearings.push_back(source.S16(uint64_t(offset) + 4 * pairs + 2 * i));
    }
}

void CTT_HMTX::SetCounts(uint32_t numberOfHMetrics, uint32_t numGlyphs)
{
    SourceHMetrics = numberOfHMetrics;
    SourceGlyphs = numGlyphs;
}

// Returns 0 when the metric is filled in. It returns 0xFFFF, leaving the caller's metric
// untouched, for a glyph past the source's count or one whose pair was cut off.
uint32_t CTT_HMTX::GetMetric(uint32_t glyph, TTFMetric& metric) const
{
    if (glyph >= SourceGlyphs)
        return 0xFFFF;
    if (glyph < SourceHMetrics) {
        if (glyph >= HMetrics.size())
            return 0xFFFF;
        metric = HMetrics[glyph];
        return 0;
    }
    // Glyphs past the last pair share that pair's advance width and have only a bearing of their
    // own. With 3 pairs, glyph 4 takes the width of pair 2 and the bearing at index 1; a bearing
    // that is missing counts as 0.
    const uint32_t index = glyph - SourceHMetrics;
    metric.AdvanceWidth = HMetrics.empty() ? 0 : HMetrics.back().AdvanceWidth;
    metric.Lsb = index < LeftSideBearings.size() ? LeftSideBearings[index] : 0;
    return 0;
}

int CTT_HMTX::Serialize()
{
    Buffer.clear();
    Buffer.reserve(4 * (size_t(LeadingCount) + Metrics.size()));
    for (uint32_t i = 0; i < LeadingCount; ++i) {
        Put16(256);
        Put16(2);
    }
    // Every glyph gets a full pair, even one whose width the source shared, so no separate run of
    // bearings is written. The order must be that of the glyphs in "glyf" and "loca".
    for (const TTFMetric& metric : Metrics) {
        Put16(metric.AdvanceWidth);
        Put16(uint16_t(metric.Lsb));
    }
    return 0;
}

// ---- Glyphs ----------------------------------------------------------------------------------

void CTT_Glyph::SetLinks(CTT_HMTX* hmtx, CTT_LOCA* loca, uint32_t firstGlyph)
{
    // The pointers are kept, not the objects, so both tables must live as long as they are used
    // here. FirstGlyph is the subset number of the entry at index 0 of Glyphs; component numbers
    // are counted from it.
    Hmtx = hmtx;
    Loca = loca;
    FirstGlyph = firstGlyph;
}

// Start and end are relative to the source's "glyf" table. A range that is reversed, outside the
// table or too short for a glyph header becomes an empty glyph. It is still appended, since
// dropping it would shift the numbers of all glyphs after it.
void CTT_Glyph::AddGlyph(uint32_t start, uint32_t end)
{
    const bool inside = start <= end && end <= GlyfLength && Source.Has(uint64_t(GlyfOffset) + start, end - start);
    if (!inside || (end > start && end - start < kTTFGlyphHeader))
        start = end = 0;
    Glyphs.push_back(std::make_unique<CTT_GlyphObj>(start, end));
}

uint64_t CTT_Glyph::GetBoundingBox() const
{
    // Each value passes through uint16_t before it is widened; a negative one would otherwise
    // spread its sign bits over the fields above it.
    return uint64_t(uint16_t(XMinAcc)) | uint64_t(uint16_t(YMinAcc)) << 16 | uint64_t(uint16_t(XMaxAcc)) << 32 |
           uint64_t(uint16_t(YMaxAcc)) << 48;
}

// Walks the component records of a composite glyph, notes where each component number stands, and
// appends every component not met before. The glyph is passed by reference while Glyphs grows;
// that works because the vector holds pointers, so the objects themselves do not move.
void CTT_Glyph::CollectComponents(CTT_GlyphObj& glyph)
{
    const uint32_t length = glyph.GetLength();
    const uint64_t base = uint64_t(GlyfOffset) + glyph.Start;
    // A contour count of 0 or more means a simple glyph. Clearing the mark keeps Serialize from
    // scanning it again or patching its bytes.
    if (length == 0 || Source.S16(base) >= 0) {
        glyph.ComponentMark = false;
        return;
    }
    // A composite keeps its mark, so another Serialize comes here again; without the clear its
    // positions would be listed twice.
    glyph.Components.clear();
    uint32_t at = kTTFGlyphHeader;
    while (at + 4 <= length) {
        const uint16_t flags = Source.U16(base + at);
        const uint16_t component = Source.U16(base + at + 2);
        // The position stored is that of the component number, two bytes into the record and
        // counted from the glyph's start. Serialize patches the new number in there.
        glyph.Components.emplace_back(at + 2, component);
        if (ComponentMap.count(component) == 0) {
            // The number is the index the component is about to get, so it must be taken before
            // AddGlyph. It also enters the map before the component is scanned, so glyphs that
            // refer to each other in a circle are added once and the passes come to an end.
            const uint32_t number = FirstGlyph + static_cast<uint32_t>(Glyphs.size());
            if (number > 0xFFFF) {
                Overflowed = true;
            } else {
                ComponentMap.emplace(component, uint16_t(number));
                // The metric is added even when GetMetric finds none, because metrics and glyphs
                // have to stay in step, one for one.
                TTFMetric metric;
                if (Hmtx != nullptr)
                    Hmtx->GetMetric(component, metric);
                if (Hmtx != nullptr)
                    Hmtx->AddMetric(metric);
                uint32_t start = 0;
                uint32_t end = 0;
                // A component with no usable "loca" entry becomes an empty glyph and still takes
                // up its number.
                if (Loca == nullptr || !Loca->GetGlyphRange(component, start, end))
                    start = end = 0;
                AddGlyph(start, end);
            }
        }
        // The record's length depends on its flags: 4 bytes, then two arguments of 2 bytes each
        // (0x0001) or 1 byte each, then 2, 4 or 8 bytes of scale. Flags 0x0029 mean wide
        // arguments, one scale and more to follow, so a record at 10 takes 4 + 4 + 2 bytes and the
        // next stands at 20.
        at += 4 + ((flags & 0x0001) != 0 ? 4 : 2);
        if ((flags & 0x0008) != 0)
            at += 2;
        else if ((flags & 0x0040) != 0)
            at += 4;
        else if ((flags & 0x0080) != 0)
            at += 8;
        // Without the flag 0x0020 this was the last component; what follows, such as instructions,
        // must not be read as records.
        if ((flags & 0x0020) == 0)
            break;
    }
}

int CTT_Glyph::Serialize()
{
    // Each pass scans the glyphs the one before appended, until none is.
    size_t begin = 0;
    // The end is fixed before each pass, because CollectComponents appends to Glyphs during it.
    // Components that are composites themselves are picked up by the next pass.
    size_t end = Glyphs.size();
    while (begin < end) {
        for (size_t i = begin; i < end; ++i) {
            if (Glyphs[i]->ComponentMark)
                CollectComponents(*Glyphs[i]);
        }
        begin = end;
        end = Glyphs.size();
    }

    Buffer.clear();
    uint32_t total = 0;
    for (const std::unique_ptr<CTT_GlyphObj>& glyph : Glyphs) {
        const uint32_t length = glyph->GetLength();
        // Empty glyphs get an offset too, the current total with a length of 0, because CTT_LOCA
        // writes an entry for each glyph.
        glyph->WriteOffset = total;
        glyph->WriteLength = length;
        if (length == 0)
            continue;
        const uint64_t base = uint64_t(GlyfOffset) + glyph->Start;
        glyph->NumberOfContours = Source.S16(base);
        glyph->XMin = Source.S16(base + 2);
        glyph->YMin = Source.S16(base + 4);
        glyph->XMax = Source.S16(base + 6);
        glyph->YMax = Source.S16(base + 8);
        XMinAcc = std::min(XMinAcc, glyph->XMin);
        YMinAcc = std::min(YMinAcc, glyph->YMin);
        XMaxAcc = std::max(XMaxAcc, glyph->XMax);
        YMaxAcc = std::max(YMaxAcc, glyph->YMax);
        const size_t written = Buffer.size();
        PutBytes(Source.Data + base, length);
        if (glyph->ComponentMark) {
            // The bytes just copied still carry the source's glyph numbers, so each one is
            // overwritten with its subset number, high byte first. If source glyph 500 became 12,
            // the bytes 01 F4 turn into 00 0C. A component that got no number keeps the old bytes.
            for (const auto& [at, component] : glyph->Components) {
                auto mapped = ComponentMap.find(component);
                if (mapped == ComponentMap.end())
                    continue;
                Buffer[written + at] = uint8_t(mapped->second >> 8);
                Buffer[written + at + 1] = uint8_t(mapped->second);
            }
        }
        total += length;
    }
    // The length is recorded before padding, so it counts glyph data only and equals the last
    // entry of "loca".
    GlyphDataLength = total;
    PadTo4();
    return 0;
}

// A glyph's range runs from its own entry to the next one, so both must fit in the table: glyph 5
// in the short format needs (5 + 2) * 2 = 14 bytes. The range itself is not checked for order or
// limits here; AddGlyph does that.
bool CTT_LOCA::GetGlyphRange(uint32_t glyph, uint32_t& start, uint32_t& end) const
{
    if (glyph >= NumGlyphs)
        return false;
    if (Format == 0) {
        if ((uint64_t(glyph) + 2) * 2 > Length)
            return false;
        // Short entries hold half the byte offset, hence the doubling.
        start = 2u * Source.U16(uint64_t(Offset) + 2 * uint64_t(glyph));
        end = 2u * Source.U16(uint64_t(Offset) + 2 * uint64_t(glyph) + 2);
        return true;
    }
    if ((uint64_t(glyph) + 2) * 4 > Length)
        return false;
    start = Source.U32(uint64_t(Offset) + 4 * uint64_t(glyph));
    end = Source.U32(uint64_t(Offset) + 4 * uint64_t(glyph) + 4);
    return true;
}

// Writes the offsets that CTT_Glyph::Serialize left in the glyphs, after zeros for the leading
// empty glyphs. With three leading glyphs and lengths of 20, 0 and 12, the entries are 0, 0, 0, 0,
// 20, 20 and 32. Two equal neighbours mark an empty glyph, and the last entry closes the last one.
int CTT_LOCA::Serialize()
{
    Buffer.clear();
    std::vector<uint32_t> offsets(LeadingCount, 0);
    uint32_t total = 0;
    if (Glyphs != nullptr) {
        for (const std::unique_ptr<CTT_GlyphObj>& glyph : *Glyphs) {
            offsets.push_back(glyph->WriteOffset);
            total = glyph->WriteOffset + glyph->WriteLength;
        }
    }
    offsets.push_back(total);
    // A short table is not padded: the zero bytes that bring the next
    // table to a 4-byte boundary follow it outside its length, where every
    // reader expects exactly one entry per glyph and one more.
    for (uint32_t offset : offsets) {
        // Halving loses nothing only while the offsets are even.
        if (Format == 0)
            Put16(uint16_t(offset / 2));
        else
            Put32(offset);
    }
    return 0;
}

// ---- Names ----------------------------------------------------------------------------------

void CTT_NAMETABLE::Read(const TTFSourceBytes& source, uint32_t offset, uint32_t length)
{
    Records.clear();
    if (length < 6 || !source.Has(offset, length))
        return;
    const uint64_t at = offset;
    Format = source.U16(at);
    // The declared count is cut to the number of 12-byte records that fit after the 6-byte header.
    const uint32_t count = std::min<uint32_t>(source.U16(at + 2), (length - 6) / 12);
    const uint32_t strings = source.U16(at + 4);
    for (uint32_t i = 0; i < count && Records.size() < kTTFMaxNameRecords; ++i) {
        const uint64_t record = at + 6 + 12 * uint64_t(i);
        // Only records of platform 3 (Windows) are kept.
        if (source.U16(record) != 3)
            continue;
        const uint32_t stringLength = source.U16(record + 8);
        const uint64_t stringAt = uint64_t(strings) + source.U16(record + 10);
        // The length is compared with what remains after the string's start. The first test must
        // come before it, or the subtraction could wrap.
        if (stringAt > length || stringLength > length - stringAt)
            continue;
        NameRecord name;
        name.PlatformID = 3;
        name.EncodingID = source.U16(record + 2);
        name.LanguageID = source.U16(record + 4);
        name.NameID = source.U16(record + 6);
        name.String.assign(source.Data + at + stringAt, source.Data + at + stringAt + stringLength);
        // Name 6 is the PostScript name. Its bytes are replaced in place by kTTFPostScriptName
        // followed by zeros, and the string keeps its length; one shorter than four bytes takes
        // only as many as fit.
        if (name.NameID == 6) {
            for (size_t k = 0; k < name.String.size(); ++k)
                name.String[k] = k < sizeof kTTFPostScriptName ? kTTFPostScriptName[k] : 0;
        }
        Records.push_back(std::move(name));
    }
}

int CTT_NAMETABLE::Serialize()
{
    Buffer.clear();
    // Records whose strings would start past 16 bits are left out.
    size_t kept = 0;
    uint32_t stringTotal = 0;
    for (const NameRecord& record : Records) {
        // The loop stops at the first record that does not fit, and the ones after it are dropped
        // as well, so the kept records are an unbroken run from the start.
        if (stringTotal + record.String.size() > 0xFFFF)
            break;
        stringTotal += static_cast<uint32_t>(record.String.size());
        ++kept;
    }
    Put16(Format);
    Put16(uint16_t(kept));
    // The strings begin right after the records. With at most 5000 records this is no more than 6
    // + 60000 = 60006, which fits in 16 bits.
    Put16(uint16_t(6 + 12 * kept));
    uint32_t offset = 0;
    for (size_t i = 0; i < kept; ++i) {
        const NameRecord& record = Records[i];
        Put16(record.PlatformID);
        Put16(record.EncodingID);
        Put16(record.LanguageID);
        Put16(record.NameID);
        Put16(uint16_t(record.String.size()));
        Put16(uint16_t(offset));
        offset += static_cast<uint32_t>(record.String.size());
    }
    // The strings must go out in the same order as the records above, since each offset is the sum
    // of the lengths before it.
    for (size_t i = 0; i < kept; ++i)
        PutBytes(Records[i].String.data(), Records[i].String.size());
    return 0;
}
