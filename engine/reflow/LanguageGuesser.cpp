#include "reflow/LanguageGuesser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr char kChinese[] = "zh";
// Texts shorter than this are not looked at.
constexpr size_t kMinGuessLength = 20;
// A block takes part from this share of the text, in percent; Basic Latin
// from the lower one.
constexpr int64_t kDominantShare = 40;
constexpr int64_t kBasicLatinShare = 15;
constexpr wchar_t kBasicLatin[] = L"Basic Latin";
constexpr wchar_t kExtendedLatin[] = L"Extended Latin";
// Blocks of the scripts that are guessed as Chinese outright.
constexpr const wchar_t* kChineseBlocks[] = {L"CJK Unified Ideographs", L"Bopomofo",
                                             L"Bopomofo Extended", L"KangXi Radicals"};
// Profile entries kept before single occurrences are left out, and compared.
constexpr size_t kProfileEntries = 20;
constexpr int64_t kMissingTrigramCost = 300;

using Trigram = std::array<wchar_t, 3>;

// Trigrams in ascending code point order.
struct CodePointLess {
    bool operator()(const Trigram& a, const Trigram& b) const {
        for (size_t i = 0; i < 3; ++i) {
            uint32_t x = static_cast<uint32_t>(a[i]);
            uint32_t y = static_cast<uint32_t>(b[i]);
            if (x != y) return x < y;
        }
        return false;
    }
};

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
               return fold(x) == fold(y);
           });
}

// Whether a block with `count` of a text's `total` characters makes up its
// share.
bool TakesPart(int64_t count, int64_t total, const std::wstring& name) {
    const int64_t share = count * 100 / total;
    return share >= kDominantShare || (share >= kBasicLatinShare && name == kBasicLatin);
}

// The blocks of a text that make up its share, in block order, from the
// characters counted in each block and the text's length.
std::vector<const std::wstring*> DominantOf(const std::vector<int64_t>& counts, int64_t total) {
    const LanguageData& data = GetLanguageData();
    std::vector<const std::wstring*> names;
    if (total == 0) return names;
    for (size_t block = 0; block < counts.size() && block < data.blockNames.size(); ++block) {
        if (counts[block] == 0) continue;
        const std::wstring& name = data.blockNames[block];
        if (TakesPart(counts[block], total, name)) names.push_back(&name);
    }
    return names;
}

// The code of a text of at least the shortest guessed length whose dominant
// blocks are given; `latin` makes the trigram choice among the candidates of
// a Latin-script text.
template <class LatinChoice>
const char* GuessByBlocks(const std::vector<const std::wstring*>& dominant, LatinChoice latin) {
    const LanguageData& data = GetLanguageData();
    std::wstring blocks;
    for (const std::wstring* name : dominant) blocks += *name;
    for (const wchar_t* name : kChineseBlocks) {
        if (blocks.find(name) != std::wstring::npos) return kChinese;
    }
    // A text that another script dominates (Cyrillic, Greek, Hebrew, kana
    // and so on) is not Latin, whatever share of Basic Latin its spaces and
    // punctuation make up.
    for (const std::wstring* name : dominant) {
        if (*name != kBasicLatin && *name != kExtendedLatin) return kChinese;
    }
    if (blocks.find(kExtendedLatin) != std::wstring::npos) return latin(data.extendedLatinCandidates);
    if (blocks.find(kBasicLatin) != std::wstring::npos) return latin(data.latinCandidates);
    return kChinese;
}

bool PackTrigram(wchar_t a, wchar_t b, wchar_t c, uint64_t* key) { return PackTrigramKey(a, b, c, key); }

Trigram UnpackTrigram(uint64_t key) {
    return Trigram{static_cast<wchar_t>(key >> 42), static_cast<wchar_t>((key >> 21) & 0x1FFFFF),
                   static_cast<wchar_t>(key & 0x1FFFFF)};
}

bool IsDoubleSpace(const Trigram& t) { return (t[0] == L' ' && t[1] == L' ') || (t[1] == L' ' && t[2] == L' '); }

