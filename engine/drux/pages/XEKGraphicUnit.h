// IXEKGraphicUnit and IXEKGraphicUnitEditor: the kit's faces of every
// graphic unit and of its editor (reached with identifiers 52 and 138).
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLActions;
class CXPLAnnotation;

class IXEKGraphicUnit : public IXEKUnknown {
public:
    // The name, or null when there is none or it is empty.
    virtual const wchar_t* GetName() = 0;
    virtual bool IsInvisible() = 0;
    virtual float GetAlpha() = 0;
    // The box last computed by the editor; never null.
    virtual const __DK_BOX* GetCachedBoundary() = 0;
    virtual CXPLActions* GetActions() = 0;
    // Index of the first (next after `after`) custom object with the
    // AppName; -1 when none or for a null name.
    virtual int32_t FindCustomObject(const wchar_t* appName) = 0;
    virtual int32_t FindNextCustomObject(const wchar_t* appName, int32_t after) = 0;
    virtual uint32_t GetCustomObjectCount() = 0;
    // Null out of range.
    virtual const wchar_t* GetCustomObjectAppName(uint32_t index) = 0;
    virtual const wchar_t* GetCustomObjectAppVersion(uint32_t index) = 0;
    virtual const wchar_t* GetCustomObjectProperty(uint32_t index, const wchar_t* name) = 0;
    virtual uint32_t GetCustomObjectPropertyCount(uint32_t index) = 0;
    // 0 and the two texts; 1 when either index is out of range.
    virtual int GetCustomObjectPropertyAt(uint32_t index, uint32_t propertyIndex, const wchar_t** name,
                                          const wchar_t** value) = 0;
    virtual CXPLAnnotation* GetAnnotation() = 0;
};

class IXEKGraphicUnitEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int SetInvisible(bool invisible) = 0;
    virtual int SetAlpha(float alpha) = 0;
    virtual CXPLActions* GetOrCreateActions() = 0;
    virtual void RemoveActions() = 0;
    virtual CXPLAnnotation* GetOrCreateAnnotation() = 0;
    virtual void RemoveAnnotation() = 0;
    virtual int SetCustomObjectAppVersion(uint32_t index, const wchar_t* appVersion) = 0;
    virtual int32_t AddCustomObject(const wchar_t* appName, const wchar_t* appVersion) = 0;
    virtual int RemoveCustomObject(uint32_t index) = 0;
    virtual int SetCustomObjectProperty(uint32_t index, const wchar_t* name, const wchar_t* value) = 0;
    virtual int RemoveCustomObjectProperty(uint32_t index, const wchar_t* name) = 0;
};
