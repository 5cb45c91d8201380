// CFontEngine, the FreeType font engine of the PDF kit: face records for
// font files and embedded font programs under numeric font ids, a default
// font per charset, glyph lookup (with vertical forms from the font's GSUB
// table), and glyphs as DIBs, 8-bit bitmaps, outlines and boxes.
//
// FreeType types are only forward-declared here; FontEngine.cpp and
// FontEngineGlyphs.cpp hold everything that touches FreeType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/DKTypes.h"
#include "foundation/EosSync.h"

class IFontManager;
class IDKOutputPath;
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_SizeRec_;
struct FT_Bitmap_;
struct FTC_ManagerRec_;
struct FTC_ImageCacheRec_;
struct FTC_SBitCacheRec_;
struct FTC_CMapCacheRec_;

// Font ids reserved for the default font of each charset.
enum : int32_t {
    kFontIdDefaultOther = -10000,
    kFontIdDefaultGB = -10001,
    kFontIdDefaultBig5 = -10002,
    kFontIdDefaultKorean = -10003,
    kFontIdDefaultJapanese = -10004,
};

// Kinds of face record: a font file, or a program in memory of one of four
// program types (kind = kFontRecordMemory + type).
enum : int32_t {
    kFontRecordFile = 1,
    kFontRecordMemory = 2,
};

class CFontEngine {
public:
    // One face that the cache manager can open; its address is the face id.
    struct FaceRecord {
        int32_t kind = 0;
        std::wstring path;  // kind 1
        std::wstring name;  // memory programs
        std::shared_ptr<const std::vector<uint8_t>> data;  // memory programs, shared by their faces
        int32_t faceIndex = 0;
        int32_t glyphCount = 0;
        bool collection = false;
        std::wstring faceName;  // family and style, lowered without blanks (kind 1)
        std::string key;        // up to 32 bytes, compared ignoring case
        uint32_t encoding = 0;  // a FreeType encoding tag (kind 3)
        int32_t fontId = 0;
        bool bytecode = false;  // the face has 'fpgm' or 'prep' programs
        // A glyph failed to load hinted (instructions that call what a
        // subset left out, say): the face's glyphs load unhinted from then on.
        bool hintingFails = false;
        std::map<uint32_t, uint32_t> verticalMap;  // kind 1: glyph to its vertical form
        int32_t shareCount = 0;
        // Kind 1: glyph indices found for a code and a Unicode value (without
        // a glyph name), one table for unicode-first lookups and one for the
        // others, so that a page's repeated characters search the charmaps
        // once.
        std::unordered_map<uint64_t, uint32_t> indexCache[2];
    };

    // The most indices a face record keeps.
    static constexpr size_t kIndexCacheLimit = 65536;

    // What a glyph operation draws with.
    struct FontRequest {
        std::wstring name;
        bool embedded = false;
        int32_t fontId = 0;
        int32_t extra = 0;
        bool vertical = false;
        int32_t style = 0;  // 0 plain, 1 bold, 2 italic, 3 bold italic
        __DK_MATRIX matrix{1, 0, 0, 1, 0, 0};
        double hScale = 1;
        double vScale = 1;
    };

    // Which glyph, and where.
    struct GlyphRequest {
        uint32_t code = 0;
        uint32_t unicode = 0;
        bool unicodeFirst = false;
        uint32_t fallbackIndex = 0;
        // The caller chose the glyph in the program's own tables:
        // fallbackIndex is drawn as it is, 0 the program's missing glyph,
        // and no other face stands in for it.
        bool indexChosen = false;
        const char* glyphName = nullptr;
        double x = 0;
        double y = 0;
    };

    // An 8-bit glyph image, its rows pitch bytes apart: in the record's own
    // copy (pixels), or in a mask the engine keeps, shared (kept) so that
    // the engine may drop its own share at any time without copying the
    // bytes for each drawing.
    struct GlyphBitmap {
        int32_t width = 0;
        int32_t rows = 0;
        int32_t pitch = 0;
        std::vector<uint8_t> pixels;
        std::shared_ptr<const std::vector<uint8_t>> kept;
        const std::vector<uint8_t>& Bytes() const { return kept ? *kept : pixels; }
    };

    // The codes of a one-byte font whose embedded TrueType program draws
    // them: each code's glyph name through the font's encoding (null for
    // none), the one Unicode value the standard glyph list gives that name
    // (0 for none), and whether the font is flagged symbolic (its codes
    // are the program's own, looked up in its symbol and Mac charmaps
    // before any name).
    struct SimpleFontCodes {
        const char* names[256] = {};
        uint32_t unicodes[256] = {};
        bool symbolic = false;
    };

