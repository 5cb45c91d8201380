// CPDFExponentialFunction: a PDF function of type 2, one input x giving
// C0 + x^N × (C1 − C0) per output.
#pragma once

#include "pdf/content/PDFFunction.h"

class CPDFExponentialFunction : public CPDFFunction {
public:
    explicit CPDFExponentialFunction(COLDict* dict);

    CPDFFunction* Clone() const override { return new CPDFExponentialFunction(*this); }
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return m_ok != 0; }

private:
    double m_c0[kSLFunctionMaxValues];
    double m_c1[kSLFunctionMaxValues];
    double m_exponent = 1.0;
    uint8_t m_ok = 0;
};
