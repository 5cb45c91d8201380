// CPDFIdentityFunction: the function named "Identity", which copies its
// kSLFunctionMaxValues inputs to as many outputs.
#pragma once

#include "pdf/content/PDFFunction.h"

class CPDFIdentityFunction : public CPDFFunction {
public:
    // m = n = kSLFunctionMaxValues, every domain pair 0..1, no range.
    CPDFIdentityFunction();

    CPDFFunction* Clone() const override { return new CPDFIdentityFunction(*this); }
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return true; }
};
