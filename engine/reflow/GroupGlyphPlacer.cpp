/*
 * Moves a pen along one line, recording a glyph for each character or inline object, and then sets
 * the finished line on a baseline below the earlier ones. Selecting a run's font raises the line's
 * extents, placing glyphs adds to the vector, and PlaceLine turns those extents into a baseline.
 * The order matters: reset the group, then for each line reset its extents, select each run's font
 * before placing its characters, and close with PlaceLine. Descents are zero or negative here, so
 * subtracting one adds room. The font engine is shared state: whichever font was selected last
 * answers the metric questions.
 */
#include "reflow/GroupGlyphPlacer.h"

#include "reflow/EastAsianCharacters.h"
#include "reflow/MPFontEngineDecorator.h"

#include <algorithm>
#include <cmath>

namespace {

// The horizontal scale recorded with an inline object.
constexpr double kObjectScriptScale = 0.583;
constexpr double kPerMille = 1000;

// The run's horizontal scale, 1 when it is not scaled.
double RunScale(const MPLayoutRun& run) {
    // A script size of 6 in a font of size 12 gives 0.5. A font size of 0 falls back to 1, which
    // avoids the division.
    if ((run.subscript || run.superscript) && run.fontSize != 0) return run.scriptSize / run.fontSize;
    return 1.0;
}

}  // namespace

CGroupGlyphPlacer::CGroupGlyphPlacer() = default;

CGroupGlyphPlacer::~CGroupGlyphPlacer() = default;

void CGroupGlyphPlacer::SetFontEngine(CMPFontEngineDecorator* engine) {
    m_engine = engine;
    if (m_engine) m_engine->Init();
}

void CGroupGlyphPlacer::SetLayoutFlags(int32_t flags) {
    m_spaceHanLatin = (flags & kVeskFlagHanLatinSpace) != 0;
    m_compressPunctuation = (flags & kVeskFlagCompressPunctuation) != 0;
}

// With the previous descent at 0, the first line's baseline lies exactly its above-extent below
// the group's start.
void CGroupGlyphPlacer::ResetGroup() {
    m_lastBaseline = 0;
    m_runningBaseline = 0;
    m_previousDescent = 0;
    m_fontSize = 0;
    m_fontHasKerning = false;
    m_fontHasVerticalMetrics = false;
    m_fontAscent = 0;
    m_fontDescent = 0;
    m_fontLineHeight = 0;
}

// The maxima can only rise from 0 and the descents can only fall from 0. PlaceLine has already
// copied the descent the next line needs, so clearing it here loses nothing.
void CGroupGlyphPlacer::ResetLine() {
    m_aboveExtent = 0;
    m_maxAscent = 0;
    m_minDescent = 0;
    m_maxLineHeight = 0;
    m_maxTextLineHeight = 0;
    m_minTextDescent = 0;
}

int32_t CGroupGlyphPlacer::RunLength(const MPLayoutRun& run) {
    if (!run.text) return 0;
    if (run.length >= 0) return run.length;
    int32_t length = 0;
    while (run.text[length] != 0) ++length;
    return length;
}

// The run's font pointer is read according to its kind: as a wide string for a name or a file, as
// an opaque handle otherwise. The cast result is used only by the two string cases.
bool CGroupGlyphPlacer::SelectFont(const MPLayoutRun& run) {
    if (!m_engine) return false;
    const wchar_t* name = static_cast<const wchar_t*>(run.font);
    switch (run.fontKind) {
    case kFontByName: return m_engine->SelectFont(name, run.style, run.weight, run.fontSize) != 0;
    case kFontByFile: return m_engine->SelectFontFile(name, run.fontSize) != 0;
    case kFontByHandle: return m_engine->SelectFontObject(run.font, run.fontSize) != 0;
    default: return false;
    }
}

