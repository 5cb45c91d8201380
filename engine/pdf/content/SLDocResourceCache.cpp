#include "pdf/content/SLDocResourceCache.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/PDFParser.h"

CSLColorSpace* CSLDocResourceCache::GetColorSpaceByName(const char* name)
{
    if (!name)
        return nullptr;
    auto found = m_spacesByName.find(name);
    if (found == m_spacesByName.end()) {
        COLNameTable* names = m_parser ? m_parser->GetNameTable() : nullptr;
        const char* interned = names ? names->Intern(name) : nullptr;
        if (!interned)
            return nullptr;
        CSLColorSpace* space = CSLColorSpace::Create(CDPKObjectHandle::Name(interned));
        if (!space)
            return nullptr;
        space->AddRef();
        found = m_spacesByName.emplace(name, space).first;
    }
    found->second->AddRef();
    return found->second;
}

CSLColorSpace* CSLDocResourceCache::GetColorSpaceByReference(const CDPKObjectHandle& reference)
{
    if (!reference.IsReference())
        return nullptr;
    const std::pair<int32_t, int32_t> key(reference.GetRefNumber(), reference.GetRefGeneration());
    auto found = m_spacesByReference.find(key);
    if (found == m_spacesByReference.end()) {
        CSLColorSpace* space = CSLColorSpace::Create(COLRef::Resolve(reference, m_parser));
        if (!space)
            return nullptr;
        space->AddRef();
        found = m_spacesByReference.emplace(key, space).first;
    }
    found->second->AddRef();
    return found->second;
}

void CSLDocResourceCache::ReleaseAll()
{
    for (auto& entry : m_spacesByName)
        entry.second->Release();
    m_spacesByName.clear();
    for (auto& entry : m_spacesByReference)
        entry.second->Release();
    m_spacesByReference.clear();
}