    enum : int32_t { kSegmentMove = 0, kSegmentLine = 1, kSegmentCurve = 2 };
    // One outline segment: a move or line uses (x1, y1); a curve holds two
    // control points and its end point.
    struct OutlineSegment {
        double x1, y1, x2, y2, x3, y3;
        int32_t kind;
    };

    static constexpr size_t kDIBHeaderBlockSize = 1064;

    CFontEngine();
    virtual ~CFontEngine();
    CFontEngine(const CFontEngine&) = delete;
    CFontEngine& operator=(const CFontEngine&) = delete;

    void SetFontManager(IFontManager* manager) { m_fontManager = manager; }
    IFontManager* GetFontManager() const { return m_fontManager; }

    // Starts FreeType and its caches; true on success.
    bool Init();
    // Releases every record, the caches and FreeType.
    void Uninit();

    bool LoadFontByName(std::wstring& name, int32_t& style, uint32_t charset, int32_t fontId,
                        bool lock);
    bool LoadFontFromMemory(const std::wstring& name, const uint8_t* data, size_t size,
                            int32_t programType, const std::string& key, int32_t fontId,
                            uint32_t encodingTag);
    // The number of faces of the file, or -1.
    int32_t LoadFontFile(const std::wstring& name, const std::wstring& path, int32_t fontId);
    bool SetDefaultFont(const wchar_t* name, uint32_t charset);
    bool SelectFont(const wchar_t* name, bool byName, int32_t fontId);
    bool SelectCharsetDefault(uint32_t charset);
    uint32_t GetFontCharset(const wchar_t* name) const;
    // The glyph of each of the 256 codes in the TrueType program registered
    // under fontId, found through the program's charmaps and glyph names
    // as a one-byte font's codes reach them. A symbolic font's code in the
    // (3,0) charmap (at 0xF000, 0xF100, 0xF200 or as it is), then in the
    // (1,0) charmap; then the code's glyph name through its Unicode value
    // in the Unicode charmap and its Mac Roman code in the (1,0) charmap; a
    // font not flagged symbolic takes these names first, then its code in
    // the (3,0) charmap. Then the program's own glyph names, the code in the
    // (1,0) charmap and last in the Unicode charmap. 0 where none of them
    // gives a glyph; false (all 0) when the id names no TrueType program.
    bool MapSimpleFontCodes(int32_t fontId, const SimpleFontCodes& codes, uint16_t indices[256]);
    // The glyph of each CID of the CID-keyed CFF outlines of an OpenType
    // program registered under fontId, from the outlines' charset (CIDs
    // that name no glyph map to 0); false for any other program, whose
    // glyphs the CIDs reach without a map.
    bool MapCIDGlyphs(int32_t fontId, std::vector<uint16_t>* cidToGlyph);
    // Glyph index in the current face, 0 when none.
    uint32_t GetGlyphIndex(uint32_t code, uint32_t unicode, uint32_t fallbackIndex,
                           const char* glyphName, bool unicodeFirst, bool vertical);

    // A DIB of the glyph: a kDIBHeaderBlockSize header block (header and
    // palette) and a bits block, both from malloc, given back through
    // FreeGlyphDIB. x and y receive the image's top left corner.
    bool RenderGlyphDIB(const FontRequest& font, const GlyphRequest& glyph, bool antiAlias,
                        uint8_t** header, uint8_t** bits, double* x, double* y, bool convertTo8Bit);
    bool RenderGlyphDIBAtOrigin(const FontRequest& font, const GlyphRequest& glyph,
                                uint8_t** header, uint8_t** bits, double* x, double* y,
                                bool convertTo8Bit);
    static void FreeGlyphDIB(uint8_t** header, uint8_t** bits);
    bool RenderGlyphBitmap(const FontRequest& font, const GlyphRequest& glyph, bool antiAlias,
                           GlyphBitmap* bitmap, double* x, double* y, bool convertTo8Bit);
    static void FreeGlyphBitmap(GlyphBitmap* bitmap);
    bool AddGlyphOutlineToPath(const FontRequest& font, const GlyphRequest& glyph,
                               IDKOutputPath* path, const __DK_MATRIX& transform);
    // The 8-bit coverage of the outline AddGlyphOutlineToPath gives for the
    // same requests, filled (nonzero winding) as that path would be on a
    // device whose y axis points down: for turned, skewed and mirrored text,
    // whose glyphs the upright bitmaps cannot give. The transform's 2x2 part
    // is taken in steps of 1/64 of a device pixel an em and its origin
    // (e, f) to the nearest kTurnedPhases-th of a pixel; the mask is kept
    // under these, the glyph and its face, so that a glyph drawn again
    // through the same matrix reuses it. left and top receive the device
    // pixel of the bitmap's top left corner; an empty bitmap (a blank
    // glyph) draws nothing. False when the glyph has no outline to fill.
    bool RenderTransformedGlyph(const FontRequest& font, const GlyphRequest& glyph, const __DK_MATRIX& transform,
                                GlyphBitmap* bitmap, int32_t* left, int32_t* top);
    // Steps of a pixel a turned glyph's origin is placed in, on each axis.
    static constexpr int32_t kTurnedPhases = 4;
    // The most device pixels an em a turned mask is made for: larger
    // glyphs are filled from their outlines.
    static constexpr int32_t kTurnedMaskEm = 1024;
    // The turned masks kept (for inspection).
    size_t TurnedMaskCount() const;
    // The upright glyphs of 48 pixels or more kept as coverage (for
    // inspection): smaller ones are kept by the glyph cache.
    size_t LargeMaskCount() const;
    bool GetGlyphOutline(const FontRequest& font, const GlyphRequest& glyph,
                         std::vector<OutlineSegment>* segments);
    bool GetGlyphBBox(const FontRequest& font, const GlyphRequest& glyph, __DK_BOX* box);

