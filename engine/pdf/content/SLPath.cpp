/*
 * Stores a path as a flat list in which a marker entry comes before its numbers, and paints it
 * through the output system. Draw combines the matrices, replays the list into a device path,
 * closes it if the paint asks, hands it to Paint and sets the clip last. Paint opens the soft mask
 * and calls Fill, then Stroke, which choose between solid colour, tiling pattern and shading.
 * Solid and tiling fills share one brush helper, while a shading stroke turns its outline into a
 * clip and joins the shading fill. Brushes, pens and device paths are made for one drawing and
 * released by it.
 */
#include "pdf/content/SLPath.h"

#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLMaskedDrawing.h"
#include "pdf/content/SLShadingPattern.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLTilingPattern.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Thinner lines than this take their dash entries in device units.
constexpr double kThinLine = 0.05;
// Dash entries this short (in line widths) become kShortDash.
constexpr double kZeroDash = 0.0001;
constexpr double kShortDash = 0.001;
// The pen's dash style that uses the pattern set on it.
constexpr int kPenDashed = 3;

// Cuts towards zero and stops at the int32_t limits, because converting an out-of-range double is
// undefined: -3.7 gives -3 and 1e12 gives 2147483647. The comparisons are negated so that NaN,
// which fails every ordering test, leaves at the first one with the least value.
int32_t Truncated(double v)
{
    if (!(v > double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (!(v < double(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

uint8_t ByteOf(double v)
{
    // The fraction is cut, not rounded: 0.5 x 255 = 127.5 gives 127. Values outside 0 to 1 are
    // clamped first, so the byte cannot wrap.
    return uint8_t(int32_t(std::clamp(v, 0.0, 1.0) * 255));
}

// 0xAARRGGBB of a colour in its space with an alpha; black without a space.
uint32_t PackedColor(const CSLColorSpace* space, const double* components, double alpha)
{
    double rgb[3] = {0, 0, 0};
    if (space)
        space->GetRGB(components, rgb, false);
    // Opaque red packs to 0xFFFF0000 and red with alpha 0.5 to 0x7FFF0000. The bytes are widened
    // to unsigned before the shift, so that a large alpha does not run into the sign bit of an
    // int.
    return uint32_t(ByteOf(alpha)) << 24 | uint32_t(ByteOf(rgb[0])) << 16 | uint32_t(ByteOf(rgb[1])) << 8 |
           ByteOf(rgb[2]);
}

// Line cap and join codes of the state as the pen takes them.
int32_t PenCode(int32_t value)
{
    // PDF numbers round as 1 and square cap or bevel join as 2; the pen has these two the other
    // way round. Any other value falls back to 0, a butt cap or miter join.
    switch (value) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

// A brush repeating the pattern's last tile where its drawing put it; null
// while the pattern has no tile.
IDKOutputBrush* TileBrush(IDPKOutputSystem* output, CSLTilingPattern* pattern, const CSLState& state, bool stroke,
                          std::unique_ptr<IDKOutputImage>* coloured)
{
    // The caller owns coloured and declares it ahead of the brush, so an image handed back through
    // it is destroyed only after the brush has painted and been deleted.
    IDKOutputImage* tile = pattern->TileFor(state, stroke, coloured);
    if (!tile)
        return nullptr;
    const SLMatrix& t = pattern->GetTileMatrix();
    const __DK_MATRIX matrix{float(t.a), float(t.b), float(t.c), float(t.d), float(t.e), float(t.f)};
    return output->CreatePatternBrush(tile, pattern->GetTilingType(), &matrix);
}

// Fills the path with the brush under the state's blend mode and releases
// the brush; nothing without one.
void FillWithBrush(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, const CSLState* state,
                   IDKOutputBrush* brush)
{
    if (!brush)
        return;
    // The blend mode belongs to the output system, not to this brush, so it is reset right after
    // the fill; otherwise later drawing would inherit it.
    SLApplyBlendMode(state->m_blendMode, context.output);
    context.output->FillPath(context.device, brush, path, rule, context.renderFlags & kSLRenderAntialias, 0);
    SLResetBlendMode(context.output);
    delete brush;
}

}  // namespace

int32_t CSLPath::NumbersOf(int32_t kind)
{
    switch (kind) {
    case kMoveTo:
    case kLineTo:
        return 2;
    case kCurveTo:
        return 6;
    case kCurveFromCurrent:
    case kCurveToEnd:
        return 4;
    default:
        return 0;
    }
}

bool CSLPath::Fills(int32_t paint)
{
    // The codes left out are 3 and 6, which only stroke, and 0 and 9, which paint nothing.
    return paint == 1 || paint == 2 || paint == 4 || paint == 5 || paint == 7 || paint == 8;
}

bool CSLPath::Strokes(int32_t paint)
{
    return paint >= 3 && paint <= 8;
}

bool CSLPath::Closes(int32_t paint)
{
    return paint >= 6 && paint <= 8;
}

int32_t CSLPath::FillRuleOf(int32_t paint)
{
    // The non-zero rule belongs to 1, 4 and 7. Every other code yields even-odd, even one that
    // does not fill, so the answer means something only when Fills is true.
    return paint == 1 || paint == 4 || paint == 7 ? IDPKOutputSystem::kFillWinding : IDPKOutputSystem::kFillEvenOdd;
}

void CSLPath::Widen(double x, double y)
{
    const int32_t ix = Truncated(x), iy = Truncated(y);
    // The first point must replace the -1 placeholders rather than be merged with them, and since
    // -1 is also a possible coordinate a separate flag tells the two apart. Points (10.9, 20.2)
    // and then (5, 30) give 10, 20, 10, 20 and then 5, 20, 10, 30.
    if (!m_hasBounds) {
        m_bounds[0] = m_bounds[2] = ix;
        m_bounds[1] = m_bounds[3] = iy;
        m_hasBounds = true;
        return;
    }
    m_bounds[0] = std::min(m_bounds[0], ix);
    m_bounds[1] = std::min(m_bounds[1], iy);
    m_bounds[2] = std::max(m_bounds[2], ix);
    m_bounds[3] = std::max(m_bounds[3], iy);
}

bool CSLPath::AddSegment(int32_t kind, double x1, double y1, double x2, double y2, double x3, double y3)
{
    const int32_t count = NumbersOf(kind);
    // An unknown kind is skipped but reported as success, since false is kept for a full path. A
    // close also has no numbers, yet it is a real segment and goes on.
    if (count == 0 && kind != kClose)
        return true;
    if (!HasRoomFor(1))
        return false;
    ++m_segmentCount;
    // Marker and numbers carry the same kind, so a reader can tell them apart only by counting
    // from the start. A kCurveTo adds seven entries but counts as one segment towards the limit.
    m_segments.push_back({kind, 0});
    const double numbers[6] = {x1, y1, x2, y2, x3, y3};
    for (int32_t i = 0; i < count; ++i)
        m_segments.push_back({kind, numbers[i]});
    // Only the last point of the segment widens the bounds: numbers 4 and 5 for kCurveTo, 2 and 3
    // for the shorter curves. Control points are not taken in.
    if (count > 0)
        Widen(numbers[count - 2], numbers[count - 1]);
    return true;
}

bool CSLPath::GetRectangle(double box[4]) const
{
    // move, four lines back to the start, close: 3 + 4 x 3 + 1 entries.
    static constexpr int32_t kKinds[] = {kMoveTo, kLineTo, kLineTo, kLineTo, kLineTo};
    if (m_segments.size() != 16 || m_segments[15].kind != kClose)
        return false;
    double x[5], y[5];
    for (size_t i = 0; i < 5; ++i) {
        // With the kinds checked in order, each marker proves that the next two entries are its
        // numbers, so the following marker must stand three entries on.
        if (m_segments[3 * i].kind != kKinds[i])
            return false;
        x[i] = m_segments[3 * i + 1].value;
        y[i] = m_segments[3 * i + 2].value;
    }
    // The comparison is exact and expects the first side to be horizontal, the order SetRectangle
    // writes. The same box drawn with a vertical side first is not recognised.
    const bool rectangle = y[1] == y[0] && x[2] == x[1] && y[3] == y[2] && x[3] == x[0] && x[4] == x[0] &&
                           y[4] == y[0];
    if (!rectangle)
        return false;
    // Points 0 and 2 are opposite corners, so their minimum and maximum give an ordered box even
    // when the rectangle was drawn leftwards or downwards.
    box[0] = std::min(x[0], x[2]);
    box[1] = std::min(y[0], y[2]);
    box[2] = std::max(x[0], x[2]);
    box[3] = std::max(y[0], y[2]);
    return true;
}

void CSLPath::Reset()
{
    m_segments.clear();
    m_segmentCount = 0;
    m_hasBounds = false;
    for (int32_t& bound : m_bounds)
        bound = -1;
    m_paint = kPaintNone;
    m_clip = kClipNone;
}

void CSLPath::SetRectangle(const double box[4])
{
    // Reset also clears paint and clip, so they are carried across it; only the geometry is
    // replaced.
    const int32_t paint = m_paint, clip = m_clip;
    Reset();
    m_paint = paint;
    m_clip = clip;
    const double x = box[0], y = box[1], x1 = box[2], y1 = box[3];
    AddSegment(kMoveTo, x, y);
    AddSegment(kLineTo, x1, y);
    AddSegment(kLineTo, x1, y1);
    AddSegment(kLineTo, x, y1);
    AddSegment(kLineTo, x, y);
    AddSegment(kClose, 0, 0);
}

void CSLPath::GetBBox(double box[4], CSLState*)
{
    for (int32_t i = 0; i < 4; ++i)
        box[i] = m_bounds[i];
}

IDKOutputPath* CSLPath::MakeDevicePath(IDPKOutputSystem* output, const SLMatrix& m) const
{
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (!path)
        return nullptr;
    double points[6] = {};
    int32_t kind = -1, taken = 0, needed = 0;
    double cx = 0, cy = 0;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        // Both counters start at 0, so the first entry is read as a marker. A line's marker sets
        // needed to 2, its two numbers bring taken to 2, and the equality makes the next entry a
        // marker again. A close needs no numbers, so a marker follows it directly.
        const Segment& segment = m_segments[i];
        // A marker: a kind whose numbers follow, or a close.
        const bool marker = taken == needed;
        if (marker) {
            kind = segment.kind;
            taken = 0;
            needed = NumbersOf(kind);
            if (kind == kClose)
                path->CloseFigure();
            continue;
        }
        points[taken++] = segment.value;
        if (taken < needed)
            continue;
        double device[6];
        for (int32_t p = 0; p < needed; p += 2) {
            SLMatrixTransformPoint(&device[p], &device[p + 1], m, points[p], points[p + 1]);
            // One bad coordinate discards the whole device path, because a partial one would paint
            // or clip a different shape. The caller sees the same null as when no path could be
            // made.
            if (!std::isfinite(device[p]) || !std::isfinite(device[p + 1])) {
                delete path;
                return nullptr;
            }
        }
        switch (kind) {
        case kMoveTo:
            // A move adds no point itself. Its position is kept in cx and cy below, and the next
            // line or curve passes it as its start.
            path->BeginFigure();
            break;
        case kLineTo:
            path->AddLine(cx, cy, device[0], device[1]);
            break;
        case kCurveTo:
            path->AddBezier(cx, cy, device[0], device[1], device[2], device[3], device[4], device[5]);
            break;
        case kCurveFromCurrent:
            // The output system takes only full cubic curves, so the control point that the short
            // form leaves out is filled in: here the current point, in the next case the end
            // point.
            path->AddBezier(cx, cy, cx, cy, device[0], device[1], device[2], device[3]);
            break;
        case kCurveToEnd:
            path->AddBezier(cx, cy, device[0], device[1], device[2], device[3], device[2], device[3]);
            break;
        default:
            break;
        }
        // Numbers follow only kinds that need at least two, so these indices are valid, and they
        // pick the end point whatever the kind.
        cx = device[needed - 2];
        cy = device[needed - 1];
    }
    return path;
}

void CSLPath::SetUpPen(IDKOutputPen* pen, const CSLState& state, const SLMatrix& m)
{
    const double width = state.m_lineWidth;
    // The divisor expresses dash entries in line widths. Near zero width the quotient would
    // explode, so 1 is used instead.
    const double divisor = std::fabs(width) < kThinLine ? 1.0 : width;
    pen->SetColor(PackedColor(state.GetStrokeColorSpace(), state.StrokeColor(), state.m_strokeAlpha));
    pen->SetWidth(width);
    pen->SetMiterLimit(state.m_miterLimit);
    pen->SetLineJoin(PenCode(state.m_lineJoin));
    const int32_t cap = PenCode(state.m_lineCap);
    pen->SetStartCap(cap);
    pen->SetEndCap(cap);

    const std::vector<double>& dash = state.GetDash();
    bool dashed = !dash.empty();
    double sum = 0;
    for (double entry : dash) {
        // The negated test also catches NaN. One bad entry turns dashing off for the whole array,
        // leaving the pen solid.
        if (!(entry >= 0) || !std::isfinite(entry))
            dashed = false;
        sum += entry;
    }
    if (dashed && sum > 0) {
        // Dashes are measured as the pen's width is, along the first axis:
        // a pen the matrix stretches is stroked through the stretch, which
        // then stretches the dashes along the path as it does the path.
        std::vector<double> entries;
        const size_t even = dash.size() & ~size_t(1);
        for (size_t i = 0; i < even; ++i) {
            double r = SLMatrixTransformLength(m, dash[i]) / divisor;
            // A zero-length dash would leave nothing for the caps to mark, so it becomes a tiny
            // one. With width 2, an entry of 0 gives r = 0, then 0.001, and is stored as 0.002;
            // under a matrix that keeps lengths, an entry of 3 gives 1.5 and is stored as 3 again.
            if (std::fabs(r) <= kZeroDash)
                r = kShortDash;
            entries.push_back(r * divisor);
        }
        const double phase = SLMatrixTransformLength(m, state.GetDashPhase());
        if (!entries.empty() && std::isfinite(phase)) {
            pen->SetDashPattern(entries.data(), int32_t(entries.size()), phase);
            pen->SetDashStyle(kPenDashed);
        }
    }
    // The path is already in device space, but the width set above is in user units. Giving the
    // matrix to the pen scales the width, and lets an uneven matrix make the line thicker in one
    // direction than in another.
    const __DK_MATRIX pm = {float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f)};
    pen->SetTransform(&pm);
}

void CSLPath::FillSolid(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path)
        return;
    FillWithBrush(context, path, rule, state,
                  output->CreateSolidBrush(
                      PackedColor(state->GetFillColorSpace(), state->FillColor(), state->m_fillAlpha)));
}

void CSLPath::FillWithTilingPattern(const SLDrawContext& context, IDKOutputPath* path, int32_t rule,
                                    CSLState* state, CSLTilingPattern* pattern)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path || !pattern)
        return;
    std::unique_ptr<IDKOutputImage> coloured;
    FillWithBrush(context, path, rule, state, TileBrush(output, pattern, *state, false, &coloured));
}

void CSLPath::FillWithShading(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state,
                              CSLShadingPattern* pattern, bool stroking)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path || !pattern)
        return;
    constexpr int kIntersect = 1;
    // The clip narrows the device for everything drawn after it, so it is set between save and
    // restore and ends with this shading.
    const int saved = output->SaveCanvas(context.device);
    output->ClipPath(context.device, path, kIntersect, rule);
    {
        // The shading's parts overlap: it takes the alpha and the blend mode
        // as a whole, composited through the path's clip.
        CSLMaskedDrawing whole(context, state, CSLMaskedDrawing::kWholeInMask, stroking);
        // When the drawing is not taken as a whole, the blend mode has to be set on the output
        // directly. The enclosing block destroys whole before RestoreCanvas runs, while the path's
        // clip is still in force.
        if (!whole.Hidden()) {
            if (!whole.Whole())
                SLApplyBlendMode(state->m_blendMode, output);
            pattern->DrawAsPattern(context, state);
            SLResetBlendMode(output);
        }
    }
    output->RestoreCanvas(context.device, saved, 0, 0);
}

