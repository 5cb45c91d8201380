/*
 * Builds schema trees through the reference handles and checks that version and subset decide
 * which nodes exist and which are deprecated. The first tests parse one small document against the
 * same tree built for different versions and read the outcome from the model objects and the log.
 * The others inspect gates, the dumped tree, node indexes, reference counts and value bindings
 * directly. A handle owns a reference to its node while the SAX handler gets a bare pointer, so
 * the handle has to stay in scope until parsing ends.
 */
#include "TestModel.h"

#include "drux/schema/SchemaBuilder.h"

#include <memory>
#include <string>

using namespace schematest;

namespace {

// A tree shaped like a main entry: a root with a version attribute, a body
// that requires its info, and an element that exists from version 1.2 only.
XPLElementRef BuildVersionedTree(const XPLSchemaKey& key)
{
    XPLElementRef root = XPLSchemaRoot(key, L"Root", kXPLRequiredOnce);
    root.Attribute(L"Version", kXPLRequiredOnce).Member(&TestRoot::Version);
    XPLElementRef item = root.Element(L"Item", kXPLOptionalRepeated);
    item.New<TestItem>().Append(&TestRoot::Items).OnStart(&TestObject::SetOwner);
    item.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);
    // Filled after it was added: the handle keeps it alive even when the
    // parent is the null element of an older set.
    XPLElementRef late = item.Element(L"Late", kXPLOptionalOnce, XPLFrom(kXPLVersion1_2));
    late.New<TestItem>().Link(&TestItem::Extra);
    late.Attribute(L"Name", kXPLOptionalOnce).Member(&TestItem::Name);
    late.Element(L"Deeper", kXPLOptionalOnce).New<TestItem>().Link(&TestItem::Extra);
    // The second version marks where deprecation begins: Old exists from 1.0 and is reported as
    // deprecated from 1.1, while still being parsed.
    item.Element(L"Old", kXPLOptionalOnce, XPLFrom(kXPLVersion1_0, kXPLVersion1_1))
        .Optional(&TestItem::Label);
    return root;
}

class SchemaBuilderTest : public ModelTest {
protected:
    int Parse(const XPLSchemaKey& key, const std::string& xml, TestRoot& root)
    {
        // The tree lives only for this call. The objects it created belong to root, which the
        // caller owns and which outlives it.
        XPLElementRef tree = BuildVersionedTree(key);
        CXPLParserSAXHandler handler(tree.Get(), &root, &log);
        return ParseXML(xml, handler);
    }
    // Runs after the test body has ended, when its local TestRoot has already deleted its items;
    // whatever is still registered then has leaked.
    void TearDown() override { ExpectNothingAlive(); }
};

const char kDocument[] =
    "<Root Version='1'><Item Name='i'><Late Name='l'><Deeper/></Late><Old>o</Old></Item></Root>";

TEST_F(SchemaBuilderTest, NodesFollowTheVersionOfTheSet)
{
    {
        TestRoot root;
        ASSERT_EQ(Parse({kXPLVersion1_1, 16}, kDocument, root), 0);
        ASSERT_NE(root.Items, nullptr);
        EXPECT_EQ(root.Items->at(0)->Extra, nullptr);
        // Late is skipped with everything inside it, so neither its Name nor Deeper adds an entry.
        // Parsing then goes on with Old, which gives the second code.
        ASSERT_EQ(Codes(), (std::vector<int64_t>{kXPLDiagUnexpectedElement,
                                                 kXPLDiagDeprecatedElement}));
        EXPECT_EQ(Entry(0).Argument, L"Late");
        // The path names the parent in which Late was met, not Late itself.
        EXPECT_EQ(Entry(0).XPath, L"/Root/Item");
    }
    {
        // A log of its own, since the fixture's log still holds the two entries of the first
        // block.
        CXPLParseLog fresh;
        fresh.Enable(true);
        TestRoot root;
        XPLElementRef tree = BuildVersionedTree({kXPLVersion1_2, 16});
        CXPLParserSAXHandler handler(tree.Get(), &root, &fresh);
        ASSERT_EQ(ParseXML(kDocument, handler), 0);
        const TestItem* late = root.Items->at(0)->Extra;
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->Name, L"l");
        EXPECT_NE(late->Extra, nullptr);
        EXPECT_EQ(fresh.GetCount(), 1u);  // Old, deprecated from 1.1
    }
}