    // The record under a font id, null when none (for inspection).
    const FaceRecord* FindRecord(int32_t fontId) const;

    static int32_t CharsetDefaultId(uint32_t charset);

private:
    struct GlyphImage;
    enum class GlyphOp { kBitmap, kPathOutline, kSegments, kBox };

    std::vector<FaceRecord*> OpenFaces(const uint8_t* data, size_t size, const std::string& path);
    void RegisterFaces(std::vector<FaceRecord*>& records, const std::wstring& name, int32_t fontId);
    void ReleaseRecord(FaceRecord* record);
    void PointIdTo(int32_t fontId, FaceRecord* record);
    bool LoadFontByNameLocked(std::wstring& name, int32_t& style, uint32_t charset, int32_t fontId);
    bool LoadCharsetDefault(uint32_t charset);
    void SelectRecord(FaceRecord* record);
    bool IsFailedName(const std::wstring& name) const;
    uint32_t LookupByKind(uint32_t code, uint32_t unicode, uint32_t fallbackIndex,
                          const char* glyphName, bool unicodeFirst);
    uint32_t VerticalForm(FaceRecord* record, uint32_t glyph);
    // The Mac Roman code of a glyph name, or `code` for an unknown name.
    uint32_t MacGlyphCode(const char* glyphName, uint32_t code);

    bool PrepareGlyph(const FontRequest& font, const GlyphRequest& glyph, GlyphOp op,
                      bool antiAlias, uint32_t* index);
    bool LookupFaceAndSize(const FontRequest& font, GlyphOp op, bool antiAlias);
    bool RenderImage(const FontRequest& font, uint32_t index, bool convertTo8Bit, GlyphImage* image);
    bool RenderImageWithLoadFlags(const FontRequest& font, uint32_t index, bool convertTo8Bit, GlyphImage* image);
    // Whether a failed load with the current flags is tried again without
    // hinting: the flags then drop the hinting for this face.
    bool DropFailedHinting(FaceRecord* record);
    bool WalkOutline(const FontRequest& font, const GlyphRequest& glyph, uint32_t index,
                     bool forPath, IDKOutputPath* path, const __DK_MATRIX* transform,
                     std::vector<OutlineSegment>* segments);
    bool WalkOutlineWithLoadFlags(const FontRequest& font, uint32_t index, bool forPath, IDKOutputPath* path,
                                  const __DK_MATRIX* transform, std::vector<OutlineSegment>* segments);
    // Sets the load flags the outline operations use for the glyph.
    void ChooseOutlineLoadFlags(const GlyphRequest& glyph);
    // Calls use with the glyph's outline as the outline operations take it
    // under the current load flags (a glyph without one calls nothing);
    // false when the glyph cannot be loaded.
    template <typename Use>
    bool WithOutline(const FontRequest& font, uint32_t index, bool forPath, Use&& use);

