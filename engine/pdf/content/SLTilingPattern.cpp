/*
 * Reads a PDF tiling pattern, interprets its cell once into a graphics group and renders that
 * group into an image for each use. Load must come first, then BuildCell, then Draw, which leaves
 * its result in m_tile, m_tileMatrix and m_direct; TileFor then gives the image to paint with.
 * Small steps become one tile that holds a single step, while steps larger than the view become
 * one image of the whole view with the cells drawn in place. Each new rendering replaces the tile
 * before it, so a tile is good only until the next Draw.
 */
#include "pdf/content/SLTilingPattern.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLForm.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLNestingGuard.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLState.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "render/DKOutput.h"
#include "render/DPKOutputSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Sides beyond this are not rendered as one tile or one view image.
constexpr double kMaxSide = 16384;

}  // namespace

CSLTilingPattern::CSLTilingPattern() = default;

// The cell's items are cleared explicitly before the members go; the tile is a raw pointer owned
// by this object.
CSLTilingPattern::~CSLTilingPattern()
{
    if (m_cell)
        m_cell->Clear();
    delete m_tile;
}

void CSLTilingPattern::SetStream(const CDPKObjectHandle& stream, const CDPKObjectHandle& reference)
{
    m_stream = stream;
    m_reference = reference;
}

// Only a stream with PatternType 1 is accepted. Missing or odd entries beyond that do not fail the
// load: they fall back to defaults, or leave the member as it was.
bool CSLTilingPattern::Load()
{
    const COLDict* dict = SLAsStream(m_stream) ? SLDictOf(m_stream) : nullptr;
    if (!dict)
        return false;
    const CDPKObjectHandle type = dict->Get("PatternType");
    if (!type.IsInteger() || type.GetInteger() != 1)
        return false;
    const CDPKObjectHandle paint = dict->Get("PaintType"), tiling = dict->Get("TilingType");
    m_paintType = paint.IsInteger() ? paint.GetInteger() : 1;
    m_tilingType = tiling.IsInteger() ? tiling.GetInteger() : 1;
    if (const COLArray* bbox = SLAsArray(dict->Get("BBox")); bbox && bbox->GetCount() == 4)
        for (int32_t i = 0; i < 4; ++i)
            if (SLIsNumber(bbox->GetAt(i)))
                m_bbox[i] = bbox->GetAt(i).GetNumber();
    // The signs of the steps are kept here; the drawing methods take the absolute values. A step
    // that is not a number counts as 1.
    const CDPKObjectHandle xs = dict->Get("XStep"), ys = dict->Get("YStep");
    m_xStep = SLIsNumber(xs) ? xs.GetNumber() : 1;
    m_yStep = SLIsNumber(ys) ? ys.GetNumber() : 1;
    // A step of 0 repeats nothing: the cell stands alone, as wide as its box.
    if (m_xStep == 0)
        m_xStep = m_bbox[2] - m_bbox[0];
    if (m_yStep == 0)
        m_yStep = m_bbox[3] - m_bbox[1];
    if (const COLArray* matrix = SLAsArray(dict->Get("Matrix")); matrix && matrix->GetCount() == 6) {
        // Starts from the identity, so an entry that is not a number keeps its neutral value. An
        // array of another length leaves m_matrix alone.
        double v[6] = {1, 0, 0, 1, 0, 0};
        for (int32_t i = 0; i < 6; ++i)
            if (SLIsNumber(matrix->GetAt(i)))
                v[i] = matrix->GetAt(i).GetNumber();
        m_matrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    SetStatus(2);
    return true;
}

// Interprets the pattern's stream into m_cell. The caller's state is changed, its CTM being set to
// the identity, so it should be one the caller can spare. On false any earlier cell stays in
// place.
bool CSLTilingPattern::BuildCell(CSLState* state, CSLNestingGuard* guard)
{
    CSLResourceScope* owner = GetOwner();
    if (!state || !SLAsStream(m_stream) || !owner)
        return false;
    CSLNestingGuard own;
    // Stops a pattern whose content leads back to its own stream from being interpreted without
    // end.
    CSLNestingScope nesting(guard ? guard : &own, m_stream);
    if (!nesting.Entered())
        return false;
    // The cell's items live in pattern space: the drawing maps that space
    // to the tile.
    state->SetCTM({1, 0, 0, 1, 0, 0});
    auto cell = std::make_unique<CSLGraphicsGroup>(CSLGraphicsGroup::kContent, nullptr, nullptr);
    CSLContentStream interpreter;
    interpreter.SetGuard(guard ? guard : &own);
    interpreter.ProcessStream(nullptr, owner->GetParser(), m_stream, state, owner->GetCache(), owner,
                              CSLContentStream::kModeDraw);
    // The items are taken over before the interpreter is cleared, and m_cell is replaced only once
    // the new group is complete.
    cell->AddItems(interpreter.Items());
    interpreter.Clear();
    m_cell = std::move(cell);
    return true;
}

// For a coloured pattern this answers m_tile itself, which the pattern still owns, and leaves
// *coloured alone. For PaintType 2 it answers a copy that *coloured owns. The caller must delete
// neither, and must keep coloured alive while it uses the copy.
IDKOutputImage* CSLTilingPattern::TileFor(const CSLState& state, bool stroke,
                                          std::unique_ptr<IDKOutputImage>* coloured) const
{
    if (!m_tile || m_paintType != 2)
        return m_tile;
    // An uncoloured cell gives only where it paints: its coverage takes the
    // colour of the use.
    const CSLColorSpace* space = stroke ? state.GetStrokeColorSpace() : state.GetFillColorSpace();
    // Stays black when the state has no colour space.
    double rgb[3] = {0, 0, 0};
    if (space)
        space->GetRGB(stroke ? state.StrokeColor() : state.FillColor(), rgb, false);
    IDKOutputImage* copy = m_tile->Clone();
    if (!copy)
        return nullptr;
    coloured->reset(copy);
    uint8_t channel[3];
    for (int i = 0; i < 3; ++i)
        channel[i] = uint8_t(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255));
    for (int32_t y = 0; y < copy->GetHeight(); ++y)
        for (int32_t x = 0; x < copy->GetWidth(); ++x) {
            uint8_t pixel[4];
            copy->GetPixel(x, y, pixel);
            // With a channel of 200 and an alpha of 128 the stored value is 200 x 128 / 255 = 100.
            // Where the cell painted nothing the alpha is 0 and the whole pixel becomes 0.
            const uint32_t a = pixel[3];
            // Premultiplied blue, green, red and alpha.
            const uint8_t painted[4] = {uint8_t(channel[2] * a / 255), uint8_t(channel[1] * a / 255),
                                        uint8_t(channel[0] * a / 255), uint8_t(a)};
            copy->SetPixel(x, y, painted);
        }
    return copy;
}