void CSLPath::FillWithPattern(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state)
{
    ISLGraphics* pattern = state ? state->GetFillPattern() : nullptr;
    if (!pattern)
        return;
    // The type code is what makes the casts valid, so it must be tested before either one. A
    // pattern of any other type paints nothing.
    if (pattern->GetType() == kSLGraphicsTilingPattern)
        FillWithTilingPattern(context, path, rule, state, static_cast<CSLTilingPattern*>(pattern));
    else if (pattern->GetType() == kSLGraphicsShadingPattern)
        FillWithShading(context, path, rule, state, static_cast<CSLShadingPattern*>(pattern));
}

void CSLPath::StrokeSolid(const SLDrawContext& context, IDKOutputPath* path, CSLState* state, const SLMatrix& m)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path)
        return;
    IDKOutputPen* pen = output->CreatePen();
    if (!pen)
        return;
    SetUpPen(pen, *state, m);
    SLApplyBlendMode(state->m_blendMode, output);
    output->StrokePath(context.device, pen, path, context.renderFlags & kSLRenderAntialias);
    SLResetBlendMode(output);
    delete pen;
}

void CSLPath::StrokeWithTilingPattern(const SLDrawContext& context, IDKOutputPath* path, CSLState* state,
                                      const SLMatrix& m, CSLTilingPattern* pattern)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path || !pattern)
        return;
    // The tile lies where the pattern's fills put it, so a stroke and a
    // fill with one pattern line up.
    std::unique_ptr<IDKOutputImage> coloured;
    IDKOutputBrush* brush = TileBrush(output, pattern, *state, true, &coloured);
    if (!brush)
        return;
    if (IDKOutputPen* pen = output->CreatePen()) {
        SetUpPen(pen, *state, m);
        SLApplyBlendMode(state->m_blendMode, output);
        output->FillStrokeWithBrush(context.device, brush, pen, path, 0, context.renderFlags & kSLRenderAntialias);
        SLResetBlendMode(output);
        delete pen;
    }
    delete brush;
}

