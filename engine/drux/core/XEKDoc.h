// IXEKDoc: one document of an open DRUX package, as the kit hands it out.
// The package file owns the document; a caller gives it back through the
// package file's CloseDoc, never through Release.
#pragma once

#include "drux/core/XEKUnknown.h"

class IXEKDoc : public IXEKUnknown {
public:
    // Destroys the document; callers leave this to the package file.
    virtual void Release() = 0;
};
