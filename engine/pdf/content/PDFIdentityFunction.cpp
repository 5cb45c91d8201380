/*
 * Sends each input through FinishOutput, which without a range changes only a NaN, to 0, and an
 * infinity, to the largest finite double.
 */
#include "pdf/content/PDFIdentityFunction.h"

CPDFIdentityFunction::CPDFIdentityFunction()
{
    m_inputs = kSLFunctionMaxValues;
    m_outputs = kSLFunctionMaxValues;
    for (auto& pair : m_domain) {
        pair[0] = 0.0;
        pair[1] = 1.0;
    }
}

void CPDFIdentityFunction::Transform(const double* in, double* out) const
{
    for (int32_t i = 0; i < kSLFunctionMaxValues; ++i)
        out[i] = FinishOutput(i, in[i]);
}
