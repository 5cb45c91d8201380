// Reads arbitrary bytes as one resource file of the layout library's
// hyphenation and language guessing (the first byte picks which: patterns,
// English exceptions, block list or a trigram model; the others hold small
// sound files), then hyphenates and guesses the same bytes taken as 32-bit
// text, as a book's words and paragraphs reach them.
#include "foundation/EosFile.h"
#include "reflow/BlockLayout.h"
#include "reflow/Hyphenator.h"
#include "reflow/LanguageData.h"
#include "reflow/LanguageGuesser.h"
#include "reflow/VeskResourceFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

struct ResourceFile {
    const wchar_t* name;
    const char* text;  // what it holds when the input is not written to it
};

const ResourceFile kFiles[] = {
    {L"Resource/Hyphen/en.pattern", "\xEF\xBB\xBF.hy3ph\nhe2n\n1na\nn2at\n1tio\n"},
    {L"Resource/Hyphen/en.pattern.exception", "\xEF\xBB\xBF" "ab-acus\nhy-phen-ation\nta-ble\n"},
    {L"Resource/Hyphen/de.pattern", "\xEF\xBB\xBF.ab1c\n\xC3\xA4" "3b\n"},
    {L"Resource/GuessLanguage/Blocks.txt",
     "\xEF\xBB\xBF" "0000..007F; Basic Latin\n0080..024F; Extended Latin\n"
     "0400..04FF; Cyrillic\n4E00..9FFF; CJK Unified Ideographs\n"},
    {L"Resource/GuessLanguage/en.txt", "\xEF\xBB\xBF th 5\nthe 4\nhe  4\n"},
    {L"Resource/GuessLanguage/de.txt", "\xEF\xBB\xBF" "der 4\nie  3\n"},
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

std::wstring g_folder;

void RemoveFolder() {
    if (!g_folder.empty()) EosRemoveDirTree(g_folder.c_str());
}

void WriteFile(const wchar_t* name, const char* bytes, size_t size) {
    std::wstring path = g_folder + L"/" + name;
    std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
}

// A private folder for the files, removed at exit; its paths are ASCII.
bool MakeFolder() {
    wchar_t temp[4096];
    wchar_t made[4096];
    if (EosGetTempDirectory(4096, temp) <= 0 ||
        EosCreatePrivateTempDirectory(4096, made, temp, L"vesk-fuzz") <= 0) {
        return false;
    }
    g_folder = made;
    std::string narrow(g_folder.begin(), g_folder.end());
    ::mkdir((narrow + "/Resource").c_str(), 0700);
    ::mkdir((narrow + "/Resource/Hyphen").c_str(), 0700);
    ::mkdir((narrow + "/Resource/GuessLanguage").c_str(), 0700);
    std::atexit(RemoveFolder);
    for (const ResourceFile& file : kFiles) WriteFile(file.name, file.text, std::strlen(file.text));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = MakeFolder();
    if (!ready || size == 0) return 0;
    const ResourceFile& file = kFiles[data[0] % kFileCount];
    WriteFile(file.name, reinterpret_cast<const char*>(data + 1), size - 1);
    VeskSetResourceFolder(g_folder + L"/");

    std::wstring text;
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t code;
        std::memcpy(&code, data + i, 4);
        if (code != 0) text.push_back(static_cast<wchar_t>(code));
    }
    CHyphenator hyphenator;
    for (int32_t language : {kHyphenationEnglish, kHyphenationGerman}) {
        hyphenator.SetLanguage(language);
        hyphenator.Hyphenate(text.c_str());
        hyphenator.Hyphenate(L"hyphenation");
    }
    ReleaseLanguageData();
    LoadLanguageData();
    CLanguageGuesser guesser;
    guesser.Guess(text.c_str());
    guesser.Guess(L"the quick brown fox jumps over the lazy dog");
    ReleaseLanguageData();
    VeskSetResourceFolder(L"");
    WriteFile(file.name, file.text, std::strlen(file.text));
    return 0;
}
