#include "pdf/content/SLImageColorMap.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLIndexedColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLSeparationColorSpace.h"
#include "pdf/parser/OLArray.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <set>

namespace {

// Samples are handed over as bytes, so no table needs more than 8 bits.
constexpr int32_t kMaxTableBits = 8;

}  // namespace

bool CSLImageColorMap::Less::operator()(const CSLImageColorMap* a, const CSLImageColorMap* b) const
{
    if (a->m_comps != b->m_comps)
        return a->m_comps < b->m_comps;
    if (a->m_bits != b->m_bits)
        return a->m_bits < b->m_bits;
    if (a->m_colorSpace != b->m_colorSpace)
        return std::less<const CSLColorSpace*>()(a->m_colorSpace, b->m_colorSpace);
    // Decode values compare by their bits, so that a NaN read from a damaged
    // file still gives the set a strict order.
    for (int32_t i = 0; i < kMaxComps; ++i) {
        const uint64_t la = std::bit_cast<uint64_t>(a->m_lows[i]);
        const uint64_t lb = std::bit_cast<uint64_t>(b->m_lows[i]);
        if (la != lb)
            return la < lb;
        const uint64_t sa = std::bit_cast<uint64_t>(a->m_spans[i]);
        const uint64_t sb = std::bit_cast<uint64_t>(b->m_spans[i]);
        if (sa != sb)
            return sa < sb;
    }
    return false;
}

namespace {

// The kit-wide set. When the kit was not terminated (a program that reads
// pages without the kit's entry points), the set's references are dropped
// at exit, so maps no one else holds are freed then.
struct MapSet {
    std::set<CSLImageColorMap*, CSLImageColorMap::Less> maps;
    ~MapSet()
    {
        std::vector<CSLImageColorMap*> held(maps.begin(), maps.end());
        maps.clear();
        for (CSLImageColorMap* map : held)
            map->Release();
    }
};

}  // namespace

static std::set<CSLImageColorMap*, CSLImageColorMap::Less>& TheMapSet()
{
    static MapSet set;
    return set.maps;
}

// Frees the maps no one can ask for again: held by the set alone, over a
// colour space that only the map holds. A request names its colour-space
// object, so a map whose space went with its page or document would stay
// unused until the kit's last stop; without this, every image drawn over a
// space of its own (an inline image, a ColorSpace array) would leave one
// behind each time its page is drawn.
static void DropUnreachableMaps(std::set<CSLImageColorMap*, CSLImageColorMap::Less>& maps)
{
    for (auto it = maps.begin(); it != maps.end();) {
        CSLImageColorMap* map = *it;
        if (map->GetRefCount() == 1 && map->GetColorSpace()->GetRefCount() == 1) {
            it = maps.erase(it);
            map->Release();
        } else {
            ++it;
        }
    }
}

CSLImageColorMap* CSLImageColorMap::Create(int32_t bits, const CDPKObjectHandle& decode,
                                           CSLColorSpace* colorSpace)
{
    if (!colorSpace || bits < 1 || bits > kMaxBits)
        return nullptr;
    auto* map = new CSLImageColorMap;
    map->m_refCount = 1;
    if (!map->Init(bits, decode, colorSpace)) {
        map->Release();
        return nullptr;
    }
    auto& maps = TheMapSet();
    const auto found = maps.find(map);
    if (found != maps.end()) {
        map->Release();
        map = *found;
    } else {
        DropUnreachableMaps(maps);
        maps.insert(map);
        map->BuildTables();
        map->m_ok = 1;
    }
    map->AddRef();
    return map;
}

bool CSLImageColorMap::Init(int32_t bits, const CDPKObjectHandle& decode, CSLColorSpace* colorSpace)
{
    colorSpace->AddRef();
    m_colorSpace = colorSpace;
    m_bits = bits;
    const int32_t maxSample = (1 << std::min(bits, kMaxTableBits)) - 1;
    if (const COLArray* array = SLAsArray(decode)) {
        m_comps = array->GetCount() / 2;
        if (m_comps != colorSpace->GetNComps() || m_comps > kMaxComps)
            return false;
        double values[2 * kMaxComps + 1];
        if (!SLReadStrictNumbers(array, array->GetCount(), values))
            return false;
        for (int32_t i = 0; i < m_comps; ++i) {
            m_lows[i] = values[2 * i];
            m_spans[i] = values[2 * i + 1] - values[2 * i];
        }
        return true;
    }
    const int32_t kind = decode.GetKind();
    if (kind != kOLKindNone && kind != kOLKindNull)
        return false;
    m_comps = colorSpace->GetNComps();
    if (m_comps > kMaxComps)
        return false;
    colorSpace->GetDefaultRanges(m_lows, m_spans, maxSample);
    return true;
}

