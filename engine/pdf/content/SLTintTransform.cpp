/*
 * Builds the alternate space and the tint function from a colour space's array, and runs that
 * function on padded input into a cleared buffer.
 */
#include "pdf/content/SLTintTransform.h"

#include "pdf/parser/OLArray.h"

bool SLCreateTintParts(COLArray* array, int32_t depth, CPDFFunctionBudget& budget,
                       std::unique_ptr<CSLColorSpace>& alternate,
                       std::unique_ptr<CPDFFunction>& tint)
{
    alternate.reset(CSLColorSpace::CreateNested(array->GetAt(2), depth + 1, budget));
    if (!alternate)
        return false;
    // Too many outputs fail only after both pointers are set, so a caller must go by the result,
    // not by the pointers.
    tint.reset(CPDFFunction::CreateNested(array->GetAt(3), 0, budget));
    return tint && tint->GetOutputCount() <= kSLColorMaxComps;
}

// The alternate's buffers hold every output a function can write.
static_assert(int32_t(kSLColorMaxComps) >= int32_t(kSLFunctionMaxValues));

void SLRunTintTransform(const CPDFFunction& tint, const double* values, int32_t count,
                        double* buffer)
{
    double in[kSLFunctionMaxValues];
    for (int32_t i = 0; i < kSLFunctionMaxValues; ++i) {
        in[i] = i < count ? values[i] : 0.0;
        buffer[i] = 0.0;
    }
    tint.Transform(in, buffer);
}
