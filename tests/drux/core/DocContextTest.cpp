// The document load-and-save context: unit size, unit IDs, part I/O with
// its encoding chains and save target, and the choice of the XML reader.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLPieceStyle.h"
#include "package/sxc/SXCSchema.h"
#include "package/xml/XMLDOM.h"

namespace {

using namespace druxtest;

// Tests that need a container use this fixture. Those that check a context on its own build one
// without it and belong to the plain DocContextSetUp tests.
class DocContext : public ::testing::Test {
protected:
    // The body runs after both members are built. The context keeps the address of the package,
    // which is declared first and therefore destroyed last.
    DocContext() { context.SetContainer(&package); }

    FakeContainer package;
    CXPLDocContext context{CUnicodeString(L"/kit/resources")};
};

TEST(DocContextSetUp, StartsWithTheDocumentDefaults)
{
    CXPLDocContext context(CUnicodeString(L"/kit/resources"));
    EXPECT_EQ(259, context.Version);
    EXPECT_EQ(16u, context.Subset);
    // The unit is in millimetres and a point is 25.4 / 72 = 0.35277 mm, so at 0.1 mm a unit one
    // point makes 3.5277 units.
    EXPECT_EQ(0.1, context.Unit);
    EXPECT_EQ(3.5277777777777772, context.PointsToUnit);
    // The log starts switched off, so a test that wants to see entries has to enable it before
    // parsing.
    EXPECT_FALSE(context.ParseLog.IsEnabled());
    ASSERT_NE(nullptr, context.GetDefaultPieceStyle());
    EXPECT_EQ(nullptr, context.GetDefaultPieceStyle()->BaseStyle);
    EXPECT_EQ(nullptr, context.GetContainer());
    EXPECT_EQ(nullptr, context.GetSecurity());
    EXPECT_FALSE(context.GetDocumentCryptInfo().HasKey());
    // With no document loaded there is nothing to build. That counts as success, and the view
    // stays null.
    EXPECT_EQ(0, context.RebuildStructure());
    EXPECT_EQ(nullptr, context.GetStructureView());

    EXPECT_EQ(0, context.OpenXMLHelper());
    EXPECT_NE(nullptr, context.XMLHelper);
    EXPECT_EQ(0, context.CloseXMLHelper());
    EXPECT_EQ(nullptr, context.XMLHelper);
}

TEST(DocContextSetUp, DefaultUnitKeepsTheUnitPositiveAndTheFactorInStep)
{
    struct Case {
        double millimetres;
        double unit;
        double factor;
    };
    // Zero, a negative value and one too small to be useful, 0.00005, fall back to 0.1. 0.01 is
    // kept, and the factor becomes 0.35277 / 0.01 = 35.277. The fallback keeps the division away
    // from zero.
    const Case cases[] = {
        {0, 0.1, 3.5277777777777772},
        {0.00005, 0.1, 3.5277777777777772},
        {-2, 0.1, 3.5277777777777772},
        {0.01, 0.01, 35.27777777777777},
    };
    for (const Case& c : cases) {
        CXPLDocContext context(CUnicodeString(L""));
        context.SetDefaultUnit(c.millimetres);
        EXPECT_EQ(c.unit, context.Unit) << c.millimetres;
        EXPECT_DOUBLE_EQ(c.factor, context.PointsToUnit) << c.millimetres;
        // The conversion must use the current factor: 12 points are 42.33 units at 0.1 mm and
        // 423.3 units at 0.01 mm.
        EXPECT_DOUBLE_EQ(12 * c.factor, context.PointsToUnits(12)) << c.millimetres;
    }
}

TEST(DocContextSetUp, UnitIDsCountFromTheHighestAndOldDocumentsUseTemporaryIDs)
{
    CXPLDocContext context(CUnicodeString(L""));
    // Before a highest ID is set there is no table to count in. The answer is 0, and asking must
    // not create the table.
    EXPECT_EQ(0, context.NextUnitID());
    EXPECT_EQ(nullptr, context.UnitIDs);
    EXPECT_EQ(0, context.GetMaxUnitID());

    CXPLIDRemapTable* table = context.SetMaxUnitID(40);
    ASSERT_NE(nullptr, table);
    // The table is made by the first call and kept by the second, which only raises the highest ID
    // to 41. The IDs that follow are 42 and 43.
    EXPECT_EQ(table, context.SetMaxUnitID(41));
    EXPECT_EQ(42, context.NextUnitID());
    EXPECT_EQ(43, context.NewUnitID());  // version 1.3
    EXPECT_EQ(43, context.GetMaxUnitID());

    // 256 is 0x100, version 1.0. New IDs now count downwards from -1, apart from the real ones, so
    // the highest ID stays at 43.
    context.Version = 256;
    EXPECT_EQ(-1, context.NewUnitID());
    EXPECT_EQ(-2, context.NewUnitID());
    EXPECT_EQ(-3, context.NewUnitID());
    EXPECT_EQ(43, context.GetMaxUnitID());
    // Committing turns the three temporary IDs into real ones, so the highest goes from 43 to 46.
    // The temporary count restarts at 0, and the next ID is -1 again.
    context.CommitTemporaryIDs();
    EXPECT_EQ(46, context.GetMaxUnitID());
    EXPECT_EQ(0, context.TemporaryIDs);
    EXPECT_EQ(-1, context.NewUnitID());
}

TEST(DocContextSetUp, FontEngineIsMadeOnceWithTheResourceFolder)
{
    CXPLDocContext context(CUnicodeString(L"/kit/resources"));
    // The engine is made on demand. A second call must find the first engine and keep it, since
    // pointers to it would otherwise go stale.
    EXPECT_EQ(0, context.EnsureFontEngine());
    CXPLFontEngine* engine = context.FontEngine;
    ASSERT_NE(nullptr, engine);
    EXPECT_TRUE(engine->IsStarted());
    EXPECT_EQ(CUnicodeString(L"/kit/resources"), engine->GetCodeConvertOwner());
    EXPECT_EQ(0, context.EnsureFontEngine());
    EXPECT_EQ(engine, context.FontEngine);
    // Closing also clears the pointer, so that a later EnsureFontEngine can tell that there is no
    // engine.
    EXPECT_EQ(0, context.CloseFontEngine());
    EXPECT_EQ(nullptr, context.FontEngine);
}

TEST_F(DocContext, VersionTellsTheContainerAndTakesTheSchemaSet)
{
    // 258 is 0x102, version 1.2. The container has to learn version and subset too, because it
    // picks the schema for binary parts.
    context.SetVersion(258, 8);
    EXPECT_EQ(258, context.Version);
    EXPECT_EQ(8u, context.Subset);
    EXPECT_EQ(8, package.SchemaSubset);
    EXPECT_EQ(258, package.SchemaVersion);
    // The schema set comes from a lookup that returns the same object for the same version and
    // subset, so comparing pointers is enough.
    EXPECT_EQ(GetSchemaSet(258, 8), context.SchemaSet);
    ASSERT_NE(nullptr, context.RoadMap);
    EXPECT_EQ(&package, context.RoadMap->GetContainer());
}

TEST_F(DocContext, WritesCarryTheEncodingChainOfTheRecord)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    XPLCryptInfo withKey;
    withKey.Key = key;
    withKey.KeyLength = 16;
    withKey.Method = L"AES-128-CTR";
    // This record has a key pointer but no length. It must count as having no key, so its chain
    // below is the same as for an empty record.
    XPLCryptInfo zeroLength;
    zeroLength.Key = key;
    zeroLength.KeyLength = 0;
    // The array has 8 bytes with the closing zero. The length 7 passed below leaves that zero out
    // of the part.
    const uint8_t bytes[] = "<Part/>";