    // A turned glyph's mask, by its face, glyph, load flags, synthetic
    // style, outline size (pixels an em, as wide as high), the matrix in
    // 1/64 pixel an em and the origin's phase on each axis.
    struct TurnedKey {
        const FaceRecord* face;
        uint32_t index;
        int32_t loadFlags;
        int32_t style;
        uint32_t outlineSize;
        int32_t matrix[4];
        int32_t phase[2];
        bool operator==(const TurnedKey& other) const;
    };
    struct TurnedKeyHash {
        size_t operator()(const TurnedKey& key) const;
    };
    struct TurnedMask {
        int32_t left = 0;  // from the origin's whole pixel
        int32_t top = 0;
        GlyphBitmap bitmap;
    };
    // Makes the mask under key; filled tells whether it was (false for a
    // glyph without an outline, or one too large to keep). False when the
    // glyph cannot be loaded.
    bool RenderTurnedMask(const FontRequest& font, uint32_t index, const TurnedKey& key, TurnedMask* mask,
                          bool* filled);
    // The most pixels a turned mask holds.
    static constexpr int64_t kTurnedMaskPixels = int64_t(4) * kTurnedMaskEm * kTurnedMaskEm;

    // Masks kept by key, up to 8 MiB of them (a mask counted with its
    // record); past it every one is dropped and each made again as it is
    // drawn. A mask larger than the whole budget is not kept.
    template <class Key, class Mask, class Hash>
    struct KeptMasks {
        static constexpr size_t kBytesLimit = size_t(8) << 20;
        std::unordered_map<Key, Mask, Hash> masks;
        size_t bytes = 0;

        const Mask* find(const Key& key) const {
            auto found = masks.find(key);
            return found == masks.end() ? nullptr : &found->second;
        }
        // The mask as kept, or null when it is too large to keep.
        const Mask* keep(const Key& key, Mask mask) {
            const size_t size = mask.bitmap.Bytes().size() + sizeof(Mask);
            if (size > kBytesLimit) return nullptr;
            if (bytes + size > kBytesLimit) clear();
            bytes += size;
            return &masks.emplace(key, std::move(mask)).first->second;
        }
        void clear() {
            masks.clear();
            bytes = 0;
        }
    };

    // An upright glyph too large for the glyph cache's bitmaps, kept as the
    // coverage it rendered to: by its face, glyph, load flags, pixel size
    // and whether one-bit rows were widened to bytes.
    struct LargeKey {
        const FaceRecord* face;
        uint32_t index;
        int32_t loadFlags;
        uint16_t width;
        uint16_t height;
        bool convertTo8Bit;
        bool operator==(const LargeKey& other) const;
    };
    struct LargeKeyHash {
        size_t operator()(const LargeKey& key) const;
    };
    struct LargeMask {
        int32_t left = 0;
        int32_t top = 0;
        int32_t grays = 0;
        GlyphBitmap bitmap;
    };
    // The large glyph under the current image type from the kept masks,
    // rendered (in renderMode, an FT_Render_Mode) and kept when it is not
    // there; false when it cannot be rendered.
    bool RenderLargeImage(uint32_t index, bool convertTo8Bit, int32_t renderMode, GlyphImage* image);
    // Drops the kept masks, turned and large (their faces may go).
    void DropKeptMasks();
    // Converts the rendered view to the image's kinds (bytes of coverage, or
    // one bit a pixel when kept so); false for a kind it cannot take.
    bool TakeView(FT_Bitmap_& view, bool convertTo8Bit, GlyphImage* image);

    FT_LibraryRec_* m_library = nullptr;
    FTC_ManagerRec_* m_cacheManager = nullptr;
    FTC_ImageCacheRec_* m_imageCache = nullptr;
    FTC_SBitCacheRec_* m_sbitCache = nullptr;
    FTC_CMapCacheRec_* m_cmapCache = nullptr;
    // Current image type.
    FaceRecord* m_imageFace = nullptr;
    uint16_t m_pixelWidth = 0;
    uint16_t m_pixelHeight = 0;
    int32_t m_loadFlags = 0;
    FT_Bitmap_* m_scratch = nullptr;
    FT_FaceRec_* m_currentFace = nullptr;
    FT_SizeRec_* m_currentSize = nullptr;
    FaceRecord* m_currentRecord = nullptr;
    bool m_reselect = false;
    bool m_euro = false;
    int32_t m_syntheticStyle = 0;
    std::map<int32_t, FaceRecord*> m_faces;
    std::map<std::wstring, uint32_t> m_nameCharsets;
    std::vector<std::wstring> m_failedNames;
    // The last selected request.
    bool m_hasRequest = false;
    std::wstring m_requestName;
    bool m_requestEmbedded = false;
    int32_t m_requestFontId = 0;
    int32_t m_requestExtra = 0;
    bool m_requestVertical = false;
    std::map<std::string, uint8_t> m_glyphNames;
    KeptMasks<TurnedKey, TurnedMask, TurnedKeyHash> m_turnedMasks;
    KeptMasks<LargeKey, LargeMask, LargeKeyHash> m_largeMasks;
    IFontManager* m_fontManager = nullptr;
    EosMutexHandle m_mutex = nullptr;
};
