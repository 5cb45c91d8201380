/*
 * Cuts a TrueType font down to a chosen list of glyphs and writes the result as a standalone file.
 * Load reads the source into memory and fills the table objects, AddCodes or SetCodeGlyphPairs
 * then queue glyphs, and Write builds the new file in memory before putting it out in one piece.
 * The table objects and the FreeType face work on the loaded bytes, so that buffer must stay in
 * place as long as they do. Building changes those same table objects, so one subsetter writes
 * once. Apart from this, a probe checks a font's directory straight from disk without loading the
 * font.
 */
#include "drux/text/truetype/TTFSubsetter.h"

#include "foundation/EosFile.h"
#include "render/FreeTypeLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>

namespace {

// The largest source font read whole (table offsets are 32-bit).
constexpr int64_t kSubsetMaxSourceSize = 0x7FFFFFFF;
// The directory records room is made for: every table a subset can have.
constexpr uint32_t kSubsetDirectoryRoom = 13;
// Table data begins at 12 + 16 x 13 = 220, a multiple of 4, even when fewer records are written;
// the unused room stays zero.
constexpr uint32_t kSubsetFirstTable = 12 + 16 * kSubsetDirectoryRoom;
// What head's checkSumAdjustment makes the file's checksum.
constexpr uint32_t kSubsetChecksumMagic = 0xB1B0AFBA;
// The position of checkSumAdjustment in "head".
constexpr uint32_t kSubsetAdjustmentAt = 8;
// The largest offset a short "loca" holds.
constexpr uint32_t kSubsetShortLocaMax = 0x1FFFE;

constexpr uint32_t kTagTTCF = TTTag("ttcf");
constexpr uint32_t kTagOTTO = TTTag("OTTO");
constexpr uint32_t kTagHead = TTTag("head");
constexpr uint32_t kTagHhea = TTTag("hhea");
constexpr uint32_t kTagHmtx = TTTag("hmtx");
constexpr uint32_t kTagMaxp = TTTag("maxp");
constexpr uint32_t kTagLoca = TTTag("loca");
constexpr uint32_t kTagGlyf = TTTag("glyf");
constexpr uint32_t kTagCmap = TTTag("cmap");
constexpr uint32_t kTagName = TTTag("name");
constexpr uint32_t kTagPost = TTTag("post");
constexpr uint32_t kTagOS2 = TTTag("OS/2");
constexpr uint32_t kTagCvt = TTTag("cvt ");
constexpr uint32_t kTagFpgm = TTTag("fpgm");
constexpr uint32_t kTagPrep = TTTag("prep");

// Commas stand at both ends so that a tag can be searched for as ",tag,", the first and last
// included. "cvt " keeps its trailing space, being a four-character tag.
const char kSubsetTableList[] = ",OS/2,glyf,cmap,head,hhea,maxp,name,loca,post,hmtx,cvt ,fpgm,prep,";

// The tables without which no reader takes a TrueType font.
constexpr uint32_t kSubsetRequiredTables[] = {kTagHead, kTagHhea, kTagHmtx, kTagMaxp, kTagLoca, kTagGlyf};

// One comma is left behind to separate the neighbours: taking "cmap" from ",head,cmap,name,"
// leaves ",head,name,". A tag that is not in the list changes nothing.
void SubsetRemoveFromList(std::string& list, const char* tag)
{
    const std::string item = std::string(",") + tag + ",";
    if (const size_t at = list.find(item); at != std::string::npos)
        list.erase(at, item.size() - 1);
}

// Reads count bytes at an offset of an open file: false when they are not
// all there.
bool SubsetReadAt(FILE* file, int64_t size, uint64_t offset, uint8_t* bytes, size_t count)
{
    // Comparing count with the bytes left, rather than adding it to offset, avoids overflow. The
    // size must not be negative, or the cast would make it huge.
    if (offset > uint64_t(size) || count > uint64_t(size) - offset)
        return false;
    if (fseeko(file, off_t(offset), SEEK_SET) != 0)
        return false;
    return fread(bytes, 1, count, file) == count;
}

uint32_t SubsetBe32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint16_t SubsetBe16(const uint8_t* bytes)
{
    return uint16_t(uint16_t(bytes[0]) << 8 | bytes[1]);
}

}  // namespace

