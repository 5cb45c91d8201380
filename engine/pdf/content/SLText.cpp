// CSLText's text state, its glyph walk, its box and the interpretation of
// Type 3 glyph procedures; the drawing is in SLTextDraw.cpp.
#include "pdf/content/SLText.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/text/PDFType3Font.h"
#include "pdf/text/SLFont.h"
#include "render/DKOutput.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

// Holds one show operation's text state and turns its strings into glyph positions. Ordinary
// strings are stored, and Walk replays them from the start through NextGlyph, which decodes a
// code, places the glyph and moves the current point. Type 3 strings are not stored: AddString
// hands them to RenderType3String, which puts graphics objects into the glyph group at once.
// Objects are chained through their predecessors, so a walk without a line start begins where the
// previous object's walk ended. The current point is shared scratch state that a walk overwrites;
// the end point and the box are kept until a stored string is added.
CSLText::CSLText() = default;

CSLText::~CSLText()
{
    delete m_clipPath;
    // The group's items point at m_glyphSaves, so the group is emptied before this object gives up
    // its own reference to the marker.
    if (m_glyphGroup)
        m_glyphGroup->Clear();
    if (m_glyphSaves)
        m_glyphSaves->Release();
    SetFont(nullptr);
}

bool CSLText::IsEmpty() const
{
    // Type 3 strings never reach m_strings, so for them the glyph group tells whether there is
    // something to draw.
    return m_strings.empty() && (!m_glyphGroup || m_glyphGroup->GetItems().empty());
}

size_t CSLText::GetFootprint() const
{
    // Counts capacity rather than size, because reserved memory is held too. The font and the
    // glyph group are left out of the sum.
    size_t bytes = sizeof *this + m_strings.capacity() * sizeof(SLTextString);
    for (const SLTextString& string : m_strings)
        bytes += string.bytes.capacity();
    return bytes;
}

void CSLText::SetFont(CSLFont* font)
{
    CSLFont::Hold(m_font, font);
}

void CSLText::EnsureGlyphGroup()
{
    // Made on first use, so ordinary text carries no group; other methods therefore test the
    // pointer before using it.
    if (!m_glyphGroup)
        m_glyphGroup = std::make_unique<CSLGraphicsGroup>(CSLGraphicsGroup::kContent, nullptr, nullptr);
}

void CSLText::AddGlyphSave(bool save)
{
    if (!m_glyphSaves) {
        // One marker serves the whole text object. The same pointer goes into the group again for
        // each recorded operation, and its nth occurrence there stands for its nth operation.
        m_glyphSaves = static_cast<CSLSpecialOP*>(SLCreateGraphics(kSLGraphicsSpecialOP));
        m_glyphSaves->Retain();
    }
    // A restore that the marker refuses is not put into the group either. Otherwise occurrences
    // and recorded operations would no longer pair up.
    if (save)
        m_glyphSaves->RecordSave();
    else if (!m_glyphSaves->RecordRestore())
        return;
    EnsureGlyphGroup();
    m_glyphGroup->AddItem({m_glyphSaves, nullptr, SLGraphicsItem::kFromNestedStream});
}

void CSLText::CopyStateFrom(CSLText* previous)
{
    if (!previous)
        return;
    // m_atLineStart, m_type3 and the nesting guard are not copied. A new object therefore
    // continues from its predecessor's end until it is given a line start of its own.
    m_textMatrix = previous->m_textMatrix;
    m_charSpacing = previous->m_charSpacing;
    m_wordSpacing = previous->m_wordSpacing;
    m_horizontalScale = previous->m_horizontalScale;
    m_leading = previous->m_leading;
    SetFont(previous->m_font);
    m_fontSize = previous->m_fontSize;
    m_renderMode = previous->m_renderMode;
    m_rise = previous->m_rise;
    m_lineStart[0] = previous->m_lineStart[0];
    m_lineStart[1] = previous->m_lineStart[1];
    m_currentPoint[0] = previous->m_currentPoint[0];
    m_currentPoint[1] = previous->m_currentPoint[1];
    // A plain pointer without a reference: ResetCurrentPoint reads through it later, so previous
    // has to stay alive as long as this object may still be walked.
    m_predecessor = previous;
}

