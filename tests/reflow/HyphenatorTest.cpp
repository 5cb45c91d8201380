/*
 * Checks where words may be split, first with tiny pattern files whose effect can be worked out by
 * hand, then with the real files of the bundle. Marked turns the flags of Hyphenate into a word
 * with visible hyphens, and most tests compare such strings. The resource folder is shared by all
 * hyphenators of the process, so the fixtures set it before a test and clear it afterwards. The
 * files and the folder have to be in place before SetLanguage, which reads them. In a pattern the
 * digit between two letters is a level: an odd one allows a split there, an even one forbids it.
 */
#include "reflow/BlockLayout.h"
#include "reflow/Hyphenator.h"
#include "reflow/VeskResourceFolder.h"

#include "ReflowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

using reflowtest::ScratchResourceFolder;
// Resource paths go through the locale's character set; under the C locale
// that is UTF-8.
using reflowtest::kUnderCLocale;

// The word with a hyphen at every position the hyphenator allows.
std::wstring Marked(CHyphenator& hyphenator, const std::wstring& word) {
    // There is one flag more than there are characters: flag k stands for a split before character
    // k, and the last one for a split after the whole word.
    std::vector<uint8_t> flags = hyphenator.Hyphenate(word.c_str());
    EXPECT_EQ(flags.size(), word.size() + 1);
    std::wstring out;
    for (size_t k = 0; k < word.size(); ++k) {
        // The size is tested again because the EXPECT above reports a wrong size but does not stop
        // the function.
        if (k < flags.size() && flags[k]) out += L'-';
        out += word[k];
    }
    // No expected word ends in a hyphen added here, so a flag wrongly set at the end makes the
    // comparison fail.
    if (flags.size() > word.size() && flags[word.size()]) out += L'-';
    return out;
}

// Small pattern files whose effect can be told apart: the English patterns
// split "hyphenation" only before its t, the German ones split words that
// begin with "ab" before the c, the traditional ones before the d.
class HyphenatorFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUnderCLocale);
        ASSERT_TRUE(m_files.Valid());
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/en.pattern", L"; English\na1t\n"));
        // The entries also differ in form on purpose of coverage: CR LF line ends, a capital in
        // the middle one, and words at both ends of the sorted list.
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/en.pattern.exception",
                                  L"; sorted by the words without hyphens\r\n"
                                  L"ab-acus\r\nHy-phen-ation\r\nta-ble\r\n"));
        // The line has no line end, so the last pattern must be read without one; the traditional
        // file below begins with empty lines, which must be passed over.
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de.pattern", L".ab1c"));
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de-traditional.pattern", L"\n\n.abc1d\n"));
        VeskSetResourceFolder(m_files.Folder());
    }
    // The setting outlives the fixture object, so without this the next test would start with this
    // test's folder.
    void TearDown() override { VeskSetResourceFolder(L""); }

    // The test framework makes a new fixture object for each test, so a test may overwrite the
    // files without touching the next one.
    ScratchResourceFolder m_files;
};

TEST_F(HyphenatorFiles, EnglishExceptionsWinForWordsOfAsciiLettersOnly) {
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationEnglish), 1);
    std::vector<uint8_t> flags = hyphenator.Hyphenate(L"hyphenation");
    // Eleven letters need twelve flags. The pattern a1t alone would set flag 7, before the t; the
    // exception sets 2 and 6 and leaves 7 at 0, so it replaces the patterns' answer and is not
    // merged with it.
    std::vector<uint8_t> expected(12, 0);
    expected[2] = expected[6] = 1;
    EXPECT_EQ(flags, expected) << "before its first p and before its a, not where a1t splits";
    EXPECT_EQ(Marked(hyphenator, L"HYPHENATION"), L"HY-PHEN-ATION") << "looked up in lower case";
    EXPECT_EQ(Marked(hyphenator, L"table"), L"ta-ble") << "the last entry of the list";
    EXPECT_EQ(Marked(hyphenator, L"abacus"), L"ab-acus") << "the first entry of the list";
    EXPECT_EQ(Marked(hyphenator, L"hyphenation1"), L"hyphena-tion1")
        << "with a digit it is not looked up: the patterns decide";
    EXPECT_EQ(Marked(hyphenator, L"hyphenations"), L"hyphena-tions") << "not in the list";
}

