// CSLImageColorMap: turns the raw samples of an image (one byte per
// component and pixel) into RGB through the image's colour space, its bits
// per component and its Decode array. The decoded value of every possible
// sample is computed once; one-component maps of up to 8 bits also keep the
// RGB of every sample value they have converted.
//
// Maps are interned: a kit-wide set holds every map made, and a request for
// a map equal to one in the set (same component count, bits, colour-space
// object and decode values) returns that map. The set, the one-component
// caches and the reference counts are used under the render lock
// (SLKitServices.h); SLReleaseColorCaches drops the set at the kit's last
// termination. A new map first frees the maps that can never be asked for
// again (held by the set alone, over a colour space no one else holds), so
// the set does not grow with every page drawn.
//
// Samples reach the map as bytes: a sample beyond the table (above hival
// for an Indexed space, above 2^bits − 1 otherwise) is clamped to its last
// entry. Images of more than 8 bits per component hand over their high
// byte, so their tables are built for 8 bits.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <vector>

class CSLColorSpace;

class CSLImageColorMap {
public:
    static constexpr int32_t kMaxComps = 8;
    // Bits per component a map accepts: the widths images have.
    static constexpr int32_t kMaxBits = 16;

    // A map for the image with one reference for the caller, or null when
    // the bits are outside 1..16, the colour space is null, or the Decode
    // object (the none handle when absent) is neither an array of
    // 2 × components numbers, nor null.
    static CSLImageColorMap* Create(int32_t bits, const CDPKObjectHandle& decode,
                                    CSLColorSpace* colorSpace);

    // Converts one pixel; samples holds one byte per component.
    void GetRGB(const uint8_t* samples, double* rgb, bool quick);

    int32_t AddRef() { return ++m_refCount; }
    // The last release drops the colour space and frees the tables.
    int32_t Release();
    int32_t GetRefCount() const { return m_refCount; }

    int32_t GetNComps() const { return m_comps; }
    int32_t GetBits() const { return m_bits; }
    CSLColorSpace* GetColorSpace() const { return m_colorSpace; }
    // Component i decodes sample s to low i + s × span i / (2^bits − 1).
    double GetDecodeLow(int32_t i) const { return m_lows[i]; }
    double GetDecodeSpan(int32_t i) const { return m_spans[i]; }
    bool IsOk() const { return m_ok != 0; }

    // Drops the set's references on its maps and empties it.
    static void ReleaseMapSet();
    // Maps in the set.
    static int32_t GetMapSetSize();

    // The set's order: component count, bits, colour-space object, then the
    // 8 decode lows and spans.
    struct Less {
        bool operator()(const CSLImageColorMap* a, const CSLImageColorMap* b) const;
    };

private:
    CSLImageColorMap() = default;
    ~CSLImageColorMap();
    CSLImageColorMap(const CSLImageColorMap&) = delete;
    CSLImageColorMap& operator=(const CSLImageColorMap&) = delete;

    bool Init(int32_t bits, const CDPKObjectHandle& decode, CSLColorSpace* colorSpace);
    void BuildTables();
    // The table entry a sample selects (clamped to the table).
    int32_t EntryOf(uint8_t sample) const;

    const CSLColorSpace* m_base = nullptr;  // Indexed base or Separation alternate
    int32_t m_baseComps = 0;
    std::vector<double> m_values;
    int32_t m_entries = 0;  // entries of the value table
    int32_t m_comps = 0;
    int32_t m_bits = 0;
    CSLColorSpace* m_colorSpace = nullptr;  // one reference held
    double m_lows[kMaxComps] = {};
    double m_spans[kMaxComps] = {};
    uint8_t m_ok = 0;
    int32_t m_refCount = 0;
    std::vector<uint8_t> m_cached;  // per sample value: its RGB is in m_cache
    std::vector<double> m_cache;    // RGB triples
};
