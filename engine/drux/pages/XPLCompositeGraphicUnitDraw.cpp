// Drawing a composite graphic unit: directly with a clip and a layer, or
// through an offscreen rendering to which the soft mask and the per-pixel
// function are applied, kept between drawings when it is small.
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLClipRectGuard.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLRenderLayerGuard.h"
#include "drux/pages/images/XPLImage.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The composite drawings in progress on this thread: how deep they nest,
// and how many ran inside the outermost one.
struct CompositeDrawNesting {
    int32_t Depth = 0;
    uint32_t Draws = 0;
};
thread_local CompositeDrawNesting g_compositeNesting;

// Marks the unit as drawing for the guard's life and counts the nesting.
class CompositeDrawGuard {
public:
    explicit CompositeDrawGuard(bool& drawing) : m_drawing(drawing)
    {
        m_drawing = true;
        if (g_compositeNesting.Depth++ == 0)
            g_compositeNesting.Draws = 0;
        ++g_compositeNesting.Draws;
    }
    ~CompositeDrawGuard()
    {
        m_drawing = false;
        --g_compositeNesting.Depth;
    }
    CompositeDrawGuard(const CompositeDrawGuard&) = delete;
    CompositeDrawGuard& operator=(const CompositeDrawGuard&) = delete;

private:
    bool& m_drawing;
};

// Pixels of one side of the rendering: the size rounded, at most the cap;
// 0 when it rounds below one pixel.
int32_t CompositePixelSide(double size)
{
    const double rounded = std::trunc(size + 0.5);
    if (!(rounded >= 1))
        return 0;
    return rounded >= kXPLCompositeMaxSide ? kXPLCompositeMaxSide : static_cast<int32_t>(rounded);
}

// Components of a colour kind, with the alpha: the columns of one image's
// pixel that a per-pixel function reads and writes.
int32_t CompositeKindChannels(int32_t colorKind)
{
    switch (colorKind) {
    case 1:
        return 2;
    case 2:
    case 3:
    case 4:
        return 4;
    case 5:
    case 6:
        return 5;
    default:
        return 4;
    }
}

// What the output image's callback hands to the function.
struct CompositePixelCall {
    CXPLFunction* Function;
    int32_t Columns;
};

int CompositePixelCallback(void* user, int32_t, double** columns, int32_t n)
{
    const auto* call = static_cast<const CompositePixelCall*>(user);
    return CXPLCompositeGraphicUnit::EvaluatePixelFunction(call->Function, columns, call->Columns, n);
}

// A mask image without a function of its own masks by its luminosity
// times its alpha: the rendering keeps its colours and takes that much of
// its alpha.
int CompositeLuminosityCallback(void*, int32_t, double** columns, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        const double luminosity = 0.30 * columns[5][i] + 0.59 * columns[6][i] + 0.11 * columns[7][i];
        columns[8][i] = columns[0][i] * columns[4][i] * luminosity;
        columns[9][i] = columns[1][i];
        columns[10][i] = columns[2][i];
        columns[11][i] = columns[3][i];
    }
    return 0;
}

int32_t CompositeClampToInt(uint64_t value)
{
    return value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int32_t>(value);
}

}  // namespace

CXPLFunction* CXPLCompositeGraphicUnit::GetPixelFunction(int32_t colorKind) const
{
    if (Function == nullptr || Function->State != 0)
        return nullptr;
    const int32_t count = Function->GetArgumentCount();
    const int32_t channels = CompositeKindChannels(colorKind);
    if (Mask != nullptr && Mask->MaskImage != nullptr)
        return count == channels * 3 ? Function : nullptr;
    if (Mask != nullptr && Mask->AlphaArray != nullptr)
        return count == 3 ? Function : nullptr;
    return count == channels * 2 ? Function : nullptr;
}

int CXPLCompositeGraphicUnit::EvaluatePixelFunction(CXPLFunction* function, double** columns, int32_t count,
                                                    int32_t n)
{
    if (function == nullptr || columns == nullptr || n <= 0)
        return 5;
    CXPLFuncArg* list = CXPLFuncArg::Create(function, static_cast<uint32_t>(n));
    if (list == nullptr)
        return 8;
    int rc = 0;
    if (function->GetArgumentCount() != count) {
        rc = kXPLCompositePixelArguments;
    } else {
        for (int32_t i = 0; i < count && rc == 0; ++i) {
            XPLFuncValue column;
            column.Kind = kXPLFuncReal;
            column.Data = columns[i];
            rc = list->SetItem(static_cast<uint32_t>(i + 1), &column);
        }
        if (rc == 0) {
            rc = function->Evaluate(list);
            if (rc == 1)
                rc = kXPLCompositePixelEvaluate;
        }
    }
    CXPLFuncArg::Release(list);
    return rc;
}

void CXPLCompositeGraphicUnit::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    if (Content == nullptr || !(Width > 0) || !(Height > 0))
        return;
    // A composite inside itself is passed over; so is anything past the
    // nesting and work bounds.
    if (m_drawing || g_compositeNesting.Depth >= CXPLGraphicUnitEnumerator::kMaxCompositeDepth ||
        (g_compositeNesting.Depth > 0 && g_compositeNesting.Draws >= kXPLCompositeMaxNestedDraws))
        return;
    CompositeDrawGuard guard(m_drawing);
    if (output == nullptr || Invisible) {
        Content->Draw(nullptr, ctm, nullptr, nullptr);
        return;
    }
    const bool masked = Mask != nullptr && (Mask->MaskImage != nullptr || Mask->AlphaArray != nullptr);
    if (Function == nullptr && !masked)
        DrawDirect(output, ctm);
    else
        DrawOffscreen(output, ctm, drawParam);
}