TEST_F(HyphenatorFiles, ExceptionsServeEnglishOnly) {
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationEnglish), 1);
    // The change of language must drop both the exception list and a1t: the German pattern matches
    // nothing in the word, so it stays whole.
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1);
    EXPECT_EQ(Marked(hyphenator, L"hyphenation"), L"hyphenation");
}

// A hyphenator keeps the words it hyphenated: asked again after a change of
// language, it answers as the new language's patterns and exceptions do.
TEST_F(HyphenatorFiles, WordsAskedAgainFollowTheCurrentLanguage) {
    CHyphenator hyphenator;
    // The order matters: the same word comes back under another language and then under the first
    // one again. An answer kept by word alone would give the English splits in the second step and
    // the wrong German ones in the last.
    const struct {
        int32_t language;
        const wchar_t* word;
        const wchar_t* marked;
    } steps[] = {
        {kHyphenationEnglish, L"hyphenation", L"hy-phen-ation"},
        {kHyphenationGerman, L"hyphenation", L"hyphenation"},
        {kHyphenationEnglish, L"hyphenation", L"hy-phen-ation"},
        {kHyphenationGerman, L"abcde", L"ab-cde"},
        {kHyphenationGermanTraditional, L"abcde", L"abc-de"},
        {kHyphenationGerman, L"abcde", L"ab-cde"},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(hyphenator.SetLanguage(step.language), 1);
        EXPECT_EQ(Marked(hyphenator, step.word), step.marked) << step.language;
        // The second request for the word has to agree with the first, whether it is worked out
        // anew or taken from the kept words.
        EXPECT_EQ(Marked(hyphenator, step.word), step.marked) << step.language << ", asked again";
    }
}

TEST_F(HyphenatorFiles, PatternsAndPostRules) {
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1);
    // The only pattern loaded is .ab1c, so splits elsewhere come from the rule for explicit
    // hyphens. In "well-known" the hyphen is character 4 and the flag set is 5, behind it, which
    // Marked shows as a second hyphen.
    struct Case {
        const wchar_t* word;
        const wchar_t* marked;  // a split after an explicit hyphen shows as "--"
        const char* why;
    } cases[] = {
        {L"abcde", L"ab-cde", ".ab1c splits a word that begins with ab"},
        {L"Abcde", L"Ab-cde", "letters are matched in lower case"},
        {L"xabcde", L"xabcde", "the full stop anchors the pattern at the word's start"},
        {L"abc", L"abc", "fewer than four characters never split"},
        {L"", L"", "an empty word has one flag, 0"},
        {L"abc1", L"abc1", "two characters must stay after a split"},
        {L"abc de", L"abc de", "a split needs two letters after it"},
        {L"well-known", L"well--known", "after an explicit hyphen, with letters around it"},
        {L"a-bc", L"a-bc", "the hyphen is the second character: nothing"},
        {L"ab-c-de", L"ab--c--de", "hyphens count as letters around an explicit hyphen"},
        {L"ab1-cd", L"ab1-cd", "a digit before the hyphen forbids the split"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Marked(hyphenator, c.word), c.marked) << c.why;
    }
}

// The bundle's files are written in the patterns' order, but any order is
// read: the list is sorted by letters, and of two patterns of the same
// letters the earlier in the file is the one applied (c1d, not c2d).
TEST_F(HyphenatorFiles, PatternsOutOfOrderAreSortedKeepingTheFilesOrderOfEqualLetters) {
    // The file is replaced before SetLanguage reads it. Sorted by letters the list runs .abc, cd,
    // cd, xy. With c1d applied "abcde" also splits before its d; the even level of c2d would
    // forbid that and give "ab-cde".
    ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de.pattern", L"x1y\nc1d\nc2d\n.ab1c\n"));
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1);
    EXPECT_EQ(Marked(hyphenator, L"abcde"), L"ab-c-de");
    EXPECT_EQ(Marked(hyphenator, L"wxyz"), L"wx-yz") << "the last pattern of the file";
}