TEST_F(SchemaBuilderTest, TheLastVersionFlagsEveryNodeDeprecated)
{
    TestRoot root;
    ASSERT_EQ(Parse({kXPLVersionLast, 16}, kDocument, root), 0);
    // In document order these are Version, Item, Item's Name, Late, Late's Name, Deeper and Old.
    // The root itself is not reported, and Old gets one entry although its own gate deprecates it
    // too.
    EXPECT_EQ(Codes(), (std::vector<int64_t>{
                           kXPLDiagDeprecatedAttribute, kXPLDiagDeprecatedElement,
                           kXPLDiagDeprecatedAttribute, kXPLDiagDeprecatedElement,
                           kXPLDiagDeprecatedAttribute, kXPLDiagDeprecatedElement,
                           kXPLDiagDeprecatedElement}));
    for (uint32_t i = 0; i < log.GetCount(); ++i)
        EXPECT_EQ(Entry(i).Level, kXPLLevelNotice);
    // Deprecation alone does not stop a node from working: Late was still created and linked.
    EXPECT_NE(root.Items->at(0)->Extra, nullptr);
}

TEST_F(SchemaBuilderTest, BelowTheFirstVersionThePartFails)
{
    TestRoot root;
    // 0x00FF lies below the first version, so the root becomes the shared null element. The
    // builder calls that follow must tolerate it, and the document's Root is then refused as an
    // invalid root.
    XPLElementRef tree = BuildVersionedTree({0x00FF, 16});
    EXPECT_TRUE(tree.IsNull());
    EXPECT_EQ(tree.Get(), GetNullXMLElementParser());
    CXPLParserSAXHandler handler(tree.Get(), &root, &log);
    EXPECT_NE(ParseXML(kDocument, handler), 0);
    EXPECT_EQ(Codes(), std::vector<int64_t>{kXPLDiagInvalidRoot});
}

TEST_F(SchemaBuilderTest, SubsetGates)
{
    XPLGate masked;
    // With an empty mask a key of subset 0 no longer matches, while the default mask below accepts
    // it; subset 1 passes even so.
    masked.Mask = 0;
    EXPECT_FALSE(masked.Exists({kXPLVersion1_3, 0}));
    EXPECT_TRUE(masked.Exists({kXPLVersion1_3, 1}));
    XPLGate any;
    EXPECT_TRUE(any.Exists({kXPLVersion1_0, 0}));
    EXPECT_FALSE(any.Exists({0x00FF, 16}));
    // A gate without any explicit deprecation still deprecates at the last version, but not at
    // 1.4. This is what flags the whole tree in the test above.
    EXPECT_TRUE(any.Deprecates({kXPLVersionLast, 16}));
    EXPECT_FALSE(any.Deprecates({kXPLVersion1_4, 16}));
    XPLGate only;
    // A gate naming a subset wants that very value: 8 matches and 16 does not.
    only.Subset = 8;
    EXPECT_TRUE(only.Exists({kXPLVersion1_0, 8}));
    EXPECT_FALSE(only.Exists({kXPLVersion1_0, 16}));
    // This gate ignores the key altogether: it exists even for version 0 and is not deprecated at
    // the last version.
    EXPECT_TRUE(XPLAnyVersion().Exists({0, 0}));
    EXPECT_FALSE(XPLAnyVersion().Deprecates({kXPLVersionLast, 16}));
}

TEST_F(SchemaBuilderTest, DumpShowsTheTreeAsBuilt)
{
    XPLElementRef tree = BuildTestTree();
    std::wstring dump;
    XPLDumpSchemaTree(tree.Get(), dump);
    // The dump lists attributes before child elements, but the indexes follow the order of
    // addition. Child is printed after Item's attributes and still has index 0, because it was
    // added first. Inside itself it is shown as recursive and not entered again, which is what
    // ends the dump.
    const std::wstring expected =
        L"<Root> (required once, index 0) end\n"
        L"  @Version (required once, index 0) factory value\n"
        L"  @Old (optional once, index 1) deprecated factory value\n"
        L"  @FailEnd (optional once, index 2) factory value\n"
        L"  <Title> (optional once, index 3) factory value\n"
        L"  <Item> (optional repeated, index 4) factory link start end\n"
        L"    @ID (required once, index 1) factory value\n"
        L"    @Name (optional once, index 2) factory value\n"
        L"    @FailEnd (optional once, index 3) factory value\n"
        L"    @Ratio (optional once, index 4) factory value\n"
        L"    <Child> (optional repeated, index 0) factory link start end\n"
        L"      @Name (optional once, index 1) factory value\n"
        L"      @FailEnd (optional once, index 2) factory value\n"
        L"      <Child> (recursive)\n"
        L"    <Label> (optional once, index 5) factory value link\n"
        L"  <Single> (optional once, index 5) factory link start\n"
        L"    @Name (optional once, index 0) factory value\n"
        L"  <Record> (optional repeated, index 6) factory link\n"
        L"    @Name (optional once, index 0) factory value\n"
        L"    @Number (optional once, index 1) factory value\n"
        L"  <Numbers> (optional once, index 7) factory value link\n"
        L"  <Note> (optional once, index 8) deprecated factory value link\n"
        L"  <Loose> (optional repeated, index 9) end\n"
        L"    @Name (optional once, index 0) factory value\n"
        L"  <Strict> (optional repeated, index 10) factory link\n"
        L"    @ID (required once, index 0) factory value\n"
        L"    <Need> (required once, index 1) factory link\n";
    EXPECT_EQ(dump, expected);
    // The string still holds the previous dump here, so this also shows that the output is
    // replaced and not appended to.
    XPLDumpSchemaTree(nullptr, dump);
    EXPECT_TRUE(dump.empty());
    EXPECT_TRUE(XPLSchemaIndexesConsistent(tree.Get()));
}

