// Hyphenation of Latin-script words by Liang's pattern method: English and
// German (current and traditional orthography) with pattern files of the
// resource folder, English also with a list of exception words. Each
// paragraph layouter owns one hyphenator; hyphenators share nothing but the
// read-only resource folder, so two of them may run on two threads at once
// (one hyphenator is used by one thread at a time).
#pragma once

#include "reflow/HyphenPattern.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Words shorter than this are never hyphenated, and a word is looked at up
// to this length, by both paragraph processors.
inline constexpr int32_t kVeskShortestHyphenatedWord = 5;
inline constexpr int32_t kVeskLongestHyphenatedWord = 50;

class CHyphenator {
public:
    CHyphenator();
    ~CHyphenator();

    CHyphenator(const CHyphenator&) = delete;
    CHyphenator& operator=(const CHyphenator&) = delete;

    // Makes the patterns of a language id (kHyphenation... of BlockLayout.h:
    // 2 English, 3 German, 4 German in the traditional orthography) current,
    // reading its file on first use. 1 when patterns are now current; 0 for
    // id 0, an id without a file (the id is still recorded), no resource
    // folder, or a file that cannot be read or holds no pattern (it is read
    // again on the next call with that id).
    int32_t SetLanguage(int32_t id);

    // "en" selects English and "de" German, whatever their case; any other
    // code (the guesser's "zh" among them) or null returns 0 and changes
    // nothing.
    int32_t SetLanguageByCode(const char* code);

    // The split points of a zero-terminated word of length L: L + 1 flags,
    // flag k being 1 when a hyphen may stand before character k. Outside an
    // English exception, at least two characters stay on each side of a
    // split, and a split needs letters around it (or follows an explicit
    // hyphen with two letters or hyphens on each side). A null word counts
    // as empty.
    std::vector<uint8_t> Hyphenate(const wchar_t* word);

    // The id asked for last (0 after construction).
    int32_t GetLanguageId() const { return m_languageId; }
    // Whether a pattern list is current.
    bool HasPatterns() const { return m_currentPatterns != nullptr; }

private:
    using PatternList = std::vector<HyphenPattern>;

    // Reads the English exception list; the list stays as it was when the
    // path cannot be composed.
    void LoadExceptions(const std::wstring& folder);
    // Reads a pattern file into a sorted list; false when it gives none.
    static bool LoadPatterns(const std::wstring& path, PatternList* list);
    // The sorted list of a pattern file, read once for the process and shared
    // by every hyphenator (each text engine has its own); null when the file
    // gives none.
    static std::shared_ptr<const PatternList> SharedPatterns(const std::wstring& path);
    // -1, 0 or 1 as the word orders before, equal to or after the entry
    // with its hyphens left out.
    static int CompareWithException(std::wstring_view word, std::wstring_view entry);
    // The exception's flags for an all-ASCII word (English only).
    bool LookupException(std::wstring_view word, std::vector<uint8_t>& flags) const;
    // Hyphenate without the words kept.
    std::vector<uint8_t> HyphenateWord(std::wstring_view word);
    // Pattern levels over the prepared word (full stops around it); odd
    // levels become flags.
    void ApplyPatterns(std::wstring_view dotted, std::vector<uint8_t>& flags);

    const PatternList* m_currentPatterns = nullptr;                   // borrowed from m_patternCache
    std::map<int32_t, std::shared_ptr<const PatternList>> m_patternCache;  // never holds an empty list
    std::vector<std::wstring> m_exceptions;           // lower case, in file order
    int32_t m_languageId = 0;
    // The split points of words hyphenated before with the current patterns
    // and exceptions (a layout asks for the same words again and again),
    // emptied when it reaches kCachedWords.
    std::unordered_map<std::wstring, std::vector<uint8_t>> m_words;
    int32_t m_wordsLanguage = 0;
    const PatternList* m_wordsPatterns = nullptr;
    // Scratch storage of Hyphenate, kept between calls.
    std::vector<uint8_t> m_letterFlags;
    std::vector<uint8_t> m_wordLevels;
    std::wstring m_dotted;
};
