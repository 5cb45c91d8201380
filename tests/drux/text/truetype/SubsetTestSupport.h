// Helpers of the subset builder's tests: the fixture fonts, subsets written
// into a private folder, a table directory read from a font's bytes as the
// format describes it, the conformance checks every written font must pass,
// and FreeType faces over a font's bytes (outlines, components, advances
// and character lookups), the second reader every subset is checked by.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "../../core/DruxTestSupport.h"
#include "drux/text/truetype/TTFSubsetter.h"

#include <dirent.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace subsettest {

using druxtest::Bytes;

// The fonts of make_subset_fonts.py and make_text_fonts.py.
inline std::string FixtureFont(const std::string& name)
{
    return std::string(LECTRA_TEXT_FONTS) + "/" + name;
}

inline uint16_t Be16(const Bytes& b, size_t at)
{
    return at + 2 <= b.size() ? uint16_t(b[at] << 8 | b[at + 1]) : 0;
}

inline uint32_t Be32(const Bytes& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]
                              : 0;
}

inline std::string TagText(uint32_t tag)
{
    return std::string{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

// The table directory of a font file (not a collection).
struct Directory {
    struct Record {
        uint32_t CheckSum = 0;
        uint32_t Offset = 0;
        uint32_t Length = 0;
    };
    uint32_t SfntVersion = 0;
    uint16_t NumTables = 0;
    uint16_t SearchRange = 0;
    uint16_t EntrySelector = 0;
    uint16_t RangeShift = 0;
    std::vector<std::string> Order;  // tags as the records stand
    std::map<std::string, Record> Tables;

    bool Has(const std::string& tag) const { return Tables.count(tag) != 0; }
    Bytes Table(const Bytes& font, const std::string& tag) const
    {
        auto found = Tables.find(tag);
        if (found == Tables.end() || found->second.Offset + uint64_t(found->second.Length) > font.size())
            return {};
        return Bytes(font.begin() + found->second.Offset, font.begin() + found->second.Offset + found->second.Length);
    }
};

inline Directory ReadDirectory(const Bytes& font, uint32_t at = 0)
{
    Directory directory;
    directory.SfntVersion = Be32(font, at);
    directory.NumTables = Be16(font, at + 4);
    directory.SearchRange = Be16(font, at + 6);
    directory.EntrySelector = Be16(font, at + 8);
    directory.RangeShift = Be16(font, at + 10);
    for (uint32_t i = 0; i < directory.NumTables; ++i) {
        const size_t record = at + 12 + 16 * size_t(i);
        const std::string tag = TagText(Be32(font, record));
        directory.Order.push_back(tag);
        directory.Tables[tag] = {Be32(font, record + 4), Be32(font, record + 8), Be32(font, record + 12)};
    }
    return directory;
}

// The OpenType checksum, written here from the format's description.
inline uint32_t Checksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? bytes[i + k] : 0);
        sum += word;
    }
    return sum;
}

// What every written font must be: tables on 4-byte boundaries inside the
// file, each record's checksum that of its bytes ("head" with its
// adjustment taken as 0), and the whole file summing to 0xB1B0AFBA.
inline void ExpectConforming(const Bytes& font)
{
    const Directory directory = ReadDirectory(font);
    ASSERT_GT(directory.NumTables, 0);
    for (const auto& [tag, record] : directory.Tables) {
        EXPECT_EQ(0u, record.Offset % 4) << tag;
        ASSERT_LE(uint64_t(record.Offset) + record.Length, font.size()) << tag;
        Bytes bytes = directory.Table(font, tag);
        if (tag == "head") {
            ASSERT_GE(bytes.size(), 12u);
            std::fill(bytes.begin() + 8, bytes.begin() + 12, 0);
        }
        EXPECT_EQ(Checksum(bytes.data(), bytes.size()), record.CheckSum) << tag;
    }
    EXPECT_EQ(0xB1B0AFBAu, Checksum(font.data(), font.size()));
}

// A subset written by the builder into a private folder.
struct Written {
    int LoadCode = -1;
    int WriteCode = -1;
    Bytes Font;
    std::vector<uint64_t> Glyphs;  // the builder's glyph list
};

struct SubsetRequest {
    std::string Source;  // a path
    int32_t Index = 0;
    std::vector<uint64_t> Codes;
    // With pairs, SetCodeGlyphPairs instead of AddCodes, and a character
    // map written.
    std::vector<uint64_t> PairCodes;
    std::vector<uint64_t> PairGlyphs;
};

