// The binary-XML stream (kind 4) made by the stream factory.
#include "SXCTestSupport.h"
#include "package/sxc/EosSXCStream.h"
#include "support/CapturedDiagnostics.h"
#include "support/TestTempDirectory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace sxctest {
namespace {

// Drives the binary-XML stream end to end: text written to the outer stream is encoded into an
// inner memory stream at a flush or close, and reading decodes it back to text behind an XML
// declaration. The fixture gives each test a schema file and a work directory in a private folder,
// so that leftover work files can be counted. The tests also look into the inner stream directly,
// which they open while the outer one is closed. Stream creation through the factory, which needs
// a registered maker, and the codes for failing content are covered as well.
const char kStreamKindSchema[] =
    "element Doc { attribute v type=int\n"
    "  element Line max=* { attribute n type=int required } }\n"
    "root Doc\n";

// Entries of a folder, without "." and "..": -1 when it does not exist.
int CountEntries(const std::wstring& folder)
{
    // Minus one for a removed folder is kept apart from zero for an empty one, as the tests check
    // both states.
    DIR* dir = opendir(Narrow(folder).c_str());
    if (!dir)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            ++count;
    }
    closedir(dir);
    return count;
}

class SXCStreamKind : public testing::Test {
protected:
    void SetUp() override
    {
        // Repeated before each test because one of them replaces the maker with null.
        SXCRegisterStreamKind();
        m_schemaPath = m_folder.File(L"doc.bsg");
        WriteFile(m_schemaPath, SchemaBytes(kStreamKindSchema));
        // The schema file lies beside the work directory, not in it, so whatever is counted in
        // there was put there by the stream.
        m_work = m_folder.File(L"work");
        ASSERT_TRUE(EosCreateDirectory(m_work.c_str()));
    }

    // The tests pass the result on to an SXC stream or to the factory and do not release it
    // themselves afterwards.
    IEosStream* NewInner()
    {
        IEosStream* inner = nullptr;
        EXPECT_EQ(CreateEosStream(&inner, kEosKindDynamicMemory, nullptr, kEosModeNone), kEosOK);
        return inner;
    }

    static Bytes ReadAllOf(IEosStream* stream)
    {
        Bytes out;
        // Smaller than the large test documents, so reading those takes several calls.
        char buffer[7000];
        int64_t got = 0;
        // Only a read that yields zero bytes ends the loop; a short read does not.
        do {
            EXPECT_EQ(stream->Read(buffer, sizeof buffer, &got), kEosOK);
            out.append(buffer, static_cast<size_t>(got));
        } while (got > 0);
        return out;
    }

    // Three lines give 116 bytes: 11 for the start tag, 33 for each line and 6 for the end tag.
    // The number in each line makes lost or swapped lines show in a comparison.
    static std::string Document(int lines)
    {
        std::string xml = "<Doc v=\"3\">";
        for (int i = 0; i < lines; ++i)
            xml += "<Line n=\"" + std::to_string(i) + "\">text of line " + std::to_string(i) + "</Line>";
        return xml + "</Doc>";
    }

    TempFolder m_folder;
    std::wstring m_schemaPath;
    std::wstring m_work;
};

