// CSLDocResourceCache, what the content streams of one PDF document share:
// colour spaces by name and by reference, made once per document. Fonts and
// Type 3 glyph contents join it with the font objects.
//
// Used only under the render lock (CSLRenderLock): its maps and the colour
// spaces' reference counts are not guarded of their own.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CPDFParser;
class CSLColorSpace;

class CSLDocResourceCache {
public:
    explicit CSLDocResourceCache(CPDFParser* parser) : m_parser(parser) {}
    ~CSLDocResourceCache() { ReleaseAll(); }
    CSLDocResourceCache(const CSLDocResourceCache&) = delete;
    CSLDocResourceCache& operator=(const CSLDocResourceCache&) = delete;

    // The space of a device name such as "DeviceRGB", made on first use; the
    // caller receives one reference, or null.
    CSLColorSpace* GetColorSpaceByName(const char* name);
    // The space an indirect reference leads to, made on first use; the
    // caller receives one reference, or null.
    CSLColorSpace* GetColorSpaceByReference(const CDPKObjectHandle& reference);
    void ReleaseAll();
    CPDFParser* GetParser() const { return m_parser; }

private:
    CPDFParser* m_parser;
    std::map<std::string, CSLColorSpace*> m_spacesByName;
    std::map<std::pair<int32_t, int32_t>, CSLColorSpace*> m_spacesByReference;
};
