// The text operators of the content interpreter in its passes: the drawing
// pass makes a text object at BT and a new one after every show, each
// continuing the text state of the one before; the text pass hands every
// decoded character to the page's text distiller; the text-stream pass
// builds a text run per shown string; the font pass only loads the fonts.
#include "pdf/content/SLContentStream.h"

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLText.h"
#include "pdf/content/SLTextEngineRequests.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/parser/ContentTextStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLString.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/EUCodeToGBK.h"
#include "pdf/text/PDFTextDistiller.h"
#include "pdf/text/PDFType3Font.h"
#include "pdf/text/SLFont.h"

#include <algorithm>
#include <cmath>

namespace {

double Number(const CDPKObjectHandle& operand)
{
    const double value = operand.GetNumber();
    return std::isfinite(value) ? value : 0.0;
}

const COLString* StringOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindString + 1 ? static_cast<const COLString*>(handle.GetObject()) : nullptr;
}

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

int32_t ColorByte(double v)
{
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 0.0, 1.0) * 255) : 0;
}

void RGBOf(const CSLColorSpace* space, const double* components, int32_t out[3])
{
    double rgb[3] = {0, 0, 0};
    if (space)
        space->GetRGB(components, rgb, false);
    for (int32_t i = 0; i < 3; ++i)
        out[i] = ColorByte(rgb[i]);
}

// The size the text-stream pass asks the engine for glyph boxes at; the
// boxes come back in ems whatever the size.
constexpr double kBoxRequestSize = 64;

// Grows box (page space: least x, least y, greatest x, greatest y) by the
// corners of an outline box given in ems, carried by the glyph matrix (an em
// to page space, without translation) from the origin (x, y).
void GrowByOutline(const double glyphMatrix[4], double x, double y, const __DK_BOX& outline, double box[4])
{
    const double corners[4][2] = {{outline.x0, outline.y0},
                                  {outline.x0, outline.y1},
                                  {outline.x1, outline.y0},
                                  {outline.x1, outline.y1}};
    for (const auto& corner : corners) {
        const double px = x + glyphMatrix[0] * corner[0] + glyphMatrix[2] * corner[1];
        const double py = y + glyphMatrix[1] * corner[0] + glyphMatrix[3] * corner[1];
        if (!std::isfinite(px) || !std::isfinite(py))
            return;
        box[0] = std::min(box[0], px);
        box[1] = std::min(box[1], py);
        box[2] = std::max(box[2], px);
        box[3] = std::max(box[3], py);
    }
}

// The font's FontBBox (glyph space) through its FontMatrix: a box in ems.
__DK_BOX Type3GlyphBox(const CPDFType3Font* font)
{
    const double* m = font->GetFontMatrix();
    const double* b = font->GetBBox();
    const double xs[2] = {b[0], b[2]}, ys[2] = {b[1], b[3]};
    __DK_BOX box{0, 0, 0, 0};
    bool first = true;
    for (double x : xs) {
        for (double y : ys) {
            const double tx = m[0] * x + m[2] * y + m[4], ty = m[1] * x + m[3] * y + m[5];
            box.x0 = first ? tx : std::min(box.x0, tx);
            box.y0 = first ? ty : std::min(box.y0, ty);
            box.x1 = first ? tx : std::max(box.x1, tx);
            box.y1 = first ? ty : std::max(box.y1, ty);
            first = false;
        }
    }
    return box;
}

}  // namespace

CSLResourceScope* CSLContentStream::FontScope() const
{
    if (m_mode != kModeDraw && m_textScope)
        return m_textScope.get();
    return m_scope ? m_scope : m_textScope.get();
}

void CSLContentStream::DropText()
{
    if (m_text)
        m_text->Release();
    m_text = nullptr;
}

void CSLContentStream::DropSpareText()
{
    if (m_spareText)
        m_spareText->Release();
    m_spareText = nullptr;
}

void CSLContentStream::StartTextObject()
{
    CSLText* text = m_spareText;
    m_spareText = nullptr;
    if (text) {
        // Only positioning and spacing operators touched it.
        text->m_textMatrix = {1, 0, 0, 1, 0, 0};
        text->m_lineStart[0] = text->m_lineStart[1] = 0;
    } else {
        text = static_cast<CSLText*>(SLCreateGraphics(kSLGraphicsText));
        text->Retain();
    }
    text->m_horizontalScale = m_carriedScale * 0.01;
    text->m_rise = m_carriedRise;
    text->m_charSpacing = m_state->m_charSpacing;
    text->m_wordSpacing = m_state->m_wordSpacing;
    text->m_leading = m_state->m_leading;
    text->m_renderMode = m_state->m_renderMode;
    text->m_atLineStart = true;
    text->ResetCurrentPoint();
    text->SetOwner(FontScope());
    DropText();
    m_text = text;
}

