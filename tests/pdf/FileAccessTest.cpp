// The file-operation layer: the kit's file operation over a path, the
// resource file objects and the working folder of the system layer.
#include "pdf/parser/DFEFile.h"
#include "pdf/parser/DFESystemLayer.h"
#include "pdf/parser/DPKInternalFileOp.h"
#include "pdf/parser/FileMappingEngine.h"

#include "foundation/CodePage.h"

#include <gtest/gtest.h>

#include "support/TestTempDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "support/WholeFile.h"

namespace {

// A private folder in the temporary directory, removed with what the test
// put in it.
class TempFolder {
public:
    TempFolder()
    {
        const std::wstring made = testsupport::MakePrivateTestFolder(L"lectra-pdf-");
        m_path.assign(made.begin(), made.end());  // test folders have ASCII names
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::string m_path;
};

std::wstring Wide(const std::string& utf8)
{
    wchar_t* wide = nullptr;
    const int64_t n = UTF8ToWide(&wide, utf8.c_str(), -1);
    std::wstring out = n >= 0 ? std::wstring(wide, size_t(n)) : std::wstring();
    delete[] wide;
    return out;
}

}  // namespace

TEST(InternalFileOp, ReadsSeeksAndMeasures)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Write("book.pdf", "%PDF-1.4\nhello");
    CDPKInternalFileOp file(Wide(path).c_str());
    ASSERT_TRUE(file.IsOpen());

    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "%PDF-");
    // The size leaves the position where it was.
    EXPECT_EQ(file.GetSize(), 14);
    EXPECT_EQ(file.Seek(0, kDPKSeekCurrent), 5);
    // An unknown origin answers 0 and leaves the position.
    EXPECT_EQ(file.Seek(2, 3), 0);
    EXPECT_EQ(file.Seek(0, kDPKSeekCurrent), 5);
    EXPECT_EQ(file.Seek(-5, kDPKSeekEnd), 9);
    EXPECT_EQ(file.Read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.Seek(1, kDPKSeekStart), 1);
    EXPECT_EQ(file.Read(buffer, 0), 0);

    // Read only: writing changes nothing.
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.SetMode(kDPKModeRead), 1);

    wchar_t stored[kDPKMaxPath];
    file.GetPath(stored);
    EXPECT_EQ(std::wstring(stored), Wide(path));

    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Read(buffer, 1), 0);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.Seek(0, kDPKSeekStart), 0);
}

TEST(InternalFileOp, SetModeReopensForWritingOnce)
{
    TempFolder folder;
    const std::string path = folder.Write("edit.pdf", "0123456789");
    CDPKInternalFileOp file(Wide(path).c_str());
    ASSERT_TRUE(file.IsOpen());
    char byte = 0;
    file.Seek(4, kDPKSeekStart);
    EXPECT_EQ(file.SetMode(kDPKModeReadWrite), 1);
    EXPECT_EQ(file.Seek(0, kDPKSeekCurrent), 4);  // the position is kept

    // A second request does not reopen: with the file gone from its folder
    // a reopening would fail.
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(file.SetMode(kDPKModeReadWrite), 1);
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '4');
    // Switching from reading to writing and back works on one stream.
    EXPECT_EQ(file.Write("X", 1), 1);
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '6');
    EXPECT_EQ(file.Seek(5, kDPKSeekStart), 5);
    EXPECT_EQ(file.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'X');
    // Read only cannot be asked for again.
    EXPECT_EQ(file.SetMode(kDPKModeRead), 0);
}

