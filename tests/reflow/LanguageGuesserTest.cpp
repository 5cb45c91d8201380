#include "reflow/LanguageData.h"
#include "reflow/LanguageGuesser.h"
#include "reflow/VeskResourceFolder.h"

#include "ReflowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using reflowtest::ScratchResourceFolder;
// Resource paths go through the locale's character set; under the C locale
// that is UTF-8.
using reflowtest::kUnderCLocale;

// A block list in the reader's fixed columns (lower-case digits read too),
// with a comment and a line too short to be a block.
const wchar_t kBlocks[] =
    L"# blocks\n"
    L"0000..007F; Basic Latin\n"
    L"0080..024f; Extended Latin\n"
    L"0370..03FF; Greek and Coptic\n"
    L"0400..04FF; Cyrillic\n"
    L"0000..0001;\n"
    L"2F00..2FDF; KangXi Radicals\n"
    L"3040..309F; Hiragana\n"
    L"3100..312F; Bopomofo\n"
    L"31A0..31BF; Bopomofo Extended\n"
    L"4E00..9FFF; CJK Unified Ideographs\n";

// Models of one trigram each: an English text of "the" and a German one of
// "der" lie nearest to their own.
const wchar_t kEnglish[] = L"the 4\n";
const wchar_t kGerman[] = L"der 4\n";

class LanguageGuesserFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUnderCLocale);
        ASSERT_TRUE(m_files.Valid());
        ReleaseLanguageData();
        VeskSetResourceFolder(m_files.Folder());
    }
    void TearDown() override {
        ReleaseLanguageData();
        VeskSetResourceFolder(L"");
    }
    void WriteAll(const wchar_t* english, const wchar_t* german) {
        ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/Blocks.txt", kBlocks));
        ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/en.txt", english));
        ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/de.txt", german));
    }

    ScratchResourceFolder m_files;
    CLanguageGuesser m_guesser;
};

// n copies of a character.
std::wstring Repeated(wchar_t ch, size_t n) { return std::wstring(n, ch); }