bool CGroupGlyphPlacer::SelectRunFont(const MPLayoutRun& run) {
    if (!m_engine) return false;
    m_engine->SetScriptHint(ScriptHintOf(run.text, static_cast<size_t>(RunLength(run))));
    m_fontSize = run.fontSize;
    // A refused font returns before the extents are touched, so it cannot make the line taller.
    if (!SelectFont(run)) return false;
    m_fontHasKerning = m_engine->HasKerning();
    m_fontHasVerticalMetrics = m_engine->HasVerticalMetrics();
    // The inner ascent and descent are stored with each glyph, while the line's extents below use
    // the engine's other pair.
    m_fontAscent = m_engine->GetInnerAscent();
    m_fontDescent = m_engine->GetInnerDescent();
    m_fontLineHeight = m_engine->GetLineHeight();

    const double ascent = m_engine->GetAscent();
    const double descent = m_engine->GetDescent();
    const double lineHeight = m_engine->GetLineHeight();
    m_maxAscent = std::max(m_maxAscent, ascent);
    m_minDescent = std::min(m_minDescent, descent);
    m_maxLineHeight = std::max(m_maxLineHeight, lineHeight);
    m_maxTextLineHeight = std::max(m_maxTextLineHeight, lineHeight);
    m_minTextDescent = std::min(m_minTextDescent, descent);
    // The descent is negative, so this is the part of the line height above the baseline: height
    // 14 with descent -3 gives 11.
    m_aboveExtent = std::max(m_aboveExtent, lineHeight + descent);
    return true;
}

wchar_t CGroupGlyphPlacer::VerticalQuoteForm(wchar_t ch) {
    if (!IsVertical() || !m_engine) return ch;
    wchar_t corner;
    switch (ch) {
    case 0x2018: corner = 0x300C; break;
    case 0x2019: corner = 0x300D; break;
    case 0x201C: corner = 0x300E; break;
    case 0x201D: corner = 0x300F; break;
    default: return ch;
    }
    // The flag tells whether the font has a vertical form of its own. If it has, the quote stays
    // and the font's glyph serves; otherwise U+2018, for example, becomes U+300C.
    uint8_t substituted = 0;
    m_engine->GetVerticalGlyph(ch, &substituted);
    return substituted ? ch : corner;
}

void CGroupGlyphPlacer::PlaceInlineObject(const MPLayoutRun& run, double& pen,
                                          std::vector<LayoutGlyph>& glyphs) {
    // One space is split around the object. With pen 100, width 30, side margins of 2 and a space
    // of 4, the box runs from 104 to 134 and the pen ends at 138.
    const double space = m_engine ? m_engine->GetCharAdvance(L' ') : 0;
    const double height = std::fabs(run.box.Y1 - run.box.Y0);
    const double width = std::fabs(run.box.X1 - run.box.X0);
    const MPMargins& margins = run.margins;
    // Only the overall line height grows. The text line height stays as the fonts made it, because
    // PlaceLine centres objects on the text alone.
    m_maxLineHeight = std::max(m_maxLineHeight, height + margins.top + margins.bottom);

    LayoutGlyph glyph;
    glyph.elementType = kElementImage;
    glyph.box.X0 = pen + margins.left + space / 2;
    glyph.box.X1 = glyph.box.X0 + width;
    // Until PlaceLine runs, only the difference of these two values matters, as the object's
    // height.
    glyph.box.Y0 = run.box.Y0;
    glyph.box.Y1 = run.box.Y1;
    glyph.marginTop = margins.top;
    glyph.marginBottom = margins.bottom;
    glyph.centred = run.centred;
    // This is the part of the object above the baseline: a height of 40 at 750 per mille puts 30
    // above and 10 below.
    glyph.objectOffset = height * run.baselinePerMille / kPerMille;
    glyph.object = run.object;
    glyph.advance = margins.left + width + margins.right + space;
    glyph.scriptScale = kObjectScriptScale;
    pen += glyph.advance;

    // A centred object has to wait for PlaceLine, since later runs may still change the text
    // extents it is centred on.
    if (run.centred == 0) {
        m_maxAscent = std::max(m_maxAscent, glyph.objectOffset + margins.top);
        m_minDescent = std::min(m_minDescent, -(height - glyph.objectOffset + margins.bottom));
        m_aboveExtent = std::max(m_aboveExtent, glyph.objectOffset + margins.top);
    }
    glyphs.push_back(glyph);
}

// In vertical text an upright character extends along the line by its height, a sideways one by
// its width. Callers make sure that an engine is set.
double CGroupGlyphPlacer::InkExtent(wchar_t ch, bool upright) {
    GlyphMetrics metrics;
    if (IsVertical()) {
        uint8_t substituted = 0;
        m_engine->GetGlyphMetrics(m_engine->GetVerticalGlyph(ch, &substituted), &metrics);
        return upright ? metrics.height : metrics.width;
    }
    m_engine->GetCharMetrics(ch, &metrics);
    return metrics.width;
}

