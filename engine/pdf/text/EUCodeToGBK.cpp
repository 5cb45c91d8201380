#include "pdf/text/EUCodeToGBK.h"

#include <mutex>
#include <strings.h>
#include <utility>

namespace {

std::mutex g_euCodeLock;
CEUCodeToGBK* g_table = nullptr;
std::vector<std::string> g_names = {"DI-ZO", "ZO-DE", "ZI-ZU", "DA-DI", "EU-QV", "VA-ZO"};

}  // namespace

std::vector<std::string> CEUCodeToGBK::GetEUFontNames()
{
    std::lock_guard<std::mutex> guard(g_euCodeLock);
    return g_names;
}

void CEUCodeToGBK::SetEUFontNames(std::vector<std::string> names)
{
    std::lock_guard<std::mutex> guard(g_euCodeLock);
    g_names = std::move(names);
}

bool CEUCodeToGBK::IsEUFontName(const char* name)
{
    if (!name)
        return false;
    std::lock_guard<std::mutex> guard(g_euCodeLock);
    for (const std::string& known : g_names)
        if (strcasecmp(known.c_str(), name) == 0)
            return true;
    return false;
}

uint8_t CEUCodeToGBK::FullWidthToASCII(uint32_t code)
{
    switch (code) {
    case 0xA1A1: return 0x20;
    case 0xA1AB: return 0x7E;
    case 0xA1E7: return 0x24;
    case 0xAAB1: return 0x2E;
    case 0xAAB2: return 0x2D;
    default: break;
    }
    if (code >= 0xA3A1 && code <= 0xA3FD && code != 0xA3A4)
        return static_cast<uint8_t>((code & 0xFF) - 0x80);
    return 0;
}

CEUCodeToGBK* GetEUCodeToGBK()
{
    std::lock_guard<std::mutex> guard(g_euCodeLock);
    if (!g_table)
        g_table = new CEUCodeToGBK;
    return g_table;
}

void ReleaseEUCodeToGBK()
{
    std::lock_guard<std::mutex> guard(g_euCodeLock);
    delete g_table;
    g_table = nullptr;
}
