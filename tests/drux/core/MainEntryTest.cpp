// The main entry: its tree with the version gates, the probe of version
// and subset, the document bodies and revision tracks, the editors, and
// writing it back into a package and reading it again.
#include <gtest/gtest.h>

#include "DruxTestSupport.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/schema/ParseDriver.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <climits>

namespace {

using namespace druxtest;

const char kFullEntry[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_Full">
  <RevisionTrack>
    <DocRevision PhysicalSeqNumber="1" RevisionNumber="1"/>
    <DocRevision PhysicalSeqNumber="3" RevisionNumber="7"/>
  </RevisionTrack>
  <DocBody>
    <SecDescription>Doc_1/Sec.xml</SecDescription>
    <DocRoot>Doc_1/Document.xml</DocRoot>
    <DocInfo>
      <DocID>0123456789ABCDEF0123456789ABCDEF</DocID>
      <Title>A &amp; B</Title>
      <Author>An author</Author>
      <Subject>Subject</Subject>
      <Keywords>one two</Keywords>
      <CreatorInfo>
        <Creator>Maker</Creator>
        <CreationDate>2020-01-02</CreationDate>
        <Version>1.0</Version>
        <CreatorID>M-1</CreatorID>
      </CreatorInfo>
      <ModifierInfo>
        <Modifier>Editor</Modifier>
        <ModDate>2021-03-04</ModDate>
        <Version>2.0</Version>
      </ModifierInfo>
      <DocType>Book</DocType>
      <Cover>DocInfo/cover.jpg</Cover>
      <CustomInfo ItemName="shelf" ItemValue="3"/>
      <CustomInfo ItemName="colour" ItemValue="red"/>
      <Metadata>meta/../Meta.xml</Metadata>
    </DocInfo>
  </DocBody>
  <DocBody>
    <DocRoot>/Doc_2/Document.xml</DocRoot>
    <DocInfo><DocID>abcdef</DocID></DocInfo>
  </DocBody>
</__main>
)";

// The entry with another version text in its root.
std::string WithVersion(const char* version)
{
    std::string xml = kFullEntry;
    const size_t at = xml.find("Version=\"1.3\"");
    xml.replace(at, 13, std::string("Version=\"") + version + "\"");
    return xml;
}

// Parses XML text into the main entry with the tree of the pair.
int ParseEntry(const std::string& xml, int32_t version, uint32_t subset, CXPLMainEntry& entry,
               CXPLParseLog* log)
{
    CXPLXMLElementParser* tree = GetSchemaSet(version, subset)->GetMainEntrySchema();
    if (tree == nullptr)
        return -1;
    CXPLParserSAXHandler handler(tree, &entry, log);
    CExpatSAXReader reader;
    reader.SetContentHandler(&handler);
    reader.SetErrorHandler(&handler);
    return reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                              static_cast<uint32_t>(xml.size()));
}

std::vector<int64_t> LogCodes(CXPLParseLog& log)
{
    std::vector<int64_t> codes;
    for (uint32_t i = 0; i < log.GetCount(); ++i)
        codes.push_back(log.GetLogEntry(i)->Code);
    return codes;
}

