// The font manager: normalised keys, registration order, resolving with
// styles, the file-stem fallback and its cache, charsets and defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/UnicodeString.h"
#include "render/FontManager.h"

namespace {

std::wstring Text(const CUnicodeString& s) { return std::wstring(s.GetBuffer(), s.GetLength()); }

class FontManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<CFontManager> m{CFontManager::Create()};

    std::wstring PathOf(const wchar_t* name, int32_t style = 0) {
        CUnicodeString path;
        return m->GetFontPathWithStyle(name, style, path, nullptr) ? Text(path) : L"<none>";
    }
};

TEST_F(FontManagerTest, NamesAreKeyedLoweredWithoutBlanks) {
    ASSERT_TRUE(m->RegisterFont(L"Times New Roman", L"/f/tnr.ttf"));
    struct Row {
        const wchar_t* name;
        const wchar_t* path;
    } rows[] = {
        {L"timesnewroman", L"/f/tnr.ttf"},
        {L"TIMES NEW ROMAN", L"/f/tnr.ttf"},
        {L" Times  New Roman ", L"/f/tnr.ttf"},
        {L"Times-New-Roman", L"<none>"},  // the hyphen stays part of the key
    };
    for (const Row& r : rows) EXPECT_EQ(PathOf(r.name), r.path) << r.name;

    // Hyphens distinguish the standard faces too.
    m->AddResourceFonts(L"/res/", 1);
    EXPECT_EQ(PathOf(L"Times-Roman"), L"/res/Resource/Font/NimbusRoman-Regular.otf");
    EXPECT_EQ(PathOf(L"Times Bold Italic"), PathOf(L"Times BoldItalic"));
    EXPECT_EQ(PathOf(L"Times-Roman"), PathOf(L"Times Roman"));
}

TEST_F(FontManagerTest, RegistrationRulesAndBuiltInTables) {
    EXPECT_FALSE(m->RegisterFont(L"Empty", L""));
    EXPECT_FALSE(m->RegisterFont(L"", L"/f/a.ttf"));
    EXPECT_FALSE(m->RegisterFont(nullptr, L"/f/a.ttf"));
    EXPECT_EQ(PathOf(L"Empty"), L"<none>");

    // The second registration of a name keeps its path.
    ASSERT_TRUE(m->RegisterFont(L"Courier", L"/f/first.ttf"));
    ASSERT_TRUE(m->RegisterFont(L"Courier", L"/f/second.ttf"));
    EXPECT_EQ(PathOf(L"Courier"), L"/f/second.ttf");

    // The built-in tables never replace a registered key.
    m->AddResourceFonts(L"/res/", 1);
    EXPECT_EQ(PathOf(L"Courier"), L"/f/second.ttf");
    EXPECT_EQ(PathOf(L"Helvetica-Bold"), L"/res/Resource/Font/NimbusSans-Bold.otf");
    EXPECT_EQ(PathOf(L"DejaVu Sans"), L"/res/Resource/Font/DejaVuSans.ttf");

    // Each kit has its own manager: registrations stay in the one made.
    std::unique_ptr<CFontManager> second(CFontManager::Create());
    CUnicodeString found;
    EXPECT_FALSE(second->GetFontPath(L"Courier", found, nullptr));

    // Without the flag only the resource table enters.
    CFontManager other;
    other.AddResourceFonts(L"/r/", 0);
    other.AddResourceFonts(nullptr, 1);
    CUnicodeString path;
    EXPECT_TRUE(other.GetFontPath(L"WenQuanYi Zen Hei", path, nullptr));
    EXPECT_FALSE(other.GetFontPath(L"Symbol", path, nullptr));

    EXPECT_EQ(CFontManager::StandardFonts().size(), 25u);
    EXPECT_EQ(CFontManager::ResourceFonts().size(), 18u);
    EXPECT_TRUE(other.GetFontPath(L"Times New Roman Bold", path, nullptr));
}

