// ZFont: the names a font gives itself in its name table, for registering
// the system's fonts with the kits under the names books ask for: the
// Chinese full name when the font has one, else the English full name,
// else the family name. It also tells a symbol font (a family or English
// name holding "Symbol", "Ornaments", "Emoji" or "Markerlett"), whose name
// is of no use to a book.
//
// The name table is read with every offset and length checked against the
// table's size: a record that runs past the table, or a header that
// promises more records than the table holds, is skipped record by record,
// never read past the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/Value.h"
#include "ui/Draw.h"

class ZFont {
public:
    // Name IDs and the symbol words.
    enum : uint16_t { kNameFamily = 1, kNameFull = 4, kNamePostScript = 6 };

    // fontWithUIFont:andPath: a font over the face at faceIndex of the file
    // at path; the UI font must be given (asserted).
    static std::shared_ptr<ZFont> fontWithUIFontAndPath(const plat::Font* uiFont, const plat::Str& path,
                                                        int faceIndex = 0);
    // initWithUIFont:andPath: null without a UI font; else the font with its
    // names read from the file's name table (copyNameTable).
    static std::shared_ptr<ZFont> initWithUIFontAndPath(const plat::Font* uiFont, const plat::Str& path,
                                                        int faceIndex = 0);
    // A font over a UI font whose names are read from the given name table
    // bytes instead of a file (the file is not opened).
    static std::shared_ptr<ZFont> fontWithNameTable(const plat::Font& uiFont, std::string_view table);

    // Copies the face's name table from the file and reads it; no table
    // leaves every name unknown and the font a symbol font.
    void copyNameTable();
    // Reads the names from a name table's bytes.
    void readNameTable(std::string_view table);
    // True, and the font marked a symbol font, when the name holds one of
    // the symbol words (case-sensitive); the IDs do not change the answer.
    bool hasSymbolAttrWithPlatformAndEncodingId(const plat::Str& name, uint16_t platform, uint16_t encoding);

    // The first known of the Chinese, English and family names and the UI
    // font's name, chosen on the first request and kept.
    const plat::Str& displayName();

    bool isSymbol() const { return isSymbol_; }
    bool hasChnFontInfo() const { return hasChnFontInfo_; }
    bool hasEngFontInfo() const { return hasEngFontInfo_; }
    const plat::Str& uiFontName() const { return uiFontName_; }
    const plat::Str& path() const { return path_; }
    double pointSize() const { return pointSize_; }
    // pointSize ÷ the face's units per em; 0 when the face has no head table.
    double ratio() const { return ratio_; }
    const std::optional<plat::Str>& familyName() const { return familyName_; }
    const std::optional<plat::Str>& engFontName() const { return engFontName_; }
    const std::optional<plat::Str>& chnFontName() const { return chnFontName_; }
    const std::optional<plat::Str>& postScriptName() const { return postScriptName_; }

private:
    ZFont(const plat::Font& uiFont, const plat::Str& path, int faceIndex);

    int faceIndex_ = 0;
    double pointSize_ = 0;
    double ratio_ = 0;
    plat::Str uiFontName_;
    std::optional<plat::Str> familyName_, engFontName_, chnFontName_, postScriptName_;
    std::optional<plat::Str> displayName_;
    plat::Str path_;
    bool hasChnFontInfo_ = false;
    bool hasEngFontInfo_ = false;
    bool isSymbol_ = true;
};
