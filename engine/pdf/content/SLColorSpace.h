// CSLColorSpace, the colour spaces of the PDF content layer: one object per
// colour-space description met in a file, which knows its component count
// and default decode ranges and converts a colour to gray, RGB and CMYK.
//
// All eleven families exist (the kinds below). No ICC profile is read: an
// ICCBased space converts through its alternate; CalGray and CalRGB keep
// their dictionary values and convert like their device counterparts;
// DeviceCMYK converts to RGB through the kit's CMYK-to-RGB table when it is
// loaded, else through a 16-corner formula.
//
// Colour values are arrays of doubles, one per component. Results: gray one
// double, RGB three and CMYK four, each 0..1. A space passes at most 8
// values to the space below it, so component counts are kept within 8:
// descriptions that would need more give no colour space.
//
// A space is immutable after creation and may be converted from any thread.
// Reference counts are plain integers, starting at 0 in a new space: holders
// that share a space across threads serialise AddRef and Release themselves
// (the content layer does so under the render lock). A space owns its
// alternate, base or underlying space and its tint transform outright.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class COLArray;
struct CPDFFunctionBudget;

// GetMode numbers.
enum : int32_t {
    kSLColorSpaceDeviceGray = 0,
    kSLColorSpaceDeviceRGB = 1,
    kSLColorSpaceDeviceCMYK = 2,
    kSLColorSpaceCalGray = 3,
    kSLColorSpaceCalRGB = 4,
    kSLColorSpaceLab = 5,
    kSLColorSpaceICCBased = 6,
    kSLColorSpaceIndexed = 7,
    kSLColorSpaceSeparation = 8,
    kSLColorSpaceDeviceN = 9,
    kSLColorSpacePattern = 10,
};

enum : int32_t {
    // The components of a space at most, and the working buffers between a
    // space and the one below it.
    kSLColorMaxComps = 32,
    // Spaces nested in spaces deeper than this give no colour space, so a
    // reference cycle in a file cannot recurse without end.
    kSLColorSpaceMaxDepth = 8,
};

class CSLColorSpace {
public:
    virtual ~CSLColorSpace() = default;

    // A new space from a colour-space name or array, with reference count 0;
    // the none and null handles give DeviceGray; null for anything else and
    // for a malformed description.
    static CSLColorSpace* Create(const CDPKObjectHandle& object);
    // As Create, at a nesting depth (alternates, bases and underlying spaces
    // are one deeper), with the tint transforms spending from one budget.
    static CSLColorSpace* CreateNested(const CDPKObjectHandle& object, int32_t depth,
                                       CPDFFunctionBudget& budget);

    // A deep copy with reference count 0.
    virtual CSLColorSpace* Clone() const = 0;
    virtual int32_t GetMode() const = 0;
    // values holds GetNComps() components.
    virtual void GetGray(const double* values, double* gray) const = 0;
    // quick: a DeviceCMYK conversion uses the corner formula, not the table.
    virtual void GetRGB(const double* values, double* rgb, bool quick) const = 0;
    virtual void GetCMYK(const double* values, double* cmyk) const = 0;
    virtual int32_t GetNComps() const = 0;
    // True for a space whose colorants are all None: what is painted in it
    // makes no mark.
    virtual bool MarksNothing() const { return false; }
    // Per component, the value sample 0 decodes to and the span the largest
    // sample (maxSample) adds: low 0 and span 1 here.
    virtual void GetDefaultRanges(double* lows, double* spans, int32_t maxSample) const;

    int32_t AddRef() { return ++m_refCount; }
    // Drops one reference; the space deletes itself when the count drops
    // from 1 to 0. Answers the new count.
    int32_t Release();
    int32_t GetRefCount() const { return m_refCount; }

protected:
    CSLColorSpace() = default;
    // A copy starts with its own count of 0.
    CSLColorSpace(const CSLColorSpace&) : m_refCount(0) {}
    CSLColorSpace& operator=(const CSLColorSpace&) = delete;

private:
    int32_t m_refCount = 0;
};

// Writes one pixel in the output's byte order: blue, green, red, 255, each
// colour byte the channel × 255 truncated toward zero.
void SLRGBToPixel(const double* rgb, uint8_t* pixel);

// The shared conversions of the gray, RGB and CMYK families, for the spaces
// that convert like a device space.
void SLGrayToRGB(double gray, double* rgb);
double SLRGBToGray(const double* rgb);
void SLRGBToCMYK(const double* rgb, double* cmyk);
// The 16-corner formula: the inputs are not clamped, the sums are.
void SLCMYKToRGBFormula(const double* cmyk, double* rgb);
