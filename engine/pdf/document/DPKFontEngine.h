// CDPKFontEngine, the font engine of one PDF document: bound to the kit's
// shared font manager, it keeps the document's default font for each
// Windows character set. The fonts of the content layer register with it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class IFontManager;

class CDPKFontEngine {
public:
    // The manager is the kit's (not owned); it may be null outside a
    // started kit, and the engine then keeps its defaults alone.
    explicit CDPKFontEngine(IFontManager* manager) : m_manager(manager) {}
    virtual ~CDPKFontEngine() = default;
    CDPKFontEngine(const CDPKFontEngine&) = delete;
    CDPKFontEngine& operator=(const CDPKFontEngine&) = delete;

    IFontManager* GetFontManager() const { return m_manager; }
    // Sets the default font of a character set (0, 128, 130, 134, 136); an
    // empty or null name is refused with 0.
    int32_t SetDefaultFont(const wchar_t* name, uint32_t charset);
    // The default font of the character set, empty when none was set.
    std::wstring GetDefaultFont(uint32_t charset) const;
    // A new font serial for each font of the document.
    int32_t NextFontSerial() { return ++m_fontSerial; }

private:
    IFontManager* m_manager;
    std::map<uint32_t, std::wstring> m_defaults;
    int32_t m_fontSerial = 0;
};
