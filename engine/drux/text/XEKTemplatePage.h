// The kit's faces of a template page (identifier 84) and of its editor
// (169).
#pragma once

#include "drux/core/XEKUnknown.h"

#include <cstdint>

class IXEKPage;

class IXEKTemplatePage : public IXEKUnknown {
public:
    // Null when the template has no name.
    virtual const wchar_t* GetName() = 0;
    // 1 background (drawn before the page's content), 0 foreground.
    virtual int32_t GetZOrder() = 0;
    // The template's page once loaded; null before.
    virtual IXEKPage* GetPage() = 0;
};

class IXEKTemplatePageEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    // Stored as given.
    virtual int SetZOrder(int32_t zOrder) = 0;
};
