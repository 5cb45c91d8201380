// The glyph-name and standard-font width data the PDF fonts look names up
// in: the single-value and multi-value entries of the Adobe Glyph List, the
// ZapfDingbats glyph names, and the glyph widths of the 14 standard fonts.
// The data is generated at build time from the installed glyph lists and
// the metric-compatible AFM files (resources/pdftext/make_pdftext.py).
#pragma once

#include <cstddef>
#include <cstdint>

struct PDFGlyphNameValue {
    const char* name;
    uint32_t value;
};

// A glyph name whose value is a sequence of two to four Unicode values.
struct PDFGlyphNameSequence {
    const char* name;
    uint32_t count;
    uint32_t values[4];
};

struct PDFGlyphWidth {
    const char* name;
    uint16_t width;  // thousandths of the text size
};

struct PDFStandardFontWidths {
    const char* fontName;
    const PDFGlyphWidth* widths;
    size_t count;
};

inline constexpr size_t kStandardFontCount = 14;

extern const PDFGlyphNameValue kAGLSingleValues[];
extern const size_t kAGLSingleValueCount;
extern const PDFGlyphNameSequence kAGLSequences[];
extern const size_t kAGLSequenceCount;
extern const PDFGlyphNameValue kZapfDingbatsValues[];
extern const size_t kZapfDingbatsValueCount;
// In the order Courier, Courier-Bold, Courier-BoldOblique, Courier-Oblique,
// Helvetica, Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique,
// Symbol, Times-Bold, Times-BoldItalic, Times-Italic, Times-Roman,
// ZapfDingbats.
extern const PDFStandardFontWidths kStandardFontWidths[kStandardFontCount];

// The glyph names of the standard one-byte encodings, null where a code
// names no glyph, in the order of the PDFEncoding values.
enum PDFEncoding : int32_t {
    kPDFEncodingStandard = 0,
    kPDFEncodingMacRoman = 1,
    kPDFEncodingMacExpert = 2,
    kPDFEncodingWinAnsi = 3,
    kPDFEncodingSymbol = 4,
    kPDFEncodingZapfDingbats = 5,
    kPDFEncodingCount = 6,
};
extern const char* const kPDFEncodingGlyphNames[kPDFEncodingCount][256];