void CSLText::MoveCurrentPoint(double dx, double dy)
{
    m_currentPoint[0] += dx;
    m_currentPoint[1] += dy;
}

void CSLText::AdvanceInWritingMode(int32_t writingMode, double distance)
{
    // The distance is in text space and the move in user space. With a text matrix of {2, 0, 0, 2,
    // e, f}, a distance of 5 moves the point by (10, 0) in mode 0 and by (0, 10) in mode 1.
    const SLMatrix& m = m_textMatrix;
    if (writingMode == 1)
        MoveCurrentPoint(distance * m.c, distance * m.d);
    else
        MoveCurrentPoint(distance * m.a, distance * m.b);
}

void CSLText::TransformTextVector(double x, double y, double* outX, double* outY) const
{
    // Leaves out the translation, as suits widths and offsets; TransformTextPoint adds e and f for
    // positions.
    const SLMatrix& m = m_textMatrix;
    *outX = m.a * x + m.c * y;
    *outY = m.b * x + m.d * y;
}

void CSLText::TransformTextPoint(double x, double y, double* outX, double* outY) const
{
    TransformTextVector(x, y, outX, outY);
    *outX += m_textMatrix.e;
    *outY += m_textMatrix.f;
}

void CSLText::GetTextToUserMatrix(const CSLState* state, double* a, double* b, double* c, double* d) const
{
    SLMatrix m = m_textMatrix;
    // Both translations are cleared because callers want scale and direction alone, wherever the
    // text stands on the page.
    m.e = m.f = 0;
    if (state) {
        SLMatrix ctm = state->GetCTM();
        ctm.e = ctm.f = 0;
        // The text matrix applies first, then the CTM. m is an operand and the result at once, so
        // SLMatrixConcat has to allow that.
        SLMatrixConcat(m, ctm, m);
    }
    *a = m.a;
    *b = m.b;
    *c = m.c;
    *d = m.d;
}

double CSLText::GetRenderedFontSize(const CSLState* state) const
{
    double a, b, c, d;
    GetTextToUserMatrix(state, &a, &b, &c, &d);
    // The horizontal scale plays no part, as this is a height. Size 12 with an identity text
    // matrix and a CTM that doubles gives c = 0, d = 2 and so 24.
    return std::hypot(m_fontSize * c, m_fontSize * d);
}

void CSLText::ResetCurrentPoint()
{
    // The line start is kept in text space and the current point in user space, hence the
    // transform. No predecessor is needed in this case.
    if (m_atLineStart) {
        TransformTextPoint(m_lineStart[0], m_lineStart[1], &m_currentPoint[0], &m_currentPoint[1]);
        return;
    }
    if (!m_predecessor) {
        m_currentPoint[0] = m_startPoint[0];
        m_currentPoint[1] = m_startPoint[1];
        return;
    }
    // The predecessors whose end is not known yet are measured first, the
    // oldest first, without recursion.
    std::vector<CSLText*> chain;
    // Stops at an object whose end is known, or just after one at a line start, which needs
    // nothing before it. If A is at a line start and B and C follow it, the chain is C, B, A and
    // is measured A, B, C, so each finds its predecessor's end already known.
    for (CSLText* t = m_predecessor; t && !t->m_endKnown; t = t->m_atLineStart ? nullptr : t->m_predecessor)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Measure();
    // The measured end is used, not the current point that CopyStateFrom copied, since the
    // predecessor may have been given strings or been walked since then.
    m_currentPoint[0] = m_predecessor->m_endPoint[0];
    m_currentPoint[1] = m_predecessor->m_endPoint[1];
}

void CSLText::WalkBytes(const CSLState* state, const uint8_t* bytes, int32_t length, int32_t writingMode,
                        const GlyphVisitor& each)
{
    // One glyph record is reused for the whole run, so a visitor must copy whatever it wants to
    // keep.
    SLGlyphInfo glyph;
    for (int32_t at = 0; bytes && at < length;) {
        const double before[2] = {m_currentPoint[0], m_currentPoint[1]};
        // A result of 0 or less ends the string: without a length there is no telling where the
        // next code begins, and going on would loop forever.
        const int32_t used = NextGlyph(state, bytes + at, length - at, writingMode, &glyph);
        if (used <= 0)
            break;
        at += used;
        if (each)
            each(glyph, m_currentPoint[0] - before[0], m_currentPoint[1] - before[1]);
    }
}

