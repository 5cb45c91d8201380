// The video unit of pages: a graphic unit that plays a video file, with its
// size, the image unit it shows as a poster before it plays, and an
// optional border. Playing and drawing come with the media model.
#pragma once

#include "drux/pages/XPLMedia.h"

#include <cstdint>

class CXPLBaseUnitCollection;
struct __XPL_VIDEO_BORDER;

// Findings and results of the video's end check.
enum : int {
    kXPLVideoBadBorder = 1100,
    kXPLVideoBadPoster = 1101,
    kXPLVideoBadUnitSize = 1102,
    kXPLVideoBadSize = 1103,
    kXPLVideoNoFile = 1104,
    kXPLVideoNoResource = 20870253,
    kXPLVideoRegister = 20870333,
};

// The poster of a video as read: the ID of an image unit, and whether the
// image is local to the video.
struct __XPL_VIDEO_POSTER {
    int64_t Image = 0;
    bool Local = false;
};

class CXPLVideo : public CXPLMedia {
public:
    CXPLVideo() = default;
    // Frees the poster record and the border.
    ~CXPLVideo() override;

    int32_t GetUnitKind() const override { return kXPLUnitVideo; }
    // The box of its size in units.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // The end of a "Video" element: 20870253 without a collection in a
    // resource part; a negative size becomes 0 (notice 1103), a unit size
    // that is not positive 1 (notice 1102); the media file takes the video
    // as owner and is resolved, and an empty location gives warning 1104
    // and 1104; a poster ID that names no image gives warning 1101 and no
    // poster; the border style text must be a bracketed list of three
    // numbers, optionally followed by a dash list (else warning 1100), and
    // the border colour is converted in the colour space "BCS" names. Then
    // the unit is registered (a generic failure is 20870333).
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    int32_t Width = 0;
    int32_t Height = 0;
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
    int32_t Rotate = 0;
    __XPL_VIDEO_POSTER* PosterInfo = nullptr;  // owned; the "Poster" element as read
    __XPL_VIDEO_BORDER* Border = nullptr;      // owned; null when absent
    CXPLBaseUnit* Poster = nullptr;  // the image unit of the poster; not owned
};
