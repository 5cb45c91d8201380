// The wrapper that every block processor puts around its font engine: it
// passes the engine's operations on and, with its vertical switch on, gives
// the metrics of vertical writing (characters advance down the column,
// upright ones by their vertical advance). It remembers the last answer of
// the upright test and whether the selected font is tall.
//
// It either owns the engine it was built around or wraps a caller's engine
// (AttachEngine), which it never frees.
#pragma once

#include "reflow/BlockLayout.h"

class CMPFontEngineDecorator final : public IMPFontEngine {
public:
    // Empty, for AttachEngine.
    CMPFontEngineDecorator();
    // Around an engine that the decorator owns and frees.
    explicit CMPFontEngineDecorator(IMPFontEngine* ownedEngine);
    ~CMPFontEngineDecorator() override;

    CMPFontEngineDecorator(const CMPFontEngineDecorator&) = delete;
    CMPFontEngineDecorator& operator=(const CMPFontEngineDecorator&) = delete;

    // Wraps a caller's engine instead of the current one (an owned engine is
    // freed first); the caller keeps it alive.
    void AttachEngine(IMPFontEngine* engine);
    IMPFontEngine* GetEngine() const { return m_engine; }
    bool OwnsEngine() const { return m_owned; }

    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsVertical() const { return m_vertical; }
    // The upright test of vertical text, answered from a one-entry cache.
    bool IsUpright(wchar_t ch);
    // Overwrites the cache entry: (ch, false) declares ch sideways, as for a
    // character whose font has no vertical form.
    void SetUprightCache(wchar_t ch, bool upright);
    // Whether the character takes the wide (East Asian) font.
    bool IsWideChar(wchar_t ch) const;
    // The engine's own ascent and descent, whatever the vertical switch says.
    double GetInnerAscent();
    double GetInnerDescent();
    // Set by a selection made with the vertical switch off when the font's
    // ascent minus descent exceeds 1.5 times the size.
    bool IsTallFont() const { return m_tallFont; }

    int32_t Init() override;
    // Releases the engine when the decorator owns it; a caller's engine is
    // left as it is.
    void Release() override;
    int32_t SelectFont(const wchar_t* name, int32_t style, int32_t weight, double size) override;
    int32_t SelectFontFile(const wchar_t* path, double size) override;
    int32_t SelectFontObject(void* font, double size) override;
    int32_t SelectFontName(const wchar_t* name) override;
    int32_t SetFontObject(void* font) override;
    int32_t SetScriptHint(int32_t hint) override;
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

private:
    // The result of a selection: 1 on success, after the tall-font check.
    int32_t Selected(int32_t result, double size);
    // The metrics of the character's vertical form.
    GlyphMetrics VerticalGlyphMetrics(wchar_t ch);
    void FreeOwnedEngine();

    IMPFontEngine* m_engine = nullptr;
    bool m_owned = false;
    bool m_vertical = false;
    wchar_t m_uprightChar = 0;
    bool m_uprightAnswer = false;
    bool m_tallFont = false;
};