int Count(const std::vector<int64_t>& codes, int64_t code)
{
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

// A readable summary of everything the model read.
std::string DescribeEntry(const CXPLMainEntry& entry)
{
    std::string out = std::to_string(static_cast<int>(entry.Version)) + " " +
                      std::to_string(static_cast<int>(entry.PhysicalModel)) + " " +
                      std::to_string(static_cast<int>(entry.SubsetType)) + "\n";
    for (int32_t i = 0; i < entry.GetDocBodyCount(); ++i) {
        const CXPLDocBody* body = entry.GetDocBody(i);
        out += "body " + Text(body->DocRoot) + " sec=" + Text(body->SecDescription);
        if (const CXPLRevisionTrack* track = body->RevisionTrack) {
            out += " track=";
            for (const __XPL_DOCREVISION& r : *track->DocRevisions)
                out += std::to_string(r.PhysicalSeqNumber) + ":" + std::to_string(r.RevisionNumber) + ",";
        }
        out += "\n";
        if (const CXPLDocInfo* info = body->DocInfo) {
            out += " id=" + Text(info->DocID) + " title=" + Text(info->Title) + " author=" +
                   Text(info->Author) + " subject=" + Text(info->Subject) + " keywords=" +
                   Text(info->Keywords) + " moddate=" + Text(info->ModDate) + " type=" +
                   Text(info->DocType) + " cover=" + Text(info->Cover) + " meta=" +
                   Text(info->Metadata) + "\n";
            if (const CXPLDocCreatorInfo* c = info->CreatorInfo)
                out += " creator=" + Text(c->Creator) + "/" + Text(c->CreationDate) + "/" +
                       Text(c->Version) + "/" + Text(c->CreatorID) + "\n";
            if (const CXPLDocModifierInfo* m = info->ModifierInfo)
                out += " modifier=" + Text(m->Modifier) + "/" + Text(m->ModDate) + "/" +
                       Text(m->Version) + "/" + Text(m->ModifierID) + "\n";
            if (info->CustomInfo != nullptr) {
                out += " custom=";
                for (const __XPL_DOCCUSTOMINFO& item : *info->CustomInfo)
                    out += Text(item.ItemName) + "=" + Text(item.ItemValue) + ";";
                out += "\n";
            }
        }
    }
    return out;
}

// ---- Reading ---------------------------------------------------------------

TEST(MainEntryTree, ReadsAVersion13EntryWhole)
{
    CXPLMainEntry entry;
    CXPLParseLog log;
    log.Enable(true);
    ASSERT_EQ(0, ParseEntry(kFullEntry, 0x103, 16, entry, &log));
    EXPECT_TRUE(LogCodes(log).empty()) << log.GetLogEntry(0)->Message.GetBuffer();
    EXPECT_EQ("259 1 16\n"
              "body /Doc_1/Document.xml sec=/Doc_1/Sec.xml track=1:1,3:7,\n"
              " id=0123456789ABCDEF0123456789ABCDEF title=A & B author=An author subject=Subject "
              "keywords=one two moddate= type=Book cover=/DocInfo/cover.jpg meta=/Meta.xml\n"
              " creator=Maker/2020-01-02/1.0/M-1\n"
              " modifier=Editor/2021-03-04/2.0/\n"
              " custom=shelf=3;colour=red;\n"
              "body /Doc_2/Document.xml sec=\n"
              " id=abcdef title= author= subject= keywords= moddate= type= cover= meta=\n",
              DescribeEntry(entry));

    // Owners and the revision ID the information takes from its DocID.
    const CXPLDocBody* body = entry.GetDocBody(0);
    EXPECT_EQ(&entry, body->Owner);
    EXPECT_EQ(body, body->RevisionTrack->Owner);
    EXPECT_EQ(body, body->DocInfo->Owner);
    EXPECT_EQ(body->DocInfo, body->DocInfo->CreatorInfo->Owner);
    EXPECT_EQ(body->DocInfo->DocID, body->DocInfo->RevisionID);
    EXPECT_TRUE(entry.RevisionTracks == nullptr || entry.RevisionTracks->empty());
}

TEST(MainEntryTree, NodesAppearWithTheirVersions)
{
    struct Case {
        int32_t version;
        const char* text;
        int unexpected;  // 1003: CustomInfo twice (1.0), ModifierInfo (1.0, 1.1)
        bool custom;
        bool modifier;
    };
    const Case cases[] = {
        {0x100, "1.0", 3, false, false},
        {0x101, "1.1", 1, true, false},
        {0x102, "1.2", 0, true, true},
        {0x104, "1.4", 0, true, true},
    };
    for (const Case& c : cases) {
        CXPLMainEntry entry;
        CXPLParseLog log;
        log.Enable(true);
        ASSERT_EQ(0, ParseEntry(WithVersion(c.text), c.version, 16, entry, &log)) << c.text;
        const std::vector<int64_t> codes = LogCodes(log);
        EXPECT_EQ(c.unexpected, Count(codes, kXPLDiagUnexpectedElement)) << c.text;
        EXPECT_EQ(static_cast<size_t>(c.unexpected), codes.size()) << c.text;
        const CXPLDocInfo* info = entry.GetDocInfo(0);
        ASSERT_NE(nullptr, info) << c.text;
        EXPECT_EQ(c.custom, info->CustomInfo != nullptr) << c.text;
        EXPECT_EQ(c.modifier, info->ModifierInfo != nullptr) << c.text;
        EXPECT_EQ(c.version, static_cast<int32_t>(entry.Version));
    }
}

TEST(MainEntryTree, TheLastSetFlagsEveryNodeDeprecated)
{
    CXPLMainEntry entry;
    CXPLParseLog log;
    log.Enable(true);
    ASSERT_EQ(0, ParseEntry(WithVersion("255.255"), 0xFFFF, 16, entry, &log));
    const std::vector<int64_t> codes = LogCodes(log);
    EXPECT_GT(Count(codes, kXPLDiagDeprecatedElement), 20);
    EXPECT_GT(Count(codes, kXPLDiagDeprecatedAttribute), 6);
    EXPECT_EQ(codes.size(), static_cast<size_t>(Count(codes, kXPLDiagDeprecatedElement) +
                                                Count(codes, kXPLDiagDeprecatedAttribute)));
    EXPECT_EQ(2, entry.GetDocBodyCount());
    EXPECT_EQ(0xFFFF, static_cast<int32_t>(entry.Version));
}

TEST(MainEntryTree, BelowVersionOneTheEntryIsRefusedAtItsRoot)
{
    CXPLMainEntry entry;
    CXPLParseLog log;
    log.Enable(true);
    EXPECT_NE(0, ParseEntry(WithVersion("0.9"), 0x009, 16, entry, &log));
    EXPECT_EQ(1, Count(LogCodes(log), kXPLDiagInvalidRoot));
    EXPECT_EQ(0, entry.GetDocBodyCount());
}

TEST(MainEntryTree, RevisionTracksGoToTheNextBody)
{
    const char xml[] = R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_Full">
      <DocBody><DocRoot>a.xml</DocRoot><DocInfo><DocID>A</DocID></DocInfo></DocBody>
      <RevisionTrack><DocRevision PhysicalSeqNumber="1" RevisionNumber="1"/></RevisionTrack>
      <RevisionTrack><DocRevision PhysicalSeqNumber="2" RevisionNumber="2"/></RevisionTrack>
      <DocBody><DocRoot>b.xml</DocRoot><DocInfo><DocID>B</DocID></DocInfo></DocBody>
      <RevisionTrack><DocRevision PhysicalSeqNumber="5" RevisionNumber="0"/></RevisionTrack>
      <DocBody><DocRoot>c.xml</DocRoot><DocInfo><DocID>C</DocID></DocInfo></DocBody>
      <RevisionTrack><DocRevision PhysicalSeqNumber="9" RevisionNumber="9"/></RevisionTrack>
    </__main>)";
    CXPLMainEntry entry;
    CXPLParseLog log;
    log.Enable(true);
    ASSERT_EQ(0, ParseEntry(xml, 0x103, 16, entry, &log));
    ASSERT_EQ(3, entry.GetDocBodyCount());
    // The first body came before any track; the second takes the later of
    // two; the track with revision 0 was dropped, so the third has none.
    EXPECT_EQ(nullptr, entry.GetRevisionTrack(0));
    ASSERT_NE(nullptr, entry.GetRevisionTrack(1));
    EXPECT_EQ(2, entry.GetRevisionTrack(1)->GetLastRevisionNumber());
    EXPECT_EQ(nullptr, entry.GetRevisionTrack(2));
    // The trailing track stays with the main entry.
    ASSERT_NE(nullptr, entry.RevisionTracks);
    ASSERT_EQ(1u, entry.RevisionTracks->size());
    EXPECT_EQ(9, (*entry.RevisionTracks)[0]->GetSeqNumberOfRevision(9));
    EXPECT_EQ(1, Count(LogCodes(log), kXPLDiagElementError));
}

