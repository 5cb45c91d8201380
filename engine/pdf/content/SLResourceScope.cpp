#include "pdf/content/SLResourceScope.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/parser/OLDict.h"

namespace {

constexpr const char* kCategoryKeys[CSLResourceScope::kCategoryCount] = {
    "Font", "XObject", "ColorSpace", "Pattern", "Shading", "ExtGState",
};

COLDict* DictOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}

}  // namespace

CSLResourceScope::CSLResourceScope(CPDFParser* parser, const CDPKObjectHandle& resources, CSLResourceScope* parent,
                                   CSLDocResourceCache* cache, bool imagesOff)
    : m_parser(parser), m_parent(parent), m_cache(cache), m_imagesOff(imagesOff)
{
    COLDict* dict = DictOf(resources);
    m_resources = dict ? resources : CDPKObjectHandle::Null();
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        CDPKObjectHandle entry = dict ? dict->Get(kCategoryKeys[i]) : CDPKObjectHandle::Null();
        m_categories[i] = DictOf(entry) ? entry : CDPKObjectHandle::Null();
    }
}

CDPKObjectHandle CSLResourceScope::GetCategory(int32_t category) const
{
    return category >= 0 && category < kCategoryCount ? m_categories[category] : CDPKObjectHandle::Null();
}

CDPKObjectHandle CSLResourceScope::LookupReference(int32_t category, const char* name) const
{
    if (!name || category < 0 || category >= kCategoryCount)
        return CDPKObjectHandle::Null();
    for (const CSLResourceScope* scope = this; scope; scope = scope->m_parent) {
        if (COLDict* dict = DictOf(scope->m_categories[category])) {
            CDPKObjectHandle entry = dict->GetDirect(name);
            if (entry.IsReference())
                return entry;
        }
    }
    return CDPKObjectHandle::Null();
}

CDPKObjectHandle CSLResourceScope::LookupValue(int32_t category, const char* name) const
{
    if (!name || category < 0 || category >= kCategoryCount)
        return CDPKObjectHandle::Null();
    for (const CSLResourceScope* scope = this; scope; scope = scope->m_parent) {
        if (COLDict* dict = DictOf(scope->m_categories[category])) {
            CDPKObjectHandle entry = dict->Get(name);
            if (entry.HasValue())
                return entry;
        }
    }
    return CDPKObjectHandle::Null();
}

CSLColorSpace* CSLResourceScope::GetColorSpace(const char* name) const
{
    CDPKObjectHandle reference = LookupReference(kColorSpaces, name);
    if (reference.IsReference())
        return m_cache ? m_cache->GetColorSpaceByReference(reference) : nullptr;
    CDPKObjectHandle value = LookupValue(kColorSpaces, name);
    if (value.HasValue()) {
        CSLColorSpace* space = CSLColorSpace::Create(value);
        if (space)
            space->AddRef();
        return space;
    }
    return m_cache ? m_cache->GetColorSpaceByName(name) : nullptr;
}

ISLGraphics* CSLResourceScope::GetResource(int32_t, const char*, int32_t)
{
    return nullptr;
}
