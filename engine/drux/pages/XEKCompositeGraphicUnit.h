// IXEKCompositeGraphicUnit and IXEKCompositeGraphicUnitEditor: the kit's
// faces of a composite graphic unit (identifier 30) and of its editor
// (identifier 118).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKContent;
class IXEKResource;
class CXPLSingleResource;
struct XPLFileData;

class IXEKCompositeGraphicUnit : public IXEKUnknown {
public:
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
    // The unit's own resource part, or null.
    virtual IXEKResource* GetResourceFace() = 0;
    // The preview and substitute pictures' bytes with their part names; 0
    // or a code. The bytes are freed by the matching Free call.
    virtual int ReadThumbnail(XPLFileData* data) = 0;
    virtual void FreeThumbnailData(XPLFileData* data) = 0;
    virtual int ReadSubstitution(XPLFileData* data) = 0;
    virtual void FreeSubstitutionData(XPLFileData* data) = 0;
    // The drawing, or null.
    virtual IXEKContent* GetContentFace() = 0;
};

class IXEKCompositeGraphicUnitEditor : public IXEKUnknown {
public:
    virtual int SetWidth(double width) = 0;
    virtual int SetHeight(double height) = 0;
    // The unit's own resource part, made in the unit's folder when it has
    // none; null when none can be made.
    virtual IXEKResource* GetOrCreateResourceFace() = 0;
    virtual int SetThumbnail(const XPLFileData* data) = 0;
    virtual int SetSubstitution(const XPLFileData* data) = 0;
};
