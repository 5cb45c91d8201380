// The EU code conversion: family names, the lookup code of a character, and
// conversions through a table written here in the file's 12-byte record form
// (no table ships with the bundle).
#include <gtest/gtest.h>

#include "../FontsTestSupport.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLEUCodeCovert.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace fontstest;

// One record: EU code, separator, GBK code, a blank and a line break.
std::string TableRecord(const char* eu, const char* gbk)
{
    return std::string(eu) + "," + gbk + " \r\n";
}

// A resource folder whose table holds the records.
struct TableFolder {
    TempDir dir;
    std::wstring folder;

    explicit TableFolder(const std::string& table)
    {
        folder = dir.WFile("bundle");
        EosCreateDirectory(folder.c_str());
        EosCreateDirectory((folder + L"/Resource").c_str());
        EosCreateDirectory((folder + L"/Resource/CodeConvert").c_str());
        WriteFileBytes(Narrow(folder) + "/Resource/CodeConvert/EUtoGBK.dat", ToBytes(table));
    }
};

TEST(EUCodeConvert, FamilyNamesAreEAndUAndADashAndAFamilyCode)
{
    const std::pair<const wchar_t*, bool> names[] = {
        {L"EU-hz", true},  {L"eu-QV", true},   {L"Eu-fx", true},   {L"eU-BX", true},
        {L"eu-", false},   {L"eu-BZx", false}, {L"eu*-BZ", false}, {L"ue-BZ", false},
        {L"eu-ZZ", false}, {L"eu BZ", false},  {L"", false},       {nullptr, false},
    };
    for (const auto& [name, expected] : names) {
        SCOPED_TRACE(name != nullptr ? Narrow(name) : "null");
        EXPECT_EQ(expected, CXPLEUCodeCovert::IsEUFontName(name));
    }
}

TEST(EUCodeConvert, CharactersAreLookedUpByTheirGBKOrFullWidthCode)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {L'A', 0xA3C1}, {L' ', 0xA1A1}, {L'$', 0xA1E7}, {L'-', 0xAAB2}, {L'.', 0xAAB1},
        {L'~', 0xA1AB}, {L'}', 0xA3FD}, {L'!', 0xA3A1}, {0x7F, 0x7F},    {0x1F, 0x1F},
        // Two GBK bytes: U+4E2D is D6 D0, U+3000 (ideographic space) A1 A1.
        {0x4E2D, 0xD6D0}, {0x3000, 0xA1A1},
        // No GBK form at all: nothing to look up.
        {0x1F600, 0},
    };
    for (const auto& [character, code] : cases) {
        SCOPED_TRACE(character);
        EXPECT_EQ(code, CXPLEUCodeCovert::GBKLookupCode(character));
    }
}

TEST(EUCodeConvert, ATableOfTwelveByteRecordsConvertsBothWays)
{
    // EU B0A1 and B0A2 are GBK for U+554A and U+963F; the EU family's map
    // answers for them where a Unicode font answers for "A" and a blank.
    const std::string table = TableRecord("0041", "3041") + TableRecord("B0A1", "A3C1") + TableRecord("B0A2", "A1A1") +
                              TableRecord("B0A3", "A3C1") + TableRecord("d6d0", "D6D0");
    TableFolder bundle(table);
    CXPLEUCodeCovert converter;
    ASSERT_EQ(1, converter.SetResourceFolder(bundle.folder.c_str()));
    EXPECT_EQ(Narrow(bundle.folder) + "/", Text(converter.GetResourceFolder()));

    EXPECT_EQ(0x554Au, converter.UnicodeToEUChar(L'A'));  // the first row of A3C1
    EXPECT_EQ(0x963Fu, converter.UnicodeToEUChar(L' '));
    EXPECT_EQ(0x4E2Du, converter.UnicodeToEUChar(0x4E2D));
    EXPECT_EQ(0u, converter.UnicodeToEUChar(L'B'));
    EXPECT_EQ(5u, converter.GetRowCount());

    const std::pair<uint32_t, uint32_t> halving[] = {
        {0x0041, 0x3041}, {0xB0A1, 0xA3C1}, {0xB0A2, 0xA1A1}, {0xB0A3, 0xA3C1},
        {0xD6D0, 0xD6D0}, {0xB0A0, 0},      {0xFFFF, 0},      {0, 0},
    };
    for (const auto& [eu, gbk] : halving) {
        SCOPED_TRACE(eu);
        EXPECT_EQ(gbk, converter.EUToGBK(eu));
        EXPECT_EQ(gbk, converter.Convert(eu));
    }

    // A table of one row is compared directly.
    TableFolder one(TableRecord("B0A1", "A3C1"));
    CXPLEUCodeCovert single;
    ASSERT_EQ(1, single.SetResourceFolder(one.folder.c_str()));
    EXPECT_EQ(0xA3C1u, single.EUToGBK(0xB0A1));
    EXPECT_EQ(0u, single.EUToGBK(0xB0A2));
}

TEST(EUCodeConvert, TheLastPartialRecordIsIgnored)
{
    // 25 bytes: two records and one byte more.
    TableFolder bundle(TableRecord("B0A1", "A3C1") + TableRecord("B0A2", "A1A1") + "B");
    CXPLEUCodeCovert converter;
    converter.SetResourceFolder(bundle.folder.c_str());
    const std::wstring path = bundle.folder + L"/" + kXPLEUTableFile;
    EXPECT_EQ(25, EosGetFileSize(path.c_str()));
    ASSERT_EQ(1, converter.LoadTable(path.c_str()));
    EXPECT_EQ(2u, converter.GetRowCount());
    EXPECT_EQ(0xA1A1u, converter.EUToGBK(0xB0A2));
}

TEST(EUCodeConvert, AMissingTableAnswersZeroFromThenOn)
{
    TempDir dir;
    const std::wstring folder = dir.WFile("empty");
    EosCreateDirectory(folder.c_str());
    CXPLEUCodeCovert converter;
    EXPECT_EQ(0, converter.SetResourceFolder(L""));
    EXPECT_EQ(0, converter.SetResourceFolder(nullptr));
    ASSERT_EQ(1, converter.SetResourceFolder((folder + L"/").c_str()));
    EXPECT_EQ(Narrow(folder) + "/", Text(converter.GetResourceFolder()));
    EXPECT_EQ(0u, converter.UnicodeToEUChar(L'A'));
    EXPECT_TRUE(converter.IsLoaded());

    // A table that appears later is not read: the first try was the one.
    EosCreateDirectory((folder + L"/Resource").c_str());
    EosCreateDirectory((folder + L"/Resource/CodeConvert").c_str());
    WriteFileBytes(Narrow(folder) + "/Resource/CodeConvert/EUtoGBK.dat", ToBytes(TableRecord("B0A1", "A3C1")));
    EXPECT_EQ(0u, converter.UnicodeToEUChar(L'A'));
    EXPECT_EQ(0u, converter.EUToGBK(0xB0A1));
    EXPECT_EQ(0, converter.LoadTable((folder + L"/missing.dat").c_str()));
}

TEST(EUCodeConvert, TheFontEngineHandsItsResourceFolderToItsConverter)
{
    TableFolder bundle(TableRecord("B0A1", "A3C1"));
    CXPLFontEngine engine;
    engine.SetCodeConvertOwner(bundle.folder.c_str());
    ASSERT_NE(nullptr, engine.GetCodeConverter());
    EXPECT_EQ(Narrow(bundle.folder), Text(engine.GetCodeConvertOwner()));
    EXPECT_EQ(0x554Au, engine.GetCodeConverter()->UnicodeToEUChar(L'A'));
}

}  // namespace