    EXPECT_EQ(0, context.WritePartBytes(CUnicodeString(L"/a.xml"), bytes, 7, XPLCryptInfo(), 2));
    EXPECT_EQ(0, context.WritePartBytes(CUnicodeString(L"/b.xml"), bytes, 7, zeroLength, 2));
    EXPECT_EQ(0, context.WritePartBytes(CUnicodeString(L"/c.xml"), bytes, 7, XPLCryptInfo(), 1));
    EXPECT_EQ(0, context.WritePartBytes(CUnicodeString(L"/d.xml"), bytes, 7, withKey, 2));
    ASSERT_EQ(4u, package.Writes.size());
    // The chain starts with the last argument of the call and ends with 255. A usable key puts 128
    // between them, so the fourth write gives 2, 128, 255 and carries key and method along.
    EXPECT_EQ((std::vector<int>{2, 255}), package.Writes[0].Codes);
    EXPECT_EQ((std::vector<int>{2, 255}), package.Writes[1].Codes);
    EXPECT_EQ((std::vector<int>{1, 255}), package.Writes[2].Codes);
    EXPECT_EQ((std::vector<int>{2, 128, 255}), package.Writes[3].Codes);
    EXPECT_EQ(Bytes(key, key + 16), package.Writes[3].Key);
    EXPECT_EQ(L"AES-128-CTR", package.Writes[3].Method);
    EXPECT_EQ("<Part/>", package.Get(L"/d.xml"));

