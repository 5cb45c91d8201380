// The code conversion of the legacy "EU" font families. Their character
// maps are indexed not by Unicode but by two-byte EU codes that map one to
// one onto GBK codes; such a font is known by its name, "eu-" and a family
// code. Before the document font engine looks up a glyph of such a font it
// converts the character: Unicode to GBK, GBK to EU through the table, and
// the EU code's two bytes read as GBK back to a character.
//
// The table is the file "Resource/CodeConvert/EUtoGBK.dat" under the
// resource folder: text of 12-byte records, each four hexadecimal digits of
// an EU code, one separator, four hexadecimal digits of a GBK code and three
// more characters (a blank and a line break, say), in ascending EU order.
// It is read at the first conversion, once: when it cannot be read every
// conversion answers 0 from then on, and a font of the family then finds
// the glyph of character 0.
//
// The document font engine owns one converter and calls it under its lock.
#pragma once

#include "drux/text/fonts/XPLCodeCovert.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <unordered_map>

// The table file below the resource folder.
extern const wchar_t kXPLEUTableFile[];  // "Resource/CodeConvert/EUtoGBK.dat"
// The size of one record of the table file.
constexpr int64_t kXPLEUTableRecordSize = 12;

class CXPLEUCodeCovert : public CXPLCodeCovert {
public:
    CXPLEUCodeCovert() = default;

    // Keeps the folder, with a "/" appended when it has none: 1, or 0 for a
    // null or empty folder.
    int SetResourceFolder(const wchar_t* folder) override;
    uint32_t Convert(uint32_t code) override { return EUToGBK(code); }

    // The GBK code (low 16 bits of the second column) of an EU code, found
    // by halving the first column; 0 when the code is not in the table or
    // the table is empty.
    uint32_t EUToGBK(uint32_t code);
    // The character of the EU family's map for a character, or 0 when it
    // has no EU code.
    uint32_t UnicodeToEUChar(uint32_t character);
    // Reads a table file: 1, or 0 when it cannot be opened or read.
    int LoadTable(const wchar_t* path);

    // Whether a font name is that of an EU family: "e" or "E", "u" or "U",
    // "-", then one of "BZ", "BX", "HZ", "HX", "QV", "FX" in any case.
    static bool IsEUFontName(const wchar_t* name);
    // The GBK code a character is looked up by: its two GBK bytes, or for a
    // single byte the full-width form (a blank 0xA1A1, "$" 0xA1E7, "-"
    // 0xAAB2, "." 0xAAB1, "~" 0xA1AB, 0x21 to 0x7D plus 0xA380, any other
    // byte itself).
    static uint32_t GBKLookupCode(uint32_t character);

    const CUnicodeString& GetResourceFolder() const { return Folder; }
    bool IsLoaded() const { return Loaded; }

private:
    // Reads the table the first time a conversion asks.
    void EnsureLoaded();

    bool Loaded = false;
    CUnicodeString Folder;
    // The first EU code of each GBK code, made with the table.
    std::unordered_map<uint32_t, uint32_t> EUByGBK;
};
