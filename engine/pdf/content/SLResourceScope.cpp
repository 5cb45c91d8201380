/*
 * Resolves the names a content stream uses and makes the XObjects, patterns and shadings behind
 * them. Lookups walk from a scope through m_parent, so the innermost definition of a name is met
 * first. GetResource keeps what it makes in m_made, while fonts and colour spaces behind
 * references come from the document cache. Parent and cache are borrowed and have to stay valid
 * while lookups run.
 */
#include "pdf/content/SLResourceScope.h"

#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLForm.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLShadingPattern.h"
#include "pdf/content/SLTilingPattern.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLDict.h"

namespace {

// Indexed by the category enum of the header, so both must keep the same order: entry 3,
// "Pattern", serves kPatterns.
constexpr const char* kCategoryKeys[CSLResourceScope::kCategoryCount] = {
    "Font", "XObject", "ColorSpace", "Pattern", "Shading", "ExtGState", "Properties",
};

}  // namespace

CSLResourceScope::CSLResourceScope(CPDFParser* parser, const CDPKObjectHandle& resources, CSLResourceScope* parent,
                                   CSLDocResourceCache* cache, bool imagesOff)
    : m_parser(parser), m_parent(parent), m_cache(cache), m_imagesOff(imagesOff)
{
    COLDict* dict = SLAsDict(resources);
    m_resources = dict ? resources : CDPKObjectHandle::Null();
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        CDPKObjectHandle entry = dict ? dict->Get(kCategoryKeys[i]) : CDPKObjectHandle::Null();
        // An entry that is not a dictionary becomes the null handle, so a malformed category reads
        // as an absent one and the search goes on in the parent.
        m_categories[i] = SLAsDict(entry) ? entry : CDPKObjectHandle::Null();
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
        if (COLDict* dict = SLAsDict(scope->m_categories[category])) {
            // GetDirect leaves a reference unresolved, where the Get used by LookupValue follows
            // it; the document cache is asked with the reference itself.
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
        if (COLDict* dict = SLAsDict(scope->m_categories[category])) {
            CDPKObjectHandle entry = dict->Get(name);
            if (entry.HasValue())
                return entry;
        }
    }
    return CDPKObjectHandle::Null();
}

CSLFont* CSLResourceScope::GetFont(const char* name, int32_t loadFlags) const
{
    if (!m_cache || !name)
        return nullptr;
    // The innermost scope that names the font decides, whether its entry is
    // a reference or a direct dictionary.
    for (const CSLResourceScope* scope = this; scope; scope = scope->m_parent) {
        COLDict* dict = SLAsDict(scope->m_categories[kFonts]);
        if (!dict)
            continue;
        CDPKObjectHandle entry = dict->GetDirect(name);
        // An entry of another kind, say a number, does not end the search: the parent scopes are
        // tried next.
        if (entry.IsReference() || SLAsDict(entry))
            return m_cache->GetFont(entry, name, loadFlags);
    }
    return nullptr;
}

CSLColorSpace* CSLResourceScope::GetColorSpace(const char* name) const
{
    CDPKObjectHandle reference = LookupReference(kColorSpaces, name);
    if (reference.IsReference())
        return m_cache ? m_cache->GetColorSpaceByReference(reference) : nullptr;
    CDPKObjectHandle value = LookupValue(kColorSpaces, name);
    if (value.HasValue()) {
        CSLColorSpace* space = CSLColorSpace::Create(value);
        // A space made here is not in the cache, so the reference the caller receives has to be
        // added by hand.
        if (space)
            space->AddRef();
        return space;
    }
    // Reached only when no scope defines the name, so a resource entry called DeviceRGB wins over
    // the device space.
    return m_cache ? m_cache->GetColorSpaceByName(name) : nullptr;
}

CSLResourceScope::~CSLResourceScope()
{
    // Drops the one reference the scope holds on each object; a reference a caller got from
    // GetResource stays counted.
    for (auto& made : m_made)
        for (auto& entry : made)
            entry.second->Release();
    for (auto& entry : m_inlineImages)
        entry.first->Release();
}

