// CPDFType3Font, the font object of a Type 3 font: a one-byte font whose
// glyphs are content streams ("CharProcs") drawn through the font matrix,
// never registered with the font engine.
#pragma once

#include "pdf/text/PDF8BitFont.h"

class CPDFType3Font : public CPDF8BitFont {
public:
    CPDFType3Font(const Context& context, const std::string& resourceName,
                  CSLFontProgramCache* programCache, int32_t loadFlags,
                  const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                  const CDPKObjectHandle& fontDictionary);
    ~CPDFType3Font() override;

    // The glyph procedure stream of a code, or an empty handle.
    CDPKObjectHandle GetCharProc(int32_t code) const;
    // The font's "Resources" dictionary, or an empty handle.
    CDPKObjectHandle GetResources() const { return m_resources; }
    const double* GetFontMatrix() const { return m_fontMatrix; }

private:
    CDPKObjectHandle m_charProcs;
    CDPKObjectHandle m_resources;
};