TEST_F(LanguageGuesserFiles, ScriptsDecideBeforeTrigrams) {
    WriteAll(kEnglish, kGerman);
    ASSERT_EQ(LoadLanguageData(), 1);
    const wchar_t zhe = 0x0416;          // Ж, Cyrillic
    const wchar_t omega = 0x03A9;        // Ω, Greek
    const wchar_t hiragana = 0x3072;     // ひ
    const wchar_t mathBold = 0x1D400;    // 𝐀, above the BMP
    struct Case {
        std::wstring text;
        const char* code;
        const char* why;
    } cases[] = {
        {L"the the the the the", "zh", "19 characters are not looked at"},
        {L"the the the the the ", "en", "20 characters are"},
        {L"der der der der der ", "de", ""},
        {L"中文中文中文中文中文中文 the the", "zh", "60 % ideographs, and Latin letters"},
        {L"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎ the the the", "zh", "Bopomofo"},
        {L"ㆠㆡㆢㆣㆤㆥㆦㆧㆨㆩ the the the", "zh", "Bopomofo Extended"},
        {L"⼀⼁⼂⼃⼄⼅⼆⼇⼈⼉ the the the", "zh", "KangXi radicals"},
        {L"Это русский текст, а не латинский.", "zh",
         "Cyrillic, though its spaces and punctuation give Basic Latin 20 %"},
        {L"Αυτό είναι ένα ελληνικό κείμενο.", "zh", "Greek likewise"},
        {Repeated(zhe, 12) + Repeated(omega, 12) + L"the the the ", "en",
         "no dominant block and Basic Latin at 15 % to 39 %: both models are compared"},
        {Repeated(zhe, 15) + Repeated(omega, 15) + Repeated(hiragana, 15) + L"the ", "zh",
         "no dominant block and Basic Latin under 15 %"},
        {Repeated(mathBold, 24) + L"der der ", "de",
         "characters above the BMP belong to no block but count: Basic Latin 25 %"},
        {Repeated(mathBold, 50) + L"der der ", "zh", "Basic Latin 13 %"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(m_guesser.Guess(c.text.c_str()), c.code) << c.why;
    }
    EXPECT_STREQ(m_guesser.Guess(nullptr), "zh");
    EXPECT_EQ(m_guesser.FindBlocks(L"中文中文中文中文中文中文 the the"),
              L"Basic LatinCJK Unified Ideographs")
        << "names in block order, without separator";
}

TEST_F(LanguageGuesserFiles, ExtendedLatinIsComparedWithGermanOnly) {
    // The English model fits the text exactly, the German one not at all.
    WriteAll(L"\u00e9\u00e9\u00e9 18\n", kGerman);
    ASSERT_EQ(LoadLanguageData(), 1);
    std::wstring accented(20, 0x00C9);  // É, folded to é
    EXPECT_STREQ(m_guesser.Guess(accented.c_str()), "de");
    EXPECT_EQ(m_guesser.FindBlocks(std::wstring(20, 0x00E9)), L"Extended Latin");
}

TEST_F(LanguageGuesserFiles, TieGoesToEnglish) {
    WriteAll(L"abc 2\n", L"abc 2\n");
    ASSERT_EQ(LoadLanguageData(), 1);
    EXPECT_STREQ(m_guesser.Guess(L"der der der der der der"), "en");
}

TEST_F(LanguageGuesserFiles, ProfileAndDistance) {
    WriteAll(kEnglish, kGerman);
    ASSERT_EQ(LoadLanguageData(), 1);
    // 21 distinct trigrams, "aaa" four times: once 20 are listed, single
    // ones are left out.
    std::wstring text = L"aaaaaabcdefghijklmnopqrstu";
    std::vector<TrigramEntry> profile = m_guesser.BuildProfile(text);
    ASSERT_EQ(profile.size(), 20u);
    EXPECT_EQ(profile[0].chars, (std::array<wchar_t, 3>{'a', 'a', 'a'}));
    EXPECT_EQ(profile[0].value, 4);
    EXPECT_EQ(profile[1].chars, (std::array<wchar_t, 3>{'a', 'a', 'b'})) << "then code point order";

    TrigramModel model;
    model.trigrams = {{{L'a', L'a', L'a'}, 1}, {{L'a', L'a', L'b'}, 5}};
    EXPECT_EQ(m_guesser.Distance(profile, model), 3 + 4 + 18 * 300);
    std::vector<TrigramEntry> spaced = {{{L'a', L' ', L' '}, 9}, {{L' ', L' ', L'a'}, 9},
                                        {{L'a', L'a', L'a'}, 2}};
    EXPECT_EQ(m_guesser.Distance(spaced, model), 1) << "trigrams with two spaces are skipped";
}

TEST_F(LanguageGuesserFiles, MissingFilesGiveChinese) {
    EXPECT_EQ(LoadLanguageData(), 0) << "no block file";
    EXPECT_STREQ(m_guesser.Guess(L"the the the the the the the"), "zh");

    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/Blocks.txt", kBlocks));
    EXPECT_EQ(LoadLanguageData(), 0) << "no English model";
    EXPECT_FALSE(GetLanguageData().blockNames.empty()) << "what was read stays";
    EXPECT_STREQ(m_guesser.Guess(L"the the the the the the the"), "zh");

    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/en.txt", kEnglish));
    EXPECT_EQ(LoadLanguageData(), 0) << "no German model";
    EXPECT_STREQ(m_guesser.Guess(L"der der der der der der der"), "en") << "English alone";

    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/de.txt", kGerman));
    EXPECT_EQ(LoadLanguageData(), 1) << "a model is loaded: nothing more is read";
    EXPECT_EQ(GetLanguageData().trigramModels.size(), 1u);

    ReleaseLanguageData();
    EXPECT_STREQ(m_guesser.Guess(L"the the the the the the the"), "zh") << "released";
    VeskSetResourceFolder(L"");
    EXPECT_EQ(LoadLanguageData(), 0) << "no resource folder";
    VeskSetResourceFolder(m_files.Folder() + std::wstring(1100, L'x') + L"/");
    EXPECT_EQ(LoadLanguageData(), 0) << "a path longer than its buffer";
}

TEST_F(LanguageGuesserFiles, FilesReadAsWritten) {
    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/Blocks.txt",
                              L"0000..007F; Basic Latin\r\n\r\n; comment\r\nzz00..00FF; Wild\r\n",
                              "abc"));
    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/en.txt",
                              L"the\t12\n# comment\nab 1\nthe\n", "\x01\x02\x03"));
    ASSERT_TRUE(m_files.Write(L"Resource/GuessLanguage/de.txt", L"der 1x\n"));
    ASSERT_EQ(LoadLanguageData(), 1);
    const LanguageData& data = GetLanguageData();
    ASSERT_EQ(data.blockNames.size(), 2u);
    EXPECT_EQ(data.blockNames[1], L"Wild");
    EXPECT_EQ(data.blockTable[0], 1) << "zz00 counts as 0000: the later line wins";
    EXPECT_EQ(data.blockTable[15], 1);
    EXPECT_EQ(data.blockTable[16], 0) << "not covered: the first block";
    ASSERT_EQ(data.trigramModels.size(), 2u);
    EXPECT_EQ(data.trigramModels[0].code, "en");
    ASSERT_EQ(data.trigramModels[0].trigrams.size(), 1u) << "short lines are skipped";
    EXPECT_EQ(data.trigramModels[0].trigrams[0].value, 12);
    EXPECT_EQ(data.trigramModels[1].trigrams[0].value, 10 + ('x' - '0'))
        << "digits are not checked";
    EXPECT_EQ(ParseHex4(L"1aF9"), 0x1AF9);
    EXPECT_EQ(ParseHex4(L"g0-1"), 0x0001);
}