TEST_F(SXCStreamKind, WritesBinaryXMLAndReadsTextBack)
{
    // The sizes are 116 bytes, written in one piece, and 153797 bytes, written in 154 pieces.
    for (int lines : {3, 4000}) {
        const std::string xml = Document(lines);
        IEosStream* inner = NewInner();
        auto* stream = new CEosSXCStream(inner, m_schemaPath.c_str(), m_work.c_str());
        EXPECT_EQ(stream->GetKind(), kEosKindSXC);
        ASSERT_EQ(stream->Open(kEosModeWrite), kEosOK);
        // Written in pieces; larger documents go through work files.
        for (size_t at = 0; at < xml.size(); at += 1000)
            ASSERT_EQ(stream->Write(xml.data() + at, static_cast<int64_t>(std::min<size_t>(1000, xml.size() - at))),
                      kEosOK);
        EXPECT_EQ(stream->GetLength(), static_cast<int64_t>(xml.size()));
        ASSERT_EQ(stream->Close(), kEosOK);

        // The inner stream holds the binary form.
        ASSERT_EQ(inner->Open(kEosModeRead), kEosOK);
        char magic[5] = {};
        int64_t got = 0;
        inner->Read(magic, 5, &got);
        EXPECT_EQ(std::string(magic, 5), "??SXC");
        // The small document cannot meet this bound: a quarter of 116 bytes is 29, and the fixed
        // header takes 27 before any offset table or content.
        if (lines > 100) {
            EXPECT_LT(inner->GetLength(), static_cast<int64_t>(xml.size()) / 4);
        }
        inner->Close();

        ASSERT_EQ(stream->Open(kEosModeRead), kEosOK);
        // The length of the text is unknown until it has been decoded; once read to the end, it
        // counts the declaration too.
        EXPECT_EQ(stream->GetLength(), -1);
        EXPECT_EQ(ReadAllOf(stream), kDeclaration + xml);
        EXPECT_EQ(stream->GetLength(), static_cast<int64_t>(sizeof kDeclaration - 1 + xml.size()));
        // Rewinding reads the same text without decoding again.
        ASSERT_EQ(stream->Rewind(), kEosOK);
        EXPECT_EQ(ReadAllOf(stream), kDeclaration + xml);

        // Work files are gone; the private folder lies in the work directory
        // and goes with the stream.
        const CUnicodeString folder = stream->GetPrivateFolder();
        ASSERT_FALSE(folder.IsEmpty());
        // Copied while the stream lives, since the path is still needed after the delete.
        const std::wstring folderPath = folder.GetBuffer();
        // The comparison includes the slash, so a sibling folder whose name merely starts with the
        // work directory's name would not match.
        EXPECT_EQ(folderPath.compare(0, m_work.size() + 1, m_work + L"/"), 0);
        struct stat info;
        ASSERT_EQ(stat(Narrow(folderPath).c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions, which must be the owner's
        // alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(CountEntries(folderPath), 0);
        stream->Close();
        delete stream;
        EXPECT_EQ(CountEntries(folderPath), -1);
    }
    EXPECT_EQ(CountEntries(m_work), 0);
}

TEST_F(SXCStreamKind, FactoryMakesKindFourOnceRegistered)
{
    const std::string xml = Document(2);
    IEosStream* inner = NewInner();
    EosSXCStreamParam param{inner, m_schemaPath.c_str(), m_work.c_str()};
    IEosStream* stream = nullptr;
    // The factory gets the write mode, so the stream takes data without a separate Open call.
    ASSERT_EQ(CreateEosStream(&stream, kEosKindSXC, &param, kEosModeWrite), kEosOK);
    ASSERT_EQ(stream->Write(xml.data(), static_cast<int64_t>(xml.size())), kEosOK);
    ASSERT_EQ(stream->Flush(), kEosOK);
    // Writing after an encoding starts a new document that replaces the
    // inner content at the next flush.
    const std::string second = Document(5);
    ASSERT_EQ(stream->Write(second.data(), static_cast<int64_t>(second.size())), kEosOK);
    ASSERT_EQ(stream->Close(), kEosOK);

    IEosStream* clone = stream->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetKind(), kEosKindSXC);
    ASSERT_EQ(stream->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(ReadAllOf(stream), kDeclaration + second);
    ReleaseEosStream(&stream);
    ReleaseEosStream(&clone);

    // Failures: an unreadable schema, missing arguments, no maker.
    struct Case {
        const wchar_t* schema;
        const wchar_t* work;
    } refused[] = {
        {L"/nonexistent/schema.bsg", m_work.c_str()},
        {nullptr, m_work.c_str()},
        {m_schemaPath.c_str(), nullptr},
        {L"", m_work.c_str()},
    };
    for (const Case& c : refused) {
        // Each attempt gets its own inner stream, so no case depends on what the previous refusal
        // did with its one.
        EosSXCStreamParam bad{NewInner(), c.schema, c.work};
        IEosStream* none = nullptr;
        EXPECT_EQ(CreateEosStream(&none, kEosKindSXC, &bad, kEosModeNone), kEosCannotConstruct);
        EXPECT_EQ(none, nullptr);
    }
    EosRegisterSXCStreamMaker(nullptr);
    EosSXCStreamParam unregistered{NewInner(), m_schemaPath.c_str(), m_work.c_str()};
    IEosStream* none = nullptr;
    EXPECT_EQ(CreateEosStream(&none, kEosKindSXC, &unregistered, kEosModeNone), kEosCannotConstruct);
    // The registration outlives this test, so the maker is put back for whatever runs next in the
    // process.
    SXCRegisterStreamKind();
}

TEST_F(SXCStreamKind, AnEmptyWorkDirectoryMeansTheTemporaryDirectory)
{
    auto* stream = new CEosSXCStream(NewInner(), m_schemaPath.c_str(), L"");
    const std::wstring temp = testsupport::TestTempDirectory() + L"/";
    EXPECT_EQ(std::wstring(stream->GetWorkDirectory().GetBuffer()), temp);
    ASSERT_EQ(stream->Open(kEosModeWrite), kEosOK);
    const std::string xml = Document(3000);
    ASSERT_EQ(stream->Write(xml.data(), static_cast<int64_t>(xml.size())), kEosOK);
    ASSERT_EQ(stream->Flush(), kEosOK);
    const std::wstring folder = stream->GetPrivateFolder().GetBuffer();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(folder.rfind(temp + L"~~SXC", 0), 0u) << testing::PrintToString(folder);
    EXPECT_EQ(CountEntries(folder), 0);
    delete stream;
    EXPECT_EQ(CountEntries(folder), -1);
    EXPECT_THROW(CEosSXCStream(NewInner(), L"", L""), std::runtime_error);
}

TEST_F(SXCStreamKind, CodecFailuresAnswerTheirCodes)
{
    // A document outside the schema cannot be encoded.
    IEosStream* inner = NewInner();
    auto* stream = new CEosSXCStream(inner, m_schemaPath.c_str(), m_work.c_str());
    ASSERT_EQ(stream->Open(kEosModeWrite), kEosOK);
    const std::string wrong = "<Other/>";
    ASSERT_EQ(stream->Write(wrong.data(), static_cast<int64_t>(wrong.size())), kEosOK);
    {
        // The capture covers just the flush that is expected to fail, and ends before the close.
        testsupport::CapturedDiagnostics quiet;
        EXPECT_EQ(stream->Flush(), kEosEncodeFailed);
    }
    // The failure was already answered by the flush; closing must not report it a second time.
    EXPECT_EQ(stream->Close(), kEosOK);

    // Damaged binary content cannot be decoded: the read answers the
    // failure with nothing.
    ASSERT_EQ(inner->Open(kEosModeWrite), kEosOK);
    // The signature is right, but the 13 bytes end well before the 27 that a full header takes.
    ASSERT_EQ(inner->Write("??SXC garbage", 13), kEosOK);
    inner->Close();
    ASSERT_EQ(stream->Open(kEosModeRead), kEosOK);
    int32_t byte = 0;
    EXPECT_EQ(stream->PeekByte(&byte), 12070291);
    char buffer[16];
    // Starts at -1 so that the zero checked below must have been stored by Read.
    int64_t got = -1;
    // The peek has already failed by now; the read must still answer the failure and not a plain
    // end of data.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &got), kEosDecodeFailed);
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(stream->IsEOF());
    stream->Close();

    // An empty inner stream reads as an empty document.
    ASSERT_EQ(inner->Open(kEosModeWrite), kEosOK);
    // Opening for writing and closing with nothing written empties the inner stream of the damaged
    // bytes.
    inner->Close();
    ASSERT_EQ(stream->Open(kEosModeRead), kEosOK);
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &got), kEosOK);
    EXPECT_EQ(got, 0);
    // Not even the declaration is produced in this case.
    EXPECT_EQ(stream->GetLength(), 0);
    delete stream;
}

}  // namespace
}  // namespace sxctest
