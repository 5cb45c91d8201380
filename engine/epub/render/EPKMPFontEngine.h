// CEPKMPFontEngine, the book's font engine: selects fonts by name or by the
// book's font records and measures and renders their glyphs for the layout
// and the pages. The book makes it when it opens (or when its layout settings
// are first set) and gives it the layout resolution; here it keeps its
// resolution and whether it was initialised, and its glyph work is still to
// come.
#pragma once

#include <cstdint>

class CEPKMPFontEngine {
public:
    CEPKMPFontEngine() = default;
    virtual ~CEPKMPFontEngine() = default;

    CEPKMPFontEngine(const CEPKMPFontEngine&) = delete;
    CEPKMPFontEngine& operator=(const CEPKMPFontEngine&) = delete;

    // Prepares the engine for use; 0.
    int Init();
    // The resolution in dots per inch at which sizes become pixels.
    void SetResolution(uint32_t dotsPerInch) { m_resolution = dotsPerInch; }
    uint32_t GetResolution() const { return m_resolution; }
    // Drops every selected font and cached glyph; Init makes it usable again.
    void Release();
    bool IsInitialized() const { return m_initialized; }

private:
    uint32_t m_resolution = 96;
    bool m_initialized = false;
};