void CSLContentStream::OpBeginText(const CDPKObjectHandle*, int32_t)
{
    // A block left open is ended first.
    if (m_text && m_mode == kModeDraw)
        OpEndText(nullptr, 0);
    StartTextObject();
}

void CSLContentStream::OpEndText(const CDPKObjectHandle*, int32_t)
{
    if (!m_text)
        return;
    m_carriedScale = m_text->m_horizontalScale * 100;
    m_carriedRise = m_text->m_rise;
    // The object that ends a block is recorded when it holds glyphs, or
    // when it closes a clip its block gathered in a clipping render mode;
    // an empty one records nothing (BT after BT, or BT ET around nothing).
    const bool clips = m_text->m_renderMode >= CSLText::kFillClip && m_text->m_renderMode <= CSLText::kClip;
    if (m_mode == kModeDraw && (!m_text->IsEmpty() || (clips && m_text->GetPredecessor()))) {
        m_text->MarkBlockEnd();
        AppendWithSnapshot(m_text);
    } else if (m_mode == kModeDraw && m_text->IsEmpty() && !m_text->GetPredecessor() &&
               m_text->GetRefCount() == 1) {
        // Nothing shown and nothing refers to it: the next BT reuses it.
        DropSpareText();
        m_spareText = m_text;
        m_text = nullptr;
        return;
    }
    DropText();
}

void CSLContentStream::OpCharSpacing(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_charSpacing = Number(operands[0]);
    if (m_text)
        m_text->m_charSpacing = m_state->m_charSpacing;
}

void CSLContentStream::OpWordSpacing(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_wordSpacing = Number(operands[0]);
    if (m_text)
        m_text->m_wordSpacing = m_state->m_wordSpacing;
}

void CSLContentStream::OpLeading(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_leading = Number(operands[0]);
    if (m_text)
        m_text->m_leading = m_state->m_leading;
}

void CSLContentStream::OpRenderMode(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_renderMode = operands[0].GetInteger();
    if (m_text)
        m_text->m_renderMode = m_state->m_renderMode;
}

void CSLContentStream::OpHorizontalScale(const CDPKObjectHandle* operands, int32_t)
{
    if (m_text)
        m_text->m_horizontalScale = Number(operands[0]) * 0.01;
}

void CSLContentStream::OpRise(const CDPKObjectHandle* operands, int32_t)
{
    if (m_text)
        m_text->m_rise = Number(operands[0]);
}

void CSLContentStream::OpFont(const CDPKObjectHandle* operands, int32_t)
{
    CSLResourceScope* scope = FontScope();
    if (!scope)
        return;
    CSLFont* font = scope->GetFont(operands[0].GetName(), m_mode == kModeText ? kSLFontMetricsOnly : 0);
    if (!font)
        return;
    // The font pass only makes the fonts: the document's cache keeps them.
    if (m_mode != kModeFonts) {
        m_state->SetFont(font);
        m_state->m_fontSize = Number(operands[1]);
        m_state->m_changes |= CSLState::kChangeFont;
    }
    font->Release();
}

void CSLContentStream::MoveLineStart(double tx, double ty)
{
    m_text->m_lineStart[0] += tx;
    m_text->m_lineStart[1] += ty;
    m_text->m_atLineStart = true;
    m_text->ResetCurrentPoint();
}

void CSLContentStream::OpMoveText(const CDPKObjectHandle* operands, int32_t)
{
    if (m_text)
        MoveLineStart(Number(operands[0]), Number(operands[1]));
}

void CSLContentStream::OpMoveTextLeading(const CDPKObjectHandle* operands, int32_t)
{
    const double ty = Number(operands[1]);
    m_state->m_leading = -ty;
    if (!m_text)
        return;
    m_text->m_leading = -ty;
    MoveLineStart(Number(operands[0]), ty);
}

void CSLContentStream::OpNextLine(const CDPKObjectHandle*, int32_t)
{
    if (m_text)
        MoveLineStart(0, -m_text->m_leading);
}

