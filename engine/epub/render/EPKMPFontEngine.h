// CEPKMPFontEngine, the book's font engine: the layout library's font
// metrics interface over FreeType, and the glyph rasters the pages draw.
// Families are found through the kit's font manager (or opened from a web
// font's bytes), each weight and slant in its own face: a family's real bold
// or italic face where the font manager or the installed fonts have one,
// emboldened or slanted only where none exists. Metrics are read unscaled
// and scaled by size / units per em, advances are cached per (font, size) in
// five width tables, and a character the font lacks is measured and drawn
// from the first installed font that has it, the current font staying
// selected. One engine belongs to one book; it takes no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "epub/render/EKGlyphBitmap.h"
#include "reflow/BlockLayout.h"

struct EKFontRecord;
typedef struct FT_FaceRec_* FT_Face;

// Result codes of the engine's operations.
enum : int32_t {
    kFontEngineNoFont = 4,
    kFontEngineUnknownMeasure = 5,
    kFontEngineConvertFailed = 7706,
    kFontEngineNoFreeType = 9990453,
    kFontEngineAscentUnread = 9990592,
    kFontEngineDescentUnread = 9990598,
    kFontEngineAdvanceUnread = 9990605,
    kFontEngineKerningGlyphMissing = 9990623,
    kFontEngineKerningFailed = 9990628,
    kFontEngineMetricsUnread = 9990652,
    kFontEngineGlyphUnloaded = 9990815,
};

// Fonts selected by name take their ids from this range, which no book's
// identifier generator reaches, so width tables keyed by id never mix a
// named family with a book's font record.
inline constexpr int64_t kNamedFontIdTag = int64_t(1) << 62;

class CEPKMPFontEngine : public IMPFontEngine {
public:
    // The part of a selection cached per face: per family, weight and
    // slant, or per book font record.
    struct EKFontDescription {
        int64_t fontId = 0;
        std::wstring familyName;
        int32_t weight = 400;  // 700: the face is not bold and is emboldened
        bool slanted = false;  // the face is upright and is slanted
    };
    // Advance widths of one font at one size.
    struct EKWidthTable {
        int64_t fontId = 0;
        double size = 0;
        std::map<int32_t, double> widths;
        uint32_t stamp = 0;  // the use counter when last selected
        uint32_t hits = 0;   // widths answered while current
    };
    static constexpr int kWidthTableCount = 5;

    CEPKMPFontEngine();
    ~CEPKMPFontEngine() override;

    CEPKMPFontEngine(const CEPKMPFontEngine&) = delete;
    CEPKMPFontEngine& operator=(const CEPKMPFontEngine&) = delete;

    // Creates the FreeType state: 0, or kFontEngineNoFreeType. Again: 0.
    int32_t Init() override;
    // Closes every face and the FreeType state.
    void Release() override;

    // style 2 italic, weight 2 bold. 1 selected, 0 not.
    int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size) override;
    // Font files are not selected directly: 0.
    int32_t SelectFontFile(const wchar_t* path, double size) override;
    // font is an EKFontRecord; its own style and weight count.
    int32_t SelectFontObject(void* font, double size) override;
    int32_t SelectFontName(const wchar_t* name) override;
    int32_t SetFontObject(void* font) override;
    int32_t SetScriptHint(int32_t hint) override;
    // Sizes below 1 become 1, fractions are dropped; 0 for size <= 0 or no font.
    int32_t SetSize(double size) override;
    int32_t Query9(int32_t value) override;
    int32_t Query10(int32_t value) override;
    double GetCharAscent(wchar_t ch) override;
    double GetCharDescent(wchar_t ch) override;
    double GetAscent() override { return m_ascender; }
    double GetDescent() override { return m_descender; }
    double GetLineHeight() override { return m_lineHeight; }
    double GetMaxAdvance() override { return m_maxAdvance; }
    double GetCharAdvance(wchar_t ch) override;
    bool HasKerning() override;
    int32_t GetKerning(wchar_t left, wchar_t right, double* x, double* y) override;
    bool HasVerticalMetrics() override;
    int32_t GetCharMetrics(wchar_t ch, GlyphMetrics* metrics) override;
    int32_t GetGlyphMetrics(uint32_t glyph, GlyphMetrics* metrics) override;
    // No vertical substitution: glyph 0, the flag untouched.
    uint32_t GetVerticalGlyph(wchar_t ch, uint8_t* substituted) override;
    int32_t GetCharBBox(__MP_BOX* box, wchar_t ch) override;
    int64_t GetFontHandle() override { return m_description.fontId; }

    // Selects a book's font record (a web font from its bytes, or a family
    // by name); sets no size. 1 or 0.
    virtual int32_t SelectFontRecord(const EKFontRecord* record);

    // The resolution in dots per inch at which sizes become pixels.
    void SetResolution(uint32_t dotsPerInch) { m_resolution = int32_t(dotsPerInch); }
    uint32_t GetResolution() const { return uint32_t(m_resolution); }
    bool IsInitialized() const { return m_state != nullptr; }
    // The font manager's default family for a charset, or null.
    static const wchar_t* GetDefaultFontName(int32_t charset);

    // Renders the character's glyph at the current size: 0, or a code.
    // subpixel: 0 coverage, 1-2 horizontal, 3-4 vertical subpixel bitmaps.
    // left and top: the bitmap's offset from the origin (y upwards).
    int32_t RenderGlyph(int32_t ch, int32_t antialias, int32_t reserved, int32_t subpixel,
                        EKGlyphBitmap* out, int32_t* left, int32_t* top);
    // Frees the record's glyphs and clears them.
    static void ReleaseGlyphBitmap(EKGlyphBitmap* bitmap);

    // State for the layout's and the tests' eyes.
    bool IsFontSelected() const { return m_fontSelected; }
    double GetSize() const { return m_size; }
    // The face's pixel size (0 without a font).
    uint32_t GetPixelSize() const;
    const std::wstring& GetFamilyKey() const { return m_familyKey; }
    // The file and face index the current face was opened from ("" for a
    // book's font bytes).
    const std::wstring& GetFacePath() const { return m_facePath; }
    const EKFontDescription& GetDescription() const { return m_description; }
    const EKWidthTable& GetWidthTable(int index) const { return m_widthTables[index]; }
    int GetCurrentWidthTable() const { return m_currentTable; }
    // How often a pixel size was handed to FreeType.
    uint32_t GetPixelSizeRequests() const { return m_pixelSizeRequests; }

