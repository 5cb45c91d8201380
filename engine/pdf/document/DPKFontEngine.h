// CDPKFontEngine, the font engine of one PDF document: the back end's
// FreeType engine bound to the kit's shared font manager and started when
// made, with a serial counter for the document's fonts. The fonts of the
// content layer register their programs with it.
#pragma once

#include <cstdint>

#include "render/FontEngine.h"

class IFontManager;

class CDPKFontEngine : public CFontEngine {
public:
    // The manager is the kit's (not owned); it may be null outside a
    // started kit, and fonts then load only from memory.
    explicit CDPKFontEngine(IFontManager* manager);
    ~CDPKFontEngine() override;
    CDPKFontEngine(const CDPKFontEngine&) = delete;
    CDPKFontEngine& operator=(const CDPKFontEngine&) = delete;

    // A new font serial for each font of the document.
    int32_t NextFontSerial() { return ++m_fontSerial; }

private:
    int32_t m_fontSerial = 0;
};
