// CSLText's drawing: glyph bitmaps from the document's font engine, filled
// and stroked glyph outlines, greeked boxes for glyphs too small to read,
// the clip outlines of the clip render modes, and the graphics objects of
// Type 3 glyphs.
#include "pdf/content/SLText.h"

#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLMaskedDrawing.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLTextEngineRequests.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/text/SLFont.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Outlines are taken from the engine at no fewer pixels an em than this,
// then scaled to the device.
constexpr double kOutlineSize = 64;
// Above this em size DrawGlyphBitmap gives the glyph up to its outline, and OutlineSize stops
// growing: a larger glyph is then scaled up from an outline of this size.
constexpr double kMaxEngineSize = 4000;
// Below this share of the scale a matrix entry counts as zero.
constexpr double kUprightTolerance = 1e-4;
// How much lighter a greeked box is than its text, per channel.
constexpr int32_t kGreekLighten = 50;
constexpr uint8_t kGreekPattern = 0xA0;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2. The cast needs a value that fits 32 bits.
int32_t RoundHalfAway32(double v)
{
    return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// One em of text space in device pixels: the rows' longer length.
double EmPixels(const SLMatrix& g)
{
    // For a matrix with a = 12 and d = -10 and no other terms this is 12. The view test, the
    // outline size and the upright tolerance are all measured against it.
    return std::max(std::hypot(g.a, g.b), std::hypot(g.c, g.d));
}

// Glyphs stand upright on a y-down device: no rotation, no shear, no
// mirroring.
bool Upright(const SLMatrix& g)
{
    // The tolerance grows with the glyph: at 100 pixels an em, b and c may each be up to 0.01. A
    // matrix of zeros is not upright, since a must be above 0.
    const double scale = EmPixels(g);
    return g.a > 0 && g.d < 0 && std::fabs(g.b) <= kUprightTolerance * scale &&
           std::fabs(g.c) <= kUprightTolerance * scale;
}

// The pixels an em the engine gives a glyph's outline in, and the
// transform that takes that outline (y up) through the glyph's device
// matrix to its place.
double OutlineSize(const SLMatrix& toDevice)
{
    // An em of 12.3 pixels asks for 64, 100.2 asks for 101 and 5000 asks for 4000. The limits
    // change the detail of the outline but not the drawn size, because OutlineTransform divides by
    // the same number.
    return std::clamp(std::ceil(EmPixels(toDevice)), kOutlineSize, kMaxEngineSize);
}

// The size must be the one used in the font request. At 12 pixels an em and size 64, a is 12 / 64
// = 0.1875, which brings an outline 64 pixels wide back to 12. The position has to be in device
// space already, as Draw leaves it.
__DK_MATRIX OutlineTransform(const SLMatrix& toDevice, double size, const SLGlyphInfo& glyph)
{
    return __DK_MATRIX{float(toDevice.a / size), float(toDevice.b / size), float(toDevice.c / size),
                       float(toDevice.d / size), float(glyph.position[0]), float(glyph.position[1])};
}

}  // namespace

// An empty font name becomes "?", so that the engine still gets a name. The embedded flag needs
// both a font file and its registration. Bold is asked for only when the font does not draw from
// its own program.
CFontEngine::FontRequest SLEngineFontRequest(const SLTextFontInfo& info, const CSLFont* font, double width,
                                             double height)
{
    CFontEngine::FontRequest request;
    request.name = info.fontName.empty() ? L"?" : info.fontName;
    request.embedded = font->HasFontFile() && font->IsRegistered();
    request.fontId = font->GetSerial();
    request.vertical = info.writingMode == 1;
    request.style = font->DrawsOwnProgram() ? 0 : info.bold;
    request.matrix = __DK_MATRIX{float(width), 0, 0, float(height), 0, 0};
    return request;
}