TEST(InternalFileOp, WritesGoToTheFile)
{
    TempFolder folder;
    const std::string path = folder.Write("append.pdf", "abc");
    {
        CDPKInternalFileOp file(Wide(path).c_str());
        ASSERT_EQ(file.SetMode(kDPKModeReadWrite), 1);
        EXPECT_EQ(file.Seek(0, kDPKSeekEnd), 3);
        EXPECT_EQ(file.Write("de", 2), 2);
        EXPECT_EQ(file.WriteAlt("f", 1), 1);
        EXPECT_EQ(file.GetSize(), 6);
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(testsupport::ReadWholeStream<std::string>(in), "abcdef");
}

TEST(InternalFileOp, UnopenableAndOverlongPathsLeaveNoFileAndNoPath)
{
    TempFolder folder;
    const std::wstring missing = Wide(folder.Path() + "/missing.pdf");
    const std::wstring overlong = Wide(folder.Path() + "/" + std::string(kDPKMaxPath, 'a'));
    for (const wchar_t* path : {missing.c_str(), overlong.c_str(), static_cast<const wchar_t*>(nullptr)}) {
        CDPKInternalFileOp file(path);
        EXPECT_FALSE(file.IsOpen());
        char buffer[4];
        EXPECT_EQ(file.GetSize(), 0);
        EXPECT_EQ(file.Seek(0, kDPKSeekEnd), 0);
        EXPECT_EQ(file.Read(buffer, 4), 0);
        EXPECT_EQ(file.Write("x", 1), 0);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_EQ(file.SetMode(kDPKModeReadWrite), 0);
        EXPECT_EQ(file.SetMode(kDPKModeRead), 0);
        wchar_t stored[kDPKMaxPath];
        stored[0] = L'?';
        file.GetPath(stored);
        EXPECT_EQ(stored[0], 0);
    }

    // SetPath keeps the old path when the new one does not fit a caller's
    // buffer of kDPKMaxPath characters.
    const std::string path = folder.Write("kept.pdf", "x");
    CDPKInternalFileOp file(Wide(path).c_str());
    file.SetPath(std::wstring(kDPKMaxPath, L'b').c_str());
    wchar_t stored[kDPKMaxPath];
    file.GetPath(stored);
    EXPECT_EQ(std::wstring(stored), Wide(path));
    const std::wstring longest(kDPKMaxPath - 1, L'c');
    file.SetPath(longest.c_str());
    file.GetPath(stored);
    EXPECT_EQ(std::wstring(stored), longest);
}

TEST(InternalFileOp, NonASCIIFolderOpensUnderTheCLocale)
{
    // The C locale names no character set; paths then convert as UTF-8.
    setenv("LC_ALL", "C", 1);
    EXPECT_STREQ(GetLocaleCharset(), "UTF-8");
    TempFolder folder;
    const std::string inner = folder.Path() + "/Bücher 书籍";
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    const std::string path = inner + "/Été.pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.7";
    CDPKInternalFileOp file(Wide(path).c_str());
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 8);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 8), 8);
    EXPECT_EQ(std::string(buffer, 8), "%PDF-1.7");
}

TEST(DFEFile, ReadLineKeepsLineEnds)
{
    TempFolder folder;
    const std::string path = folder.Write("lines.txt", "ab\r\ncd\ref\n\rg");
    struct Case {
        int32_t size;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {10, {"ab\r\n", "cd\r", "ef\n", "\r", "g"}},
        // A line split by the size: the next call reads the rest.
        {3, {"ab", "\r\n", "cd", "\r", "ef", "\n", "\r", "g"}},
        // CR LF with room for the CR only: the LF is part of the same end.
        {4, {"ab\r", "cd\r", "ef\n", "\r", "g"}},
    };
    for (const Case& c : cases) {
        CDFEFile file;
        ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
        std::vector<std::string> lines;
        char buffer[16];
        for (int32_t n; (n = file.ReadLine(buffer, c.size)) > 0;) {
            EXPECT_EQ(buffer[n], 0);
            lines.emplace_back(buffer, size_t(n));
        }
        EXPECT_EQ(lines, c.lines) << "size " << c.size;
    }

    CDFEFile file;
    char buffer[4];
    EXPECT_EQ(file.ReadLine(buffer, 4), 0);
    EXPECT_EQ(file.GetChar(), -1);
    EXPECT_EQ(file.Seek(0, SEEK_SET), -1);
    EXPECT_EQ(file.Read(buffer, 4), 0);
    EXPECT_EQ(file.Open((folder.Path() + "/none").c_str(), "rb"), 0);
    ASSERT_EQ(file.Open(path.c_str(), "rb"), 1);
    EXPECT_EQ(file.GetChar(), 'a');
    EXPECT_EQ(file.Rewind(), 0);
    EXPECT_EQ(file.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
}

TEST(FileMappingEngine, MapsWholeFilesInModeOneOnly)
{
    TempFolder folder;
    const std::string bytes("\x00\x01\x02 table", 9);
    const std::string path = folder.Write("table.dat", bytes);
    CFileMappingEngine engine;
    EXPECT_EQ(engine.MapFile(path.c_str(), 0), nullptr);
    const uint8_t* data = engine.MapFile(path.c_str(), CFileMappingEngine::kMapRead);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(engine.GetLength(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 9), bytes);
    engine.Unmap();
    EXPECT_EQ(engine.GetLength(), 0u);
    EXPECT_EQ(engine.MapFile((folder.Path() + "/none").c_str(), CFileMappingEngine::kMapRead), nullptr);
}

TEST(DFESystemLayer, WorkingFolderFallsBackToTheCurrentFolder)
{
    CDFESystemLayer layer;
    IDFESystemFileIO* io = layer.GetFileIO();
    ASSERT_NE(io, nullptr);
    char buffer[4096];
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    EXPECT_EQ(io->GetWorkingDirectory(sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, current);

    io->SetWorkingDirectory("/books/work/");
    io->GetWorkingDirectory(sizeof buffer, buffer);
    EXPECT_STREQ(buffer, "/books/work/");
    // A small destination gets the start, terminated.
    io->GetWorkingDirectory(7, buffer);
    EXPECT_STREQ(buffer, "/books");
}
