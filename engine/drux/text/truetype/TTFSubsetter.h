// The TrueType subset builder: it reads a TrueType font (a font file, or one
// font of a collection) and writes a smaller TrueType font that holds only
// the glyphs of a list of character codes, or of given glyph numbers, with
// the components their composite glyphs need. Font embedding on save puts
// such subsets into embedded font clusters; a cluster's font is turned back
// into a standalone font, with a character map, through the same builder.
//
// A subset has a fixed numbering: glyphs 0 to 2 are empty (advance 256,
// left side bearing 2), glyph 3 + i is the glyph of the i-th entry of the
// glyph list, and the components of composite glyphs follow. Its tables are
// "OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post",
// the source's "cvt ", "fpgm" and "prep", and, when asked for, a "cmap" that
// sends each code to its glyph. Each table starts on a 4-byte boundary and
// "head" carries the file's checksum adjustment. A font without TrueType
// outlines (CFF) loads but cannot be written.
//
// The source font is outside data: a directory, collection header or table
// that does not fit in the file fails Load; glyph ranges, composite records,
// name records and character-map subtables that point past their tables
// give empty glyphs and missing names or codes, never a read past the end.
//
// A builder serves one source and one output on one thread.
#pragma once

#include "drux/text/truetype/TTFCmap.h"
#include "drux/text/truetype/TTFTables.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// The FreeType side of the builder: a face of the source font through
// which codes that the font's own character map does not give find their
// glyphs.
class COTFontManager {
public:
    COTFontManager() = default;
    virtual ~COTFontManager();
    COTFontManager(const COTFontManager&) = delete;
    COTFontManager& operator=(const COTFontManager&) = delete;

    // Starts the FreeType library: 0, or 1 when it cannot.
    int Init();
    // Closes the face and the library.
    void Done();
    // Opens the face of a collection index over the font's bytes, which
    // must outlive it: 0, or 1.
    int OpenFace(const uint8_t* data, uint32_t size, int32_t faceIndex);
    // The glyph of the code through the face's Unicode charmaps, then
    // through every charmap with the code's bytes adjusted (a code above
    // 255 with its two low bytes swapped, else its low byte); 0 when none
    // gives one or no face is open.
    uint32_t FindGlyph(uint32_t code);

private:
    FT_LibraryRec_* Library = nullptr;
    FT_FaceRec_* Face = nullptr;
};

// The output file of a subset.
class CTTFOutputFile {
public:
    CTTFOutputFile() = default;
    ~CTTFOutputFile() { Close(); }
    CTTFOutputFile(const CTTFOutputFile&) = delete;
    CTTFOutputFile& operator=(const CTTFOutputFile&) = delete;

    // Opens the path for reading and writing, emptied ("w+b", without the
    // advisory lock): false when it cannot.
    bool Open(const CUnicodeString& path);
    bool Seek(int64_t offset);
    int64_t Tell() const;
    // Writes the block (nothing for an empty block or a closed file): false
    // when not all of it is written.
    bool Write(const uint8_t* bytes, size_t count);
    // Flushes and closes: false when either fails.
    bool Close();
    bool IsOpen() const { return File != nullptr; }

private:
    FILE* File = nullptr;
};

// Kinds of source font.
enum : int32_t {
    kTTFKindTrueType = 0,
    kTTFKindCollection = 1,  // a font inside a TrueType collection
    kTTFKindCFF = 2,         // CFF outlines ("OTTO")
};

class CTTFSubsetter {
public:
    // Kind 0, collection index 0, the character map omitted, FreeType
    // started.
    CTTFSubsetter();
    ~CTTFSubsetter();
    CTTFSubsetter(const CTTFSubsetter&) = delete;
    CTTFSubsetter& operator=(const CTTFSubsetter&) = delete;

