/*
 * Converts a colour by running all its components through one tint transform and handing the
 * result to the alternate space, which makes the final gray, RGB or CMYK. Create checks the array
 * first and fills the object last, and the conversions then use both parts without a null check.
 */
#include "pdf/content/SLDeviceNColorSpace.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLTintTransform.h"
#include "pdf/parser/OLArray.h"

// Both parts are held by unique_ptr, so a copy needs its own clones.
CSLDeviceNColorSpace::CSLDeviceNColorSpace(const CSLDeviceNColorSpace& other)
    : CSLColorSpace(other),
      m_colorants(other.m_colorants),
      m_alternate(other.m_alternate->Clone()),
      m_tint(other.m_tint->Clone())
{
}

CSLColorSpace* CSLDeviceNColorSpace::Create(COLArray* array, int32_t depth,
                                            CPDFFunctionBudget& budget)
{
    if (array->GetCount() != 4 && array->GetCount() != 5)
        return nullptr;
    const COLArray* names = SLAsArray(array->GetAt(1));
    if (!names || names->GetCount() > kSLColorMaxComps)
        return nullptr;
    std::vector<std::string> colorants;
    for (int32_t i = 0; i < names->GetCount(); ++i) {
        // One entry that is not a name rejects the whole space. The number of names kept becomes
        // GetNComps, the input count of the tint transform.
        const CDPKObjectHandle name = names->GetAt(i);
        if (!name.IsName() || !name.GetName())
            return nullptr;
        colorants.emplace_back(name.GetName());
    }
    std::unique_ptr<CSLColorSpace> alternate;
    std::unique_ptr<CPDFFunction> tint;
    if (!SLCreateTintParts(array, depth, budget, alternate, tint))
        return nullptr;
    // Allocated only after the last check, so no early return has to free it.
    auto* space = new CSLDeviceNColorSpace;
    space->m_colorants = std::move(colorants);
    space->m_alternate = std::move(alternate);
    space->m_tint = std::move(tint);
    return space;
}

void CSLDeviceNColorSpace::GetGray(const double* values, double* gray) const
{
    double buffer[kSLColorMaxComps];
    SLRunTintTransform(*m_tint, values, GetNComps(), buffer);
    m_alternate->GetGray(buffer, gray);
}

void CSLDeviceNColorSpace::GetRGB(const double* values, double* rgb, bool quick) const
{
    double buffer[kSLColorMaxComps];
    SLRunTintTransform(*m_tint, values, GetNComps(), buffer);
    m_alternate->GetRGB(buffer, rgb, quick);
}

void CSLDeviceNColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    double buffer[kSLColorMaxComps];
    SLRunTintTransform(*m_tint, values, GetNComps(), buffer);
    m_alternate->GetCMYK(buffer, cmyk);
}