// The request borrows the glyph's name through a raw pointer, so the glyph must outlive it.
// Missing Unicode and negative glyph indexes both become 0, and a Unicode of 0 also turns off
// unicodeFirst. Only the first character of a glyph that stands for several is passed on.
CFontEngine::GlyphRequest SLEngineGlyphRequest(const SLGlyphInfo& glyph, const CSLFont* font, double x, double y)
{
    CFontEngine::GlyphRequest request;
    request.code = glyph.code;
    request.unicode = glyph.unicodeCount > 0 ? static_cast<uint32_t>(glyph.unicode[0]) : 0;
    request.unicodeFirst = !font->DrawsOwnProgram() && request.unicode != 0;
    request.fallbackIndex = glyph.glyphIndex > 0 ? static_cast<uint32_t>(glyph.glyphIndex) : 0;
    request.indexChosen = font->ChoosesGlyphs();
    request.glyphName = glyph.glyphName.empty() ? nullptr : glyph.glyphName.c_str();
    request.x = x;
    request.y = y;
    return request;
}

// Sets up what all glyphs share (colour, em matrix, soft mask, clip path), then lets Walk hand
// over the glyphs one by one for DrawGlyph. Type 3 text leaves early, so neither the clip path nor
// the mask set up below applies to it.
void CSLText::Draw(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !m_font || m_renderMode == kInvisible)
        return;
    if (m_type3) {
        DrawType3(context);
        return;
    }
    // The range test relies on the four clip modes being numbered without a gap, from kFillClip to
    // kClip.
    const bool clipping = m_renderMode >= kFillClip && m_renderMode <= kClip;
    if (clipping) {
        // A path left from an earlier drawing of this object is dropped first, so that drawing
        // again does not add its outlines twice.
        delete m_clipPath;
        m_clipPath = nullptr;
        m_clipGlyphs = 0;
        if (m_predecessor && m_predecessor->m_clipPath) {
            // The path of a text block is handed from one text object to the next. The
            // predecessor's pointer is cleared because the path is deleted by whoever holds it;
            // two holders would delete it twice.
            m_clipPath = m_predecessor->m_clipPath;
            m_clipGlyphs = m_predecessor->m_clipGlyphs;
            m_predecessor->m_clipPath = nullptr;
            m_predecessor->m_clipGlyphs = 0;
        } else {
            // This may give null; the later uses of m_clipPath test for it, and the text is then
            // painted without adding to a clip.
            m_clipPath = output->CreatePath(nullptr);
        }
    }

    SLTextFontInfo font;
    GetFontInfo(state, &font);
    // A component of 0.5 gives 127.5 and so 128. The clamp keeps values outside 0 to 1 from
    // spilling into the neighbouring channel when the three are packed as red, green, blue.
    auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(RoundHalfAway32(v * 255), 0, 255)); };
    const uint32_t rgb = channel(font.color[0]) << 16 | channel(font.color[1]) << 8 | channel(font.color[2]);
    // Text space (an em) to device space.
    const SLMatrix& dm = context.deviceMatrix;
    // Both translations are left at zero, since this matrix carries only scale and direction. Each
    // glyph's place goes through the full device matrix on its own inside the walk.
    const SLMatrix glyphToUser = {font.glyphMatrix[0], font.glyphMatrix[1], font.glyphMatrix[2],
                                  font.glyphMatrix[3], 0, 0};
    SLMatrix toDevice;
    SLMatrixConcat(glyphToUser, {dm.a, dm.b, dm.c, dm.d, 0, 0}, toDevice);
    const double em = EmPixels(toDevice);
    // Through the state's soft mask, when it has one. Text that adds to the
    // clip draws directly, so that its outlines always reach the clip.
    std::optional<CSLMaskedDrawing> masked;
    if (!clipping)
        masked.emplace(context, state);
    // When the matrix is not finite or the mask hides the text, only the glyphs are passed over:
    // the end of the clip block below still runs.
    if (SLMatrixIsFinite(toDevice) && std::isfinite(em) && !(masked && masked->Hidden())) {
        const double* view = context.viewBox;
        const double viewLeft = std::min(view[0], view[2]), viewRight = std::max(view[0], view[2]);
        const double viewTop = std::min(view[1], view[3]), viewBottom = std::max(view[1], view[3]);
        Walk(state, [&](SLGlyphInfo& glyph, double, double) {
            double x, y;
            // The test that follows allows one em on each side of the origin instead of measuring
            // the glyph. With an em of 12, a glyph at x = -10 is kept for a view starting at 0
            // (-10 + 12 = 2), and one at x = -13 is dropped.
            SLMatrixTransformPoint(&x, &y, dm, glyph.position[0], glyph.position[1]);
            // A glyph wholly outside the view costs no engine call.
            if (!std::isfinite(x) || !std::isfinite(y) || x + em < viewLeft || x - em > viewRight ||
                y + em < viewTop || y - em > viewBottom) {
                return;
            }
            // From here on the glyph's position is in device pixels, which is how DrawGlyph and
            // the methods under it read it.
            glyph.position[0] = x;
            glyph.position[1] = y;
            DrawGlyph(context, state, font, glyph, toDevice, rgb);
        });
    }
    // Ends the masked drawing here instead of at the end of the function, so that it is over
    // before the clip step.
    masked.reset();
    // An object that does not end its block keeps the path for a successor to take. The one that
    // ends it applies the path and frees it.
    if (m_clipPath && m_endsBlock) {
        if (m_clipGlyphs > 0)
            output->ClipPath(context.device, m_clipPath, 1, IDPKOutputSystem::kFillWinding);
        delete m_clipPath;
        m_clipPath = nullptr;
        m_clipGlyphs = 0;
    }
}

