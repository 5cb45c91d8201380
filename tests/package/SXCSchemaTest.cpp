// Loading binary schemas, the checks on damaged ones, and the cache.
#include "SXCTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sxctest {
namespace {

bool LoadSchema(CSXCSchema& schema, const Bytes& bytes)
{
    MemoryLibStream stream(bytes);
    return schema.LoadStream(stream.get());
}

// A schema whose content differs per call, so that each test starts with
// an identifier the cache has not seen.
std::string UniqueRoots(const std::string& extra = "")
{
    static int counter = 0;
    const std::string name = "Root" + std::to_string(++counter);
    return "element " + name + " { attribute a }\n" + extra + "root " + name + "\n";
}

TEST(SXCSchema, RootsAreSortedByName)
{
    const std::string text =
        "element Text type=text\n"
        "element Page { ref Text }\n"
        "element Document { element Body }\n"
        "root Text Page Document\n";
    CSXCSchema schema;
    ASSERT_TRUE(LoadSchema(schema, SchemaBytes(text)));
    ASSERT_EQ(schema.GetRootCount(), 3);
    EXPECT_EQ(schema.GetRoot(0)->name, L"Document");
    EXPECT_EQ(schema.GetRoot(1)->name, L"Page");
    EXPECT_EQ(schema.GetRoot(2)->name, L"Text");
    EXPECT_EQ(schema.GetRoot(3), nullptr);
    EXPECT_EQ(schema.GetRoot(-1), nullptr);
    EXPECT_EQ(schema.GetRootIndex(schema.FindRoot(L"Text")), 2);
    EXPECT_EQ(schema.FindRoot(L"Page"), schema.GetRoot(1));
    EXPECT_EQ(schema.FindRoot(L"Pag"), nullptr);
    EXPECT_EQ(schema.FindRootUTF8("Document"), schema.GetRoot(0));
    // A name that is a prefix of another sorts first.
    CSXCSchema prefixed;
    ASSERT_TRUE(LoadSchema(prefixed, SchemaBytes("element Ab\nelement A\nelement B\nroot Ab B A\n")));
    EXPECT_EQ(prefixed.GetRoot(0)->name, L"A");
    EXPECT_EQ(prefixed.GetRoot(1)->name, L"Ab");
}

TEST(SXCSchema, NodeRecordsAndDefaults)
{
    // Node 0 element with a mixed flag, attributes 1 (required) and 2, a
    // sequence 3 whose children are 4 and an out-of-range index (skipped),
    // and a childless element 4.
    BsgSchema s;
    s.nodes.resize(5);
    s.nodes[0].name = U"E";
    s.nodes[0].mixed = true;
    s.nodes[0].attributes = {1, 2};
    s.nodes[0].children = {3};
    s.nodes[1] = AttributeNode(U"req", kBsgInt, true);
    s.nodes[2] = AttributeNode(U"opt", kBsgText, false);
    s.nodes[3].kind = BsgKind::Sequence;
    s.nodes[3].minOccurs = 0;
    s.nodes[3].maxOccurs = kBsgUnbounded;
    s.nodes[3].children = {4, 5};
    s.nodes[4].name = U"Leaf";
    s.nodes[4].valueType = kBsgDouble;
    s.roots = {0};
    CSXCSchema schema;
    ASSERT_TRUE(LoadSchema(schema, BsgWrite(s)));
    const CSXCSchemaDef& def = *schema.GetDefinition();
    ASSERT_EQ(def.nodes.size(), 5u);
    const SXCNode& e = def.nodes[0];
    EXPECT_TRUE(e.mixed);
    EXPECT_EQ(e.attributes.size(), 2u);
    EXPECT_EQ(e.optionalAttributes, 1);
    EXPECT_EQ(e.optionalChildren, 1);
    EXPECT_TRUE(e.CarriesValues());
    EXPECT_EQ(def.nodes[1].minOccurs, 1);
    EXPECT_EQ(def.nodes[1].valueType, kSXCInt);
    EXPECT_EQ(def.nodes[2].minOccurs, 0);
    EXPECT_EQ(def.nodes[2].maxOccurs, 1);
    const SXCNode& seq = def.nodes[3];
    EXPECT_TRUE(seq.name.empty());
    EXPECT_EQ(seq.valueType, kSXCText);
    EXPECT_EQ(seq.maxOccurs, kSXCUnbounded);
    ASSERT_EQ(seq.children.size(), 1u);
    EXPECT_EQ(seq.children[0], &def.nodes[4]);
    EXPECT_FALSE(seq.CarriesValues());
    // No child list: an element without children carries values.
    EXPECT_TRUE(def.nodes[4].children.empty());
    EXPECT_TRUE(def.nodes[4].CarriesValues());
    EXPECT_EQ(def.nodes[4].index, 4);
}

TEST(SXCSchema, NamesOutsideTheBasicPlaneAreKeptWhole)
{
    CSXCSchema schema;
    ASSERT_TRUE(LoadSchema(schema, SchemaBytes("element \"\xF0\x9F\x93\x96livre\"\nroot \"\xF0\x9F\x93\x96livre\"\n")));
    EXPECT_EQ(schema.GetRoot(0)->name, L"\U0001F4D6livre");
    EXPECT_EQ(schema.GetRoot(0)->nameUTF8, "\xF0\x9F\x93\x96livre");
}

TEST(SXCSchema, SameIdentifierAndContentShareOneDefinition)
{
    const Bytes bytes = SchemaBytes(UniqueRoots());
    CSXCSchema first, second;
    ASSERT_TRUE(LoadSchema(first, bytes));
    ASSERT_TRUE(LoadSchema(second, bytes));
    EXPECT_EQ(first.GetDefinition(), second.GetDefinition());
    CSXCSchema attached;
    ASSERT_TRUE(attached.Attach(first.GetIdentifier()));
    EXPECT_EQ(attached.GetDefinition(), first.GetDefinition());

    uint8_t unknown[16] = {0xEE, 1, 2, 3};
    CSXCSchema none;
    EXPECT_FALSE(none.Attach(unknown));
    EXPECT_EQ(none.GetRootCount(), -1);
    EXPECT_EQ(none.GetRoot(0), nullptr);
    EXPECT_EQ(std::memcmp(none.GetIdentifier(), unknown, 16), 0);
}

TEST(SXCSchema, ClearingTheCacheKeepsHandlesUsable)
{
    const Bytes bytes = SchemaBytes(UniqueRoots());
    CSXCSchema held;
    ASSERT_TRUE(LoadSchema(held, bytes));
    SXCClearSchemaCache();
    CSXCSchema attached;
    EXPECT_FALSE(attached.Attach(held.GetIdentifier()));
    EXPECT_EQ(attached.GetRootCount(), -1);
    EXPECT_EQ(held.GetRootCount(), 1);
}

// Builds damaged variants of a valid schema; none may load, and none may
// leave anything in the cache under its identifier.
TEST(SXCSchema, DamagedSchemasAreRefusedAndNeverCached)
{
    struct Case {
        const char* what;
        std::function<void(BsgSchema&)> damage;
    };
    const std::vector<Case> cases = {
        {"root index out of range", [](BsgSchema& s) { s.roots.push_back(99); }},
        {"root names a group", [](BsgSchema& s) { s.roots = {2}; }},
        {"root names an attribute", [](BsgSchema& s) { s.roots = {1}; }},
        {"unknown node kind", [](BsgSchema& s) { s.nodes[3].kind = static_cast<BsgKind>(6); }},
        {"attribute list names an element", [](BsgSchema& s) { s.nodes[0].attributes.push_back(3); }},
        {"child list names an attribute", [](BsgSchema& s) { s.nodes[2].children.push_back(1); }},
        {"group inside itself",
         [](BsgSchema& s) {
             s.nodes[2].children.push_back(2);
         }},
        {"groups in a cycle",
         [](BsgSchema& s) {
             BsgNode g;
             g.kind = BsgKind::Choice;
             g.children = {2};
             s.nodes.push_back(g);
             s.nodes[2].children.push_back(static_cast<uint32_t>(s.nodes.size() - 1));
         }},
        {"required element inside itself",
         [](BsgSchema& s) {
             s.nodes[3].children.push_back(3);
         }},
        {"required cycle through a sequence",
         [](BsgSchema& s) {
             // Leaf (3) requires a sequence that requires Root (0), which
             // requires its sequence (2) that requires Leaf.
             BsgNode seq;
             seq.kind = BsgKind::Sequence;
             seq.children = {0};
             s.nodes.push_back(seq);
             s.nodes[3].children.push_back(static_cast<uint32_t>(s.nodes.size() - 1));
             s.nodes[0].attributes.clear();
         }},
        {"lone surrogate in a name", [](BsgSchema& s) { s.nodes[3].name = std::u32string(1, 0xDC00); }},
        {"groups nested too deep",
         [](BsgSchema& s) {
             uint32_t inner = 3;
             for (int i = 0; i < kSXCMaxGroupNesting + 1; ++i) {
                 BsgNode g;
                 g.kind = BsgKind::Sequence;
                 g.children = {inner};
                 s.nodes.push_back(g);
                 inner = static_cast<uint32_t>(s.nodes.size() - 1);
             }
             s.nodes[0].children = {inner};
         }},
    };
    for (const Case& c : cases) {
        // Root (0) has an optional attribute (1) and a required sequence (2)
        // holding the required element Leaf (3).
        BsgSchema s;
        s.nodes.resize(4);
        s.nodes[0].name = U"Root";
        s.nodes[0].attributes = {1};
        s.nodes[0].children = {2};
        s.nodes[1] = AttributeNode(U"a", kBsgText, false);
        s.nodes[2].kind = BsgKind::Sequence;
        s.nodes[2].children = {3};
        s.nodes[3].name = U"Leaf";
        s.roots = {0};
        c.damage(s);
        const Bytes bytes = BsgWrite(s);
        CSXCSchema schema;
        EXPECT_FALSE(LoadSchema(schema, bytes)) << c.what;
        EXPECT_FALSE(schema.HasDefinition()) << c.what;
        CSXCSchema attached;
        EXPECT_FALSE(attached.Attach(reinterpret_cast<const uint8_t*>(bytes.data()) + 22)) << c.what;
    }
}

TEST(SXCSchema, ShortAndOversizedCountsAreRefused)
{
    const Bytes good = SchemaBytes(
        "element Root { attribute a required type=int sequence min=0 max=* { element B type=double } }\n"
        "root Root\n");
    // Every prefix of a valid file is refused without reading past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        CSXCSchema schema;
        EXPECT_FALSE(LoadSchema(schema, good.substr(0, n))) << n;
    }
    CSXCSchema whole;
    EXPECT_TRUE(LoadSchema(whole, good));

