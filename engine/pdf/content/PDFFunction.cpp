/*
 * Turns a PDF object into the matching function class and holds what the classes share. Create
 * starts a fresh budget, and CreateNested picks the class from FunctionType and discards an object
 * whose construction failed. Constructors call InitDomainRange to read their bounds, and Transform
 * methods pass results through FinishOutput before handing them out.
 */
#include "pdf/content/PDFFunction.h"

#include "pdf/content/PDFExponentialFunction.h"
#include "pdf/content/PDFIdentityFunction.h"
#include "pdf/content/PDFPostScriptFunction.h"
#include "pdf/content/PDFSampledFunction.h"
#include "pdf/content/PDFStitchingFunction.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <cmath>
#include <limits>

namespace {

enum : int32_t {
    kFunctionSampled = 0,
    kFunctionExponential = 2,
    kFunctionStitching = 3,
    kFunctionCalculator = 4,
    // Domain and Range hold at most kSLFunctionMaxValues pairs; one odd
    // element past them is ignored.
    kMaxBoundsElements = 2 * kSLFunctionMaxValues + 1,
};

// Reads a Domain or Range array (at most kMaxBoundsElements) into pairs; the pair
// count in *count.
bool ReadBounds(const COLArray* array, double (*pairs)[2], int32_t* count)
{
    // Five numbers make two pairs, and the fifth is not used.
    if (array->GetCount() > kMaxBoundsElements)
        return false;
    *count = array->GetCount() / 2;
    return CPDFFunction::ReadPairs(array, *count, pairs);
}

}  // namespace

CPDFFunction* CPDFFunction::Create(const CDPKObjectHandle& object)
{
    CPDFFunctionBudget budget;
    return CreateNested(object, 0, budget);
}

CPDFFunction* CPDFFunction::CreateNested(const CDPKObjectHandle& object, int32_t depth,
                                         CPDFFunctionBudget& budget)
{
    if (depth > kSLFunctionMaxDepth || budget.functions <= 0)
        return nullptr;
    // Taken before the object is examined, so names and failed functions use up the budget too.
    --budget.functions;
    if (object.IsName())
        return SLNameIs(object, "Identity") ? new CPDFIdentityFunction : nullptr;
    COLDict* dict = SLDictOf(object);
    if (!dict)
        return nullptr;
    const CDPKObjectHandle type = dict->Get("FunctionType");
    if (!type.IsInteger())
        return nullptr;
    CPDFFunction* function = nullptr;
    switch (type.GetInteger()) {
    case kFunctionSampled:
        function = new CPDFSampledFunction(object, budget);
        break;
    case kFunctionExponential:
        function = new CPDFExponentialFunction(dict);
        break;
    case kFunctionStitching:
        function = new CPDFStitchingFunction(dict, depth, budget);
        break;
    case kFunctionCalculator:
        function = new CPDFPostScriptFunction(object, budget);
        break;
    default:
        return nullptr;
    }
    // A constructor reports failure only through IsOk, so the half-built object is deleted here
    // and the caller gets null.
    if (!function->IsOk()) {
        delete function;
        return nullptr;
    }
    return function;
}

bool CPDFFunction::ReadPairs(const COLArray* array, int32_t count, double (*pairs)[2])
{
    double values[2 * kSLFunctionMaxValues];
    // The count is checked before the read because values has room for just 32 pairs. The numbers
    // go there first, so a failed read leaves pairs untouched.
    if (count > kSLFunctionMaxValues || !SLReadStrictNumbers(array, 2 * count, values))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        pairs[i][0] = values[2 * i];
        pairs[i][1] = values[2 * i + 1];
    }
    return true;
}

bool CPDFFunction::InitDomainRange(COLDict* dict)
{
    if (!dict)
        return false;
    const COLArray* domain = SLAsArray(dict->Get("Domain"));
    if (!domain || !ReadBounds(domain, m_domain, &m_inputs))
        return false;
    m_hasRange = 0;
    // Without a Range the output count stays 0, and the derived class has to find it elsewhere.
    m_outputs = 0;
    if (const COLArray* range = SLAsArray(dict->Get("Range"))) {
        m_hasRange = 1;
        if (!ReadBounds(range, m_range, &m_outputs))
            return false;
    }
    // Kept apart from m_outputs, which the exponential function may change afterwards.
    m_rangeCount = m_outputs;
    return true;
}

// Outputs beyond the Range's pairs skip the range clamp, since their m_range entries are just
// zeros. The final clamp also catches an infinity that came from the range itself.
double CPDFFunction::FinishOutput(int32_t j, double value) const
{
    if (m_hasRange && j < m_rangeCount)
        value = SLClampTo(value, m_range[j][0], m_range[j][1]);
    // A range read from a damaged file may itself not be finite.
    if (std::isnan(value))
        return 0.0;
    constexpr double kMax = std::numeric_limits<double>::max();
    return SLClampTo(value, -kMax, kMax);
}