void CXPLCompositeGraphicUnit::DrawDirect(ICPKOutputSystem* output, const __DK_MATRIX& ctm)
{
    CXPLClipRectGuard clip(output, ctm, Width, Height);
    CXPLRenderLayerGuard layer(output, ctm, Width, Height, Alpha);
    Content->Draw(output, layer.GetMatrix(), nullptr, nullptr);
    layer.End();
    clip.Restore();
}

void CXPLCompositeGraphicUnit::DrawOffscreen(ICPKOutputSystem* output, const __DK_MATRIX& ctm,
                                             const CXPLDrawParam* drawParam)
{
    const int32_t width = CompositePixelSide(Width);
    const int32_t height = CompositePixelSide(Height);
    if (width < 1 || height < 1)
        return;
    int32_t colorKind = 3;
    if (drawParam != nullptr) {
        if (CXPLColorSpace* space = const_cast<CXPLDrawParam*>(drawParam)->GetColorSpace())
            colorKind = space->GetType();
    }
    if (m_cachedImage != nullptr && (m_cachedColorKind != colorKind || m_cachedImage->GetWidth() != width ||
                                     m_cachedImage->GetHeight() != height))
        DropCachedImage();
    IDKOutputImage* image = m_cachedImage;
    if (image == nullptr) {
        image = Render(output, width, height, colorKind, drawParam);
        if (image == nullptr)
            return;
    }
    // The rendering's pixels back to the unit's box, then the placing
    // matrix.
    __DK_MATRIX toUnit;
    ComposeDKMatrix(toUnit, Width / width, 0, 0, Height / height, 0, 0);
    __DK_MATRIX placed;
    MultiplyDKMatrix(toUnit, ctm, placed);
    const __DK_POS origin{0, 0};
    output->DrawImageAt(image, &origin, &placed, Alpha);
    if (static_cast<int64_t>(width) * height > kXPLCompositeCachedPixels) {
        if (image != m_cachedImage)
            output->ReleaseObject(image);
        DropCachedImage();
        return;
    }
    m_cachedImage = image;
    m_cachedColorKind = colorKind;
}

IDKOutputImage* CXPLCompositeGraphicUnit::Render(ICPKOutputSystem* output, int32_t width, int32_t height,
                                                 int32_t colorKind, const CXPLDrawParam* drawParam)
{
    IDKOutputImage* image = output->BeginLayer(width, height);
    if (image == nullptr)
        return nullptr;
    __DK_MATRIX toPixels;
    ComposeDKMatrix(toPixels, width / Width, 0, 0, height / Height, 0, 0);
    Content->Draw(output, toPixels, nullptr, nullptr);
    output->EndLayer();

    CXPLFunction* function = GetPixelFunction(colorKind);
    CPKImageTransform transform{};
    CompositePixelCall call{function, 0};
    // The colour kind tells a function how its columns are laid out; a mask
    // without a function needs none, so it applies under every kind.
    transform.mode = function != nullptr ? colorKind : 0;
    if (function != nullptr) {
        transform.callback = &CompositePixelCallback;
        transform.user = &call;
    }
    if (Mask != nullptr && Mask->MaskImage != nullptr) {
        CXPLImage* maskUnit = Mask->MaskImage;
        if (IDKOutputImage* maskImage = output->BeginLayer(width, height)) {
            if (maskUnit->UnitWidth > 0 && maskUnit->UnitHeight > 0) {
                __DK_MATRIX toMask;
                ComposeDKMatrix(toMask, width / maskUnit->UnitWidth, 0, 0, height / maskUnit->UnitHeight, 0, 0);
                maskUnit->Render(output, toMask, drawParam);
            }
            output->EndLayer();
            transform.kind = CPKImageTransform::kTwoImages;
            transform.secondImage = maskImage;
            call.Columns = CompositeKindChannels(colorKind) * 3;
            if (function == nullptr) {
                transform.callback = &CompositeLuminosityCallback;
                transform.user = &call;
            }
            image->ApplyMask(&transform);
            output->ReleaseObject(maskImage);
        }
    } else if (Mask != nullptr && Mask->AlphaArray != nullptr) {
        __XPL_ALPHAARRAY* alpha = Mask->AlphaArray;
        XPLFileData samples;
        const XPLCryptInfo crypt =
            Context != nullptr ? Context->GetPartCryptInfo(0, alpha->Data.GetPath(), ReadSegmentID) : XPLCryptInfo();
        if (alpha->Data.ReadData(crypt, &samples) == 0 && !samples.IsEmpty()) {
            transform.kind = CPKImageTransform::kSampleMask;
            transform.maskWidth = CompositeClampToInt(alpha->Width);
            transform.maskHeight = CompositeClampToInt(alpha->Height);
            transform.bitsPerSample = static_cast<int32_t>(alpha->BitsPerChannel);
            transform.samples = samples.Data;
            transform.sampleLength = CompositeClampToInt(static_cast<uint64_t>(samples.Length));
            call.Columns = 3;
            image->ApplyMask(&transform);
        }
    } else if (function != nullptr) {
        transform.kind = CPKImageTransform::kOneImage;
        call.Columns = CompositeKindChannels(colorKind) * 2;
        image->ApplyMask(&transform);
    }
    return image;
}