    // Nothing to write, or nowhere to write it: 1 and no write.
    EXPECT_EQ(1, context.WritePartBytes(CUnicodeString(L""), bytes, 7, XPLCryptInfo(), 2));
    EXPECT_EQ(1, context.WritePartBytes(CUnicodeString(L"/e.xml"), nullptr, 7, XPLCryptInfo(), 2));
    EXPECT_EQ(1, context.WritePartBytes(CUnicodeString(L"/e.xml"), bytes, 0, XPLCryptInfo(), 2));
    EXPECT_EQ(1, context.WritePartFromFile(CUnicodeString(L"/e.xml"), CUnicodeString(L""),
                                           XPLCryptInfo(), 2));
    EXPECT_EQ(1, context.WritePartFromStream(CUnicodeString(L"/e.xml"), nullptr, XPLCryptInfo(), 2));
    EXPECT_EQ(1, context.WritePartXML(CUnicodeString(L"/e.xml"), nullptr, XPLCryptInfo(), 2));
    // This context has no container, so even a complete write has nowhere to go and gives the same
    // 1.
    CXPLDocContext unattached(CUnicodeString(L""));
    EXPECT_EQ(1, unattached.WritePartBytes(CUnicodeString(L"/e.xml"), bytes, 7, XPLCryptInfo(), 2));
    // The count is still 4: a refused write must not reach the container, not even as an empty
    // part.
    EXPECT_EQ(4u, package.Writes.size());
}

TEST_F(DocContext, WritesOfStreamsFilesAndDOMsReachTheContainer)
{
    TempDir dir;
    WriteFileBytes(dir.File("local.bin"), ToBytes("local bytes"));
    EXPECT_EQ(0, context.WritePartFromFile(CUnicodeString(L"/f.bin"),
                                           CUnicodeString(dir.WFile("local.bin").c_str()),
                                           XPLCryptInfo(), 2));
    EXPECT_EQ("local bytes", package.Get(L"/f.bin"));

    IEosStream* stream = nullptr;
    ASSERT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    stream->Write("streamed", 8);
    // The stream is filled and closed before it is handed over, so the context receives finished
    // content and not a stream in the middle of writing.
    stream->Close();
    EXPECT_EQ(0, context.WritePartFromStream(CUnicodeString(L"/s.bin"), stream, XPLCryptInfo(), 2));
    // The stream stays with the caller, who releases it. The part is compared after that, which
    // shows that the container holds its own copy.
    ReleaseEosStream(&stream);
    EXPECT_EQ("streamed", package.Get(L"/s.bin"));

    const std::string xml = "<Root><Item>1</Item></Root>";
    // The loader hands over ownership of the DOM, and the write below borrows it through get(), so
    // it is still freed here.
    std::unique_ptr<CXMLDOMDocument> dom(CXMLDOMDocument::LoadFromBuffer(
        reinterpret_cast<const uint8_t*>(xml.data()), static_cast<uint32_t>(xml.size())));
    ASSERT_NE(nullptr, dom);
    EXPECT_EQ(0, context.WritePartXML(CUnicodeString(L"/x.xml"), dom.get(), XPLCryptInfo(), 2));
    // The test looks for a fragment only, because the serialized text may also hold a declaration
    // or line breaks.
    EXPECT_NE(std::string::npos, package.Get(L"/x.xml").find("<Item>1</Item>"));
}

