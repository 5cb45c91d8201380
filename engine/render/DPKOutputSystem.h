// IDPKOutputSystem: the drawing device through which PDF pages are drawn,
// in slot order. It keeps no target: every drawing receives the device
// canvas that CreateDeviceCanvas made for the page and draws on the
// innermost layer canvas instead while a layer is active. Image data comes
// as device-independent bitmaps (header, data and the data's length),
// decoded for the one call. Objects it makes belong to the caller, who frees
// them with their deleting destructor; so is the system itself.
#pragma once

#include <cstdint>

#include "foundation/DKTypes.h"
#include "render/CPKOutputSystem.h"

// A canvas over a page's pixels or a layer's image; the output system
// defines it.
class CRenderCanvas;

class IDPKOutputSystem {
public:
    // PDF blend modes (SetBlendMode).
    enum : int {
        kBlendNormal = 1,
        kBlendMultiply = 2,
        kBlendScreen = 3,
        kBlendOverlay = 4,
        kBlendDarken = 5,
        kBlendLighten = 6,
        kBlendColorDodge = 7,
        kBlendColorBurn = 8,
        kBlendHardLight = 9,
        kBlendSoftLight = 10,
        kBlendDifference = 11,
        kBlendExclusion = 12,
        kBlendHue = 13,
        kBlendSaturation = 14,
        kBlendColor = 15,
        kBlendLuminosity = 16,
    };
    // Fill rules: 1 non-zero winding, 0 even-odd, other values keep the
    // path's own. Antialias mode 4 antialiases the one drawing.
    enum : int { kFillEvenOdd = 0, kFillWinding = 1 };
    enum : int { kAntialiasOn = 4 };
    // The only raster operation that colours a stencil.
    static constexpr uint32_t kRopStencil = 0xB8074A;

    virtual ~IDPKOutputSystem() = default;

    virtual int IsAvailable() = 0;
    virtual IDKOutputImage* BeginLayer(int32_t width, int32_t height) = 0;
    virtual void EndLayer() = 0;
    // kind must be 1; the target's resolution is written to resX and resY.
    virtual CRenderCanvas* CreateDeviceCanvas(int kind, const __DK_BITMAPBUFFER_DEV* target, int32_t* resX,
                                              int32_t* resY) = 0;
    virtual void ReleaseDeviceCanvas(CRenderCanvas* canvas) = 0;
    virtual CRenderCanvas* SetTargetCanvas(CRenderCanvas* canvas) = 0;
    virtual CRenderCanvas* GetTargetCanvas() = 0;
    virtual void OffsetLayer(CRenderCanvas* canvas, int32_t dx, int32_t dy) = 0;
    virtual void SetBlendMode(int mode) = 0;
    virtual int SaveCanvas(CRenderCanvas* canvas) = 0;
    virtual void RestoreCanvas(CRenderCanvas* canvas, int saveCount, int unused1, int unused2) = 0;
    virtual void GetResolution(double* x, double* y) = 0;
    virtual int QueryDeviceMode() = 0;
    virtual int IsYAxisDown() = 0;
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual int GetOverlayState() = 0;
    virtual int HasOverlay() = 0;
    virtual void SetGamma(double gamma) = 0;
    virtual double GetGamma() = 0;
    virtual IDKOutputPath* CreatePath(IDKOutputPath* copyFrom) = 0;
    virtual void ClipRect(CRenderCanvas* canvas, const __DK_BOX* box, int mode) = 0;
    virtual void ClipPath(CRenderCanvas* canvas, IDKOutputPath* path, int mode, int fillRule) = 0;
    // points: pairs of 64-bit floats; counts: points per polygon.
    virtual void ClipPolygons(CRenderCanvas* canvas, const double* points, const int32_t* counts,
                              int32_t polygonCount, int fillRule) = 0;
    virtual int GetClipBounds(CRenderCanvas* canvas, __DK_BOX* box) = 0;
    virtual void StrokeRect(CRenderCanvas* canvas, IDKOutputPen* pen, const __DK_BOX* box, int aaMode) = 0;
    virtual void StrokePath(CRenderCanvas* canvas, IDKOutputPen* pen, IDKOutputPath* path, int aaMode) = 0;
    virtual void FillRect(CRenderCanvas* canvas, IDKOutputBrush* brush, const __DK_BOX* box, int fillRule,
                          int aaMode) = 0;
    virtual void FillPath(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPath* path, int fillRule,
                          int aaMode, uint32_t flags) = 0;
    virtual void FillStrokeWithBrush(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPen* pen,
                                     IDKOutputPath* path, int ignored, int aaMode) = 0;
    virtual IDKOutputImage* CreateImage(int32_t width, int32_t height) = 0;
    virtual IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data,
                                               uint64_t dataLength) = 0;
    virtual void DrawImageRect(CRenderCanvas* canvas, const __DK_BOX* destination, const DKBitmapInfoHeader* info,
                               const void* data, uint64_t dataLength, double srcLeft, double srcTop,
                               double srcRight, double srcBottom) = 0;
    virtual void DrawKeyedImageRect(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh,
                                    const __DK_BOX* destination, const DKBitmapInfoHeader* info, const void* data,
                                    uint64_t dataLength, double srcLeft, double srcTop, double srcRight,
                                    double srcBottom) = 0;
    virtual void DrawKeyedImagePixels(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh,
                                      const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                                      double dstLeft, double dstTop, double dstRight, double dstBottom,
                                      double srcLeft, double srcTop, double srcRight, double srcBottom) = 0;
    virtual void DrawImageAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                             uint64_t dataLength, double x, double y) = 0;
    virtual void DrawImageMaskAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                                 uint64_t dataLength, uint32_t color, uint32_t rop, double x, double y) = 0;
    virtual void DrawImageWithMatrix(CRenderCanvas* canvas, const __DK_MATRIX* matrix, const DKBitmapInfoHeader* info,
                                     const void* data, uint64_t dataLength, uint32_t color, uint32_t rop,
                                     int flipRows) = 0;
    virtual void DrawImageWithStencil(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                                      uint64_t dataLength, const DKBitmapInfoHeader* maskInfo,
                                      const void* maskData, uint64_t maskLength, double a, double b, double c,
                                      double d) = 0;
    virtual void DrawImageAlpha(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y,
                                double opacity) = 0;
    virtual void DrawImageDarken(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y,
                                 double opacity) = 0;
    // The glyph's mode is ignored: one coverage byte a pixel.
    virtual void DrawGlyphMask(CRenderCanvas* canvas, const CPKGlyphBitmap* glyph, double x, double y,
                               uint32_t color) = 0;
    virtual IDKOutputBrush* CreateSolidBrush(uint32_t color) = 0;
    virtual IDKOutputBrush* CreateImageBrush(IDKOutputImage* image, double x, double y, double width,
                                             double height) = 0;
    virtual IDKOutputBrush* CreatePatternBrush(IDKOutputImage* image, int ignored, const __DK_MATRIX* matrix) = 0;
    virtual IDKOutputBrush* CreateGradientBrush(const __DK_POS* start, const __DK_POS* end, uint32_t startColor,
                                                uint32_t endColor) = 0;
    // Null on this side.
    virtual IDKOutputRegion* CreateRegion() = 0;
    virtual IDKOutputPen* CreatePen() = 0;
};
