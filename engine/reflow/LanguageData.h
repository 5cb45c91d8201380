// The data of the block layout library's language guessing: a table of the
// Unicode blocks of the Basic Multilingual Plane, which tells which scripts
// make up a text, and one trigram model per Latin-script language, which
// tells English from German. It is process-wide: the library's start loads
// it from the resource folder and its final stop frees it. It is written
// only by LoadLanguageData and ReleaseLanguageData (which the library's
// start and stop serialise) and read without locks by the guessers while
// the library is started.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Three characters and a number: in a model the value stored in its file,
// in a text profile the trigram's count in the text.
struct TrigramEntry {
    std::array<wchar_t, 3> chars = {0, 0, 0};
    int32_t value = 0;
};

// A language's model: its code (the model file's stem, "en") and its
// trigrams in file order, which is ascending code point order.
// A trigram as one key whose order is the code point order: 21 bits a
// character. False when a character does not fit.
inline bool PackTrigramKey(wchar_t a, wchar_t b, wchar_t c, uint64_t* key) {
    const uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b), z = static_cast<uint32_t>(c);
    if ((x | y | z) >= (1u << 21)) return false;
    *key = (uint64_t(x) << 42) | (uint64_t(y) << 21) | z;
    return true;
}

struct TrigramModel {
    std::string code;
    std::vector<TrigramEntry> trigrams;
    // The trigrams as 21 bits a character, first to last, which keeps their
    // order; empty when a character does not fit.
    std::vector<uint64_t> keys;
    // The keys found again by hashing: a table of a power of two slots, at
    // least twice as many as keys, each the index of its key plus one (0
    // for none). Empty when the keys are.
    std::vector<uint32_t> keySlots;

    // Fills keySlots from the keys.
    void IndexKeys();
    // The index of a key among the keys by keySlots, or -1.
    int64_t FindKey(uint64_t key) const {
        const size_t mask = keySlots.size() - 1;
        for (size_t slot = KeySlot(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t held = keySlots[slot];
            if (held == 0) return -1;
            if (keys[held - 1] == key) return held - 1;
        }
    }
    static size_t KeySlot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40); }
};

// Entries of the block table: one per 16 code points of the BMP.
constexpr size_t kLanguageBlockTableSize = 4096;

struct LanguageData {
    // Block names in file order; a block's index is its position.
    std::vector<std::wstring> blockNames;
    // The block index of each 16 code points; 0 (the first block) where the
    // block file says nothing.
    std::array<int32_t, kLanguageBlockTableSize> blockTable{};
    // "en", "de": the candidates of a text in Basic Latin.
    std::vector<std::string> latinCandidates;
    // "de": the candidates of a text in accented Latin letters.
    std::vector<std::string> extendedLatinCandidates;
    std::vector<TrigramModel> trigramModels;
};

// The loaded data, for the guessers.
const LanguageData& GetLanguageData();

// Loads what is missing: the candidate lists, the block file
// "Resource/GuessLanguage/Blocks.txt" when no block is loaded, and the models
// "Resource/GuessLanguage/en.txt" and "de.txt" when no model is. 1 when the
// block file and at least one model are there, 0 when there is no resource
// folder or a file cannot be read; what was read stays for the next call.
int32_t LoadLanguageData();

// Frees the block names, candidates and models (the block table is cleared
// by the next load of the block file).
void ReleaseLanguageData();

// Reads a block file: lines "XXXX..YYYY; Name" in fixed columns (first code
// point in characters 0 to 3, last in 6 to 9, the name from character 12;
// shorter lines are skipped). False when the file cannot be read.
bool LoadUnicodeBlocks(const std::wstring& path);

// Reads a model: lines of three characters, a separator and a decimal
// number (lines under five characters are skipped), stored under the file's
// stem. False when the file cannot be read.
bool LoadTrigramModel(const std::wstring& path);

// Four characters as a hexadecimal number; a character that is no
// hexadecimal digit counts as 0.
int32_t ParseHex4(const wchar_t* digits);