TEST_F(DocContext, ASaveTargetTakesTheWritesWhileReadsStayWithTheDocument)
{
    package.Put(L"/Doc_1/Document.xml", "own");
    FakeContainer target;
    // The target is borrowed. While it is set, GetContainer returns it instead of the document's
    // own container, and the write below lands there alone.
    context.SaveTarget = &target;
    EXPECT_TRUE(context.IsSavingToTarget());
    EXPECT_EQ(&target, context.GetContainer());

    const uint8_t bytes[] = "new";
    EXPECT_EQ(0, context.WritePartBytes(CUnicodeString(L"/Doc_1/Page.xml"), bytes, 3, XPLCryptInfo(), 2));
    EXPECT_EQ(1u, target.Writes.size());
    EXPECT_TRUE(package.Writes.empty());

    uint8_t* read = nullptr;
    int64_t size = 0;
    // The part exists only in the document's own package, so finding "own" proves that reading
    // passes by the target.
    ASSERT_EQ(0, context.ReadPartBytes(CUnicodeString(L"/Doc_1/Document.xml"), XPLCryptInfo(), &read,
                                       &size, false));
    EXPECT_EQ("own", std::string(reinterpret_cast<char*>(read), static_cast<size_t>(size)));
    // The buffer is allocated for the caller, who frees it with delete[]. Its length is in size,
    // and the test does not count on a closing zero.
    delete[] read;

    // The target is a local and is destroyed before the fixture's context, so the pointer has to
    // be cleared while it is still valid.
    context.SaveTarget = nullptr;
    EXPECT_EQ(&package, context.GetContainer());
}

TEST_F(DocContext, ReadsWholePartsDirectlyOrThroughTheirStream)
{
    package.Put(L"/p.bin", "part bytes");
    const uint8_t key[4] = {9, 9, 9, 9};
    XPLCryptInfo crypt;
    crypt.Key = key;
    crypt.KeyLength = 4;
    // Both ways of reading, directly from the container or through a stream, must give the same
    // bytes and pass the same key on.
    for (bool direct : {true, false}) {
        uint8_t* bytes = nullptr;
        int64_t size = 0;
        ASSERT_EQ(0, context.ReadPartBytes(CUnicodeString(L"/p.bin"), crypt, &bytes, &size, direct));
        EXPECT_EQ("part bytes", std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)));
        EXPECT_EQ(Bytes(key, key + 4), package.LastReadKey) << direct;
        delete[] bytes;

        // Pointer and size start with false values. Both must be reset on failure, or a caller
        // would free or read a buffer that was not allocated.
        bytes = reinterpret_cast<uint8_t*>(1);
        size = 5;
        // A specific code such as the missing entry passes through unchanged. The general 1 is the
        // one that gets replaced, as the checks after the loop show.
        EXPECT_EQ(kXDANoEntry, context.ReadPartBytes(CUnicodeString(L"/none"), XPLCryptInfo(), &bytes,
                                                     &size, direct));
        EXPECT_EQ(nullptr, bytes);
        EXPECT_EQ(0, size);
    }

    // The generic failure of each step becomes the step's code.
    package.FailOpenCode = 1;
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(kXPLContextStreamOpen,
              context.ReadPartBytes(CUnicodeString(L"/p.bin"), XPLCryptInfo(), &bytes, &size, false));
    CXPLDocContext unattached(CUnicodeString(L""));
    // Without a container the direct way stops at its first step, asking for the size, while the
    // other way stops at opening the stream. The codes tell the two apart.
    EXPECT_EQ(kXPLContextDirectSize,
              unattached.ReadPartBytes(CUnicodeString(L"/p.bin"), XPLCryptInfo(), &bytes, &size, true));
    EXPECT_EQ(kXPLContextStreamOpen,
              unattached.ReadPartBytes(CUnicodeString(L"/p.bin"), XPLCryptInfo(), &bytes, &size, false));
    IEosStream* stream = nullptr;
    // OpenPartStream itself returns the plain 1. The translation into a step's code happens in
    // ReadPartBytes.
    EXPECT_EQ(1, unattached.OpenPartStream(CUnicodeString(L"/p.bin"), XPLCryptInfo(), &stream));
}

