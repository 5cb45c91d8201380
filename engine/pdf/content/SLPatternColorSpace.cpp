/*
 * Stands for a Pattern colour space, passing colour conversions to the optional underlying space
 * used by uncoloured patterns and answering black without one.
 */
#include "pdf/content/SLPatternColorSpace.h"

#include "pdf/parser/OLArray.h"

// The underlying space is cloned, so the copy does not share it with the original.
CSLPatternColorSpace::CSLPatternColorSpace(const CSLPatternColorSpace& other)
    : CSLColorSpace(other), m_under(other.m_under ? other.m_under->Clone() : nullptr)
{
}

CSLColorSpace* CSLPatternColorSpace::Create(COLArray* array, int32_t depth,
                                            CPDFFunctionBudget& budget)
{
    const int32_t count = array->GetCount();
    if (count == 1)
        return new CSLPatternColorSpace(nullptr);
    if (count != 2)
        return nullptr;
    // The depth grows with each nested space, and a failed underlying space fails the whole.
    CSLColorSpace* under = CreateNested(array->GetAt(1), depth + 1, budget);
    return under ? new CSLPatternColorSpace(under) : nullptr;
}

void CSLPatternColorSpace::GetGray(const double* values, double* gray) const
{
    if (m_under)
        m_under->GetGray(values, gray);
    else
        *gray = 0.0;
}

void CSLPatternColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    if (m_under)
        m_under->GetRGB(values, rgb, false);
    else
        rgb[0] = rgb[1] = rgb[2] = 0.0;
}

void CSLPatternColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    if (m_under) {
        m_under->GetCMYK(values, cmyk);
        return;
    }
    // Full black ink alone is the CMYK counterpart of the zeros above.
    cmyk[0] = cmyk[1] = cmyk[2] = 0.0;
    cmyk[3] = 1.0;
}