// ---- COTFontManager --------------------------------------------------------------------------

COTFontManager::~COTFontManager()
{
    Done();
}

int COTFontManager::Init()
{
    if (Library != nullptr)
        return 0;
    FT_Library library = nullptr;
    if (NewFreeTypeLibrary(&library) != 0)
        return 1;
    Library = library;
    return 0;
}

// The face goes before the library it was made from. Both pointers are cleared, so the second call
// that comes from the destructor finds nothing to release.
void COTFontManager::Done()
{
    if (Face != nullptr) {
        FT_Done_Face(Face);
        Face = nullptr;
    }
    if (Library != nullptr) {
        DoneFreeTypeLibrary(Library);
        Library = nullptr;
    }
}

// FreeType reads the font from the given memory without copying it, so the data must outlive the
// face. The old face is released before the arguments are checked, so a failed call leaves no face
// open.
int COTFontManager::OpenFace(const uint8_t* data, uint32_t size, int32_t faceIndex)
{
    if (Face != nullptr) {
        FT_Done_Face(Face);
        Face = nullptr;
    }
    if (Library == nullptr || data == nullptr || size == 0 || faceIndex < 0)
        return 1;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(Library, data, FT_Long(size), FT_Long(faceIndex), &face) != 0)
        return 1;
    Face = face;
    return 0;
}

uint32_t COTFontManager::FindGlyph(uint32_t code)
{
    if (Face == nullptr)
        return 0;
    // Unicode charmaps are tried first, with the code as it is. Selecting a charmap changes the
    // face, so the last one tried stays selected on return.
    for (FT_Int i = 0; i < Face->num_charmaps; ++i) {
        FT_CharMap charmap = Face->charmaps[i];
        if (charmap->encoding != FT_ENCODING_UNICODE || FT_Set_Charmap(Face, charmap) != 0)
            continue;
        if (const FT_UInt glyph = FT_Get_Char_Index(Face, code); glyph != 0)
            return glyph;
    }
    // The second pass asks all charmaps, Unicode or not, for the code with its low two bytes
    // swapped: 0x4E2D becomes 0x2D4E. Codes up to 255 are unchanged, and bits above the low 16 are
    // dropped.
    const FT_ULong adjusted = code > 255 ? (code & 0xFF) * 256 + (code >> 8 & 0xFF) : (code & 0xFF);
    for (FT_Int i = 0; i < Face->num_charmaps; ++i) {
        if (FT_Set_Charmap(Face, Face->charmaps[i]) != 0)
            continue;
        if (const FT_UInt glyph = FT_Get_Char_Index(Face, adjusted); glyph != 0)
            return glyph;
    }
    return 0;
}

// ---- CTTFOutputFile --------------------------------------------------------------------------

bool CTTFOutputFile::Open(const CUnicodeString& path)
{
    // An object opened again lets go of its earlier file first.
    Close();
    if (path.IsEmpty())
        return false;
    File = EosOpenFile(path.GetBuffer(), kEosOpenCreateRW, kEosFileNoLock);
    return File != nullptr;
}

bool CTTFOutputFile::Seek(int64_t offset)
{
    return File != nullptr && offset >= 0 && fseeko(File, off_t(offset), SEEK_SET) == 0;
}

int64_t CTTFOutputFile::Tell() const
{
    return File != nullptr ? int64_t(ftello(File)) : -1;
}

