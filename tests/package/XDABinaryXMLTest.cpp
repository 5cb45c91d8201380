// Entries stored as binary XML (code 1) with the bundle's schema or the
// schema a package carries.
#include <gtest/gtest.h>

#include "BsgSchema.h"
#include "foundation/EosMemoryStream.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

// Stores one small document as binary XML behind several code chains and compares what comes back,
// fully decoded or stopped at the binary form, with a reference text. The fixture writes the
// compiled schema where the container looks for it, and its helper sends the same XML through the
// stream codec to get that reference. The helper asks the container for its schema path, so a
// Create with a schema version has to come first. The second test takes away the schema, then the
// work folder, and expects a different code for each.
const char kSchema[] =
    "element Document {\n"
    "  attribute title\n"
    "  element Para max=unbounded type=text\n"
    "}\n"
    "root Document\n";

const std::string kXML =
    "<Document title=\"A book\"><Para>first paragraph</Para><Para>second paragraph</Para>"
    "<Para>third paragraph</Para></Document>";

const uint8_t kBookKeyBytes[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
const __XDA_KEYRECORD kBookKey = {kBookKeyBytes, 16, L"AES-128-CTR"};

class XDABinaryXML : public ::testing::Test {
protected:
    void SetUp() override
    {
        schemaFolder = dir.File("resources/Resource/BinarySchema");
        ASSERT_EQ(0, system(("mkdir -p '" + schemaFolder + "'").c_str()));
        BsgSchema schema;
        std::string error;
        ASSERT_TRUE(BsgParse(kSchema, schema, &error)) << error;
        // The name has to match the version the test asks for: 16 picks Full and 0x103 picks v1.3.
        ASSERT_TRUE(BsgWriteFile(schema, schemaFolder + "/DRUX_Full_v1.3.bsg", &error)) << error;
        path = dir.WFile("book.xda");
    }

    // The XML text the binary-XML stream gives back for kXML: the canonical
    // form the codec writes.
    std::string Canonical()
    {
        CUnicodeString schema;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a string.
        EXPECT_EQ(0, c->GetSchemaPath(schema));
        const std::wstring work = dir.WFile("");
        IEosStream* memory = new CEosDynamicMemoryStream();
        EosSXCStreamParam param = {memory, schema.GetBuffer(), work.c_str()};
        IEosStream* sxc = nullptr;
        EXPECT_EQ(kEosOK, CreateEosStream(&sxc, kEosKindSXC, &param, kEosModeWrite));
        if (!sxc)
            return "";
        EXPECT_EQ(kEosOK, sxc->Write(kXML.data(), static_cast<int64_t>(kXML.size())));
        EXPECT_EQ(kEosOK, sxc->Open(kEosModeRead));
        std::string text(1 << 16, '\0');
        // Starts at 0, so a read that delivers nothing gives an empty string, which the caller's
        // check for an empty canonical text catches.
        int64_t got = 0;
        sxc->Read(&text[0], static_cast<int64_t>(text.size()), &got);
        text.resize(static_cast<size_t>(got));
        ReleaseEosStream(&sxc);
        return text;
    }

    TempDir dir;
    // Declared after dir, since its initializer uses dir; it is also destroyed first, while the
    // folder still exists.
    ContainerPtr c = MakeContainer(dir);
    std::string schemaFolder;
    std::wstring path;
};

TEST_F(XDABinaryXML, ChainsWithBinaryXMLReadBackWithEveryRequest)
{
    ASSERT_EQ(0, c->Create(path.c_str(), 16, 0x103, 4, 0));
    const std::string canonical = Canonical();
    ASSERT_FALSE(canonical.empty());
    const std::vector<__XDA_ECSITEM> chains[] = {
        {Code(1), Code(255)},
        {Code(1), Code(2), Code(255)},
        {Code(1), Code(2), Code(128, &kBookKey), Code(255)},
    };
    for (size_t i = 0; i < std::size(chains); ++i) {
        const std::wstring name = L"/Doc_" + std::to_wstring(i) + L"/Document.xml";
        ASSERT_EQ(0, AddText(c.get(), name.c_str(), kXML, chains[i])) << i;
    }
    ASSERT_EQ(0, c->Save(0, 0));
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    ASSERT_EQ(0, c->SetSchemaVersion(16, 0x103));

    for (size_t i = 0; i < std::size(chains); ++i) {
        const std::wstring name = L"/Doc_" + std::to_wstring(i) + L"/Document.xml";
        __XDA_ECSITEM decode = Code(255, &kBookKey);
        EXPECT_EQ(canonical, ReadAll(c.get(), name.c_str(), 0, &decode).text) << i;
        c->CloseEntryStreams(L"*");
        // Asking for code 1 undoes only the layers above the binary XML. For chain 2 the cipher
        // and the deflate layer come off and code 1 remains, which the item reports back.
        __XDA_ECSITEM binary = Code(1, &kBookKey);
        const std::string sxc = ReadAll(c.get(), name.c_str(), 0, &binary).text;
        EXPECT_EQ(1, binary.code) << i;
        EXPECT_FALSE(sxc.empty());
        EXPECT_NE(canonical, sxc);
        if (i == 1) {
            // Code 0 asks for the bytes as stored. Chain 1 has just a deflate layer over the
            // binary XML, so one inflation must give the same bytes as the code 1 request.
            __XDA_ECSITEM stored = Code(0);
            EXPECT_EQ(sxc, Inflate(ReadAll(c.get(), name.c_str(), 0, &stored).text));
        }
    }

    // The save put the schema into the package: a container without the
    // bundle's schema reads the binary XML with it.
    ContainerPtr other = MakeContainer(dir);
    // Removed before the package is opened, so the packaged schema is the one left to decode with.
    ASSERT_EQ(0, system(("rm -r '" + schemaFolder + "'").c_str()));
    ASSERT_EQ(0, other->OpenFile(path.c_str(), true));
    EXPECT_EQ(2, other->GetEntryType(L"/__ECSEnv/01/Schema.bsg"));
    EXPECT_EQ(canonical, ReadAll(other.get(), L"/Doc_1/Document.xml").text);
}

TEST_F(XDABinaryXML, WithoutASchemaBinaryXMLIsRefused)
{
    ASSERT_EQ(0, system(("rm -r '" + schemaFolder + "'").c_str()));
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 4, 0));  // no schema version: no schema
    EXPECT_EQ(5068, AddText(c.get(), L"/doc.xml", kXML, {Code(1), Code(255)}));

    // Binary-XML streams need a work folder.
    BsgSchema schema;
    ASSERT_TRUE(BsgParse(kSchema, schema, nullptr));
    ASSERT_TRUE(BsgWriteFile(schema, dir.File("override.bsg"), nullptr));
    Options options;
    options.noWorkFolder = true;
    ContainerPtr memory = MakeContainer(dir, options);
    // The override supplies a schema, so the refusal below comes from the absent work folder and
    // not from the 5068 case above.
    ASSERT_EQ(0, memory->SetSchemaFile(dir.WFile("override.bsg").c_str()));
    ASSERT_EQ(0, memory->Create(nullptr, 0, 0, 4, 0));
    EXPECT_EQ(10053475, AddText(memory.get(), L"/doc.xml", kXML, {Code(1), Code(255)}));
}

}  // namespace
}  // namespace xdatest