void CSLText::Walk(const CSLState* state, const GlyphVisitor& each)
{
    // Starting afresh makes a walk repeatable, whatever the previous one did to the current point.
    ResetCurrentPoint();
    if (m_font && !m_type3) {
        const int32_t mode = m_font->IsVertical() ? 1 : 0;
        for (const SLTextString& string : m_strings) {
            double dx, dy;
            AdjustmentVector(mode, string.adjustment, &dx, &dy);
            // The adjustment is applied before the string's glyphs and outside the visitor, so the
            // moves a visitor receives do not include it.
            MoveCurrentPoint(dx, dy);
            WalkBytes(state, reinterpret_cast<const uint8_t*>(string.bytes.data()),
                      static_cast<int32_t>(string.bytes.size()), mode, each);
        }
    }
    // Kept even when nothing was walked, so that an empty object passes its start on to its
    // successor.
    m_endPoint[0] = m_currentPoint[0];
    m_endPoint[1] = m_currentPoint[1];
    m_endKnown = true;
}

void CSLText::AdjustmentVector(int32_t writingMode, double adjustment, double* dx, double* dy) const
{
    // A positive adjustment moves back against the writing direction. With 500, size 12 and scale
    // 1 the distance is -500 / 1000 * 12 = -6. The horizontal scale does not apply to vertical
    // writing.
    const double distance = -adjustment / 1000.0 * m_fontSize * (writingMode == 1 ? 1.0 : m_horizontalScale);
    const SLMatrix& m = m_textMatrix;
    *dx = distance * (writingMode == 1 ? m.c : m.a);
    *dy = distance * (writingMode == 1 ? m.d : m.b);
}

int32_t CSLText::NextGlyph(const CSLState* state, const uint8_t* bytes, int32_t length, int32_t writingMode,
                           SLGlyphInfo* info)
{
    if (!m_font || !bytes || length <= 0)
        return -1;
    uint32_t code = 0;
    double w0 = 0, w1 = 0, vx = 0, vy = 0;
    // Callers reuse info between glyphs, so the name, index and character count of the glyph
    // before are cleared before decoding.
    info->glyphName.clear();
    info->glyphIndex = -1;
    info->unicodeCount = 0;
    // The 8 is the length of info->unicode and has to change together with that array.
    const int32_t used = m_font->DecodeChar(bytes, length, &code, info->unicode, 8, &info->unicodeCount, &w0, &w1,
                                            &vx, &vy, &info->glyphName, &info->glyphIndex);
    if (used <= 0)
        return -1;
    info->code = code;
    // Word spacing belongs to the single-byte code 32. A longer code that merely contains the byte
    // 0x20 does not get it.
    const bool space = used == 1 && bytes[0] == 0x20;
    double tx = 0, ty = 0;
    if (writingMode == 1) {
        // Vertical writing advances down the column only.
        ty = w1 * m_fontSize + m_charSpacing + (space ? m_wordSpacing : 0);
    } else {
        // The spacings are scaled along with the width. A space with w0 = 0.5, size 10, character
        // spacing 1, word spacing 2 and scale 0.8 advances (5 + 1 + 2) * 0.8 = 6.4.
        tx = (w0 * m_fontSize + m_charSpacing + (space ? m_wordSpacing : 0)) * m_horizontalScale;
    }
    info->advance[0] = tx;
    info->advance[1] = ty;
    const SLMatrix& m = m_textMatrix;
    const double ox = vx * m_fontSize, oy = vy * m_fontSize;
    // The rise and the origin offset (vx, vy) shift where this glyph is placed but not the current
    // point, so they do not add up along the line.
    double x = m_currentPoint[0] + m_rise * m.c - (ox * m.a + oy * m.c);
    double y = m_currentPoint[1] + m_rise * m.d - (ox * m.b + oy * m.d);
    // Type 3 positions stay in user space because RenderType3String applies the CTM itself through
    // the glyph's matrix; doing it here as well would apply it twice.
    if (state && !m_type3)
        SLMatrixTransformPoint(&x, &y, state->GetCTM(), x, y);
    info->position[0] = x;
    info->position[1] = y;
    MoveCurrentPoint(tx * m.a + ty * m.c, tx * m.b + ty * m.d);
    return used;
}

