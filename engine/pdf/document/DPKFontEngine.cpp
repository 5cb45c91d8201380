#include "pdf/document/DPKFontEngine.h"

int32_t CDPKFontEngine::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    if (!name || !*name)
        return 0;
    m_defaults[charset] = name;
    return 1;
}

std::wstring CDPKFontEngine::GetDefaultFont(uint32_t charset) const
{
    const auto found = m_defaults.find(charset);
    return found == m_defaults.end() ? std::wstring() : found->second;
}
