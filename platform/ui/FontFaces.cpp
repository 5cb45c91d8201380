// The installed faces fontconfig lists and copies of a face's tables read
// with FreeType, so that callers above the platform need neither library.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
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
    constexpr FT_ULong kMaxTable = FT_ULong(16) << 20;
    if (tag.size() != 4 || index < 0) return std::nullopt;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    std::optional<std::string> table;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        const FT_ULong sfntTag = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
        FT_ULong length = 0;
        if (FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, sfntTag, 0, nullptr, &length) == 0 && length <= kMaxTable) {
            std::string bytes(length, '\0');
            if (length == 0 ||
                FT_Load_Sfnt_Table(face, sfntTag, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) == 0)
                table = std::move(bytes);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return table;
}

}  // namespace plat::fonts
