// The block layout library's own font engine: IMPFontEngine over FreeType.
// It selects fonts by file only (the other selections answer 0), keeps every
// face it opened until Release, and measures from the unscaled font data:
// a value in font units times the pixel size over the units per em, then in
// the engine's unit. Vertical forms come from the face's GSUB table (script
// "kana", language "JAN", feature "vert"), read once per face on the first
// vertical query.
#pragma once

#include "reflow/BlockLayout.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

class CMPGSUBTable;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class CMPFontEngine final : public IMPFontEngine {
public:
    // unit: a kVeskUnit... code; resolution in dots per inch, 72 when not
    // positive.
    CMPFontEngine(int32_t unit, int32_t resolution);
    ~CMPFontEngine() override;

    CMPFontEngine(const CMPFontEngine&) = delete;
    CMPFontEngine& operator=(const CMPFontEngine&) = delete;

    // Creates the FreeType library when there is none, so that calling it
    // again keeps the library and the faces opened under it. 1, or 0 when
    // FreeType cannot start.
    int32_t Init() override;
    // Closes every face, frees their substitution tables and the library.
    void Release() override;

    int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size) override;
    // Opens the file (its path in the locale's character set) as face 0 on
    // first use; the face becomes current and the size is set. 0 for a null
    // path, a file that cannot be opened (the previous face stays current)
    // or a size that cannot be set.
    int32_t SelectFontFile(const wchar_t* path, double size) override;
    int32_t SelectFontObject(void* font, double size) override;
    int32_t SelectFontName(const wchar_t* name) override;
    int32_t SetFontObject(void* font) override;
    int32_t SetScriptHint(int32_t hint) override;
    // The size in the engine's unit becomes the pixel size (an unknown unit
    // keeps the previous one); the face gets it truncated to whole pixels.
    int32_t SetSize(double size) override;
    int32_t Query9(int32_t value) override;
    int32_t Query10(int32_t value) override;
    double GetCharAscent(wchar_t ch) override;
    double GetCharDescent(wchar_t ch) override;
    double GetAscent() override;
    double GetDescent() override;
    double GetLineHeight() override;
    double GetMaxAdvance() override;
    double GetCharAdvance(wchar_t ch) override;
    bool HasKerning() override;
    int32_t GetKerning(wchar_t left, wchar_t right, double* x, double* y) override;
    bool HasVerticalMetrics() override;
    int32_t GetCharMetrics(wchar_t ch, GlyphMetrics* metrics) override;
    int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) override;
    uint32_t GetVerticalGlyph(wchar_t ch, uint8_t* substituted) override;
    int32_t GetCharBBox(__MP_BOX* box, wchar_t ch) override;
    int64_t GetFontHandle() override;

    // The current size in pixels, and the number of faces kept open.
    double GetPixelSize() const { return m_pixelSize; }
    size_t GetOpenFaceCount() const { return m_faces.size(); }

private:
    struct Face {
        FT_Face face = nullptr;
        std::unique_ptr<CMPGSUBTable> verticalForms;  // read on the first vertical query
    };

    // Loads the character's glyph unscaled; false when the face lacks it or
    // it cannot be loaded.
    bool LoadCharGlyph(wchar_t ch);
    // A value in font units as a length in the engine's unit.
    double FromFontUnits(double value) const;
    void CloseFaces();

    int32_t m_unit;
    int32_t m_resolution;
    FT_Library m_library = nullptr;
    std::map<std::wstring, Face> m_faces;
    Face* m_current = nullptr;
    std::wstring m_path;
    double m_pixelSize = 0;
};