TEST_F(FontManagerTest, ResolvingThroughAliasesAndStyles) {
    const wchar_t* aliases[] = {L"Song Ti", L"???", nullptr, L""};
    FontRegistration song{L"SimSun", aliases, 4, L"/f/simsun.ttc", nullptr, 0};
    ASSERT_TRUE(m->RegisterFontInfo(song));
    FontRegistration bold{L"SimSun Bold", nullptr, 0, L"/f/simsunb.ttf", L"SimSun", kFontStyleBold};
    ASSERT_TRUE(m->RegisterFontInfo(bold));

    CUnicodeString out;
    EXPECT_TRUE(m->ResolveFontName(L"Song Ti", out));
    EXPECT_EQ(Text(out), L"simsun");
    EXPECT_FALSE(m->ResolveFontName(L"???", out));  // question-mark names are not aliases
    EXPECT_FALSE(m->ResolveFontName(L"Unknown Face", out));
    EXPECT_EQ(Text(out), L"Unknown Face");
    EXPECT_FALSE(m->ResolveFontName(nullptr, out));
    EXPECT_EQ(Text(out), L"");

    struct Row {
        int32_t style;
        const wchar_t* name;
        int32_t left;
    } rows[] = {
        {0, L"simsun", 0},
        {kFontStyleBold, L"simsunbold", 0},
        {kFontStyleBoldItalic, L"simsunbold", kFontStyleItalic},  // bold face, italic left over
        {kFontStyleItalic, L"simsun", kFontStyleItalic},          // no italic face
        {kFontStyleExtraItalic, L"simsun", kFontStyleExtraItalic},
    };
    for (const Row& r : rows) {
        int32_t style = r.style;
        EXPECT_TRUE(m->ResolveFontNameWithStyle(L"SimSun", style, out));
        EXPECT_EQ(Text(out), r.name) << r.style;
        EXPECT_EQ(style, r.left) << r.style;
    }

    int32_t style = kFontStyleBoldItalic;
    CUnicodeString path;
    const wchar_t* resolved = nullptr;
    EXPECT_TRUE(m->GetFontPathWithStyle(L"Song Ti", style, path, &resolved));
    EXPECT_EQ(Text(path), L"/f/simsunb.ttf");
    EXPECT_EQ(style, kFontStyleItalic);
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(std::wstring(resolved), L"simsun");

    // Style 18 takes the italic face and leaves the third bit.
    FontRegistration italic{L"SimSun Italic", nullptr, 0, L"/f/simsuni.ttf", L"SimSun", kFontStyleItalic};
    ASSERT_TRUE(m->RegisterFontInfo(italic));
    style = kFontStyleExtraItalic;
    EXPECT_TRUE(m->ResolveFontNameWithStyle(L"SimSun", style, out));
    EXPECT_EQ(Text(out), L"simsunitalic");
    EXPECT_EQ(style, kFontStyleExtra);
}

TEST_F(FontManagerTest, FileStemFallbackIsCached) {
    ASSERT_TRUE(m->RegisterFont(L"Registered", L"/fonts/FZKai.ttf"));
    ASSERT_TRUE(m->RegisterFont(L"NoStem", L"/fonts/.ttf"));

    const wchar_t* given = L"FZKai,Bold";
    const wchar_t* resolved = reinterpret_cast<const wchar_t*>(1);
    CUnicodeString path;
    EXPECT_TRUE(m->GetFontPath(given, path, &resolved));
    EXPECT_EQ(Text(path), L"/fonts/FZKai.ttf");
    EXPECT_EQ(resolved, nullptr);  // found by the fallback, not by the table

    // The second lookup comes from the file table, with the caller's name.
    resolved = nullptr;
    EXPECT_TRUE(m->GetFontPath(given, path, &resolved));
    EXPECT_EQ(resolved, given);

    // Equal to the stem ignoring case; inside the name only case-sensitively.
    EXPECT_EQ(PathOf(L"fzkai"), L"/fonts/FZKai.ttf");
    EXPECT_EQ(PathOf(L"fzkai,Italic"), L"<none>");
    // The cache is keyed by the normalised name, so other spellings of a
    // cached name find it too.
    EXPECT_EQ(PathOf(L"fzkai, bold"), L"/fonts/FZKai.ttf");
    // An empty stem matches nothing.
    EXPECT_EQ(PathOf(L"Anything"), L"<none>");
}