TEST(MainEntryTree, BrokenBodiesAreDroppedAndTheRestIsRead)
{
    const char xml[] = R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_Full">
      <DocBody><DocInfo><DocID>A</DocID></DocInfo></DocBody>
      <DocBody><DocRoot>b.xml</DocRoot><DocInfo><Title>no id</Title></DocInfo></DocBody>
      <DocBody><DocRoot>c.xml</DocRoot><DocInfo><DocID>C</DocID></DocInfo><Extra/></DocBody>
      <RevisionTrack/>
    </__main>)";
    CXPLMainEntry entry;
    CXPLParseLog log;
    log.Enable(true);
    ASSERT_EQ(0, ParseEntry(xml, 0x103, 16, entry, &log));
    ASSERT_EQ(1, entry.GetDocBodyCount());
    EXPECT_EQ(CUnicodeString(L"/c.xml"), entry.GetDocRoot(0));
    const std::vector<int64_t> codes = LogCodes(log);
    // Missing DocRoot; missing DocID, then the body without its DocInfo;
    // the unknown element; the track without revisions.
    EXPECT_EQ(4, Count(codes, kXPLDiagMissingElement));
    EXPECT_EQ(1, Count(codes, kXPLDiagUnexpectedElement));
    EXPECT_EQ(5u, codes.size());
    EXPECT_TRUE(entry.RevisionTracks == nullptr || entry.RevisionTracks->empty());
}

TEST(MainEntryTree, TheRootNeedsItsAttributesAndABody)
{
    const char* cases[] = {
        R"(<__main PhysicalModel="XDA" SubsetType="DRUX_Full"><DocBody><DocRoot>a</DocRoot><DocInfo><DocID>A</DocID></DocInfo></DocBody></__main>)",
        R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_Full"></__main>)",
        R"(<__main Version=" 1.3" PhysicalModel="XDA" SubsetType="DRUX_Full"><DocBody><DocRoot>a</DocRoot><DocInfo><DocID>A</DocID></DocInfo></DocBody></__main>)",
        R"(<Document/>)",
    };
    for (const char* xml : cases) {
        CXPLMainEntry entry;
        EXPECT_NE(0, ParseEntry(xml, 0x103, 16, entry, nullptr)) << xml;
    }
}

TEST(MainEntryTree, PathsStayPackageEntryNames)
{
    const char xml[] = R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_Full">
      <DocBody><SecDescription>../../../etc/passwd</SecDescription><DocRoot>/a/../../b\c.xml</DocRoot>
        <DocInfo><DocID>A</DocID><Cover>..\..\cover.png</Cover></DocInfo></DocBody>
    </__main>)";
    CXPLMainEntry entry;
    ASSERT_EQ(0, ParseEntry(xml, 0x103, 16, entry, nullptr));
    EXPECT_EQ(CUnicodeString(L"/etc/passwd"), entry.GetSecDescription(0));
    EXPECT_EQ(CUnicodeString(L"/b/c.xml"), entry.GetDocRoot(0));
    EXPECT_EQ(CUnicodeString(L"/cover.png"), entry.GetDocInfo(0)->Cover);
}

// ---- Queries ----------------------------------------------------------------