TEST_F(DocContext, ParsesTextPartsAndRecordsAReaderFailure)
{
    package.Put(L"/Doc_1/Document.xml", "<Note a=\"1\"><Item>x</Item></Note>");
    package.Put(L"/Doc_1/Broken.xml", "<Note><Item></Note>");
    context.ParseLog.Enable(true);

    EventRecorder events;
    EXPECT_EQ(0, context.ParsePart(CUnicodeString(L"/Doc_1/Document.xml"), &events, &events));
    // The recorder writes an element as "<", its name and attributes, puts text in square brackets
    // and closes with ">". One string thus checks content and nesting together.
    EXPECT_EQ("<Note a=1<Item[x]>>", events.Events);
    EXPECT_EQ(0u, context.ParseLog.GetCount());

    EventRecorder broken;
    // Item is still open when Note closes, so the reader fails in the middle of the part. The
    // caller gets the general parse code, and the log keeps one entry at error level.
    EXPECT_EQ(kXPLContextParseFailed,
              context.ParsePart(CUnicodeString(L"/Doc_1/Broken.xml"), &broken, &broken));
    ASSERT_EQ(1u, context.ParseLog.GetCount());
    EXPECT_EQ(kXPLDiagGenericXMLError, context.ParseLog.GetLogEntry(0)->Code);
    EXPECT_EQ(kXPLLevelError, context.ParseLog.GetLogEntry(0)->Level);

    // Nothing is parsed when the part is missing, and the container's own code comes back. A
    // general failure to open becomes kXPLContextParseOpen instead.
    EXPECT_EQ(kXDANoEntry, context.ParsePart(CUnicodeString(L"/none.xml"), &broken, &broken));
    package.FailOpenCode = 1;
    EXPECT_EQ(kXPLContextParseOpen, context.ParsePart(CUnicodeString(L"/Doc_1/Document.xml"), &broken,
                                                      &broken));
    CXPLDocContext unattached(CUnicodeString(L""));
    // A context without a container has a code of its own here, 8, which differs from the failure
    // to open a part in a container.
    EXPECT_EQ(8, unattached.ParsePart(CUnicodeString(L"/Doc_1/Document.xml"), &broken, &broken));
}

TEST_F(DocContext, TheSchemaAPackageCarriesServesEveryBinaryPart)
{
    TempDir dir;
    const Bytes schema = TestSchemaBytes(1);
    // The encoder takes the schema as a file, so it has to be on disk before the two parts can be
    // made.
    WriteFileBytes(dir.File("test.bsg"), schema);
    const Bytes first = EncodeBinaryXML(dir.File("test.bsg"), "<Note a=\"1\"><Item>x</Item></Note>");
    const Bytes second = EncodeBinaryXML(dir.File("test.bsg"), "<Memo b=\"2\"/>");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    package.Put(kXPLPackageSchemaEntry, schema);
    package.Put(L"/Doc_1/One.xml", first, true);
    package.Put(L"/Doc_1/Two.xml", second, true);
    // A schema path that the container would offer is never asked for.
    package.SchemaPath = L"/nowhere/DRUX_Full_v1.3.bsg";

    EventRecorder one;
    ASSERT_EQ(0, context.ParsePart(CUnicodeString(L"/Doc_1/One.xml"), &one, &one));
    EXPECT_EQ("<Note a=1<Item[x]>>", one.Events);
    ASSERT_NE(nullptr, context.BinarySchema);
    // The identifier takes 16 bytes from offset 22 of the schema, that is bytes 22 to 37. Equal
    // bytes prove that the loaded schema is the one from the package.
    EXPECT_EQ(0, std::memcmp(schema.data() + 22, context.BinarySchema->GetIdentifier(), 16));

    EventRecorder two;
    ASSERT_EQ(0, context.ParsePart(CUnicodeString(L"/Doc_1/Two.xml"), &two, &two));
    // An element without children carries a text value, empty here.
    EXPECT_EQ("<Memo b=2[]>", two.Events);
    // Two parts were parsed but the schema entry was opened once: the context keeps the schema
    // after the first part. The path stays empty because no schema file was used.
    EXPECT_EQ(1, package.Opens[kXPLPackageSchemaEntry]);
    EXPECT_TRUE(context.BinarySchemaPath.IsEmpty());
}