void CSLPath::StrokeWithShading(const SLDrawContext& context, IDKOutputPath* path, CSLState* state,
                                const SLMatrix& m, CSLShadingPattern* pattern)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !path || !pattern)
        return;
    // Widening needs the way back to user space, so a matrix that flattens the plane strokes
    // nothing here.
    SLMatrix inverse;
    if (!SLMatrixInvert(m, inverse))
        return;
    // The outline is made in user space, where the line width is measured,
    // then carried back to the device.
    std::unique_ptr<IDKOutputPath> outline(path->Clone());
    std::unique_ptr<IDKOutputPen> pen(output->CreatePen());
    if (!outline || !pen)
        return;
    const __DK_MATRIX toUser = {float(inverse.a), float(inverse.b), float(inverse.c),
                                float(inverse.d), float(inverse.e), float(inverse.f)};
    const __DK_MATRIX toDevice = {float(m.a), float(m.b), float(m.c), float(m.d), float(m.e), float(m.f)};
    // The root of the determinant is the matrix's mean scale, so its inverse is one device pixel
    // in user units. A scale of 2 has determinant 4 and gives 0.5, which raises a line width of
    // 0.1 to 0.5. The floor of 1e-12 prevents division by zero.
    const double pixel = 1 / std::sqrt(std::max(std::fabs(m.a * m.d - m.b * m.c), 1e-12));
    pen->SetWidth(std::max(state->m_lineWidth, pixel));
    pen->SetMiterLimit(state->m_miterLimit);
    pen->SetLineJoin(PenCode(state->m_lineJoin));
    pen->SetStartCap(PenCode(state->m_lineCap));
    pen->SetEndCap(PenCode(state->m_lineCap));
    outline->Transform(&toUser);
    outline->Widen(pen.get());
    outline->Transform(&toDevice);
    // The outline is filled by the winding rule whatever rule the path itself uses, since even-odd
    // would open holes where the stroke overlaps itself. The last argument selects the stroke
    // alpha.
    FillWithShading(context, outline.get(), IDPKOutputSystem::kFillWinding, state, pattern, true);
}