bool CTTFOutputFile::Write(const uint8_t* bytes, size_t count)
{
    // An empty write succeeds as long as a file is open.
    if (File == nullptr || bytes == nullptr || count == 0)
        return File != nullptr;
    return fwrite(bytes, 1, count, File) == count;
}

bool CTTFOutputFile::Close()
{
    if (File == nullptr)
        return true;
    // Buffered bytes may fail to reach the disk only at this point, so both results count. The
    // handle is cleared even on failure, so it is not closed twice.
    const bool flushed = fflush(File) == 0;
    const bool closed = EosCloseFile(File, kEosFileNoLock) == 0;
    File = nullptr;
    return flushed && closed;
}

// ---- CTTFSubsetter ---------------------------------------------------------------------------

CTTFSubsetter::CTTFSubsetter()
{
    // The result is not needed: without a library OpenFace fails and the fallback lookup gives 0,
    // while the source's own map still works.
    FontManager.Init();
}

CTTFSubsetter::~CTTFSubsetter()
{
    OutputFile.Close();
    FontManager.Done();
}

// Finds the directory of the chosen font and records its tables. A first word that is neither of
// the two known tags is taken as plain TrueType, and the header read below decides whether it
// holds up.
bool CTTFSubsetter::ReadOffsetTable()
{
    const uint32_t magic = Source.U32(0);
    OffsetTableAt = 0;
    if (magic == kTagOTTO) {
        Kind = kTTFKindCFF;
    } else if (magic == kTagTTCF) {
        Kind = kTTFKindCollection;
        const uint32_t fonts = Source.U32(8);
        // The font offsets start at byte 12, four bytes each, so index 2 is read at 20. The
        // negative test has to precede the cast.
        if (CollectionIndex < 0 || uint32_t(CollectionIndex) >= fonts ||
            !Source.Has(12 + 4 * uint64_t(CollectionIndex), 4))
            return false;
        OffsetTableAt = Source.U32(12 + 4 * uint64_t(CollectionIndex));
    } else {
        Kind = kTTFKindTrueType;
    }
    if (!FileHead.Read(Source, OffsetTableAt))
        return false;
    const uint64_t records = uint64_t(OffsetTableAt) + 12;
    if (!Source.Has(records, 16 * uint64_t(FileHead.NumTables)))
        return false;
    for (uint32_t i = 0; i < FileHead.NumTables; ++i) {
        const uint64_t at = records + 16 * uint64_t(i);
        CTT_TABLEDIRENTRY& record = Directory.FindOrAdd(Source.U32(at));
        record.CheckSum = Source.U32(at + 4);
        record.Offset = Source.U32(at + 8);
        record.Length = Source.U32(at + 12);
        // One table outside the source fails the whole load, so the ranges handed out by TableOf
        // lie inside it.
        if (!Source.Has(record.Offset, record.Length))
            return false;
    }
    return true;
}

// Offset and length are left as they were when the table is absent, so callers may use them only
// after true.
bool CTTFSubsetter::TableOf(uint32_t tag, uint32_t& offset, uint32_t& length) const
{
    const CTT_TABLEDIRENTRY* record = Directory.Find(tag);
    if (record == nullptr)
        return false;
    offset = record->Offset;
    length = record->Length;
    return true;
}

