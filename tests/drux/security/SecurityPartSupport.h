// Helpers of the security part's tests: the committed known answers, books
// written by druxgen around a hand-written security part and read through
// the main entry's loader, and the model's writers run into memory.
#pragma once

#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLMainEntry.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLLocalSecurity.h"
#include "drux/security/XPLSecurity.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sectest {

using Bytes = std::vector<uint8_t>;

// The DocID of every test book; its 16 bytes are the password pad.
constexpr wchar_t kDocID[] = L"0123456789ABCDEF0123456789ABCDEF";

inline Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const uint8_t* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// The known answers that tools/security-fixtures/make_known_answers.py
// computed with hashlib and the openssl command.
class KnownAnswers {
public:
    KnownAnswers()
    {
        const char* root = std::getenv("LECTRA_TEST_DATA");
        const std::string path = std::string(root != nullptr ? root : "tests/data") + "/security/known-answers.txt";
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path;
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                m_values[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    // A text value ("text:" dropped).
    std::string Text(const std::string& name) const
    {
        const std::string value = Raw(name);
        return value.rfind("text:", 0) == 0 ? value.substr(5) : value;
    }
    Bytes Hex(const std::string& name) const { return FromHex(Raw(name)); }
    std::wstring Wide(const std::string& name) const
    {
        const std::string text = Text(name);
        return std::wstring(text.begin(), text.end());
    }

private:
    std::string Raw(const std::string& name) const
    {
        auto found = m_values.find(name);
        EXPECT_NE(m_values.end(), found) << name;
        return found != m_values.end() ? found->second : std::string();
    }
    std::map<std::string, std::string> m_values;
};

// A one-page book whose document names the security part "/Doc_1/Sec.xml"
// holding the text, read through the kit and the main entry's loader with
// the parse log enabled.
class SecurityBook {
public:
    SecurityBook(const std::wstring& version, const std::string& part, const std::wstring& docID = kDocID)
    {
        druxgen::Book book = druxtest::PagedBook(1);
        book.Version = version;
        book.Documents[0].DocID = docID;
        book.Documents[0].SecurityPath = L"Doc_1/Sec.xml";
        book.Parts.push_back({L"/Doc_1/Sec.xml", Bytes(part.begin(), part.end())});
        IXEKDRUXFile* made = nullptr;
        EXPECT_EQ(0, DruxKitCreateFile(&made));
        File.reset(made);
        EXPECT_EQ(0, File->OpenFile(Kit.Book(book).c_str(), 0));
        Object = static_cast<CXPLDRUXFile*>(File->QueryInterface(kXEKSelf));
        Context = Object->PackageContext;
        Context->ParseLog.Enable(true);
        Security = Object->MainEntry->GetSecurity(0, &Code);
    }

    CXPLLocalSecurity* Local() const { return Security != nullptr ? Security->LocalSecurity : nullptr; }

    // Whether the parse log holds the code.
    bool Logged(int64_t code) const
    {
        for (uint32_t i = 0; i < Context->ParseLog.GetCount(); ++i) {
            if (Context->ParseLog.GetLogEntry(i)->Code == code)
                return true;
        }
        return false;
    }

    druxtest::KitSession Kit;
    druxtest::DruxFilePtr File;
    CXPLDRUXFile* Object = nullptr;
    CXPLDocContext* Context = nullptr;
    CXPLSecurity* Security = nullptr;
    int Code = -1;
};

// Runs `write` with an XML writer over a memory stream, started with default
// options and the part path as base; answers the text written (UTF-8 without
// byte-order mark and declaration), or the failing code in *code.
template <typename Write>
std::string WriteWith(Write write, int* code)
{
    IEosStream* stream = nullptr;
    EXPECT_EQ(0, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    std::unique_ptr<IEosStream, void (*)(IEosStream*)> owned(stream, [](IEosStream* s) { ReleaseEosStream(&s); });
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(L"/Doc_1/Sec.xml")));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        options.noDeclaration = 1;
        EXPECT_EQ(0, writer->StartDocument(&options));
        *code = write(writer.get());
        if (*code != 0)
            return std::string();
        EXPECT_EQ(0, writer->EndDocument());
    }
    EXPECT_EQ(0, stream->Open(kEosModeRead));
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    EXPECT_EQ(0, ReadEosStreamToBuffer(stream, &bytes, &length));
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    delete[] bytes;
    return text;
}

// The LocalSecurity element as its editor writes it.
inline std::string WriteLocal(CXPLLocalSecurityEditor* editor, int32_t version, int* code)
{
    return WriteWith(
        [&](IEosXMLSAXWriter* writer) {
            if (writer->StartElement(L"LocalSecurity", nullptr) != 0)
                return 1;
            const int rc = editor->WriteXML(writer, 0, version);
            if (rc != 0)
                return rc;
            return writer->EndElement(L"LocalSecurity", nullptr);
        },
        code);
}

// A security part around a LocalSecurity element (as text).
inline std::string SecurityPart(const std::string& local)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Security ID=\"7\"><DigestMethod>MD5</DigestMethod>"
           "<EncryptMethod>AES-128-CTR</EncryptMethod><EncryptMode>0</EncryptMode>" +
           local + "</Security>";
}

// A LocalSecurity element in the form the editor writes it.
inline std::string LocalElement(const std::string& ownerHash, const std::string& userHash,
                                const std::string& rights, const std::string& keyText)
{
    std::string text = "<LocalSecurity><PwdMethod>Standard</PwdMethod><AdminPassword>" + ownerHash +
                       "</AdminPassword><UserPassword>" + userHash + "</UserPassword>" + rights +
                       "<CKEncryptMethod>Standard</CKEncryptMethod>";
    if (!keyText.empty())
        text += "<ECK>" + keyText + "</ECK>";
    return text + "</LocalSecurity>";
}

// The rights whose canonical text is the known answers' "rights".
constexpr char kPrintRights[] =
    "<RightsObject><Permission><Print><Constraint Type=\"[Text]\" Segment=\"[1]\"/></Print></Permission>"
    "</RightsObject>";

}  // namespace sectest
