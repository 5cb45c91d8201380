// Digesters and their factory.
#include "crypto/XSLDigester.h"

#include <gtest/gtest.h>

#include "CryptoTestSupport.h"
#include "support/TestTempDirectory.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using cryptotest::ToHex;

// The caller of CreateXSLDigester owns the object. A name the factory does not know gives a null
// pointer, which tests have to check before use.
std::unique_ptr<CXSLDigester> Make(const wchar_t* name) { return std::unique_ptr<CXSLDigester>(CreateXSLDigester(name)); }

const unsigned char kAbc[] = {'a', 'b', 'c'};

// Each row holds a factory name, the digest length in bytes and the digest of "abc" in lower-case
// hex as ToHex writes it, two digits per byte.
const struct {
    const wchar_t* name;
    int length;
    const char* abc;
} kKinds[] = {
    {L"SHA-1", 20, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {L"MD5", 16, "900150983cd24fb0d6963f7d28e17f72"},
    {L"SHA-256", 32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
};

TEST(DigesterFactory, MatchesNamesExactly) {
    for (const auto& k : kKinds) {
        auto d = Make(k.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetLength(), k.length);
    }
    // Near misses in case, hyphen and trailing space, then other algorithms and the empty name:
    // the factory must not normalise what it is given.
    for (const wchar_t* name : {L"sha-1", L"SHA1", L"SHA-1 ", L"Sha-256", L"md5", L"MD4", L"SHA-512", L""}) {
        EXPECT_EQ(Make(name), nullptr);
    }
    EXPECT_EQ(Make(nullptr), nullptr);
}

TEST(DigesterBuffer, DigestsAndSizeQuery) {
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.length);
        auto d = Make(k.name);
        ASSERT_NE(d, nullptr);
        // A null output asks for the length only, so the capacity of 0 is not treated as too
        // small.
        EXPECT_EQ(d->Digest(kAbc, 3, nullptr, 0), k.length);  // size query
        // 40 bytes exceed the longest digest, 32, so there is always a marker byte right after the
        // result to show an overrun.
        std::vector<unsigned char> out(40, 0xEE);
        ASSERT_EQ(d->Digest(kAbc, 3, out.data(), static_cast<int>(out.size())), k.length);
        EXPECT_EQ(ToHex(out.data(), k.length), k.abc);
        EXPECT_EQ(out[static_cast<size_t>(k.length)], 0xEE);  // nothing beyond the digest
    }
}

TEST(DigesterBuffer, RefusesEmptyDataAndSmallBuffers) {
    auto sha1 = Make(L"SHA-1");
    ASSERT_NE(sha1, nullptr);
    std::vector<unsigned char> out(20, 0xEE);
    // Empty input is refused with -1, although the hash functions themselves define a digest for
    // an empty message.
    EXPECT_EQ(sha1->Digest(kAbc, 0, out.data(), 20), -1);
    EXPECT_EQ(sha1->Digest(kAbc, -3, out.data(), 20), -1);
    EXPECT_EQ(sha1->Digest(nullptr, 3, out.data(), 20), -1);
    // 16 bytes would hold an MD5 digest but not the 20 of SHA-1. The call fails as a whole and
    // writes no shortened digest, as the untouched markers below confirm.
    EXPECT_EQ(sha1->Digest(kAbc, 3, out.data(), 16), -1);
    EXPECT_EQ(out, std::vector<unsigned char>(20, 0xEE));
}

// Gives each test a folder of its own and records the narrow path of every file written there, so
// that TearDown can clean up.
class DigesterFile : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring made = testsupport::MakePrivateTestFolder(L"digester");
        ASSERT_FALSE(made.empty());
        dir_.assign(made.begin(), made.end());  // test folders have ASCII names
    }
    void TearDown() override {
        // The files have to go first, because rmdir removes only an empty folder.
        for (const std::string& f : files_) std::remove(f.c_str());
        rmdir(dir_.c_str());
    }

    // Writes "abc" to a file of the given UTF-8 name and returns its wide path.
    std::wstring WriteAbc(const std::string& utf8Name, const std::wstring& wideName) {
        // The name comes in twice, as UTF-8 for fopen and as wide text for the digester. The
        // expected conversion is thus spelled out by the test and not computed.
        const std::string path = dir_ + "/" + utf8Name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(kAbc, 1, 3, f);
            std::fclose(f);
        }
        files_.push_back(path);
        return std::wstring(dir_.begin(), dir_.end()) + L"/" + wideName;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

TEST_F(DigesterFile, DigestsFilesByWidePath) {
    const std::wstring plain = WriteAbc("part.bin", L"part.bin");
    // A name outside ASCII reaches the file system as UTF-8.
    const std::wstring accented = WriteAbc("r\xC3\xA9sum\xC3\xA9-\xE6\x96\x87.bin", L"r\u00e9sum\u00e9-\u6587.bin");
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.length);
        auto d = Make(k.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->DigestFile(plain.c_str(), nullptr, 0), k.length);
        for (const std::wstring& path : {plain, accented}) {
            std::vector<unsigned char> out(32);
            ASSERT_EQ(d->DigestFile(path.c_str(), out.data(), 32), k.length);
            EXPECT_EQ(ToHex(out.data(), k.length), k.abc);
        }
        std::vector<unsigned char> out(32);
        // One byte short of the digest is refused for files just as it is for buffers.
        EXPECT_EQ(d->DigestFile(plain.c_str(), out.data(), k.length - 1), -1);
    }
}

TEST_F(DigesterFile, FailuresAreMinusOne) {
    auto d = Make(L"SHA-256");
    ASSERT_NE(d, nullptr);
    std::vector<unsigned char> out(32);
    const std::wstring missing = std::wstring(dir_.begin(), dir_.end()) + L"/missing.bin";
    const std::wstring folder(dir_.begin(), dir_.end());
    EXPECT_EQ(d->DigestFile(missing.c_str(), out.data(), 32), -1);
    // On POSIX systems a folder may open for reading and fail only at the first read, so this
    // covers a read error as well as a failed open.
    EXPECT_EQ(d->DigestFile(folder.c_str(), out.data(), 32), -1);
    EXPECT_EQ(d->DigestFile(L"", out.data(), 32), -1);
    EXPECT_EQ(d->DigestFile(nullptr, out.data(), 32), -1);
    // A lone surrogate has no narrow form.
    const wchar_t bad[] = {L'/', L't', L'm', L'p', L'/', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(d->DigestFile(bad, out.data(), 32), -1);
}

}  // namespace
