// The drawing objects that both output systems make and their callers
// release: path, pen, brush, region and image, with the records their
// operations take (the device-independent bitmap header, the image
// transform of ApplyMask, the transfer function of CreateMaskedImage).
//
// Every object is released through its deleting destructor (or the DRUX
// system's ReleaseObject). Results that are true/false are integers,
// non-zero for true. Coordinates are device pixels as 64-bit floats.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/DKTypes.h"

class CRenderBitmap;
class IDKOutputPen;
class IDKOutputImage;

// The common root: the deleting destructor is the release of every object.
class IDKOutputObject {
public:
    virtual ~IDKOutputObject() = default;
};

class IDKOutputPath : public IDKOutputObject {
public:
    // (0, 0) for an empty path.
    virtual __DK_POS GetLastPoint() = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void QuadTo(const __DK_POS& control, const __DK_POS& end) = 0;
    virtual void CubicTo(const __DK_POS& control1, const __DK_POS& control2, const __DK_POS& end) = 0;
    // Angles in degrees; the matrix may be null.
    virtual void AddArc(const __DK_BOX* oval, const __DK_MATRIX* matrix, double startAngle,
                        double sweepAngle) = 0;
    virtual void Reset() = 0;
    virtual void BeginFigure() = 0;
    virtual void CloseFigure() = 0;
    // A segment with its own start point begins a figure there, or is joined
    // to the open figure by a line when it starts elsewhere.
    virtual void AddLine(double x0, double y0, double x1, double y1) = 0;
    virtual void AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                           double y3) = 0;
    virtual void AddEllipse(double x, double y, double width, double height) = 0;
    virtual void AddRect(double x, double y, double width, double height) = 0;
    virtual void AddRoundRect(const __DK_BOX* box, const __DK_MATRIX* matrix, double radiusX,
                              double radiusY) = 0;
    virtual void Rotate(float degrees) = 0;
    virtual void AppendPath(IDKOutputPath* other) = 0;
    // 0 even-odd, 1 non-zero winding; other values are ignored.
    virtual void SetFillMode(int mode) = 0;
    virtual int GetBounds(__DK_BOX* box, double penWidth) = 0;
    virtual IDKOutputPath* Clone() = 0;
    virtual void Reverse() = 0;
    virtual void Widen(IDKOutputPen* pen) = 0;
    // The figures as lines, each curve within `flatness` of its points: the
    // points in figure order and the index of each figure's first point. A
    // closed figure ends with its start point again. 1; 0 for a null list.
    virtual int Flatten(std::vector<__DK_POS>* points, std::vector<uint32_t>* figureStarts,
                        double flatness) = 0;
    virtual void Transform(const __DK_MATRIX* matrix) = 0;
    virtual int SnapRectangle() = 0;
    virtual int Contains(double x, double y) = 0;
    virtual int OutlineContains(IDKOutputPen* pen, double x, double y) = 0;
};

class IDKOutputPen : public IDKOutputObject {
public:
    virtual void SetWidth(double width) = 0;
    virtual void SetColor(uint32_t argb) = 0;
    // 1 or 17 square, 2 or 18 round, any other butt.
    virtual void SetStartCap(int cap) = 0;
    virtual void SetEndCap(int cap) = 0;
    virtual void SetMiterLimit(double limit) = 0;
    // 0 and 3 miter, 1 bevel, 2 round, any other miter.
    virtual void SetLineJoin(int join) = 0;
    virtual void SetDashPattern(const double* intervals, int32_t count, double offset) = 0;
    // 3 dashes with the stored pattern; any other style draws solid lines.
    virtual void SetDashStyle(int style) = 0;
    virtual void SetUserData(void* data) = 0;
    virtual void SetTransform(const __DK_MATRIX* matrix) = 0;
    virtual double GetWidth() = 0;
};

class IDKOutputBrush : public IDKOutputObject {
public:
    // 0 solid or image pattern, 4 linear gradient, 5 a gradient that could
    // not be made.
    virtual int GetKind() = 0;
    // 0xAARRGGBB, not premultiplied.
    virtual uint32_t GetColor() = 0;
    virtual void SetColor(uint32_t argb) = 0;
};

