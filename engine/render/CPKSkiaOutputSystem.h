// CCPKSkiaOutputSystem: the DRUX-side output system over Cairo image
// surfaces. It attaches to a caller's render target (kinds 1 and 3 are
// drawn in place, kind 2 through a private colour bitmap converted to grey
// when the target is released), keeps a current canvas with a stack of the
// canvases that layers cover, a shared pen and brush, the render flags, a
// gamma table for glyph coverage, and makes the drawing objects and images.
// Glyph blits, shadings and image patterns are in the files named
// CPKSkiaOutputSystemGlyphs, CPKSkiaOutputSystemShadings and
// CPKSkiaOutputSystemPattern.
//
// Every canvas stays at the identity matrix: callers pass device pixels, and
// an operation that needs another frame sets it between a save and a
// restore. A system serves one thread at a time and has no lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "render/CPKOutputSystem.h"
#include "render/RenderBitmap.h"
#include "render/RenderPaint.h"

class CRenderCanvas;
class CSkiaOutputBrush;
class CSkiaOutputPen;

class CCPKSkiaOutputSystem : public ICPKOutputSystem {
public:
    CCPKSkiaOutputSystem();
    ~CCPKSkiaOutputSystem() override;
    CCPKSkiaOutputSystem(const CCPKSkiaOutputSystem&) = delete;
    CCPKSkiaOutputSystem& operator=(const CCPKSkiaOutputSystem&) = delete;

    int IsAvailable() override { return 1; }
    int BeginDevice(int type, const __DK_BITMAPBUFFER_DEV* target, int printing, const CPKPrintOptions* printOptions,
                    const double* viewTransform) override;
    int EndDevice() override;
    IDKOutputImage* BeginLayer(int32_t width, int32_t height) override;
    void EndLayer() override;
    void* EchoHandle(void* handle) override { return handle; }
    void Idle() override {}
    void GetResolution(double* x, double* y) override;
    int IsPrinting() override { return m_printing; }
    IDKOutputBrush* GetBrush() override;
    IDKOutputPen* GetPen() override;
    void SetRenderFlags(uint32_t flags) override;
    uint32_t GetRenderFlags() override { return m_flags; }
    int UsesImageSmoothing() override { return (m_flags & kFlagImageSmoothing) ? 1 : 0; }
    int UsesAntialiasing() override { return (m_flags & kFlagAntialias) ? 1 : 0; }
    int UsesFineRendering() override { return (m_flags & kFlagFineRendering) ? 1 : 0; }
    int GetTextMode() override { return m_textMode; }
    void SetGamma(double gamma) override;
    double GetGamma() override { return m_gamma; }
    const double* GetViewTransform() override { return m_hasViewTransform ? m_viewTransform : nullptr; }
    void SetDisplayFlags(uintptr_t flags) override { m_displayFlags = flags; }
    uintptr_t GetDisplayFlags() override { return m_displayFlags; }
    IDKOutputPath* CreatePath(IDKOutputPath* copyFrom) override;
    void StrokePath(IDKOutputPath* path) override;
    void FillPath(IDKOutputPath* path) override;
    IDKOutputRegion* SaveClip() override;
    void RestoreClip(IDKOutputRegion* clip) override;
    void FreeClip(IDKOutputRegion* clip) override;
    __DK_BOX GetClipBounds() override;
    void ClipPath(IDKOutputPath* path, int mode) override;
    void ClipRegion(IDKOutputRegion* region, int mode) override;
    void ClipRect(int mode, double x0, double y0, double x1, double y1) override;
    IDKOutputRegion* CreateRegion() override;
    IDKOutputImage* CreateImage(int32_t width, int32_t height) override;
    IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength) override;
    IDKOutputImage* CreateImageFromStream(IEosStream* stream) override;
    IDKOutputImage* CreateImageFromFile(const wchar_t* path) override;
    IDKOutputImage* CreateScaledImageFromFile(const wchar_t* path, const double* sizeRecord,
                                              const __DK_MATRIX* transform, float tag) override;
    IDKOutputImage* CreateScaledImageFromStream(IEosStream* stream, const double* sizeRecord,
                                                const __DK_MATRIX* transform, float tag) override;
    IDKOutputImage* CreateImageFromDIBEx(const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                                         void* ignored, const __DK_MATRIX* transform) override;
    void ReleaseObject(IDKOutputObject* object) override { delete object; }
    void DrawImageAt(IDKOutputImage* image, const __DK_POS* position, const __DK_MATRIX* matrix,
                     double opacity) override;
    void DrawImage(IDKOutputImage* image, const __DK_BOX* box, const __DK_MATRIX* matrix, double opacity) override;
    void BlendBackdropIntoImage(IDKOutputImage* image, double x, double y) override;
    int PrefersTextOutlines() override { return IsPrinting(); }
    void DrawGlyph(const CPKGlyphBitmap* glyph, double x, double y) override;
    void DrawPath(IDKOutputPath* path, int fill, int stroke) override;
    void FillAxialShading(const CPKShadingParams* shading) override;
    void FillRadialShading(const CPKShadingParams* shading) override;
    void FillTriangleShading(const CPKShadingTriangle* triangle) override;
    void FillImagePattern(IDKOutputImage* image, const __DK_POS* origin, const __DK_BOX* area, int tiling,
                          const __DK_MATRIX* matrix, double stepX, double stepY) override;
    int ConvertToGrey(const CRenderBitmap* source, CRenderBitmap* destination) override;

    // The canvas drawn on now (a layer's or the target's), null without a
    // target; and the gamma table that maps glyph coverage.
    CRenderCanvas* GetCanvas() const { return m_canvas.get(); }
    const uint8_t* GetGammaTable() const { return m_gammaTable; }
    int32_t GetPixelKind() const { return m_kind; }
    int GetLayerDepth() const { return static_cast<int>(m_layers.size()); }

