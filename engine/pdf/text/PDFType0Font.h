// CPDFType0Font, the font object of a composite (Type 0) font: its kind,
// descriptor and character collection come from its descendant CID font,
// its CIDs from its encoding CMap, its widths and vertical metrics from the
// descendant's W, DW, W2 and DW2, its glyph indexes from CIDToGIDMap, and
// its Unicode values from its ToUnicode map, the collection's
// CID-to-Unicode map or the character set's code page.
#pragma once

#include <vector>

#include "pdf/text/SLFont.h"

class CPDFCMap;

class CPDFType0Font : public CSLFont {
public:
    struct WidthRange {
        uint32_t first;
        uint32_t last;
        double width;
    };
    struct VerticalRange {
        uint32_t first;
        uint32_t last;
        double w1y;
        double vx;
        double vy;
    };

    CPDFType0Font(const Context& context, const std::string& resourceName,
                  CSLFontProgramCache* programCache, int32_t loadFlags,
                  const CDPKObjectHandle& fontObject, const std::string& baseFont, int32_t serial,
                  const CDPKObjectHandle& fontDictionary);
    ~CPDFType0Font() override;

    int32_t IsCIDFont() const override { return 1; }
    int32_t IsVertical() const override;
    // One code of the encoding CMap (one or two bytes by the first byte
    // when it has none); answers the bytes it spans, at least one.
    int32_t DecodeChar(const uint8_t* bytes, int32_t length, uint32_t* code, int32_t* unicode,
                       int32_t capacity, int32_t* unicodeCount, double* width, double* w1y,
                       double* vx, double* vy, std::string* glyphName,
                       int32_t* glyphIndex) override;
    // dw, dw2W1y and dw2Vy, in that order.
    const double* GetCIDMetrics() const override { return m_defaults; }

    // Reads the encoding CMap (and for CIDFontType2 the CIDToGIDMap) of the
    // Type 0 dictionary and its descendant; false when Encoding is unusable.
    bool SetupCMap(const CDPKObjectHandle& fontDictionary, const CDPKObjectHandle& descendant);

    const std::string& GetCollection() const { return m_collection; }
    CPDFCMap* GetCMap() const { return m_cmap; }
    bool HasUnicodeMap() const { return m_toUnicode != nullptr; }
    const std::vector<WidthRange>& GetWidthRanges() const { return m_widthRanges; }
    const std::vector<VerticalRange>& GetVerticalRanges() const { return m_verticalRanges; }

    // The vertical presentation form of a GBK code (first byte in the low
    // eight bits), or the code itself.
    static uint32_t VerticalForm(uint32_t code);

private:
    void ReadWidths(const class COLDict* descendant);
    int32_t ConvertCode(uint32_t cid, uint32_t code, int32_t* unicode, int32_t capacity) const;

    std::string m_collection;
    CPDFCMap* m_cmap = nullptr;
    CPDFToUnicodeMap* m_toUnicode = nullptr;
    double m_defaults[3] = {1.0, -1.0, 0.88};  // dw, dw2W1y, dw2Vy
    std::vector<WidthRange> m_widthRanges;
    std::vector<VerticalRange> m_verticalRanges;
    std::vector<uint16_t> m_cidToGid;
    bool m_toUnicodeByCID = false;  // the collection's map rather than ToUnicode
    int32_t m_wmode = 0;
    bool m_knownCollection = true;
    bool m_embeddedCMap = false;  // Encoding is a CMap stream of the file
};
