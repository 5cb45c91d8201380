// Line breaking through libunibreak: every character gets its status, also
// when the text holds U+FFFF, which the library itself uses to mark the end
// of a text.
#include "reflow/LineBreaking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<uint8_t> LineBreakStatuses(const std::wstring& text) {
    std::vector<uint8_t> status(text.size(), 255);
    VeskFindLineBreaks(text.c_str(), text.size(), "en", status.data());
    return status;
}

// Texts mixing the classes whose rules look past a character (spaces
// before a break, numbers, quotation marks and brackets, hyphens, combining
// marks, ideographs, Korean syllables, surrogate-free emoji).
const wchar_t kMixedAlphabet[] =
    L"ab  1,5%$(x)-\u00AD\u2014\u201C\u201D'\"/\u0301\u4E2D\u3002\u300C\u300D\uFF0C\u30FC\uAC00\u1100"
    L"\u200B\u2060\u00A0\t!?.:;\u2026\u3000\u2764";

std::wstring MixedText(uint32_t* seed, std::wstring_view alphabet) {
    const auto next = [seed]() {
        *seed = *seed * 1103515245u + 12345u;
        return (*seed >> 16) & 0x7FFF;
    };
    std::wstring text;
    const size_t length = 20 + next() % 60;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[next() % alphabet.size()]);
    return text;
}

TEST(LineBreaking, ANoncharacterFFFFBreaksLikeFFFEAnywhereInTheText) {
    const wchar_t* texts[] = {L"\uFFFF", L"\uFFFFab cd", L"ab \uFFFF cd", L"ab cd\uFFFF", L"\u4E2D\uFFFF\u6587"};
    for (const wchar_t* text : texts) {
        std::wstring withFFFF = text;
        std::wstring withFFFE = withFFFF;
        for (wchar_t& c : withFFFE)
            if (c == 0xFFFF) c = 0xFFFE;
        SCOPED_TRACE(withFFFF.size());
        std::vector<uint8_t> status = LineBreakStatuses(withFFFF);
        EXPECT_EQ(LineBreakStatuses(withFFFE), status);
        for (uint8_t value : status) EXPECT_LE(value, 3);
        EXPECT_EQ(0, status.back());
    }
}

// A page of a long paragraph is laid out over the beginning of its text: the
// breaks found over any beginning of a text are those of the whole text, but
// for the one after its last character (which ends the text), whatever the
// language.
TEST(LineBreaking, TheBreaksOfABeginningOfATextAreThoseOfTheWholeText) {
    uint32_t seed = 12345;
    for (const char* language : {"en", "de", "zh"}) {
        for (int round = 0; round < 40; ++round) {
            std::wstring text = MixedText(&seed, kMixedAlphabet);
            std::vector<uint8_t> whole(text.size(), 255);
            VeskFindLineBreaks(text.c_str(), text.size(), language, whole.data());
            for (size_t n = 1; n < text.size(); ++n) {
                std::vector<uint8_t> part(n, 255);
                VeskFindLineBreaks(text.c_str(), n, language, part.data());
                ASSERT_EQ(0, part.back());
                part.pop_back();
                ASSERT_EQ(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n - 1)), part)
                    << language << " round " << round << " length " << n;
            }
        }
    }
}