private:
    struct FreeTypeState;

    // A face and one of its glyphs.
    struct GlyphRef {
        FT_Face face = nullptr;
        uint32_t index = 0;
    };
    // Opens the family's face for the weight and slant through the font
    // manager, or the family's installed face of that style; null on
    // failure. path receives the file the face came from.
    FT_Face OpenFamilyFace(const wchar_t* name, bool bold, bool italic, std::wstring* path) const;
    FT_Face OpenFile(const std::wstring& path, int32_t index) const;
    FT_Face CurrentFace() const;
    // Makes the cached face current; false when it is not cached.
    bool RestoreCached(const std::wstring& key, const std::wstring& family, int32_t style, int32_t weight);
    // Keeps face and description under the key and makes them current; the
    // description learns what the face lacks of the weight and slant asked
    // for.
    void StoreSelection(const std::wstring& key, const std::wstring& family, FT_Face face, const std::wstring& path,
                        int32_t style, int32_t weight);
    // The current face's glyph of ch, or the glyph of the first installed
    // face that has it (ch from 32 on); the current face's glyph 0 when no
    // face has it.
    GlyphRef FindGlyph(int32_t ch);
    FT_Face FallbackFace(int32_t ch);
    int32_t GlyphMetricsOf(FT_Face face, uint32_t glyph, GlyphMetrics* metrics) const;
    double FromFontUnits(FT_Face face, double value) const;
    // Gives the current face the current size and selects its width table.
    int32_t ApplySize();
    void UpdateFontMetrics();
    void SelectWidthTable(int64_t id, double size);
    // kind 0 ascent, 1 descent, 3 advance; 0 or a code.
    int32_t MeasureChar(int32_t ch, int kind, double* value);
    double FromFontUnits(double value) const;

    std::unique_ptr<FreeTypeState> m_state;
    bool m_lcdFilter = false;
    std::wstring m_familyKey;
    std::wstring m_faceKey;  // the face cache's key of the current selection
    FT_Face m_currentFace = nullptr;  // m_faces[m_faceKey], current while m_fontSelected
    std::wstring m_facePath;
    int32_t m_style = 1;
    int32_t m_weight = 1;
    EKFontDescription m_description;
    double m_size = 0;
    bool m_fontSelected = false;
    std::map<std::wstring, EKFontDescription> m_descriptions;
    std::map<std::wstring, FT_Face> m_faces;
    std::map<std::wstring, std::wstring> m_facePaths;
    // Faces of installed fonts that stand in for missing characters, by
    // file and index; and the stand-in of each (face key, character), null
    // when no installed font has it.
    std::map<std::wstring, FT_Face> m_fallbackFaces;
    std::map<std::pair<std::wstring, int32_t>, FT_Face> m_fallbackOf;
    int m_currentTable = 0;
    EKWidthTable m_widthTables[kWidthTableCount];
    uint32_t m_useCounter = 0;
    int32_t m_resolution = 96;
    int64_t m_lastChar = 0;
    double m_ascender = 0;
    double m_descender = 0;
    double m_lineHeight = 0;
    double m_maxAdvance = 0;
    uint32_t m_pixelSizeRequests = 0;

    static std::atomic<int64_t> s_namedFontCounter;
};
