// The font engine of one document: the fonts of the document's resources
// registered by unit ID, the FreeType faces and caches that load and measure
// them, the per-character fallback to the default fonts of charsets 0 and
// 134, glyph metrics, kerning, glyph bitmaps and glyph outlines, and the
// default font names per charset that every document shares.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

class CXPLEUCodeCovert;
class CXPLFont;
class IDKOutputPath;
struct XPL_FONTSPEC;
struct XPL_GLYPHBITMAP;
struct XPL_GLYPHMETRICS;
struct XPLLoadedFont;
struct XPLFontEngineState;

// Font IDs of the shared default fonts, and the first temporary ID handed to
// a font loaded by name.
enum : int64_t {
    kXPLDefaultFontAnsi = -10000,
    kXPLDefaultFontGB = -10001,
    kXPLDefaultFontBig5 = -10002,
    kXPLFirstTemporaryFontID = -9999,
};

// The longest default font name, terminator included.
constexpr uint32_t kXPLDefaultFontNameCapacity = 1024;

// Call-site codes of the engine.
enum XPLFontEngineCode : int {
    kXPLFontEngineNoLibrary = 20570178,
    kXPLFontEngineNoCacheManager = 20570182,
    kXPLFontEngineNoCMapCache = 20570185,
    kXPLFontEngineNoImageCache = 20570188,
    kXPLFontEngineNoSBitCache = 20570191,
    kXPLFontEngineNotStarted = 20570217,
    kXPLFontEngineFindNotFound = 20570384,
    kXPLFontEngineFindNoName = 20570388,
    kXPLFontEngineFindRegister = 20570409,
    kXPLFontEngineFileNoFont = 20570435,
    kXPLFontEngineFileNoPath = 20570438,
    kXPLCharAdvanceNoFont = 20571117,
    kXPLCharAdvanceNoGlyph = 20571120,
    kXPLGlyphAdvanceGlyphZero = 20571131,
    kXPLGlyphAdvanceNoFont = 20571134,
    kXPLAdvanceFreeType = 20571153,
    kXPLCharMetricsNoFont = 20571170,
    kXPLCharMetricsNoGlyph = 20571173,
    kXPLCharMetricsNoSize = 20571175,
    kXPLGlyphMetricsGlyphZero = 20571183,
    kXPLGlyphMetricsNoFont = 20571186,
    kXPLGlyphMetricsLoad = 20571188,
    kXPLCharMetricsLoad = 20571197,
    kXPLCharTopNoFont = 20571228,
    kXPLCharTopNoGlyph = 20571231,
    kXPLCharTopLoad = 20571233,
    kXPLCharBottomNoFont = 20571246,
    kXPLCharBottomNoGlyph = 20571249,
    kXPLCharBottomLoad = 20571251,
    kXPLFaceMetricsNoFont = 20571292,
    kXPLFaceMetricsNoAnsiDefault = 20571307,
    kXPLFaceMetricsNoGBDefault = 20571318,
    kXPLFaceMetricsNoMode = 20571335,
    kXPLCharWidthNoFont = 20571369,
    kXPLCharWidthNoGlyph = 20571372,
    kXPLCharWidthFreeType = 20571374,
    kXPLKerningNoFont = 20571397,
    kXPLKerningNoGlyph = 20571404,
    kXPLKerningFreeType = 20571409,
    kXPLCharBitmapNoFont = 20571444,
    kXPLCharBitmapNoGlyph = 20571447,
    kXPLCharBitmapLoad = 20571449,
    kXPLGlyphBitmapGlyphZero = 20571458,
    kXPLGlyphBitmapNoFont = 20571461,
    kXPLGlyphBitmapLoad = 20571463,
    kXPLCharOutlineNoFont = 20571780,
    kXPLCharOutlineNoGlyph = 20571783,
    kXPLCharOutlineLoad = 20571785,
    kXPLGlyphOutlineGlyphZero = 20571794,
    kXPLGlyphOutlineNoFont = 20571797,
    kXPLGlyphOutlineLoad = 20571799,
    kXPLOutlineNoSize = 20571867,
    kXPLOutlineLoadGlyph = 20571870,
    kXPLOutlineGetGlyph = 20571881,
    kXPLOutlineCache = 20571902,
    kXPLOutlineDecompose = 20571920,
};

class CXPLFontEngine : public CXPLObject {
public:
    // With its lock and its code converter, not started.
    CXPLFontEngine();
    ~CXPLFontEngine() override;

    int32_t GetObjectKind() const override { return 25; }

    // ---- Life cycle and registration ----------------------------------------
    // Starts FreeType and its caches, under the lock: 0 (also when started
    // already) or a code.
    int Init();
    // Frees every loaded font and the FreeType state, under the lock:
    // kXPLFontEngineNotStarted when not started.
    int Uninit();
    // Uninit without an answer, for the document context's closing.
    void Stop() { Uninit(); }
    bool IsStarted() const { return State != nullptr; }
    // The folder whose code tables the engine's code converter reads: the
    // converter takes it (with a "/" appended when missing).
    void SetCodeConvertOwner(const wchar_t* folder);
    const CUnicodeString& GetCodeConvertOwner() const { return CodeConvertFolder; }
    CXPLEUCodeCovert* GetCodeConverter() const { return CodeConverter.get(); }

