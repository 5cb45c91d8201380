// SLSoftMask, the soft mask an ExtGState sets: the picture its mask form
// draws (kept when that form's drawing ends), where on the device it lies,
// the backdrop the form is drawn over and the transfer function of its
// values. Shared by reference count between the mask form and every state
// that uses the mask.
#pragma once

#include <cstdint>
#include <memory>

class CPDFFunction;
class IDKOutputImage;

struct SLSoftMask {
    SLSoftMask();
    ~SLSoftMask();
    SLSoftMask(const SLSoftMask&) = delete;
    SLSoftMask& operator=(const SLSoftMask&) = delete;

    void Retain() { ++refCount; }
    // Frees the record at the last release.
    void Release();
    // Takes the picture over, releasing the previous one.
    void SetImage(IDKOutputImage* picture);
    // True when the mask lets anything through outside its box: a
    // luminosity mask whose backdrop (through the transfer function) is
    // not black.
    bool ShowsOutside() const;
    // A new image: the surface of width x height device pixels whose
    // top-left corner lies at (x, y), masked by the picture through the
    // transfer function; null when it cannot be made.
    IDKOutputImage* ApplyTo(IDKOutputImage* surface, double x, double y, int32_t width, int32_t height) const;

    // A picture of the surface's size: the mask's picture where it lies
    // (its pixel (x + dx, y + dy) at (x, y)), the backdrop elsewhere.
    std::unique_ptr<IDKOutputImage> WidenedTo(IDKOutputImage* surface, int32_t dx, int32_t dy, int32_t width,
                                              int32_t height) const;

    int32_t refCount = 0;
    double box[4] = {0, 0, 0, 0};  // device left, top, right, bottom
    IDKOutputImage* image = nullptr;
    double backdrop[3] = {0, 0, 0};  // RGB, 0 to 1
    bool alpha = false;              // S /Alpha: the picture's alpha masks, else its luminosity
    std::unique_ptr<CPDFFunction> transfer;
};