bool CSLResourceScope::ImageOrder::operator()(CSLImage* a, CSLImage* b) const
{
    // Ordering by ImagesLess instead of by address lets find meet an equal image held under
    // another pointer. What it compares must not change while an image is a key.
    return CSLImage::ImagesLess(a, b);
}

CSLImage* CSLResourceScope::ShareInlineImage(CSLImage* image)
{
    auto found = m_inlineImages.find(image);
    if (found != m_inlineImages.end())
        return found->first;
    // No reference is added: the caller's passes to the scope, and the destructor releases it. An
    // image found above is likewise returned without a new reference.
    m_inlineImages.emplace(image, 0);
    return nullptr;
}

ISLGraphics* CSLResourceScope::GetResource(int32_t category, const char* name, int32_t mode)
{
    if (!name || (category != kXObjects && category != kPatterns && category != kShadings))
        return nullptr;
    // The key is the name alone, so a later call with another mode gets the same object. Failures
    // are not kept, and a failing name is loaded again at each call.
    auto found = m_made[category].find(name);
    if (found != m_made[category].end()) {
        found->second->Retain();
        return found->second;
    }
    ISLGraphics* made = category == kXObjects ? LoadXObject(name, mode)
                        : category == kPatterns ? LoadPattern(name)
                                                : LoadShading(name);
    if (!made)
        return nullptr;
    // Two references are taken, one for m_made and one for the caller, so that either can let go
    // first.
    made->Retain();
    m_made[category].emplace(name, made);
    made->Retain();
    return made;
}

ISLGraphics* CSLResourceScope::LoadXObject(const char* name, int32_t)
{
    const CDPKObjectHandle value = LookupValue(kXObjects, name);
    const COLDict* dict = SLAsStream(value) ? SLDictOf(value) : nullptr;
    if (!dict)
        return nullptr;
    const CDPKObjectHandle reference = LookupReference(kXObjects, name);
    const CDPKObjectHandle subtype = dict->Get("Subtype");
    if (SLNameIs(subtype, "Image")) {
        if (m_imagesOff)
            return nullptr;
        auto* image = new CSLImage();
        image->SetOwner(this);
        image->SetStream(value, reference);
        // Images are decoded in full when named, while this scope lives.
        if (!image->Load(CSLImage::kLoadFull)) {
            SLReleaseGraphics(image);
            return nullptr;
        }
        return image;
    }
    if (SLNameIs(subtype, "Form")) {
        auto* form = new CSLForm();
        form->SetOwner(this);
        form->SetStream(value, reference);
        if (!form->ReadDictionary()) {
            SLReleaseGraphics(form);
            return nullptr;
        }
        return form;
    }
    return nullptr;
}

ISLGraphics* CSLResourceScope::LoadPattern(const char* name)
{
    const CDPKObjectHandle value = LookupValue(kPatterns, name);
    // A plain dictionary can only be a shading pattern, since a tiling pattern is a content stream
    // and is handled further down.
    if (COLDict* dict = SLAsDict(value)) {
        const CDPKObjectHandle type = dict->Get("PatternType");
        if (!SLIsNumber(type) || type.GetNumber() != 2)
            return nullptr;
        CSLShadingPattern* shading = CSLShadingPattern::Create(dict->Get("Shading"));
        if (!shading)
            return nullptr;
        shading->SetOwner(this);
        const COLArray* matrix = SLAsArray(dict->Get("Matrix"));
        if (matrix && matrix->GetCount() == 6) {
            double v[6];
            SLReadNumbers(matrix, 6, v);
            shading->SetPatternMatrix({v[0], v[1], v[2], v[3], v[4], v[5]});
        }
        return shading;
    }
    const COLDict* dict = SLAsStream(value) ? SLDictOf(value) : nullptr;
    if (!dict)
        return nullptr;
    auto* pattern = new CSLTilingPattern();
    pattern->SetOwner(this);
    pattern->SetStream(value, LookupReference(kPatterns, name));
    if (!pattern->Load()) {
        SLReleaseGraphics(pattern);
        return nullptr;
    }
    return pattern;
}

ISLGraphics* CSLResourceScope::LoadShading(const char* name)
{
    // Neither owner nor pattern matrix is set: a shading painted by name is placed by the state's
    // current matrix in Draw.
    return CSLShadingPattern::Create(LookupValue(kShadings, name));
}