    // The engine's lock, not re-entrant: registration and SetDefaultFont
    // take it themselves; every query and drawing call expects its caller
    // to hold it for writing.
    EosRWLockHandle GetLock() const { return Lock; }
    // Registers a document font under its unit ID, unless a font is
    // registered under that ID already (the first registration stays).
    void AddFont(CXPLFont* font);
    // Unregisters the font when it is the one registered under its ID, and
    // unloads what the engine loaded for that ID.
    void RemoveFont(CXPLFont* font);
    // The font registered under the ID; null when none.
    CXPLFont* GetFont(int64_t id);
    // The first registered font whose name equals the name exactly.
    CXPLFont* FindFontByName(const wchar_t* name);

    // ---- Default fonts --------------------------------------------------------
    // The default font name of a charset: charsets 0, 134 and 136 have
    // defaults shared by every document ("Arial", "SimSun" and "MingLiu"
    // until changed); any other charset is answered by the kit's font
    // manager. Null when there is none. A name handed out stays valid for
    // the life of the process.
    const wchar_t* GetDefaultFontName(uint32_t charset) const;
    // Makes the name the shared default of charset 0, 134 or 136 when the
    // kit's font manager knows a font of that name (and, on a started
    // engine, the font's file loads); other charsets, empty names, names of
    // 1,024 characters or more and unknown names change nothing.
    void SetDefaultFont(const wchar_t* name, uint32_t charset);

    // ---- Selection --------------------------------------------------------------
    // SelectFont, FindOrLoadFontByName and GetCharWidth are virtual so that
    // a test can count what the layout font engine asks of the engine.
    // Makes the described font current: 0, or 1 when neither the font nor a
    // default font can stand for it. The style flags of the description
    // become the style of the face found.
    virtual int SelectFont(XPL_FONTSPEC& desc);
    // Loads the font file that the font manager finds by name (and style,
    // which becomes the style still to simulate) under a temporary ID.
    virtual int FindOrLoadFontByName(const wchar_t* name, int32_t* style, int64_t* id);
    // The file of the described font and its face index.
    int GetFontFile(XPL_FONTSPEC& desc, CUnicodeString& path, int32_t* faceIndex);
    // The file the font manager finds for a font name (else for a name it
    // knows inside it) in the style asked for, which becomes the style the
    // file still lacks: 0, or 1 when none is found. Nothing is loaded.
    int GetFontFilePath(const wchar_t* name, CUnicodeString& path, int32_t* style = nullptr) const;
    // The font manager's name of the font found by the name, or the charset
    // 134 default's name: 0, or 1 without a font manager.
    int ResolveFontName(const wchar_t* name, CUnicodeString& out);
    // Metrics font mode: bit 0 the charset 0 default, bit 1 the charset 134
    // default answers the face-wide metrics of a missing font. A mode of 0
    // restores the initial 2; a non-zero mode without either bit leaves the
    // missing font's face-wide metrics unanswered.
    void SetMetricsFontMode(uint32_t mode) { MetricsFontMode = mode != 0 ? (mode & 3) : 2; }
    uint32_t GetMetricsFontMode() const { return MetricsFontMode; }

    // ---- Queries (the caller holds the lock; sizes are the font description's) ----------
    // A null matrix counts as the identity.
    int GetCharAdvance(const XPL_FONTSPEC& desc, uint32_t c, const __DK_MATRIX* matrix, bool vertical,
                       XPL_GLYPHMETRICS* metrics);
    int GetGlyphAdvance(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                        bool vertical, XPL_GLYPHMETRICS* metrics);
    int GetCharMetrics(const XPL_FONTSPEC& desc, uint32_t c, const __DK_MATRIX* matrix, bool vertical,
                       XPL_GLYPHMETRICS* metrics);
    int GetGlyphMetrics(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix,
                        bool vertical, XPL_GLYPHMETRICS* metrics);
    int GetCharTop(const XPL_FONTSPEC& desc, uint32_t c, double* out);
    int GetCharBottom(const XPL_FONTSPEC& desc, uint32_t c, double* out);
    virtual int GetCharWidth(const XPL_FONTSPEC& desc, uint32_t c, double* out);
    int GetAscent(const XPL_FONTSPEC& desc, double* out) { return GetFaceMetric(desc, 0, out); }
    int GetDescent(const XPL_FONTSPEC& desc, double* out) { return GetFaceMetric(desc, 1, out); }
    int GetLineHeight(const XPL_FONTSPEC& desc, double* out) { return GetFaceMetric(desc, 2, out); }
    int GetMaxAdvance(const XPL_FONTSPEC& desc, double* out) { return GetFaceMetric(desc, 3, out); }
    int HasKerning(const XPL_FONTSPEC& desc);
    int HasVerticalMetrics(const XPL_FONTSPEC& desc);
    int GetKerning(const XPL_FONTSPEC& desc, uint32_t c1, uint32_t c2, double* out);
    // The glyph of the character (vertical forms substituted in vertical
    // text) with the fallback; 0 when there is none.
    uint32_t GetGlyphIndexFor(const XPL_FONTSPEC& desc, uint32_t c, bool vertical, bool* substituted);
    // The glyph's control box in em units on the current face: 1 when
    // measured; 0 otherwise, the box then being (0, -0.3, 1, 0.95).
    int GetGlyphBox(__DK_BOX* box, uint32_t c, bool vertical);

