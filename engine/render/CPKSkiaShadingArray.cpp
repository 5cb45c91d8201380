// The colour ramp of a shading with its repetitions.
#include "render/CPKSkiaShadingArray.h"

#include <algorithm>
#include <cmath>
#include <exception>

// Writes out a shading's stops as one flat ramp that holds every repetition along the axis.
// BuildShadingArray rejects unusable input, derives the number of repetitions from length /
// period, takes the stops from params or from the sampler, reserves the entries in one go and
// appends them, walking odd repetitions backwards when the map reflects. Reserve has to come
// before the first Append so that appending does not reallocate; if it fails, both vectors are
// emptied and stay equally long.
bool CPKSkiaShadingArray::Reserve(size_t n) {
    try {
        m_colors.reserve(n);
        m_positions.reserve(n);
    } catch (const std::exception&) {
        Clear();
        return false;
    }
    return true;
}

namespace {

// The colour between a and b at v (0 to 1), each channel truncated.
uint32_t Interpolate(uint32_t a, uint32_t b, double v) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        double c = std::clamp(std::trunc(ca + (cb - ca) * v), 0.0, 255.0);
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}

}  // namespace

int BuildShadingArray(CPKSkiaShadingArray* array, const CPKShadingParams* params, double length, double period) {
    if (!array) return kShadingOutOfMemory;
    array->Clear();
    // The comparisons are negated so that NaN is refused as well.
    if (!(std::fabs(length) >= 0.0001) || !(std::fabs(period) >= 0.0001) || !std::isfinite(length) ||
        !std::isfinite(period)) {
        return kShadingZeroLength;
    }
    if (!params || !params->stops || params->stopCount < 2) return kShadingTooFewStops;
    if (params->stopCount > kMaxShadingEntries) return kShadingOutOfMemory;

    double r = length / period;
    // Within 0.0001 of a whole number, the repetitions are all whole.
    bool whole = std::fabs(r - std::round(r)) <= 0.0001;
    // Length 250 with period 100 gives r 2.5 and d 3, the third repetition being partial; length
    // 200 gives exactly 2.
    double d = whole ? std::round(r) : std::floor(r) + 1;
    if (d < 1) return kShadingNoRepetition;
    // Repetitions finer than a device pixel cannot be seen; beyond about
    // one a pixel each repetition is made one pixel long.
    double most = std::floor(std::fabs(length)) + 1;
    if (d > most + 1) {
        // Length 10 with period 0.5 gives d 20 but most 11, so 11 whole repetitions are written
        // instead.
        r = d = most;
        whole = true;
    }

    std::vector<CPKColorStop> stops(params->stops, params->stops + params->stopCount);
    const CPKColorSampler* sampler = params->sampler;
    if (sampler && sampler->callback && sampler->user) {
        double e = std::trunc(std::min(period + 1 - 0.0001, 1e9));
        // A period of 100 gives e 100 and n 33, so 34 samples at 0/33 to 33/33.
        int64_t n = e > 5 ? int64_t(e) / 3 : e >= 3 ? int64_t(e) : 2;
        n = std::min<int64_t>(n, kMaxShadingSamples);
        std::vector<CPKColorStop> samples(size_t(n) + 1);
        for (int64_t i = 0; i <= n; ++i) samples[size_t(i)] = {double(i) / double(n), 0};
        // Only an answer of 0 replaces the stops; otherwise those of params stay in use.
        if (sampler->callback(sampler->user, sampler->identifier, samples.data(), int32_t(n + 1), sampler->value) == 0)
            stops = std::move(samples);
    }

    const size_t n = stops.size();
    // Compared in double, before the cast, because d grows with length and may not fit an integer.
    if (d * double(n) > double(kMaxShadingEntries)) return kShadingOutOfMemory;
    const int64_t repetitions = static_cast<int64_t>(d);
    if (!array->Reserve(size_t(repetitions) * n)) return kShadingOutOfMemory;
    const bool partial = !whole;
    const bool reflect = params->mapType == CPKShadingParams::kMapReflect;
    for (int64_t k = 0; k < repetitions; ++k) {
        const bool reversed = reflect && k % 2 == 1;
        const bool last = partial && k == repetitions - 1;
        for (size_t j = 0; j < n; ++j) {
            const CPKColorStop& stop = stops[reversed ? n - 1 - j : j];
            const double p = stop.position;
            const double position = reversed ? (double(k + 1) - p) / r : (double(k) + p) / r;
            if (last && position > 1) {
                // The partial repetition ends at 1 with the colour there,
                // between this stop and the one before it in the walk.
                const CPKColorStop& before = j == 0 ? stop : stops[reversed ? n - j : j - 1];
                const double q = before.position;
                double v = 0;
                if (std::fabs(p - q) > 0.0001) {
                    // With r 2.5 and stops at 0 and 1, the third repetition reaches its stop at 1
                    // with position 1.2; v is (2.5 - 2) / 1 = 0.5, halfway between the two
                    // colours.
                    v = reversed ? (r - (double(k + 1) - q)) / (q - p) : (r - (double(k) + q)) / (p - q);
                    v = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0;
                }
                array->Append(Interpolate(before.color, stop.color, v), 1.0f);
                return kShadingOK;
            }
            array->Append(stop.color, static_cast<float>(position));
        }
    }
    return kShadingOK;
}