// The first entries of CLanguageGuesser::BuildProfile's profile, as many as
// a distance reads (up to the twentieth without two spaces in a row), from
// a text's distinct trigrams counted: `repeated(add)` calls add(count, key)
// for each trigram found more than once, `all(add)` add(key, count) for
// every one, in no order. The second is seldom needed: only a text short
// enough to have fewer than twenty repeated trigrams reads its single ones.
template <class Repeated, class All>
void ProfileHeadOf(Repeated repeated, All all, std::vector<TrigramEntry>* head) {
    // Trigrams found more than once, by count and then code point order
    // (the profile's order), come first.
    thread_local std::vector<std::pair<int32_t, uint64_t>> often;
    often.clear();
    repeated([&](int32_t n, uint64_t key) { often.emplace_back(n, key); });
    const auto profileOrder = [](const std::pair<int32_t, uint64_t>& a, const std::pair<int32_t, uint64_t>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    size_t compared = 0;
    const auto take = [&](uint64_t key, int32_t n) {
        const Trigram trigram = UnpackTrigram(key);
        head->push_back(TrigramEntry{trigram, n});
        if (!IsDoubleSpace(trigram)) ++compared;
        return compared < kProfileEntries;
    };
    // A paragraph's few repeated trigrams are sorted whole; of many, the
    // first that the head may take.
    size_t sorted = often.size();
    if (sorted <= 2 * kProfileEntries) {
        std::sort(often.begin(), often.end(), profileOrder);
    } else {
        sorted = kProfileEntries + 4;
        std::partial_sort(often.begin(), often.begin() + static_cast<std::ptrdiff_t>(sorted), often.end(),
                          profileOrder);
    }
    for (size_t i = 0; i < often.size(); ++i) {
        if (i == sorted) {
            // More trigrams of two spaces than the first sort took.
            std::sort(often.begin() + static_cast<std::ptrdiff_t>(i), often.end(), profileOrder);
            sorted = often.size();
        }
        if (!take(often[i].second, often[i].first)) return;
    }
    // Then those found once among the first entries in code point order,
    // which the profile keeps whatever their count.
    thread_local std::vector<std::pair<uint64_t, int32_t>> first;
    first.clear();
    all([&](uint64_t key, int32_t n) { first.emplace_back(key, n); });
    const size_t kept = std::min(first.size(), kProfileEntries);
    const auto keptEnd = first.begin() + static_cast<std::ptrdiff_t>(kept);
    if (kept < first.size()) std::nth_element(first.begin(), keptEnd, first.end());
    std::sort(first.begin(), keptEnd);
    for (size_t i = 0; i < kept; ++i)
        if (first[i].second == 1 && !take(first[i].first, 1)) return;
}

// Empties the cells of a table a count took, listed by their indices, when
// the count is done whichever way it ends.
template <class Cell, class Index>
struct CellsEmptiedAfter {
    Cell* cells;
    const Index* list;
    const size_t& size;
    ~CellsEmptiedAfter() {
        for (size_t i = 0; i < size; ++i) cells[list[i]] = Cell{};
    }
};

// The head of a text's profile counted in a hash table; false when a
// character does not pack into a key.
bool ProfileHeadHashed(std::wstring_view text, std::vector<TrigramEntry>* head) {
    for (wchar_t ch : text)
        if (static_cast<uint32_t>(ch) >= (1u << 21)) return false;
    const size_t count = text.size() - 2;
    size_t capacity = 64;
    while (capacity < count * 2) capacity *= 2;
    // Keys are at most 63 bits: the empty slot is all ones. The table and
    // the list of the slots taken are the thread's; the table is left empty
    // after each use.
    constexpr uint64_t kEmpty = ~uint64_t(0);
    struct Slot {
        uint64_t key = kEmpty;
        int32_t count = 0;
    };
    thread_local std::vector<Slot> table;
    thread_local std::vector<size_t> used;
    // Only the first `capacity` slots take this text's trigrams: a table
    // grown for a long text would spread a short one's over the caches.
    if (table.size() < capacity) table.resize(capacity);
    if (used.size() < count) used.resize(count);
    Slot* const slotAt = table.data();
    size_t* const usedAt = used.data();
    size_t taken = 0;
    const CellsEmptiedAfter<Slot, size_t> empty{slotAt, usedAt, taken};
    // Each trigram's key from the previous one's: its last two characters
    // and the next. A slot is taken without a branch on whether the key is
    // new there (half of a paragraph's trigrams are, in no order a branch
    // predictor follows): the key is written either way and the slot listed
    // at the end of the list, which only moves past it for a new key.
    const size_t mask = capacity - 1;
    constexpr uint64_t kKeyBits = (uint64_t(1) << 63) - 1;
    uint64_t key = (uint64_t(static_cast<uint32_t>(text[0])) << 21) | static_cast<uint32_t>(text[1]);
    for (size_t i = 0; i < count; ++i) {
        key = ((key << 21) | static_cast<uint32_t>(text[i + 2])) & kKeyBits;
        size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        uint64_t held = slotAt[slot].key;
        while (held != kEmpty && held != key) {
            slot = (slot + 1) & mask;
            held = slotAt[slot].key;
        }
        slotAt[slot].key = key;
        ++slotAt[slot].count;
        usedAt[taken] = slot;
        taken += held == kEmpty ? 1 : 0;
    }
    const auto repeated = [&](auto add) {
        for (size_t i = 0; i < taken; ++i)
            if (slotAt[usedAt[i]].count > 1) add(slotAt[usedAt[i]].count, slotAt[usedAt[i]].key);
    };
    const auto all = [&](auto add) {
        for (size_t i = 0; i < taken; ++i) add(slotAt[usedAt[i]].key, slotAt[usedAt[i]].count);
    };
    ProfileHeadOf(repeated, all, head);
    return true;
}

// Texts use few distinct characters. Numbered, three of them make an index
// of 21 bits into a table of counts that needs no hashing, where the
// trigrams that start with one pair of characters lie side by side. The
// numbers are the thread's and kept from text to text, so the counts of a
// language's common trigrams stay in the same few cache lines; they are
// given afresh when a text brings a character past the last number. The
// counts are 16 bits wide: the text is shorter than 65,535 characters.
constexpr size_t kSymbolBits = 7;
constexpr size_t kSymbols = size_t(1) << kSymbolBits;
constexpr size_t kLongestSymbolText = 65534;

struct SymbolTables {
    // A character's number plus one, 0 for none.
    std::unique_ptr<uint8_t[]> symbolOf{new uint8_t[0x10000]()};
    uint32_t codeOf[kSymbols] = {};
    size_t known = 0;
    // Allocated zeroed, so that only the pages the counts reach are ever
    // touched; left zero after each use.
    uint16_t* counts = static_cast<uint16_t*>(std::calloc(size_t(1) << (3 * kSymbolBits), sizeof(uint16_t)));
    // Every trigram's slot in text order, then the distinct ones with
    // their counts followed by the repeated ones.
    std::vector<uint32_t> used;
    std::vector<std::pair<uint32_t, uint32_t>> distinct;
    ~SymbolTables() { std::free(counts); }
    SymbolTables() = default;
    SymbolTables(const SymbolTables&) = delete;
    SymbolTables& operator=(const SymbolTables&) = delete;
    void Forget() {
        for (size_t i = 0; i < known; ++i) symbolOf[codeOf[i]] = 0;
        known = 0;
    }
};

// Where an index's count lies, and the index of a slot (the one mapping
// is its own inverse). Laid out by index, the trigrams of one first
// character would fill the same few sets of the cache, 32 kilobytes apart:
// the first character's number moves its slot between sets, within its
// page.
constexpr uint32_t CountSlot(uint32_t index) { return index ^ ((index >> (2 * kSymbolBits)) << 5); }

// Why a text's characters could not all be numbered.
enum class Numbering { kDone, kOutsideThePlane, kNumbersSpent };

// Numbers the text's characters and counts its trigrams, listing each
// trigram's slot in `used`. Every pointer the loop reads is a local: its
// stores of a byte could alias any field of the tables.
Numbering CountBySymbols(SymbolTables& tables, const wchar_t* text, size_t size) {
    uint8_t* const symbolOf = tables.symbolOf.get();
    uint32_t* const codeOf = tables.codeOf;
    uint16_t* const counts = tables.counts;
    uint32_t* const usedAt = tables.used.data();
    constexpr uint32_t kIndexBits = (uint32_t(1) << (3 * kSymbolBits)) - 1;
    size_t known = tables.known;
    uint32_t index = 0;
    Numbering result = Numbering::kDone;
    size_t i = 0;
    for (; i < size; ++i) {
        const uint32_t code = static_cast<uint32_t>(text[i]);
        if (code >= 0x10000) {
            result = Numbering::kOutsideThePlane;
            break;
        }
        uint32_t symbol = symbolOf[code];
        if (symbol == 0) {
            if (known == kSymbols) {
                result = Numbering::kNumbersSpent;
                break;
            }
            codeOf[known] = code;
            symbol = static_cast<uint32_t>(++known);
            symbolOf[code] = static_cast<uint8_t>(symbol);
        }
        // Each index from the previous one's. Every trigram's index is
        // listed: listing only the new ones would make each step wait for
        // the count read before it.
        index = ((index << kSymbolBits) | (symbol - 1)) & kIndexBits;
        if (i >= 2) {
            const uint32_t slot = CountSlot(index);
            ++counts[slot];
            usedAt[i - 2] = slot;
        }
    }
    tables.known = known;
    if (result != Numbering::kDone) {
        for (size_t k = 0; k + 2 < i; ++k) counts[usedAt[k]] = 0;
    }
    return result;
}

// The head of a text's profile counted by its characters' numbers; false
// when the text is too long, has a character outside the Basic
// Multilingual Plane or more distinct ones than there are numbers.
bool ProfileHeadBySymbols(std::wstring_view text, std::vector<TrigramEntry>* head) {
    if (text.size() > kLongestSymbolText) return false;
    thread_local SymbolTables tables;
    if (!tables.counts) return false;
    const size_t count = text.size() - 2;
    if (tables.used.size() < count) tables.used.resize(count);
    Numbering numbering = CountBySymbols(tables, text.data(), text.size());
    if (numbering == Numbering::kNumbersSpent) {
        // Numbered afresh for this text.
        tables.Forget();
        numbering = CountBySymbols(tables, text.data(), text.size());
    }
    if (numbering != Numbering::kDone) return false;
    // The distinct trigrams with their counts, each taken where it first
    // occurs and its count emptied there.
    if (tables.distinct.size() < 2 * count) tables.distinct.resize(2 * count);
    uint16_t* const counts = tables.counts;
    const uint32_t* const usedAt = tables.used.data();
    std::pair<uint32_t, uint32_t>* const distinct = tables.distinct.data();
    std::pair<uint32_t, uint32_t>* const repeatedAt = distinct + count;
    size_t taken = 0;
    size_t repeatedCount = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t at = usedAt[i];
        if (const uint32_t n = counts[at]) {
            distinct[taken++] = {at, n};
            if (n > 1) repeatedAt[repeatedCount++] = {at, n};
            counts[at] = 0;
        }
    }
    const uint32_t* const codeOf = tables.codeOf;
    const auto keyOf = [codeOf](uint32_t slot) {
        constexpr uint32_t kSymbolMask = kSymbols - 1;
        const uint32_t at = CountSlot(slot);
        return (uint64_t(codeOf[at >> (2 * kSymbolBits)]) << 42) |
               (uint64_t(codeOf[(at >> kSymbolBits) & kSymbolMask]) << 21) | codeOf[at & kSymbolMask];
    };
    const auto repeated = [&](auto add) {
        for (size_t i = 0; i < repeatedCount; ++i) add(int32_t(repeatedAt[i].second), keyOf(repeatedAt[i].first));
    };
    const auto all = [&](auto add) {
        for (size_t i = 0; i < taken; ++i) add(keyOf(distinct[i].first), int32_t(distinct[i].second));
    };
    ProfileHeadOf(repeated, all, head);
    return true;
}