TEST_F(HyphenatorFiles, LanguageSelection) {
    CHyphenator hyphenator;
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationNone);
    EXPECT_FALSE(hyphenator.HasPatterns());

    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1);
    // An unknown code and a null one are both refused with 0 and leave the current language and
    // its patterns in use.
    EXPECT_EQ(hyphenator.SetLanguageByCode("zh"), 0);
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationGerman) << "zh changes nothing";
    EXPECT_EQ(Marked(hyphenator, L"abcde"), L"ab-cde") << "German stays current";
    EXPECT_EQ(hyphenator.SetLanguageByCode(nullptr), 0);

    EXPECT_EQ(hyphenator.SetLanguageByCode("EN"), 1);
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationEnglish);
    EXPECT_EQ(hyphenator.SetLanguageByCode("De"), 1);
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationGerman);

    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGermanTraditional), 1);
    EXPECT_EQ(Marked(hyphenator, L"abcde"), L"abc-de") << "the traditional file";

    // A result of 0 does not mean that nothing changed: here the id moves on and the German
    // patterns are no longer used, while kHyphenationNone below also returns 0 but keeps the id.
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationAutomatic), 0) << "1 has no file";
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationAutomatic);
    EXPECT_FALSE(hyphenator.HasPatterns());
    EXPECT_EQ(Marked(hyphenator, L"abcde"), L"abcde");
    std::vector<uint8_t> known = hyphenator.Hyphenate(L"well-known");
    EXPECT_EQ(known[5], 1) << "without patterns the explicit hyphen still splits";

    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationNone), 0);
    EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationAutomatic) << "0 changes nothing";
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1) << "back to the cached list";
}

// A failed read still makes the language current, only without patterns. The failure is not
// remembered, so the same hyphenator succeeds once the file is good.
TEST_F(HyphenatorFiles, UnreadableFilesFailAndAreTriedAgain) {
    struct Case {
        std::wstring text;
        std::string lead;
        const char* why;
    } cases[] = {
        {L"; only\n;comments\n", "\xEF\xBB\xBF", "comment lines only"},
        {L"", "\xEF\xBB\xBF", "the three lead bytes only"},
        {L"", "ab", "two bytes"},
        {L"\n\r\n\r", "\xEF\xBB\xBF", "line ends only"},
    };
    for (const Case& c : cases) {
        // The third argument holds the raw bytes put before the text, so the cases can set the
        // start of the file exactly, down to a file of two bytes.
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de.pattern", c.text, c.lead));
        CHyphenator hyphenator;
        EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 0) << c.why;
        EXPECT_EQ(hyphenator.GetLanguageId(), kHyphenationGerman) << c.why;
        EXPECT_FALSE(hyphenator.HasPatterns()) << c.why;
        ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de.pattern", L".ab1c\n"));
        EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1) << c.why << ": read again";
        EXPECT_EQ(Marked(hyphenator, L"abcde"), L"ab-cde") << c.why;
    }
}

TEST_F(HyphenatorFiles, LeadBytesAreSkippedWhateverTheyHold) {
    // If the lead were read as text, the first line would be x3y.ab1c, which does not match
    // "abcde", and the split would be missing.
    ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de.pattern", L".ab1c\n", "x3y"));
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1);
    EXPECT_EQ(Marked(hyphenator, L"abcde"), L"ab-cde");
    // Without a byte-order mark the first three bytes of the first pattern
    // are lost: "3a" is all that is left of ".ab3a".
    ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/de-traditional.pattern", L"b1c\n", ".ab"));
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationGermanTraditional), 1);
    // What is left is b1c, with no full stop to anchor it, so it also splits behind a leading x.
    // The whole line .abb1c would match nothing in this word.
    EXPECT_EQ(Marked(hyphenator, L"xabcde"), L"xab-cde");
}