class IDKOutputRegion : public IDKOutputObject {
public:
    virtual void SetInfinite() = 0;
    virtual void IntersectRect(double x0, double y0, double x1, double y1) = 0;
    virtual void IntersectPath(IDKOutputPath* path) = 0;
    virtual void IntersectRegion(IDKOutputRegion* other) = 0;
    virtual int IntersectsRect(double x0, double y0, double x1, double y1) = 0;
    virtual int ContainsPoint(double x, double y) = 0;
    virtual int ContainsRect(double x0, double y0, double x1, double y1) = 0;
    virtual void UnionRect(double x0, double y0, double x1, double y1) = 0;
    virtual void UnionPath(IDKOutputPath* path) = 0;
    virtual void UnionRegion(IDKOutputRegion* other) = 0;
    // (left, top, right, bottom); (0, 0, -1, -1) for the whole plane.
    virtual __DK_BOX GetBounds() = 0;
};

// A device-independent bitmap header as callers pass it. For 8 or fewer bits
// per pixel the palette (4 bytes an entry: blue, green, red, 0) follows it in
// the same memory, with colorsUsed entries, or 2^bitCount when that is 0;
// with compression 3 (bit fields) three 32-bit masks (red, green, blue)
// follow it instead. Compression 4 marks JPEG data of sizeImage bytes.
#pragma pack(push, 1)
struct DKBitmapInfoHeader {
    uint32_t size;  // 40
    int32_t width;
    int32_t height;  // negative: rows top to bottom
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
#pragma pack(pop)
static_assert(sizeof(DKBitmapInfoHeader) == 40, "the header is 40 bytes");

enum : uint32_t {
    kDKCompressionRGB = 0,
    kDKCompressionBitFields = 3,
    kDKCompressionJPEG = 4,
};

// What ApplyMask does to an image's pixels.
struct CPKImageTransform {
    enum : int32_t { kSampleMask = 1, kTwoImages = 2, kOneImage = 3 };

    // Called on a batch of n pixels: columns points to the input columns,
    // then the output columns (values 0 to 1). Answers 0 when it wrote the
    // outputs; any other answer leaves the batch unchanged.
    using Callback = int (*)(void* user, int32_t mode, double** columns, int32_t n);

    int32_t kind;
    int32_t mode;  // only 0, 2 and 3 are accepted; handed to the callback
    Callback callback;
    void* user;
    IDKOutputImage* secondImage;  // kind 2
    // kind 1: the sample mask, samples packed from each byte's top bit,
    // 16- and 32-bit samples in machine order.
    int32_t maskWidth;
    int32_t maskHeight;
    int32_t bitsPerSample;  // 1, 2, 4, 8, 16 or 32
    const uint8_t* samples;
    int32_t sampleLength;  // bytes
};

// The transfer function of a soft mask: answers the new grey value for v;
// column and row are the position within the image and mask areas.
struct CDPKMaskTransfer {
    using Function = int32_t (*)(void* user, int32_t v, int32_t column, int32_t row);
    Function function;
    void* user;
};

class IDKOutputImage : public IDKOutputObject {
public:
    // A new image of the same flavour with a 32-bit copy of the pixels.
    virtual IDKOutputImage* Clone() = 0;
    // Owned by the image, or null.
    virtual CRenderBitmap* GetBitmap() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // Bytes blue, green, red, alpha; coordinates outside the bitmap leave
    // the output untouched.
    virtual void GetPixel(int32_t x, int32_t y, uint8_t* bgra) = 0;
    virtual void SetPixel(int32_t x, int32_t y, const uint8_t* bgra) = 0;
    virtual int IsReady() = 0;
    virtual IDKOutputImage* ApplyMask(const CPKImageTransform* transform) = 0;
    virtual IDKOutputImage* CreateMaskedImage(IDKOutputImage* mask, const __DK_BOX* imageRect,
                                              const __DK_BOX* maskRect, const CDPKMaskTransfer* transfer) = 0;
    virtual void* GetAuxData() = 0;
    virtual void SetNominalWidth(double width) = 0;
    virtual void SetNominalHeight(double height) = 0;
    virtual void SetTag(float tag) = 0;
    // The matrix stays the caller's; the image keeps the pointer.
    virtual void SetTransform(const __DK_MATRIX* matrix) = 0;
    virtual double GetNominalWidth() = 0;
    virtual double GetNominalHeight() = 0;
    virtual float GetTag() = 0;
    virtual const __DK_MATRIX* GetTransform() = 0;
};