void CSLText::GetFontInfo(const CSLState* state, SLTextFontInfo* info) const
{
    *info = SLTextFontInfo();
    double a, b, c, d;
    GetTextToUserMatrix(state, &a, &b, &c, &d);
    const double sx = m_fontSize * m_horizontalScale, sy = m_fontSize;
    // The first row carries the horizontal scale and the second does not: size 10 and scale 0.5
    // with identity matrices give {5, 0, 0, 10}.
    info->glyphMatrix[0] = sx * a;
    info->glyphMatrix[1] = sx * b;
    info->glyphMatrix[2] = sy * c;
    info->glyphMatrix[3] = sy * d;
    info->scaledSize = sx;
    info->size = sy;
    if (state && state->GetFillColorSpace()) {
        state->GetFillColorSpace()->GetRGB(state->FillColor(), info->color, false);
        // Checked for finiteness first, because std::clamp passes a NaN through unchanged.
        for (double& channel : info->color)
            channel = std::isfinite(channel) ? std::clamp(channel, 0.0, 1.0) : 0.0;
    }
    // Without a font the matrix, sizes and colour are still valid, and the remaining fields keep
    // their defaults.
    if (!m_font)
        return;
    const std::string& name = m_font->GetBaseFont().empty() ? m_font->GetResourceName() : m_font->GetBaseFont();
    info->fontName.assign(name.begin(), name.end());
    const CDPKObjectHandle& object = m_font->GetFontObject();
    info->indirect = object.IsReference();
    info->objectNumber = info->indirect ? object.GetRefNumber() : -1;
    info->fontOption = m_font->GetSerial();
    info->charset = m_font->GetCharset();
    info->writingMode = m_font->IsVertical() ? 1 : 0;
    info->bold = m_font->GetStyle();
}

void CSLText::GetBBox(double box[4], CSLState* state)
{
    if (m_hasBox) {
        std::copy(m_box, m_box + 4, box);
        return;
    }
    // The order is left, top, right, bottom. Type 3 text and text without a font keep the zeros.
    double out[4] = {0, 0, 0, 0};
    if (m_font && !m_type3) {
        const SLMatrix& m = m_textMatrix;
        // q is the em height in user space. For text turned by a right angle a and d are 0, so c
        // supplies it: size 12 with {0, 1, -1, 0} gives q = 12.
        double q = std::fabs(m_fontSize * m.d);
        if (m_fontSize * m.a * m_horizontalScale == 0 && m_fontSize * m.d == 0)
            q = std::fabs(m_fontSize * m.c);
        const double ascent = std::fabs(m_font->GetAscent()), descent = std::fabs(m_font->GetDescent());
        bool first = true;
        Walk(state, [&](SLGlyphInfo& glyph, double ax, double ay) {
            double wx = ax, wy = ay;
            if (state)
                SLMatrixTransformVector(state->GetCTM(), &wx, &wy, ax, ay);
            wx -= m_charSpacing * m_horizontalScale * m.a;
            const double px = glyph.position[0], py = glyph.position[1];
            double left, right, lower, upper;
            // The glyph's move in user space selects the case: upward, downward, leftward, else
            // rightward. For rightward text at (100, 700) with wx = 6, q = 12, ascent 0.75 and
            // descent 0.25 the edges are left 100, right 106, lower 697 and upper 709.
            if (ay > 0) {
                left = px - q * ascent;
                right = px + q * descent;
                lower = py;
                upper = py + q;
            } else if (ay < 0) {
                left = px - q * descent;
                right = px + q;
                lower = py - q * ascent;
                upper = py;
            } else if (ax < 0) {
                left = px + wx;
                right = px;
                lower = py - q * ascent;
                upper = py + q * descent;
            } else {
                left = px;
                right = px + wx;
                lower = py - q * descent;
                upper = py + q * ascent;
            }
            // Left and bottom come from the first glyph, while right and top are overwritten until
            // the last one.
            if (first) {
                out[0] = left;
                out[3] = lower;
                first = false;
            }
            out[2] = right;
            out[1] = upper;
        });
        if (out[1] < out[3])
            std::swap(out[1], out[3]);
    }
    std::copy(out, out + 4, m_box);
    m_hasBox = true;
    std::copy(out, out + 4, box);
}