namespace {

// Draws a cell's items; a form stands before and after its content, as in a
// page's draw list, so that its content is drawn between its two calls. A
// form that would re-enter one being drawn, or nest too deep, is left out.
void TilingCellDraw(const SLDrawContext& context, const std::vector<SLGraphicsItem>& items, CSLNestingGuard* guard)
{
    for (const SLGraphicsItem& item : items) {
        if (!item.object)
            continue;
        if (item.object->GetType() != kSLGraphicsForm) {
            item.object->Draw(context, item.state);
            continue;
        }
        auto* form = static_cast<CSLForm*>(item.object);
        // The form is loaded before its stream and group are asked for; one that does not load is
        // passed over with its content.
        if (!form->Load(item.state, 0, guard))
            continue;
        // The scope lasts to the end of this turn of the loop, so it covers the nested call below.
        // The same form can be drawn again later in the list.
        CSLNestingScope nesting(guard, form->GetStream());
        if (!nesting.Entered())
            continue;
        form->Draw(context, item.state);
        if (CSLGraphicsGroup* content = form->FindGroup(item.state))
            TilingCellDraw(context, content->GetItems(), guard);
        // Made even when the form has no group, so that the two calls stay paired.
        form->Draw(context, item.state);
    }
}

}  // namespace

// Works on a copy of the context with its own matrix and view box, so the caller's stays as it is.
// It needs m_cell, which Draw has checked.
void CSLTilingPattern::DrawCellItems(const SLDrawContext& context, const SLMatrix& m, const double box[4])
{
    SLDrawContext inner = context;
    inner.deviceMatrix = m;
    std::copy(box, box + 4, inner.viewBox);
    CSLNestingGuard guard;
    TilingCellDraw(inner, m_cell->GetItems(), &guard);
}

void CSLTilingPattern::Draw(const SLDrawContext& context, CSLState* state)
{
    IDPKOutputSystem* output = context.output;
    if (!output || !state || !m_cell)
        return;
    SLMatrix p;
    // The base CTM is used and not the current one: pattern space hangs on the content the pattern
    // is used in, so later changes of the CTM do not move the pattern.
    SLMatrixConcat(m_matrix, state->GetBaseCTM(), p);
    SLMatrixConcat(p, context.deviceMatrix, p);
    if (!SLMatrixIsFinite(p))
        return;
    double sx = 1, sy = 1;
    SLMatrixDecompose(&p, &sx, nullptr, nullptr, &sy, nullptr, nullptr);
    // The tile holds one step of the pattern, a whole number of pixels
    // each way; its repetitions lie a step apart however the pixels round.
    const double tw = std::ceil(std::fabs(sx * m_xStep));
    const double th = std::ceil(std::fabs(sy * m_yStep));
    const double* v = context.viewBox;
    // The area of the view in pixels, the measure for choosing between a tile and the cells.
    const double area = std::fabs((v[2] - v[0]) * (v[1] - v[3]));
    if (!std::isfinite(tw) || !std::isfinite(th) || tw < 1 || th < 1)
        return;
    delete m_tile;
    m_tile = nullptr;
    // For a view of 800 by 600 the area is 480000: a step of 700 by 700 (490000) is drawn as
    // cells, one of 100 by 100 as a tile. Areas are compared, so a tile of 2000 by 10 still passes
    // although it is wider than the view.
    if (tw * th > area || tw > kMaxSide || th > kMaxSide)
        DrawCells(context, p);
    else
        DrawTile(context, p, sx < 0 ? -tw : tw, sy < 0 ? -th : th);
}