int CTTFSubsetter::Load(const wchar_t* path)
{
    if (path == nullptr || *path == 0)
        return 1;
    const int64_t size = EosGetFileSize(path);
    if (size <= 0 || size > kSubsetMaxSourceSize)
        return 1;
    FILE* file = EosOpenFile(path, kEosOpenRead, kEosFileNoLock);
    if (file == nullptr)
        return 1;
    // The size limit above lets the length fit the 32-bit size that Source carries.
    SourceData.assign(size_t(size), 0);
    const bool read = fread(SourceData.data(), 1, SourceData.size(), file) == SourceData.size();
    EosCloseFile(file, kEosFileNoLock);
    if (!read)
        return 1;
    // Source points into SourceData, which must not be resized from here on.
    Source = TTFSourceBytes{SourceData.data(), uint32_t(SourceData.size())};
    // A failure here is passed over, since the face only backs up the source's character map in
    // FindGlyph.
    FontManager.OpenFace(Source.Data, Source.Size, CollectionIndex);
    if (!ReadOffsetTable())
        return 1;

    uint32_t offset = 0;
    uint32_t length = 0;
    // "head" and "maxp" come first because the "loca" format and the glyph count they hold are
    // needed to read "loca" and "hmtx".
    if (TableOf(kTagHead, offset, length) && !Head.Read(Source, offset, length))
        return 1;
    if (TableOf(kTagMaxp, offset, length) && !Maxp.Read(Source, offset, length))
        return 1;
    if (TableOf(kTagCmap, offset, length)) {
        Cmap = std::make_unique<CTT_Cmap2>(Source, offset, length);
        Cmap->Parse();
    }
    // For CFF outlines Glyph and Loca stay null, and Write refuses to build from them.
    if (Kind != kTTFKindCFF) {
        if (TableOf(kTagLoca, offset, length)) {
            if (Head.IndexToLocFormat != 0 && Head.IndexToLocFormat != 1)
                return 1;
            Loca = std::make_unique<CTT_LOCA>(Source, offset, length, Head.IndexToLocFormat, Maxp.NumGlyphs);
        }
        if (TableOf(kTagGlyf, offset, length))
            Glyph = std::make_unique<CTT_Glyph>(Source, offset, length);
        if (TableOf(kTagCvt, offset, length))
            Cvt = std::make_unique<CTT_CVT>(Source, offset, length);
        if (TableOf(kTagFpgm, offset, length))
            Fpgm = std::make_unique<CTT_fpgm>(Source, offset, length);
        if (TableOf(kTagPrep, offset, length))
            Prep = std::make_unique<CTT_prep>(Source, offset, length);
    }
    if (TableOf(kTagHhea, offset, length))
        Hhea.Read(Source, offset, length);
    // Made even without an "hmtx" table, as BuildFile uses it unconditionally. Hhea has to be read
    // before, since it gives the number of full metrics.
    Hmtx = std::make_unique<CTT_HMTX>();
    Hmtx->SetCounts(Hhea.NumberOfHMetrics, Maxp.NumGlyphs);
    if (TableOf(kTagHmtx, offset, length))
        Hmtx->Read(Source, offset, length, Hhea.NumberOfHMetrics, Maxp.NumGlyphs);
    if (TableOf(kTagName, offset, length))
        Name.Read(Source, offset, length);
    if (TableOf(kTagPost, offset, length))
        Post.Read(Source, offset, length);
    // Os2 also exists in either case, over an empty range if the source has no such table, because
    // BuildFile places it without a test.
    if (TableOf(kTagOS2, offset, length))
        Os2 = std::make_unique<CTT_OS2>(Source, offset, length);
    else
        Os2 = std::make_unique<CTT_OS2>(Source, 0, 0);
    return 0;
}

uint32_t CTTFSubsetter::FindGlyph(uint64_t code)
{
    if (code > 0xFFFFFFFFu)
        return 0;
    uint32_t glyph = Cmap != nullptr ? Cmap->GetGlyphIndex(uint32_t(code)) : 0;
    return glyph != 0 ? glyph : FontManager.FindGlyph(uint32_t(code));
}

// A code without a glyph still adds a 0, so the list keeps one entry per code. CodeList is not
// touched, so codes added this way alone bring no character map into the output.
void CTTFSubsetter::AddCodes(const uint64_t* codes, size_t count)
{
    if (codes == nullptr || count == 0)
        return;
    GlyphList.reserve(GlyphList.size() + count);
    for (size_t i = 0; i < count; ++i)
        GlyphList.push_back(FindGlyph(codes[i]));
}