void CSLPath::Fill(const SLDrawContext& context, IDKOutputPath* path, int32_t rule, CSLState* state)
{
    if (!state)
        return;
    // A selected pattern paints (an uncoloured one under its underlying
    // space); a pattern space without one fills nothing.
    const CSLColorSpace* space = state->GetFillColorSpace();
    if (state->GetFillPattern())
        FillWithPattern(context, path, rule, state);
    else if (!space || (space->GetMode() != kSLColorSpacePattern && !space->MarksNothing()))
        FillSolid(context, path, rule, state);
}

void CSLPath::Stroke(const SLDrawContext& context, IDKOutputPath* path, CSLState* state, const SLMatrix& m)
{
    if (!state)
        return;
    const CSLColorSpace* space = state->GetStrokeColorSpace();
    ISLGraphics* pattern = state->GetStrokePattern();
    if (pattern && pattern->GetType() == kSLGraphicsTilingPattern)
        StrokeWithTilingPattern(context, path, state, m, static_cast<CSLTilingPattern*>(pattern));
    else if (pattern && pattern->GetType() == kSLGraphicsShadingPattern)
        StrokeWithShading(context, path, state, m, static_cast<CSLShadingPattern*>(pattern));
    else if (!space || (space->GetMode() != kSLColorSpacePattern && !space->MarksNothing()))
        StrokeSolid(context, path, state, m);
}

