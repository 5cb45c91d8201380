/*
 * Reads the Unicode block list and the English and German trigram models from the resource folder
 * into one LanguageData object shared by the whole process. LoadLanguageData fills that object,
 * skipping parts it already holds, and GetLanguageData gives read-only access to it. A block line
 * becomes a name plus a range of table slots; a model file becomes a list of trigrams with packed
 * keys and a hash index over them. ReleaseLanguageData empties the lists, after which the next
 * load reads the files again.
 */
#include "reflow/LanguageData.h"

#include "reflow/ResourceText.h"
#include "reflow/TextServices.h"
#include "reflow/VeskResourceFolder.h"

#include <algorithm>
#include <memory>

namespace {

constexpr wchar_t kBlockFile[] = L"Resource/GuessLanguage/Blocks.txt";
constexpr wchar_t kEnglishModel[] = L"Resource/GuessLanguage/en.txt";
constexpr wchar_t kGermanModel[] = L"Resource/GuessLanguage/de.txt";
// The candidate lists, as the library writes them.
constexpr char kLatinCandidates[] = "en de";
constexpr char kExtendedLatinCandidates[] = "de";

// Comment lines of the block file and the models.
constexpr wchar_t kCommentStarts[] = L";#";
// A block line holds at least "XXXX..YYYY; " and one character of its name.
constexpr size_t kMinBlockLine = 13;
// Four digits, two dots, four digits, a semicolon and a space come first: 4 + 2 + 4 + 2 = 12.
constexpr size_t kBlockNameColumn = 12;
// A model line holds three characters, a separator and a digit.
constexpr size_t kMinModelLine = 5;
// Characters 0 to 2 are the trigram, 3 is the separator, and the number runs from 4 to the end of
// the line.
constexpr size_t kModelValueColumn = 4;

LanguageData& Data() {
    static LanguageData data;
    return data;
}

std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    // Repeated spaces give no empty words. For "en de" start goes 0, 3, 6, and 6 is past the size
    // of 5, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// A character that is no hexadecimal digit counts as 0; the caller gets no sign of it.
int32_t HexValue(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    return 0;
}

bool LoadResource(const std::wstring& folder, const wchar_t* name,
                  bool (*load)(const std::wstring& path)) {
    std::wstring path;
    return ComposeResourcePath(folder, name, &path) && load(path);
}

}  // namespace

const LanguageData& GetLanguageData() { return Data(); }

// Reads exactly four characters without looking for an end, so the caller must make sure they
// exist; "0250" gives 592.
int32_t ParseHex4(const wchar_t* digits) {
    int32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value * 16 + HexValue(digits[i]);
    return value;
}

bool LoadUnicodeBlocks(const std::wstring& path) {
    std::wstring text;
    if (!ReadResourceText(path, &text)) return false;
    LanguageData& data = Data();
    // Done only after the file was read, so a failed read keeps the old table. Slots that no line
    // covers stay 0, which is also the index of the first name.
    data.blockTable.fill(0);
    for (std::wstring_view line : SplitResourceLines(text, kCommentStarts)) {
        if (line.size() < kMinBlockLine) continue;
        int32_t first = ParseHex4(line.data());
        int32_t last = ParseHex4(line.data() + 6);
        data.blockNames.emplace_back(line.substr(kBlockNameColumn));
        const int32_t index = static_cast<int32_t>(data.blockNames.size() - 1);
        // One slot stands for 16 code points. The range 0080..00FF fills slots 128 / 16 = 8 up to,
        // but not including, 256 / 16 = 16. The cap on the end keeps the writes inside the table.
        size_t start = static_cast<size_t>(first) / 16;
        size_t end = std::min(static_cast<size_t>(last + 1) / 16, kLanguageBlockTableSize);
        for (size_t k = start; k < end; ++k) data.blockTable[k] = index;
    }
    return true;
}