TEST(LanguageGuesserCase, FoldingHasNoLocaleAndNoLimit) {
    struct Case {
        wchar_t in;
        wchar_t out;
    } cases[] = {
        {L'A', L'a'}, {L'Z', L'z'}, {L'a', L'a'}, {0x00C4, 0x00E4}, {0x00DC, 0x00FC},
        {0x00D7, 0x00D7}, {0x00DF, 0x00DF}, {0x0410, 0x0410}, {0x4E2D, 0x4E2D},
        {0x10FFFF, 0x10FFFF}, {static_cast<wchar_t>(0x7FFFFFFF), static_cast<wchar_t>(0x7FFFFFFF)},
        {static_cast<wchar_t>(-5), static_cast<wchar_t>(-5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLanguageGuesser::FoldCase(c.in), c.out) << static_cast<uint32_t>(c.in);
    }
}

// The bundle's data, made at build time from the training text.
class LanguageGuesserBundle : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUnderCLocale);
        ReleaseLanguageData();
        VeskSetResourceFolder(reflowtest::BundleFolder());
        ASSERT_EQ(LoadLanguageData(), 1);
    }
    void TearDown() override {
        ReleaseLanguageData();
        VeskSetResourceFolder(L"");
    }
    CLanguageGuesser m_guesser;
};

