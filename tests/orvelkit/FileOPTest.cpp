// The PDF kit's file operation over a path: reading, seeking and sizing,
// the switch to reading and writing, paths (too long, beyond 16 bits), and
// reference counts that never delete.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engines/pdf/COVKFileOP.h"
#include "core/Files.h"
#include "support/WholeFile.h"

namespace {

std::wstring FileOPWide(const std::string& utf8Path) {
    // The test's paths are ASCII but for the characters given in their
    // code points.
    return std::wstring(utf8Path.begin(), utf8Path.end());
}

std::string FileOPRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

TEST(FileOP, ReadsSeeksAndSizesWithoutMovingThePosition) {
    plat::fs::TempFolder folder("lectra-fileop-");
    const std::string path = folder.path() + "/book.pdf";
    std::ofstream(path, std::ios::binary) << "0123456789abcdef";
    COVKFileOP file(FileOPWide(path).c_str(), 7);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(kDPKModeRead, file.mode());
    EXPECT_EQ(4, file.Seek(4, kDPKSeekStart));
    EXPECT_EQ(16, file.GetSize());
    EXPECT_EQ(4, file.Seek(0, kDPKSeekCurrent));
    char bytes[8] = {};
    EXPECT_EQ(3, file.Read(bytes, 3));
    EXPECT_EQ(std::string("456"), std::string(bytes, 3));
    EXPECT_EQ(14, file.Seek(-2, kDPKSeekEnd));
    EXPECT_EQ(2, file.Read(bytes, 8));
    // An unknown origin answers 0 and moves nothing.
    EXPECT_EQ(0, file.Seek(3, 3));
    EXPECT_EQ(16, file.Seek(0, kDPKSeekCurrent));
    EXPECT_EQ(0, file.Read(nullptr, 4));
    EXPECT_EQ(1, file.Reserved1());
    EXPECT_EQ(0, file.Reserved2());
    EXPECT_EQ(0, file.Close());
    // Close does nothing: the file is still read.
    EXPECT_EQ(0, file.Seek(0, kDPKSeekStart));
    EXPECT_EQ(1, file.Read(bytes, 1));

    // Counting references never deletes the object.
    EXPECT_EQ(1, file.AddRef());
    EXPECT_EQ(0, file.Release());
    EXPECT_EQ(-1, file.Release());
    EXPECT_EQ(16, file.GetSize());
}

TEST(FileOP, ReadingAndWritingKeepsThePositionAndReopensOnce) {
    plat::fs::TempFolder folder("lectra-fileop-");
    const std::string path = folder.path() + "/book.pdf";
    std::ofstream(path, std::ios::binary) << "0123456789";
    COVKFileOP file(FileOPWide(path).c_str(), 0);
    // Writing to a file opened read only fails, and says so.
    EXPECT_EQ(0, file.Write("xx", 2));
    EXPECT_EQ(1, file.SetMode(kDPKModeRead));
    EXPECT_EQ(kDPKModeRead, file.mode());
    file.Seek(3, kDPKSeekStart);
    EXPECT_EQ(1, file.SetMode(kDPKModeReadWrite));
    EXPECT_EQ(kDPKModeReadWrite, file.mode());
    EXPECT_EQ(3, file.Seek(0, kDPKSeekCurrent));
    EXPECT_EQ(2, file.Write("AB", 2));
    EXPECT_EQ(0, file.Write(nullptr, 2));
    EXPECT_EQ(2, file.WriteAlt("CD", 2));
    // Asked again, the file is not reopened (it is gone from its folder and
    // stays usable); mode 0 answers 1 and changes nothing.
    std::filesystem::remove(path);
    EXPECT_EQ(1, file.SetMode(kDPKModeReadWrite));
    EXPECT_EQ(1, file.SetMode(kDPKModeRead));
    EXPECT_EQ(kDPKModeReadWrite, file.mode());
    EXPECT_EQ(7, file.Seek(0, kDPKSeekCurrent));
    EXPECT_EQ(10, file.GetSize());

    std::ofstream(path, std::ios::binary) << "0123456789";
    {
        COVKFileOP second(FileOPWide(path).c_str(), 0);
        ASSERT_EQ(1, second.SetMode(kDPKModeReadWrite));
        second.Seek(0, kDPKSeekEnd);
        EXPECT_EQ(3, second.Write("end", 3));
    }
    EXPECT_EQ("0123456789end", FileOPRead(path));

    // A file that cannot be reopened for writing leaves no file.
    std::ofstream(path, std::ios::binary) << "x";
    COVKFileOP readOnly(FileOPWide(path).c_str(), 0);
    std::filesystem::remove(path);
    EXPECT_EQ(0, readOnly.SetMode(kDPKModeReadWrite));
    EXPECT_EQ(0, readOnly.GetSize());
    char byte = 0;
    EXPECT_EQ(0, readOnly.Read(&byte, 1));
}

TEST(FileOP, PathsAreKeptWholeAndTooLongOnesRefused) {
    plat::fs::TempFolder folder("lectra-fileop-");
    // A name with a character beyond 16 bits opens by its UTF-8 bytes.
    const std::string utf8Name = "/b\xF0\xA0\x80\x80k.pdf";
    std::ofstream(folder.path() + utf8Name, std::ios::binary) << "%PDF";
    const std::wstring wide = FileOPWide(folder.path()) + L"/b" + wchar_t(0x20000) + L"k.pdf";
    COVKFileOP file(wide.c_str(), 0);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(4, file.GetSize());
    wchar_t back[kDPKMaxPath] = {};
    file.GetPath(back);
    EXPECT_EQ(wide, std::wstring(back));
    // SetPath changes the answer, not the file read.
    file.SetPath(L"/elsewhere.pdf");
    file.GetPath(back);
    EXPECT_EQ(L"/elsewhere.pdf", std::wstring(back));
    EXPECT_EQ(4, file.GetSize());
    file.SetPath(std::wstring(kDPKMaxPath, L'x').c_str());
    file.GetPath(back);
    EXPECT_EQ(L"/elsewhere.pdf", std::wstring(back));

    // 1,023 characters fit; 1,024 do not, even when the file exists.
    const std::string base = folder.path() + "/";
    for (size_t length : {size_t(kDPKMaxPath - 1), size_t(kDPKMaxPath), size_t(3000)}) {
        std::string name = base;
        while (name.size() < length) {
            const size_t left = length - name.size();
            name += left > 200 ? std::string(199, 'd') + "/" : std::string(left, 'f');
            if (name.back() == '/') std::filesystem::create_directory(name);
        }
        std::ofstream(name, std::ios::binary) << "abc";
        ASSERT_TRUE(std::filesystem::exists(name)) << length;
        COVKFileOP longPath(FileOPWide(name).c_str(), 0);
        EXPECT_EQ(length < size_t(kDPKMaxPath), longPath.IsOpen()) << length;
        wchar_t got[kDPKMaxPath] = {L'?'};
        longPath.GetPath(got);
        EXPECT_EQ(length < size_t(kDPKMaxPath) ? FileOPWide(name) : std::wstring(), std::wstring(got)) << length;
        EXPECT_EQ(length < size_t(kDPKMaxPath) ? 3 : 0, longPath.GetSize()) << length;
    }

    COVKFileOP missing(L"/no/such/file.pdf", 0);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(0, missing.GetSize());
    EXPECT_EQ(0, missing.Seek(1, kDPKSeekStart));
    COVKFileOP none(nullptr, 0);
    EXPECT_FALSE(none.IsOpen());
}

}  // namespace