TEST_F(DocContext, WithoutItsOwnSchemaABinaryPartIsReadWithTheContainersSchema)
{
    TempDir dir;
    // This schema goes to disk but not into the package, so the context can reach it only through
    // the path that the container offers.
    WriteFileBytes(dir.File("bundle.bsg"), TestSchemaBytes(2));
    package.Put(L"/Doc_1/One.xml", EncodeBinaryXML(dir.File("bundle.bsg"), "<Memo b=\"3\"/>"), true);

    // No schema anywhere: the part cannot be read.
    EventRecorder none;
    // The failure must not be remembered. The same context reads the same part below, once the
    // container has a path to offer.
    EXPECT_EQ(kXPLContextNoSchemaPath, context.ParsePart(CUnicodeString(L"/Doc_1/One.xml"), &none, &none));
    EXPECT_EQ(nullptr, context.BinarySchema);

    package.SchemaPath = dir.WFile("bundle.bsg");
    EventRecorder events;
    ASSERT_EQ(0, context.ParsePart(CUnicodeString(L"/Doc_1/One.xml"), &events, &events));
    EXPECT_EQ("<Memo b=3[]>", events.Events);
    EXPECT_EQ(CUnicodeString(dir.WFile("bundle.bsg").c_str()), context.BinarySchemaPath);
    EXPECT_NE(nullptr, context.BinarySchema);

    // A schema file that cannot be read fails the part with the reader's code.
    CXPLDocContext other(CUnicodeString(L""));
    // A second context is needed, because the first one already holds a schema and would not have
    // to load the missing file.
    other.SetContainer(&package);
    other.ParseLog.Enable(true);
    package.SchemaPath = dir.WFile("missing.bsg");
    EventRecorder failed;
    // Here a path was offered but its file is absent, so the part fails in the reader and is
    // logged. Having no path at all gives kXPLContextNoSchemaPath.
    EXPECT_EQ(kXPLContextParseFailed, other.ParsePart(CUnicodeString(L"/Doc_1/One.xml"), &failed, &failed));
    EXPECT_EQ(1u, other.ParseLog.GetCount());
    EXPECT_EQ(nullptr, other.BinarySchema);
}

// The same through the project's own container: binary parts written with
// the bundle's schema are read back, after the package was saved and opened
// again without the bundle, with the schema the package then carries.
TEST(DocContextPackage, BinaryPartsOfASavedPackageReadWithItsEmbeddedSchema)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir.File("book.xda");
    {
        // The writer and its context live in a block of their own, so both are gone before the
        // saved package is opened again.
        ContainerPtr writer = MakeXDAContainer(dir);
        // The folders are made from the parent down, and the schema file must be in place before
        // the first binary part is written.
        ASSERT_TRUE(EosCreateDirectory(dir.WFile("resources/Resource").c_str()));
        ASSERT_TRUE(EosCreateDirectory(dir.WFile("resources/Resource/BinarySchema").c_str()));
        WriteFileBytes(dir.File("resources/Resource/BinarySchema/DRUX_Full_v1.3.bsg"), TestSchemaBytes(3));
        // 16 and 0x103 are the subset and version that a new context starts with, 0x103 being 259.
        // They also fit the schema's file name, which ends in v1.3.
        ASSERT_EQ(0, writer->Create(Wide(path).c_str(), 16, 0x103, 4, 0));
        CXPLDocContext context(CUnicodeString(L""));
        context.SetContainer(writer.get());
        const std::string xml = "<Note a=\"q\"><Item>one</Item><Item>two</Item></Note>";
        // The last argument of the writes is 1, which asks for the binary encoding. The XML text
        // given here is therefore stored through the schema.
        for (const wchar_t* name : {L"/Doc_1/A.xml", L"/Doc_1/B.xml"})
            ASSERT_EQ(0, context.WritePartBytes(CUnicodeString(name),
                                                reinterpret_cast<const uint8_t*>(xml.data()),
                                                static_cast<int64_t>(xml.size()), XPLCryptInfo(), 1));
        ASSERT_EQ(0, writer->Save(0, 0));
    }
    // The reader gets a different resource folder that lacks the schema, so the parts can be
    // decoded only with the copy in the package.
    ContainerPtr reader = MakeXDAContainer(dir, "empty-resources");
    ASSERT_EQ(0, reader->OpenFile(Wide(path).c_str(), true));
    // Checked before parsing, so that a package saved without its schema fails here and not later
    // as an unreadable part.
    ASSERT_EQ(2, reader->GetEntryType(kXPLPackageSchemaEntry));
    CXPLDocContext context(CUnicodeString(L""));
    context.SetContainer(reader.get());
    for (const wchar_t* name : {L"/Doc_1/A.xml", L"/Doc_1/B.xml"}) {
        EventRecorder events;
        ASSERT_EQ(0, context.ParsePart(CUnicodeString(name), &events, &events)) << Narrow(name);
        EXPECT_EQ("<Note a=q<Item[one]><Item[two]>>", events.Events);
    }
    EXPECT_NE(nullptr, context.BinarySchema);
}