void CSLImageColorMap::BuildTables()
{
    const int32_t levels = 1 << std::min(m_bits, kMaxTableBits);
    if (m_comps == 1) {
        m_cached.assign(size_t(levels), 0);
        m_cache.assign(3 * size_t(levels), 0.0);
    }
    const int32_t mode = m_colorSpace->GetMode();
    if (mode == kSLColorSpaceIndexed) {
        const auto* indexed = static_cast<const CSLIndexedColorSpace*>(m_colorSpace);
        m_base = indexed->GetBase();
        m_baseComps = m_base->GetNComps();
        m_entries = indexed->GetHival() + 1;
        const size_t size = size_t(m_entries) * size_t(m_baseComps);
        m_values.resize(size);
        for (size_t i = 0; i < size; ++i)
            m_values[i] = indexed->BaseValue(int32_t(i % size_t(m_baseComps)), indexed->GetLookup()[i]);
    } else if (mode == kSLColorSpaceSeparation) {
        const auto* separation = static_cast<const CSLSeparationColorSpace*>(m_colorSpace);
        m_base = separation->GetAlternate();
        m_baseComps = m_base->GetNComps();
        m_entries = levels;
        m_values.resize(size_t(levels) * size_t(m_baseComps));
        for (int32_t i = 0; i < levels; ++i) {
            const double tint = m_lows[0] + i * m_spans[0] / (levels - 1);
            double out[kSLColorMaxComps];
            separation->Tint(&tint, out);
            for (int32_t j = 0; j < m_baseComps; ++j)
                m_values[size_t(i) * size_t(m_baseComps) + size_t(j)] = out[j];
        }
    } else {
        m_entries = levels;
        m_values.resize(size_t(levels) * size_t(m_comps));
        for (int32_t i = 0; i < levels; ++i)
            for (int32_t j = 0; j < m_comps; ++j)
                m_values[size_t(i) * size_t(m_comps) + size_t(j)] =
                    m_lows[j] + i * m_spans[j] / (levels - 1);
    }
}

int32_t CSLImageColorMap::EntryOf(uint8_t sample) const
{
    return sample < m_entries ? sample : m_entries - 1;
}

void CSLImageColorMap::GetRGB(const uint8_t* samples, double* rgb, bool quick)
{
    double values[kSLColorMaxComps] = {};
    if (m_base) {
        const double* entry = m_values.data() + size_t(EntryOf(samples[0])) * size_t(m_baseComps);
        for (int32_t j = 0; j < m_baseComps; ++j)
            values[j] = entry[j];
        m_base->GetRGB(values, rgb, quick);
        return;
    }
    if (m_comps == 1) {
        const int32_t entry = EntryOf(samples[0]);
        double* cached = m_cache.data() + 3 * size_t(entry);
        if (!m_cached[size_t(entry)]) {
            values[0] = m_values[size_t(entry)];
            m_colorSpace->GetRGB(values, cached, quick);
            m_cached[size_t(entry)] = 1;
        }
        rgb[0] = cached[0];
        rgb[1] = cached[1];
        rgb[2] = cached[2];
        return;
    }
    for (int32_t i = 0; i < m_comps; ++i)
        values[i] = m_values[size_t(EntryOf(samples[i])) * size_t(m_comps) + size_t(i)];
    m_colorSpace->GetRGB(values, rgb, quick);
}

int32_t CSLImageColorMap::Release()
{
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

CSLImageColorMap::~CSLImageColorMap()
{
    if (m_colorSpace)
        m_colorSpace->Release();
}

void CSLImageColorMap::ReleaseMapSet()
{
    auto& maps = TheMapSet();
    std::vector<CSLImageColorMap*> held(maps.begin(), maps.end());
    maps.clear();
    for (CSLImageColorMap* map : held)
        map->Release();
}

int32_t CSLImageColorMap::GetMapSetSize()
{
    return static_cast<int32_t>(TheMapSet().size());
}
