// CSLResourceScope, the name lookup of one Resources dictionary of a content
// stream, chained to the scope of the stream that contains it, so a name a
// form does not define is found in its page's resources.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <map>
#include <string>

class CPDFParser;
class CSLColorSpace;
class CSLFont;
class CSLDocResourceCache;
class CSLImage;
class ISLGraphics;

class CSLResourceScope {
public:
    // Categories.
    enum : int32_t {
        kFonts = 0,
        kXObjects = 1,
        kColorSpaces = 2,
        kPatterns = 3,
        kShadings = 4,
        kGraphicsStates = 5,
        // Marked-content properties (no graphics objects are made of them).
        kProperties = 6,
        kCategoryCount = 7,
    };

    // resources may be the none or null handle; parent and cache are
    // borrowed. With imagesOff, image XObjects are not made (text passes).
    CSLResourceScope(CPDFParser* parser, const CDPKObjectHandle& resources, CSLResourceScope* parent,
                     CSLDocResourceCache* cache, bool imagesOff);
    ~CSLResourceScope();
    CSLResourceScope(const CSLResourceScope&) = delete;
    CSLResourceScope& operator=(const CSLResourceScope&) = delete;

    // The category's dictionary, or the null handle.
    CDPKObjectHandle GetCategory(int32_t category) const;
    // The first entry for name, in this scope and then its parents, that is
    // an indirect reference (direct entries are passed over); null if none.
    CDPKObjectHandle LookupReference(int32_t category, const char* name) const;
    // The first entry for name, resolved, that is present and not null.
    CDPKObjectHandle LookupValue(int32_t category, const char* name) const;
    // A colour space for a resource name or a device name; the caller
    // receives one reference, or null. Spaces behind references and device
    // names come from the document cache, direct descriptions are made anew.
    CSLColorSpace* GetColorSpace(const char* name) const;
    // The font of a Font resource name, from the document cache (made there
    // on first use with the load flags); the caller receives one reference,
    // or null for a missing name or an entry that is no font dictionary.
    CSLFont* GetFont(const char* name, int32_t loadFlags) const;
    // The graphics object of an XObject, Pattern or Shading name, made once
    // per name and kept by the scope; the caller receives one reference, or
    // null for a missing name, an object of the wrong kind or one that does
    // not load.
    ISLGraphics* GetResource(int32_t category, const char* name, int32_t mode);
    // An image equal to image already kept by the scope (the caller uses it
    // in place of its own), or null after the scope has taken image over
    // with one reference.
    CSLImage* ShareInlineImage(CSLImage* image);

    CSLResourceScope* GetParent() const { return m_parent; }
    CSLDocResourceCache* GetCache() const { return m_cache; }
    CPDFParser* GetParser() const { return m_parser; }
    bool ImagesOff() const { return m_imagesOff; }
    // The Resources dictionary, or the null handle.
    const CDPKObjectHandle& GetResources() const { return m_resources; }

private:
    CDPKObjectHandle m_categories[kCategoryCount];
    CPDFParser* m_parser;
    CDPKObjectHandle m_resources;
    CSLResourceScope* m_parent;
    CSLDocResourceCache* m_cache;
    bool m_imagesOff;
    std::map<std::string, ISLGraphics*> m_made[kCategoryCount];
    struct ImageOrder {
        bool operator()(CSLImage* a, CSLImage* b) const;
    };
    std::map<CSLImage*, int, ImageOrder> m_inlineImages;

    ISLGraphics* LoadXObject(const char* name, int32_t mode);
    ISLGraphics* LoadPattern(const char* name);
    ISLGraphics* LoadShading(const char* name);
};