TEST(RoadMap, RegisteredNamesDifferingOnlyInCaseAreOneAndKeepTheirOrder)
{
    FakeContainer package;
    package.Put(L"/Doc_1/Res/Image_7.png", std::string("x"));
    CXPLRoadMap map(&package);
    // The result pairs the stored name with a flag that tells whether it is new. The pointer
    // belongs to the map.
    const auto first = map.RegisterName(CUnicodeString(L"/Doc_1/Res/Res_2.xml"));
    ASSERT_TRUE(first.second);
    const auto again = map.RegisterName(CUnicodeString(L"/DOC_1/res/RES_2.XML"));
    // A name that differs only in case is no new one. The same stored object comes back, still in
    // its first spelling.
    EXPECT_FALSE(again.second);
    EXPECT_EQ(first.first, again.first);
    EXPECT_EQ(L"/Doc_1/Res/Res_2.xml", std::wstring(again.first->GetBuffer()));

    // The name makers register through the same set: a part of the package
    // and a name handed out before are both taken.
    CUnicodeString next;
    // Res_1 is free and is given out. The next call passes over 1 and over 2, which was registered
    // by hand, and returns Res_3 with the folder spelled as the caller gave it.
    ASSERT_EQ(0, map.MakeResourcePartName(CUnicodeString(L"/Doc_1/Res/"), next));
    EXPECT_EQ(L"/Doc_1/Res/Res_1.xml", std::wstring(next.GetBuffer()));
    ASSERT_EQ(0, map.MakeResourcePartName(CUnicodeString(L"/doc_1/res/"), next));
    EXPECT_EQ(L"/doc_1/res/Res_3.xml", std::wstring(next.GetBuffer()));
    // The picture was not registered with the map, so this answer has to come from the package.
    EXPECT_TRUE(map.IsNameTaken(CUnicodeString(L"/Doc_1/Res/Image_7.png")));

    std::vector<std::wstring> handedOut;
    // The order is that of registration and not of the numbers: Res_2 comes first. The repeated
    // name in other letters adds no entry.
    for (const CUnicodeString* name : map.GetHandedOutNames())
        handedOut.push_back(name->GetBuffer());
    EXPECT_EQ((std::vector<std::wstring>{L"/Doc_1/Res/Res_2.xml", L"/Doc_1/Res/Res_1.xml", L"/doc_1/res/Res_3.xml"}),
              handedOut);
    // After the reset the same name counts as new again. Pointers taken from the map earlier must
    // not be used past this point.
    map.Reset();
    EXPECT_TRUE(map.GetHandedOutNames().empty());
    EXPECT_TRUE(map.RegisterName(CUnicodeString(L"/Doc_1/Res/Res_2.xml")).second);
}

}  // namespace