void CSLText::AddString(const uint8_t* bytes, int32_t length, CSLState* state, double adjustment)
{
    SLTextString string;
    string.adjustment = adjustment;
    // Null or empty bytes still make a string, because its adjustment has to move the current
    // point.
    if (bytes && length > 0)
        string.bytes.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    if (m_type3) {
        RenderType3String(state, string);
        return;
    }
    m_strings.push_back(std::move(string));
    // The kept end and box describe the strings before this one, so both are dropped and computed
    // again on demand.
    m_endKnown = false;
    m_hasBox = false;
}

void CSLText::RenderType3String(CSLState* state, const SLTextString& string)
{
    // The kind is checked before the cast below, which is unchecked.
    if (!m_font || m_font->GetKind() != kSLFontType3 || !state)
        return;
    auto* font = static_cast<CPDFType3Font*>(m_font);
    CSLResourceScope* owner = GetOwner();
    CSLDocResourceCache* cache = owner ? owner->GetCache() : nullptr;
    CPDFParser* parser = owner ? owner->GetParser() : nullptr;
    // No strings are kept to walk again, so a later string of the same object continues from the
    // end stored by the previous call.
    if (!m_endKnown)
        ResetCurrentPoint();
    else {
        m_currentPoint[0] = m_endPoint[0];
        m_currentPoint[1] = m_endPoint[1];
    }
    double dx, dy;
    AdjustmentVector(0, string.adjustment, &dx, &dy);
    MoveCurrentPoint(dx, dy);

    // A glyph procedure that shows text in this font again, or nests too
    // deep, is skipped: the font joins the nesting of the interpretation
    // while its procedures run.
    CSLNestingGuard own;
    // The same guard is handed to the interpreter below, so text shown inside a glyph procedure
    // counts towards the same nesting.
    CSLNestingGuard* guard = m_nesting ? m_nesting : &own;
    CSLNestingScope nesting(guard, m_font->GetFontObject().HasValue() ? m_font->GetFontObject()
                                                                      : CDPKObjectHandle::None());
    const bool allowed = nesting.Entered();
    const uintptr_t fontKey = CSLDocResourceCache::FontKey(m_font->GetFontObject());
    std::unique_ptr<CSLResourceScope> scope;
    if (allowed && parser) {
        const CDPKObjectHandle resources = font->GetResources();
        scope = std::make_unique<CSLResourceScope>(
            parser, resources.GetKind() == kOLKindDict + 1 ? resources : CDPKObjectHandle::Null(), owner, cache,
            owner ? owner->ImagesOff() : false);
    }
    const double* fm = font->GetFontMatrix();
    const SLMatrix fontMatrix = {fm[0], fm[1], fm[2], fm[3], fm[4], fm[5]};
    const SLMatrix size = {m_fontSize * m_horizontalScale, 0, 0, m_fontSize, 0, 0};
    SLMatrix textLinear = m_textMatrix;
    textLinear.e = textLinear.f = 0;
    SLMatrix glyphToText;
    // Glyph space goes through the font matrix, then the size and scale, then the text matrix. A
    // font matrix of 0.001 at size 12 gives 0.012, so 500 glyph units become 6.
    SLMatrixConcat(fontMatrix, size, glyphToText);
    SLMatrixConcat(glyphToText, textLinear, glyphToText);

    const auto* bytes = reinterpret_cast<const uint8_t*>(string.bytes.data());
    const int32_t length = static_cast<int32_t>(string.bytes.size());
    SLGlyphInfo glyph;
    for (int32_t at = 0; at < length;) {
        // Passes no state, which leaves the position in user space; the CTM enters once, through
        // glyphCTM.
        const int32_t used = NextGlyph(nullptr, bytes + at, length - at, 0, &glyph);
        if (used <= 0)
            break;
        at += used;
        // Tested after decoding, so that a skipped glyph still advances the text and what follows
        // keeps its place.
        if (!allowed || !scope)
            continue;
        const SLType3Glyph* made = cache ? cache->FindType3Glyph(fontKey, static_cast<int32_t>(glyph.code)) : nullptr;
        if (!made) {
            const CDPKObjectHandle proc = font->GetCharProc(static_cast<int32_t>(glyph.code));
            if (!proc.HasValue())
                continue;
            // Interpreted once in glyph space; where it is shown, the
            // objects are placed by the glyph's matrix.
            CSLState start;
            start.SetFillColorSpace(state->GetFillColorSpace());
            start.SetStrokeColorSpace(state->GetStrokeColorSpace());
            std::copy(state->FillColor(), state->FillColor() + CSLState::kMaxColorComps, start.FillColor());
            std::copy(state->StrokeColor(), state->StrokeColor() + CSLState::kMaxColorComps, start.StrokeColor());
            CSLContentStream interpreter;
            interpreter.SetGuard(guard);
            interpreter.SetGlyphProcedure(true);
            interpreter.ProcessStream(nullptr, parser, proc, &start, cache, scope.get(), CSLContentStream::kModeDraw);
            if (cache) {
                made = cache->AddType3Glyph(fontKey, static_cast<int32_t>(glyph.code), interpreter.Items(),
                                            interpreter.GetGlyphMetrics());
            } else {
                for (const SLGraphicsItem& item : interpreter.Items())
                    delete item.state;
            }
            interpreter.Clear();
            if (!made)
                continue;
        }
        // A glyph that declared its box (d1) takes the colour of the text.
        const bool uncoloured = made->metrics[2] != 0 || made->metrics[3] != 0 || made->metrics[4] != 0 ||
                                made->metrics[5] != 0;
        // The position from NextGlyph, with rise and origin offset included, becomes the
        // translation of the glyph's matrix.
        SLMatrix place = glyphToText;
        place.e = glyph.position[0];
        place.f = glyph.position[1];
        SLMatrix glyphCTM;
        SLMatrixConcat(place, state->GetCTM(), glyphCTM);
        // A glyph is drawn inside a saved state, so that the clips it sets
        // end with it; the saves and restores its procedure makes (and the
        // boxes of the forms it places) follow in their order. A marker is
        // shared by every use of the glyph, so its operations are copied
        // into this object's own.
        EnsureGlyphGroup();
        AddGlyphSave(true);
        // Counts how often each marker has been met in this glyph. If one marker holds a save and
        // then a restore, its first occurrence replays operation 0, the save, and its second
        // operation 1, the restore.
        std::unordered_map<const CSLSpecialOP*, uint64_t> replayed;
        for (const SLGraphicsItem& item : made->items) {
            if (item.object->GetType() == kSLGraphicsSpecialOP) {
                const auto* marker = static_cast<const CSLSpecialOP*>(item.object);
                const uint64_t at = replayed[marker]++;
                if (at < marker->GetOperationCount())
                    AddGlyphSave(marker->GetOperation(at));
                continue;
            }
            if (!item.state)
                continue;
            // The glyph's items are shared between uses, so the matrix, colours and alpha of this
            // use go into a copy of the state.
            auto* placed = new CSLState(item.state);
            placed->SetCTM(glyphCTM);
            // The item's own matrix is concatenated onto the glyph's, which keeps the
            // transformations its procedure made.
            placed->ConcatCTM(item.state->GetCTM());
            if (uncoloured) {
                placed->SetFillColorSpace(state->GetFillColorSpace());
                placed->SetStrokeColorSpace(state->GetStrokeColorSpace());
                std::copy(state->FillColor(), state->FillColor() + CSLState::kMaxColorComps, placed->FillColor());
                std::copy(state->StrokeColor(), state->StrokeColor() + CSLState::kMaxColorComps,
                          placed->StrokeColor());
            }
            // Alpha and blend mode come from the text for coloured glyphs too, unlike the colours
            // above.
            placed->m_fillAlpha = state->m_fillAlpha;
            placed->m_strokeAlpha = state->m_strokeAlpha;
            placed->m_blendMode = state->m_blendMode;
            // An item the group refuses leaves its state with this method, which has to delete it.
            if (!m_glyphGroup->AddItem({item.object, placed, SLGraphicsItem::kFromNestedStream}))
                delete placed;
        }
        // Restores the glyph's procedure left open, then its own.
        while (m_glyphSaves->GetSaves() > m_glyphSaves->GetRestores())
            AddGlyphSave(false);
    }
    // Stored here because a later walk could not find this end again without the strings; the next
    // string and any successor start from it.
    m_endPoint[0] = m_currentPoint[0];
    m_endPoint[1] = m_currentPoint[1];
    m_endKnown = true;
}
