// The lexer and the object parser over real PDF files made by other
// programs: every object found by a plain byte scan parses, and every
// stream's length, checked against the file, lands on its "endstream".
#include "PDFFileTestSupport.h"
#include "PDFTestSupport.h"

#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "support/WholeFile.h"

namespace {

// The offset is that of the first digit of the object number, counted from the start of the file.
struct Header {
    size_t offset;
    int32_t number;
    int32_t generation;
};

// "N G obj" at the start of a line, found without the lexer.
std::vector<Header> ScanHeaders(const std::string& bytes)
{
    std::vector<Header> headers;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A header counts only at the very start of the file or right after a CR or LF, so one
        // that is indented or follows other text on its line is passed over.
        if (i > 0 && bytes[i - 1] != '\n' && bytes[i - 1] != '\r')
            continue;
        size_t p = i;
        // Reads up to 10 digits from p and leaves p after them; the cap keeps the value well
        // inside int64_t. It returns false if there is no digit at p.
        auto number = [&](int64_t* value) {
            const size_t start = p;
            *value = 0;
            while (p < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[p])) && p - start < 10)
                *value = *value * 10 + (bytes[p++] - '0');
            return p > start;
        };
        int64_t n, g;
        // The order matters: p is checked against the size before bytes[p++] reads the separator
        // and steps over it. For "12 0 obj" at offset 0, n is 12 with p at 2, the space moves p to
        // 3, and g is 0 with p at 4, where " obj" matches.
        if (!number(&n) || p >= bytes.size() || bytes[p++] != ' ' || !number(&g))
            continue;
        // The second form accepts "12 0obj", with no space before the keyword. p is at most the
        // size here, so compare does not throw at the end of the file.
        if (bytes.compare(p, 4, " obj") == 0 || bytes.compare(p, 3, "obj") == 0)
            headers.push_back({i, int32_t(n), int32_t(g)});
    }
    return headers;
}

// Binary mode keeps line ends as they are in the file, which the offsets and stream lengths depend
// on.
std::string ReadCorpusFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

}  // namespace

TEST(CorpusSmoke, RealFilesTokeniseAndParse)
{
    const std::filesystem::path folder = LECTRA_PDF_CORPUS;
    // Without the corpus the test is skipped, not failed.
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    int files = 0;
    int checkedStreams = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pdf")
            continue;
        ++files;
        const std::string bytes = ReadCorpusFile(entry.path());
        const std::string name = entry.path().filename().string();

        // The whole file as one token sequence ends.
        size_t tokens = 0;
        {
            CPDFLexer* lexer = pdftest::MakeLexer(bytes);
            // Only an end token stops this loop, so a lexer that stopped moving forward would hang
            // here instead of failing a check.
            for (CDPKObjectHandle t = lexer->NextToken(); !t.IsEnd(); t = lexer->NextToken())
                ++tokens;
            lexer->Release();
        }
        EXPECT_GT(tokens, 10u) << name;

        // Two passes, so that lengths stored as objects of their own resolve.
        const std::vector<Header> headers = ScanHeaders(bytes);
        ASSERT_FALSE(headers.empty()) << name;
        CPDFParser document;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Header& h : headers) {
                // The parser sees the file from this header on, so the stream positions it reports
                // count from the header and are used below as indexes into tail, not into bytes.
                const std::string tail = bytes.substr(h.offset);
                pdftest::ParserOver p(tail, &document, document.GetNameTable());
                // The number, the generation and "obj" have to be consumed first, because
                // ParseObject is to begin at the object's body.
                ASSERT_EQ(p.Next().GetInteger(), h.number) << name << " at " << h.offset;
                ASSERT_EQ(p.Next().GetInteger(), h.generation) << name;
                ASSERT_TRUE(p.Next().IsSeparator(kOLSepObj)) << name;
                CDPKObjectHandle object = p.parser->ParseObject(nullptr, true, h.number, h.generation);
                // The first pass only fills the document's cache. An error is let through here,
                // since a /Length such as "8 0 R" may name an object that comes later in the file;
                // in the second pass the same error fails the test.
                if (pass == 0) {
                    if (object.GetKind() != kOLKindError)
                        document.CacheObject(h.number, h.generation, object);
                    continue;
                }
                ASSERT_NE(object.GetKind(), kOLKindError) << name << " object " << h.number;
                // Other kinds are done once they parse without error; the cast to COLStream below
                // relies on this check.
                if (object.GetKind() != kOLKindStream + 1)
                    continue;
                auto* stream = static_cast<COLStream*>(object.GetObject());
                auto* dict = static_cast<COLDict*>(stream->GetDict().GetObject());
                // Files from these writers declare their lengths exactly.
                EXPECT_EQ(stream->GetLength(), dict->Get("Length").GetInteger()) << name << " " << h.number;
                // Steps over one line end between the data and "endstream". With a start of 60 and
                // a length of 100, end is 160, and a CR LF there makes it 162. The pair is tested
                // first, or a lone CR match would stop at the LF.
                size_t end = size_t(stream->GetStart() + stream->GetLength());
                if (tail.compare(end, 2, "\r\n") == 0)
                    end += 2;
                else if (tail[end] == '\n' || tail[end] == '\r')
                    end += 1;
                EXPECT_EQ(tail.compare(end, 9, "endstream"), 0) << name << " object " << h.number;
                ++checkedStreams;
            }
        }
    }
    // These totals keep a nearly empty corpus from passing: at least 6 files and 21 streams have
    // to be checked.
    EXPECT_GT(files, 5);
    EXPECT_GT(checkedStreams, 20);
}

// The file parser opens every real file, loads every object it lists and
// decodes every stream. Only the encrypted file's streams may decode to
// nothing here (no password is given).
TEST(CorpusSmoke, RealFilesOpenLoadAndDecode)
{
    const std::filesystem::path folder = LECTRA_PDF_CORPUS;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no corpus at " << folder;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".pdf")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        pdfgen::MemoryDocument document(ReadCorpusFile(entry.path()));
        CPDFParser* parser = document.Parser();
        ASSERT_NE(parser, nullptr);
        ASSERT_TRUE(parser->IsValid());
        ASSERT_TRUE(parser->GetObject(parser->GetRootNumber(), parser->GetRootGeneration()).HasValue());
        // Object 0 is left out because PDF reserves it as the head of the free list.
        for (int32_t n = 1; n < parser->GetSize(); ++n) {
            const CPDFXRefEntry* xref = parser->GetEntry(n);
            // Entries of other types, such as free ones, have no object to load.
            if (xref->type != CPDFXRefEntry::kInUse && xref->type != CPDFXRefEntry::kCompressed)
                continue;
            const CDPKObjectHandle object = parser->GetObject(n, xref->generation);
            EXPECT_TRUE(object.HasValue()) << "object " << n;
            if (object.GetKind() != kOLKindStream + 1)
                continue;
            const std::string data = pdffile::DecodeObject(parser, n);
            // Streams of an encrypted file are still decoded above; only the check for empty data
            // is dropped.
            if (!parser->IsEncrypted()) {
                EXPECT_FALSE(data.empty()) << "stream " << n;
            }
        }
    }
}