// The head of the profile, as ProfileHeadOf gives it, of a text; false when
// a character does not pack into a key (the caller builds the whole profile
// then).
bool ProfileHead(std::wstring_view text, std::vector<TrigramEntry>* head) {
    head->clear();
    if (text.size() < 3) return true;
    return ProfileHeadBySymbols(text, head) || ProfileHeadHashed(text, head);
}

}  // namespace

const char* CLanguageGuesser::Guess(const wchar_t* text) const {
    return Guess(text ? std::wstring_view(text) : std::wstring_view());
}

const char* CLanguageGuesser::Guess(std::wstring_view given) const {
    const LanguageData& data = GetLanguageData();
    if (data.blockNames.empty() || data.trigramModels.empty()) return kChinese;
    // The text ends at a null character, as a zero-terminated one does.
    given = given.substr(0, given.find(L'\0'));
    // The lower case text in the thread's buffer, folded as it is copied.
    thread_local std::wstring lower;
    lower.resize(given.size());
    std::transform(given.begin(), given.end(), lower.begin(), [](wchar_t ch) { return FoldCase(ch); });
    if (lower.size() < kMinGuessLength) return kChinese;
    return GuessByBlocks(DominantBlocks(lower), [&](const std::vector<std::string>& candidates) {
        thread_local std::vector<TrigramEntry> head;
        if (ProfileHead(lower, &head)) return BestOfProfile(head, candidates);
        return BestOf(lower, candidates);
    });
}

