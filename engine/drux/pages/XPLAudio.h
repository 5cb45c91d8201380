// The audio unit: a sound shown as an icon (or a face of its own) that
// plays its media file. Playing comes with the media model.
#pragma once

#include "drux/pages/XPLMedia.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>

class CXPLBaseUnitCollection;

// Findings of the audio's end check.
enum : int {
    kXPLAudioBadSize = 1240,
    kXPLAudioNoFile = 1241,
};

class CXPLAudio : public CXPLMedia {
public:
    CXPLAudio() = default;
    // Frees the face file.
    ~CXPLAudio() override;

    int32_t GetUnitKind() const override { return kXPLUnitAudio; }
    // The box of its unit size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // The end of an "Audio" element: 5 without a collection in a resource
    // part; a unit size that is not positive becomes 1 (notice 1240); the
    // media and face files take the audio as owner and are resolved; an
    // empty media location gives warning 1241 and 1241; then the unit is
    // registered.
    int CompleteLoad(CXPLBaseUnitCollection* collection);

    DK_AUDIOICON_TYPE IconType = DK_AUDIOICON_TYPE(0);
    CXPLContainerFile* CustomFace = nullptr;  // owned; null when absent
    double UnitWidth = 1.0;
    double UnitHeight = 1.0;
};
