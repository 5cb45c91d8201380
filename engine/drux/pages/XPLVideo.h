// The video unit of pages: a graphic unit that plays a video. What is held
// here so far is its poster, the image unit it shows before it plays, bound
// when the video's element ends; the media data, playing and drawing are
// not part of this class yet.
#pragma once

#include "drux/core/XPLBaseUnit.h"

#include <cstdint>

class CXPLVideo : public CXPLBaseUnit {
public:
    CXPLVideo() = default;

    int32_t GetUnitKind() const override { return kXPLUnitVideo; }
    bool IsGraphic() const override { return true; }

    CXPLBaseUnit* Poster = nullptr;  // the image unit of the poster; not owned
};
