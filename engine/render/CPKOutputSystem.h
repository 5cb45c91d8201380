// ICPKOutputSystem: the drawing device through which DRUX pages, reflowed
// structure and EPUB pages are drawn, in slot order, with the records its
// glyph, shading and triangle operations take. Coordinates are device
// pixels as 64-bit floats; colours are 0xAARRGGBB words, not premultiplied.
// Images and drawing objects it makes belong to the caller, who frees them
// with ReleaseObject or their deleting destructor; the pen and brush its
// getters answer belong to the system. A system serves one thread at a
// time. Callers free a system only through its deleting destructor.
#pragma once

#include <cstdint>

#include "foundation/DKTypes.h"
#include "render/DKBitmapBuffer.h"
#include "render/DKOutput.h"

class IEosStream;

// A glyph's coverage bitmap for DrawGlyph. The caller owns it.
struct CPKGlyphBitmap {
    enum : int32_t { kGrey = 0, kSubpixelRGB = 1, kSubpixelBGR = 2 };
    int32_t mode;
    int32_t width;   // pixels in mode 0, subpixels (three a pixel) in modes 1 and 2
    int32_t height;  // rows
    int32_t pitch;   // bytes from one row to the next
    const uint8_t* coverage;  // one byte per pixel or subpixel, 0 none to 255 full
};

// One stop of a shading's colour ramp; stops lie consecutively in memory.
struct CPKColorStop {
    double position;  // 0 to 1
    uint32_t color;   // 0xAARRGGBB, not premultiplied
};

// An optional source of a shading's colours: the callback fills in the
// colours of count stops whose positions are given and answers 0, anything
// else on failure (the shading's own stops are used then).
struct CPKColorSampler {
    using Callback = int (*)(void* user, int32_t identifier, CPKColorStop* samples, int32_t count, float value);
    int32_t identifier;
    Callback callback;
    void* user;
    float value;
};

// The axial and radial shadings' parameters.
struct CPKShadingParams {
    enum : int32_t { kMapRepeat = 1, kMapReflect = 2 };
    enum : int32_t { kExtendStart = 1, kExtendEnd = 2 };

    const CPKColorSampler* sampler;  // may be null
    int32_t mapType;    // 1 repeat, 2 reflect; other values draw one repetition
    double mapUnit;     // length of one repetition, used when positive with map type 1 or 2
    int32_t extend;     // bits kExtendStart and kExtendEnd
    double startX;
    double startY;
    double endX;
    double endY;
    const CPKColorStop* stops;
    int32_t stopCount;
    // Radial shadings only.
    double eccentricity;
    double angle;  // degrees
    double startRadius;
    double endRadius;
};

// A Gouraud triangle: three vertices with their colours.
struct CPKShadingTriangle {
    struct Vertex {
        double x;
        double y;
        uint32_t color;  // 0xAARRGGBB, not premultiplied
    };
    Vertex vertices[3];
};

// The print options a page drawing passes to BeginDevice; the system keeps a
// copy and does not read it.
struct CPKPrintOptions {
    uint8_t bytes[16];
};

class ICPKOutputSystem {
public:
    // Render flags (SetRenderFlags).
    enum : uint32_t {
        kFlagImageSmoothing = 2,
        kFlagAntialias = 4,
        kFlagFineRendering = 8,
        kFlagSubpixelOrder1 = 16,
        kFlagSubpixelOrder2 = 32,
    };
    // Clip modes; any other value intersects.
    enum : int {
        kClipReplace = 0,
        kClipIntersect = 1,
        kClipUnion = 2,
        kClipXor = 3,
        kClipDifference = 4,
        kClipReverseDifference = 5,
    };

    // Releases the target as EndDevice does, then everything the system owns.
    virtual ~ICPKOutputSystem() = default;