    struct Patch {
        const char* what;
        size_t offset;
        uint32_t value;
    } patches[] = {
        {"node count", 38, 0xFFFFFFFF},
        {"node count one too many", 38, 0},
        {"name length", 43, 0x7FFFFFFF},
        {"attribute count", 0, 0xFFFFFFF0},
        {"root count", 0, 0xFFFFFFFF},
    };
    // The root record: kind, name length 4, "Root", value type, min, max,
    // mixed, attribute count.
    const size_t attributeCount = 42 + 1 + 4 + 8 + 1 + 4 + 4 + 1;
    patches[1].value = U32At(good, 38) + 1;
    patches[3].offset = attributeCount;
    patches[4].offset = good.size() - 8;
    for (const Patch& p : patches) {
        Bytes bad = good;
        PutU32At(bad, p.offset, p.value);
        // A distinct identifier per case keeps the cache out of the way.
        bad[22] = static_cast<char>(0xA0 + (&p - patches));
        CSXCSchema schema;
        EXPECT_FALSE(LoadSchema(schema, bad)) << p.what;
    }
}

TEST(SXCSchema, BookSchemasNeverReplaceTheBundledSchema)
{
    TempFolder bundle;
    TempFolder work;
    const std::string bundled = UniqueRoots();
    BsgSchema s;
    ASSERT_TRUE(BsgParse(bundled, s, nullptr));
    const std::array<uint8_t, 16> id = BsgIdentifierOf(s);
    const Bytes bundleBytes = BsgWrite(s);
    // A book ships different content under the bundle's identifier.
    BsgSchema hostile;
    ASSERT_TRUE(BsgParse("element Evil { element Deeper }\nroot Evil\n", hostile, nullptr));
    hostile.hasIdentifier = true;
    hostile.identifier = id;
    const Bytes bookBytes = BsgWrite(hostile);

    const std::wstring bundlePath = bundle.File(L"DRUX_Test.bsg");
    const std::wstring extracted = work.File(L"Schema.bsg");
    WriteFile(bundlePath, bundleBytes);
    WriteFile(extracted, bookBytes);
    SXCSetBundledSchemaFolder(bundle.Path().c_str());

    // The book's schema comes first, through a stream and as an extracted
    // work file.
    CSXCSchema book, bookFile;
    ASSERT_TRUE(LoadSchema(book, bookBytes));
    ASSERT_TRUE(bookFile.LoadFile(extracted.c_str()));
    EXPECT_EQ(book.GetDefinition(), bookFile.GetDefinition());
    EXPECT_EQ(book.GetRoot(0)->name, L"Evil");

    // The bundle's file still gets its own content, and attaching by the
    // identifier gives the bundle's definition from then on.
    CSXCSchema fromBundle;
    ASSERT_TRUE(fromBundle.LoadFile(bundlePath.c_str()));
    EXPECT_NE(fromBundle.GetDefinition(), book.GetDefinition());
    EXPECT_TRUE(fromBundle.GetDefinition()->bundled);
    EXPECT_NE(fromBundle.GetRoot(0)->name, L"Evil");
    CSXCSchema attached;
    ASSERT_TRUE(attached.Attach(id.data()));
    EXPECT_EQ(attached.GetDefinition(), fromBundle.GetDefinition());

    // A later book load cannot displace it either, and a second bundle load
    // reuses it.
    CSXCSchema later;
    ASSERT_TRUE(LoadSchema(later, bookBytes));
    EXPECT_EQ(later.GetDefinition(), book.GetDefinition());
    CSXCSchema again;
    ASSERT_TRUE(again.LoadFile(bundlePath.c_str()));
    EXPECT_EQ(again.GetDefinition(), fromBundle.GetDefinition());
    ASSERT_TRUE(attached.Attach(id.data()));
    EXPECT_EQ(attached.GetDefinition(), fromBundle.GetDefinition());
    SXCSetBundledSchemaFolder(nullptr);
}

