// CPDFType0Font, the font object of a composite (Type 0) font: its kind,
// descriptor and character collection come from its descendant CID font,
// its codes from its encoding CMap, and its Unicode values from its
// ToUnicode map or the collection's CID-to-Unicode map.
#pragma once

#include "pdf/text/SLFont.h"

class CPDFCMap;

class CPDFType0Font : public CSLFont {
public:
    CPDFType0Font(const Context& context, const std::string& resourceName,
                  CSLFontProgramCache* programCache, int32_t loadFlags,
                  const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                  const CDPKObjectHandle& fontDictionary);
    ~CPDFType0Font() override;

    int32_t IsCIDFont() const override { return 1; }
    int32_t IsVertical() const override;
    // One code of the encoding CMap (two bytes when it has none); its CID's
    // Unicode values and a width of 1.
    int32_t DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code, int32_t* unicode,
                       int32_t capacity, int32_t* unicodeCount, double* width, double* w1y,
                       double* vx, double* vy, std::string* glyphName,
                       int32_t* glyphIndex) override;

    const std::string& GetCollection() const { return m_collection; }
    CPDFCMap* GetCMap() const { return m_cmap; }

private:
    std::string m_collection;
    CPDFCMap* m_cmap = nullptr;
    CPDFToUnicodeMap* m_unicodeMap = nullptr;  // from ToUnicode: by code
    CPDFToUnicodeMap* m_cidUnicodeMap = nullptr;  // from the collection: by CID
};