// Builds an open-addressing hash table with linear probing. A slot holds a key's index plus one,
// so that 0 can mean free.
void TrigramModel::IndexKeys() {
    keySlots.clear();
    if (keys.empty()) return;
    // The size stays a power of two, because size - 1 serves as the bit mask, and is at least
    // twice the number of keys, so probing always reaches a free slot. 300 keys get 1024 slots, as
    // 512 is below 600.
    size_t size = 16;
    while (size < keys.size() * 2) size *= 2;
    keySlots.assign(size, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        size_t slot = KeySlot(keys[i]) & (size - 1);
        while (keySlots[slot] != 0 && keys[keySlots[slot] - 1] != keys[i]) slot = (slot + 1) & (size - 1);
        // A key given twice is found at its first place, as the ordered
        // search finds it.
        if (keySlots[slot] == 0) keySlots[slot] = static_cast<uint32_t>(i + 1);
    }
}

bool LoadTrigramModel(const std::wstring& path) {
    std::wstring text;
    if (!ReadResourceText(path, &text)) return false;
    // Filled locally and moved into the shared list at the end, so readers of that list find no
    // half-read model.
    TrigramModel model;
    for (std::wstring_view line : SplitResourceLines(text, kCommentStarts)) {
        if (line.size() < kMinModelLine) continue;
        TrigramEntry entry;
        std::copy(line.begin(), line.begin() + 3, entry.chars.begin());
        // The digits are not checked; unsigned arithmetic keeps a damaged
        // line from overflowing.
        uint32_t value = 0;
        for (wchar_t ch : line.substr(kModelValueColumn)) {
            value = value * 10 + (static_cast<uint32_t>(ch) - L'0');
        }
        entry.value = static_cast<int32_t>(value);
        model.trigrams.push_back(entry);
    }
    // Keys are all or nothing: keys[i] belongs to trigrams[i], and one trigram that cannot be
    // packed empties the keys. The trigrams stay, and IndexKeys then leaves the index empty.
    for (const TrigramEntry& entry : model.trigrams) {
        uint64_t key = 0;
        if (!PackTrigramKey(entry.chars[0], entry.chars[1], entry.chars[2], &key)) {
            model.keys.clear();
            break;
        }
        model.keys.push_back(key);
    }
    model.IndexKeys();
    // The file name gives the language code: "Resource/GuessLanguage/en.txt" becomes "en.txt" and
    // then "en". Without a slash, rfind gives npos, npos + 1 wraps to 0 and the whole path is
    // taken.
    std::wstring stem = path.substr(path.rfind(L'/') + 1);
    stem = stem.substr(0, stem.rfind(L'.'));
    std::unique_ptr<char[]> code(VeskWideToMultiByte(stem.c_str(), kVeskCodePageLocale));
    if (code) {
        model.code = code.get();
        Data().trigramModels.push_back(std::move(model));
    }
    return true;
}

int32_t LoadLanguageData() {
    const std::wstring folder = VeskGetResourceFolder();
    if (folder.empty()) return 0;
    LanguageData& data = Data();
    if (data.latinCandidates.empty()) data.latinCandidates = SplitAtSpaces(kLatinCandidates);
    if (data.extendedLatinCandidates.empty()) {
        data.extendedLatinCandidates = SplitAtSpaces(kExtendedLatinCandidates);
    }
    // Names already present skip the block file, so a call after a failed model read goes straight
    // on to the models.
    if (data.blockNames.empty() && !LoadResource(folder, kBlockFile, LoadUnicodeBlocks)) return 0;
    if (!data.trigramModels.empty()) return 1;
    if (!LoadResource(folder, kEnglishModel, LoadTrigramModel)) return 0;
    return LoadResource(folder, kGermanModel, LoadTrigramModel) ? 1 : 0;
}

void ReleaseLanguageData() {
    LanguageData& data = Data();
    data.blockNames.clear();
    // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
    data.blockNames.shrink_to_fit();
    data.latinCandidates.clear();
    data.latinCandidates.shrink_to_fit();
    data.extendedLatinCandidates.clear();
    data.extendedLatinCandidates.shrink_to_fit();
    data.trigramModels.clear();
    data.trigramModels.shrink_to_fit();
}