// Chooses between a bitmap and an outline. Each test can only switch the outline on, and the
// bitmap method may still decline by answering false, so the outline is the fallback for
// everything.
void CSLText::DrawGlyph(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                        const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb)
{
    // Every mode but the plain fill strokes or adds to the clip, and both need the path itself.
    bool outline = m_renderMode != kFill;
    const CSLColorSpace* space = state->GetFillColorSpace();
    // A fill in a space of None colorants makes no mark.
    if (!outline && space && space->MarksNothing() && !state->GetFillPattern())
        return;
    // A bitmap is painted in one colour, so a pattern has to be filled through the outline.
    if (!outline && space && space->GetMode() == kSLColorSpacePattern)
        outline = true;
    // The engine's glyph bitmaps paint opaque: text with an alpha below 1
    // is filled from its outlines, which take it.
    if (!outline && state->m_fillAlpha < 1 - 0.0001)
        outline = true;
    // For direct output a bitmap is kept only for pure black text, and only if the request
    // context, when there is one, holds 1 in its second entry.
    if (!outline && context.direct) {
        const auto* request = static_cast<const int32_t*>(context.requestContext);
        outline = (request && request[1] != 1) || rgb != 0;
    }
    // The engine's bitmaps stand upright: turned text is filled from its
    // outlines.
    if (outline || !DrawGlyphBitmap(context, state, font, glyph, toDevice, rgb))
        DrawGlyphOutline(context, state, font, glyph, toDevice);
}

