// Records of colours as the format stores them, and the records of shadings
// and video borders that hold them until their unit converts them.
#pragma once

#include "drux/schema/ValueTypes.h"
#include "foundation/ColorValue.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLColorSpace;

// A colour element as read: a colour value, or an index into a palette.
struct __DK_COLORDATA {
    __DK_COLORDATA() = default;
    __DK_COLORDATA(const __DK_COLORDATA&) = delete;
    __DK_COLORDATA& operator=(const __DK_COLORDATA&) = delete;
    // Frees the colour value with the record.
    ~__DK_COLORDATA() { delete Value; }

    __DK_COLOR* Value = nullptr;  // owned
    int32_t Index = -1;           // palette index; -1 for none
};

// One colour stop of an axial or radial shading. `Value` is the stop colour
// in drawing form, filled by the shading from `Color`.
struct __XPL_SAMPLEPOINT {
    __XPL_SAMPLEPOINT() = default;
    __XPL_SAMPLEPOINT(const __XPL_SAMPLEPOINT&) = delete;
    __XPL_SAMPLEPOINT& operator=(const __XPL_SAMPLEPOINT&) = delete;
    ~__XPL_SAMPLEPOINT() { delete Color; }

    double Position = 0;
    __DK_COLOR Value;
    __DK_COLORDATA* Color = nullptr;  // owned; the colour as read
};

// One ellipse of a radial shading.
struct __XPL_SHDELLIPSE {
    __XPL_SHDELLIPSE() = default;
    __XPL_SHDELLIPSE(const __XPL_SHDELLIPSE&) = delete;
    __XPL_SHDELLIPSE& operator=(const __XPL_SHDELLIPSE&) = delete;
    ~__XPL_SHDELLIPSE() { delete Color; }

    __DK_POS Center{0, 0};
    double Radius = 0;
    bool Extend = false;
    __DK_COLOR Value;
    __DK_COLORDATA* Color = nullptr;  // owned
};

// One vertex of a triangle shading.
struct __XPL_SHDPOINT {
    __XPL_SHDPOINT() = default;
    __XPL_SHDPOINT(const __XPL_SHDPOINT&) = delete;
    __XPL_SHDPOINT& operator=(const __XPL_SHDPOINT&) = delete;
    ~__XPL_SHDPOINT() { delete Color; }

    __DK_POS Pos{0, 0};
    __DK_COLOR Value;
    __DK_COLORDATA* Color = nullptr;  // owned
};

// The border of a video unit. The style text and the colour as read stay
// here until the video completes, which turns them into the style values,
// the dash pattern and the drawing colour and frees them.
struct __XPL_VIDEO_BORDER {
    __XPL_VIDEO_BORDER() = default;
    __XPL_VIDEO_BORDER(const __XPL_VIDEO_BORDER&) = delete;
    __XPL_VIDEO_BORDER& operator=(const __XPL_VIDEO_BORDER&) = delete;
    ~__XPL_VIDEO_BORDER()
    {
        delete BS;
        delete BC;
    }

    double StyleValues[3] = {0, 0, 0};
    __XPL_DASH DashPattern;
    __DK_COLOR Color;
    CUnicodeString* BS = nullptr;           // owned; the border style text as read
    int64_t BCS = 0;                        // colour space ID
    CXPLColorSpace* ColorSpace = nullptr;   // not owned
    __DK_COLORDATA* BC = nullptr;           // owned; the colour as read
};
