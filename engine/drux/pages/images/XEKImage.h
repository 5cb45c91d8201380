// IXEKImage and IXEKImageEditor: the kit's faces of an image unit
// (identifier 53) and of its editor (identifier 139).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

struct XPLFileData;

class IXEKImage : public IXEKUnknown {
public:
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual double GetUnitWidth() = 0;
    virtual double GetUnitHeight() = 0;
    // The picture as a whole file with its extension; 0 or a code.
    virtual int GetImageData(XPLFileData* data) = 0;
    virtual void ReleaseImageData(XPLFileData* data) = 0;
    // The substitute picture's part; 0 or a code.
    virtual int GetSubstitutionData(XPLFileData* data) = 0;
    virtual void ReleaseSubstitutionData(XPLFileData* data) = 0;
};

class IXEKImageEditor : public IXEKUnknown {
public:
    virtual int SetImageFile(const wchar_t* path, float unitWidth, float unitHeight) = 0;
    virtual int SetWidth(int32_t width) = 0;
    virtual int SetHeight(int32_t height) = 0;
    virtual int SetUnitWidth(double unitWidth) = 0;
    virtual int SetUnitHeight(double unitHeight) = 0;
    virtual int SetImageFile(const wchar_t* path) = 0;
    virtual int SetSubstitutionData(const XPLFileData* data) = 0;
};