    // ---- Glyph bitmaps and outlines ----------------------------------------------
    // A coverage bitmap of the glyph, which the caller gives back through
    // FreeGlyphBitmap; left and top place its top-left pixel from the origin.
    int RenderCharBitmap(const XPL_FONTSPEC& desc, uint32_t code, const __DK_MATRIX& matrix,
                         int antialias, bool vertical, int32_t textMode, XPL_GLYPHBITMAP* bitmap,
                         int32_t* left, int32_t* top);
    int RenderGlyphBitmap(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX& matrix,
                          int antialias, bool vertical, int32_t textMode, XPL_GLYPHBITMAP* bitmap,
                          int32_t* left, int32_t* top);
    // Releases what the engine keeps for a rendered bitmap.
    void FreeGlyphBitmap(XPL_GLYPHBITMAP* bitmap);
    // Whether upright glyphs without simulated style are taken from the
    // small-bitmap cache before the image cache (on at start). The bitmap
    // of a cache hit stays valid until the next query of the engine.
    void SetUseSmallBitmapCache(bool use);
    // Adds the glyph's outline, placed by the glyph matrix (its translation
    // the origin, y growing downwards), to the path; a null path only
    // checks that the glyph loads.
    int AddCharOutline(const XPL_FONTSPEC& desc, uint32_t code, IDKOutputPath* path,
                       const __DK_MATRIX& matrix, int antialias);
    int AddGlyphOutline(const XPL_FONTSPEC& desc, uint32_t glyph, IDKOutputPath* path,
                        const __DK_MATRIX& matrix, int antialias);

    // ---- Lower-level steps, public for the text unit and tests -----------------
    // Makes the ID's face current: true when a face is current afterwards.
    bool ActivateFont(int64_t id);
    int64_t GetCurrentFontID() const { return CurrentFontID; }
    // The glyph of c on the current face; 0 when none.
    uint32_t GetGlyphIndex(uint32_t c, bool vertical, bool* substituted);
    // The style bits simulated for the loaded font of the ID (requested XOR
    // found); 0 when it is not loaded.
    int32_t GetSimulatedStyle(int64_t id) const;
    bool IsMissing(int64_t id) const { return Missing.count(id) != 0; }

private:
    int GetFaceMetric(const XPL_FONTSPEC& desc, int type, double* out);
    // Activates the font and finds the character's glyph, falling back to
    // the default font of the character: 0, 1 no font, 2 no glyph.
    int ResolveChar(const XPL_FONTSPEC& desc, uint32_t c, bool vertical, uint32_t* glyph);
    int RegisterFontFile(int64_t id, const wchar_t* name, const wchar_t* family, const CUnicodeString& path);
    int LoadFontFromMemory(int64_t id, const wchar_t* name, const uint8_t* data, int64_t size,
                           const void* clusterEntry);
    void InstallRecord(int64_t id, std::unique_ptr<XPLLoadedFont> record);
    void UnloadFont(int64_t id);
    bool LoadDefaultFont(int64_t id);
    int AdvanceOnCurrent(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix, bool vertical,
                         XPL_GLYPHMETRICS* metrics);
    int MetricsOnCurrent(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX* matrix, bool vertical,
                         XPL_GLYPHMETRICS* metrics);
    int MeasureGlyph(uint32_t glyph, bool vertical, int32_t loadFlags, XPL_GLYPHMETRICS* metrics);
    int RenderBitmap(const XPL_FONTSPEC& desc, uint32_t glyph, const __DK_MATRIX& matrix, int antialias,
                     int32_t textMode, XPL_GLYPHBITMAP* bitmap, int32_t* left, int32_t* top,
                     int loadCode);
    int AddOutline(const XPL_FONTSPEC& desc, uint32_t glyph, IDKOutputPath* path,
                   const __DK_MATRIX& matrix, int antialias);
    XPLLoadedFont* CurrentRecord() const;

    CUnicodeString CodeConvertFolder;
    EosRWLockHandle Lock = nullptr;
    std::unique_ptr<CXPLEUCodeCovert> CodeConverter;
    std::unique_ptr<XPLFontEngineState> State;  // FreeType, present while started
    std::map<int64_t, std::unique_ptr<XPLLoadedFont>> Loaded;
    std::map<int64_t, CXPLFont*> Fonts;  // not owned
    std::set<int64_t> Missing;
    int64_t CurrentFontID = -1;
    int64_t NextTemporaryID = kXPLFirstTemporaryFontID;
    uint32_t CurrentChar = 0;
    uint32_t MetricsFontMode = 2;
};