private:
    void ReleaseTarget();
    void EnsurePenAndBrush();
    // Rebuilds the glyph colour table when the brush colour changed.
    void PrepareGlyphColors();
    void BlitGreyGlyph(const CPKGlyphBitmap& glyph, int32_t px, int32_t py);
    void BlitSubpixelGlyph(const CPKGlyphBitmap& glyph, double x, double y);

    int32_t m_resX = 0;
    int32_t m_resY = 0;
    std::unique_ptr<CRenderCanvas> m_canvas;
    // The canvases layers cover; the bottom one is the target's.
    std::deque<std::unique_ptr<CRenderCanvas>> m_layers;
    // Kind 2: the colour bitmap drawn into and the grey one over the
    // caller's buffer.
    std::unique_ptr<CRenderBitmap> m_colorBitmap;
    std::unique_ptr<CRenderBitmap> m_greyBitmap;
    int m_printing = 0;
    bool m_hasPrintOptions = false;
    CPKPrintOptions m_printOptions{};
    int32_t m_kind = 0;
    uint32_t m_flags = 0;
    int m_textMode = 0;
    double m_gamma = 1.0;
    uint8_t m_gammaTable[256];
    uintptr_t m_displayFlags = 0;
    std::unique_ptr<CSkiaOutputPen> m_pen;
    std::unique_ptr<CSkiaOutputBrush> m_brush;
    // Premultiplied glyph colours by coverage, valid while m_glyphColorsValid.
    uint32_t m_glyphColors[256];
    uint32_t m_glyphColorSource = 0;
    bool m_glyphColorsValid = false;
    // The subpixel glyph scratch rows: width (a multiple of 3) and height.
    std::vector<uint8_t> m_lcd;
    int32_t m_lcdWidth = 0;
    int32_t m_lcdHeight = 0;
    CRenderPaint m_imagePaint;
    double m_viewTransform[3] = {};
    bool m_hasViewTransform = false;
};
