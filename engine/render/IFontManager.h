// The font manager's interface: it maps the font names that books, style
// sheets and the application use onto font files, tells the charset of a
// name and keeps a default font for each of the charsets 0 (ANSI),
// 128 (Japanese), 130 (Korean), 134 (GB) and 136 (Big5). It never opens a
// font file. Each kit makes its own manager when it starts and deletes it
// when it stops.
#pragma once

#include <cstdint>
#include <vector>

class CUnicodeString;

// Style bits of a face: 1 bold, 2 italic, 16 a third style bit. 0 is the
// plain face, 3 bold italic, 18 the third bit with italic.
enum : int32_t {
    kFontStylePlain = 0,
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
    kFontStyleBoldItalic = 3,
    kFontStyleExtra = 16,
    kFontStyleExtraItalic = 18,
};

// Charsets that have a default font.
enum : uint32_t {
    kFontCharsetANSI = 0,
    kFontCharsetJapanese = 128,
    kFontCharsetKorean = 130,
    kFontCharsetGB = 134,
    kFontCharsetBig5 = 136,
};

// One font to register. The manager copies every string.
struct FontRegistration {
    const wchar_t* name;          // required
    const wchar_t* const* aliases;  // may be null when aliasCount is 0
    uint32_t aliasCount;
    const wchar_t* path;          // full path of the font file, required
    const wchar_t* family;        // family of the style entry; null: the name
    int32_t style;                // 0 makes no style entry
};

// Results that are true/false are integers, non-zero for true. Text handed
// out by pointer (default names and files, the resolved name) is the
// manager's, or the caller's own argument, and stays valid until its entry
// changes or the manager is deleted.
class IFontManager {
public:
    virtual ~IFontManager() = default;

    // True when the name is known in the alias table; out receives the
    // canonical name, or the name as given.
    virtual int ResolveFontName(const wchar_t* name, CUnicodeString& out) = 0;
    // Resolves the name and, when it resolved, replaces name and style by a
    // registered styled face and the style part that face lacks.
    virtual int ResolveFontNameWithStyle(const wchar_t* name, int32_t& style,
                                         CUnicodeString& out) = 0;
    // True when a known name occurs inside the given name.
    virtual int FindFontInName(const CUnicodeString& name, CUnicodeString& out) = 0;
    // 0, 134 or 136.
    virtual uint32_t GetFontCharset(const wchar_t* name) = 0;
    // Registers the fonts of folder + "Resource/Font/" (the folder ends with
    // '/'); the fourteen standard faces too when withStandard is non-zero.
    virtual void AddResourceFonts(const wchar_t* folder, int withStandard) = 0;
    virtual int GetFontPath(const wchar_t* name, CUnicodeString& path,
                            const wchar_t** resolvedName) = 0;
    virtual int GetFontPathWithStyle(const wchar_t* name, int32_t& style, CUnicodeString& path,
                                     const wchar_t** resolvedName) = 0;
    // True; this manager adds no names to the list.
    virtual int GetFontAliases(const wchar_t* name, std::vector<CUnicodeString>& out) = 0;
    // False, changing nothing, for a null or empty name or path and for a
    // name of blanks alone.
    virtual int RegisterFont(const wchar_t* name, const wchar_t* path) = 0;
    virtual int RegisterFontInfo(const FontRegistration& registration) = 0;
    virtual int SetDefaultFont(const wchar_t* name, uint32_t charset) = 0;
    // Null for a charset without a default.
    virtual const wchar_t* GetDefaultFontName(uint32_t charset) = 0;
    virtual const wchar_t* GetDefaultFontPath(uint32_t charset) = 0;
};
