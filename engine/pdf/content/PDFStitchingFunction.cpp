/*
 * The constructor builds the nested functions, then their interval limits and encoding pairs;
 * Transform finds the interval that holds the input, rescales the input and passes it to that
 * interval's part. The vectors run in parallel: part i covers m_bounds[i] to m_bounds[i + 1] and
 * receives m_encode[2i] to m_encode[2i + 1]. An early return can leave them partly filled, so
 * Transform needs an object whose IsOk is true.
 */
#include "pdf/content/PDFStitchingFunction.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

CPDFStitchingFunction::CPDFStitchingFunction(COLDict* dict, int32_t depth,
                                             CPDFFunctionBudget& budget)
{
    if (!InitDomainRange(dict) || m_inputs != 1)
        return;
    const COLArray* functions = SLAsArray(dict->Get("Functions"));
    if (!functions)
        return;
    const int32_t k = functions->GetCount();
    for (int32_t i = 0; i < k; ++i) {
        std::unique_ptr<CPDFFunction> part(CreateNested(functions->GetAt(i), depth + 1, budget));
        if (!part)
            return;
        // All parts must agree with the first on the output count, since any of them may fill the
        // caller's out.
        if (i > 0 && (part->GetInputCount() != 1 ||
                      part->GetOutputCount() != m_functions[0]->GetOutputCount()))
            return;
        m_functions.push_back(std::move(part));
    }
    // Without a Range of its own the function gives what its parts give:
    // every colour component, not only the first.
    if (!HasRange() && k > 0)
        m_outputs = m_functions[0]->GetOutputCount();
    const COLArray* bounds = SLAsArray(dict->Get("Bounds"));
    // A single part still needs a Bounds array, an empty one.
    if (k < 1 || !bounds || bounds->GetCount() != k - 1)
        return;
    // For three parts on domain 0..1, Bounds 0.2 and 0.5 become 0, 0.2, 0.5, 1.
    m_bounds.resize(size_t(k) + 1);
    m_bounds[0] = m_domain[0][0];
    m_bounds[size_t(k)] = m_domain[0][1];
    if (!SLReadStrictNumbers(bounds, k - 1, m_bounds.data() + 1))
        return;
    const COLArray* encode = SLAsArray(dict->Get("Encode"));
    if (!encode || encode->GetCount() != 2 * k)
        return;
    m_encode.resize(2 * size_t(k));
    if (!SLReadStrictNumbers(encode, 2 * k, m_encode.data()))
        return;
    m_ok = 1;
}

// The parts are held by unique_ptr and cannot be copied with the other members, so each is cloned
// and the copy owns its own set.
CPDFStitchingFunction::CPDFStitchingFunction(const CPDFStitchingFunction& other)
    : CPDFFunction(other), m_bounds(other.m_bounds), m_encode(other.m_encode), m_ok(other.m_ok)
{
    for (const auto& part : other.m_functions)
        m_functions.emplace_back(part->Clone());
}

void CPDFStitchingFunction::Transform(const double* in, double* out) const
{
    const int32_t k = GetCount();
    const double x = SLClampTo(in[0], m_domain[0][0], m_domain[0][1]);
    // A value equal to an inner bound belongs to the interval on its right.
    int32_t i = 0;
    // Stopping at k - 1 gives the domain's upper end to the last part.
    while (i < k - 1 && !(x < m_bounds[size_t(i) + 1]))
        ++i;
    const double lo = m_bounds[size_t(i)];
    const double span = m_bounds[size_t(i) + 1] - lo;
    // Equal bounds evaluate at the interval's lower end instead of dividing by 0.
    double y = m_encode[2 * size_t(i)];
    // In the interval 0.2..0.5 with encoding 0..1, x = 0.35 gives y = 0.5.
    if (span != 0.0)
        y += (x - lo) / span * (m_encode[2 * size_t(i) + 1] - m_encode[2 * size_t(i)]);
    // The constructor tests the input count only of parts after the first, so the array has full
    // capacity, with zeros after y.
    double part[kSLFunctionMaxValues] = {y};
    m_functions[size_t(i)]->Transform(part, out);
}