// A line's statuses are found from a restart shortly before them: from
// there on the walk finds the whole text's statuses, whatever came before
// (an open bracket or quotation mark and spaces, a number, a combining
// mark, a hyphen), in every language with rules of its own; a restart is
// never further back than asked.
TEST(LineBreaking, AWalkFromARestartFindsTheWholeTextsBreaks) {
    // Letters and ideographs often, so that restarts come up among the rest.
    const std::wstring alphabet = std::wstring(kMixedAlphabet) + L"abcxyzQRS\u4E00\u6587\u9FA5\u0430\u05D0\u00E9";
    uint32_t seed = 777;
    size_t restarts = 0;
    for (const char* language : {"en", "de", "fr", "es", "ru", "zh", "ja", "ko", ""}) {
        for (int round = 0; round < 60; ++round) {
            std::wstring text = MixedText(&seed, alphabet);
            std::vector<uint8_t> whole(text.size(), 255);
            VeskFindLineBreaks(text.c_str(), text.size(), language, whole.data());
            for (size_t index = 0; index < text.size(); ++index) {
                for (size_t reach : {size_t(3), size_t(100)}) {
                    const size_t restart = VeskLineBreakRestart(text.c_str(), index, reach);
                    if (restart == VeskNoLineBreakRestart) {
                        EXPECT_GT(index, reach);
                        continue;
                    }
                    ASSERT_LE(restart, index);
                    ASSERT_LE(index - restart, reach);
                    if (restart == 0) continue;
                    ++restarts;
                    std::vector<uint8_t> part(text.size() - restart, 255);
                    VeskFindLineBreaks(text.c_str() + restart, part.size(), language, part.data());
                    ASSERT_EQ(std::vector<uint8_t>(whole.begin() + std::ptrdiff_t(restart), whole.end()), part)
                        << language << " round " << round << " from " << restart;
                }
            }
        }
    }
    EXPECT_GT(restarts, 0u);
}

// The tables give what the library's walk gives: over mixed texts rich in
// letters, ideographs and single spaces, in every language with rules of
// its own, a table reused across texts (its statuses found on first need)
// and a text that ends, starts or is only a character of a kind; and for
// every Latin letter and common ideograph before and after characters of
// each class; and every two ASCII characters between them.
TEST(LineBreaking, QuickStatusesAreTheLibrarysOwn) {
    const std::wstring alphabet = std::wstring(kMixedAlphabet) + L"abc xyz QRS \u4E00\u6587\u9FA5\u0430 \u05D0\u00E9\uFFFF";
    const auto expectSame = [](const std::wstring& text, const char* language) {
        std::vector<uint8_t> walked(text.size(), 255), quick(text.size(), 254);
        VeskFindLineBreaks(text.c_str(), text.size(), language, walked.data());
        VeskFindLineBreaksQuick(text.c_str(), text.size(), language, quick.data());
        return walked == quick;
    };
    uint32_t seed = 4242;
    for (const char* language : {"en", "de", "fr", "es", "ru", "zh", "ja", "ko", ""}) {
        for (const wchar_t* text : {L"a", L"\u4E2D", L"a b", L"ab", L" a", L"a ", L"(a", L"a)", L"\u4E2D\u3002"})
            EXPECT_TRUE(expectSame(text, language)) << language;
        for (int round = 0; round < 200; ++round) {
            std::wstring text = MixedText(&seed, alphabet);
            ASSERT_TRUE(expectSame(text, language)) << language << " round " << round;
        }
    }
    const std::wstring followers = L"a\u4E2D 1(\")\u201C\u201D'-\u00AD\u2014\u0301\u3002\uFF0C\u300C\u300D\u30FC\uAC00\u200B\u2060\u00A0\t\n\r!?.%$";
    std::wstring kinds;
    for (wchar_t ch = L'A'; ch <= L'z'; ++ch)
        if (std::iswalpha(ch)) kinds.push_back(ch);
    for (wchar_t ch = 0x4E00; ch <= 0x9FFF; ++ch) kinds.push_back(ch);
    // Every two ASCII characters between a letter or an ideograph and
    // another, and three of them, which the library walks.
    std::wstring pairs;
    for (wchar_t before : {L'a', L'\u4E2D'}) {
        for (wchar_t after : {L'Z', L'\u9FA5'}) {
            for (wchar_t first = 1; first < 128; ++first) {
                for (wchar_t second = 1; second < 128; ++second) {
                    for (wchar_t ch : {before, first, second, after}) pairs.push_back(ch);
                    if (second == L'"') pairs += {before, first, second, L' ', after};
                }
            }
        }
    }
    for (const char* language : {"en", "de", "zh", "ja", ""}) EXPECT_TRUE(expectSame(pairs, language)) << language;
    for (const char* language : {"en", "zh", "ja"}) {
        for (wchar_t follower : followers) {
            std::wstring text;
            for (wchar_t ch : kinds) {
                text.push_back(ch);
                text.push_back(follower);
            }
            ASSERT_TRUE(expectSame(text, language)) << language << " " << static_cast<uint32_t>(follower);
        }
    }
}