double CGroupGlyphPlacer::PreviousInkExtent(const CharacterContext& context, wchar_t current,
                                            bool currentUpright) {
    // The previous run's font is selected only for the measurement. The current run's font must
    // come back afterwards, or the character being placed would be measured in the wrong one.
    if (context.previousRun) SelectFont(*context.previousRun);
    double ink = InkExtent(context.previous, m_engine->IsUpright(context.previous));
    if (context.previousRun && context.run) SelectFont(*context.run);
    // The upright test keeps one answer: give it back to the character
    // being placed, which may have been declared sideways.
    m_engine->SetUprightCache(current, currentUpright);
    return ink;
}

void CGroupGlyphPlacer::PlaceCharacter(wchar_t ch, const CharacterContext& context, double& pen,
                                       std::vector<LayoutGlyph>& glyphs) {
    if (!m_engine || !context.run) return;
    const MPLayoutRun& run = *context.run;
    const bool vertical = IsVertical();
    const double scale = RunScale(run);

    // This has to come before the IsUpright question below, so that a mark without a vertical form
    // is answered as sideways.
    if (vertical && TurnsSidewaysWithoutVerticalForm(ch, m_punctuationStyle)) {
        uint8_t substituted = 0;
        m_engine->GetVerticalGlyph(ch, &substituted);
        if (!substituted) m_engine->SetUprightCache(ch, false);
    }
    const bool upright = !vertical || m_engine->IsUpright(ch);

    double crossOffset = 0;
    if (context.kerningAllowed && m_fontHasKerning && !m_fontHasVerticalMetrics) {
        double x = 0;
        double y = 0;
        if (m_engine->GetKerning(context.previous, ch, &x, &y)) {
            // The kerning shift is applied before the glyph's position is taken, so it moves the
            // glyph without entering its advance. The cross part goes into y, to which PlaceLine
            // later adds the baseline.
            pen += x;
            crossOffset = y;
        }
    }

    const bool wide = m_engine->IsWideChar(ch);
    // This points into the vector, so it must not be used after the push_back at the end, which
    // may move the elements.
    LayoutGlyph* previousGlyph = context.spacingAllowed && !glyphs.empty() ? &glyphs.back() : nullptr;

    // A quarter em between Han and Latin, of the Han character's size; the
    // previous glyph takes it.
    bool spaced = false;
    if (m_spaceHanLatin && previousGlyph) {
        double quarter = 0;
        if (IsSpacedHanIdeograph(ch) && IsSpacedLatinLetter(context.previous)) {
            quarter = m_fontSize / 4;
            spaced = true;
        } else if (IsSpacedLatinLetter(ch) && IsSpacedHanIdeograph(context.previous)) {
            // The selected font is now the Latin run's, so the Han size comes from the stored
            // glyph: 12 gives a gap of 3.
            quarter = previousGlyph->fontSize / 4;
            spaced = true;
        }
        // Advance and pen grow together, so the previous glyph still ends where the new one
        // starts.
        previousGlyph->advance += quarter;
        pen += quarter;
    }

    LayoutGlyph glyph;
    double position = pen;
    if (!spaced && m_compressPunctuation && previousGlyph && m_rules.IsSqueezable(context.previous) &&
        m_rules.IsSqueezable(ch)) {
        const double advance = m_engine->GetCharAdvance(ch);
        // Of two opening marks the second one shrinks, to half its advance but never below its
        // ink: advance 12 with ink 5 takes 6, with ink 8 takes 8.
        if (IsCompressibleOpeningMark(context.previous) && IsCompressibleOpeningMark(ch)) {
            pen += std::max(InkExtent(ch, upright), advance / 2);
            glyph.compressedWidth = kVeskCompressed;
            glyph.naturalWidth = advance;
        } else if (IsCompressibleOpeningMark(context.previous) ||
                   (vertical && (context.previous == 0xFF01 || context.previous == 0xFF1F))) {
            // Neither mark gives way in these pairs.
            pen += advance;
        } else {
            double amount = 0;
            // A mark that has already been compressed gives up nothing more, so a row of marks is
            // not squeezed twice.
            if (std::fabs(previousGlyph->compressedWidth - kVeskNotCompressed) < kVeskCompressionTolerance) {
                const double previousAdvance = previousGlyph->advance;
                const double ink = PreviousInkExtent(context, ch, upright);
                // With an advance of 12, ink of 4 gives up 6 and leaves half, while ink of 8 gives
                // up only 4 so that the ink still fits.
                amount = ink < previousAdvance / 2 ? previousAdvance / 2 : previousAdvance - ink;
                previousGlyph->naturalWidth = previousAdvance;
                previousGlyph->compressedWidth = kVeskCompressed;
            }
            previousGlyph->advance -= amount;
            pen -= amount;
            position -= amount;
            pen += advance;
        }
        // Only the new glyph's own advance is scaled, not the room taken from the previous one:
        // position 94 and pen 106 at scale 0.5 end at 100.
        pen = position + (pen - position) * scale;
    } else if (ch == L'\t') {
        pen += m_tabEms * m_fontSize;
    } else if (ch != L'\n' && ch != L'\r') {
        pen += m_engine->GetCharAdvance(ch) * scale;
    }

    glyph.character = ch;
    glyph.wide = wide ? 1 : 0;
    glyph.visible = 1;
    glyph.inserted = 0;
    glyph.justificationPoint = 1;
    glyph.x = position;
    glyph.y = crossOffset;
    glyph.elementType = kElementText;
    glyph.keepOrientation = 1;
    glyph.groupFlag = 1;
    glyph.sideways = vertical && !upright ? 1 : 0;
    // Ink metrics are filled in only for wide characters in vertical text and for a mark
    // compressed above. The glyph index is kept only when the font really substituted one.
    if (vertical && wide) {
        uint8_t substituted = 0;
        uint32_t verticalGlyph = m_engine->GetVerticalGlyph(ch, &substituted);
        m_engine->GetGlyphMetrics(verticalGlyph, &glyph.metrics);
        if (substituted) glyph.verticalGlyph = static_cast<int32_t>(verticalGlyph);
    } else if (glyph.compressedWidth == kVeskCompressed) {
        m_engine->GetCharMetrics(ch, &glyph.metrics);
    }
    glyph.scale = 1.0;
    glyph.advance = pen - position;
    glyph.fontHeight = m_fontLineHeight;
    glyph.fontAscent = m_fontAscent;
    glyph.fontDescent = m_fontDescent;
    glyph.fontSize = m_fontSize;
    if (run.fontSize != 0) glyph.scriptScale = run.scriptSize / run.fontSize;
    glyph.superscript = run.superscript;
    glyph.subscript = run.subscript;
    glyphs.push_back(glyph);
}