    // Which font of a collection Load reads (and FreeType opens).
    void SetCollectionIndex(int32_t index) { CollectionIndex = index; }
    // Reads the whole font file and its tables: 0, or 1 for a null path, an
    // empty, missing or unreadable file, a collection index not below the
    // collection's count, or a header, directory or table that does not
    // fit in the file. Missing tables are not failures.
    int Load(const wchar_t* path);
    void SetOutputPath(const CUnicodeString& path) { OutputPath = path; }
    // Off: the subset carries a character map of the code list.
    void SetOmitCharacterMap(bool omit) { OmitCharacterMap = omit; }
    // Appends one glyph per code (FindGlyph's). Nothing for a count of 0.
    void AddCodes(const uint64_t* codes, size_t count);
    // The source glyph of a code: the font's character map, else FreeType,
    // else 0 (the source's first glyph, which stands for a missing one).
    uint32_t FindGlyph(uint64_t code);
    // Appends the codes to the code list and the glyph numbers to the glyph
    // list; nothing when either array is missing.
    void SetCodeGlyphPairs(const uint64_t* codes, const uint64_t* glyphs, size_t count);
    // Writes the subset into the file at the output path: 0, or 1 when the
    // file cannot be opened or written, when the source lacks a table every
    // TrueType font needs ("head", "hhea", "hmtx", "maxp", "loca", "glyf";
    // the file is then left empty), or when the subset would pass 65,535
    // glyphs.
    int Write();

    int32_t GetKind() const { return Kind; }
    const std::vector<uint64_t>& GetGlyphList() const { return GlyphList; }
    // The source's embedding permissions (OS/2 fsType); 0 without "OS/2".
    uint16_t GetEmbeddingFlags() const { return Os2 != nullptr ? Os2->GetFSType() : 0; }

private:
    bool ReadOffsetTable();
    // The directory record of a tag the source has: its offset and length.
    bool TableOf(uint32_t tag, uint32_t& offset, uint32_t& length) const;
    // The file's bytes, each table where the one before ended, padded to 4.
    bool BuildFile(std::vector<uint8_t>& file);

    CTT_FileHead FileHead;
    CTT_TABLEDIRENTRYS Directory;
    CTT_HEAD Head;
    CTT_MAXP Maxp;
    CTT_HHEA Hhea;
    CTT_POST Post;
    CTT_NAMETABLE Name;
    std::unique_ptr<CTT_OS2> Os2;
    std::unique_ptr<CTT_HMTX> Hmtx;
    std::unique_ptr<CTT_Cmap2> Cmap;
    std::unique_ptr<CTT_LOCA> Loca;
    std::unique_ptr<CTT_Glyph> Glyph;
    std::unique_ptr<CTT_CVT> Cvt;
    std::unique_ptr<CTT_fpgm> Fpgm;
    std::unique_ptr<CTT_prep> Prep;

    CTTFOutputFile OutputFile;
    CUnicodeString OutputPath;
    std::vector<uint8_t> SourceData;
    TTFSourceBytes Source;
    int32_t Kind = kTTFKindTrueType;
    int32_t CollectionIndex = 0;
    uint32_t OffsetTableAt = 0;
    std::vector<uint64_t> GlyphList;
    std::vector<uint64_t> CodeList;
    bool OmitCharacterMap = true;
    bool Written = false;
    COTFontManager FontManager;
};

// What a font file's headers tell without reading the whole file.
struct TTFFontProbe {
    int32_t Kind = kTTFKindTrueType;
    // The OS/2 fsType; 0 without "OS/2".
    uint16_t EmbeddingFlags = 0;
    // The file has every table a subset is made of.
    bool HasTrueTypeOutlines = false;
};

// Reads the offset table, directory and OS/2 permissions of the font of
// the face index in a file: 0, or 1 when the file cannot be read or its
// headers do not fit in it.
int TTFProbeFontFile(const wchar_t* path, int32_t faceIndex, TTFFontProbe* probe);
// Whether a font of these permissions may be embedded as a subset: not
// when it is restricted (bit 1) without the preview (bit 2) or editable
// (bit 3) permission, when subsetting is forbidden (bit 8) or when only
// bitmaps may be embedded (bit 9).
bool TTFAllowsSubsetEmbedding(uint16_t embeddingFlags);
