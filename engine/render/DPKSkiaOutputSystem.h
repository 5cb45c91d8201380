// CDPKSkiaOutputSystem: the PDF-side output system over Cairo image
// surfaces. It keeps no target of its own: CreateDeviceCanvas makes a
// canvas over a page's pixels, every drawing receives it and draws on the
// innermost layer canvas instead while a layer is active. It applies the
// PDF blend mode, the fill rule and antialiasing per call, decodes image
// data handed to it as device-independent bitmaps for the one call, and
// serialises some drawings with a mutex of its own, which its owner may
// also take through Lock and Unlock and take again while holding it.
// Images are drawn by the code in DPKSkiaOutputSystemImages.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/EosSync.h"
#include "render/DPKOutputSystem.h"
#include "render/RenderCanvas.h"
#include "render/RenderPaint.h"

class CDPKSkiaOutputImage;

class CDPKSkiaOutputSystem : public IDPKOutputSystem {
public:
    CDPKSkiaOutputSystem();
    ~CDPKSkiaOutputSystem() override;
    CDPKSkiaOutputSystem(const CDPKSkiaOutputSystem&) = delete;
    CDPKSkiaOutputSystem& operator=(const CDPKSkiaOutputSystem&) = delete;

    int IsAvailable() override { return 1; }
    IDKOutputImage* BeginLayer(int32_t width, int32_t height) override;
    void EndLayer() override;
    CRenderCanvas* CreateDeviceCanvas(int kind, const __DK_BITMAPBUFFER_DEV* target, int32_t* resX,
                                      int32_t* resY) override;
    void ReleaseDeviceCanvas(CRenderCanvas* canvas) override;
    CRenderCanvas* SetTargetCanvas(CRenderCanvas* canvas) override;
    CRenderCanvas* GetTargetCanvas() override { return m_targetCanvas; }
    void OffsetLayer(CRenderCanvas* canvas, int32_t dx, int32_t dy) override;
    void SetBlendMode(int mode) override { m_blendMode = mode; }
    int SaveCanvas(CRenderCanvas* canvas) override;
    void RestoreCanvas(CRenderCanvas* canvas, int saveCount, int unused1, int unused2) override;
    void GetResolution(double* x, double* y) override;
    int QueryDeviceMode() override { return 0; }
    int IsYAxisDown() override { return 1; }
    int Lock() override;
    int Unlock() override;
    int GetOverlayState() override { return 0; }
    int HasOverlay() override { return 0; }
    void SetGamma(double gamma) override;
    double GetGamma() override { return m_gamma; }
    IDKOutputPath* CreatePath(IDKOutputPath* copyFrom) override;
    void ClipRect(CRenderCanvas* canvas, const __DK_BOX* box, int mode) override;
    void ClipPath(CRenderCanvas* canvas, IDKOutputPath* path, int mode, int fillRule) override;
    void ClipPolygons(CRenderCanvas* canvas, const double* points, const int32_t* counts, int32_t polygonCount,
                      int fillRule) override;
    int GetClipBounds(CRenderCanvas* canvas, __DK_BOX* box) override;
    void StrokeRect(CRenderCanvas* canvas, IDKOutputPen* pen, const __DK_BOX* box, int aaMode) override;
    void StrokePath(CRenderCanvas* canvas, IDKOutputPen* pen, IDKOutputPath* path, int aaMode) override;
    void FillRect(CRenderCanvas* canvas, IDKOutputBrush* brush, const __DK_BOX* box, int fillRule,
                  int aaMode) override;
    void FillPath(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPath* path, int fillRule, int aaMode,
                  uint32_t flags) override;
    void FillStrokeWithBrush(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPen* pen, IDKOutputPath* path,
                             int ignored, int aaMode) override;
    IDKOutputImage* CreateImage(int32_t width, int32_t height) override;
    IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength) override;
    void DrawImageRect(CRenderCanvas* canvas, const __DK_BOX* destination, const DKBitmapInfoHeader* info,
                       const void* data, uint64_t dataLength, double srcLeft, double srcTop, double srcRight,
                       double srcBottom) override;
    void DrawKeyedImageRect(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh, const __DK_BOX* destination,
                            const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength, double srcLeft,
                            double srcTop, double srcRight, double srcBottom) override;
    void DrawKeyedImagePixels(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh, const DKBitmapInfoHeader* info,
                              const void* data, uint64_t dataLength, double dstLeft, double dstTop, double dstRight,
                              double dstBottom, double srcLeft, double srcTop, double srcRight,
                              double srcBottom) override;
    void DrawImageAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                     double x, double y) override;
    void DrawImageMaskAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                         uint64_t dataLength, uint32_t color, uint32_t rop, double x, double y) override;
    void DrawImageWithMatrix(CRenderCanvas* canvas, const __DK_MATRIX* matrix, const DKBitmapInfoHeader* info,
                             const void* data, uint64_t dataLength, uint32_t color, uint32_t rop,
                             int flipRows) override;
    void DrawImageWithStencil(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                              uint64_t dataLength, const DKBitmapInfoHeader* maskInfo, const void* maskData,
                              uint64_t maskLength, double a, double b, double c, double d) override;
    void DrawImageAlpha(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y, double opacity) override;
    void DrawImageDarken(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y, double opacity) override;
    void DrawGlyphMask(CRenderCanvas* canvas, const CPKGlyphBitmap* glyph, double x, double y,
                       uint32_t color) override;
    IDKOutputBrush* CreateSolidBrush(uint32_t color) override;
    IDKOutputBrush* CreateImageBrush(IDKOutputImage* image, double x, double y, double width,
                                     double height) override;
    IDKOutputBrush* CreatePatternBrush(IDKOutputImage* image, int ignored, const __DK_MATRIX* matrix) override;
    IDKOutputBrush* CreateGradientBrush(const __DK_POS* start, const __DK_POS* end, uint32_t startColor,
                                        uint32_t endColor) override;
    IDKOutputRegion* CreateRegion() override { return nullptr; }
    IDKOutputPen* CreatePen() override;

    // The Cairo transfer mode a PDF blend mode draws with.
    static CRenderPaint::TransferMode TransferModeOf(int blendMode);
    int GetBlendMode() const { return m_blendMode; }
    int GetLayerDepth() const { return static_cast<int>(m_layers.size()); }
    // The canvas an operation given canvas draws on.
    CRenderCanvas* Target(CRenderCanvas* canvas) const { return m_layers.empty() ? canvas : m_layers.back().get(); }

