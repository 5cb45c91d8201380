// CPDFType3Font, the font object of a Type 3 font: a one-byte font whose
// glyphs are content streams, never registered with the font engine.
#pragma once

#include "pdf/text/PDF8BitFont.h"

class CPDFType3Font : public CPDF8BitFont {
public:
    CPDFType3Font(const Context& context, const std::string& resourceName,
                  CSLFontProgramCache* programCache, int32_t loadFlags,
                  const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                  const CDPKObjectHandle& fontDictionary)
        : CPDF8BitFont(context, resourceName, programCache, loadFlags, fontObject, baseFont,
                       serial, kSLFontType3, fontDictionary)
    {
    }
};