// Renders one step into an image of w by h pixels. The sizes come with the sign of the pattern's
// scale, and a negative one mirrors the content within the tile.
void CSLTilingPattern::DrawTile(const SLDrawContext& context, const SLMatrix& p, double tw, double th)
{
    IDPKOutputSystem* output = context.output;
    m_direct = false;
    const double stepX = std::fabs(m_xStep), stepY = std::fabs(m_yStep);
    const int32_t w = int32_t(std::fabs(tw)), h = int32_t(std::fabs(th));
    // Written as a negation so that a step that is not a number is refused along with 0.
    if (!(stepX > 0 && stepY > 0))
        return;
    // Pattern space to tile pixels: one step to the tile's size, the
    // corner of a step at the cell's lower corner on the tile's corner.
    const double bx = std::min(m_bbox[0], m_bbox[2]), by = std::min(m_bbox[1], m_bbox[3]);
    // Scales first, then shifts the result to start at 0. With a step of 10, a corner at 5 and tw
    // = 20, the step lands on 10 to 30 and e = -10. With tw = -20 it lands on -10 to -30 and e =
    // 30, so it fills 0 to 20 in reverse.
    SLMatrix s = {tw / stepX, 0, 0, th / stepY, 0, 0};
    const double step[4] = {bx, by, bx + stepX, by + stepY};
    double r[4];
    SLMatrixTransformRect(s, step, r);
    s.e = -std::min(r[0], r[2]);
    s.f = -std::min(r[1], r[3]);
    SLMatrix inverse;
    if (!SLMatrixInvert(s, inverse))
        return;
    // Takes tile pixels back to pattern space and on to the device. A step of 15.3 device pixels
    // rendered on 16 is thus squeezed back to 15.3, and the rounding does not add up from one
    // repetition to the next.
    SLMatrixConcat(inverse, p, m_tileMatrix);
    m_tile = output->BeginLayer(w, h);
    if (!m_tile)
        return;
    // Every cell that reaches into the step: with a BBox wider than the
    // step, the neighbours' overhangs, each cut at its own BBox.
    const double cellW = std::fabs(m_bbox[2] - m_bbox[0]), cellH = std::fabs(m_bbox[3] - m_bbox[1]);
    // A cell 25 wide with a step of 10 reaches ceil(2.5) = 3 steps back. Only cells at or before
    // this one are tried, as the step begins at the cell's lower corner and later cells start
    // beyond it. The limit of 8 bounds the work to 81 cells.
    const int32_t reachX = int32_t(std::min(8.0, std::ceil(cellW / stepX))), reachY = int32_t(std::min(8.0, std::ceil(cellH / stepY)));
    for (int32_t j = -reachY; j <= 0; ++j)
        for (int32_t i = -reachX; i <= 0; ++i) {
            const SLMatrix shift = {1, 0, 0, 1, stepX * i, stepY * j};
            SLMatrix c;
            SLMatrixConcat(shift, s, c);
            const double cell[4] = {bx, by, bx + cellW, by + cellH};
            SLMatrixTransformRect(c, cell, r);
            // The cell's box cut to the tile. A neighbour that only touches the edge, as when the
            // BBox is exactly one step wide, ends up empty and is skipped.
            const __DK_BOX clip{std::max(0.0, std::min(r[0], r[2])), std::max(0.0, std::min(r[1], r[3])),
                                std::min(double(w), std::max(r[0], r[2])), std::min(double(h), std::max(r[1], r[3]))};
            if (!(clip.x1 > clip.x0 && clip.y1 > clip.y0))
                continue;
            // Saved and restored for each cell, because the clip of one must not cut the next.
            const int saved = output->SaveCanvas(context.device);
            output->ClipRect(context.device, &clip, 1);
            // The larger y comes second, the same order as the view box in DrawCells.
            const double box[4] = {clip.x0, clip.y1, clip.x1, clip.y0};
            DrawCellItems(context, c, box);
            output->RestoreCanvas(context.device, saved, 0, 0);
        }
    output->EndLayer();
}

