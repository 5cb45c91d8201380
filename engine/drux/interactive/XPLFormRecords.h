// Records of actions and form controls: the attributes a set operation
// changes, the items of list controls, the backgrounds, border sides and
// text styles of controls and control styles, and the custom objects of
// graphic units with their properties.
#pragma once

#include "drux/pages/XPLColorRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// The cached colour of form borders and text styles when none is given:
// opaque black.
constexpr uint32_t kXPLFormOpaqueBlack = 0xFF000000u;

// One attribute of a set operation.
struct XPLSETATTRIBUTEOP {
    int32_t AttributeCode = 0;    // an animation attribute's code, set by the editor
    uint32_t AttributeIndex = 0;
    CUnicodeString Name;
    CUnicodeString Value;
    std::vector<int64_t>* RefIDs = nullptr;  // the units to change; owned

    XPLSETATTRIBUTEOP() = default;
    XPLSETATTRIBUTEOP(const XPLSETATTRIBUTEOP&) = delete;
    XPLSETATTRIBUTEOP& operator=(const XPLSETATTRIBUTEOP&) = delete;
    // Frees the ID list, then the strings.
    virtual ~XPLSETATTRIBUTEOP() { delete RefIDs; }
};

// One item of a drop-down list or list box.
struct __XPL_CTRL_LISTITEM {
    CUnicodeString ItemText;
    CUnicodeString ItemValue;
};

// The items of a drop-down list or list box.
struct __XPL_CTRL_LISTITEMS {
    double ItemHeight = 0;
    std::vector<__XPL_CTRL_LISTITEM*>* Items = nullptr;  // owned, with the items

    __XPL_CTRL_LISTITEMS() = default;
    __XPL_CTRL_LISTITEMS(const __XPL_CTRL_LISTITEMS&) = delete;
    __XPL_CTRL_LISTITEMS& operator=(const __XPL_CTRL_LISTITEMS&) = delete;
    // Frees every item, then the list.
    ~__XPL_CTRL_LISTITEMS();

    // Frees every item of the range [first, end) and sets its entry to
    // null; null entries are skipped.
    static void DeleteItems(__XPL_CTRL_LISTITEM** first, __XPL_CTRL_LISTITEM** end);
};

class IEosXMLSAXWriter;

// Result codes of the custom objects' call sites.
enum : int {
    kXPLCustomObjectNoProperties = 20380095,
    kXPLCustomObjectNoSuchProperty = 20380108,
    kXPLCustomObjectWriteEmpty = 20380142,
    kXPLCustomObjectWriteAppName = 20380145,
    kXPLCustomObjectWriteAppVersion = 20380147,
    kXPLCustomObjectWritePropertyStart = 20380152,
    kXPLCustomObjectWritePropertyType = 20380153,
    kXPLCustomObjectWritePropertyData = 20380154,
    kXPLCustomObjectWritePropertyEnd = 20380155,
};

// A property of a custom object.
struct __XPL_CUSTOMOBJPROP {
    CUnicodeString Type;
    CUnicodeString Data;
};

// A custom object of a graphic unit: application data that the model keeps
// without interpreting it. A plain record owned by its unit.
struct CXPLCustomObject {
    CXPLCustomObject() = default;
    CXPLCustomObject(const wchar_t* appName, const wchar_t* appVersion)
        : AppName(appName), AppVersion(appVersion)
    {
    }
    CXPLCustomObject(const CXPLCustomObject&) = delete;
    CXPLCustomObject& operator=(const CXPLCustomObject&) = delete;
    // Frees every property, then the list.
    ~CXPLCustomObject();

    // Names are compared exactly. The value of the first property with the
    // name: 0 and its text, or 1 with null.
    int GetProperty(const wchar_t* name, const wchar_t** value) const;
    // Replaces the value of the first property with the name, else appends
    // one. 0.
    int SetProperty(const wchar_t* name, const wchar_t* value);
    // Removes every property with the name: 0; kXPLCustomObjectNoProperties
    // without properties, kXPLCustomObjectNoSuchProperty when none matches.
    int RemoveProperty(const wchar_t* name);
    uint32_t GetPropertyCount() const
    {
        return Properties != nullptr ? static_cast<uint32_t>(Properties->size()) : 0;
    }
    // 0 and the two texts of property `index`; 1 out of range.
    int GetPropertyAt(uint32_t index, const wchar_t** name, const wchar_t** value) const;
    // The attributes "AppName" and "AppVersion" and one "Property" child per
    // property, inside the element the caller opened. 5 for a null writer;
    // kXPLCustomObjectWriteEmpty (nothing written) without properties.
    int Write(IEosXMLSAXWriter* writer) const;

    CUnicodeString AppName;
    CUnicodeString AppVersion;
    std::vector<__XPL_CUSTOMOBJPROP*>* Properties = nullptr;  // owned, with the properties
};

class CXPLBaseUnit;

// The background of a control, of its input box or of a control style: a
// colour as read (palette index -1 while none is given) and the IDs of an
// image and a shading unit (0 for none), with the units a control style
// found for them (only the colour is drawn).
struct __XPL_FORMBACKGROUND {
    __XPL_FORMBACKGROUND() = default;
    __XPL_FORMBACKGROUND(const __XPL_FORMBACKGROUND&) = delete;
    __XPL_FORMBACKGROUND& operator=(const __XPL_FORMBACKGROUND&) = delete;

    // A copy of the colour, its index and the two IDs; the units are not
    // taken (they belong to the resources of the copy's own document).
    __XPL_FORMBACKGROUND* Clone() const;

    __DK_COLORDATA Color;  // frees its colour value with the record
    int64_t Image = 0;
    int64_t Shading = 0;
    CXPLBaseUnit* ImageUnit = nullptr;    // not owned: a unit of the resources
    CXPLBaseUnit* ShadingUnit = nullptr;  // not owned
};

// One side of a form border.
struct __XPL_FORMBORDERLINESTYLE {
    __XPL_FORMBORDERLINESTYLE() { Color.argb = kXPLFormOpaqueBlack; }

    double LineWidth = 0;
    __DK_COLOR Color;
    DK_DASHSTYLE_TYPE Type = DK_DASHSTYLE_TYPE(1);  // solid
};

// The text style of a control style, a text field or a list.
struct __XPL_FORMTEXTSTYLE {
    __XPL_FORMTEXTSTYLE() { Color.argb = kXPLFormOpaqueBlack; }

    DK_FORM_TEXTHALIGN_TYPE HAlign = DK_FORM_TEXTHALIGN_TYPE(0);  // left
    DK_FORM_TEXTVALIGN_TYPE VAlign = DK_FORM_TEXTVALIGN_TYPE(1);  // middle
    CUnicodeString Font;
    float Size = 10.0f;
    __DK_COLOR Color;
};