TEST(SXCSchema, ABookCopyOfTheBundledSchemaCountsAsTheBundle)
{
    TempFolder bundle;
    BsgSchema original, other;
    ASSERT_TRUE(BsgParse(UniqueRoots(), original, nullptr));
    ASSERT_TRUE(BsgParse("element Other\nroot Other\n", other, nullptr));
    const std::array<uint8_t, 16> id = BsgIdentifierOf(original);
    other.hasIdentifier = true;
    other.identifier = id;
    const std::wstring path = bundle.File(L"DRUX_Copy.bsg");
    WriteFile(path, BsgWrite(original));
    SXCSetBundledSchemaFolder(bundle.Path().c_str());

    // An exact copy arrives with a book, then a different content, then
    // the bundle's own file.
    CSXCSchema copy, different, fromBundle, attached;
    ASSERT_TRUE(LoadSchema(copy, BsgWrite(original)));
    ASSERT_TRUE(LoadSchema(different, BsgWrite(other)));
    EXPECT_FALSE(attached.Attach(id.data()));
    ASSERT_TRUE(fromBundle.LoadFile(path.c_str()));
    EXPECT_EQ(fromBundle.GetDefinition(), copy.GetDefinition());
    ASSERT_TRUE(attached.Attach(id.data()));
    EXPECT_EQ(attached.GetDefinition(), copy.GetDefinition());
    SXCSetBundledSchemaFolder(nullptr);
}

TEST(SXCSchema, AttachRefusesAnIdentifierWithSeveralUnbundledContents)
{
    BsgSchema one, two;
    ASSERT_TRUE(BsgParse(UniqueRoots(), one, nullptr));
    ASSERT_TRUE(BsgParse("element Other\nroot Other\n", two, nullptr));
    two.hasIdentifier = true;
    two.identifier = BsgIdentifierOf(one);
    CSXCSchema a, b, attached;
    ASSERT_TRUE(LoadSchema(a, BsgWrite(one)));
    ASSERT_TRUE(attached.Attach(BsgIdentifierOf(one).data()));
    EXPECT_EQ(attached.GetDefinition(), a.GetDefinition());
    ASSERT_TRUE(LoadSchema(b, BsgWrite(two)));
    EXPECT_NE(a.GetDefinition(), b.GetDefinition());
    // Which of the two a part was written with cannot be told.
    EXPECT_FALSE(attached.Attach(BsgIdentifierOf(one).data()));
}

TEST(SXCSchema, LoadFileRaisesTheOpenError)
{
    CSXCSchema schema;
    EXPECT_THROW(schema.LoadFile(L"/nonexistent/dir/x.bsg"), std::runtime_error);
}

}  // namespace
}  // namespace sxctest