// The statuses of a text without a character some language breaks otherwise
// are the default rules' in every language: each character of the Basic
// Multilingual Plane whose statuses, between letters, spaces, brackets and
// ideographs, differ in some language is one the check reports, and mixed
// texts the check passes break alike in every language (others do not
// always).
TEST(LineBreaking, TextsWithoutLanguageMarksBreakAlikeInEveryLanguage) {
    const char* const languages[] = {"en", "en-GB", "de", "es", "fr", "it", "ru", "zh", "zh-Hant", "ja", "ko", "nl", ""};
    const std::wstring context = L"a a  a(a)a\u4E2Da\u4E2D";
    std::wstring probes;
    std::vector<wchar_t> probed;  // the character each probe character belongs to
    for (uint32_t code = 1; code < 0x10000; ++code) {
        if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFF) continue;
        const auto ch = static_cast<wchar_t>(code);
        for (size_t i = 0; i < context.size(); i += 2) {
            for (wchar_t part : {context[i], ch, context[i + 1]}) {
                probes.push_back(part);
                probed.push_back(ch);
            }
        }
    }
    std::vector<uint8_t> plain(probes.size(), 255);
    VeskFindLineBreaks(probes.c_str(), probes.size(), nullptr, plain.data());
    size_t differing = 0;
    for (const char* language : languages) {
        std::vector<uint8_t> statuses(probes.size(), 255);
        VeskFindLineBreaks(probes.c_str(), probes.size(), language, statuses.data());
        for (size_t i = 0; i < probes.size(); ++i) {
            if (statuses[i] == plain[i]) continue;
            ++differing;
            const wchar_t ch = probed[i];
            ASSERT_TRUE(VeskBreaksDependOnLanguage(&ch, 1)) << language << " " << static_cast<uint32_t>(ch);
        }
    }
    EXPECT_GT(differing, 0u) << "the probes meet the characters languages break otherwise";

    const std::wstring alphabet = std::wstring(kMixedAlphabet) + L"\u00AB\u00BB\u2018\u2019\u2039\u203A\u201E\u00A7\u00B0\u2460";
    std::wstring unmarkedAlphabet;
    for (wchar_t ch : alphabet)
        if (!VeskBreaksDependOnLanguage(&ch, 1)) unmarkedAlphabet.push_back(ch);
    uint32_t seed = 777;
    size_t marked = 0, unlike = 0;
    for (int round = 0; round < 400; ++round) {
        const std::wstring text = MixedText(&seed, round % 2 ? alphabet : unmarkedAlphabet);
        std::vector<uint8_t> expected(text.size(), 255);
        VeskFindLineBreaks(text.c_str(), text.size(), nullptr, expected.data());
        const bool depends = VeskBreaksDependOnLanguage(text.c_str(), text.size());
        marked += depends ? 1 : 0;
        bool alike = true;
        for (const char* language : languages) {
            std::vector<uint8_t> statuses(text.size(), 255);
            VeskFindLineBreaks(text.c_str(), text.size(), language, statuses.data());
            if (!depends) {
                ASSERT_EQ(expected, statuses) << language << " round " << round;
            }
            alike = alike && statuses == expected;
        }
        unlike += alike ? 0 : 1;
    }
    EXPECT_LT(marked, 400u) << "some texts hold no mark";
    EXPECT_GT(unlike, 0u) << "some marked texts break otherwise in some language";
    const wchar_t* unmarked[] = {L"", L"plain ASCII, with (brackets) and \"quotes\".", L"\u4E2D\u6587\u3002\u300C\u300D"};
    for (const wchar_t* text : unmarked) EXPECT_FALSE(VeskBreaksDependOnLanguage(text, std::wcslen(text)));
}

}  // namespace
