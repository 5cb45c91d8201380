// The finishing of broken lines: alignment, justification, baselines and the
// output of placed glyphs and lines to the enumerator.
#include "reflow/ComplexBlockProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

// Objects and groups take the room of their box on the line.
bool HasBox(int32_t type) { return VeskIsObjectElement(type) || VeskIsGroupElement(type); }

// Marks moved towards the upper right of their cell when the font has no
// vertical form; the first three take style 0's place under style 2.
int32_t VerticalPunctuationKind(int32_t ch) {
    switch (ch) {
    // Ideographic full stop, fullwidth comma and ideographic comma, which EmitGlyph can place
    // differently from the marks of kind 2.
    case 0x3002: case 0xFF0C: case 0x3001:
        return 1;
    case 0xFF1B: case 0xFF1F: case 0xFF1A: case 0xFF01:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

// A box and a pen position are separate coordinates: objects and groups end at their box, whatever
// their advance is, while other glyphs end at pen plus advance.
double CComplexBlockProcessor::GlyphEnd(const LayoutGlyph& glyph) const {
    if (HasBox(glyph.elementType)) return glyph.box.X1;
    return glyph.x + glyph.advance;
}

// Invisible glyphs at the end do not count, so free room is measured from the last visible glyph.
// A line without a visible glyph ends at 0.
double CComplexBlockProcessor::LineEnd() const {
    for (auto it = m_line.rbegin(); it != m_line.rend(); ++it) {
        if (it->visible) return GlyphEnd(*it);
    }
    return 0;
}

// Pen and box must move together, or GlyphEnd would still report the old end of an object or
// group.
void CComplexBlockProcessor::MoveGlyph(LayoutGlyph& glyph, double dx) {
    glyph.x += dx;
    if (HasBox(glyph.elementType)) {
        glyph.box.X0 += dx;
        glyph.box.X1 += dx;
    }
}

void CComplexBlockProcessor::Shift(double dx) {
    if (dx == 0) return;
    for (LayoutGlyph& glyph : m_line) {
        MoveGlyph(glyph, dx);
    }
}

// Only the advance is cleared; the pen positions stay. An object ends the scan even if its
// character counts as whitespace.
void CComplexBlockProcessor::TrimTrailingWhitespace() {
    for (auto it = m_line.rbegin(); it != m_line.rend(); ++it) {
        if (!VeskIsLayoutWhitespace(it->character) || VeskIsObjectElement(it->elementType)) break;
        it->advance = 0;
    }
}

// With a line length of 400 and a line end of 340, alignment 1 moves the line by 60 and alignment
// 2 by 30. An overlong line gives a negative value and moves left. A last line is never justified,
// but is still shifted under 1 and 2. Measuring skips the movement, yet still marks the points and
// trims.
void CComplexBlockProcessor::Align(bool lastLine) {
    if (!lastLine) MarkJustificationPoints();
    const double free = m_lineLength - LineEnd();
    if (!m_measureOnly) {
        if (m_alignment == 1) Shift(free);
        else if (m_alignment == 2) Shift(free / 2);
        else if (m_alignment == 3 && !lastLine) Justify();
    }
    TrimTrailingWhitespace();
}

// A justification point lets Justify open a gap before that glyph. White space at either end gets
// none, since room added there would not bring the text to the margins.
void CComplexBlockProcessor::MarkJustificationPoints() {
    size_t first = 0;
    while (first < m_line.size() && VeskIsLayoutWhitespace(m_line[first].character) &&
           !VeskIsObjectElement(m_line[first].elementType)) {
        m_line[first++].justificationPoint = 0;
    }
    size_t last = m_line.size();
    while (last > first && VeskIsLayoutWhitespace(m_line[last - 1].character) &&
           !VeskIsObjectElement(m_line[last - 1].elementType)) {
        m_line[--last].justificationPoint = 0;
    }
    for (size_t i = first; i < m_line.size(); ++i) {
        LayoutGlyph& glyph = m_line[i];
        // The first glyph after the leading white space has no text before it to be spaced from,
        // and an inserted glyph stays tight against its predecessor.
        if (i == first || i >= last || glyph.inserted) {
            glyph.justificationPoint = 0;
            continue;
        }
        // The index is added directly to the line start, so one entry of m_line must stand for one
        // text position.
        const int32_t position = m_lineStart + static_cast<int32_t>(i);
        glyph.justificationPoint = BreakBefore(position, L'-') ? 1 : 0;
    }
}

// Free room first goes back to compressed glyphs, up to their natural widths, and only the rest is
// spread over the justification points. Align must have marked the points beforehand.
void CComplexBlockProcessor::Justify() {
    double free = m_lineLength - LineEnd();
    if (free <= 0) return;
    double restorable = 0;
    for (const LayoutGlyph& glyph : m_line) {
        // The test for a positive value leaves out glyphs whose compressed width is -1; they keep
        // their advance here.
        if (glyph.compressedWidth > 0 && glyph.advance < glyph.naturalWidth) {
            restorable += glyph.naturalWidth - glyph.advance;
        }
    }
    if (restorable > 0) {
        // Two glyphs compressed from 10 to 5 can take back 10. With 6 free the ratio is 0.6 and
        // each grows by 3; with 16 free both are fully restored and 6 is left for the points.
        const double ratio = std::min(1.0, free / restorable);
        double moved = 0;
        for (LayoutGlyph& glyph : m_line) {
            // A glyph moves by the growth of those before it, before its own growth is added.
            MoveGlyph(glyph, moved);
            if (glyph.compressedWidth > 0 && glyph.advance < glyph.naturalWidth) {
                const double grow = (glyph.naturalWidth - glyph.advance) * ratio;
                glyph.advance += grow;
                moved += grow;
            }
        }
        free -= moved;
    }
    int32_t points = 0;
    for (const LayoutGlyph& glyph : m_line) points += glyph.justificationPoint ? 1 : 0;
    if (points == 0 || free <= 0) return;
    const double share = free / points;
    double moved = 0;
    for (LayoutGlyph& glyph : m_line) {
        // The share is added before the move, so the gap opens in front of the marked glyph and
        // carries over to all that follow. Advances do not change.
        if (glyph.justificationPoint) moved += share;
        MoveGlyph(glyph, moved);
    }
}

// Positions grow downwards, while ascent counts up from the baseline and descent is negative below
// it. The new baseline is worked out from m_prev, so lines must be finished in order, and before
// EmitLine reads the results.
void CComplexBlockProcessor::FinishLine() {
    double top = m_lineTop;
    double ascent = m_lineAscent;
    double descent = m_lineDescent;
    const double natural = m_lineNatural;
    const double fontBand = m_lineFontHeight + m_lineFontDescent;
    const double s = m_lineSpacing;
    const double p = m_prev.pendingSpacing;
    const double q = m_paragraphSpacing;
    const bool afterTextFeed = !m_prev.firstOfCall && m_prev.endedInTextFeed;
    double baseline = 0;
    double lineHeight = natural;

    const bool exact = m_lineHeightMode == kLineHeightExact || m_lineHeightMode == kLineHeightSet;
    if (exact) {
        double L = std::max(s, natural);
        // The ascent grows in proportion: a natural height of 16 with ascent 12 and spacing 24
        // gives 18 above the baseline and 6 below. The test for zero avoids a division by zero on
        // a line without height.
        double scaledAscent = natural > 0 ? L * ascent / natural : 0;
        if (m_lineHeightMode == kLineHeightSet) {
            // A set height holds below the fonts' own too, their leading
            // (negative then) shared above and below the text; an object or
            // group on the line still raises it to its natural height.
            const bool raised = std::any_of(m_line.begin(), m_line.end(), [](const LayoutGlyph& glyph) {
                return VeskIsObjectElement(glyph.elementType) || VeskIsGroupElement(glyph.elementType);
            });
            L = raised ? std::max(s, natural) : s;
            // With natural height 16, ascent 12 and a set height of 12, the ascent becomes 12 - 2
            // = 10 and the descent 10 - 12 = -2.
            scaledAscent = ascent + (L - natural) / 2;
        }
        if (m_prev.firstOfCall) {
            baseline = scaledAscent;
        } else {
            double lineTop = m_prev.baseline - m_prev.descent;
            if (afterTextFeed && (p > 0 || q > 0)) {
                // The two paragraph spacings do not add up; the larger wins. The earlier one is
                // measured in the previous line's height, the other in this line's: 0.5 of 20
                // against 1 of 24 gives 24.
                lineTop += std::max(p * m_prev.lineHeight, q * L);
            }
            baseline = lineTop + scaledAscent;
        }
        ascent = scaledAscent;
        descent = scaledAscent - L;
        lineHeight = L;
    } else {
        // A box centred on the font band can stick out above the line's top, so the top is raised
        // before the baseline is chosen. Later glyphs are measured against the raised top, so the
        // greatest need decides.
        for (const LayoutGlyph& glyph : m_line) {
            const bool raises = (glyph.elementType == kElementImage && glyph.centred) ||
                                glyph.elementType == kContentCombineLines ||
                                (glyph.elementType == kContentHorizontalInVertical &&
                                 !glyph.groupFlag);
            if (!raises) continue;
            const double height = glyph.box.Y1 - glyph.box.Y0;
            // For a box 40 high without margin, a font height of 16, a font descent of -4 and a
            // top of 12, the need is 40 - (12 + 12 + 4) = 12. The top becomes 24: the band's
            // middle lies 4 above the baseline, and half the box is 20.
            const double need = (height + glyph.marginTop) -
                                (top + (height - m_lineFontHeight) / 2 - m_lineFontDescent);
            if (need > 0) top += need;
        }
        // This is the baseline distance at which the two lines just touch, objects included. The
        // next value is the same distance for the fonts alone, so that extra spacing does not grow
        // with a tall image.
        const double a = top - m_prev.descent;
        const double h = fontBand - m_prev.fontDescent;
        if (m_prev.firstOfCall) {
            baseline = a;
        } else if (afterTextFeed && (p > 0 || q > 0)) {
            baseline = m_prev.baseline + a + std::max(p, q) * h;
        } else if (s > 1) {
            // With both distances at 16, a spacing of 1.5 gives 16 + 8 = 24. Up to 1 the spacing
            // instead scales the whole distance, so 0.5 gives 8.
            baseline = m_prev.baseline + a + (s - 1) * h;
        } else if (s > 0) {
            baseline = m_prev.baseline + s * a;
        } else {
            baseline = m_prev.baseline + a;
        }
    }

    for (LayoutGlyph& glyph : m_line) {
        if (!HasBox(glyph.elementType)) {
            glyph.y = baseline;
            continue;
        }
        const double height = glyph.box.Y1 - glyph.box.Y0;
        // Ruby groups and uncentred objects hang from the baseline by their own offset; the other
        // boxes are centred on the font band.
        const bool onBaseline = glyph.elementType == kContentRuby ||
                                (VeskIsObjectElement(glyph.elementType) && !glyph.centred);
        if (onBaseline) {
            glyph.box.Y0 = baseline - glyph.objectOffset;
        } else {
            // Centred on the band of the line's fonts. A horizontal-in-vertical
            // group with its flag is squeezed into the band when its sub-glyphs
            // are placed; its box keeps its own extent about the same middle.
            const double bandTop = baseline - m_lineFontDescent - m_lineFontHeight;
            glyph.box.Y0 = bandTop + (m_lineFontHeight - height) / 2;
        }
        glyph.box.Y1 = glyph.box.Y0 + height;
        glyph.y = baseline;
        const bool widens = !(glyph.elementType == kContentHorizontalInVertical && glyph.groupFlag);
        // In the exact modes the height is already fixed, so boxes may stick out without changing
        // it. A flagged horizontal-in-vertical group is left out because its sub-glyphs are
        // squeezed into the band.
        if (!exact && widens) {
            ascent = std::max(ascent, baseline - (glyph.box.Y0 - glyph.marginTop));
            descent = std::min(descent, baseline - (glyph.box.Y1 + glyph.marginBottom));
        }
    }

    m_baseline = baseline;
    m_lineAscent = ascent;
    m_lineDescent = descent;
    // The spacing is kept for the next line's p, where it competes with that line's own paragraph
    // spacing. Lines that do not end in U+000A leave the earlier value in place.
    if (!m_line.empty() && m_line.back().character == 0x0A) m_prev.pendingSpacing = m_paragraphSpacing;
    m_prev.baseline = baseline;
    m_prev.ascent = ascent;
    m_prev.descent = descent;
    m_prev.fontDescent = m_lineFontDescent;
    m_prev.bottom = baseline - descent;
    m_prev.lineHeight = lineHeight;
    m_prev.endedInTextFeed = m_lineEndsInTextFeed;
    m_prev.firstOfCall = false;
    m_firstLine = false;
}

void CComplexBlockProcessor::EmitGlyph(const LayoutGlyph& glyph, MPLayoutGlyph* out) const {
    out->character = glyph.character;
    out->visible = glyph.visible;
    out->inserted = glyph.inserted;
    out->elementType = glyph.elementType;
    out->elementIndex = glyph.elementIndex;
    out->scale = glyph.scale;
    // Objects are placed by their box alone; no pen position or glyph index is set for them.
    if (VeskIsObjectElement(glyph.elementType)) {
        out->box = glyph.box;
        if (m_vertical) {
            out->quarterTurns = glyph.keepOrientation ? 0 : 3;
            out->sideways = glyph.keepOrientation ? 1 : 0;
        }
        return;
    }
    const double x = glyph.x;
    const double y = glyph.y;
    const double t = glyph.scriptScale;
    const GlyphMetrics& m = glyph.metrics;
    if (!m_vertical) {
        double ox = x;
        if (glyph.compressedWidth != 0 &&
            (glyph.advance < glyph.naturalWidth || glyph.compressedWidth == -1) &&
            glyph.advance < m.horiAdvance) {
            // The cut advance is taken from the blank on both sides of the ink in proportion. With
            // advance 20 cut to 13, width 6 and left bearing 2, the blank is 14 and the pen moves
            // back by 7 * 2 / 14 = 1. The box keeps the unmoved start.
            const double left = m.horiBearingX;
            const double right = m.horiAdvance - m.width - left;
            if (left + right != 0) ox -= (m.horiAdvance - glyph.advance) * left / (left + right);
        }
        double baseline = y;
        double ascent = glyph.fontAscent;
        double descent = glyph.fontDescent;
        if (glyph.superscript || glyph.subscript) {
            const double h = ascent - descent;
            // The small box, h * t high, rises a third of its height above the full-size top as a
            // superscript, or drops a third below the baseline as a subscript. With ascent 12,
            // descent -4 and scale 0.75 it spans y - 16 to y - 4, or y - 8 to y + 4. The full-size
            // ascent is needed here, so scaling it comes afterwards.
            baseline = glyph.superscript ? (y - ascent) - h * t / 3 + t * ascent
                                         : y - 2 * h * t / 3 + t * ascent;
            ascent *= t;
            descent *= t;
        }
        out->x = ox;
        out->y = baseline;
        out->box = {x, baseline - ascent, x + glyph.advance, baseline - descent};
        return;
    }

    const double h = glyph.fontHeight;
    // In vertical text x runs along the column, and the box is centred on y across it.
    out->box = {x, y - h / 2, x + glyph.advance, y + h / 2};
    out->glyphIndex = glyph.verticalGlyph;
    if (glyph.sideways) {
        out->quarterTurns = 0;
        out->sideways = 1;
        out->x = x;
        if (glyph.superscript) {
            out->box.Y0 = y - h / 2 - h * t / 3;
            out->box.Y1 = y - h / 2 + 2 * h * t / 3;
            out->y = out->box.Y1 + t * glyph.fontDescent;
        } else if (glyph.subscript) {
            out->box.Y0 = y - 2 * h * t / 3;
            out->box.Y1 = y + h * t / 3;
            out->y = out->box.Y1 + t * glyph.fontDescent;
        } else if (glyph.wide && std::fabs(m.horiBearingY) >= 1e-4) {
            // This centres the ink on y: with height 10 and bearing 8 the baseline lies at y + 3
            // and the ink spans y - 5 to y + 5. A bearing near zero falls back to the font's
            // descent.
            out->y = y - m.height / 2 + m.horiBearingY;
        } else {
            out->y = y + h / 2 + glyph.fontDescent;
        }
        return;
    }
    out->quarterTurns = 3;
    out->sideways = 0;
    // The glyph is turned, so its top faces the column's start: the ink begins at x plus the
    // vertical bearing, and its baseline lies one horizontal bearing further on.
    double ox = x + m.vertBearingY + m.horiBearingY;
    double oy = y + glyph.fontSize / 2;
    const int32_t kind = glyph.verticalGlyph ? 0 : VerticalPunctuationKind(glyph.character);
    if (kind != 0) {
        const bool upperRight = m_punctuationStyle == 1 || (m_punctuationStyle == 2 && kind == 2);
        if (upperRight) {
            ox = x + m.vertBearingY + m.horiBearingY;
            // The ink is centred across the column: with width 6 and bearing 2 the pen is at y + 5
            // and the ink spans y + 3 to y - 3.
            oy = y + m.width / 2 + m.horiBearingX;
        } else {
            ox = x + m.horiBearingY + glyph.advance / 10;
            // The ink starts a tenth of the advance into the cell and stops a tenth of the font
            // height short of the edge at y - fontSize / 2. With all sizes 20, width 6 and bearing
            // 2, it spans y - 2 to y - 8.
            oy = y - glyph.fontSize / 2 + m.width + m.horiBearingX + h / 10;
        }
    }
    const bool compressed = glyph.compressedWidth != 0 &&
                            (glyph.advance < glyph.naturalWidth || glyph.compressedWidth == -1);
    if (compressed && glyph.advance < m.vertAdvance && m.vertAdvance != m.height) {
        // As in horizontal text, the pen moves back by the leading part of the blank that was cut.
        // The test above keeps the divisor from being zero.
        ox -= (m.vertAdvance - glyph.advance) * m.vertBearingY / (m.vertAdvance - m.height);
    }
    if (glyph.superscript || glyph.subscript) {
        // The offset from the cell's start is scaled last, so the bearing, punctuation and
        // compression shifts shrink with the glyph.
        ox = x + (ox - x) * t;
        const double height = out->box.Y1 - out->box.Y0;
        if (glyph.superscript) {
            out->box.Y1 = out->box.Y0 + height * t;
            oy = out->box.Y0 + glyph.fontSize * t;
        } else {
            out->box.Y0 = out->box.Y1 - height * t;
            oy = out->box.Y1;
        }
    }
    out->x = ox;
    out->y = oy;
}

void CComplexBlockProcessor::EmitTurnedSubGlyph(const LayoutGlyph& group, const LayoutGlyph& sub,
                                                MPLayoutGlyph* out) const {
    // The group's line runs across the column: along the column a sub-glyph
    // lies at the group's start plus its baseline, across it at the group's
    // far edge less its pen position, so that it reads left to right on the
    // page. A flagged group wider than the font is squeezed to the font's
    // height about the column's middle.
    const double extent = group.box.Y1 - group.box.Y0;
    const double middle = (group.box.Y0 + group.box.Y1) / 2;
    double scale = 1.0;
    if (group.groupFlag && extent > m_lineFontHeight && extent > 0) {
        // With an extent of 30 and a font height of 20 the scale is 2/3, so an edge 15 from the
        // middle comes to lie 10 from it. Positions along the column are not scaled.
        scale = m_lineFontHeight / extent;
    }
    auto across = [&](double y) { return middle + (y - middle) * scale; };
    out->character = sub.character;
    out->visible = sub.visible;
    out->inserted = sub.inserted;
    out->elementType = sub.elementType;
    out->elementIndex = group.elementIndex;
    out->scale = scale;
    out->quarterTurns = 3;
    out->sideways = m_vertical ? 0 : 3;
    if (VeskIsObjectElement(sub.elementType)) {
        // The axes swap, and the direction across is reversed, so the sub-glyph's right edge gives
        // the smaller Y.
        out->box = {group.box.X0 + sub.box.Y0, across(group.box.Y1 - sub.box.X1),
                    group.box.X0 + sub.box.Y1, across(group.box.Y1 - sub.box.X0)};
        return;
    }
    const double along = group.box.X0 + sub.y;
    const double cross = group.box.Y1 - sub.x;
    out->x = along;
    out->y = across(cross);
    out->box = {along - sub.fontAscent, across(cross - sub.advance), along - sub.fontDescent,
                across(cross)};
}

// Records two widths over the lines: the furthest line end and the widest stretch that cannot be
// broken, white space at the line's ends left out.
void CComplexBlockProcessor::CollectWidths() {
    m_widestLineEnd = std::max(m_widestLineEnd, LineEnd());
    size_t first = 0;
    while (first < m_line.size() && VeskIsLayoutWhitespace(m_line[first].character)) ++first;
    size_t last = m_line.size();
    while (last > first && VeskIsLayoutWhitespace(m_line[last - 1].character)) --last;
    double run = 0;
    for (size_t i = first; i < last; ++i) {
        const int32_t position = m_lineStart + static_cast<int32_t>(i);
        // A stretch ends only where both break tests allow it, and never before an inserted glyph.
        // Advances of 10, 10 and 5, a break, then 30 give stretches of 25 and 30.
        if (i > first && !m_line[i].inserted && BreakBefore(position, L'/') &&
            BreakBefore(position, L'-')) {
            m_widestRun = std::max(m_widestRun, run);
            run = 0;
        }
        run += m_line[i].advance;
    }
    m_widestRun = std::max(m_widestRun, run);
}

void CComplexBlockProcessor::EmitLine() {
    MPLayoutLine line;
    // Both starting counts must be read before this line's glyphs are added.
    line.firstChar = m_enumerator->GetCharCount();
    line.firstGlyph = m_enumerator->GetGlyphRecordCount();
    bool anyVisible = false;
    for (const LayoutGlyph& glyph : m_line) {
        if (!glyph.visible) continue;
        if (!anyVisible) line.start = glyph.x;
        anyVisible = true;
    }
    line.end = LineEnd();
    line.baseline = m_baseline;
    line.ascent = m_lineAscent;
    line.descent = m_lineDescent;
    if (m_collectWidths) CollectWidths();

    int32_t characters = 0;
    int32_t records = 0;
    // Groups consume m_subGlyphs in line order, so this index must advance past each group's
    // share, or the next group would hand out the wrong glyphs.
    size_t nextSubGlyph = 0;
    for (const LayoutGlyph& glyph : m_line) {
        if (VeskIsGroupElement(glyph.elementType)) {
            // A group hands out its sub-glyphs in its place, each standing
            // for one character of its runs.
            const size_t count = std::min(static_cast<size_t>(std::max(glyph.subGlyphCount, 0)),
                                          m_subGlyphs.size() - nextSubGlyph);
            for (size_t k = 0; k < count; ++k) {
                const LayoutGlyph& sub = m_subGlyphs[nextSubGlyph + k];
                MPLayoutGlyph out;
                // Measuring still adds a record for each glyph, so that glyph and character counts
                // match a full layout.
                if (m_measureOnly) {
                    out.visible = 1;
                    out.scale = 1.0;
                } else if (glyph.elementType == kContentHorizontalInVertical) {
                    EmitTurnedSubGlyph(glyph, sub, &out);
                } else {
                    // Sub-glyph coordinates are relative to the group's box. The shift is done on
                    // a copy, so the stored ones stay relative.
                    LayoutGlyph placed = sub;
                    placed.x += glyph.box.X0;
                    placed.y += glyph.box.Y0;
                    placed.box.X0 += glyph.box.X0;
                    placed.box.X1 += glyph.box.X0;
                    placed.box.Y0 += glyph.box.Y0;
                    placed.box.Y1 += glyph.box.Y0;
                    EmitGlyph(placed, &out);
                    // Set after EmitGlyph, which writes the sub-glyph's own index.
                    out.elementIndex = glyph.elementIndex;
                }
                m_enumerator->AddGlyph(out);
                ++records;
                if (!sub.inserted) ++characters;
            }
            nextSubGlyph += count;
            continue;
        }
        if (!glyph.inserted) ++characters;
        MPLayoutGlyph out;
        if (m_measureOnly) {
            out.visible = 1;
            out.scale = 1.0;
        } else {
            EmitGlyph(glyph, &out);
        }
        m_enumerator->AddGlyph(out);
        ++records;
    }
    // Inserted glyphs have a record but no character: ten glyphs, one of them inserted, give a
    // glyph count of 10 and add 9 characters. A group counts only through its sub-glyphs.
    line.glyphCount = records;
    m_enumerator->AddLine(line);
    m_enumerator->AddCharCount(characters);
}