private:
    // Holds the system's mutex for a scope, re-entering it for its owner.
    class Guard {
    public:
        explicit Guard(CDPKSkiaOutputSystem& system) : m_system(system) { m_system.Lock(); }
        ~Guard() { m_system.Unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CDPKSkiaOutputSystem& m_system;
    };

    // Draws the image's bitmap from src into dst with the image paint and
    // the given transfer mode.
    void DrawBitmap(CRenderCanvas* canvas, CRenderBitmap& bitmap, const CRenderRect* src, const CRenderRect& dst,
                    CRenderPaint::TransferMode mode, uint8_t alpha);
    // DrawImageAt's drawing of uncompressed 1, 4, 8 and 24-bit rows straight
    // from the caller's bytes, without decoding them into a bitmap of their
    // whole size first; false (nothing drawn) for the rows it leaves to the
    // decoder.
    bool DrawRowsAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                    double x, double y);
    void DrawAlphaImage(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y, double opacity,
                        CRenderPaint::TransferMode mode);
    void DrawKeyed(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh, const __DK_BOX& destination,
                   const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength, const CRenderRect& src);
    // Composes the glyph in m_glyphColors (its corner at x, y in the
    // canvas's space) straight onto the canvas's pixels when that draws
    // what Cairo would; false when it cannot.
    bool BlendGlyphInPlace(CRenderCanvas* canvas, const CPKGlyphBitmap& glyph, double x, double y);
    // Composes the image (its corner at x, y in the canvas's space) straight
    // onto the canvas's pixels through the clip when that draws what Cairo
    // would; false when it cannot.
    bool ComposeImageInPlace(CRenderCanvas* canvas, CRenderBitmap& bitmap, double x, double y);
    // Sets the clip's pixels to the paint's colour when the path is a
    // rectangle that covers every one of them and the paint an opaque
    // colour in normal blending: what Cairo's fill gives there, without the
    // clip handed to Cairo first; false when the fill has to go through it.
    bool FillClipInPlace(CRenderCanvas* canvas, const CRenderPath& path, const CRenderPaint& paint);
    // The canvas's clip cut to its surface, a region the caller destroys.
    static cairo_region_t* ClipOnSurface(CRenderCanvas* canvas);
    // The mask decoded and coloured for DrawImageMaskAt, as 32-bit pixels.
    // Masks of glyph size are kept, by their bitmap bytes, colour and raster
    // operation, while the system lives (a page's drawing): a glyph drawn
    // again is neither decoded nor coloured again. Null when the mask cannot
    // be decoded.
    CRenderBitmap* StencilMask(const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                               uint32_t color, uint32_t rop, std::unique_ptr<CDPKSkiaOutputImage>* uncached);

    double m_gamma = 1.0;
    uint8_t m_gammaTable[256];
    uint32_t m_glyphColors[256];
    uint32_t m_glyphColorSource = 0;
    bool m_glyphColorsValid = false;
    std::vector<uint32_t> m_glyphBuffer;
    std::unordered_map<std::string, std::unique_ptr<CRenderBitmap>> m_stencilMasks;
    size_t m_stencilMaskBytes = 0;
    EosMutexHandle m_mutex = nullptr;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;
    std::deque<std::unique_ptr<CRenderCanvas>> m_layers;
    CRenderCanvas* m_targetCanvas = nullptr;
    CRenderPaint m_imagePaint;
    int m_blendMode = 0;
};
