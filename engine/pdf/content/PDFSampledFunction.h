// CPDFSampledFunction: a PDF function of type 0, a table of samples on a
// grid of m dimensions, interpolated multilinearly. An evaluation visits the
// 2^m corners of its cell, so m is at most kMaxInputs.
//
// Sample values are read once at construction and kept as doubles
// normalised to 0..1, outputs interleaved, input 0 varying fastest. A stream
// shorter than the table leaves the missing samples at 0.
#pragma once

#include "pdf/content/PDFFunction.h"

class COLStream;

#include <cstddef>
#include <vector>

class CPDFSampledFunction : public CPDFFunction {
public:
    static constexpr int32_t kMaxInputs = 8;

    // Builds from a function stream (a dictionary has no samples and is not
    // ok). The table's sample count is taken from the budget before anything
    // is allocated, so a hostile Size cannot size the memory.
    CPDFSampledFunction(const CDPKObjectHandle& object, CPDFFunctionBudget& budget);

    CPDFFunction* Clone() const override { return new CPDFSampledFunction(*this); }
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return m_ok != 0; }

    int32_t GetSize(int32_t i) const { return m_sizes[i]; }
    // Sample k of the table in index order (0 past the data read).
    double GetSample(int64_t k) const
    {
        return k >= 0 && k < static_cast<int64_t>(m_samples.size()) ? m_samples[size_t(k)] : 0.0;
    }

private:
    // Reads the samples of the decoded stream; false when it cannot be read.
    bool ReadSamples(COLStream* stream, int64_t count, int32_t bits);

    int32_t m_sizes[kSLFunctionMaxValues] = {};
    double m_encode[kSLFunctionMaxValues][2] = {};
    double m_decode[kSLFunctionMaxValues][2] = {};
    std::vector<double> m_samples;  // the samples the data held
    uint8_t m_ok = 0;
};
