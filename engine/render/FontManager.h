// CFontManager, the only implementation of IFontManager: font files by
// normalised name, the alias and style tables, the charset name lists and
// the default font of each charset, guarded by one read-write lock.
//
// A normalised name has A to Z lowered and every space removed; everything
// else stays ("Times-Roman" keeps its hyphen). All tables are keyed by
// normalised names in code-point order.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/EosSync.h"
#include "render/IFontManager.h"

class CFontManager : public IFontManager {
public:
    // A new manager, owned by the calling kit, which deletes it when it stops.
    static CFontManager* Create();

    CFontManager();
    ~CFontManager() override;

    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    int ResolveFontName(const wchar_t* name, CUnicodeString& out) override;
    int ResolveFontNameWithStyle(const wchar_t* name, int32_t& style, CUnicodeString& out) override;
    int FindFontInName(const CUnicodeString& name, CUnicodeString& out) override;
    uint32_t GetFontCharset(const wchar_t* name) override;
    void AddResourceFonts(const wchar_t* folder, int withStandard) override;
    int GetFontPath(const wchar_t* name, CUnicodeString& path, const wchar_t** resolvedName) override;
    int GetFontPathWithStyle(const wchar_t* name, int32_t& style, CUnicodeString& path,
                             const wchar_t** resolvedName) override;
    int GetFontAliases(const wchar_t* name, std::vector<CUnicodeString>& out) override;
    int RegisterFont(const wchar_t* name, const wchar_t* path) override;
    int RegisterFontInfo(const FontRegistration& registration) override;
    int SetDefaultFont(const wchar_t* name, uint32_t charset) override;
    const wchar_t* GetDefaultFontName(uint32_t charset) override;
    const wchar_t* GetDefaultFontPath(uint32_t charset) override;

    // One (font name, file name) pair of the built-in tables.
    struct BuiltInFont {
        const wchar_t* name;
        const wchar_t* file;
    };
    // The fonts the resource bundle holds under "Resource/Font/": six
    // typefaces of the resource table and the fourteen standard faces (25
    // names).
    static const std::vector<BuiltInFont>& ResourceFonts();
    static const std::vector<BuiltInFont>& StandardFonts();

private:
    struct StyleKey {
        std::wstring name;
        int32_t style;
        bool operator<(const StyleKey& other) const {
            return name != other.name ? name < other.name : style < other.style;
        }
    };
    struct DefaultFont {
        uint32_t charset;
        std::wstring name;
        std::wstring file;
    };

    // Resolving without and with the lock: true when the normalised name is
    // an alias key or occurs in an alias list; resolved receives the key, or
    // the name as given.
    bool ResolveLocked(const wchar_t* name, std::wstring& resolved) const;
    bool Resolve(const wchar_t* name, std::wstring& resolved) const;
    // The style step; false when it found nothing for a non-zero style.
    bool ApplyStyleLocked(std::wstring& name, int32_t& style) const;
    bool ApplyStyle(std::wstring& name, int32_t& style) const;
    // The alias key that the pointer handed out for a resolved name points
    // into, or null.
    const wchar_t* AliasKeyPointer(const std::wstring& key) const;
    DefaultFont* FindDefault(uint32_t charset);
    void RegisterBuiltIn(const std::vector<BuiltInFont>& table, const std::wstring& folder);

    EosRWLockHandle m_lock = nullptr;
    std::map<std::wstring, std::wstring> m_files;
    std::map<std::wstring, std::vector<std::wstring>> m_aliases;
    std::map<StyleKey, std::wstring> m_styles;
    // Names of the GB, Big5 and ANSI fonts; no operation fills them.
    std::vector<std::wstring> m_gbNames;
    std::vector<std::wstring> m_big5Names;
    std::vector<std::wstring> m_ansiNames;
    std::vector<DefaultFont> m_defaults;
};
