// The base of the media units (audio and video): the media type, the title
// and the package file that holds the media data.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLMedia : public CXPLGraphicUnit {
public:
    // The media file, when it has a location.
    void CollectPartPaths(std::vector<CUnicodeString>& paths) override;

    CUnicodeString Type;
    CUnicodeString Title;
    CXPLContainerFile File;
};
