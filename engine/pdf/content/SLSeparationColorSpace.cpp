/*
 * Converts a single tint by running the tint transform into the alternate space's components and
 * letting that space produce gray, RGB or CMYK. Create reads the array and fills in both parts,
 * which the conversions and the copy then use without a null check.
 */
#include "pdf/content/SLSeparationColorSpace.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLTintTransform.h"
#include "pdf/parser/OLArray.h"

// Both parts are cloned because each space owns its own pair through unique_ptr.
CSLSeparationColorSpace::CSLSeparationColorSpace(const CSLSeparationColorSpace& other)
    : CSLColorSpace(other),
      m_colorant(other.m_colorant),
      m_alternate(other.m_alternate->Clone()),
      m_tint(other.m_tint->Clone())
{
}

CSLColorSpace* CSLSeparationColorSpace::Create(COLArray* array, int32_t depth,
                                               CPDFFunctionBudget& budget)
{
    if (array->GetCount() != 4)
        return nullptr;
    const CDPKObjectHandle name = array->GetAt(1);
    if (!name.IsName() || !name.GetName())
        return nullptr;
    std::unique_ptr<CSLColorSpace> alternate;
    std::unique_ptr<CPDFFunction> tint;
    if (!SLCreateTintParts(array, depth, budget, alternate, tint))
        return nullptr;
    // Made only once both parts exist, so a failure above leaves no space to free.
    auto* space = new CSLSeparationColorSpace;
    space->m_colorant = name.GetName();
    space->m_alternate = std::move(alternate);
    space->m_tint = std::move(tint);
    return space;
}

void CSLSeparationColorSpace::Tint(const double* values, double* buffer) const
{
    SLRunTintTransform(*m_tint, values, 1, buffer);
}

void CSLSeparationColorSpace::GetGray(const double* values, double* gray) const
{
    double buffer[kSLColorMaxComps];
    Tint(values, buffer);
    m_alternate->GetGray(buffer, gray);
}

void CSLSeparationColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    double buffer[kSLColorMaxComps];
    Tint(values, buffer);
    // The quick flag is not passed on; the alternate is always asked with false.
    m_alternate->GetRGB(buffer, rgb, false);
}

void CSLSeparationColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    double buffer[kSLColorMaxComps];
    Tint(values, buffer);
    m_alternate->GetCMYK(buffer, cmyk);
}
