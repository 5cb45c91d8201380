// The records of a flow layout: one per laid-out character (glyph), one per
// line and one per band of lines that belong together. The flow layout
// engine keeps its result in three flat vectors of them; a flow table's
// cells are laid out into the same records and merged into the engine's.
// All coordinates are in layout units.
#pragma once

#include <cstdint>
#include <vector>

// One laid-out character.
struct XPL_FLOWGLYPH {
    double X = 0;  // origin
    double Y = 0;
    double Left = 0;  // box
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    int32_t CharCode = 0;    // 10 for a line break
    int32_t GlyphIndex = 0;  // a chosen glyph (a vertical form), 0 to draw by the code
    double HScale = 1.0;
    uint8_t Visible = 1;
    int32_t ObjectRotation = 0;  // 0, 90, 180 or 270: how an image is placed
    int32_t GlyphRotation = 0;   // 0, 90, 180 or 270: handed to the drawing
};

// One line: its characters glyphs[First .. First + Count - 1], its box,
// the lines after it that share its band, and the glyph drawn after its
// last character (the hyphen of a hyphenated break; code 0 when none).
struct XPL_FLOWLINE {
    XPL_FLOWLINE() { EndGlyph.Visible = 0; }

    int32_t First = 0;
    int32_t Count = 0;
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
    int32_t Attached = 0;
    XPL_FLOWGLYPH EndGlyph;
};

// A band of lines: flag 0 for the bands built from text lines, 1 for those
// a table's merge appends.
struct XPL_FLOWBAND {
    double Top = 0;
    double Bottom = 0;
    int32_t LineCount = 0;
    uint8_t Flag = 0;
};

// Moves a glyph's origin and box.
inline void XPLMoveFlowGlyph(XPL_FLOWGLYPH& glyph, double dx, double dy)
{
    glyph.X += dx;
    glyph.Y += dy;
    glyph.Left += dx;
    glyph.Right += dx;
    glyph.Top += dy;
    glyph.Bottom += dy;
}

// Per row, per cell: what each cell's own layout produced.
using XPLCellGlyphs = std::vector<std::vector<std::vector<XPL_FLOWGLYPH>>>;
using XPLCellLines = std::vector<std::vector<std::vector<XPL_FLOWLINE>>>;

// The bands of a line vector: a line starts a band; the lines it declares
// attached join it while none reaches below the band's bottom (their tops
// widen it); the first that does starts the next band.
std::vector<XPL_FLOWBAND> XPLBuildFlowBands(const std::vector<XPL_FLOWLINE>& lines);
