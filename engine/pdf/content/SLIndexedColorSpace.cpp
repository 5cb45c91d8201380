/*
 * Builds an Indexed colour space from its four-element array and converts index values to grey,
 * RGB or CMYK through the base space. Creation checks the array and copies the lookup table, from
 * a string or a stream, into one byte vector of hival + 1 entries, one byte per base component.
 * Each conversion rounds the index to an entry, scales that entry's bytes into the base's
 * component ranges and lets the base finish the work.
 */
#include "pdf/content/SLIndexedColorSpace.h"

#include "pdf/content/SLICCBasedColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/CommonStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads exactly size bytes of the stream's decoded data; false when the
// data cannot be reached or ends before.
bool ReadLookupStream(COLStream* stream, uint8_t* out, size_t size)
{
    ICommonStream* data = stream->GetDecodedStream();
    if (!data)
        return false;
    data->Reset();
    size_t i = 0;
    // A short stream breaks out instead of returning, so the data is still closed and released; i
    // then differs from size and the read fails.
    for (; i < size; ++i) {
        const int32_t c = data->GetChar();
        if (c < 0)
            break;
        out[i] = static_cast<uint8_t>(c);
    }
    data->Close();
    data->Release();
    return i == size;
}

}  // namespace

CSLIndexedColorSpace::CSLIndexedColorSpace(const CSLIndexedColorSpace& other)
    : CSLColorSpace(other), m_base(other.m_base->Clone()), m_hival(other.m_hival), m_lookup(other.m_lookup)
{
    std::copy(other.m_baseLows, other.m_baseLows + kSLColorMaxComps, m_baseLows);
    std::copy(other.m_baseSpans, other.m_baseSpans + kSLColorMaxComps, m_baseSpans);
}

CSLColorSpace* CSLIndexedColorSpace::Create(COLArray* array, int32_t depth,
                                            CPDFFunctionBudget& budget)
{
    if (array->GetCount() != 4)
        return nullptr;
    std::unique_ptr<CSLColorSpace> base(CreateNested(array->GetAt(1), depth + 1, budget));
    // The converters below use stack buffers of kSLColorMaxComps values, so a wider base would
    // overrun them.
    if (!base || base->GetNComps() > kSLColorMaxComps)
        return nullptr;
    const CDPKObjectHandle hival = array->GetAt(2);
    if (!hival.IsInteger() || hival.GetInteger() < 0)
        return nullptr;
    std::unique_ptr<CSLIndexedColorSpace> space(new CSLIndexedColorSpace);
    space->m_hival = hival.GetInteger() > kMaxHival ? kMaxHival : hival.GetInteger();
    // The size follows the clamped hival: 3 components and hival 1 need 6 bytes. Longer lookup
    // data is accepted and its tail ignored, shorter data is refused.
    const size_t size = size_t(base->GetNComps()) * size_t(space->m_hival + 1);
    space->m_lookup.resize(size);

    const CDPKObjectHandle lookup = array->GetAt(3);
    if (lookup.GetKind() == kOLKindString + 1) {
        const auto* text = static_cast<COLString*>(lookup.GetObject());
        if (size_t(text->GetLength()) < size)
            return nullptr;
        if (size)
            std::memcpy(space->m_lookup.data(), text->GetBytes(), size);
    } else if (COLStream* stream = SLAsStream(lookup)) {
        if (!ReadLookupStream(stream, space->m_lookup.data(), size))
            return nullptr;
    } else {
        return nullptr;
    }
    // A table byte spans its base component's range. Other readers take an
    // ICC-based base's from its alternate, not from its own Range.
    const CSLColorSpace* ranged = base.get();
    if (ranged->GetMode() == kSLColorSpaceICCBased)
        if (const CSLColorSpace* alternate = static_cast<const CSLICCBasedColorSpace*>(ranged)->GetAlternate())
            ranged = alternate;
    // The range 0 to 1 stays in force when the alternate's component count differs from the
    // base's, as its ranges would not match the table's components.
    for (int32_t i = 0; i < kSLColorMaxComps; ++i) {
        space->m_baseLows[i] = 0;
        space->m_baseSpans[i] = 1;
    }
    if (ranged->GetNComps() == base->GetNComps())
        ranged->GetDefaultRanges(space->m_baseLows, space->m_baseSpans, 255);
    space->m_base = std::move(base);
    return space.release();
}

// Rounds to the nearest entry and clamps to 0..hival, which keeps table reads in bounds: with
// hival 3, 1.5 gives 2 and 7 gives 3.
int32_t CSLIndexedColorSpace::EntryOf(double value) const
{
    const double entry = SLClampTo(value + 0.5, 0.0, double(m_hival));
    return static_cast<int32_t>(entry);
}

// With low -100 and span 200, byte 51 gives -100 + 0.2 × 200 = -60.
double CSLIndexedColorSpace::BaseValue(int32_t component, uint8_t byte) const
{
    if (component < 0 || component >= kSLColorMaxComps)
        return 0;
    return m_baseLows[component] + byte / 255.0 * m_baseSpans[component];
}

// Fills all kSLColorMaxComps places of buffer, with zeros after the base's components.
void CSLIndexedColorSpace::BaseColor(double value, double* buffer) const
{
    const int32_t n = m_base->GetNComps();
    const uint8_t* entry = m_lookup.data() + size_t(EntryOf(value)) * size_t(n);
    for (int32_t i = 0; i < kSLColorMaxComps; ++i)
        buffer[i] = i < n ? BaseValue(i, entry[i]) : 0.0;
}

void CSLIndexedColorSpace::GetGray(const double* values, double* gray) const
{
    double buffer[kSLColorMaxComps];
    BaseColor(values[0], buffer);
    m_base->GetGray(buffer, gray);
}

// The quick flag is ignored; the base is always asked with false.
void CSLIndexedColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    double buffer[kSLColorMaxComps];
    BaseColor(values[0], buffer);
    m_base->GetRGB(buffer, rgb, false);
}

void CSLIndexedColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    double buffer[kSLColorMaxComps];
    BaseColor(values[0], buffer);
    m_base->GetCMYK(buffer, cmyk);
}

// Makes the default decode keep a sample as its own index: with maxSample 15, sample 7 gives 0 + 7
// × 15 / 15 = 7.
void CSLIndexedColorSpace::GetDefaultRanges(double* lows, double* spans, int32_t maxSample) const
{
    lows[0] = 0.0;
    spans[0] = maxSample;
}