// True means the glyph is dealt with, even if nothing was painted; false sends DrawGlyph on to the
// outline. The order matters: tiny upright glyphs are greeked before the engine is touched, and
// turned ones leave before the size limit is checked.
bool CSLText::DrawGlyphBitmap(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                              const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb)
{
    IDPKOutputSystem* output = context.output;
    const double width = std::fabs(toDevice.a), height = std::fabs(toDevice.d);
    const double x = glyph.position[0], y = glyph.position[1];
    const bool monochrome = (context.renderFlags & kSLRenderMonochrome) != 0;
    if (!monochrome && width + height < kGreekingSize && Upright(toDevice)) {
        GreekGlyph(context, glyph, toDevice, rgb);
        return true;
    }
    if (!Upright(toDevice))
        return DrawTurnedGlyph(context, state, font, glyph, toDevice, rgb);
    CDPKFontEngine* engine = nullptr;
    // The engine is fetched inside the condition, after the size tests, so an oversized glyph
    // returns without asking for it.
    if (width > kMaxEngineSize || height > kMaxEngineSize || !(engine = m_font->GetEngine()))
        return false;
    const CFontEngine::FontRequest request = SLEngineFontRequest(font, m_font, width, height);
    const CFontEngine::GlyphRequest where = SLEngineGlyphRequest(glyph, m_font, x, y);
    if (monochrome) {
        uint8_t* header = nullptr;
        uint8_t* bits = nullptr;
        double left = 0, top = 0;
        if (!engine->RenderGlyphDIB(request, where, false, &header, &bits, &left, &top, false))
            return true;  // a glyph the engine cannot give is skipped
        auto* info = reinterpret_cast<DKBitmapInfoHeader*>(header);
        // Rows are padded to four bytes: 10 pixels of one bit give (10 + 31) / 32 = 1 word, so 4
        // bytes. The 64-bit casts come before the multiplication so that it cannot overflow in 32
        // bits.
        const uint64_t stride = (uint64_t(info->bitCount) * uint64_t(info->width) + 31) / 32 * 4;
        const uint64_t rows = uint64_t(std::abs(info->height));
        // A negative height marks a bitmap whose first row is the top one. Only the sign in the
        // header changes here; the rows stay where they are.
        if (output->IsYAxisDown())
            info->height = -std::abs(info->height);
        // Set just before the drawing call and reset just after it, so that the mode does not
        // carry over to the next object on this output.
        SLApplyBlendMode(state->m_blendMode, output);
        output->DrawImageMaskAt(context.device, info, bits, stride * rows, rgb, IDPKOutputSystem::kRopStencil, left,
                                top);
        SLResetBlendMode(output);
        // This must follow the drawing, as info points into the header being freed.
        CFontEngine::FreeGlyphDIB(&header, &bits);
        return true;
    }
    CFontEngine::GlyphBitmap bitmap;
    double left = 0, top = 0;
    const bool antiAlias = (context.renderFlags & kSLRenderAntialias) != 0;
    if (!engine->RenderGlyphBitmap(request, where, antiAlias, &bitmap, &left, &top, true))
        return true;
    // This only points at the bitmap's bytes, so bitmap has to stay alive until DrawGlyphMask has
    // returned.
    const CPKGlyphBitmap coverage{CPKGlyphBitmap::kGrey, bitmap.width, bitmap.rows, bitmap.pitch,
                                  bitmap.Bytes().data()};
    // DrawGlyph sends alphas below 0.9999 to the outline, so this comes out as 255 for the rest:
    // 0.9999 x 255 = 254.97, rounded up.
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(RoundHalfAway32(state->m_fillAlpha * 255), 0, 255));
    SLApplyBlendMode(state->m_blendMode, output);
    output->DrawGlyphMask(context.device, &coverage, RoundHalfAway32(left), RoundHalfAway32(top), alpha << 24 | rgb);
    SLResetBlendMode(output);
    return true;
}

// Renders the glyph through its whole device matrix into a grey mask. False, for a missing engine,
// an em that is too large or a failed rendering, leads to the outline fill instead.
bool CSLText::DrawTurnedGlyph(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                              const SLGlyphInfo& glyph, const SLMatrix& toDevice, uint32_t rgb)
{
    // One-bit and unsmoothed drawing fill the outline without antialiasing.
    if ((context.renderFlags & kSLRenderMonochrome) || !(context.renderFlags & kSLRenderAntialias) ||
        EmPixels(toDevice) > CFontEngine::kTurnedMaskEm)
        return false;
    CDPKFontEngine* engine = m_font->GetEngine();
    if (!engine)
        return false;
    const double size = OutlineSize(toDevice);
    const CFontEngine::FontRequest request = SLEngineFontRequest(font, m_font, size, size);
    // The glyph is asked for at the origin because OutlineTransform already carries its place;
    // passing x and y here as well would move it twice.
    const CFontEngine::GlyphRequest where = SLEngineGlyphRequest(glyph, m_font, 0, 0);
    CFontEngine::GlyphBitmap bitmap;
    int32_t left = 0, top = 0;
    if (!engine->RenderTransformedGlyph(request, where, OutlineTransform(toDevice, size, glyph), &bitmap, &left,
                                        &top))
        return false;
    // Answering true keeps a space from being tried again as an outline.
    if (bitmap.width < 1 || bitmap.rows < 1)
        return true;  // a blank glyph
    const CPKGlyphBitmap coverage{CPKGlyphBitmap::kGrey, bitmap.width, bitmap.rows, bitmap.pitch,
                                  bitmap.Bytes().data()};
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(RoundHalfAway32(state->m_fillAlpha * 255), 0, 255));
    SLApplyBlendMode(state->m_blendMode, context.output);
    // The corner comes from the engine in whole pixels, so unlike in DrawGlyphBitmap there is
    // nothing to round.
    context.output->DrawGlyphMask(context.device, &coverage, left, top, alpha << 24 | rgb);
    SLResetBlendMode(context.output);
    return true;
}