TEST(MainEntryQueries, IndexesOutsideTheListGiveNothing)
{
    CXPLMainEntry entry;
    ASSERT_EQ(0, ParseEntry(kFullEntry, 0x103, 16, entry, nullptr));
    for (int32_t index : {-1, 2, INT32_MAX}) {
        EXPECT_EQ(nullptr, entry.GetDocBody(index));
        EXPECT_EQ(nullptr, entry.GetDocInfo(index));
        EXPECT_EQ(nullptr, entry.GetRevisionTrack(index));
        EXPECT_TRUE(entry.GetDocRoot(index).IsEmpty());
        EXPECT_TRUE(entry.GetSecDescription(index).IsEmpty());
    }
    EXPECT_EQ(1, entry.FindDocBody(CUnicodeString(L"ABCDEF")));
    EXPECT_EQ(0, entry.FindDocBody(CUnicodeString(L"0123456789abcdef0123456789abcdef")));
    EXPECT_EQ(-1, entry.FindDocBody(CUnicodeString(L"")));
    EXPECT_EQ(-1, entry.FindDocBody(CUnicodeString(L"abcdeg")));
    EXPECT_EQ(-1, CXPLMainEntry().FindDocBody(CUnicodeString(L"abcdef")));

    const CXPLRevisionTrack* track = entry.GetRevisionTrack(0);
    EXPECT_EQ(7, track->GetLastRevisionNumber());
    EXPECT_EQ(3, track->GetSeqNumberOfRevision(7));
    EXPECT_EQ(0, track->GetSeqNumberOfRevision(0));
    EXPECT_EQ(0, track->GetSeqNumberOfRevision(5));
    EXPECT_EQ(1, track->GetRevisionOfSeqNumber(1));
    EXPECT_EQ(0, track->GetRevisionOfSeqNumber(-3));
    EXPECT_EQ(0, CXPLRevisionTrack().GetLastRevisionNumber());
}

// ---- Loading through the context: the probe ---------------------------------

class MainEntryLoad : public ::testing::Test {
protected:
    MainEntryLoad()
    {
        context.SetContainer(&package);
        context.ParseLog.Enable(true);
    }
    int Load(const std::string& xml)
    {
        package.Put(kXPLMainEntryPath, xml);
        return entry.Load(&context);
    }

    FakeContainer package;
    CXPLDocContext context{CUnicodeString(L"")};
    CXPLMainEntry entry;
};

TEST_F(MainEntryLoad, ProbesTheVersionThenReadsWithItsSchemaSet)
{
    ASSERT_EQ(0, Load(WithVersion("1.2")));
    EXPECT_EQ(258, context.Version);
    EXPECT_EQ(16u, context.Subset);
    EXPECT_EQ(GetSchemaSet(258, 16), context.SchemaSet);
    EXPECT_EQ(258, package.SchemaVersion);
    EXPECT_EQ(16, package.SchemaSubset);
    EXPECT_EQ(&context, entry.Context);
    EXPECT_EQ(2, entry.GetDocBodyCount());
    EXPECT_EQ(&context, entry.GetDocInfo(0)->Context);
    EXPECT_EQ(2, package.Opens[kXPLMainEntryPath]);
    EXPECT_EQ(0u, context.ParseLog.GetCount());
}

TEST_F(MainEntryLoad, AMissingOrUnknownVersionOrSubsetIsRefused)
{
    const std::string body =
        "<DocBody><DocRoot>a</DocRoot><DocInfo><DocID>A</DocID></DocInfo></DocBody></__main>";
    struct Case {
        const char* root;
        int code;
    };
    const Case cases[] = {
        {R"(<__main PhysicalModel="XDA" SubsetType="DRUX_Full">)", kXPLMainEntryNoVersion},
        {R"(<__main Version="0.0" PhysicalModel="XDA" SubsetType="DRUX_Full">)", kXPLMainEntryNoVersion},
        {R"(<__main Version="one" PhysicalModel="XDA" SubsetType="DRUX_Full">)", kXPLMainEntryNoVersion},
        {R"(<__main Version="1.3" PhysicalModel="XDA">)", kXPLMainEntryNoSubset},
        {R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_X">)", kXPLMainEntryNoSubset},
        {R"(<__main Version="1.3" SubsetType="DRUX_Full">)", kXPLContextParseFailed},
    };
    for (const Case& c : cases) {
        CXPLMainEntry probed;
        package.Put(kXPLMainEntryPath, std::string(c.root) + body);
        EXPECT_EQ(c.code, probed.Load(&context)) << c.root;
        EXPECT_EQ(0, probed.GetDocBodyCount()) << c.root;
    }
}

TEST_F(MainEntryLoad, AFullReadCanStillFailAfterTheProbe)
{
    // The probe skips the children; the full read needs a body.
    EXPECT_EQ(kXPLContextParseFailed,
              Load(R"(<__main Version="1.3" PhysicalModel="XDA" SubsetType="DRUX_A"></__main>)"));
    EXPECT_EQ(1u, context.Subset);

    CXPLMainEntry old;
    package.Put(kXPLMainEntryPath, WithVersion("0.9"));
    EXPECT_EQ(kXPLContextParseFailed, old.Load(&context));
    EXPECT_EQ(9, context.Version);

    CXPLMainEntry missing;
    package.Entries.clear();
    EXPECT_EQ(kXDANoEntry, missing.Load(&context));
    EXPECT_EQ(5, missing.Load(nullptr));
}