// Appends to both lists, and does not replace them. The rebuilt map sends code i to the glyph at
// position i, so the lists must run in step; an earlier AddCodes would leave GlyphList ahead.
void CTTFSubsetter::SetCodeGlyphPairs(const uint64_t* codes, const uint64_t* glyphs, size_t count)
{
    if (codes == nullptr || glyphs == nullptr)
        return;
    CodeList.insert(CodeList.end(), codes, codes + count);
    GlyphList.insert(GlyphList.end(), glyphs, glyphs + count);
}

// Lays out the tables one after another, then fills in the directory and the checksum. Glyph and
// Loca must not be null, which Write checks. The order of the calls matters, as later tables take
// counts, sizes and bounds from earlier ones.
bool CTTFSubsetter::BuildFile(std::vector<uint8_t>& file)
{
    std::string list = kSubsetTableList;
    // Glyph collection: the glyph list's metrics and source ranges.
    Glyph->SetLinks(Hmtx.get(), Loca.get(), kTTFLeadingGlyphs);
    // A glyph number above 0xFFFF gets a default metric and an empty outline, and one without a
    // source range gets an empty outline, but each still takes its place so that later positions
    // do not shift.
    for (uint64_t glyph : GlyphList) {
        TTFMetric metric;
        uint32_t start = 0;
        uint32_t end = 0;
        if (glyph <= 0xFFFF) {
            Hmtx->GetMetric(uint32_t(glyph), metric);
            if (!Loca->GetGlyphRange(uint32_t(glyph), start, end))
                start = end = 0;
        }
        Hmtx->AddMetric(metric);
        Glyph->AddGlyph(start, end);
    }

    const bool withMap = !OmitCharacterMap && !CodeList.empty();
    if (withMap && Cmap == nullptr) {
        // A source without a character map (a subset stored in a cluster)
        // gets one, with its directory record.
        Cmap = std::make_unique<CTT_Cmap2>();
        Directory.FindOrAdd(kTagCmap);
    }

    // The header and directory are left blank for now, since offsets, lengths and checksums are
    // known only after the tables are placed.
    file.assign(kSubsetFirstTable, 0);
    uint32_t headAt = 0;
    // Starts the table on a 4-byte boundary, then records the length and checksum of its
    // serialized bytes without the padding. The bytes are freed only after they are copied into
    // the file.
    auto place = [&](uint32_t tag, ITTFSerialize& table) {
        while (file.size() % 4 != 0)
            file.push_back(0);
        const uint32_t offset = static_cast<uint32_t>(file.size());
        if (tag == kTagHead)
            headAt = offset;
        table.Serialize();
        const uint32_t length = table.GetDataLength();
        Directory.SetOffset(tag, offset);
        Directory.SetLength(tag, length);
        Directory.SetCheckSum(tag, CalcTableChecksum(table.GetData(), length));
        file.insert(file.end(), table.GetData(), table.GetData() + length);
        table.FreeData();
    };

    place(kTagOS2, *Os2);
    place(kTagGlyf, *Glyph);
    // The leading glyphs come on top of the glyph count, and the sum has to fit the 16-bit counts
    // of "maxp" and "hhea".
    const uint32_t glyphs = Glyph->GetGlyphCount() + kTTFLeadingGlyphs;
    if (glyphs > 0xFFFF || Glyph->HasOverflowed())
        return false;
    if (withMap) {
        Cmap->RebuildFromCodes(CodeList.data(), CodeList.size());
        place(kTagCmap, *Cmap);
    } else {
        SubsetRemoveFromList(list, "cmap");
    }
    // A short "loca" cannot hold what a long one can.
    if (Loca->GetFormat() == 0 && Glyph->GetGlyphDataLength() > kSubsetShortLocaMax) {
        // A short entry is 16 bits and holds half the offset, so it reaches 2 x 0xFFFF = 0x1FFFE.
        // Loca and Head must switch together, and before "head" is placed, or readers would take
        // the entries for the wrong width.
        Loca->SetFormat(1);
        Head.IndexToLocFormat = 1;
    }
    Head.SetBoundingBox(Glyph->GetBoundingBox());
    // The field must be 0 while checksums are taken; its final value is patched in at the end.
    Head.CheckSumAdjustment = 0;
    place(kTagHead, Head);
    // Each glyph gets a full metric, so this count equals the glyph count in "maxp".
    Hhea.NumberOfHMetrics = uint16_t(glyphs);
    place(kTagHhea, Hhea);
    Hmtx->SetCounts(glyphs, glyphs);
    Hmtx->SetLeadingCount(kTTFLeadingGlyphs);
    place(kTagHmtx, *Hmtx);
    Loca->SetLeadingCount(kTTFLeadingGlyphs);
    // Loca works from the glyph list that Glyph holds, so "glyf" has to be placed by now.
    Loca->SetGlyphs(&Glyph->GetGlyphs());
    place(kTagLoca, *Loca);
    Maxp.NumGlyphs = uint16_t(glyphs);
    place(kTagMaxp, Maxp);
    place(kTagName, Name);
    place(kTagPost, Post);
    const std::pair<uint32_t, CTT_RawTable*> copied[] = {{kTagCvt, Cvt.get()}, {kTagFpgm, Fpgm.get()},
                                                          {kTagPrep, Prep.get()}};
    for (const auto& [tag, table] : copied) {
        if (table != nullptr) {
            place(tag, *table);
        } else {
            // The tag is unpacked into text for the list, high byte first. A table that is absent
            // must leave the list, or the directory would name it.
            const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            SubsetRemoveFromList(list, name);
        }
    }
    // Padding the last table too makes the whole file a multiple of 4 bytes, as the checksum is
    // summed over 32-bit words.
    while (file.size() % 4 != 0)
        file.push_back(0);

    // The final list goes in before the count is asked for, so that the header agrees with the
    // records written.
    Directory.SetTableList(list);
    FileHead.SetNumTables(Directory.GetWrittenCount());
    FileHead.Serialize();
    std::memcpy(file.data(), FileHead.GetData(), FileHead.GetDataLength());
    FileHead.FreeData();
    Directory.Serialize();
    // At most 13 records of 16 bytes follow the 12-byte header, which just fills the 220 bytes set
    // aside.
    std::memcpy(file.data() + 12, Directory.GetData(), Directory.GetDataLength());
    Directory.FreeData();

    // This comes last because the sum covers the header and directory as well. The subtraction
    // wraps modulo 2^32: a sum of 0xC0000000 gives 0xF1B0AFBA.
    const uint32_t adjustment = kSubsetChecksumMagic - CalcTableChecksum(file.data(), uint32_t(file.size()));
    // Swapped so that the copy below stores the high byte first on a little-endian machine.
    const uint32_t swapped = TTSwap32(adjustment);
    std::memcpy(file.data() + headAt + kSubsetAdjustmentAt, &swapped, 4);
    return true;
}

