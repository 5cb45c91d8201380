/*
 * Loads, binds and draws a repeated cell. CompleteLoad checks the sizes and remembers the
 * resource, and BindReferences later resolves the cell's content against that same resource. Draw
 * renders the cell once, upright and unmirrored, into a tile; rotation, skew, mirroring and
 * translation enter only through the placement matrix given to the fill. The steps are optional
 * pointers, and null means the cell's own size.
 */
#include "drux/pages/XPLPattern.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "foundation/EosStream.h"
#include "drux/pages/XPLPatternCellContent.h"
#include "drux/pages/XPLPatternEditor.h"
#include "drux/pages/XPLRenderLayerGuard.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <algorithm>
#include <cmath>

CXPLPattern::~CXPLPattern()
{
    delete XStep;
    delete YStep;
    delete CellContent;
}

bool CXPLPattern::GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box)
{
    if (box == nullptr)
        return false;
    *box = __DK_BOX{0, 0, Width, Height};
    return true;
}

int CXPLPattern::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    if (resource == nullptr)
        return 5;
    if (CellContent != nullptr) {
        int rc = 0;
        if (Width <= 0 || Height <= 0)
            rc = kXPLPatternBadSize;
        else if (CellContent->CellWidth <= 0 || CellContent->CellHeight <= 0)
            rc = kXPLPatternBadCell;
        if (rc != 0) {
            // Without a context the warning is lost but the load still fails with the same code.
            if (Context != nullptr)
                Context->ParseLog.AddWarningNumber(rc, ID);
            return rc;
        }
        // Set only after both sizes pass, so BindReferences does nothing for a pattern that was
        // refused here.
        ContentResource = resource;
    }
    return ResolveResources(collection);
}

CXPLEditorObject* CXPLPattern::GetEditor()
{
    return EnsureEditor<CXPLPatternEditor>(this);
}

void* CXPLPattern::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDPattern:
        return static_cast<IXEKPattern*>(this);
    case kXEKIIDPatternEditor:
        return dynamic_cast<IXEKPatternEditor*>(GetEditor());
    case kXEKIIDGraphicUnit:
        return static_cast<IXEKGraphicUnit*>(this);
    default:
        return CXPLGraphicUnit::QueryInterface(identifier);
    }
}

int CXPLPattern::BindReferences(CXPLSingleResource* resource)
{
    // A pattern with no cell has nothing to bind, which counts as success.
    if (CellContent == nullptr || ContentResource == nullptr)
        return 0;
    return EosSiteCode(CellContent->ResolveResources(ContentResource), kXPLPatternResolveCell);
}

double CXPLPattern::GetXStep()
{
    // A step that is set is returned as stored, even 0 or negative; Draw is what replaces such a
    // value by the tile's size.
    if (XStep != nullptr)
        return *XStep;
    return CellContent != nullptr ? CellContent->CellWidth : 0;
}

double CXPLPattern::GetYStep()
{
    if (YStep != nullptr)
        return *YStep;
    return CellContent != nullptr ? CellContent->CellHeight : 0;
}

double CXPLPattern::GetCellWidth()
{
    return CellContent != nullptr ? CellContent->CellWidth : 0;
}

double CXPLPattern::GetCellHeight()
{
    return CellContent != nullptr ? CellContent->CellHeight : 0;
}

IXEKContent* CXPLPattern::GetCellContent()
{
    return CellContent != nullptr ? static_cast<IXEKContent*>(CellContent) : nullptr;
}

void CXPLPattern::SetXStep(double step)
{
    if (XStep == nullptr)
        XStep = new double(step);
    else
        *XStep = step;
}

void CXPLPattern::SetYStep(double step)
{
    if (YStep == nullptr)
        YStep = new double(step);
    else
        *YStep = step;
}

void CXPLPattern::SetReflectMethod(int32_t method)
{
    // Negative methods fall back to 0 too, so the stored value stays within 0 to 3.
    ReflectMethod = DK_REFLECTMETHOD_TYPE(method >= 0 && method <= 3 ? method : 0);
}