// ---- Security of a body ------------------------------------------------------

const char kSecurityPart[] = R"(<Security ID="5"><DigestMethod>MD5</DigestMethod>
  <EncryptMethod>AES-128-CTR</EncryptMethod><EncryptMode>0</EncryptMode></Security>)";

class MainEntrySecurity : public MainEntryLoad {
protected:
    void SetUp() override
    {
        std::string xml = kFullEntry;
        xml.replace(xml.find("DRUX_Full"), 9, "DRUX_I");
        ASSERT_EQ(0, Load(xml));
        ASSERT_EQ(4u, context.Subset);
        context.OpenXMLHelper();
    }
};

TEST_F(MainEntrySecurity, ABodyWithoutSecurityPartIsUnprotected)
{
    int code = 0;
    EXPECT_EQ(nullptr, entry.GetSecurity(1, &code));
    EXPECT_EQ(kXPLSecurityNoPath, code);
    EXPECT_EQ(kXPLUnprotected, entry.GetProtectionState(1));
    EXPECT_EQ(kXPLUnprotected, entry.GetProtectionState(-1, &code));
    EXPECT_EQ(kXPLSecurityBadIndex, code);
}

TEST_F(MainEntrySecurity, ASecurityPartThatCannotBeLoadedFailsClosed)
{
    // The part is missing.
    int code = 0;
    EXPECT_EQ(kXPLProtectionError, entry.GetProtectionState(0, &code));
    EXPECT_EQ(kXDANoEntry, code);
    EXPECT_EQ(kXDANoEntry, entry.GetDocBody(0)->SecurityError);
    EXPECT_EQ(nullptr, entry.GetDocBody(0)->Security);
    // The part is damaged: its root fails its check.
    package.Put(L"/Doc_1/Sec.xml", "<Security ID=\"0\"><DigestMethod>MD5</DigestMethod>"
                                   "<EncryptMethod>AES</EncryptMethod></Security>");
    EXPECT_EQ(kXPLProtectionError, entry.GetProtectionState(0, &code));
    EXPECT_EQ(kXPLContextParseFailed, code);
    // The DOM cannot be had.
    package.Put(L"/Doc_1/Sec.xml", kSecurityPart);
    context.CloseXMLHelper();
    EXPECT_EQ(kXPLProtectionError, entry.GetProtectionState(0, &code));
    EXPECT_EQ(kXPLSecurityNoXMLHelper, code);
    // A body without information cannot name its descriptor's document.
    context.OpenXMLHelper();
    CXPLDocBody* body = entry.GetDocBody(0);
    delete body->DocInfo;
    body->DocInfo = nullptr;
    EXPECT_EQ(kXPLProtectionError, entry.GetProtectionState(0, &code));
    EXPECT_EQ(kXPLSecurityNoDocInfo, code);
}

TEST_F(MainEntrySecurity, TheDescriptorIsLoadedOnceUntilDropped)
{
    package.Put(L"/Doc_1/Sec.xml", kSecurityPart);
    int code = -1;
    CXPLSecurity* security = entry.GetSecurity(0, &code);
    ASSERT_NE(nullptr, security) << code;
    EXPECT_EQ(0, code);
    EXPECT_EQ(5, security->ID);
    EXPECT_EQ(CUnicodeString(L"MD5"), security->DigestMethod);
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), security->GetPartPath());
    EXPECT_EQ(entry.GetDocInfo(0)->DocID, security->GetDocID());
    // No password security: loaded as full access.
    EXPECT_FALSE(security->IsProtected());
    EXPECT_EQ(kXPLAccessOwner, security->GetAccessLevel());
    EXPECT_EQ(entry.GetDocBody(0), security->Owner);
    EXPECT_EQ(kXPLSecurityLoaded, entry.GetProtectionState(0));

    const int opens = package.Opens[L"/Doc_1/Sec.xml"];
    EXPECT_EQ(security, entry.GetSecurity(0));
    EXPECT_EQ(opens, package.Opens[L"/Doc_1/Sec.xml"]);

    entry.DropSecurity(0);
    EXPECT_EQ(nullptr, entry.GetDocBody(0)->Security);
    ASSERT_NE(nullptr, entry.GetSecurity(0));
    EXPECT_GT(package.Opens[L"/Doc_1/Sec.xml"], opens);
}

// ---- Editors -----------------------------------------------------------------

