// CPDFStitchingFunction: a PDF function of type 3, which splits its one
// input's domain into k intervals and hands each to a function of its own.
#pragma once

#include "pdf/content/PDFFunction.h"

#include <memory>
#include <vector>

class CPDFStitchingFunction : public CPDFFunction {
public:
    // depth: the nesting depth of this function (its parts are one deeper);
    // the parts spend from the budget.
    CPDFStitchingFunction(COLDict* dict, int32_t depth, CPDFFunctionBudget& budget);
    CPDFStitchingFunction(const CPDFStitchingFunction& other);

    CPDFFunction* Clone() const override { return new CPDFStitchingFunction(*this); }
    // The chosen part writes straight into out; this function's own range
    // is not applied.
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return m_ok != 0; }

    int32_t GetCount() const { return static_cast<int32_t>(m_functions.size()); }

private:
    std::vector<std::unique_ptr<CPDFFunction>> m_functions;
    std::vector<double> m_bounds;  // k + 1: domain min, Bounds, domain max
    std::vector<double> m_encode;  // 2k
    uint8_t m_ok = 0;
};