void CSLContentStream::OpTextMatrix(const CDPKObjectHandle* operands, int32_t)
{
    if (!m_text)
        return;
    m_text->m_textMatrix = {Number(operands[0]), Number(operands[1]), Number(operands[2]),
                            Number(operands[3]), Number(operands[4]), Number(operands[5])};
    m_text->m_lineStart[0] = m_text->m_lineStart[1] = 0;
    m_text->m_atLineStart = true;
    m_text->ResetCurrentPoint();
}

bool CSLContentStream::CanShow() const
{
    return m_text && m_state->GetFont();
}

void CSLContentStream::ShowString(const CDPKObjectHandle& string, double adjustment)
{
    const COLString* bytes = StringOf(string);
    const uint8_t* data = bytes ? bytes->GetBytes() : nullptr;
    const int32_t length = bytes && data ? bytes->GetLength() : 0;
    if (m_mode == kModeText) {
        ExtractString(data, length);
        return;
    }
    if (m_mode == kModeTextStream) {
        StreamString(data, length);
        return;
    }
    if (m_mode != kModeDraw)
        return;
    CSLFont* font = m_state->GetFont();
    m_text->SetFont(font);
    m_text->m_fontSize = m_state->m_fontSize;
    m_text->m_type3 = font->GetKind() == kSLFontType3;
    // A number with no string after it still moves what follows.
    if (length <= 0 && adjustment == 0)
        return;
    m_text->SetOwner(FontScope());
    if (m_text->m_type3)
        m_text->EnsureGlyphGroup();
    m_text->SetNesting(GetGuard());
    m_text->AddString(data, length, m_state, adjustment);
    m_text->SetNesting(nullptr);
}

void CSLContentStream::FinishShow()
{
    if (m_mode != kModeDraw) {
        // The text passes keep one object per block and move its position.
        return;
    }
    // The shown object is filed; a new one continues its text state.
    auto* next = static_cast<CSLText*>(SLCreateGraphics(kSLGraphicsText));
    next->Retain();
    next->CopyStateFrom(m_text);
    next->SetOwner(FontScope());
    AppendWithSnapshot(m_text);
    DropText();
    m_text = next;
}

void CSLContentStream::OpShowText(const CDPKObjectHandle* operands, int32_t)
{
    if (!CanShow())
        return;
    if (m_mode == kModeDraw) {
        m_text->SetFont(m_state->GetFont());
        m_text->m_fontSize = m_state->m_fontSize;
        m_text->m_type3 = m_state->GetFont()->GetKind() == kSLFontType3;
    }
    ShowString(operands[0], 0);
    FinishShow();
}

void CSLContentStream::OpNextLineShow(const CDPKObjectHandle* operands, int32_t count)
{
    OpNextLine(nullptr, 0);
    OpShowText(operands, count);
}

void CSLContentStream::OpSpacingNextLineShow(const CDPKObjectHandle* operands, int32_t)
{
    // aw and ac are Tw and Tc as the operator sets them: they stay in force
    // after the show.
    m_state->m_wordSpacing = Number(operands[0]);
    m_state->m_charSpacing = Number(operands[1]);
    if (m_text) {
        m_text->m_wordSpacing = m_state->m_wordSpacing;
        m_text->m_charSpacing = m_state->m_charSpacing;
    }
    OpNextLineShow(operands + 2, 1);
}

void CSLContentStream::OpShowTextArray(const CDPKObjectHandle* operands, int32_t)
{
    if (!CanShow())
        return;
    auto* array = static_cast<COLArray*>(operands[0].GetObject());
    if (!array)
        return;
    if (m_mode == kModeDraw) {
        m_text->SetFont(m_state->GetFont());
        m_text->m_fontSize = m_state->m_fontSize;
        m_text->m_type3 = m_state->GetFont()->GetKind() == kSLFontType3;
    }
    const int32_t mode = m_state->GetFont()->IsVertical() ? 1 : 0;
    // Adjacent numbers add up; a number after the last string still moves
    // the text that follows.
    double pending = 0;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle element = array->GetAt(i);
        const int32_t kind = element.GetValueKind();
        if (kind == kOLKindInteger || kind == kOLKindReal) {
            const double number = Number(element);
            if (m_mode == kModeDraw) {
                pending += number;
            } else {
                double dx, dy;
                m_text->m_fontSize = m_state->m_fontSize;
                m_text->AdjustmentVector(mode, number, &dx, &dy);
                m_text->MoveCurrentPoint(dx, dy);
            }
        } else if (kind == kOLKindString) {
            const COLString* string = StringOf(element);
            if (m_mode == kModeDraw && (!string || string->GetLength() <= 0))
                continue;
            ShowString(element, pending);
            pending = 0;
        }
    }
    if (m_mode == kModeDraw && pending != 0)
        ShowString(CDPKObjectHandle(), pending);
    FinishShow();
}

