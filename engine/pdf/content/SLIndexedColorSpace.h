// CSLIndexedColorSpace: Indexed, one component that selects an entry of a
// lookup table of colours in the base space.
//
// hival is 0 to 255 (a larger value is taken as 255 before the table is
// sized); a colour value rounds to the nearest entry and is clamped into
// 0..hival, so no value reads outside the table.
#pragma once

#include "pdf/content/SLColorSpace.h"

#include <memory>
#include <vector>

class CSLIndexedColorSpace : public CSLColorSpace {
public:
    static constexpr int32_t kMaxHival = 255;

    CSLIndexedColorSpace(const CSLIndexedColorSpace& other);

    // From [/Indexed base hival lookup] (or "I"); null when the array does
    // not have 4 elements, the base cannot be made or has more than 8
    // components, hival is no integer or negative, or the lookup string or
    // stream holds fewer than (hival + 1) × base components bytes.
    static CSLColorSpace* Create(COLArray* array, int32_t depth, CPDFFunctionBudget& budget);

    CSLColorSpace* Clone() const override { return new CSLIndexedColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceIndexed; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 1; }
    // Low 0 and span maxSample: a sample is the entry number itself.
    void GetDefaultRanges(double* lows, double* spans, int32_t maxSample) const override;

    const CSLColorSpace* GetBase() const { return m_base.get(); }
    int32_t GetHival() const { return m_hival; }
    // The table: entry i's base components at i × base component count.
    const uint8_t* GetLookup() const { return m_lookup.data(); }
    // The value of the base's component that a table byte stands for: the
    // byte's share of 255 over the component's range (0 to 1 for the device
    // spaces, L 0 to 100 and a and b over their Range for Lab; an ICC-based
    // base takes the ranges of its alternate).
    double BaseValue(int32_t component, uint8_t byte) const;
    // The entry a colour value selects: value + 0.5 truncated, clamped into 0..hival.
    int32_t EntryOf(double value) const;

private:
    CSLIndexedColorSpace() = default;
    // The base colour of the entry the value selects, padded with zeros.
    void BaseColor(double value, double* buffer) const;

    std::unique_ptr<CSLColorSpace> m_base;
    double m_baseLows[kSLColorMaxComps] = {};
    double m_baseSpans[kSLColorMaxComps] = {};
    int32_t m_hival = 0;
    std::vector<uint8_t> m_lookup;
};
