/*
 * Builds a one-input power function from its dictionary and evaluates it. The constructor sets
 * m_ok only after the domain, the coefficients and the exponent have been accepted; any early
 * return leaves it 0. Transform then relies on m_outputs as the constructor left it.
 */
#include "pdf/content/PDFExponentialFunction.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <cmath>

namespace {

// Reads C0 or C1 into values; the count read in *count. An array of more
// than kSLFunctionMaxValues numbers, or a non-number in it, fails.
bool ReadCoefficients(const COLArray* array, double* values, int32_t* count)
{
    if (array->GetCount() > kSLFunctionMaxValues)
        return false;
    *count = array->GetCount();
    return SLReadStrictNumbers(array, *count, values);
}

}  // namespace

CPDFExponentialFunction::CPDFExponentialFunction(COLDict* dict)
{
    // Every slot gets a default, so a missing C0 counts as 0 and a missing C1 as 1.
    for (int32_t j = 0; j < kSLFunctionMaxValues; ++j) {
        m_c0[j] = 0.0;
        m_c1[j] = 1.0;
    }
    if (!InitDomainRange(dict) || m_inputs != 1)
        return;
    bool given = false;
    if (const COLArray* c0 = SLAsArray(dict->Get("C0"))) {
        if (!ReadCoefficients(c0, m_c0, &m_outputs))
            return;
        given = true;
    }
    if (const COLArray* c1 = SLAsArray(dict->Get("C1"))) {
        if (!ReadCoefficients(c1, m_c1, &m_outputs))
            return;
        given = true;
    }
    // Without either array the Range gives the output count.
    if (!given && !HasRange())
        m_outputs = 1;
    const CDPKObjectHandle exponent = dict->Get("N");
    if (!SLIsNumber(exponent))
        return;
    m_exponent = exponent.GetNumber();
    m_ok = 1;
}

void CPDFExponentialFunction::Transform(const double* in, double* out) const
{
    // With C0 0.2, C1 1 and N 2, x = 0.5 gives 0.2 + 0.25 × 0.8 = 0.4.
    const double x = SLClampTo(in[0], m_domain[0][0], m_domain[0][1]);
    const double power = std::pow(x, m_exponent);
    for (int32_t j = 0; j < m_outputs; ++j)
        out[j] = FinishOutput(j, m_c0[j] + power * (m_c1[j] - m_c0[j]));
}
