// CMultiDimTable, the base of the multi-dimensional colour lookup tables: a
// grid of byte outputs over 3 or 4 inputs, interpolated between grid points.
// The grid data belongs to the caller and must outlive the table.
#pragma once

#include <cstdint>
#include <vector>

class CMultiDimTable {
public:
    static constexpr int32_t kMaxInputs = 4;
    static constexpr int32_t kMaxOutputs = 4;
    // The fraction steps of the generic lookup.
    static constexpr int32_t kFractionSteps = 32;

    // Channel records: four channel arrays C, M, Y, K, converted in place
    // (red replaces C, green M, blue Y).
    struct Channels8 {
        uint8_t* c;
        uint8_t* m;
        uint8_t* y;
        uint8_t* k;
    };
    struct Channels16 {
        uint16_t* c;
        uint16_t* m;
        uint16_t* y;
        uint16_t* k;
    };

    // A table over the grid: inputs 3 or 4, outputs 1 to 4, grid points per
    // input axis 2 or more, axis 0 varying slowest and the outputs
    // interleaved. A table with other shapes, or over no data, stays
    // uninitialised and converts nothing.
    CMultiDimTable(const uint8_t* data, int32_t inputs, int32_t outputs, const int32_t* gridPoints);
    virtual ~CMultiDimTable() = default;
    CMultiDimTable(const CMultiDimTable&) = delete;
    CMultiDimTable& operator=(const CMultiDimTable&) = delete;

    // Converts one colour in place: the inputs (0..1) are read from the
    // pointers, the outputs (0..1) written to the first outputs of them.
    // Answers 1, or the error code when the table is not initialised.
    virtual int32_t ConvertFloat(float* c, float* m, float* y, float* k);
    // Whole channel arrays; the base converts nothing and answers 0.
    virtual int32_t Convert8(const Channels8& channels, int32_t count);
    virtual int32_t Convert16(const Channels16& channels, int32_t count);

    bool IsInitialised() const { return m_initialised != 0; }
    int32_t GetStride(int32_t axis) const { return m_strides[axis]; }

protected:
    // For derived tables that set up their own shape.
    CMultiDimTable() = default;
    void SetShape(const uint8_t* data, int32_t inputs, int32_t outputs, const int32_t* gridPoints);

    const uint8_t* m_data = nullptr;
    int32_t m_inputs = 0;
    int32_t m_outputs = 0;
    int32_t m_gridPoints[kMaxInputs] = {};
    uint8_t m_initialised = 0;
    int32_t m_strides[kMaxInputs] = {};
    std::vector<double> m_fractions;  // the generic lookup's steps, built on first use
    int32_t m_errorCode = 0;
};