TEST_F(FontManagerTest, FindFontInName) {
    ASSERT_TRUE(m->RegisterFontInfo({L"Kai", nullptr, 0, L"/f/kai.ttf", nullptr, 0}));
    const wchar_t* aliases[] = {L"Ming"};
    ASSERT_TRUE(m->RegisterFontInfo({L"Song", aliases, 1, L"/f/song.ttf", nullptr, 0}));
    CUnicodeString out;
    EXPECT_TRUE(m->FindFontInName(CUnicodeString(L"xx-ming-Bold"), out));
    EXPECT_EQ(Text(out), L"song");
    EXPECT_TRUE(m->FindFontInName(CUnicodeString(L"kaiti"), out));
    EXPECT_EQ(Text(out), L"kai");
    EXPECT_FALSE(m->FindFontInName(CUnicodeString(L"Kaiti"), out));  // case-sensitive
}

TEST_F(FontManagerTest, CharsetsAndDefaults) {
    EXPECT_EQ(m->GetFontCharset(L"Garamond"), kFontCharsetANSI);
    EXPECT_EQ(m->GetFontCharset(L"\x5B8B\x4F53"), kFontCharsetGB);
    EXPECT_EQ(m->GetFontCharset(L"A\x4E00"), kFontCharsetGB);
    EXPECT_EQ(m->GetFontCharset(L"A\x4DFF"), kFontCharsetANSI);
    ASSERT_TRUE(m->RegisterFont(L"\x5B8B\x4F53", L"/f/song.ttf"));
    EXPECT_EQ(m->GetFontCharset(L"\x5B8B\x4F53"), kFontCharsetANSI);  // the charset lists stay empty

    EXPECT_EQ(m->GetDefaultFontName(129), nullptr);
    EXPECT_EQ(m->GetDefaultFontPath(129), nullptr);
    EXPECT_EQ(std::wstring(m->GetDefaultFontPath(kFontCharsetGB)), L"simsun.TTF");
    EXPECT_EQ(std::wstring(m->GetDefaultFontName(kFontCharsetANSI)), L"arial");
    EXPECT_EQ(std::wstring(m->GetDefaultFontPath(kFontCharsetJapanese)), L"msmincho.ttc");

    // A name without a file leaves the default untouched.
    EXPECT_FALSE(m->SetDefaultFont(L"Nowhere", kFontCharsetGB));
    EXPECT_EQ(std::wstring(m->GetDefaultFontPath(kFontCharsetGB)), L"simsun.TTF");
    EXPECT_FALSE(m->SetDefaultFont(nullptr, kFontCharsetGB));

    const wchar_t* aliases[] = {L"Song"};
    ASSERT_TRUE(m->RegisterFontInfo({L"Noto Serif CJK", aliases, 1, L"/f/noto.otf", nullptr, 0}));
    EXPECT_TRUE(m->SetDefaultFont(L"Song", kFontCharsetGB));
    EXPECT_EQ(std::wstring(m->GetDefaultFontName(kFontCharsetGB)), L"notoserifcjk");
    EXPECT_EQ(std::wstring(m->GetDefaultFontPath(kFontCharsetGB)), L"/f/noto.otf");
    EXPECT_FALSE(m->SetDefaultFont(L"Song", 129));

    std::vector<CUnicodeString> list;
    EXPECT_TRUE(m->GetFontAliases(L"Song", list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
