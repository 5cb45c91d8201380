// The kit's enumerators over a page's content and the flat records they
// fill: text units and the runs of one text, path units, image units and
// graphic references. A page makes them (IXEKPage); the caller owns each
// enumerator and releases it through the page or by deleting it.
//
// MoveNext must answer true before the first GetCurrent; GetCurrent with no
// current item fills nothing and answers 0. Text pointers in the records
// point into the model; buffers a record holds (path segments, image data)
// are freed by the enumerator's release operation for that record.
#pragma once

#include "drux/core/XPLFileData.h"
#include "drux/pages/XEKPath.h"
#include "drux/text/fonts/XPLFontDescription.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLGraphicRef;
class IXEKGraphicRef;

// A text unit as the text enumerator describes it. Colours are the cached
// 8-bit blue, green, red and alpha bytes of a colour (its ARGB word).
struct __XEK_TEXTOBJECTINFO {
    int64_t ID = 0;                      // the text unit's ID
    __DK_BOX Box{0, 0, 0, 0};            // the reference's box on the page
    __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};  // the reference's combined matrix
    __DK_BOX ClipBox{0, 0, 0, 0};        // (0, 0, -1, -1) without clips
    XPL_FONTSPEC Font;                   // copied from the text unit
    double FontSize = 0;
    uint8_t Stroke = 0;
    uint8_t Fill = 0;
    uint32_t StrokeColor = 0;  // untouched without drawing parameters
    uint32_t FillColor = 0;
    int32_t ReadDirection = 0;
    int32_t CharDirection = 0;
};

// One run (text code) of a text unit. Box and positions are mapped through
// the reference's matrix unless it is the identity.
struct __XEK_TEXTCODEINFO {
    double X = 0;
    double Y = 0;
    const wchar_t* Text = nullptr;  // the model's
    uint8_t HasCharDistance = 0;
    double CharDistance = 0;
    double CharSpace = 0;
    double WordSpace = 0;
    uint8_t UnderLine = 0;
    uint8_t DeleteLine = 0;
    __DK_BOX Box{0, 0, 0, 0};
    // One per character, the enumerator's: valid until its next GetCurrent
    // or its end; null without positions or text.
    const double* Positions = nullptr;
};

using __XEK_PATHSEGMENT = XPLPathSegment;

// A path unit as the path enumerator describes it.
struct __XEK_PATHOBJECTINFO {
    int64_t ID = 0;
    __DK_BOX Box{0, 0, 0, 0};
    __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
    __DK_BOX ClipBox{0, 0, 0, 0};
    double LineWidth = 0;  // untouched without drawing parameters
    uint8_t Fill = 0;
    uint8_t Stroke = 0;
    uint32_t FillColor = 0;  // untouched without drawing parameters
    uint32_t StrokeColor = 0;
    int32_t Join = 0;
    int32_t Cap = 0;
    int32_t FillRule = 0;  // 1 non-zero winding, 2 even-odd
    // new[]; freed by ReleasePathRecord. Written only for a path with
    // segments.
    __XEK_PATHSEGMENT* Segments = nullptr;
    uint32_t SegmentCount = 0;
};

// An image unit as the image enumerator describes it.
struct __XEK_IMAGEOBJECTINFO {
    int64_t ID = 0;
    __DK_BOX Box{0, 0, 0, 0};
    __DK_MATRIX Matrix{1, 0, 0, 1, 0, 0};
    __DK_BOX ClipBox{0, 0, 0, 0};
    double UnitWidth = 0;
    double UnitHeight = 0;
    uint8_t FileData = 0;  // the picture lives in an image file
    XPLFileData Data;      // freed by ReleaseImageRecord
};

class IXEKTextCodeEnumerator {
public:
    virtual bool MoveNext() = 0;
    // 1 when a run was described.
    virtual int GetCurrent(__XEK_TEXTCODEINFO* info) = 0;
    virtual ~IXEKTextCodeEnumerator() = default;
};

class IXEKTextEnumerator {
public:
    virtual bool MoveNext() = 0;
    // 1 when a text was described.
    virtual int GetCurrent(__XEK_TEXTOBJECTINFO* info) = 0;
    // The runs of the current text; null without one.
    virtual IXEKTextCodeEnumerator* CreateTextCodeEnumerator() = 0;
    virtual void ReleaseTextCodeEnumerator(IXEKTextCodeEnumerator* enumerator) = 0;
    virtual ~IXEKTextEnumerator() = default;
};

class IXEKPathEnumerator {
public:
    virtual bool MoveNext() = 0;
    // The segment count of the current path.
    virtual uint32_t GetCurrent(__XEK_PATHOBJECTINFO* info) = 0;
    virtual void ReleasePathRecord(__XEK_PATHOBJECTINFO* info) = 0;
    virtual ~IXEKPathEnumerator() = default;
};

class IXEKImageEnumerator {
public:
    virtual bool MoveNext() = 0;
    // The result of the image's data export.
    virtual int GetCurrent(__XEK_IMAGEOBJECTINFO* info) = 0;
    virtual void ReleaseImageRecord(__XEK_IMAGEOBJECTINFO* info) = 0;
    virtual ~IXEKImageEnumerator() = default;
};

class IXEKGraphicRefEnumerator {
public:
    virtual bool MoveNext() = 0;
    virtual IXEKGraphicRef* GetCurrentRef() = 0;
    // The current reference's matrix combined with those of the composite
    // references around it; valid until the next call.
    virtual const __DK_MATRIX* GetCurrentMatrix() = 0;
    virtual bool GetEnterComposites() = 0;
    virtual void SetEnterComposites(bool enter) = 0;
    virtual ~IXEKGraphicRefEnumerator() = default;
    virtual CXPLGraphicRef* GetCurrent() = 0;
};