inline Written WriteSubset(const SubsetRequest& request)
{
    druxtest::TempDir dir;
    Written written;
    CTTFSubsetter builder;
    builder.SetCollectionIndex(request.Index);
    written.LoadCode = builder.Load(druxtest::Wide(request.Source).c_str());
    const std::wstring out = dir.WFile("subset.ttf");
    builder.SetOutputPath(CUnicodeString(out.c_str()));
    if (!request.PairCodes.empty()) {
        builder.SetOmitCharacterMap(false);
        builder.SetCodeGlyphPairs(request.PairCodes.data(), request.PairGlyphs.data(), request.PairCodes.size());
    } else {
        builder.AddCodes(request.Codes.data(), request.Codes.size());
    }
    written.Glyphs = builder.GetGlyphList();
    if (written.LoadCode == 0)
        written.WriteCode = builder.Write();
    written.Font = druxtest::ReadFileBytes(dir.File("subset.ttf"));
    return written;
}

// A FreeType face over a font's bytes.
class Face {
public:
    explicit Face(const Bytes& font, int32_t index = 0) : Bytes_(font)
    {
        if (FT_Init_FreeType(&Library) == 0 &&
            FT_New_Memory_Face(Library, Bytes_.data(), FT_Long(Bytes_.size()), index, &Handle) != 0)
            Handle = nullptr;
    }
    ~Face()
    {
        if (Handle != nullptr)
            FT_Done_Face(Handle);
        if (Library != nullptr)
            FT_Done_FreeType(Library);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool IsOpen() const { return Handle != nullptr; }
    long GlyphCount() const { return Handle != nullptr ? Handle->num_glyphs : -1; }
    // The outline of a glyph in font units, components placed: each point
    // as "x,y" and each contour's end as "|".
    std::string Outline(uint32_t glyph) const
    {
        if (Handle == nullptr || FT_Load_Glyph(Handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return "(no glyph)";
        const FT_Outline& outline = Handle->glyph->outline;
        std::string text;
        int contour = 0;
        for (int i = 0; i < outline.n_points; ++i) {
            text += std::to_string(outline.points[i].x) + "," + std::to_string(outline.points[i].y) + " ";
            if (contour < outline.n_contours && outline.contours[contour] == i) {
                text += "| ";
                ++contour;
            }
        }
        return text;
    }
    // The glyph numbers a composite glyph names, in order.
    std::vector<int> Components(uint32_t glyph) const
    {
        std::vector<int> components;
        if (Handle == nullptr || FT_Load_Glyph(Handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
            Handle->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
            return components;
        for (FT_UInt i = 0; i < Handle->glyph->num_subglyphs; ++i) {
            FT_Int index = 0;
            FT_UInt flags = 0;
            FT_Int arg1 = 0;
            FT_Int arg2 = 0;
            FT_Matrix matrix;
            if (FT_Get_SubGlyph_Info(Handle->glyph, i, &index, &flags, &arg1, &arg2, &matrix) == 0)
                components.push_back(index);
        }
        return components;
    }
    // The advance of a glyph in font units; -1 when it does not load.
    long Advance(uint32_t glyph) const
    {
        if (Handle == nullptr || FT_Load_Glyph(Handle, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return -1;
        return Handle->glyph->metrics.horiAdvance;
    }
    // The glyph of a code through the face's Unicode charmap.
    uint32_t CharIndex(uint32_t code) const { return Handle != nullptr ? FT_Get_Char_Index(Handle, code) : 0; }
    // The glyph of a code in the source font, as FreeType finds it.
    FT_Face Get() const { return Handle; }

private:
    Bytes Bytes_;
    FT_Library Library = nullptr;
    FT_Face Handle = nullptr;
};

// TMPDIR pointed at a private folder while the object lives, so that what
// the engine leaves in the temporary directory can be listed.
class PrivateTemporaryDirectory {
public:
    PrivateTemporaryDirectory()
    {
        if (const char* old = std::getenv("TMPDIR"); old != nullptr) {
            Saved = old;
            HadOne = true;
        }
        setenv("TMPDIR", Dir.Path().c_str(), 1);
    }
    ~PrivateTemporaryDirectory()
    {
        if (HadOne)
            setenv("TMPDIR", Saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    PrivateTemporaryDirectory(const PrivateTemporaryDirectory&) = delete;
    PrivateTemporaryDirectory& operator=(const PrivateTemporaryDirectory&) = delete;

    // The names in the folder that start with the prefix.
    std::vector<std::string> Left(const std::string& prefix = "~FONT") const
    {
        std::vector<std::string> names;
        if (DIR* folder = opendir(Dir.Path().c_str())) {
            while (const dirent* entry = readdir(folder)) {
                if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                    names.push_back(entry->d_name);
            }
            closedir(folder);
        }
        return names;
    }

private:
    druxtest::TempDir Dir;
    std::string Saved;
    bool HadOne = false;
};

}  // namespace subsettest