    virtual int IsAvailable() = 0;
    // type must be 1; printOptions and viewTransform (horizontal scale,
    // vertical scale, rotation in degrees) are copied and may be null.
    virtual int BeginDevice(int type, const __DK_BITMAPBUFFER_DEV* target, int printing,
                            const CPKPrintOptions* printOptions, const double* viewTransform) = 0;
    virtual int EndDevice() = 0;
    // The layer's image, owned by the caller, or null.
    virtual IDKOutputImage* BeginLayer(int32_t width, int32_t height) = 0;
    virtual void EndLayer() = 0;
    virtual void* EchoHandle(void* handle) = 0;
    virtual void Idle() = 0;
    virtual void GetResolution(double* x, double* y) = 0;
    virtual int IsPrinting() = 0;
    virtual IDKOutputBrush* GetBrush() = 0;
    virtual IDKOutputPen* GetPen() = 0;
    virtual void SetRenderFlags(uint32_t flags) = 0;
    virtual uint32_t GetRenderFlags() = 0;
    virtual int UsesImageSmoothing() = 0;
    virtual int UsesAntialiasing() = 0;
    virtual int UsesFineRendering() = 0;
    // 0 grey glyphs, 1 subpixel red-green-blue, 2 subpixel blue-green-red.
    virtual int GetTextMode() = 0;
    virtual void SetGamma(double gamma) = 0;
    virtual double GetGamma() = 0;
    // The stored three numbers, or null.
    virtual const double* GetViewTransform() = 0;
    virtual void SetDisplayFlags(uintptr_t flags) = 0;
    virtual uintptr_t GetDisplayFlags() = 0;
    virtual IDKOutputPath* CreatePath(IDKOutputPath* copyFrom) = 0;
    virtual void StrokePath(IDKOutputPath* path) = 0;
    virtual void FillPath(IDKOutputPath* path) = 0;
    // The current clip as a region owned by the caller, or null.
    virtual IDKOutputRegion* SaveClip() = 0;
    // Replaces the clip by the region and frees the region.
    virtual void RestoreClip(IDKOutputRegion* clip) = 0;
    virtual void FreeClip(IDKOutputRegion* clip) = 0;
    virtual __DK_BOX GetClipBounds() = 0;
    virtual void ClipPath(IDKOutputPath* path, int mode) = 0;
    virtual void ClipRegion(IDKOutputRegion* region, int mode) = 0;
    virtual void ClipRect(int mode, double x0, double y0, double x1, double y1) = 0;
    virtual IDKOutputRegion* CreateRegion() = 0;
    virtual IDKOutputImage* CreateImage(int32_t width, int32_t height) = 0;
    // dataLength is the number of bytes at data; a header whose rows need
    // more gives null.
    virtual IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data,
                                               uint64_t dataLength) = 0;
    virtual IDKOutputImage* CreateImageFromStream(IEosStream* stream) = 0;
    virtual IDKOutputImage* CreateImageFromFile(const wchar_t* path) = 0;
    // sizeRecord: four numbers, the third and fourth the nominal size.
    virtual IDKOutputImage* CreateScaledImageFromFile(const wchar_t* path, const double* sizeRecord,
                                                      const __DK_MATRIX* transform, float tag) = 0;
    virtual IDKOutputImage* CreateScaledImageFromStream(IEosStream* stream, const double* sizeRecord,
                                                        const __DK_MATRIX* transform, float tag) = 0;
    virtual IDKOutputImage* CreateImageFromDIBEx(const DKBitmapInfoHeader* info, const void* data,
                                                 uint64_t dataLength, void* ignored,
                                                 const __DK_MATRIX* transform) = 0;
    virtual void ReleaseObject(IDKOutputObject* object) = 0;
    virtual void DrawImageAt(IDKOutputImage* image, const __DK_POS* position, const __DK_MATRIX* matrix,
                             double opacity) = 0;
    virtual void DrawImage(IDKOutputImage* image, const __DK_BOX* box, const __DK_MATRIX* matrix,
                           double opacity) = 0;
    virtual void BlendBackdropIntoImage(IDKOutputImage* image, double x, double y) = 0;
    virtual int PrefersTextOutlines() = 0;
    virtual void DrawGlyph(const CPKGlyphBitmap* glyph, double x, double y) = 0;
    virtual void DrawPath(IDKOutputPath* path, int fill, int stroke) = 0;
    virtual void FillAxialShading(const CPKShadingParams* shading) = 0;
    virtual void FillRadialShading(const CPKShadingParams* shading) = 0;
    virtual void FillTriangleShading(const CPKShadingTriangle* triangle) = 0;
    // tiling 0 to 3; the matrix maps pattern space to page space.
    virtual void FillImagePattern(IDKOutputImage* image, const __DK_POS* origin, const __DK_BOX* area, int tiling,
                                  const __DK_MATRIX* matrix, double stepX, double stepY) = 0;
    virtual int ConvertToGrey(const CRenderBitmap* source, CRenderBitmap* destination) = 0;
};