TEST_F(HyphenatorFiles, MissingFilesAndFolders) {
    CHyphenator hyphenator;
    // An id without a file still becomes the current one; the checks below use this 5 to show that
    // a missing folder is noticed before the id is changed.
    EXPECT_EQ(hyphenator.SetLanguage(5), 0) << "an id without a file";
    EXPECT_EQ(hyphenator.GetLanguageId(), 5);

    VeskSetResourceFolder(L"");
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 0) << "no resource folder";
    EXPECT_EQ(hyphenator.GetLanguageId(), 5) << "nothing changes without a folder";

    VeskSetResourceFolder(m_files.Folder() + L"elsewhere/");
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationEnglish), 0) << "no pattern file";
    EXPECT_EQ(Marked(hyphenator, L"hyphenation"), L"hyphenation");

    // A folder longer than the path buffer is refused, not cut.
    VeskSetResourceFolder(m_files.Folder() + std::wstring(1100, L'x') + L"/");
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 0);
    std::wstring nearLimit = m_files.Folder();
    // Slashes fill up the folder because repeated slashes in a path count as one, so it still
    // names the same place. The file part has 26 characters, so the folder grows to 997 and the
    // whole path to 1023. The scratch folder's own name must be shorter than that, or the unsigned
    // subtraction wraps around.
    nearLimit += std::wstring(1023 - nearLimit.size() - wcslen(L"Resource/Hyphen/de.pattern"), L'/');
    VeskSetResourceFolder(nearLimit);
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1)
        << "a path of 1023 characters fits the buffer with its terminating zero";
}

TEST_F(HyphenatorFiles, EnglishWithAnEmptyExceptionFileUsesPatterns) {
    // With an empty lead as well the file has no bytes at all. That must not make English fail:
    // the exceptions are optional and a1t decides.
    ASSERT_TRUE(m_files.Write(L"Resource/Hyphen/en.pattern.exception", L"", ""));
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguage(kHyphenationEnglish), 1);
    EXPECT_EQ(Marked(hyphenator, L"hyphenation"), L"hyphena-tion");
}

TEST_F(HyphenatorFiles, ResourceFolderWithNonAsciiName) {
    ScratchResourceFolder outer;
    ASSERT_TRUE(outer.Write(L"Bücher/Resource/Hyphen/de.pattern", L".ab1c\n"));
    // The fixture's own folder also holds a German file, so the folder has to be switched for the
    // result to depend on the name with the umlaut.
    VeskSetResourceFolder(outer.Folder() + L"Bücher/");
    CHyphenator hyphenator;
    EXPECT_EQ(hyphenator.SetLanguage(kHyphenationGerman), 1)
        << "the path is UTF-8 under the C locale";
}

// The order is by code point, and a prefix comes before the longer word. The value -1 sorts below
// "a", which holds only if characters are compared as signed numbers; ä is 228 and so comes after
// z, 122, whatever the locale says.
TEST(HyphenPatternOrder, SignedCodePointsAndPrefixesFirst) {
    struct Case {
        std::wstring a;
        std::wstring b;
        int order;
    } cases[] = {
        {L"ab", L"abc", -1},
        {L"abc", L"ab", 1},
        {L"ab", L"ab", 0},
        {L"", L"a", -1},
        {L"b", L"ab", 1},
        {std::wstring(1, static_cast<wchar_t>(-1)), L"a", -1},
        {L"\x00e4", L"z", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HyphenPattern::Compare(c.a, c.b), c.order);
    }
    // Three letters have four gaps, so there is one level more than letters. Before a stands 1,
    // between a and b first 2 and then 3, between b and the full stop nothing, which gives 0, and
    // at the end 4.
    HyphenPattern parsed = HyphenPattern::Parse(L"1a23b.4");
    EXPECT_EQ(parsed.letters, L"ab.");
    EXPECT_EQ(parsed.levels, (std::vector<uint8_t>{1, 3, 0, 4})) << "a later digit in a gap wins";
}

// The files of the resource bundle that the build made from Debian's
// packages.
class HyphenatorBundle : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUnderCLocale);
        VeskSetResourceFolder(reflowtest::BundleFolder());
    }
    void TearDown() override { VeskSetResourceFolder(L""); }
};

