// The document and page trees of every schema set, compared with reviewed
// outlines under tests/data/drux/trees: every version gate, occurrence,
// deprecation flag and binding of the two trees is locked in. Also the
// index invariant of shared elements and that a set builds each shared
// element once.
//
// After a deliberate change of a tree, LECTRA_WRITE_TREES=1 rewrites the
// outlines; review the difference before committing it.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/schema/SchemaNodes.h"
#include "drux/trees/XPLSchemaSet.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct SetCase {
    int32_t Version;
    const char* Name;
};

const SetCase kSets[] = {
    {kXPLVersion1_0, "1.0"}, {kXPLVersion1_1, "1.1"}, {kXPLVersion1_2, "1.2"},
    {kXPLVersion1_3, "1.3"}, {kXPLVersion1_4, "1.4"}, {kXPLVersionLast, "FFFF"},
};

std::string TreePath(const char* tree, const char* version)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/drux/trees/" + tree + "-" + version +
           ".txt";
}

std::string Dump(const CXPLXMLElementParser* root)
{
    std::wstring wide;
    XPLDumpSchemaTree(root, wide);
    return druxtest::Narrow(wide);
}

// Compares the outline with its file, or writes the file when asked to.
void ExpectOutline(const char* tree, const char* version, const std::string& outline)
{
    const std::string path = TreePath(tree, version);
    if (std::getenv("LECTRA_WRITE_TREES") != nullptr) {
        std::ofstream(path, std::ios::binary) << outline;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(expected.str(), outline) << path;
}

TEST(SchemaTrees, DocumentAndPageTreesMatchTheirOutlinesInEverySet)
{
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.Name);
        CXPLSchemaSet* schemas = GetSchemaSet(set.Version, 16);
        const CXPLXMLElementParser* document = schemas->GetDocumentSchema();
        const CXPLXMLElementParser* page = schemas->GetPageSchema();
        ASSERT_NE(nullptr, document);
        ASSERT_NE(nullptr, page);
        ExpectOutline("document", set.Name, Dump(document));
        ExpectOutline("page", set.Name, Dump(page));
        // Shared elements and the elements that contain themselves stand at
        // one index wherever they are added.
        EXPECT_TRUE(XPLSchemaIndexesConsistent(document));
        EXPECT_TRUE(XPLSchemaIndexesConsistent(page));
    }
}

TEST(SchemaTrees, SecurityTreeMatchesItsOutlines)
{
    // The security tree differs only in its version gates (and the last
    // set's deprecation flags) from 1.2 on.
    for (const SetCase& set : {kSets[0], kSets[1], kSets[2], kSets[5]}) {
        SCOPED_TRACE(set.Name);
        const CXPLXMLElementParser* security = GetSchemaSet(set.Version, 16)->GetSecuritySchema();
        ASSERT_NE(nullptr, security);
        ExpectOutline("security", set.Name, Dump(security));
        EXPECT_TRUE(XPLSchemaIndexesConsistent(security));
    }
    EXPECT_TRUE(GetSchemaSet(0x00FF, 16)->GetSecuritySchema()->IsNull());
}

TEST(SchemaTrees, SignatureTreeMatchesItsOutlines)
{
    // The binary signature tree has no version gates: 1.0 stands for every
    // set before the last, whose nodes are deprecated.
    for (const SetCase& set : {kSets[0], kSets[5]}) {
        SCOPED_TRACE(set.Name);
        const CXPLXMLElementParser* signature = GetSchemaSet(set.Version, 16)->GetSignatureSchema();
        ASSERT_NE(nullptr, signature);
        ExpectOutline("signature", set.Name, Dump(signature));
        EXPECT_TRUE(XPLSchemaIndexesConsistent(signature));
    }
    EXPECT_EQ(Dump(GetSchemaSet(kSets[0].Version, 16)->GetSignatureSchema()),
              Dump(GetSchemaSet(kSets[3].Version, 16)->GetSignatureSchema()));
    EXPECT_TRUE(GetSchemaSet(0x00FF, 16)->GetSignatureSchema()->IsNull());
}

TEST(SchemaTrees, SubsetEightRequiresTheStructureRootFromVersionOneOne)
{
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.Name);
        const CXPLXMLElementParser* reflow = GetSchemaSet(set.Version, 8)->GetDocumentSchema();
        const CXPLXMLElementParser* full = GetSchemaSet(set.Version, 16)->GetDocumentSchema();
        ASSERT_NE(nullptr, reflow);
        ASSERT_NE(reflow, full);
        const CXPLXMLElementParser* structure = reflow->FindChild(L"StructureRoot");
        if (set.Version < kXPLVersion1_1) {
            EXPECT_EQ(nullptr, structure);
            continue;
        }
        ASSERT_NE(nullptr, structure);
        EXPECT_EQ(kXPLRequiredOnce, structure->GetOccurrence());
        EXPECT_EQ(kXPLOptionalOnce, full->FindChild(L"StructureRoot")->GetOccurrence());
    }
}

TEST(SchemaTrees, BelowVersionOneEveryTreeIsTheNullElement)
{
    CXPLSchemaSet* schemas = GetSchemaSet(0x00FF, 16);
    for (const CXPLXMLElementParser* root : {schemas->GetDocumentSchema(), schemas->GetPageSchema()}) {
        ASSERT_NE(nullptr, root);
        EXPECT_TRUE(root->IsNull());
    }
    EXPECT_EQ(nullptr, schemas->SharedAction);
    EXPECT_EQ(nullptr, schemas->SharedLayer);
}

TEST(SchemaTrees, EverySetBuildsItsSharedActionAndLayerOnce)
{
    for (const SetCase& set : kSets) {
        SCOPED_TRACE(set.Name);
        CXPLSchemaSet* schemas = GetSchemaSet(set.Version, 16);
        const CXPLXMLElementParser* document = schemas->GetDocumentSchema();
        const CXPLXMLElementParser* page = schemas->GetPageSchema();
        const CXPLXMLElementParser* action = schemas->SharedAction;
        ASSERT_NE(nullptr, action);
        ASSERT_NE(nullptr, schemas->SharedLayer);
        // The document's and the page's actions, and those of outline
        // entries, all hold the set's one Action element.
        EXPECT_EQ(action, document->FindChild(L"Actions")->FindChild(L"Action"));
        EXPECT_EQ(action, page->FindChild(L"Actions")->FindChild(L"Action"));
        const CXPLXMLElementParser* entry = document->FindChild(L"Outlines")->FindChild(L"OutlineElem");
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(action, entry->FindChild(L"Actions")->FindChild(L"Action"));
        EXPECT_EQ(schemas->SharedLayer, page->FindChild(L"Content")->FindChild(L"Layer"));
    }
}

}  // namespace
