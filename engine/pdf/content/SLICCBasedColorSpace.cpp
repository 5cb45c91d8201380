/*
 * Builds a colour space from an ICCBased array and forwards its conversions to an alternate space
 * that it owns. Create checks the stream and N, settles the alternate, and records the profile's
 * reference and the component ranges. The conversions pad their input and delegate; the ranges are
 * reported by GetDefaultRanges but do not clamp the converted values.
 */
#include "pdf/content/SLICCBasedColorSpace.h"

#include "pdf/content/SLDeviceCMYKColorSpace.h"
#include "pdf/content/SLDeviceGrayColorSpace.h"
#include "pdf/content/SLDeviceRGBColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"

CSLICCBasedColorSpace::CSLICCBasedColorSpace(const CSLICCBasedColorSpace& other)
    : CSLColorSpace(other),
      m_alternate(other.m_alternate->Clone()),
      m_comps(other.m_comps),
      m_profileNumber(other.m_profileNumber),
      m_profileGeneration(other.m_profileGeneration)
{
    for (int32_t i = 0; i < kMaxComps; ++i) {
        m_min[i] = other.m_min[i];
        m_max[i] = other.m_max[i];
    }
}

CSLColorSpace* CSLICCBasedColorSpace::Create(COLArray* array, int32_t depth,
                                             CPDFFunctionBudget& budget)
{
    // Despite its name, GetAtDirect gives the element as it stands in the array, so a reference
    // can still be recognised below; GetAt gives the stream itself.
    const CDPKObjectHandle profile = array->GetAtDirect(1);
    // The handle keeps the profile stream alive while its dictionary is
    // read: the parser keeps no stream objects.
    const CDPKObjectHandle stream = array->GetAt(1);
    const COLDict* dict = SLDictOf(stream);
    if (!SLAsStream(stream) || !dict)
        return nullptr;
    const CDPKObjectHandle n = dict->Get("N");
    if (!n.IsInteger() || n.GetInteger() < 1 || n.GetInteger() > kMaxComps)
        return nullptr;
    const int32_t comps = n.GetInteger();

    std::unique_ptr<CSLColorSpace> alternate;
    const CDPKObjectHandle given = dict->Get("Alternate");
    if (given.HasValue())
        alternate.reset(CreateNested(given, depth + 1, budget));
    // Reached both when Alternate is absent and when it cannot be built. N = 2 has no device space
    // to fall back on, so it fails here.
    if (!alternate) {
        if (comps == 1)
            alternate.reset(new CSLDeviceGrayColorSpace);
        else if (comps == 3)
            alternate.reset(new CSLDeviceRGBColorSpace);
        else if (comps == 4)
            alternate.reset(new CSLDeviceCMYKColorSpace);
        else
            return nullptr;
    }

    auto* space = new CSLICCBasedColorSpace;
    space->m_alternate = std::move(alternate);
    space->m_comps = comps;
    if (profile.IsReference()) {
        space->m_profileNumber = profile.GetRefNumber();
        space->m_profileGeneration = profile.GetRefGeneration();
    }
    const COLArray* range = SLAsArray(dict->Get("Range"));
    // A Range of any other length is ignored and each component keeps 0 to 1. For N = 3, [0 100
    // -128 127 -128 127] gives minima 0, -128, -128 and maxima 100, 127, 127.
    if (range && range->GetCount() == 2 * comps) {
        double values[2 * kMaxComps];
        SLReadNumbers(range, 2 * comps, values);
        for (int32_t i = 0; i < comps; ++i) {
            space->m_min[i] = values[2 * i];
            space->m_max[i] = values[2 * i + 1];
        }
    }
    return space;
}

void CSLICCBasedColorSpace::Pad(const double* values, double* buffer) const
{
    // Reads just m_comps inputs but fills the whole buffer: with N = 3, entries from index 3 on
    // are 0.
    for (int32_t i = 0; i < kSLColorMaxComps; ++i)
        buffer[i] = i < m_comps ? values[i] : 0.0;
}

void CSLICCBasedColorSpace::GetGray(const double* values, double* gray) const
{
    double buffer[kSLColorMaxComps];
    Pad(values, buffer);
    m_alternate->GetGray(buffer, gray);
}

void CSLICCBasedColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    double buffer[kSLColorMaxComps];
    Pad(values, buffer);
    // The caller's quick flag is dropped; the alternate is asked with false.
    m_alternate->GetRGB(buffer, rgb, false);
}

void CSLICCBasedColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    double buffer[kSLColorMaxComps];
    Pad(values, buffer);
    m_alternate->GetCMYK(buffer, cmyk);
}

void CSLICCBasedColorSpace::GetDefaultRanges(double* lows, double* spans, int32_t) const
{
    for (int32_t i = 0; i < m_comps; ++i) {
        lows[i] = m_min[i];
        // A span is a width, not an upper bound: a range of -128 to 127 gives low -128 and span
        // 255.
        spans[i] = m_max[i] - m_min[i];
    }
}
