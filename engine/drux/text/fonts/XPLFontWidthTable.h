// The glyph width table of a font resource: the horizontal advance of each
// character code and, for vertical writing, each code's vertical advance and
// the offset of its vertical origin, all in thousandths of the font size.
//
// The "Widths" and "VMetrics" element texts are kept as read and parsed on
// first use (at once while a document is validated). Both use bracketed
// lists of two group forms:
//   "c [w0 w1 ...]"  codes c, c+1, ... get the listed values in turn;
//   "c1 c2 w"        every code from c1 to c2 gets the value.
// "VMetrics" groups carry triples (vertical advance, origin x, origin y) in
// place of single widths. A malformed text is no error: its table is dropped
// and the defaults apply. A code listed twice keeps its first value.
//
// Codes are Unicode code points: a group that reaches beyond 0x10FFFF makes
// the text malformed. The tables hold runs of codes, not single codes, so a
// range group costs the same however many codes it names.
//
// Used by one thread at a time, through its font.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/text/fonts/XPLCodeRanges.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <memory>

class IEosXMLSAXWriter;

// Result codes of the width table's call sites.
enum : int {
    kXPLWidthTableBadSize = 1053,  // a default width or vertical advance not above 0
    kXPLWidthTableWriteDefaultWidth = 20580337,
    kXPLWidthTableWriteDefaultVMetrics = 20580345,
    kXPLWidthTableWriteWidths = 20580363,
    kXPLWidthTableWriteVMetrics = 20580374,
};

// The highest code a width or vertical group may name.
constexpr int64_t kXPLWidthTableMaxCode = 0x10FFFF;

// The vertical metrics of one code, in thousandths of the font size.
struct XPLVerticalMetrics {
    int32_t Advance = 0;
    int32_t OriginX = 0;
    int32_t OriginY = 0;

    bool operator==(const XPLVerticalMetrics& other) const
    {
        return Advance == other.Advance && OriginX == other.OriginX && OriginY == other.OriginY;
    }
};

// The width of each code, and each code's vertical metrics.
using XPLWidthRanges = CXPLCodeRanges<int32_t>;
using XPLVerticalRanges = CXPLCodeRanges<XPLVerticalMetrics>;

class CXPLFontWidthTable : public CXPLObject {
public:
    CXPLFontWidthTable() = default;
    // Frees the tables, the list and the texts.
    ~CXPLFontWidthTable() override;

    int32_t GetObjectKind() const override { return 26; }

    // The code's width, or the default width, x size x 0.001.
    double GetAdvance(int64_t code, double size);
    // The code's triple, or the three defaults, each x size x 0.001.
    void GetVMetrics(int64_t code, double* advance, double* originX, double* originY, double size);
    // Moves the values of the old code to the new one in both tables (an
    // existing value of the new code is kept): true when either table had
    // the old code.
    bool ReplaceCode(int64_t oldCode, int64_t newCode);
    // Writes the element's attributes and children (the caller opens and
    // closes "WidthTable"): 0, 5 for a null writer, or the failing call's
    // code.
    int Write(IEosXMLSAXWriter* writer);
    // The reader's end step: 1053 for a default width or a vertical advance
    // not above 0; else 0.
    int OnElementEnd();

    // Parse the texts now when they are not parsed yet.
    void ParseWidths();
    void ParseVMetrics();

    // What the tables hold; null when a table is absent (every code then
    // has the default). Parses first.
    const XPLWidthRanges* GetWidths();
    const XPLVerticalRanges* GetVerticalMetrics();

    int32_t DefaultWidth = 1000;
    int32_t DefaultVAdvance = 1000;
    int32_t DefaultOriginX = 500;
    int32_t DefaultOriginY = -880;
    std::unique_ptr<XPLWidthRanges> Widths;
    std::unique_ptr<XPLVerticalRanges> VMetrics;
    // As read, owned; each is freed once it has served.
    DK_ARRAY* DefaultVMetricsList = nullptr;
    CUnicodeString* WidthsText = nullptr;
    CUnicodeString* VMetricsText = nullptr;
    bool WidthsParsed = false;
    bool VMetricsParsed = false;
};
