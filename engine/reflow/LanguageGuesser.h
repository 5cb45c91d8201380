// Guessing the language of a paragraph as "zh", "en" or "de", for line
// breaking and hyphenation. The script of the text is found from the
// Unicode blocks its characters fall in; a Latin-script text is then told
// English or German by its most frequent trigrams. Every text that is short
// or not in Latin script is "zh". The guesser has no state of its own: it
// reads the process-wide language data (LanguageData.h).
#pragma once

#include "reflow/LanguageData.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CLanguageGuesser {
public:
    CLanguageGuesser() = default;
    ~CLanguageGuesser() = default;

    // The code of a zero-terminated text: "zh" when the language data is
    // not loaded, for a text under 20 characters, for Chinese, Bopomofo and
    // Kangxi radicals and for every text that is not mostly Latin; else "en"
    // or "de" (English on a tie). A text that a block of another script
    // dominates is "zh" too, however much of it is spaces and punctuation.
    // The code stays valid until the language
    // data is released. A null text counts as empty.
    const char* Guess(const wchar_t* text) const;
    // The same of a text that ends at its view's end or its first null
    // character, whichever comes first.
    const char* Guess(std::wstring_view text) const;

    // The lower case the guess and the trigram models use: A to Z and the
    // Latin-1 capitals (U+00C0 to U+00DE but U+00D7) fold; every other code
    // point stays as it is. It depends on no locale.
    static wchar_t FoldCase(wchar_t ch) {
        const bool capital = (ch >= L'A' && ch <= L'Z') || (ch >= 0x00C0 && ch <= 0x00DE && ch != 0x00D7);
        return capital ? ch + 0x20 : ch;
    }

    // The names of the blocks that make up 40 % or more of the text's
    // characters (Basic Latin from 15 %), in block order, without separator.
    // Characters outside the Basic Multilingual Plane belong to no block but
    // count in the total.
    std::wstring FindBlocks(std::wstring_view text) const;

    // The candidate whose model lies nearest to the text's profile (the
    // earlier one on a tie), or "zh" when no candidate has a model.
    const char* BestOf(std::wstring_view text, const std::vector<std::string>& candidates) const;
    // The same over a profile already built (or its first entries, up to
    // the twentieth without two spaces in a row).
    const char* BestOfProfile(const std::vector<TrigramEntry>& profile,
                              const std::vector<std::string>& candidates) const;

    // The counts of the text's trigrams, largest first: every trigram while
    // fewer than 20 are listed (in code point order), after that only those
    // that occur more than once.
    std::vector<TrigramEntry> BuildProfile(std::wstring_view text) const;
    // The entries of that profile that a distance reads, as the guess
    // counts them (the whole profile when a character does not pack into a
    // trigram key).
    std::vector<TrigramEntry> BuildProfileHead(std::wstring_view text) const;

    // How far a profile lies from a model: over the profile's first 20
    // trigrams without two spaces in a row, the difference of count and
    // model value, or 300 for a trigram the model lacks.
    int32_t Distance(const std::vector<TrigramEntry>& profile, const TrigramModel& model) const;

private:
    // The blocks that FindBlocks names, in block order.
    std::vector<const std::wstring*> DominantBlocks(std::wstring_view text) const;
};

// The guess of a span of text that moves forward along it: characters join
// at its end and leave at its front, and Guess answers what
// CLanguageGuesser::Guess gives for the span's characters, at a cost of the
// characters that moved (the block counts and trigram counts of the span are
// kept, the trigrams also ordered by their count). A page of a long
// paragraph guesses the language of everything from its start on, so the
// pages of that paragraph, in order, cost their own text, not what follows
// it.
class CLanguageSpanGuesser {
public:
    // An empty span.
    void Clear();
    // The span grows by a character at its end.
    void Append(wchar_t ch);
    // The span loses its first character; nothing for an empty span.
    void DropFront();
    size_t Size() const { return m_chars.size() - m_front; }
    // CLanguageGuesser().Guess over the span's characters.
    const char* Guess() const;
    // Whether the guess is "zh" by the span's script alone, whatever
    // characters of the blocks of `exchanged` stand in the span for one
    // another: the span is too short to guess, or a block that is neither
    // Latin nor one of those blocks makes up its share (a script of its
    // own, which the exchange leaves as it is).
    bool ScriptDecides(std::wstring_view exchanged) const;

private:
    using Trigram = std::array<wchar_t, 3>;
    struct CodePointOrder {
        bool operator()(const Trigram& a, const Trigram& b) const;
    };
    // Larger counts first, equal counts in code point order: the order of
    // a profile.
    struct ProfileOrder {
        bool operator()(const std::pair<int32_t, Trigram>& a, const std::pair<int32_t, Trigram>& b) const;
    };
    void CountBlock(wchar_t ch, int64_t step);
    void CountTrigram(const Trigram& trigram, int32_t step);
    std::vector<const std::wstring*> Dominant() const;

    // The span's characters in lower case, from m_front on.
    std::wstring m_chars;
    size_t m_front = 0;
    std::vector<int64_t> m_blocks;
    std::map<Trigram, int32_t, CodePointOrder> m_trigrams;
    std::set<std::pair<int32_t, Trigram>, ProfileOrder> m_byCount;
};
