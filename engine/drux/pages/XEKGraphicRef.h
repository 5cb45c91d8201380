// IXEKGraphicRef: the kit's face of a graphic reference (identifier 51),
// and the request with which a reference is drawn alone into a bitmap.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"
#include "render/DKBitmapBuffer.h"

#include <cstdint>

class IXEKClip;
class IXEKDrawParam;
class IXEKGraphicUnit;

// What RenderToDevice draws into: the output type and device, the part of
// the page (page units) to draw, the zoom, the page point at the device's
// origin, the output's render flags and gamma.
struct XPLRenderObjectRequest {
    int32_t OutputType = 1;
    const __DK_BITMAPBUFFER_DEV* Device = nullptr;  // not owned
    __DK_BOX ClipRect{0, 0, 0, 0};
    double ZoomX = 1;
    double ZoomY = 1;
    double OriginX = 0;
    double OriginY = 0;
    uint64_t RenderFlags = 0;
    double Gamma = 1;
};

class IXEKGraphicRef : public IXEKUnknown {
public:
    virtual int64_t GetBaseRef() = 0;
    // The bound unit's face, or null.
    virtual IXEKGraphicUnit* GetGraphicUnit() = 0;
    // The bound drawing parameter's face, or null.
    virtual IXEKDrawParam* GetBoundDrawParam() = 0;
    // The reference's box on the page, computed first when not valid.
    virtual const __DK_BOX* GetRefBoundary() = 0;
    // The unit's box in its own space; null without a unit.
    virtual const __DK_BOX* GetUnitBox() = 0;
    virtual const __DK_MATRIX* GetCTM() = 0;
    // The anchor name's characters, or null.
    virtual const wchar_t* GetAnchorName() = 0;
    // The intersection of the clips' boxes; (0, 0, -1, -1) for none.
    virtual __DK_BOX GetClipBounds() = 0;
    virtual uint32_t GetClipCount() = 0;
    // Null for an index that is negative or not below the count.
    virtual IXEKClip* GetClip(int32_t index) = 0;
    virtual int RenderToDevice(const XPLRenderObjectRequest* request, const __DK_MATRIX* matrix) = 0;
};

// IXEKGraphicRefEditor: the kit's face of a graphic reference's editor
// (identifier 137). Every operation ends with the change notice.
class IXEKGraphicRefEditor : public IXEKUnknown {
public:
    // A null unit is ignored; any unit type is accepted.
    virtual void SetBaseRef(IXEKGraphicUnit* unit) = 0;
    // Null clears the drawing parameter.
    virtual void SetDrawParam(IXEKDrawParam* drawParam) = 0;
    // Stored as given; the bounds state is left alone.
    virtual void SetBoundary(const __DK_BOX& box) = 0;
    virtual void SetCTM(const __DK_MATRIX& matrix) = 0;
    // Null or empty text removes the anchor name.
    virtual void SetAnchorName(const wchar_t* name) = 0;
    // A new clip appended to the reference.
    virtual IXEKClip* AddClip() = 0;
    // 5 for an index out of range.
    virtual int RemoveClip(int32_t index) = 0;
    virtual void RemoveAllClips() = 0;
};
