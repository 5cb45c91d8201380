// Text resources found by names that documents supply: only plain names are
// used, and a file outside the resource's folder is never read, whether the
// name climbs out, is absolute, is too long, or reaches it through a link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestTempDirectory.h"
#include "pdf/text/TextResourceFile.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class TextResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring folder = testsupport::MakePrivateTestFolder(L"textres");
        ASSERT_FALSE(folder.empty());
        root = fs::path(folder);
        bundle = (root / "bundle").string() + "/";
        Write(root / "bundle/Resource/CMap/UniGB-UCS2-H", "good cmap");
        // Files a hostile name would reach.
        Write(root / "planted", "secret outside the bundle");
        Write(root / "bundle/Resource/planted", "secret beside the CMap folder");
        fs::create_symlink(root / "planted", root / "bundle/Resource/CMap/LinkOut");
    }
    void TearDown() override { fs::remove_all(root); }

    bool Read(const std::string& name, std::vector<uint8_t>& bytes, size_t cap = 1 << 20) {
        return ReadResourceFile(bundle, kCMapFolder, name, "", cap, bytes);
    }

    fs::path root;
    std::string bundle;
};

TEST_F(TextResourceFileTest, PlantedFilesOutsideTheCMapFolderStayUnread) {
    const std::string planted = (root / "planted").string();
    const std::vector<std::string> hostile = {
        "../planted",
        "../../planted",
        "..",
        planted,                    // absolute
        std::string(300, 'A'),      // over-long
        "..%2fplanted",
        "sub/../../planted",
        "LinkOut",                  // a link inside that points outside
        "UniGB-UCS2-H\n",
        "",
    };
    for (const std::string& name : hostile) {
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_FALSE(Read(name, bytes)) << name;
        EXPECT_TRUE(bytes.empty()) << name;
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Read("UniGB-UCS2-H", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "good cmap");
    // A file over the size cap is refused as a whole.
    EXPECT_FALSE(Read("UniGB-UCS2-H", bytes, 4));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(Read("Missing-H", bytes));
}

TEST(TextResourceName, PlainNamesOnly) {
    struct Row {
        std::string name;
        bool safe;
    } rows[] = {
        {"Identity-H", true},
        {"UniGB-UCS2-H", true},
        {"Adobe-GB1", true},
        {"GBK2K_EUC+.H", true},
        {std::string(127, 'x'), true},
        {std::string(128, 'x'), false},
        {"", false},
        {"a..b", false},
        {"a/b", false},
        {"a\\b", false},
        {"Uni GB", false},
        {std::string("Uni\0GB", 6), false},
        {"\xC3\xA9", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsSafeResourceName(row.name), row.safe) << row.name;
        std::string path;
        EXPECT_EQ(BuildResourcePath("/res/", kCIDToUnicodeFolder, row.name, ".cidToUnicode", path), row.safe);
        if (row.safe) {
            EXPECT_EQ(path, "/res/Resource/CIDToUnicode/" + row.name + ".cidToUnicode");
        } else {
            EXPECT_TRUE(path.empty());
        }
    }
    std::string path;
    EXPECT_FALSE(BuildResourcePath("", kCMapFolder, "Identity-H", "", path));
}

}  // namespace
