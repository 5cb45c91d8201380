// CRecordingOutputSystem: a fake ICPKOutputSystem for the tests of the
// DRUX, EPUB and text drawing code until the real output systems land. It
// makes the back end's real objects (paths, pens, brushes, regions, images),
// keeps the state the interface reports (target, flags, gamma, layers) and
// the clip as a real pixel region combined by the six clip modes, and logs
// every drawing call with its arguments and the clip it was made under.
// It draws no pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/CPKOutputSystem.h"
#include "render/RenderRegion.h"

class CSkiaOutputBrush;
class CSkiaOutputPen;

struct RecordedCall {
    std::string name;             // the operation, e.g. "FillPath"
    std::vector<double> numbers;  // its numeric arguments in order
    std::string detail;           // a summary of its object arguments (a shading's stops, "position:#colour" each)
    __DK_BOX clip;                // the clip's bounds then; (0, 0, -1, -1) for no clip
};

class CRecordingOutputSystem : public ICPKOutputSystem {
public:
    CRecordingOutputSystem();
    ~CRecordingOutputSystem() override;

    // ---- What the tests read ----
    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    std::vector<RecordedCall> CallsNamed(const std::string& name) const;
    size_t Count(const std::string& name) const;
    void Clear() { m_calls.clear(); }
    // One line per call: name, numbers, detail and clip.
    std::string Transcript() const;
    const CRenderRegion& Clip() const { return m_clip; }
    int LayerDepth() const { return m_layers; }
    bool IsAttached() const { return m_attached; }

    // A path as text: its verbs with their points, e.g. "M 0 0 L 10 0 Z".
    static std::string Describe(IDKOutputPath* path);

    // ---- ICPKOutputSystem ----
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

private:
    void Record(const char* name, std::vector<double> numbers, std::string detail = {});
    // The pixels a clip shape may touch: the target, or the plane.
    CRenderIRect Window() const;
    void Combine(const CRenderRegion& shape, int mode);
    // An image made by one of the creators, or null (freed) without pixels.
    IDKOutputImage* Keep(IDKOutputImage* image);

    std::vector<RecordedCall> m_calls;
    bool m_attached = false;
    __DK_BITMAPBUFFER_DEV m_target;
    int m_printing = 0;
    uint32_t m_flags = 0;
    int m_textMode = 0;
    double m_gamma = 1.0;
    uintptr_t m_displayFlags = 0;
    double m_viewTransform[3] = {};
    bool m_hasViewTransform = false;
    int m_layers = 0;
    CRenderRegion m_clip;
    std::unique_ptr<CSkiaOutputPen> m_pen;
    std::unique_ptr<CSkiaOutputBrush> m_brush;
};