// Paints a patterned one-bit box instead of the glyph, without the engine. It works from a and d
// alone, which is enough because DrawGlyphBitmap calls it for upright glyphs only.
void CSLText::GreekGlyph(const SLDrawContext& context, const SLGlyphInfo& glyph, const SLMatrix& toDevice,
                         uint32_t rgb)
{
    // The sides are cut to whole pixels: 2.7 by 3.2 gives a box of 2 by 3, and a side below 1
    // draws nothing.
    const int32_t width = static_cast<int32_t>(std::fabs(toDevice.a));
    const int32_t height = static_cast<int32_t>(std::fabs(toDevice.d));
    if (width <= 0 || height <= 0)
        return;
    const uint32_t stride = (uint32_t(width) + 31) / 32 * 4;
    // Room for the header and two palette entries of four bytes. The zero fill already makes the
    // second entry black, so only the first is written below.
    std::vector<uint8_t> block(sizeof(DKBitmapInfoHeader) + 8, 0);
    DKBitmapInfoHeader header{};
    header.size = sizeof(DKBitmapInfoHeader);
    header.width = width;
    header.height = context.output->IsYAxisDown() ? -height : height;
    header.planes = 1;
    header.bitCount = 1;
    header.sizeImage = stride * uint32_t(height);
    std::memcpy(block.data(), &header, sizeof header);
    // The palette: white, then black.
    block[sizeof header] = block[sizeof header + 1] = block[sizeof header + 2] = 0xFF;
    const std::vector<uint8_t> bits(header.sizeImage, kGreekPattern);
    // Each channel stops at 255, so that a carry cannot reach the next one: 0 becomes 50, and 230
    // becomes 255 instead of 280.
    auto lighter = [](uint32_t c, int shift) {
        return std::min<uint32_t>(((c >> shift) & 0xFF) + kGreekLighten, 255) << shift;
    };
    const uint32_t colour = lighter(rgb, 16) | lighter(rgb, 8) | lighter(rgb, 0);
    context.output->DrawImageMaskAt(context.device, reinterpret_cast<const DKBitmapInfoHeader*>(block.data()),
                                    bits.data(), bits.size(), colour, IDPKOutputSystem::kRopStencil,
                                    glyph.position[0], glyph.position[1] - height);
}