// Draws the cells at their places into one image as large as the view, so m_tileMatrix is just a
// shift to the view's upper left corner. On each early return m_tile stays null, as Draw has
// cleared it.
void CSLTilingPattern::DrawCells(const SLDrawContext& context, const SLMatrix& p)
{
    IDPKOutputSystem* output = context.output;
    m_direct = true;
    const double* v = context.viewBox;
    const double left = std::min(v[0], v[2]), top = std::min(v[1], v[3]);
    const double width = std::ceil(std::fabs(v[0] - v[2])), height = std::ceil(std::fabs(v[1] - v[3]));
    if (!(width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide))
        return;
    m_tileMatrix = {1, 0, 0, 1, left, top};
    // Pattern space to image pixels: the device transform moved so that the view's corner is at 0,
    // 0.
    SLMatrix toImage, inverseP;
    const SLMatrix fromTile = {1, 0, 0, 1, -left, -top};
    SLMatrixConcat(p, fromTile, toImage);
    if (!SLMatrixInvert(p, inverseP))
        return;
    // The view box in pattern space and the cells that meet it.
    double px0 = INFINITY, py0 = INFINITY, px1 = -INFINITY, py1 = -INFINITY;
    // All four corners are needed, because a turned pattern sees the view as a slanted box. The
    // range is the upright box around it.
    const double xs[2] = {v[0], v[2]}, ys[2] = {v[1], v[3]};
    for (double x : xs)
        for (double y : ys) {
            double qx, qy;
            SLMatrixTransformPoint(&qx, &qy, inverseP, x, y);
            px0 = std::min(px0, qx);
            px1 = std::max(px1, qx);
            py0 = std::min(py0, qy);
            py1 = std::max(py1, qy);
        }
    const double bx = std::min(m_bbox[0], m_bbox[2]), by = std::min(m_bbox[1], m_bbox[3]);
    const double stepX = std::fabs(m_xStep), stepY = std::fabs(m_yStep);
    if (!(stepX > 0 && stepY > 0))
        return;
    // Floor rounds down below zero too: with a corner at 0, a step of 10 and a view from -12 to
    // 25, the columns run from -2 to 2.
    const double i0 = std::floor((px0 - bx) / stepX), i1 = std::floor((px1 - bx) / stepX);
    const double j0 = std::floor((py0 - by) / stepY), j1 = std::floor((py1 - by) / stepY);
    // Counted in doubles, so a tiny step cannot overflow an integer before it is refused. Infinite
    // ranges fail the first test, also when they cancel to something that is not a number.
    if (!std::isfinite(i0 + i1 + j0 + j1) || (i1 - i0 + 1) * (j1 - j0 + 1) > double(kMaxCells))
        return;
    // Direct output gets a width rounded up to a multiple of 8: 101 becomes 104.
    const int32_t w = context.direct ? (int32_t(width) + 7) / 8 * 8 : int32_t(width);
    m_tile = output->BeginLayer(w, int32_t(height));
    if (!m_tile)
        return;
    const double box[4] = {0, height, width, 0};
    IDKOutputPath* path = output->CreatePath(nullptr);
    const int saved = output->SaveCanvas(context.device);
    // Without a path the loop does not run, but the canvas is still restored and the layer still
    // ended below.
    for (double j = j0; path && j <= j1; ++j)
        for (double i = i0; i <= i1; ++i) {
            SLMatrix c = {1, 0, 0, 1, stepX * i, stepY * j};
            SLMatrixConcat(c, toImage, c);
            const double cell[4] = {bx, by, bx + std::fabs(m_bbox[2] - m_bbox[0]), by + std::fabs(m_bbox[3] - m_bbox[1])};
            double corners[8];
            // The corners in order round the box. They are transformed one by one because a turned
            // cell is no longer an upright rectangle, so it has to be clipped by a path.
            const double cx[4] = {cell[0], cell[2], cell[2], cell[0]}, cy[4] = {cell[1], cell[1], cell[3], cell[3]};
            for (int k = 0; k < 4; ++k)
                SLMatrixTransformPoint(&corners[2 * k], &corners[2 * k + 1], c, cx[k], cy[k]);
            path->Reset();
            // The index wraps at 8, so the fourth line runs from the last corner back to the
            // first.
            for (int k = 0; k < 4; ++k)
                path->AddLine(corners[2 * k], corners[2 * k + 1], corners[(2 * k + 2) % 8], corners[(2 * k + 3) % 8]);
            path->CloseFigure();
            output->ClipPath(context.device, path, 0, IDPKOutputSystem::kFillWinding);
            DrawCellItems(context, c, box);
        }
    output->RestoreCanvas(context.device, saved, 0, 0);
    delete path;
    // Closes the layer opened above. It is reached only when BeginLayer gave an image, so the two
    // calls stay paired.
    output->EndLayer();
}