// Call this once per line: it changes the above-extent and moves the running baseline even when
// there are no glyphs.
void CGroupGlyphPlacer::PlaceLine(std::vector<LayoutGlyph>& glyphs) {
    // An object centred on the text line may reach above the fonts.
    for (const LayoutGlyph& glyph : glyphs) {
        if (glyph.elementType != kElementImage || glyph.centred != 1) continue;
        const double height = std::fabs(glyph.box.Y1 - glyph.box.Y0);
        // Measures from the line's top to the centred object's bottom. With 11 above, a text
        // height of 14, descent -3 and an object of 30, it is 11 + 8 + 3 = 22, so the line grows
        // by 8.
        const double reach =
            m_aboveExtent + (height - m_maxTextLineHeight) / 2 - m_minTextDescent;
        if (reach < height + glyph.marginTop) m_aboveExtent += height + glyph.marginTop - reach;
    }
    // Adds the room the previous line needs below its baseline: baseline 20, descent -3 and extent
    // 11 give 34.
    m_aboveExtent -= m_previousDescent;
    const double baseline = m_runningBaseline + m_aboveExtent;
    m_lastBaseline = baseline;
    for (LayoutGlyph& glyph : glyphs) {
        if (glyph.elementType != kElementImage) {
            glyph.y += baseline;
            continue;
        }
        const double height = std::fabs(glyph.box.Y1 - glyph.box.Y0);
        glyph.x = glyph.box.X0;
        glyph.y = baseline;
        if (glyph.centred == 1) {
            // Half the excess over the text height goes to each side. For the object of 30 above,
            // the lift is 8 and the box runs from 19 above the baseline to 11 below.
            const double lift = (height - m_maxTextLineHeight) / 2;
            glyph.box.Y0 = baseline - (m_minTextDescent + height - lift);
            glyph.box.Y1 = baseline - m_minTextDescent + lift;
            m_minDescent = std::min(m_minDescent, baseline - glyph.box.Y1 - glyph.marginBottom);
            m_maxAscent = std::max(m_maxAscent, baseline - glyph.box.Y0 + glyph.marginTop);
        } else {
            glyph.box.Y0 = baseline - glyph.objectOffset;
            glyph.box.Y1 = glyph.box.Y0 + height;
        }
    }
    m_runningBaseline = baseline;
    // Taken after the loop, because centred objects may have lowered the descent there.
    m_previousDescent = m_minDescent;
}