std::wstring CLanguageGuesser::FindBlocks(std::wstring_view text) const {
    std::wstring names;
    for (const std::wstring* name : DominantBlocks(text)) names += *name;
    return names;
}

std::vector<const std::wstring*> CLanguageGuesser::DominantBlocks(std::wstring_view text) const {
    const LanguageData& data = GetLanguageData();
    // The counts are the thread's, only the blocks the text touches looked
    // at and emptied again.
    thread_local std::vector<int64_t> counts;
    thread_local std::vector<size_t> touched;
    if (counts.size() < data.blockNames.size()) counts.resize(data.blockNames.size(), 0);
    touched.clear();
    // When the first 128 code points make one block, as Basic Latin does,
    // they are counted in a register and added once.
    const auto asciiBlock = data.blockTable[0];
    bool asciiOneBlock = true;
    for (uint32_t row = 1; row < 128 / 16; ++row) asciiOneBlock = asciiOneBlock && data.blockTable[row] == asciiBlock;
    int64_t ascii = 0;
    for (wchar_t ch : text) {
        uint32_t code = static_cast<uint32_t>(ch);
        if (code < 128 && asciiOneBlock) {
            ++ascii;
            continue;
        }
        if (code >= 0x10000) continue;
        size_t block = static_cast<size_t>(data.blockTable[code / 16]);
        if (block < data.blockNames.size() && counts[block]++ == 0) touched.push_back(block);
    }
    if (ascii > 0) {
        const size_t block = static_cast<size_t>(asciiBlock);
        if (block < data.blockNames.size()) {
            if (counts[block] == 0) touched.push_back(block);
            counts[block] += ascii;
        }
    }
    std::sort(touched.begin(), touched.end());
    std::vector<const std::wstring*> names;
    for (size_t block : touched) {
        if (TakesPart(counts[block], static_cast<int64_t>(text.size()), data.blockNames[block]))
            names.push_back(&data.blockNames[block]);
        counts[block] = 0;
    }
    return names;
}