int CTTFSubsetter::Write()
{
    if (Written)
        return 1;
    // Set before anything can fail, so a failed attempt cannot be repeated on the same object;
    // BuildFile may already have changed the tables.
    Written = true;
    if (!OutputFile.Open(OutputPath))
        return 1;
    bool complete = Glyph != nullptr && Loca != nullptr;
    for (uint32_t tag : kSubsetRequiredTables)
        complete = complete && Directory.Has(tag);
    std::vector<uint8_t> file;
    if (!complete || !BuildFile(file)) {
        OutputFile.Close();
        return 1;
    }
    const bool written = OutputFile.Write(file.data(), file.size());
    // Close stands first in the condition so that the file is closed even when the write failed.
    return OutputFile.Close() && written ? 0 : 1;
}

// ---- Probing -------------------------------------------------------------------------------------

int TTFProbeFontFile(const wchar_t* path, int32_t faceIndex, TTFFontProbe* probe)
{
    if (path == nullptr || probe == nullptr || faceIndex < 0)
        return 1;
    *probe = TTFFontProbe();
    const int64_t size = EosGetFileSize(path);
    if (size <= 0)
        return 1;
    FILE* file = EosOpenFile(path, kEosOpenRead, kEosFileNoLock);
    if (file == nullptr)
        return 1;
    // Failure is assumed until the directory has been read in full.
    int rc = 1;
    uint8_t header[12] = {};
    uint64_t tableAt = 0;
    if (SubsetReadAt(file, size, 0, header, 12)) {
        const uint32_t magic = SubsetBe32(header);
        bool found = true;
        if (magic == kTagTTCF) {
            probe->Kind = kTTFKindCollection;
            uint8_t entry[4] = {};
            // In a collection the entry for face 1 is at byte 16. The header is then read again
            // from that font's own start, so the table count below belongs to the chosen face; for
            // other files faceIndex plays no part.
            found = uint32_t(faceIndex) < SubsetBe32(header + 8) &&
                    SubsetReadAt(file, size, 12 + 4 * uint64_t(faceIndex), entry, 4);
            tableAt = found ? SubsetBe32(entry) : 0;
            found = found && SubsetReadAt(file, size, tableAt, header, 12);
        } else if (magic == kTagOTTO) {
            probe->Kind = kTTFKindCFF;
        }
        const uint32_t tables = SubsetBe16(header + 4);
        std::vector<uint8_t> records(16 * size_t(tables));
        if (found && SubsetReadAt(file, size, tableAt + 12, records.data(), records.size())) {
            rc = 0;
            uint32_t present = 0;
            for (uint32_t i = 0; i < tables; ++i) {
                const uint8_t* record = records.data() + 16 * size_t(i);
                const uint32_t tag = SubsetBe32(record);
                const uint32_t offset = SubsetBe32(record + 8);
                const uint32_t length = SubsetBe32(record + 12);
                // A table reaching past the end of the file turns the result back to failure. The
                // probe may be partly filled by then, so callers must look at the return value
                // first.
                if (offset > uint64_t(size) || length > uint64_t(size) - offset) {
                    rc = 1;
                    break;
                }
                // Each required table sets its own bit, "head" bit 0 and "glyf" bit 5, so a
                // repeated tag is not counted twice. All six together give 0x3F, the value
                // compared with below.
                for (size_t k = 0; k < std::size(kSubsetRequiredTables); ++k) {
                    if (tag == kSubsetRequiredTables[k])
                        present |= 1u << k;
                }
                uint8_t flags[2] = {};
                // The flags are the two bytes at offset 8 of "OS/2", hence the minimum length of
                // 10. If they cannot be read, the probe keeps its default.
                if (tag == kTagOS2 && length >= 10 && SubsetReadAt(file, size, uint64_t(offset) + 8, flags, 2))
                    probe->EmbeddingFlags = SubsetBe16(flags);
            }
            probe->HasTrueTypeOutlines = probe->Kind != kTTFKindCFF &&
                                         present == (1u << std::size(kSubsetRequiredTables)) - 1;
        }
    }
    EosCloseFile(file, kEosFileNoLock);
    return rc;
}

// Bit 0x0002 forbids embedding only if neither 0x0004 nor 0x0008 is set beside it, while 0x0100 or
// 0x0200 refuses in any case. So 0x0002 gives false, 0x0006 true and 0x0104 false.
bool TTFAllowsSubsetEmbedding(uint16_t embeddingFlags)
{
    const bool restricted = (embeddingFlags & 0x0002) != 0 && (embeddingFlags & (0x0004 | 0x0008)) == 0;
    return !restricted && (embeddingFlags & 0x0100) == 0 && (embeddingFlags & 0x0200) == 0;
}