TEST(MainEntryEditing, BodiesAreInsertedAndRemovedAtTheirIndex)
{
    CXPLDocContext context(CUnicodeString(L""));
    CXPLMainEntry entry;
    entry.Context = &context;
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    ASSERT_NE(nullptr, editor);

    EXPECT_EQ(8, editor->RemoveDocBody(0));
    EXPECT_EQ(0, editor->InsertDocBody(0, CUnicodeString(L"/Doc_2/Document.xml")));
    EXPECT_EQ(0, editor->InsertDocBody(0, CUnicodeString(L"/Doc_1/Document.xml")));
    EXPECT_EQ(0, editor->InsertDocBody(2, CUnicodeString(L"/Doc_3/Document.xml")));
    EXPECT_EQ(5, editor->InsertDocBody(4, CUnicodeString(L"/Doc_9/Document.xml")));
    EXPECT_EQ(5, editor->InsertDocBody(-1, CUnicodeString(L"/Doc_9/Document.xml")));
    EXPECT_EQ(kXPLBodyEmptyDocRoot, editor->InsertDocBody(0, CUnicodeString(L"")));
    ASSERT_EQ(3, entry.GetDocBodyCount());
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Document.xml"), entry.GetDocRoot(0));
    EXPECT_EQ(CUnicodeString(L"/Doc_3/Document.xml"), entry.GetDocRoot(2));
    EXPECT_TRUE(entry.IsModified());
    EXPECT_TRUE(context.IsInEditSet(&entry));

    // A new body has new information with a fresh DocID.
    const CXPLDocInfo* info = entry.GetDocInfo(0);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(32u, info->DocID.GetLength());
    EXPECT_EQ(info->DocID, info->RevisionID);
    EXPECT_TRUE(info->IsDocIDRenewed());
    EXPECT_NE(info->DocID, entry.GetDocInfo(1)->DocID);
    EXPECT_EQ(0, entry.FindDocBody(info->DocID));

    EXPECT_EQ(5, editor->RemoveDocBody(3));
    EXPECT_EQ(0, editor->RemoveDocBody(1));
    ASSERT_EQ(2, entry.GetDocBodyCount());
    EXPECT_EQ(CUnicodeString(L"/Doc_3/Document.xml"), entry.GetDocRoot(1));
}

TEST(MainEntryEditing, RevisionsCountOnFromTheGreatest)
{
    CXPLMainEntry entry;
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    ASSERT_EQ(0, editor->InsertDocBody(0, CUnicodeString(L"/Doc_1/Document.xml")));
    editor->EndChange();

    EXPECT_EQ(1, editor->AddRevision(1, 4));
    EXPECT_EQ(1, editor->AddRevision(-1, 4));
    EXPECT_EQ(0, editor->AddRevision(0, 4));
    CXPLRevisionTrack* track = entry.GetRevisionTrack(0);
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(1, track->GetLastRevisionNumber());
    EXPECT_EQ(4, track->GetSeqNumberOfRevision(1));
    EXPECT_TRUE(entry.IsModified());

    track->DocRevisions->push_back({6, 7});
    EXPECT_EQ(0, editor->AddRevision(0, 9));
    EXPECT_EQ(8, track->GetRevisionOfSeqNumber(9));
    // Nothing is appended for a sequence number of 0 or less, nor after the
    // largest revision number.
    EXPECT_EQ(0, editor->AddRevision(0, 0));
    track->DocRevisions->push_back({10, INT_MAX});
    EXPECT_EQ(0, editor->AddRevision(0, 11));
    EXPECT_EQ(4u, track->DocRevisions->size());
}

TEST(MainEntryEditing, ABodyTakesItsSecurityDescriptor)
{
    CXPLDocContext context(CUnicodeString(L""));
    CXPLMainEntry entry;
    entry.Context = &context;
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    ASSERT_EQ(0, editor->InsertDocBody(0, CUnicodeString(L"/Doc_1/Document.xml")));
    EXPECT_EQ(1, editor->SetDocBodySecurity(0, nullptr));
    auto* first = new CXPLSecurity(&context, CUnicodeString(L"/Doc_1/Sec.xml"), CUnicodeString(L"X"));
    EXPECT_EQ(1, editor->SetDocBodySecurity(1, first));
    EXPECT_EQ(0, editor->SetDocBodySecurity(0, first));
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec.xml"), entry.GetSecDescription(0));
    EXPECT_EQ(first, entry.GetSecurity(0));
    // A second descriptor replaces (and frees) the first.
    auto* second = new CXPLSecurity(&context, CUnicodeString(L"/Doc_1/Sec2.xml"), CUnicodeString(L"X"));
    EXPECT_EQ(0, editor->SetDocBodySecurity(0, second));
    EXPECT_EQ(second, entry.GetSecurity(0));
    EXPECT_EQ(CUnicodeString(L"/Doc_1/Sec2.xml"), entry.GetSecDescription(0));
}

// ---- Writing -----------------------------------------------------------------

// The text that WriteMainEntry gives, or the code it answers.
struct WrittenEntry {
    int Code;
    std::string Text;
};

WrittenEntry WriteEntry(CXPLMainEntry& entry, int32_t version, uint32_t subset, bool withoutRevisions = false)
{
    IEosStream* stream = nullptr;
    EXPECT_EQ(kEosOK, CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite));
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    WrittenEntry written;
    written.Code = editor->WriteMainEntry(stream, version, subset, withoutRevisions);
    written.Text = TakeStreamText(stream);
    return written;
}

