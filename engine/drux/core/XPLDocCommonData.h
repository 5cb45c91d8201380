// The common data of a document as its document part stores it: unit size,
// highest unit ID, default page area, public resource parts, template pages,
// default colour space and preferred reading mode.
#pragma once

#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLTemplatePage;
class CXPLColorSpace;

// A page area: four boxes, each null while its element is absent and owned
// by the area's owner.
struct __XPL_PAGEAREA {
    __DK_BOX* PhysicalBox = nullptr;
    __DK_BOX* ApplicationBox = nullptr;
    __DK_BOX* ContentBox = nullptr;
    __DK_BOX* BleedBox = nullptr;

    // Frees the four boxes and sets each pointer to null.
    void Release();
};

// One reading mode a document prefers for a screen size.
struct XEK_READINGMODE {
    XEK_SCREENSIZE ScreenSize = XEK_SCREENSIZE(2);
    XEK_READINGMODE_TYPE Type = XEK_READINGMODE_TYPE(0);
};

struct XPL_PREFERREDREADINGMODE {
    XEK_READINGMODE_TYPE DefaultType = XEK_READINGMODE_TYPE(0);
    std::vector<XEK_READINGMODE>* ReadingModes = nullptr;  // owned; by value

    XPL_PREFERREDREADINGMODE() = default;
    XPL_PREFERREDREADINGMODE(const XPL_PREFERREDREADINGMODE&) = delete;
    XPL_PREFERREDREADINGMODE& operator=(const XPL_PREFERREDREADINGMODE&) = delete;
    ~XPL_PREFERREDREADINGMODE() { delete ReadingModes; }
};

struct XPL_DOCCOMMONDATA {
    XPL_DOCCOMMONDATA() = default;
    XPL_DOCCOMMONDATA(const XPL_DOCCOMMONDATA&) = delete;
    XPL_DOCCOMMONDATA& operator=(const XPL_DOCCOMMONDATA&) = delete;
    // Frees the public resource paths, the template page list's storage (not
    // the template pages), the preferred reading mode and the page area's
    // boxes, setting each pointer to null.
    ~XPL_DOCCOMMONDATA();

    double DefaultUnit = 0.1;  // millimetres per document unit
    int32_t MaxUnitID = 0;
    __XPL_PAGEAREA PageArea;
    std::vector<CUnicodeString>* PublicRes = nullptr;         // owned
    std::vector<CXPLTemplatePage*>* TemplatePages = nullptr;  // storage owned, pages not
    int32_t DefaultCS = 0;                                    // 0: none
    XPL_PREFERREDREADINGMODE* PreferredReadingMode = nullptr; // owned
    CXPLColorSpace* DefaultCSUnit = nullptr;                  // not owned
};