// ---- The text pass ----

namespace {

// Names and advance of the typesetting fonts whose codes pass through the
// EU-to-GBK table.
void EUCharacter(const CSLFont* font, uint32_t code, double renderedSize, int32_t* unicode, int32_t* count,
                 double* dx)
{
    CEUCodeToGBK* table = GetEUCodeToGBK();
    ICodeConvert* convert = GetCodeConvert();
    if (!table || !convert)
        return;
    // The decoded code keeps its first byte low; the table wants it high.
    const uint32_t bigEndian = ((code & 0xFF) << 8) | ((code >> 8) & 0xFF);
    const uint32_t gb = table->Map(bigEndian & 0xFFFF);
    uint32_t lookup = CEUCodeToGBK::FullWidthToASCII(gb);
    if (lookup == 0)
        lookup = gb < 129 ? gb : (((gb & 0xFF) << 8) | ((gb >> 8) & 0xFF));
    uint16_t value = 0;
    convert->CodeToUnicode(936, lookup, &value);
    if (value != 0) {
        unicode[0] = value;
        *count = std::max(*count, 1);
    }
    const double e = renderedSize;
    if (std::fabs(*dx - e) < 0.1 * e)
        *dx = 0.15 * e + 0.5 * *dx;
    uint16_t low = 0;
    convert->CodeToUnicode(936, code & 0xFFFF, &low);
    if (low != 0 && (font->HasFontFile() || value == 0)) {
        unicode[0] = low;
        *count = std::max(*count, 1);
    }
}

}  // namespace

void CSLContentStream::ExtractString(const uint8_t* bytes, int32_t length)
{
    if (!m_distiller || !m_text || length <= 0)
        return;
    CSLFont* font = m_state->GetFont();
    m_text->SetFont(font);
    m_text->m_fontSize = m_state->m_fontSize;
    const int32_t mode = font->IsVertical() ? 1 : 0;
    const bool eu = CEUCodeToGBK::IsEUFontName(font->GetBaseFont().c_str());
    const double rendered = m_text->GetRenderedFontSize(m_state);
    const SLMatrix& ctm = m_state->GetCTM();
    // Text of a hidden layer moves the position but is not read.
    const bool shown = m_hiddenSections == 0;
    if (shown)
        m_distiller->BeginRun(m_state, m_text);
    m_text->WalkBytes(m_state, bytes, length, mode, [&](SLGlyphInfo& glyph, double ux, double uy) {
        // The advance in page space.
        double dx, dy;
        SLMatrixTransformVector(ctm, &dx, &dy, ux, uy);
        if (eu && glyph.code > 0xFF) {
            const double original = dx;
            EUCharacter(font, glyph.code, rendered, glyph.unicode, &glyph.unicodeCount, &dx);
            // The current point follows the narrowed advance.
            if (original != 0)
                m_text->MoveCurrentPoint((dx - original) / original * ux, (dx - original) / original * uy);
        }
        if (shown)
            m_distiller->AddChars(m_state, glyph.unicode, glyph.unicodeCount, glyph.position[0], glyph.position[1], dx,
                                  dy);
    });
    if (shown)
        m_distiller->EndRun();
}

// ---- The text-stream pass ----

