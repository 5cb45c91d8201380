// CSLDocResourceCache, what the content streams of one PDF document share:
// colour spaces by name and by reference, fonts by their dictionary with
// the font programs they embed, the list of the document's fonts in the
// order they were first met, and the graphics objects of Type 3 glyph
// procedures, each made once per document.
//
// Used only under the render lock (CSLRenderLock): its maps and the colour
// spaces' reference counts are not guarded of their own.
#pragma once

#include "pdf/content/SLGraphicsItem.h"
#include "pdf/parser/DPKObjectHandle.h"
#include "pdf/text/SLFontProgramCache.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CDPKFontEngine;
class CPDFParser;
class CSLColorSpace;
class CSLFont;

// One font of the document's font list.
struct SLFontRecord {
    std::wstring name;          // the base font, else the resource name
    int32_t kind = 0;           // the font kind (kSLFontType1 ...)
    uint8_t embedded = 0;       // 1 when the font embeds its program
    int32_t charset = 0;        // the font's Windows charset
    std::wstring encoding;      // the encoding name
    const CSLFont* font = nullptr;  // the cache's font (valid while the document is open)
};

// The graphics objects one glyph procedure of a Type 3 font made, with their
// states in glyph space, and the metrics its d0 or d1 declared.
struct SLType3Glyph {
    std::vector<SLGraphicsItem> items;  // objects retained, states owned
    double metrics[6] = {0, 0, 0, 0, 0, 0};
};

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

    // Whether content tied to an optional-content group or membership
    // dictionary (a marked-content section's properties, an XObject's OC)
    // is drawn. The document that reads its layers sets the test; without
    // one everything is drawn.
    using OptionalContentTest = std::function<bool(const CDPKObjectHandle& properties)>;
    void SetOptionalContentTest(OptionalContentTest test) { m_optionalContentTest = std::move(test); }
    bool IsOptionalContentVisible(const CDPKObjectHandle& properties) const
    {
        return !m_optionalContentTest || m_optionalContentTest(properties);
    }

    // The engine fonts register with (not owned; null: fonts only measure).
    void SetFontEngine(CDPKFontEngine* engine) { m_fontEngine = engine; }
    CDPKFontEngine* GetFontEngine() const { return m_fontEngine; }
    // The font of a resources entry (a reference or a direct dictionary)
    // named resourceName, made on first use with the load flags; the
    // caller receives one reference, or null when the entry is no font
    // dictionary. A font is made once per dictionary and load flags.
    CSLFont* GetFont(const CDPKObjectHandle& entry, const std::string& resourceName, int32_t loadFlags);
    // The key of a font dictionary: its object number when it is an
    // indirect object, else the address of the dictionary object, so that
    // two direct dictionaries never share a key.
    static uintptr_t FontKey(const CDPKObjectHandle& fontObject);

    // The fonts in the order they were first met.
    const std::vector<SLFontRecord>& GetFontRecords() const { return m_fontRecords; }
    // The records met since the last call (or since ResetReportedFonts).
    std::vector<SLFontRecord> GetNewFontRecords();
    void ResetReportedFonts() { m_reportedFonts = 0; }

    // The glyph made for the font key and code, or null.
    const SLType3Glyph* FindType3Glyph(uintptr_t fontKey, int32_t code) const;
    // Keeps a glyph's items (the cache retains the objects and takes the
    // states) and metrics under the font key and code; the first kept
    // stays.
    const SLType3Glyph* AddType3Glyph(uintptr_t fontKey, int32_t code, const std::vector<SLGraphicsItem>& items,
                                      const double metrics[6]);
    size_t GetType3GlyphCount() const { return m_type3Glyphs.size(); }

private:
    CPDFParser* m_parser;
    CDPKFontEngine* m_fontEngine = nullptr;
    OptionalContentTest m_optionalContentTest;
    CSLFontProgramCache m_programs;
    std::map<std::pair<uintptr_t, int32_t>, CSLFont*> m_fonts;
    std::set<uintptr_t> m_listedFonts;
    std::vector<SLFontRecord> m_fontRecords;
    size_t m_reportedFonts = 0;
    std::map<std::pair<uintptr_t, int32_t>, SLType3Glyph> m_type3Glyphs;
    std::map<std::string, CSLColorSpace*> m_spacesByName;
    std::map<std::pair<int32_t, int32_t>, CSLColorSpace*> m_spacesByReference;
};