void CSLPath::Draw(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state)
        return;
    SLMatrix m;
    SLMatrixConcat(state->GetCTM(), context.deviceMatrix, m);
    if (!SLMatrixIsFinite(m) || !std::isfinite(state->m_lineWidth))
        return;
    IDKOutputPath* path = MakeDevicePath(output, m);
    if (!path)
        return;
    // The figure is closed on the device path only, so the stored segments stay as they were and
    // the object can be drawn again.
    if (Closes(m_paint))
        path->CloseFigure();
    if (Fills(m_paint) || Strokes(m_paint))
        Paint(context, state, path, m);
    // The clip comes after painting because it must limit later objects, not this one. It is not
    // undone here, so it lasts until the surrounding code restores the device state.
    if (m_clip == kClipWinding || m_clip == kClipEvenOdd) {
        constexpr int kIntersect = 1;
        output->ClipPath(context.device, path,
                         kIntersect, m_clip == kClipWinding ? IDPKOutputSystem::kFillWinding
                                                            : IDPKOutputSystem::kFillEvenOdd);
    }
    delete path;
}

void CSLPath::Paint(const SLDrawContext& context, CSLState* state, IDKOutputPath* path, const SLMatrix& m) const
{
    // Through the state's soft mask, when it has one; the clip the path
    // sets stays outside it.
    CSLMaskedDrawing masked(context, state);
    if (masked.Hidden())
        return;
    // The fill goes first so that the stroke lies over it. The mask object ends on return, before
    // Draw sets the clip.
    if (Fills(m_paint))
        Fill(context, path, FillRuleOf(m_paint), state);
    if (Strokes(m_paint))
        Stroke(context, path, state, m);
}
