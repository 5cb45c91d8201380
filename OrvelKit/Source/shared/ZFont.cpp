// Font display names from the font's name table.
#include "shared/ZFont.h"

#include "core/Assert.h"
#include "core/Text.h"

namespace {

// Turns the name table of a font file into the names and the symbol mark that a ZFont reports. The
// factories build the object, fetch the table from the file or take it from the caller, and pass
// it to readNameTable, which walks the big-endian records and decodes those whose encoding is
// known. The first usable record for a name wins, and a symbol word in a family or English name
// ends the walk. displayName then picks from what was found, so the table has to be read before it
// is first called.
uint16_t ZFontU16(std::string_view bytes, size_t at) {
    // Going through uint8_t keeps bytes from 0x80 up from being sign-extended. The bytes 0x08 0x04
    // give 2052. The caller makes sure that at + 1 is inside the bytes.
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]));
}

// The encoding of a record's string by its platform and encoding IDs; null
// for a pair that is not read.
const char* ZFontEncoding(uint16_t platform, uint16_t encoding) {
    switch (platform) {
    case 0:
        return encoding == 0 || encoding == 2 ? "UTF-16BE" : nullptr;
    case 1:
        if (encoding == 0) return "MACINTOSH";
        if (encoding == 2) return "BIG5-HKSCS";
        if (encoding == 25) return "GB18030";
        return nullptr;
    case 3:
        return encoding == 1 || encoding == 3 || encoding == 4 ? "UTF-16BE" : nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

ZFont::ZFont(const plat::Font& uiFont, const plat::Str& path, int faceIndex)
    : faceIndex_(faceIndex),
      pointSize_(uiFont.pointSize),
      uiFontName_(plat::str::fromUtf8(uiFont.name())),
      path_(path) {}

std::shared_ptr<ZFont> ZFont::fontWithUIFontAndPath(const plat::Font* uiFont, const plat::Str& path, int faceIndex) {
    // Where the assertion does not stop the program, a null font goes on to the check in
    // initWithUIFontAndPath and comes back as null.
    PLAT_ASSERT(uiFont != nullptr, "Invalid parameter not satisfying: uiFont != nil");
    return initWithUIFontAndPath(uiFont, path, faceIndex);
}

std::shared_ptr<ZFont> ZFont::initWithUIFontAndPath(const plat::Font* uiFont, const plat::Str& path, int faceIndex) {
    if (!uiFont) return nullptr;
    std::shared_ptr<ZFont> font(new ZFont(*uiFont, path, faceIndex));
    // Both tables from one opening of the file.
    const auto tables = plat::fonts::copyTables(plat::str::toUtf8(path), faceIndex, {"head", "name"});
    // Units per em: the head table's 16-bit value at offset 18.
    if (const auto& head = tables[0]; head && head->size() >= 20) {
        // The size test covers the two bytes at 18 and 19. A 16-point font with 2048 units per em
        // gets a ratio of 0.0078125; a value of zero is passed over, as it would be a division by
        // zero, and leaves the ratio at 0.
        const uint16_t unitsPerEm = ZFontU16(*head, 18);
        if (unitsPerEm > 0) font->ratio_ = font->pointSize_ / unitsPerEm;
    }
    if (tables[1]) font->readNameTable(*tables[1]);
    return font;
}

std::shared_ptr<ZFont> ZFont::fontWithNameTable(const plat::Font& uiFont, std::string_view table) {
    // With no file there is no head table either, so ratio stays 0.
    std::shared_ptr<ZFont> font(new ZFont(uiFont, plat::Str(), 0));
    font->readNameTable(table);
    return font;
}

void ZFont::copyNameTable() {
    auto table = plat::fonts::copyTable(plat::str::toUtf8(path_), faceIndex_, "name");
    // Names already known are kept, since readNameTable fills only those still unset.
    if (table) readNameTable(*table);
}

bool ZFont::hasSymbolAttrWithPlatformAndEncodingId(const plat::Str& name, uint16_t, uint16_t) {
    static constexpr std::u16string_view kWords[] = {u"Symbol", u"Ornaments", u"Emoji", u"Markerlett"};
    for (std::u16string_view word : kWords) {
        // Matches any part of the name: "My Symbols" counts, "my symbols" does not. This method
        // only sets the mark; clearing it is left to readNameTable.
        if (name.find(word) != plat::Str::npos) {
            isSymbol_ = true;
            return true;
        }
    }
    return false;
}

void ZFont::readNameTable(std::string_view table) {
    constexpr size_t kHeader = 6, kRecord = 12;
    if (table.size() < kHeader) return;
    const uint16_t count = ZFontU16(table, 2);
    const size_t storage = ZFontU16(table, 4);
    for (uint16_t i = 0; i < count; ++i) {
        // Records start at 6, 18, 30 and so on. In a table of 40 bytes the third would end at 42,
        // so the walk stops after two, whatever the count says.
        const size_t at = kHeader + size_t(i) * kRecord;
        // The records end where the table does.
        if (at + kRecord > table.size()) break;
        const uint16_t platform = ZFontU16(table, at), encodingID = ZFontU16(table, at + 2);
        const uint16_t language = ZFontU16(table, at + 4), nameID = ZFontU16(table, at + 6);
        const size_t length = ZFontU16(table, at + 8), offset = ZFontU16(table, at + 10);
        const char* encoding = ZFontEncoding(platform, encodingID);
        if (!encoding) continue;
        // A string that does not lie inside the table is skipped.
        if (storage + offset > table.size() || length > table.size() - storage - offset) continue;
        // A lambda, so that only strings that will be kept are decoded.
        auto decode = [&] { return plat::text::decode(table.substr(storage + offset, length), encoding).text; };

        if (nameID == kNameFamily && !familyName_) {
            familyName_ = decode();
            // Returning here leaves the remaining records unread, so names that come later stay
            // unset and no later record can clear the mark.
            if (hasSymbolAttrWithPlatformAndEncodingId(*familyName_, platform, encodingID)) return;
            isSymbol_ = false;
        } else if (nameID == kNamePostScript && !postScriptName_) {
            postScriptName_ = decode();
        } else if (nameID == kNameFull) {
            // Language numbers depend on the platform: English is 0 on platform 1 and 1033 on
            // platform 3. Full names in other languages are ignored.
            const bool english = (platform == 1 && language == 0) || (platform == 3 && language == 1033);
            const bool chinese = (platform == 1 && language == 33) || (platform == 3 && language == 2052);
            if (english && !engFontName_) {
                engFontName_ = decode();
                if (hasSymbolAttrWithPlatformAndEncodingId(*engFontName_, platform, encodingID)) return;
                isSymbol_ = false;
                hasEngFontInfo_ = true;
            } else if (chinese && !chnFontName_) {
                chnFontName_ = decode();
                hasChnFontInfo_ = true;
                // A Chinese name is not searched for symbol words; having one is enough to clear
                // the mark.
                isSymbol_ = false;
            }
        }
        if (chnFontName_ && engFontName_ && postScriptName_ && familyName_) return;
    }
}

const plat::Str& ZFont::displayName() {
    if (!displayName_) {
        // The test is for presence, so a name that decoded to an empty string is still chosen.
        if (chnFontName_) displayName_ = *chnFontName_;
        else if (engFontName_) displayName_ = *engFontName_;
        else if (familyName_) displayName_ = *familyName_;
        else displayName_ = uiFontName_;
    }
    return *displayName_;
}