const char* CLanguageGuesser::BestOf(std::wstring_view text,
                                     const std::vector<std::string>& candidates) const {
    return BestOfProfile(BuildProfile(text), candidates);
}

const char* CLanguageGuesser::BestOfProfile(const std::vector<TrigramEntry>& profile,
                                            const std::vector<std::string>& candidates) const {
    const LanguageData& data = GetLanguageData();
    const char* best = kChinese;
    int32_t bestDistance = 0;
    bool found = false;
    for (const std::string& candidate : candidates) {
        auto model = std::find_if(data.trigramModels.begin(), data.trigramModels.end(),
                                  [&](const TrigramModel& m) {
                                      return EqualsIgnoringAsciiCase(m.code, candidate);
                                  });
        if (model == data.trigramModels.end()) continue;
        int32_t distance = Distance(profile, *model);
        if (!found || distance < bestDistance) {
            best = candidate.c_str();
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

std::vector<TrigramEntry> CLanguageGuesser::BuildProfileHead(std::wstring_view text) const {
    std::vector<TrigramEntry> head;
    if (ProfileHead(text, &head)) return head;
    return BuildProfile(text);
}

std::vector<TrigramEntry> CLanguageGuesser::BuildProfile(std::wstring_view text) const {
    std::map<Trigram, int32_t, CodePointLess> counts;
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        ++counts[Trigram{text[i], text[i + 1], text[i + 2]}];
    }
    std::vector<TrigramEntry> profile;
    for (const auto& [trigram, count] : counts) {
        if (profile.size() >= kProfileEntries && count == 1) continue;
        profile.push_back(TrigramEntry{trigram, count});
    }
    // Equal counts keep their code point order.
    std::stable_sort(profile.begin(), profile.end(),
                     [](const TrigramEntry& a, const TrigramEntry& b) { return a.value > b.value; });
    return profile;
}

int32_t CLanguageGuesser::Distance(const std::vector<TrigramEntry>& profile,
                                   const TrigramModel& model) const {
    const CodePointLess less;
    // A loaded model's trigrams are also packed as keys in the same order:
    // the same search, comparing one number.
    const bool byKey = !model.keys.empty() && model.keys.size() == model.trigrams.size();
    const auto find = [&](const Trigram& t) -> const TrigramEntry* {
        uint64_t key = 0;
        if (byKey && PackTrigram(t[0], t[1], t[2], &key)) {
            if (!model.keySlots.empty()) {
                const int64_t at = model.FindKey(key);
                return at < 0 ? nullptr : &model.trigrams[static_cast<size_t>(at)];
            }
            auto found = std::lower_bound(model.keys.begin(), model.keys.end(), key);
            if (found == model.keys.end() || *found != key) return nullptr;
            return &model.trigrams[static_cast<size_t>(found - model.keys.begin())];
        }
        auto found = std::lower_bound(
            model.trigrams.begin(), model.trigrams.end(), t,
            [&](const TrigramEntry& m, const Trigram& wanted) { return less(m.chars, wanted); });
        return found != model.trigrams.end() && !less(t, found->chars) ? &*found : nullptr;
    };
    int64_t sum = 0;
    size_t compared = 0;
    for (const TrigramEntry& entry : profile) {
        if (compared == kProfileEntries) break;
        const Trigram& t = entry.chars;
        if (IsDoubleSpace(t)) continue;
        if (const TrigramEntry* found = find(t)) {
            int64_t difference = static_cast<int64_t>(entry.value) - found->value;
            sum += difference < 0 ? -difference : difference;
        } else {
            sum += kMissingTrigramCost;
        }
        ++compared;
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// ---------------------------------------------------------------------------
// A span moving forward along a text

bool CLanguageSpanGuesser::CodePointOrder::operator()(const Trigram& a, const Trigram& b) const {
    return CodePointLess()(a, b);
}

bool CLanguageSpanGuesser::ProfileOrder::operator()(const std::pair<int32_t, Trigram>& a,
                                                    const std::pair<int32_t, Trigram>& b) const {
    if (a.first != b.first) return a.first > b.first;
    return CodePointLess()(a.second, b.second);
}

void CLanguageSpanGuesser::Clear() {
    m_chars.clear();
    m_front = 0;
    m_blocks.clear();
    m_trigrams.clear();
    m_byCount.clear();
}

void CLanguageSpanGuesser::CountBlock(wchar_t ch, int64_t step) {
    const LanguageData& data = GetLanguageData();
    if (m_blocks.size() != data.blockNames.size()) m_blocks.assign(data.blockNames.size(), 0);
    const uint32_t code = static_cast<uint32_t>(ch);
    if (code >= 0x10000) return;
    const size_t block = static_cast<size_t>(data.blockTable[code / 16]);
    if (block < m_blocks.size()) m_blocks[block] += step;
}

void CLanguageSpanGuesser::CountTrigram(const Trigram& trigram, int32_t step) {
    int32_t& count = m_trigrams[trigram];
    if (count > 0) m_byCount.erase({count, trigram});
    count += step;
    if (count > 0) m_byCount.insert({count, trigram});
    else m_trigrams.erase(trigram);
}

void CLanguageSpanGuesser::Append(wchar_t ch) {
    if (m_front > 4096 && m_front * 2 > m_chars.size()) {
        m_chars.erase(0, m_front);
        m_front = 0;
    }
    const wchar_t lower = CLanguageGuesser::FoldCase(ch);
    m_chars.push_back(lower);
    CountBlock(lower, 1);
    const size_t size = m_chars.size();
    if (size - m_front >= 3) CountTrigram({m_chars[size - 3], m_chars[size - 2], lower}, 1);
}

void CLanguageSpanGuesser::DropFront() {
    if (Size() == 0) return;
    const wchar_t first = m_chars[m_front];
    CountBlock(first, -1);
    if (Size() >= 3) CountTrigram({first, m_chars[m_front + 1], m_chars[m_front + 2]}, -1);
    ++m_front;
}

std::vector<const std::wstring*> CLanguageSpanGuesser::Dominant() const {
    const LanguageData& data = GetLanguageData();
    std::vector<int64_t> counts = m_blocks;
    counts.resize(data.blockNames.size(), 0);
    return DominantOf(counts, static_cast<int64_t>(Size()));
}

bool CLanguageSpanGuesser::ScriptDecides(std::wstring_view exchanged) const {
    const LanguageData& data = GetLanguageData();
    if (data.blockNames.empty() || data.trigramModels.empty() || Size() < kMinGuessLength) return true;
    std::vector<const std::wstring*> moved;
    for (wchar_t ch : exchanged) {
        const uint32_t code = static_cast<uint32_t>(ch);
        const size_t block = code < 0x10000 ? static_cast<size_t>(data.blockTable[code / 16]) : SIZE_MAX;
        if (block < data.blockNames.size()) moved.push_back(&data.blockNames[block]);
    }
    for (const std::wstring* name : Dominant()) {
        if (*name == kBasicLatin || *name == kExtendedLatin) continue;
        if (std::find(moved.begin(), moved.end(), name) == moved.end()) return true;
    }
    return false;
}

const char* CLanguageSpanGuesser::Guess() const {
    const LanguageData& data = GetLanguageData();
    if (data.blockNames.empty() || data.trigramModels.empty()) return kChinese;
    if (Size() < kMinGuessLength) return kChinese;
    return GuessByBlocks(Dominant(), [&](const std::vector<std::string>& candidates) {
        // The profile's first entries: the trigrams found more than once, by
        // count, then those found once among the first entries in code point
        // order (which a profile keeps whatever their count), until twenty
        // without two spaces in a row are listed.
        std::vector<TrigramEntry> profile;
        size_t compared = 0;
        const auto take = [&](const Trigram& trigram, int32_t count) {
            profile.push_back(TrigramEntry{trigram, count});
            if (!((trigram[0] == L' ' && trigram[1] == L' ') || (trigram[1] == L' ' && trigram[2] == L' ')))
                ++compared;
            return compared < kProfileEntries;
        };
        bool more = true;
        for (auto it = m_byCount.begin(); more && it != m_byCount.end() && it->first > 1; ++it)
            more = take(it->second, it->first);
        size_t listed = 0;
        for (auto it = m_trigrams.begin(); more && it != m_trigrams.end() && listed < kProfileEntries;
             ++it, ++listed) {
            if (it->second == 1) more = take(it->first, 1);
        }
        return CLanguageGuesser().BestOfProfile(profile, candidates);
    });
}