int CXPLPattern::TilingMode(int32_t reflectMethod)
{
    switch (reflectMethod) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

namespace {

// The distance between tiles in device pixels: the step when it is set to
// a positive, finite length, else the tile's size; never below a pixel,
// so that the tiles over any area stay countable.
double PatternDeviceStep(const double* step, double scale, double tileSize)
{
    // A step of 10 at scale 2 gives 20 pixels; 0.2 at scale 2 gives 0.4, raised to 1. Null, zero,
    // negative, infinite or NaN steps take the tile's size.
    double distance = step != nullptr && *step > 0 && std::isfinite(*step) ? *step * scale : tileSize;
    return std::max(distance, 1.0);
}

}  // namespace

void CXPLPattern::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    // An invisible pattern is left out, as every other unit is.
    if (output == nullptr || Invisible || CellContent == nullptr)
        return;
    const double w = CellContent->CellWidth, h = CellContent->CellHeight;
    double sx = 0, rotation = 0, skew = 0, sy = 0, tx = 0, ty = 0;
    DecomposeDKMatrix(ctm, &sx, &rotation, &skew, &sy, &tx, &ty);
    const double ax = std::fabs(sx), ay = std::fabs(sy);
    // The tile's size in device pixels.
    const double u = w * ax, v = h * ay;
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes,
    // before the casts to int32_t below.
    if (!(u > 0) || !(v > 0) || !std::isfinite(u) || !std::isfinite(v))
        return;
    const double side = static_cast<double>(kXPLPatternMaxTileSide);
    // A width of 100.3 pixels gives a tile of 101, while 5000 is held at 2048 and kx becomes about
    // 2.44.
    const auto tileWidth = static_cast<int32_t>(std::min(std::ceil(u), side));
    const auto tileHeight = static_cast<int32_t>(std::min(std::ceil(v), side));
    // A tile larger than the cap is drawn at the cap's size: the tile's
    // pixels then stand for kx by ky device pixels each, and the placement
    // stretches them back.
    const double kx = u > side ? u / side : 1, ky = v > side ? v / side : 1;

    IDKOutputImage* tile = output->BeginLayer(tileWidth, tileHeight);
    if (tile == nullptr)
        return;
    __DK_MATRIX toTile;
    ComposeDKMatrix(toTile, ax / kx, 0, 0, ay / ky, 0, 0);
    {
        // The inner scope ends the guard's layer before the tile's own EndLayer, so that the cell,
        // with its alpha, lands in the tile and not on the page.
        CXPLRenderLayerGuard layer(output, toTile, w, h, Alpha);
        CellContent->Draw(output, layer.GetMatrix(), nullptr, nullptr);
        layer.End();
    }
    output->EndLayer();

    // Steps, origin and area are measured in tile pixels, hence the division by kx and ky, which
    // the placement undoes. With a cell 4096 pixels wide, kx is 2 and an unset step becomes 4096 /
    // 2 = 2048, exactly one tile.
    const double stepX = PatternDeviceStep(XStep, ax, u) / kx;
    const double stepY = PatternDeviceStep(YStep, ay, v) / ky;
    const __DK_POS origin{ax * ViewportOrg.x / kx, ay * ViewportOrg.y / ky};
    const __DK_BOX area{0, 0, ax * Width / kx, ay * Height / ky};
    __DK_MATRIX placement;
    // The tile was drawn with the absolute scales, so the signs of sx and sy return here; without
    // them a mirrored matrix would show the pattern unmirrored.
    ComposeDKMatrix(placement, (sx < 0 ? -1 : 1) * kx, rotation, skew, (sy < 0 ? -1 : 1) * ky, tx, ty);
    output->FillImagePattern(tile, &origin, &area, TilingMode(static_cast<int32_t>(ReflectMethod)), &placement,
                             stepX, stepY);
    // The tile is released only after the fill has used it.
    output->ReleaseObject(tile);
}
