// The installed faces fontconfig lists and copies of a face's tables read
// with FreeType, so that callers above the platform need neither library.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <tuple>

#include "ui/Draw.h"

namespace plat::fonts {

std::vector<InstalledFace> installedFaces() {
    std::vector<InstalledFace> faces;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, os);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        InstalledFace face;
        face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        FcChar8* text = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &text) == FcResultMatch && text)
            face.family = reinterpret_cast<const char*>(text);
        if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &text) == FcResultMatch && text)
            face.postScriptName = reinterpret_cast<const char*>(text);
        faces.push_back(std::move(face));
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    std::sort(faces.begin(), faces.end(), [](const InstalledFace& a, const InstalledFace& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    return faces;
}

std::optional<std::string> copyTable(const std::string& file, int index, std::string_view tag) {
    return std::move(copyTables(file, index, {tag}).front());
}

namespace {

constexpr uint32_t kMaxTable = uint32_t(16) << 20;

uint32_t FontFacesU32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool FontFacesRead(std::FILE* file, long offset, size_t count, void* into) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
}

// The tables read from the file's own table directory, for a plain
// TrueType or OpenType file or a collection of them: FreeType's opening of
// a face parses far more than its directory (a CFF font's dictionaries, a
// whole Type 1 program) and the start-up reads two tables of every UI
// font. A Type 1 font (a PostScript program, bare or in segments) has no
// tables, as FreeType answers for it too. False when the file is of another
// kind or its directory cannot be read, so that FreeType decides.
bool FontFacesReadDirectly(const std::string& path, int index, const std::vector<std::string_view>& tags,
                           std::vector<std::optional<std::string>>* tables) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    unsigned char header[12];
    if (!FontFacesRead(file.get(), 0, sizeof header, header)) return false;
    if ((header[0] == '%' && header[1] == '!') || (header[0] == 0x80 && header[1] == 0x01)) return true;
    uint32_t start = 0;
    uint32_t tag = FontFacesU32(header);
    if (tag == FT_MAKE_TAG('t', 't', 'c', 'f')) {
        const uint32_t count = FontFacesU32(header + 8);
        unsigned char offset[4];
        if (uint32_t(index) >= count || !FontFacesRead(file.get(), 12 + 4 * long(index), 4, offset)) return false;
        start = FontFacesU32(offset);
        if (!FontFacesRead(file.get(), long(start), sizeof header, header)) return false;
        tag = FontFacesU32(header);
    } else if (index != 0) {
        return false;
    }
    if (tag != 0x00010000 && tag != FT_MAKE_TAG('O', 'T', 'T', 'O') && tag != FT_MAKE_TAG('t', 'r', 'u', 'e'))
        return false;
    const size_t count = size_t(header[4]) << 8 | header[5];
    std::vector<unsigned char> records(count * 16);
    if (!records.empty() && !FontFacesRead(file.get(), long(start) + 12, records.size(), records.data())) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file.get());
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].size() != 4) continue;
        const uint32_t wanted = FT_MAKE_TAG(tags[i][0], tags[i][1], tags[i][2], tags[i][3]);
        for (size_t r = 0; r < count; ++r) {
            const unsigned char* record = records.data() + r * 16;
            if (FontFacesU32(record) != wanted) continue;
            const uint32_t offset = FontFacesU32(record + 8), length = FontFacesU32(record + 12);
            // A table past the end of the file: FreeType's answer.
            if (uint64_t(offset) + length > uint64_t(size)) return false;
            if (length <= kMaxTable) {
                std::string bytes(length, '\0');
                if (length > 0 && !FontFacesRead(file.get(), long(offset), length, bytes.data())) return false;
                (*tables)[i] = std::move(bytes);
            }
            break;
        }
    }
    return true;
}

}  // namespace

std::vector<std::optional<std::string>> copyTables(const std::string& file, int index,
                                                   const std::vector<std::string_view>& tags) {
    std::vector<std::optional<std::string>> tables(tags.size());
    if (index < 0) return tables;
    if (FontFacesReadDirectly(file, index, tags, &tables)) return tables;
    tables.assign(tags.size(), std::nullopt);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return tables;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        for (size_t i = 0; i < tags.size(); ++i) {
            const std::string_view tag = tags[i];
            if (tag.size() != 4 || !FT_IS_SFNT(face)) continue;
            const FT_ULong sfntTag = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
            FT_ULong length = 0;
            if (FT_Load_Sfnt_Table(face, sfntTag, 0, nullptr, &length) != 0 || length > kMaxTable) continue;
            std::string bytes(length, '\0');
            if (length == 0 ||
                FT_Load_Sfnt_Table(face, sfntTag, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) == 0)
                tables[i] = std::move(bytes);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return tables;
}

}  // namespace plat::fonts