void CSLContentStream::StreamString(const uint8_t* bytes, int32_t length)
{
    if (!m_textStream || !m_text || length <= 0)
        return;
    CSLFont* font = m_state->GetFont();
    m_text->SetFont(font);
    m_text->m_fontSize = m_state->m_fontSize;
    const int32_t mode = font->IsVertical() ? 1 : 0;
    SLTextRun run;
    run.baseFontStripped = Wide(font->GetBaseFontStripped());
    run.baseFont = Wide(font->GetBaseFont());
    run.encodingName = Wide(font->GetEncodingName());
    run.resourceName = font->GetResourceName();
    run.charset = font->GetCharset();
    run.vertical = mode == 1;
    run.embedded = font->HasFontFile();
    run.fontSize = m_state->m_fontSize;
    run.horizontalScale = m_text->m_horizontalScale * 100;
    RGBOf(m_state->GetFillColorSpace(), m_state->FillColor(), run.fillRGB);
    RGBOf(m_state->GetStrokeColorSpace(), m_state->StrokeColor(), run.strokeRGB);
    run.fillColor = run.fillRGB[0] + run.fillRGB[1] * 256 + run.fillRGB[2] * 65536;
    run.lineWidth = m_state->m_lineWidth;
    run.renderMode = m_text->m_renderMode;

    const SLMatrix& ctm = m_state->GetCTM();
    const SLMatrix& tm = m_text->m_textMatrix;
    const double size = m_state->m_fontSize;
    // Text space's up vector (one font size) in page space, for the boxes.
    double upX, upY;
    SLMatrixTransformVector(ctm, &upX, &upY, size * tm.c, size * tm.d);
    const double ascent = font->GetAscent(), descent = font->GetDescent();
    // Every glyph is handed to the document's font engine, whose outline
    // box joins the cell: ink above the ascent or past the advance (accents,
    // swashes, a descriptor with wrong metrics) stays inside the glyph box.
    SLTextFontInfo info;
    m_text->GetFontInfo(m_state, &info);
    const bool type3 = font->GetKind() == kSLFontType3;
    CDPKFontEngine* engine = !type3 ? font->GetEngine() : nullptr;
    const CFontEngine::FontRequest face = SLEngineFontRequest(info, font, kBoxRequestSize, kBoxRequestSize);
    // A Type 3 glyph with a procedure draws within the font's box, carried
    // into ems by the font matrix.
    const __DK_BOX type3Box = type3 ? Type3GlyphBox(static_cast<const CPDFType3Font*>(font)) : __DK_BOX{0, 0, 0, 0};
    std::wstring text;
    m_text->WalkBytes(m_state, bytes, length, mode, [&](SLGlyphInfo& glyph, double ux, double uy) {
        double ax, ay;
        SLMatrixTransformVector(ctm, &ax, &ay, ux, uy);
        SLTextGlyph record;
        record.code = static_cast<int32_t>(glyph.code);
        for (int32_t i = 0; i < glyph.unicodeCount; ++i) {
            record.unicode.push_back(static_cast<uint32_t>(glyph.unicode[i]));
            text.push_back(static_cast<wchar_t>(glyph.unicode[i]));
        }
        if (!glyph.glyphName.empty())
            record.name = Wide(glyph.glyphName);
        record.origin[0] = glyph.position[0];
        record.origin[1] = glyph.position[1];
        // The glyph cell: from the descent to the ascent across the advance.
        const double px = glyph.position[0], py = glyph.position[1];
        const double xs[4] = {px + descent * upX, px + ascent * upX, px + ax + descent * upX, px + ax + ascent * upX};
        const double ys[4] = {py + descent * upY, py + ascent * upY, py + ay + descent * upY, py + ay + ascent * upY};
        record.box[0] = *std::min_element(xs, xs + 4);
        record.box[1] = *std::min_element(ys, ys + 4);
        record.box[2] = *std::max_element(xs, xs + 4);
        record.box[3] = *std::max_element(ys, ys + 4);
        __DK_BOX outline;
        if (engine && engine->GetGlyphBBox(face, SLEngineGlyphRequest(glyph, font, 0, 0), &outline))
            GrowByOutline(info.glyphMatrix, px, py, outline, record.box);
        if (type3 && static_cast<const CPDFType3Font*>(font)->GetCharProc(static_cast<int32_t>(glyph.code)).HasValue())
            GrowByOutline(info.glyphMatrix, px, py, type3Box, record.box);
        const double unit = size != 0 ? 1000 / size : 0;
        record.width = static_cast<int32_t>(std::lround(glyph.advance[0] * unit));
        record.verticalDisplacement = static_cast<int32_t>(std::lround(glyph.advance[1] * unit));
        for (int32_t i = 0; i < 2; ++i) {
            run.box[i] = std::min(run.box[i], record.box[i]);
            run.box[i + 2] = std::max(run.box[i + 2], record.box[i + 2]);
        }
        run.glyphs.push_back(std::move(record));
    });
    // Text of a hidden layer moves the position but is not handed on.
    if (m_hiddenSections > 0)
        return;
    run.text = text;
    const SLClipRecord* clip = m_state->GetClipRecord();
    m_textStream->Append(run, clip ? clip->GetHead() : nullptr);
}