// Builds the glyph's path in device space, then fills, strokes and adds it to the clip as the
// render mode asks. The path is owned here and freed on each way out after it is made.
void CSLText::DrawGlyphOutline(const SLDrawContext& context, CSLState* state, const SLTextFontInfo& font,
                               const SLGlyphInfo& glyph, const SLMatrix& toDevice)
{
    IDPKOutputSystem* output = context.output;
    CDPKFontEngine* engine = m_font->GetEngine();
    if (!engine)
        return;
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (!path)
        return;
    // The outline comes in pixels of an upright em of size pixels, y up;
    // the transform takes it through the glyph's own device matrix.
    const double size = OutlineSize(toDevice);
    const CFontEngine::FontRequest request = SLEngineFontRequest(font, m_font, size, size);
    const CFontEngine::GlyphRequest where = SLEngineGlyphRequest(glyph, m_font, 0, 0);
    // When the engine adds no outline, the glyph is neither painted nor counted towards the clip.
    if (!engine->AddGlyphOutlineToPath(request, where, path, OutlineTransform(toDevice, size, glyph))) {
        delete path;
        return;
    }
    path->CloseFigure();
    const int aa = context.renderFlags & kSLRenderAntialias;
    const bool fills = m_renderMode == kFill || m_renderMode == kFillStroke || m_renderMode == kFillClip ||
                       m_renderMode == kFillStrokeClip;
    const bool strokes = m_renderMode == kStroke || m_renderMode == kFillStroke || m_renderMode == kStrokeClip ||
                         m_renderMode == kFillStrokeClip;
    const CSLColorSpace* fillSpace = state->GetFillColorSpace();
    const CSLColorSpace* strokeSpace = state->GetStrokeColorSpace();
    // A fill that marks nothing skips only the fill; the stroke and the clip of the same glyph
    // still go ahead.
    if (fills && !(fillSpace && fillSpace->MarksNothing() && !state->GetFillPattern())) {
        // A set pattern wins over the colour. A pattern space with no pattern set matches neither
        // branch, so nothing is filled.
        if (state->GetFillPattern()) {
            CSLPath::FillWithPattern(context, path, IDPKOutputSystem::kFillWinding, state);
        } else if (!state->GetFillColorSpace() || state->GetFillColorSpace()->GetMode() != kSLColorSpacePattern) {
            double rgb[3] = {font.color[0], font.color[1], font.color[2]};
            auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255); };
            const uint32_t colour = byte(state->m_fillAlpha) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 |
                                    byte(rgb[2]);
            if (IDKOutputBrush* brush = output->CreateSolidBrush(colour)) {
                SLApplyBlendMode(state->m_blendMode, output);
                output->FillPath(context.device, brush, path, IDPKOutputSystem::kFillWinding, aa, 0);
                SLResetBlendMode(output);
                delete brush;
            }
        }
    }
    if (strokes && (!strokeSpace || (strokeSpace->GetMode() != kSLColorSpacePattern && !strokeSpace->MarksNothing()))) {
        if (IDKOutputPen* pen = output->CreatePen()) {
            // The outline is in device pixels already, while the line width belongs to user space.
            // The pen therefore gets the combined matrix separately.
            SLMatrix m;
            SLMatrixConcat(state->GetCTM(), context.deviceMatrix, m);
            CSLPath::SetUpPen(pen, *state, m);
            SLApplyBlendMode(state->m_blendMode, output);
            output->StrokePath(context.device, pen, path, aa);
            SLResetBlendMode(output);
            delete pen;
        }
    }
    // The clip gets the same path that was painted, so the two agree exactly.
    if (m_renderMode >= kFillClip && m_clipPath) {
        m_clipPath->AppendPath(path);
        ++m_clipGlyphs;
    }
    delete path;
}

// Replays the glyph group's objects in order. The canvas is saved around the whole replay and
// brought back to that level at the end, so nothing a glyph procedure sets stays on the page.
void CSLText::DrawType3(const SLDrawContext& context)
{
    if (!m_glyphGroup)
        return;
    IDPKOutputSystem* output = context.output;
    const int saved = output->SaveCanvas(context.device);
    // The group's saves and restores are replayed in order from this
    // object's record, which drawing leaves as it is.
    uint64_t next = 0;
    int32_t open = 0;
    for (const SLGraphicsItem& item : m_glyphGroup->GetItems()) {
        // The one m_glyphSaves object stands in the list once for each save or restore, and next
        // tells which of its records this occurrence means. Past the end of the record it counts
        // as a restore.
        if (item.object && item.object == m_glyphSaves) {
            const bool save = next < m_glyphSaves->GetOperationCount() && m_glyphSaves->GetOperation(next);
            ++next;
            if (save) {
                output->SaveCanvas(context.device);
                ++open;
            } else if (open > 0) {
                // A restore without a matching save is ignored, as it would otherwise undo the
                // outer save. For save, restore, restore, open goes 1, 0 and stays 0.
                output->RestoreCanvas(context.device, 0, 0, 0);
                --open;
            }
            continue;
        }
        // A glyph procedure's forms became its own objects when it was
        // interpreted; a form item here has no content of its own to draw.
        if (item.object && item.state && item.object->GetType() != kSLGraphicsForm)
            item.object->Draw(context, item.state);
    }
    // Closes the saves that the glyphs left open before the outer level is restored.
    for (; open > 0; --open)
        output->RestoreCanvas(context.device, 0, 0, 0);
    output->RestoreCanvas(context.device, saved, 0, 0);
}
