// CPKSkiaShadingArray: the colour ramp of an axial or radial shading with
// its repetitions, and BuildShadingArray, which fills it from a shading's
// stops (or its colour sampler), its map type and the axis length.
#pragma once

#include <cstdint>
#include <vector>

#include "render/CPKOutputSystem.h"

// The colour ramp of a shading: colours (0xAARRGGBB, not premultiplied) and
// positions (0 to 1) for every repetition, in order.
class CPKSkiaShadingArray {
public:
    virtual ~CPKSkiaShadingArray() = default;

    void Clear() {
        m_colors.clear();
        m_positions.clear();
    }
    // Room for n entries; false when memory runs out.
    bool Reserve(size_t n);
    void Append(uint32_t color, float position) {
        m_colors.push_back(color);
        m_positions.push_back(position);
    }
    const uint32_t* Colors() const { return m_colors.data(); }
    const float* Positions() const { return m_positions.data(); }
    int32_t Count() const { return static_cast<int32_t>(m_colors.size()); }

private:
    std::vector<uint32_t> m_colors;
    std::vector<float> m_positions;
};

// Result codes of BuildShadingArray.
enum : int {
    kShadingOK = 0,
    kShadingOutOfMemory = 8,  // also: more entries than kMaxShadingEntries
    kShadingZeroLength = 9991756,
    kShadingTooFewStops = 9991757,
    kShadingNoRepetition = 9991763,
};
// The most entries (repetitions times stops) one shading may have.
constexpr int64_t kMaxShadingEntries = int64_t(1) << 18;
// The most colour samples asked of a shading's sampler for one period.
constexpr int32_t kMaxShadingSamples = 4096;

// Fills the array with the stops of params repeated over length (device
// pixels along the shading's axis) in periods of period. Repetitions are
// limited to about one per device pixel of length, which is all that can be
// seen. Answers one of the codes above; the array is emptied first.
int BuildShadingArray(CPKSkiaShadingArray* array, const CPKShadingParams* params, double length, double period);