TEST_F(SchemaBuilderTest, IndexCheckFindsASharedElementAtTwoPositions)
{
    const XPLSchemaKey key = {kXPLVersion1_0, 16};
    XPLElementRef shared = XPLSchemaRoot(key, L"Shared", kXPLOptionalOnce);
    XPLElementRef first = XPLSchemaRoot(key, L"First", kXPLRequiredOnce);
    first.Add(shared);
    XPLElementRef second = XPLSchemaRoot(key, L"Second", kXPLRequiredOnce);
    second.Add(shared);
    // Shared was the first node added to both parents, so the one index it can carry, 0, is right
    // in each.
    EXPECT_TRUE(XPLSchemaIndexesConsistent(first.Get()));
    second.Attribute(L"a", kXPLOptionalOnce);
    first.Attribute(L"a", kXPLOptionalOnce);
    second.Add(XPLSchemaRoot(key, L"Other", kXPLOptionalOnce));
    // Second now has Shared at position 0, a at 1 and Other at 2. Moving Shared to index 2 makes
    // it collide with Other there, and the two could not be told apart in a seen mask.
    first.Add(shared);  // a second addition moves it to index 2 of First
    EXPECT_FALSE(XPLSchemaIndexesConsistent(second.Get()));
}

TEST_F(SchemaBuilderTest, HandlesCountReferences)
{
    XPLElementRef root = XPLSchemaRoot({kXPLVersion1_0, 16}, L"R", kXPLRequiredOnce);
    EXPECT_EQ(root.Get()->GetRefCount(), 1);
    XPLElementRef shared = XPLSchemaRoot({kXPLVersion1_0, 16}, L"S", kXPLOptionalOnce);
    root.Add(shared);
    EXPECT_EQ(shared.Get()->GetRefCount(), 2);
    {
        // Copying a handle adds a reference, moving one passes it on without a change, and
        // assigning another node over it gives the reference back: 3, 3, then 2.
        XPLElementRef copy = shared;
        EXPECT_EQ(shared.Get()->GetRefCount(), 3);
        XPLElementRef moved = std::move(copy);
        EXPECT_EQ(shared.Get()->GetRefCount(), 3);
        moved = root;
        EXPECT_EQ(shared.Get()->GetRefCount(), 2);
    }
    // The set keeps the root: Detach hands the handle's reference over.
    CXPLXMLElementParser* kept = root.Detach();
    EXPECT_EQ(root.Get(), nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1);
    // This was the last reference to R, so R is destroyed and gives up its hold on S, whose count
    // drops from 2 to 1.
    kept->Release();
    EXPECT_EQ(shared.Get()->GetRefCount(), 1);
}

TEST_F(SchemaBuilderTest, BindingTemplatesFillTheThreeValueSlots)
{
    XPLElementRef element = XPLSchemaRoot({kXPLVersion1_0, 16}, L"E", kXPLOptionalOnce);
    XPLAttributeRef label = element.Attribute(L"Label", kXPLOptionalOnce);
    XPLAttributeRef numbers = element.Attribute(L"Numbers", kXPLOptionalRepeated);
    BindOptionalValue(label.Get(), &TestItem::Label);
    BindListValue(numbers.Get(), &TestRoot::Numbers);
    // The casts give both pointers the common base type that the braced list needs.
    for (CXPLXMLNodeParser* node : {static_cast<CXPLXMLNodeParser*>(label.Get()),
                                    static_cast<CXPLXMLNodeParser*>(numbers.Get())}) {
        EXPECT_NE(node->GetFactory(), nullptr);
        EXPECT_NE(node->GetValueWriter(), nullptr);
        EXPECT_NE(node->GetLinkWriter(), nullptr);
    }
    TestItem item;
    // The node is parsed without any element around it; the item stands in as the parent whose
    // Label pointer gets filled. The item's destructor deletes the string.
    EXPECT_EQ(label.Get()->Parse(TextValue(L"x"), &item), 0);
    ASSERT_NE(item.Label, nullptr);
    EXPECT_EQ(*item.Label, L"x");
    TestRoot root;
    EXPECT_EQ(numbers.Get()->Parse(TextValue(L"5"), &root), 0);
    // A second value goes into the list made by the first, and an integer value is accepted as
    // well as text: "5" and then 6 give {5, 6}.
    EXPECT_EQ(numbers.Get()->Parse(IntValue(6), &root), 0);
    EXPECT_EQ(*root.Numbers, (std::vector<int64_t>{5, 6}));
}

}  // namespace