TEST_F(LanguageGuesserBundle, ParagraphsOutsideTheTrainingText) {
    struct Case {
        const wchar_t* text;
        const char* code;
    } cases[] = {
        {L"The train was late again this morning, so I read the newspaper on the platform "
         L"and drank a cup of coffee that was far too hot.", "en"},
        {L"Our committee will meet on Thursday afternoon to discuss the budget for next year "
         L"and to choose a new treasurer.", "en"},
        {L"Please remember to switch off the lights and lock the back door when you leave.", "en"},
        {L"It rained all week.  The river rose.", "en"},
        {L"Mathematics is the language in which the universe is written, or so they say.", "en"},
        {L"Der Zug hatte heute Morgen wieder Verspätung, also las ich auf dem Bahnsteig die "
         L"Zeitung und trank einen viel zu heißen Kaffee.", "de"},
        {L"Unser Ausschuss trifft sich am Donnerstagnachmittag, um über den Haushalt des "
         L"nächsten Jahres zu sprechen.", "de"},
        {L"Bitte denken Sie daran, das Licht auszuschalten und die Hintertür abzuschließen.", "de"},
        {L"Es regnete die ganze Woche. Der Fluss stieg.", "de"},
        {L"ÜBER DIE BRÜCKE GEHT DER WEG ZUM ALTEN SCHLOSS HINAUF.", "de"},
        {L"这是一个关于排版和阅读的简短段落，其中也有一些 English words。", "zh"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(m_guesser.Guess(c.text), c.code) << reflowtest::Utf8(c.text);
    }
}

// A view is guessed as the zero-terminated text it starts: up to its end
// or a null character inside it, whichever comes first.
TEST_F(LanguageGuesserBundle, AViewIsGuessedUpToItsFirstNullCharacter) {
    const std::wstring english = L"The train was late again this morning, so I read the newspaper on the platform.";
    const std::wstring german = L"Der Zug hatte heute Morgen wieder Versp\u00e4tung, also las ich die Zeitung dort.";
    const std::wstring texts[] = {english, german, english + L'\0' + german + german, german + L'\0' + english,
                                  std::wstring(L"short") + L'\0' + english};
    for (const std::wstring& text : texts) {
        EXPECT_STREQ(m_guesser.Guess(text.c_str()), m_guesser.Guess(std::wstring_view(text))) << reflowtest::Utf8(text.c_str());
    }
    EXPECT_STREQ("de", m_guesser.Guess(std::wstring_view(german + L'\0' + english)));
    EXPECT_STREQ("zh", m_guesser.Guess(std::wstring_view(std::wstring(L"short") + L'\0' + english)));
}

// The guess compares the first entries of the text's profile with the
// models: over every length of Latin texts (English, German, runs of
// spaces, trigrams that all occur once, counts that tie) it gives what the
// whole profile gives.
TEST_F(LanguageGuesserBundle, TheGuessIsTheWholeProfilesGuess) {
    std::wstring ties;
    for (wchar_t a = L'a'; a <= L'z'; ++a) ties += {a, static_cast<wchar_t>(L'a' + (a - L'a' + 7) % 26), L' '};
    const std::wstring texts[] = {
        L"The train was late again this morning, so I read the newspaper on the platform and drank a cup "
        L"of coffee that was far too hot. Der Zug hatte heute Morgen wieder Versp\u00e4tung, also las ich "
        L"auf dem Bahnsteig die Zeitung und trank einen viel zu hei\u00dfen Kaffee.",
        L"It  rained   all    week.  The  river  rose,   and   the   ferry   stayed   in   the   harbour  "
        L"until   the   wind   dropped   on   Sunday.",
        ties + ties,
        L"\u00DCBER DIE BR\u00DCCKE GEHT DER WEG ZUM ALTEN SCHLOSS HINAUF, UND DANN WEITER \u00DCBER DIE "
        L"H\u00DCGEL BIS ZUM SEE, WO DIE BOOTE LIEGEN.",
    };
    const LanguageData& data = GetLanguageData();
    size_t compared = 0;
    for (const std::wstring& text : texts) {
        for (size_t length = 20; length <= text.size(); ++length) {
            std::wstring lower = text.substr(0, length);
            for (wchar_t& c : lower) c = CLanguageGuesser::FoldCase(c);
            const std::wstring blocks = m_guesser.FindBlocks(lower);
            const bool extended = blocks.find(L"Extended Latin") != std::wstring::npos;
            if (!extended && blocks != L"Basic Latin") continue;
            const char* whole =
                m_guesser.BestOf(lower, extended ? data.extendedLatinCandidates : data.latinCandidates);
            const std::wstring part = text.substr(0, length);
            ASSERT_STREQ(whole, m_guesser.Guess(part.c_str())) << length << ": " << reflowtest::Utf8(part.c_str());
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
}

// The blocks named are those of the text's characters counted one at a
// time in the bundle's block table: over texts whose Basic Latin share lies
// about its 15 % and the others' 40 %, beside Latin-1, Cyrillic, Chinese
// and characters outside the Basic Multilingual Plane.
TEST_F(LanguageGuesserBundle, BlocksAreThoseOfTheCharactersCountedOneByOne) {
    const LanguageData& data = GetLanguageData();
    const auto oneByOne = [&](const std::wstring& text) {
        std::vector<int64_t> counts(data.blockNames.size(), 0);
        for (wchar_t ch : text) {
            const uint32_t code = static_cast<uint32_t>(ch);
            if (code >= 0x10000) continue;
            const size_t block = static_cast<size_t>(data.blockTable[code / 16]);
            if (block < counts.size()) ++counts[block];
        }
        std::wstring names;
        for (size_t block = 0; block < counts.size(); ++block) {
            const int64_t share = text.empty() ? 0 : counts[block] * 100 / static_cast<int64_t>(text.size());
            if (counts[block] > 0 && (share >= 40 || (share >= 15 && data.blockNames[block] == L"Basic Latin")))
                names += data.blockNames[block];
        }
        return names;
    };
    const wchar_t others[] = {0x00E9, 0x0416, 0x4E2D, 0x1F600, 0x3042};
    size_t named = 0;
    for (wchar_t other : others) {
        for (size_t ascii = 0; ascii <= 60; ++ascii) {
            std::wstring text(ascii, L'e');
            text.insert(text.size() / 2, std::wstring(60 - ascii, other));
            text += std::wstring(ascii % 3, 0x0416);
            const std::wstring blocks = m_guesser.FindBlocks(text);
            ASSERT_EQ(blocks, oneByOne(text)) << ascii << " " << static_cast<uint32_t>(other);
            named += blocks.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(named, 0u);
    EXPECT_EQ(m_guesser.FindBlocks(L""), L"");
}

// The head of the profile the guess counts is the whole profile's first
// entries, up to the twentieth without two spaces in a row: over every
// prefix of texts whose characters the count numbers (English, German,
// runs of spaces, ties, exactly as many distinct characters as it numbers)
// and of texts it leaves to a hash table (one character more, characters
// outside the Basic Multilingual Plane) or to the whole profile (a code
// that does not pack).
TEST_F(LanguageGuesserBundle, TheGuessedProfileHeadIsTheWholeProfilesStart) {
    std::wstring ties;
    for (wchar_t a = L'a'; a <= L'z'; ++a) ties += {a, static_cast<wchar_t>(L'a' + (a - L'a' + 7) % 26), L' '};
    std::wstring numbered;
    for (wchar_t c = 0x100; c < 0x100 + 126; ++c) numbered += {c, L'e', L' '};
    const std::wstring texts[] = {
        L"the train was late again this morning, so i read the newspaper on the platform and drank a cup "
        L"of coffee that was far too hot. der zug hatte heute morgen wieder versp\u00e4tung, also las ich.",
        L"it  rained   all    week.  the  river  rose,   and   the   ferry   stayed   in   the   harbour",
        ties + ties + ties,
        numbered + L"e e ",
        numbered + L"\u4e00e e ",
        L"the river \U0001F600\U0001F600 rose and the river fell and the river rose again, said the ferryman",
        std::wstring(L"the river rose and the river fell ") + static_cast<wchar_t>(0x200000) + L" and rose",
    };
    const auto isDoubleSpace = [](const TrigramEntry& e) {
        return (e.chars[0] == L' ' && e.chars[1] == L' ') || (e.chars[1] == L' ' && e.chars[2] == L' ');
    };
    for (const std::wstring& text : texts) {
        for (size_t length = 0; length <= text.size(); ++length) {
            const std::wstring part = text.substr(0, length);
            const std::vector<TrigramEntry> whole = m_guesser.BuildProfile(part);
            const std::vector<TrigramEntry> head = m_guesser.BuildProfileHead(part);
            std::vector<TrigramEntry> expected;
            size_t compared = 0;
            for (const TrigramEntry& entry : whole) {
                if (compared == 20) break;
                expected.push_back(entry);
                if (!isDoubleSpace(entry)) ++compared;
            }
            // Past a code that does not pack, the head is the whole profile.
            if (std::any_of(part.begin(), part.end(), [](wchar_t c) { return static_cast<uint32_t>(c) >= 0x200000; }))
                expected = whole;
            ASSERT_EQ(head.size(), expected.size()) << length << ": " << reflowtest::Utf8(part.c_str());
            for (size_t i = 0; i < head.size(); ++i) {
                ASSERT_EQ(head[i].chars, expected[i].chars) << length << " entry " << i;
                ASSERT_EQ(head[i].value, expected[i].value) << length << " entry " << i;
            }
        }
    }
}

// A loaded model is searched by its packed keys, hashed or in order: the
// distances are those found through its trigrams, for the profiles of English and German
// prefixes and of one with characters past the Basic Multilingual Plane.
TEST_F(LanguageGuesserBundle, DistancesByPackedKeysAreThoseByTrigrams) {
    const std::wstring text =
        L"The train was late again this morning, so I read the newspaper on the platform. Der Zug hatte "
        L"heute Morgen wieder Versp\u00e4tung, also las ich die Zeitung \U0001F600\U0001F600\U0001F600.";
    const LanguageData& data = GetLanguageData();
    ASSERT_FALSE(data.trigramModels.empty());
    size_t compared = 0;
    for (const TrigramModel& model : data.trigramModels) {
        ASSERT_EQ(model.keys.size(), model.trigrams.size());
        ASSERT_FALSE(model.keySlots.empty());
        TrigramModel plain = model;
        plain.keys.clear();
        plain.IndexKeys();
        TrigramModel ordered = model;
        ordered.keySlots.clear();
        for (size_t length = 3; length <= text.size(); length += 5) {
            const std::vector<TrigramEntry> profile = m_guesser.BuildProfile(text.substr(0, length));
            ASSERT_EQ(m_guesser.Distance(profile, plain), m_guesser.Distance(profile, model)) << model.code << " " << length;
            ASSERT_EQ(m_guesser.Distance(profile, plain), m_guesser.Distance(profile, ordered)) << model.code << " " << length;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
}

// A span moving forward along a text guesses what the guesser gives for the
// span's characters, at every step: over texts that turn from English to
// German to Chinese, with accented capitals, characters outside the BMP,
// Cyrillic, and runs of spaces; the span's end moves by steps of its own, or
// stays while its front catches up.
TEST_F(LanguageGuesserBundle, ASpanMovingForwardGuessesWhatItsTextGives) {
    const std::wstring texts[] = {
        L"The train was late again this morning, so I read the newspaper on the platform. "
        L"Der Zug hatte heute Morgen wieder Versp\u00e4tung, also las ich auf dem Bahnsteig die Zeitung. "
        L"\u8fd9\u662f\u4e00\u4e2a\u5173\u4e8e\u6392\u7248\u548c\u9605\u8bfb\u7684\u7b80\u77ed\u6bb5\u843d"
        L"\u8fd9\u662f\u4e00\u4e2a\u5173\u4e8e\u6392\u7248\u548c\u9605\u8bfb\u7684\u7b80\u77ed\u6bb5\u843d",
        L"\u00DCBER DIE BR\u00DCCKE    GEHT DER WEG \U0001F600\U0001F600 zum alten Schloss hinauf, "
        L"\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440 \u043f\u0440\u0438\u0432\u0435\u0442 "
        L"and then the road goes on and on in English once more for a while.",
    };
    std::set<std::string> seen;
    for (const std::wstring& text : texts) {
        for (size_t step : {1u, 3u, 17u}) {
            CLanguageSpanGuesser span;
            size_t front = 0;
            size_t end = 0;
            while (front < text.size()) {
                // The end runs ahead by `step`, at most 70 characters past
                // the front; the front moves by one.
                const size_t target = std::min(text.size(), std::max(end, std::min(front + 70, end + step)));
                for (; end < target; ++end) span.Append(text[end]);
                ASSERT_EQ(end - front, span.Size());
                const std::wstring part = text.substr(front, end - front);
                ASSERT_STREQ(m_guesser.Guess(part.c_str()), span.Guess())
                    << "step " << step << " at " << front << ": " << reflowtest::Utf8(part.c_str());
                seen.insert(span.Guess());
                span.DropFront();
                ++front;
            }
        }
    }
    EXPECT_EQ((std::set<std::string>{"de", "en", "zh"}), seen);
}

// Vertical text may set curly quotation marks as corner brackets: a span
// whose own script makes the guess "zh" keeps it whichever of them stand in
// it, and only such a span is said to; Latin text with quotation marks, or a
// span that only the marks themselves dominate, is not.
TEST_F(LanguageGuesserBundle, AScriptOfItsOwnDecidesWhicheverQuotationMarksStand) {
    const std::wstring marks = L"\u201C\u201D\u2018\u2019\u300C\u300D\u300E\u300F";
    const struct Case {
        const wchar_t* text;
        bool decides;
    } cases[] = {
        {L"\u957f\u7bc7\u5c0f\u8bf4\u7684\u4e00\u6bb5\u6587\u5b57\u201c\u6807\u8bb0\u201d\uff0c\u8bfb\u8005"
         L"\u4e00\u9875\u4e00\u9875\u5730\u7ffb\u4e0b\u53bb\u3002", true},
        {L"\u3053\u308c\u306f\u2018\u65e5\u672c\u8a9e\u2019\u306e\u6587\u7ae0\u3067\u3059\u3002\u3072\u3089"
         L"\u304c\u306a\u3068\u304b\u305f\u304b\u306a", true},
        {L"\u201c\u043f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440\u201d \u043f\u0440\u0438\u0432"
         L"\u0435\u0442 \u043c\u0438\u0440", true},
        {L"\u201cshort\u201d", true},
        {L"\u201cThe train was late again,\u201d she said, \u2018and so was I.\u2019", false},
        {L"\u201c\u201d\u201c\u201d\u201c\u201d\u201c\u201d\u201c\u201d\u201c\u201d\u201c\u201dab cd ef", false},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        CLanguageSpanGuesser span;
        for (wchar_t ch : text) span.Append(ch);
        EXPECT_EQ(c.decides, span.ScriptDecides(marks)) << reflowtest::Utf8(c.text);
        if (!c.decides) continue;
        // Every mark as itself, then every one as its corner bracket.
        std::wstring turned = text;
        for (wchar_t& ch : turned) {
            const size_t at = marks.find(ch);
            if (at < 4) ch = marks[at + 4];
        }
        EXPECT_STREQ("zh", m_guesser.Guess(text.c_str())) << reflowtest::Utf8(c.text);
        EXPECT_STREQ("zh", m_guesser.Guess(turned.c_str())) << reflowtest::Utf8(c.text);
    }
}

}  // namespace