TEST(MainEntryWriting, VersionAndSubsetHaveTheirWords)
{
    CXPLMainEntry entry;
    ASSERT_EQ(0, ParseEntry(kFullEntry, 0x103, 16, entry, nullptr));
    struct Case {
        int32_t version;
        uint32_t subset;
        int code;
        const char* attributes;
    };
    const Case cases[] = {
        {256, 16, 0, "Version=\"1.0\" PhysicalModel=\"XDA\" SubsetType=\"DRUX_Full\""},
        {257, 8, 0, "Version=\"1.1\" PhysicalModel=\"XDA\" SubsetType=\"DRUX_M\""},
        {258, 1, 0, "Version=\"1.2\" PhysicalModel=\"XDA\" SubsetType=\"DRUX_A\""},
        {259, 16, 0, "Version=\"1.3\" PhysicalModel=\"XDA\" SubsetType=\"DRUX_Full\""},
        {260, 16, kXPLMainEntryBadVersion, nullptr},
        {255, 16, kXPLMainEntryBadVersion, nullptr},
        {256, 8, kXPLMainEntrySubsetNeeds11, nullptr},
        {259, 2, kXPLMainEntryBadSubset, nullptr},
        {259, 4, kXPLMainEntryBadSubset, nullptr},
        {259, 0, kXPLMainEntryBadSubset, nullptr},
    };
    for (const Case& c : cases) {
        const WrittenEntry written = WriteEntry(entry, c.version, c.subset);
        EXPECT_EQ(c.code, written.Code) << c.version << " " << c.subset;
        if (c.attributes != nullptr) {
            EXPECT_NE(std::string::npos, written.Text.find(c.attributes)) << written.Text;
        }
    }

    entry.PhysicalModel = DRUX_PHYSICALMODEL_TYPE(0);
    EXPECT_EQ(kXPLMainEntryBadPhysicalModel, WriteEntry(entry, 259, 16).Code);
}

TEST(MainEntryWriting, BodiesAreWrittenWithRelativePathsAndTheirTracks)
{
    CXPLMainEntry entry;
    ASSERT_EQ(0, ParseEntry(kFullEntry, 0x103, 16, entry, nullptr));
    entry.GetDocInfo(0)->ModDate = L"2022";
    const WrittenEntry written = WriteEntry(entry, 259, 16);
    ASSERT_EQ(0, written.Code);
    const std::string& text = written.Text;
    EXPECT_NE(std::string::npos, text.find("<SecDescription>Doc_1/Sec.xml</SecDescription>"));
    EXPECT_NE(std::string::npos, text.find("<DocRoot>Doc_2/Document.xml</DocRoot>"));
    EXPECT_NE(std::string::npos, text.find("<Cover>DocInfo/cover.jpg</Cover>"));
    EXPECT_NE(std::string::npos, text.find("<Title>A &amp; B</Title>"));
    EXPECT_NE(std::string::npos,
              text.find("<DocRevision PhysicalSeqNumber=\"3\" RevisionNumber=\"7\""));
    EXPECT_LT(text.find("<RevisionTrack>"), text.find("<DocBody>"));
    EXPECT_NE(std::string::npos, text.find("<ModifierInfo>"));
    EXPECT_EQ(std::string::npos, text.find("<ModDate>2022</ModDate>"));

    // Without revisions, and for 1.1 the modification date instead of the
    // modifier.
    const WrittenEntry old = WriteEntry(entry, 257, 16, true);
    ASSERT_EQ(0, old.Code);
    EXPECT_EQ(std::string::npos, old.Text.find("RevisionTrack"));
    EXPECT_EQ(std::string::npos, old.Text.find("<ModifierInfo>"));
    EXPECT_NE(std::string::npos, old.Text.find("<ModDate>2022</ModDate>"));
    EXPECT_EQ(std::string::npos, old.Text.find("<RevisionID>"));
}

TEST(MainEntryWriting, AnEntryThatCannotBeWrittenSaysWhy)
{
    CXPLMainEntry empty;
    EXPECT_EQ(kXPLMainEntryNoBody, WriteEntry(empty, 259, 16).Code);

    CXPLMainEntry entry;
    ASSERT_EQ(0, ParseEntry(kFullEntry, 0x103, 16, entry, nullptr));
    entry.GetDocBody(1)->DocRoot.Empty();
    EXPECT_EQ(kXPLMainEntryMissingDocRoot, WriteEntry(entry, 259, 16).Code);
    entry.GetDocBody(1)->DocRoot = L"/Doc_2/Document.xml";
    delete entry.GetDocBody(0)->RevisionTrack->DocRevisions;
    entry.GetDocBody(0)->RevisionTrack->DocRevisions = nullptr;
    EXPECT_EQ(kXPLTrackWriteEmpty, WriteEntry(entry, 259, 16).Code);

    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    EXPECT_EQ(5, editor->WriteMainEntry(nullptr, 259, 16, false));
    EXPECT_EQ(5, editor->Save(nullptr, true, 259, 16));
    // A failed write stores nothing.
    FakeContainer package;
    editor->NotifyChanged();
    EXPECT_EQ(kXPLTrackWriteEmpty, editor->Save(&package, false, 259, 16));
    EXPECT_TRUE(package.Writes.empty());
    EXPECT_TRUE(entry.IsModified());
}