// The two spellings differ where s meets t: the older rules keep "st" together, so "Fenster"
// splits before the s instead of after it. They also turn a split ck into k-k, which flags for
// positions alone cannot express, so "Zucker" stays whole there.
TEST_F(HyphenatorBundle, GermanWordsSplitAsTheirPatternsGive) {
    // Checked by hand against the rules of each orthography.
    struct Case {
        const wchar_t* word;
        const wchar_t* current;
        const wchar_t* traditional;
    } cases[] = {
        {L"Silbentrennung", L"Sil-ben-tren-nung", L"Sil-ben-tren-nung"},
        {L"Fenster", L"Fens-ter", L"Fen-ster"},
        {L"Meisterschaft", L"Meis-ter-schaft", L"Mei-ster-schaft"},
        {L"Zucker", L"Zu-cker", L"Zucker"},
        {L"Donaudampfschifffahrt", L"Do-nau-dampf-schiff-fahrt", L"Do-nau-dampf-schiff-fahrt"},
        {L"Übersetzung", L"Über-set-zung", L"Über-set-zung"},
        {L"Straße", L"Stra-ße", L"Stra-ße"},
        {L"Häuser", L"Häu-ser", L"Häu-ser"},
        {L"Tabelle", L"Ta-bel-le", L"Ta-bel-le"},
        {L"Lampe", L"Lam-pe", L"Lam-pe"},
        {L"Tür", L"Tür", L"Tür"},
    };
    // Both hyphenators live side by side with different languages, so the loop also shows that one
    // does not disturb the other.
    CHyphenator current;
    CHyphenator traditional;
    ASSERT_EQ(current.SetLanguage(kHyphenationGerman), 1);
    ASSERT_EQ(traditional.SetLanguage(kHyphenationGermanTraditional), 1);
    for (const Case& c : cases) {
        EXPECT_EQ(Marked(current, c.word), c.current);
        EXPECT_EQ(Marked(traditional, c.word), c.traditional);
    }
}

TEST_F(HyphenatorBundle, EnglishPatternsAndExceptions) {
    CHyphenator hyphenator;
    ASSERT_EQ(hyphenator.SetLanguageByCode("en"), 1);
    EXPECT_EQ(Marked(hyphenator, L"hyphenation"), L"hy-phen-ation");
    EXPECT_EQ(Marked(hyphenator, L"logout"), L"log-out") << "the patterns give lo-gout";
    // An entry without hyphens is an answer too: it forbids every split, and the patterns are not
    // asked.
    EXPECT_EQ(Marked(hyphenator, L"records"), L"records") << "listed without a split";
    EXPECT_EQ(Marked(hyphenator, L"Silbentrennung"), L"Sil-ben-tren-nung");
    EXPECT_EQ(Marked(hyphenator, L"computer"), L"com-put-er");
}

// Each hyphenator keeps its own scratch storage, so two of them can work at
// once (the EPUB pages and the DRUX reflow are laid out under different
// locks).
TEST_F(HyphenatorBundle, TwoHyphenatorsOnTwoThreads) {
    // The hyphenator is created inside the thread, so the threads share no object. Both only read
    // the resource folder, which is set before they start and cleared after they have ended.
    auto work = [](int32_t language, const wchar_t* word, const wchar_t* expected, bool* ok) {
        CHyphenator hyphenator;
        *ok = hyphenator.SetLanguage(language) == 1;
        // The loop ends at the first wrong answer, so a later right one cannot cover it up.
        for (int round = 0; round < 300 && *ok; ++round) {
            *ok = Marked(hyphenator, word) == expected;
        }
    };
    bool germanOk = false;
    bool englishOk = false;
    std::thread german(work, kHyphenationGerman, L"Donaudampfschifffahrtsgesellschaft",
                       L"Do-nau-dampf-schiff-fahrts-ge-sell-schaft", &germanOk);
    std::thread english(work, kHyphenationEnglish, L"hyphenation", L"hy-phen-ation", &englishOk);
    // Each flag is written by its own thread; joining first makes the final values visible here
    // and keeps the flags alive as long as the threads use them.
    german.join();
    english.join();
    EXPECT_TRUE(germanOk);
    EXPECT_TRUE(englishOk);
}

}  // namespace