TEST(MainEntryWriting, AnUnchangedEntryIsNotWrittenIntoItsOwnPackage)
{
    FakeContainer package;
    CXPLDocContext context(CUnicodeString(L""));
    context.SetContainer(&package);
    package.Put(kXPLMainEntryPath, kFullEntry);
    CXPLMainEntry entry;
    ASSERT_EQ(0, entry.Load(&context));
    auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
    EXPECT_EQ(0, editor->Save(&package, false, 259, 16));
    EXPECT_TRUE(package.Writes.empty());

    EXPECT_EQ(0, editor->AddRevision(1, 12));
    EXPECT_TRUE(entry.IsModified());
    EXPECT_EQ(0, editor->Save(&package, false, 259, 16));
    ASSERT_EQ(1u, package.Writes.size());
    EXPECT_EQ(std::wstring(kXPLMainEntryPath), package.Writes[0].Path);
    EXPECT_EQ((std::vector<int>{2, 255}), package.Writes[0].Codes);
    EXPECT_FALSE(entry.IsModified());
    EXPECT_FALSE(context.IsInEditSet(&entry));

    // A copy is always written, and the entry keeps its state.
    EXPECT_EQ(0, editor->AddRevision(1, 13));
    FakeContainer copy;
    EXPECT_EQ(0, editor->Save(&copy, true, 258, 16));
    EXPECT_EQ(1u, copy.Writes.size());
    EXPECT_TRUE(entry.IsModified());
}

// ---- Round trips through the project's container --------------------------------

TEST(MainEntryPackage, SavedInPlaceAndAsACopyAndReadAgain)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::wstring path = dir.WFile("book.xda");
    const std::wstring copyPath = dir.WFile("copy.xda");
    {
        ContainerPtr package = MakeXDAContainer(dir);
        ASSERT_EQ(0, package->Create(path.c_str(), 16, 0x103, 4, 0));
        const std::string xml = kFullEntry;
        const __XDA_ECSITEM chain[2] = {{2, nullptr}, {255, nullptr}};
        ASSERT_EQ(0, package->AddEntryFromBuffer(kXPLMainEntryPath, xml.data(),
                                                 static_cast<int64_t>(xml.size()), chain, 2, false));
        ASSERT_EQ(0, package->Save(0, 0));
    }

    std::string edited;
    {
        ContainerPtr package = MakeXDAContainer(dir);
        ASSERT_EQ(0, package->OpenFile(path.c_str(), false));
        CXPLDocContext context(CUnicodeString(L""));
        context.SetContainer(package.get());
        CXPLMainEntry entry;
        ASSERT_EQ(0, entry.Load(&context));
        auto* editor = static_cast<CXPLMainEntryEditor*>(entry.GetEditor());
        ASSERT_EQ(0, editor->AddRevision(0, 2));
        ASSERT_EQ(0, editor->InsertDocBody(2, CUnicodeString(L"/Doc_3/Document.xml")));
        auto* info = static_cast<CXPLDocInfoEditor*>(entry.GetDocInfo(2)->GetEditor());
        ASSERT_EQ(0, info->SetTitle(L"Third"));
        ASSERT_EQ(0, info->SetCreatorInfo(L"Kit", L"2024-05-06", L"3.1", nullptr));
        ASSERT_EQ(0, info->AddCustomInfo(L"k", L"v"));
        ASSERT_EQ(0, editor->Save(package.get(), false, 0, 0));
        edited = DescribeEntry(entry);

        ContainerPtr copy = MakeXDAContainer(dir);
        ASSERT_EQ(0, copy->Create(copyPath.c_str(), 16, 0x102, 4, 0));
        ASSERT_EQ(0, editor->Save(copy.get(), true, 258, 16));
        ASSERT_EQ(0, copy->Save(0, 0));
        ASSERT_EQ(0, package->Save(0, 0));
    }
    EXPECT_NE(std::string::npos, edited.find("track=1:1,3:7,2:8,"));
    EXPECT_NE(std::string::npos, edited.find("body /Doc_3/Document.xml"));

    {
        ContainerPtr package = MakeXDAContainer(dir);
        ASSERT_EQ(0, package->OpenFile(path.c_str(), true));
        CXPLDocContext context(CUnicodeString(L""));
        context.SetContainer(package.get());
        CXPLMainEntry entry;
        ASSERT_EQ(0, entry.Load(&context));
        EXPECT_EQ(edited, DescribeEntry(entry));
    }
    {
        ContainerPtr package = MakeXDAContainer(dir);
        ASSERT_EQ(0, package->OpenFile(copyPath.c_str(), true));
        CXPLDocContext context(CUnicodeString(L""));
        context.SetContainer(package.get());
        CXPLMainEntry entry;
        ASSERT_EQ(0, entry.Load(&context));
        EXPECT_EQ(258, static_cast<int32_t>(entry.Version));
        EXPECT_EQ(nullptr, entry.GetRevisionTrack(0));
        // The copy has no revisions; everything else is the same.
        std::string expected = edited;
        expected.replace(0, 3, "258");
        const size_t track = expected.find(" track=");
        expected.erase(track, expected.find('\n', track) - track);
        EXPECT_EQ(expected, DescribeEntry(entry));
    }
}

}  // namespace
