// Binary XML from the schema trees: the binary schema made from a set's
// trees (any order and count of children, mixed elements, required
// attributes), the bundle's schema files, and druxgen books written with
// binary XML parts, which open through the engine and read into the same
// model as the same book written as text XML.
#include <gtest/gtest.h>

#include "BsgDruxSchema.h"
#include "KitTestSupport.h"
#include "../model/ModelTestSupport.h"
#include "drux/core/XEKDoc.h"
#include "drux/core/XPLDRUXFile.h"
#include "drux/core/XPLDocCommonData.h"
#include "drux/core/XPLDocInfo.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLMainEntry.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageSections.h"
#include "drux/pages/XPLPages.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLOutlineElem.h"
#include "drux/text/XPLTimeLine.h"
#include "package/sxc/SXCSAXReader.h"
#include "package/sxc/SXCSchema.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace druxtest;
using namespace modeltest;
using druxgen::Element;

// ---- Events as a parser delivers them ---------------------------------------

// A parse's events in a form that both readers give alike: the attributes
// of an element sorted by name (the binary reader gives them in schema
// order), consecutive text joined and empty text dropped.
class CanonicalEvents : public CEosXMLSAXContentHandler {
public:
    // The start tag is held back in m_open, because its attributes arrive in later calls and must
    // be sorted before it is written. Flushing first writes what is still pending from the parent
    // or from text before this element.
    int StartElement(const wchar_t* name) override
    {
        Flush();
        m_open = "<" + Narrow(name);
        return 0;
    }
    // Stored with its leading space and quotes, so that Flush can sort the finished pieces and
    // append them as they are. Sorting whole pieces amounts to sorting by name, as names within an
    // element differ.
    int Attribute(const wchar_t* name, const XMLSAXValue& value) override
    {
        m_attributes.push_back(" " + Narrow(name) + "=\"" + Show(value) + "\"");
        return 0;
    }
    int Characters(const XMLSAXValue& value) override
    {
        // Writes the pending start tag, so that the text lands inside its element.
        Flush();
        m_text += Show(value);
        return 0;
    }
    int EndElement(const wchar_t* name) override
    {
        Flush();
        Events += "</" + Narrow(name) + ">";
        return 0;
    }
    int EndDocument() override
    {
        Flush();
        return 0;
    }

    // Complete after the parse has ended; in between, the latest start tag or text may still be
    // waiting in the private members.
    std::string Events;

private:
    // Gives a typed value the spelling it has in text XML, so that a reader delivering the number
    // 3 and one delivering the text "3" compare equal. Types not listed become "?", which shows up
    // as a difference from the usual text.
    static std::string Show(const XMLSAXValue& value)
    {
        switch (value.type) {
        case XMLSAXValue::kText:
            return Narrow(value.text);
        case XMLSAXValue::kBool:
            return value.boolean ? "true" : "false";
        case XMLSAXValue::kInt:
            return std::to_string(value.integer);
        default:
            return "?";
        }
    }
    // The start tag goes out before the text, as text belongs inside the element opened last. With
    // attributes b="two" and a="1" the result is <R a="1" b="two">, whichever came first. Clearing
    // m_open marks that no tag is pending, so calling this again writes nothing.
    void Flush()
    {
        if (!m_open.empty()) {
            std::sort(m_attributes.begin(), m_attributes.end());
            Events += m_open;
            for (const std::string& attribute : m_attributes)
                Events += attribute;
            Events += ">";
            m_open.clear();
            m_attributes.clear();
        }
        if (!m_text.empty()) {
            Events += "[" + m_text + "]";
            m_text.clear();
        }
    }

    std::string m_open;
    std::vector<std::string> m_attributes;
    std::string m_text;
};

std::string TextEvents(const std::string& xml)
{
    CanonicalEvents events;
    CExpatSAXReader reader;
    reader.SetContentHandler(&events);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the events gathered so far are still returned.
    EXPECT_EQ(0, reader.ParseBuffer(reinterpret_cast<const uint8_t*>(xml.data()),
                                    static_cast<uint32_t>(xml.size())));
    return events.Events;
}

std::string BinaryEvents(const std::string& schemaPath, const Bytes& sxc)
{
    CanonicalEvents events;
    // The file must hold the schema the bytes were encoded with; the reader takes names and
    // structure from it.
    CSXCSAXReader reader(Wide(schemaPath).c_str());
    reader.SetContentHandler(&events);
    EXPECT_EQ(0, reader.ParseBuffer(reinterpret_cast<const uint8_t*>(sxc.data()),
                                    static_cast<uint32_t>(sxc.size())));
    return events.Events;
}

// ---- The schema of a tree ---------------------------------------------------

// A tree whose order of children, counts and text the parse driver leaves
// free: "R" with a required and an optional attribute, a text child "X", a
// child "Y" with text, an attribute and a child "Z" of its own (mixed
// content), and an empty child "E".
struct SmallTree {
    SmallTree()
    {
        CreateNullParsers();
        // The tree is built for a single pair of version and subset.
        const XPLSchemaKey key = {kXPLVersion1_3, 16};
        Root = XPLSchemaRoot(key, L"R", kXPLRequiredOnce);
        Root.Attribute(L"a", kXPLRequiredOnce);
        Root.Attribute(L"b", kXPLOptionalOnce);
        Root.Element(L"X", kXPLOptionalRepeated).Text<CUnicodeString>();
        // Required here, yet one document below has no Y and is still encoded, and Z appears twice
        // although it is declared once. The schema made from the tree keeps the set of children
        // but not their counts.
        XPLElementRef y = Root.Element(L"Y", kXPLRequiredRepeated);
        y.TextNode();
        y.Attribute(L"n", kXPLOptionalOnce);
        y.Element(L"Z", kXPLOptionalOnce);
        Root.Element(L"E", kXPLOptionalOnce);
    }
    XPLElementRef Root;
};

TEST(BinarySchemaFromTrees, DocumentsInAnyOrderComeBackAsTheyWere)
{
    SmallTree tree;
    BsgSchema schema;
    std::string error;
    ASSERT_TRUE(BsgFromDruxTrees({tree.Root.Get()}, schema, &error)) << error;
    TempDir dir;
    const std::string path = dir.File("small.bsg");
    ASSERT_TRUE(BsgWriteFile(schema, path, &error)) << error;

    // Between them these cover the order and count of children, text around a child element, an
    // empty attribute value, escaped characters and text outside ASCII.
    const char* const documents[] = {
        "<R a=\"1\"><Y>text</Y></R>",
        // Children in another order than the tree's, repeated, interleaved.
        "<R b=\"two\" a=\"1\"><E/><Y n=\"3\">before<Z/>after</Y><X>x1</X><Y/><X>x2</X><X>x3</X></R>",
        "<R a=\"\"><X>&lt;&amp;&gt; \xC3\xA9\xE4\xB8\xAD</X><Y><Z/><Z/></Y><E/><E/></R>",
        // An attribute the tree does not know is dropped, as the parser would.
        "<R a=\"1\" c=\"dropped\"><X>kept</X></R>",
    };
    for (const char* xml : documents) {
        SCOPED_TRACE(xml);
        const Bytes sxc = EncodeBinaryXML(path, xml);
        ASSERT_FALSE(sxc.empty());
        // The expected events come from parsing the text itself, so the comparison covers the
        // whole path through the encoder and the binary reader.
        std::string expected = TextEvents(xml);
        // The text parser knows nothing of the tree and reports c, while the encoder leaves it
        // out. It is therefore cut from the expected events, and from nowhere else, because no
        // other document contains this text.
        const size_t dropped = expected.find(" c=\"dropped\"");
        if (dropped != std::string::npos)
            expected.erase(dropped, std::strlen(" c=\"dropped\""));
        EXPECT_EQ(expected, BinaryEvents(path, sxc));
    }
    // What the tree does not allow is not encoded: a missing required
    // attribute, an element the tree does not have, another root.
    for (const char* xml : {"<R><X/></R>", "<R a=\"1\"><W/></R>", "<X>root</X>"})
        EXPECT_TRUE(EncodeBinaryXML(path, xml).empty()) << xml;
}

TEST(BinarySchemaFromTrees, NodesFollowTheTree)
{
    SmallTree tree;
    BsgSchema schema;
    std::string error;
    ASSERT_TRUE(BsgFromDruxTrees({tree.Root.Get()}, schema, &error)) << error;
    // The root, its attributes, one choice open to every child, and each
    // child with what it holds.
    ASSERT_EQ(1u, schema.roots.size());
    // Roots, attributes and children are kept as indexes into schema.nodes, so each step down goes
    // through that table.
    const BsgNode& root = schema.nodes[schema.roots[0]];
    EXPECT_EQ(U"R", root.name);
    EXPECT_FALSE(root.mixed);
    ASSERT_EQ(2u, root.attributes.size());
    EXPECT_TRUE(schema.nodes[root.attributes[0]].required);
    EXPECT_FALSE(schema.nodes[root.attributes[1]].required);
    // All children sit under a single choice node instead of standing side by side. The assertion
    // stops the test before the first child is read if the list is empty.
    ASSERT_EQ(1u, root.children.size());
    const BsgNode& choice = schema.nodes[root.children[0]];
    EXPECT_EQ(BsgKind::Choice, choice.kind);
    // From none to unbounded passes, with one child taken on each pass, is what allows any order
    // and count: X, Y, X is simply three passes.
    EXPECT_EQ(0, choice.minOccurs);
    EXPECT_EQ(kBsgUnbounded, choice.maxOccurs);
    std::vector<std::u32string> names;
    for (uint32_t child : choice.children) {
        const BsgNode& node = schema.nodes[child];
        names.push_back(node.name);
        // Exactly once within a pass, whatever the tree declares, because repetition is left to
        // the choice around it.
        EXPECT_EQ(1, node.minOccurs);
        EXPECT_EQ(1, node.maxOccurs);
    }
    // The choice keeps the order of the tree, which the lines below rely on when they pick X, Y
    // and E by position.
    EXPECT_EQ((std::vector<std::u32string>{U"X", U"Y", U"E"}), names);
    const BsgNode& x = schema.nodes[choice.children[0]];
    const BsgNode& y = schema.nodes[choice.children[1]];
    const BsgNode& e = schema.nodes[choice.children[2]];
    // X holds text alone and therefore has a value type. Y has text and a child element, so it is
    // mixed, and E has neither.
    EXPECT_EQ(kBsgText, x.valueType);
    EXPECT_FALSE(x.mixed);
    EXPECT_TRUE(y.mixed);
    EXPECT_EQ(kBsgNone, e.valueType);

    // A tree given twice is one root too many; no tree at all is refused.
    EXPECT_FALSE(BsgFromDruxTrees({tree.Root.Get(), tree.Root.Get()}, schema, &error));
    // The message must name the root that was given twice.
    EXPECT_NE(std::string::npos, error.find("\"R\"")) << error;
    // A null pointer and the null parser both count as no tree, so this list is as good as empty.
    EXPECT_FALSE(BsgFromDruxTrees({nullptr, GetNullXMLElementParser()}, schema, &error));
}

TEST(BinarySchemaFromTrees, EverySetGivesAValidSchemaWhoseIdentifierFollowsItsContent)
{
    // Filled by the loop below and read after it, so that schemas of different versions can be
    // compared with one another.
    std::map<std::string, std::array<uint8_t, 16>> identifiers;
    for (const BsgDruxPair& pair : BsgDruxBundlePairs()) {
        const std::string name = BsgDruxFileName(pair.Version, pair.Subset);
        SCOPED_TRACE(name);
        BsgSchema schema;
        std::string error;
        ASSERT_TRUE(BsgFromDruxSchemaSet(pair.Version, pair.Subset, schema, &error)) << error;
        std::vector<std::u32string> roots;
        for (uint32_t root : schema.roots)
            roots.push_back(schema.nodes[root].name);
        // The start points for the parts of a book: if one of these roots were missing, parts of
        // that type could not be encoded with the schema.
        for (const char32_t* part : {U"__main", U"Document", U"Page", U"Res"})
            EXPECT_NE(roots.end(), std::find(roots.begin(), roots.end(), part));
        // Built again, the same schema has the same identifier.
        BsgSchema again;
        ASSERT_TRUE(BsgFromDruxSchemaSet(pair.Version, pair.Subset, again, &error));
        // The whole output is compared, not just the identifier, so the build must not depend on
        // anything that changes between two runs, such as addresses.
        EXPECT_EQ(BsgWrite(schema), BsgWrite(again));
        identifiers[name] = BsgIdentifierOf(schema);
    }
    // Trees that differ (nodes that appear from version 1.1, 1.2 and 1.3)
    // give schemas of their own identifiers.
    const char* const versions[] = {"DRUX_Full_v1.0.bsg", "DRUX_Full_v1.1.bsg", "DRUX_Full_v1.2.bsg",
                                    "DRUX_Full_v1.3.bsg"};
    // Compares neighbours: 1.0 with 1.1, 1.1 with 1.2 and 1.2 with 1.3. A name missing from the
    // map would read as sixteen zero bytes, so two missing neighbours would be equal and fail
    // here.
    for (size_t i = 1; i < std::size(versions); ++i)
        EXPECT_NE(identifiers[versions[i - 1]], identifiers[versions[i]]) << versions[i];

    // The high byte of the version is the major number and the low byte the minor one, so 0x104
    // becomes v1.4. A version or subset without a name gives an empty string, as the last two
    // checks show.
    EXPECT_EQ("DRUX_M_v1.4.bsg", BsgDruxFileName(0x104, 8));
    EXPECT_EQ("DRUX_A_v1.0.bsg", BsgDruxFileName(0x100, 1));
    EXPECT_EQ("", BsgDruxFileName(0x105, 16));
    EXPECT_EQ("", BsgDruxFileName(0x103, 3));
}

TEST(BinarySchemaFromTrees, TheBuildWritesTheBundleSchemasFromTheTrees)
{
    const std::string folder = std::string(LECTRA_RESOURCE_BUNDLE_DIR) + "/Resource/BinarySchema/";
    for (const BsgDruxPair& pair : BsgDruxBundlePairs()) {
        const std::string name = BsgDruxFileName(pair.Version, pair.Subset);
        SCOPED_TRACE(name);
        // The file as the build left it in the bundle, to be held against a schema made now.
        const Bytes file = ReadFileBytes(folder + name);
        BsgSchema schema;
        std::string error;
        ASSERT_TRUE(BsgFromDruxSchemaSet(pair.Version, pair.Subset, schema, &error)) << error;
        // Up to date with the trees, and loaded by the engine's reader.
        EXPECT_EQ(ToBytes(BsgWrite(schema)), file);
        CSXCSchema loaded;
        ASSERT_TRUE(loaded.LoadFile(Wide(folder + name).c_str()));
        ASSERT_TRUE(loaded.HasDefinition());
        const std::array<uint8_t, 16> identifier = BsgIdentifierOf(schema);
        // The identifier the engine reads from the file must be the one computed from the trees.
        // The later test of opened books identifies the schema in use in the same way.
        EXPECT_EQ(0, std::memcmp(identifier.data(), loaded.GetIdentifier(), 16));
        EXPECT_EQ(static_cast<int>(schema.roots.size()), loaded.GetRootCount());
        for (const char* root : {"__main", "Document", "Page", "Res"})
            EXPECT_NE(nullptr, loaded.FindRootUTF8(root)) << root;
    }
}

// ---- Books written both ways -----------------------------------------------

// Two documents: the first with its information, sections, template page,
// a nested page tree, outlines, actions and an extension part, public
// resources of every unit kind (one composite unit with a part of its own)
// and two pages (one with resources of its own, nested blocks, clips,
// actions and time lines); the second with its information only.
druxgen::Book RichBook()
{
    druxgen::Book book = TwoDocumentBook();
    // A reference into the vector, so no document may be added to or removed from the book while
    // it is in use.
    druxgen::Document& document = book.Documents[0];
    document.DefaultUnit = L"0.25";
    document.MaxUnitID = L"400";
    document.PublicRes = {L"Pub.xml"};
    // ID 7 is the one the first page names as its template further down.
    document.TemplatePages = {{L"7", L"Templates/T1.xml", L"Cover", L"Foreground"}};
    document.HasSections = true;
    document.Sections = {{L"Front", L"1", L"1", L"", L"", L"", L""},
                         {L"Body", L"2", L"3", L"1", L"UppercaseRomanNumeral", L"p.", L"-"}};
    druxgen::PageNode inner;
    inner.Set = true;
    // Both leaves name the same file, so the document has three pages but two page parts, and the
    // expected list of pages shows Page_2.xml twice.
    inner.Children = {PageLeafNode(L"102", L"Page_2.xml"), PageLeafNode(L"103", L"Page_2.xml")};
    document.Pages.Count.clear();
    document.Pages.Children = {PageLeafNode(L"101", L"Page_1/Content.xml"), inner};
    // The title contains characters that text XML has to escape, so both ways of writing must
    // bring back the same plain title.
    druxgen::OutlineEntry styled = OutlineItem(L"Styled & <coloured>");
    styled.TextStyle = L"1F";
    styled.TextColor = L"[R #FF #0 #0]";
    styled.Expanded = L"false";
    // Three levels deep with a sibling after the nested entry, so that both descending and coming
    // back up are exercised.
    document.Outlines = {OutlineItem(L"1", {OutlineItem(L"1.1", {OutlineItem(L"1.1.1")}), OutlineItem(L"1.2")}), styled};
    Element dest{L"Dest", {{L"Type", L"XYZ"}, {L"PageID", L"102"}, {L"Left", L"10"}, {L"Top", L"20"}}, L"", {}};
    Element area{L"Area", {{L"Start", L"0 0"}}, L"", {{L"Line", {}, L"100 0", {}}, {L"Line", {}, L"100 50", {}}}};
    // One action with three kinds of target. The address contains an ampersand, which puts
    // escaping to the test in an attribute value as well.
    document.Actions = {Element{L"Action", {{L"Event", L"Click"}}, L"", {
        {L"Goto", {}, L"", {dest}},
        {L"URI", {{L"URI", L"https://example.org/?a=1&b=2"}}, L"", {}},
        {L"Region", {}, L"", {area}},
    }}};

    // The starting numbers 100, 300 and 200 keep the IDs of the three parts apart, and the page
    // objects below refer to units by these IDs. A part name as the second argument gives the
    // composite unit a resource part of its own, and an empty one does not.
    book.Resources = {{L"/Doc_1/Pub.xml", L".", druxgen::EveryUnitKind(100, L"Own.xml")},
                      {L"/Doc_1/Own.xml", L".", druxgen::EveryUnitKind(300, L"")},
                      {L"/Doc_1/Page_1/PRes.xml", L".", druxgen::EveryUnitKind(200, L"")}};

    druxgen::Page first;
    first.Path = L"/Doc_1/Page_1/Content.xml";
    first.Template = L"7";
    first.HasArea = true;
    // One box is set, so that boxes left out are compared too.
    first.Area.BleedBox = L"1 2 3 4";
    first.PageRes = {L"PRes.xml"};
    // The content's own custom tag has no attributes in the tree: an ID
    // there is dropped by the parser and by the encoder alike.
    first.ContentTags = {L""};
    druxgen::Layer body;
    body.Type = L"Body";
    body.CustomTags = {L"2"};
    // The matrix is unlike the others on the page, so the test of the opened model can look for it
    // as proof that this object was read.
    druxgen::BlockItem clipped = Object(L"12", L"104", L"2 0 0 2 10 20");
    // Two clips: the first has two areas, one with a draw parameter and one with a matrix, and the
    // second has a single area with neither.
    clipped.Object.Clips = {{{L"", L"101", L"105"}, {L"1 0 0 1 5 5", L"", L"104"}}, {{L"", L"", L"104"}}};
    druxgen::PageBlock outer;
    outer.ID = L"1";
    outer.AnchorName = L"start";
    outer.CustomTags = {L"3"};
    // Objects stand before and after the nested block, and that block contains another, so an
    // error in order or depth changes the description.
    outer.Items = {Object(L"11", L"105"),
                   Block(L"2", {Object(L"21", L"201"), Block(L"3", {Object(L"31", L"204")}), Object(L"22", L"105")}),
                   clipped};
    body.Blocks = {outer};
    druxgen::Layer foreground;
    foreground.Type = L"Foreground";
    druxgen::PageBlock single;
    single.ID = L"4";
    single.Items = {Object(L"41", L"104", L"1 0 0 1 0 0")};
    foreground.Blocks = {single};
    first.Layers = {body, foreground};
    first.HighlightMode = L"InvertContent";
    first.Actions = {Element{L"Action", {{L"Event", L"Click"}}, L"",
                             {{L"Goto", {}, L"", {{L"Dest", {{L"Type", L"Fit"}, {L"PageNum", L"2"}}, L"", {}}}}}}};
    Element animation{L"Animation", {{L"RefIDList", L"11 12"}, {L"Trigger", L"Click"}}, L"", {
        {L"SimpleAnimation", {{L"AttributeName", L"Alpha"}, {L"Duration", L"500ms"}}, L"", {}},
    }};
    // The same animation goes into both kinds of time line, which the page keeps in separate
    // members.
    first.TimeLines = {Element{L"TimeLine", {{L"ID", L"70"}}, L"", {animation}},
                       Element{L"TimeLineEx", {{L"ID", L"71"}}, L"", {animation}}};

    druxgen::Page second;
    second.Path = L"/Doc_1/Page_2.xml";
    druxgen::PageBlock plain;
    plain.ID = L"5";
    plain.Items = {Object(L"51", L"106")};
    druxgen::Layer layer;
    layer.Blocks = {plain};
    second.Layers = {layer};
    book.Pages = {first, second};
    return book;
}

// The XML parts of the rich book.
const wchar_t* const kRichBookParts[] = {
    L"/__main.xml",     L"/Doc_1/Document.xml", L"/Doc_2/Document.xml",        L"/Doc_1/Page_1/Content.xml",
    L"/Doc_1/Page_2.xml", L"/Doc_1/Pub.xml",    L"/Doc_1/Own.xml",             L"/Doc_1/Page_1/PRes.xml",
};

// A book opened through the kit, with its first document.
struct OpenBook {
    // ASSERT cannot be used in a constructor, so failures are recorded and the pointers stay null.
    // Tests must therefore check Document or Object before using them.
    explicit OpenBook(const std::wstring& path)
    {
        IXEKDRUXFile* made = nullptr;
        EXPECT_EQ(0, DruxKitCreateFile(&made));
        File.reset(made);
        if (File == nullptr)
            return;
        EXPECT_EQ(0, File->OpenFile(path.c_str(), 0));
        // The kit's interface hands out the engine object behind it, which gives the tests access
        // to members the interface does not offer.
        Object = static_cast<CXPLDRUXFile*>(File->QueryInterface(kXEKSelf));
        IXEKDoc* document = nullptr;
        EXPECT_EQ(0, File->OpenDoc(&document, 0, nullptr));
        if (document != nullptr)
            Document = static_cast<CXPLDocument*>(document->QueryInterface(kXEKSelf));
    }

    // Keeps the file open; Object and Document are plain pointers that this struct never deletes,
    // so they must not be used after File has been released.
    FilePtr File;
    CXPLDRUXFile* Object = nullptr;
    CXPLDocument* Document = nullptr;
};

std::string Num(double value)
{
    char buffer[64];
    // Six significant digits without trailing zeros: 2.0 becomes "2" and 0.25 stays "0.25".
    // Expected texts such as "[2 0 0 2 10 20]" depend on this form.
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string Box(const __DK_BOX* box)
{
    // A missing box shows as "-", so it cannot be mistaken for one whose four values are 0.
    if (box == nullptr)
        return "-";
    return Num(box->x0) + "," + Num(box->y0) + "," + Num(box->x1) + "," + Num(box->y1);
}

std::string Matrix(const __DK_MATRIX& m)
{
    return "[" + Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " + Num(m.e) + " " +
           Num(m.f) + "]";
}

std::string Tags(const std::vector<__XPL_TAGPOINT*>* tags)
{
    std::string out = "tags(";
    // A null list and an empty one both give "tags()", so the comparison does not depend on which
    // of the two the engine keeps.
    if (tags != nullptr) {
        for (const __XPL_TAGPOINT* tag : *tags)
            out += std::to_string(tag->ID) + " ";
    }
    return out + ")";
}

std::string DescribeOutline(const CXPLOutlineElem& entry)
{
    // The braces enclose the children as well, so the nesting is part of the text. Missing actions
    // count as 0.
    std::string out = "{" + Text(entry.Title) + " expanded=" + std::to_string(entry.Expanded) +
                      " style=" + std::to_string(entry.StyleFlags) +
                      " actions=" + std::to_string(entry.Actions != nullptr && entry.Actions->Actions != nullptr
                                                       ? entry.Actions->Actions->size()
                                                       : 0);
    if (entry.Children != nullptr) {
        for (const CXPLOutlineElem* child : *entry.Children)
            out += DescribeOutline(*child);
    }
    return out + "}";
}

std::string DescribeUnits(const CXPLResourceCollection* collection)
{
    if (collection == nullptr)
        return "no resources";
    std::string out;
    for (const CXPLSingleResource* part : collection->Resources) {
        out += "part " + Text(part->PartPath) + " units=" + std::to_string(part->GetCount()) + ":";
        for (uint32_t i = 0; i < part->GetCount(); ++i) {
            // The cast removes const just to reach GetItem; the units are merely read here.
            const auto* unit = static_cast<const CXPLBaseUnit*>(const_cast<CXPLSingleResource*>(part)->GetItem(i));
            out += ' ' + std::to_string(unit->ID) + "/" + std::to_string(unit->GetUnitKind()) + "/" +
                   std::to_string(unit->GetUnitSubtype());
            if (unit->GetUnitKind() == kXPLUnitCompositeGraphicUnit) {
                const auto* composite = static_cast<const CXPLCompositeGraphicUnit*>(unit);
                // The number of units is enough to show that the composite unit's own part was
                // found and loaded; its units are not listed.
                if (composite->OwnResource != nullptr)
                    out += "(own " + std::to_string(composite->OwnResource->GetCount()) + ")";
            }
        }
        out += "\n";
    }
    return out;
}

std::string DescribeBlock(const CXPLPageBlock& block)
{
    std::string out = "block " + std::to_string(block.ID) + " flag=" + std::to_string(block.Flag) +
                      " layout=" + std::to_string(block.Layout) +
                      " anchor=" + (block.AnchorName != nullptr ? Text(*block.AnchorName) : "-") + " " +
                      Tags(block.CustomTags) + " [";
    if (block.Units != nullptr) {
        for (const CXPLBaseUnit* unit : *block.Units) {
            // Blocks may hold blocks, which are described in place so that their position among
            // the objects counts. Any other unit is taken for a graphic reference without a check,
            // so a further kind of unit in a block would need a branch here.
            if (unit->GetUnitKind() == kXPLUnitPageBlock) {
                out += DescribeBlock(*static_cast<const CXPLPageBlock*>(unit));
                continue;
            }
            const auto* reference = static_cast<const CXPLGraphicRef*>(unit);
            out += " ref " + std::to_string(reference->ID) + " base=" + std::to_string(reference->BaseRef) +
                   " ctm=" + Matrix(*reference->GetCTM()) + " clips=";
            // No list leaves nothing after "clips=", while a clip without areas shows as "()". For
            // each area the object, the draw parameter and the matrix are given.
            if (reference->Clips != nullptr) {
                for (const CXPLClip* clip : *reference->Clips) {
                    out += "(";
                    if (clip->Areas != nullptr) {
                        for (const __XPL_CLIPAREA& a : *clip->Areas)
                            out += std::to_string(a.PageObject) + "/" + std::to_string(a.DrawParam) + "/" +
                                   Matrix(a.CTM) + " ";
                    }
                    out += ")";
                }
            }
        }
    }
    return out + "]";
}

std::string DescribePage(CXPLDocument& document, uint32_t n)
{
    const CUnicodeString* path = document.GetPagePath(n);
    if (path == nullptr)
        return "no page " + std::to_string(n);
    // A page made for this description alone and destroyed on return, so what is needed from it
    // has to be copied into the text. The owner is set before loading.
    CXPLPage page(static_cast<int32_t>(n), *path);
    page.SetOwner(&document);
    // The result goes into the text instead of being asserted, so a page that loads in one book
    // and fails in the other appears as a difference in the description.
    const int rc = page.Load(2);
    std::string out = "page " + std::to_string(n) + " " + Text(*path) + " load=" + std::to_string(rc) +
                      " level=" + std::to_string(page.LoadLevel.load()) + " template=";
    if (page.Template != nullptr) {
        for (int64_t id : *page.Template)
            out += std::to_string(id) + " ";
    }
    out += " area=" + Box(page.Area.PhysicalBox) + "|" + Box(page.Area.ApplicationBox) + "|" +
           Box(page.Area.ContentBox) + "|" + Box(page.Area.BleedBox) + " res=";
    if (page.PageRes != nullptr) {
        for (const CUnicodeString& res : *page.PageRes)
            out += Text(res) + " ";
    }
    out += "\n";
    if (page.Content != nullptr) {
        out += "content " + Tags(page.Content->CustomTags) + "\n";
        if (page.Content->Layers != nullptr) {
            for (const CXPLLayer* layer : *page.Content->Layers) {
                out += "layer type=" + std::to_string(layer->Type.Type) +
                       " draw=" + std::to_string(layer->DrawParam) + " layout=" + std::to_string(layer->Layout) +
                       " " + Tags(layer->CustomTags) + "\n";
                if (layer->PageBlocks != nullptr) {
                    for (const CXPLPageBlock* block : *layer->PageBlocks)
                        out += DescribeBlock(*block) + "\n";
                }
            }
        }
    }
    out += "actions=" + std::to_string(page.Actions != nullptr && page.Actions->Actions != nullptr
                                           ? page.Actions->Actions->size()
                                           : 0);
    if (page.Actions != nullptr)
        out += " highlight=" + std::to_string(page.Actions->HighlightMode);
    if (page.TimeLine != nullptr)
        out += " timeline " + std::to_string(page.TimeLine->ID) + " animations=" +
               std::to_string(page.TimeLine->Animations != nullptr ? page.TimeLine->Animations->size() : 0);
    if (page.TimeLineEx != nullptr)
        out += " more timelines=" + std::to_string(page.TimeLineEx->size());
    // Read from the page after loading, so the units of the page's own resource part are compared
    // along with its content.
    out += "\n" + DescribeUnits(page.Resources);
    return out;
}

// What the engine read from the book: its main entry and its first
// document with its public resources and every page, with the codes the
// parse logs recorded.
std::string DescribeBook(OpenBook& book)
{
    // Guards the accesses below for a book that did not open. Two such books would give equal
    // texts, so the caller checks the documents beforehand and looks for known pieces of the model
    // afterwards.
    if (book.Object == nullptr || book.Document == nullptr)
        return "not opened";
    std::string out;
    int32_t count = 0;
    book.File->GetDocCount(&count);
    out += "documents=" + std::to_string(count) + "\n";
    for (int32_t i = 0; i < count; ++i) {
        IXEKDocInfo* info = book.File->GetDocInfo(i);
        if (info == nullptr)
            continue;
        auto text = [](const wchar_t* value) { return value != nullptr ? Narrow(value) : std::string("-"); };
        out += "info " + text(info->GetDocID()) + " " + text(info->GetTitle()) + " " + text(info->GetAuthor()) +
               " custom=" + std::to_string(info->GetCustomInfoCount()) + "\n";
    }
    CXPLDocument& document = *book.Document;
    out += "pages=" + std::to_string(document.PageCount) + ":";
    // Pages are counted from 1, hence the loop up to and including PageCount.
    for (uint32_t n = 1; n <= document.PageCount; ++n)
        out += " " + Text(*document.GetPagePath(n));
    out += "\n";
    if (document.CommonData != nullptr) {
        const XPL_DOCCOMMONDATA& common = *document.CommonData;
        out += "unit=" + Num(common.DefaultUnit) + " maxid=" + std::to_string(common.MaxUnitID) +
               " area=" + Box(common.PageArea.PhysicalBox) + "|" + Box(common.PageArea.ApplicationBox) +
               " templates=" +
               std::to_string(common.TemplatePages != nullptr ? common.TemplatePages->size() : 0) + " public=";
        if (common.PublicRes != nullptr) {
            for (const CUnicodeString& res : *common.PublicRes)
                out += Text(res) + " ";
        }
        out += "\n";
    }
    if (document.Pages != nullptr && document.Pages->PageSections != nullptr) {
        const CXPLPageSections& sections = *document.Pages->PageSections;
        for (uint32_t i = 0; i < sections.Count(); ++i) {
            const __XPL_PAGESECTION* section = sections.GetSection(i);
            out += "section " + Text(section->Title) + " " + std::to_string(section->PageSeqBegin) + "-" +
                   std::to_string(section->PageSeqEnd) + " from " + std::to_string(section->PageNumBegin) +
                   " style=" + std::to_string(section->NumberStyle) + " " + Text(section->Prefix) + "|" +
                   Text(section->Suffix) + "\n";
        }
    }
    // Starts from a single root entry and reaches the others through its children.
    if (document.Outlines != nullptr)
        out += "outlines " + DescribeOutline(*document.Outlines) + "\n";
    out += "actions=" + std::to_string(document.Actions != nullptr && document.Actions->Actions != nullptr
                                           ? document.Actions->Actions->size()
                                           : 0) +
           "\n";
    out += DescribeUnits(document.PublicResources);
    for (uint32_t n = 1; n <= document.PageCount; ++n)
        out += DescribePage(document, n);
    // The package and the document each have a log of their own. Including the codes means that a
    // problem reported for just one of the two books makes the descriptions differ.
    for (CXPLParseLog* log : {&book.Object->PackageContext->ParseLog, &document.Context->ParseLog}) {
        out += "log:";
        for (uint32_t i = 0; i < log->GetCount(); ++i)
            out += " " + std::to_string(log->GetLogEntry(i)->Code);
        out += "\n";
    }
    return out;
}

Bytes ReadPart(OpenBook& book, const wchar_t* path)
{
    // Initialised so that a failed read that leaves them alone gives an empty result: the range
    // from null to null plus 0 has no elements.
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(0, book.Object->PackageContext->ReadPartBytes(CUnicodeString(path), XPLCryptInfo(), &bytes, &size,
                                                             false));
    Bytes out(bytes, bytes + size);
    // The buffer passes to the caller, so it is freed here once its bytes have been copied.
    delete[] bytes;
    return out;
}

class BinaryBook : public ::testing::Test {
protected:
    // Set up before the body of each test and destroyed after it, so it outlives the books opened
    // there as local variables.
    KitSession kit;
};

TEST_F(BinaryBook, OpensIntoTheSameModelAsTheTextBook)
{
    druxgen::Book text = RichBook();
    // Copied before the flag is set, so the two books differ in the way they are written and in
    // nothing else.
    druxgen::Book binary = text;
    binary.BinaryXML = true;
    OpenBook fromText(kit.Book(text, "text.drux"));
    OpenBook fromBinary(kit.Book(binary, "binary.drux"));
    ASSERT_NE(nullptr, fromText.Document);
    ASSERT_NE(nullptr, fromBinary.Document);

    const std::string model = DescribeBook(fromText);
    EXPECT_EQ(model, DescribeBook(fromBinary));
    // The model is the rich one, not two empty ones alike.
    EXPECT_NE(std::string::npos, model.find("pages=3: /Doc_1/Page_1/Content.xml /Doc_1/Page_2.xml")) << model;
    EXPECT_NE(std::string::npos, model.find("ref 12 base=104 ctm=[2 0 0 2 10 20]")) << model;
    EXPECT_NE(std::string::npos, model.find("(own ")) << model;
    EXPECT_NE(std::string::npos, model.find("{Styled & <coloured> expanded=0")) << model;

    // The binary book's main entry and document were read with the schema
    // it carries, the one made from the trees of its version and subset;
    // the text book needed none.
    BsgSchema schema;
    std::string error;
    ASSERT_TRUE(BsgFromDruxSchemaSet(kXPLVersion1_3, 16, schema, &error)) << error;
    const std::array<uint8_t, 16> identifier = BsgIdentifierOf(schema);
    // The package and the document have separate contexts, and both must hold the schema, since
    // the parts of the book are read through one or the other.
    for (CXPLDocContext* context : {fromBinary.Object->PackageContext, fromBinary.Document->Context}) {
        ASSERT_NE(nullptr, context->BinarySchema);
        EXPECT_EQ(0, std::memcmp(identifier.data(), context->BinarySchema->GetIdentifier(), 16));
    }
    EXPECT_EQ(nullptr, fromText.Object->PackageContext->BinarySchema);
    EXPECT_EQ(nullptr, fromText.Document->Context->BinarySchema);
    // The schema lies in the package as a part of its own, with exactly the bytes the trees give.
    // The text book has no such entry, which shows as type 0.
    EXPECT_EQ(ToBytes(BsgWrite(schema)), ReadPart(fromBinary, kXPLPackageSchemaEntry));
    EXPECT_EQ(0, fromText.Object->PackageContext->Container->GetEntryType(kXPLPackageSchemaEntry));
}

TEST_F(BinaryBook, EveryXMLPartIsStoredBinaryAndGivesTheTextPartsEvents)
{
    druxgen::Book text = RichBook();
    druxgen::Book binary = text;
    binary.BinaryXML = true;
    // Parts given as bytes stay as they are.
    text.Parts.push_back({L"/Doc_1/Notes.xml", {'<', 'n', '/', '>'}});
    // The copy was made before this part was added, so the list is carried over to give both books
    // the same bytes.
    binary.Parts = text.Parts;
    OpenBook fromText(kit.Book(text, "text.drux"));
    OpenBook fromBinary(kit.Book(binary, "binary.drux"));
    ASSERT_NE(nullptr, fromText.Object);
    ASSERT_NE(nullptr, fromBinary.Object);

    // The code in the request works both ways: it goes in asking for binary XML and afterwards
    // says how the entry was actually opened. A text part thus changes it, and a binary part
    // leaves it as it was.
    auto storedCode = [](OpenBook& book, const wchar_t* path) {
        __XDA_ECSITEM request = {static_cast<uint8_t>(kXDACodeBinaryXML), nullptr};
        IEosStream* stream = nullptr;
        EXPECT_EQ(0, book.Object->PackageContext->Container->OpenEntryStream(path, &stream, 0, &request, false));
        if (stream != nullptr)
            stream->Close();
        return static_cast<int>(request.code);
    };
    for (const wchar_t* path : kRichBookParts) {
        SCOPED_TRACE(Narrow(path));
        EXPECT_EQ(kXDACodeBinaryXML, storedCode(fromBinary, path));
        EXPECT_NE(kXDACodeBinaryXML, storedCode(fromText, path));
        CanonicalEvents textEvents;
        CanonicalEvents binaryEvents;
        ASSERT_EQ(0, fromText.Object->PackageContext->ParsePart(CUnicodeString(path), &textEvents, nullptr));
        ASSERT_EQ(0, fromBinary.Object->PackageContext->ParsePart(CUnicodeString(path), &binaryEvents, nullptr));
        // Without this check, two parsers that delivered nothing would pass as equal.
        EXPECT_FALSE(textEvents.Events.empty());
        EXPECT_EQ(textEvents.Events, binaryEvents.Events);
    }
    EXPECT_NE(kXDACodeBinaryXML, storedCode(fromBinary, L"/Doc_1/Notes.xml"));
    // Bytes given directly are stored untouched, even though this part's name ends in .xml and the
    // book asks for binary XML.
    EXPECT_EQ(ToBytes("<n/>"), ReadPart(fromBinary, L"/Doc_1/Notes.xml"));
}

TEST_F(BinaryBook, ADescriptionAsksForBinaryXMLAndEveryRevisionIsWrittenSo)
{
    std::vector<druxgen::Book> states;
    // An empty string means success. The save line closes the first state and the lines after it
    // make up a second, so the title is One in the first and Two in the second.
    ASSERT_EQ("", druxgen::Parse("xml binary\ndocument\ntitle One\nsave\ntitle Two\n", states));
    ASSERT_EQ(2u, states.size());
    EXPECT_TRUE(states[0].BinaryXML);
    // The setting was given once, ahead of the save, and carries over to the state after it.
    EXPECT_TRUE(states[1].BinaryXML);
    OpenBook book(kit.Book(states));
    ASSERT_NE(nullptr, book.Document);
    int32_t revisions = 0;
    ASSERT_EQ(0, book.File->GetRevisionCount(&revisions));
    EXPECT_EQ(2, revisions);
    // The book opens at its latest revision, so the title from the second state is the one seen.
    EXPECT_EQ("Two", Narrow(book.File->GetDocInfo(0)->GetTitle()));
    EXPECT_NE(nullptr, book.Object->PackageContext->BinarySchema);
    EXPECT_NE(nullptr, book.Document->Context->BinarySchema);

    EXPECT_NE("", druxgen::Parse("xml sometimes\n", states));
    ASSERT_EQ("", druxgen::Parse("xml text\ndocument\n", states));
    // It was true after the first description, so this also shows that Parse replaces the earlier
    // states rather than adding to them.
    EXPECT_FALSE(states[0].BinaryXML);
}

TEST_F(BinaryBook, APartTheSchemaRefusesIsReportedNotWritten)
{
    // The main entry lacks a required attribute: text XML writes it for the
    // reader to refuse, binary XML cannot encode it.
    druxgen::Book book = TwoDocumentBook();
    // A dash makes the writer leave the attribute out altogether, rather than write an empty
    // value.
    book.Version = L"-";
    book.BinaryXML = true;
    druxgen::Bytes out;
    const std::string error = druxgen::WriteBytes(book, out);
    // The message has to name the part that could not be encoded.
    EXPECT_NE(std::string::npos, error.find("/__main.xml as binary XML")) << error;
    book.BinaryXML = false;
    EXPECT_EQ("", druxgen::WriteBytes(book, out));

    // Written to a file, the refused book leaves no file behind.
    const char* temp = getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/lectra-refused-XXXXXX";
    // mkdtemp replaces the six X characters in place, which is why it is given the string's own
    // buffer; from here on folder holds the real name.
    ASSERT_NE(nullptr, mkdtemp(folder.data()));
    const std::string file = std::string(folder) + "/book.drux";
    book.BinaryXML = true;
    EXPECT_NE("", druxgen::WriteFile(book, std::wstring(file.begin(), file.end())));
    // A result other than 0 means there is no such file. The same call gives 0 after the text book
    // has been written to the same path, which shows that the path itself was usable.
    EXPECT_NE(0, access(file.c_str(), F_OK));
    book.BinaryXML = false;
    EXPECT_EQ("", druxgen::WriteFile(book, std::wstring(file.begin(), file.end())));
    EXPECT_EQ(0, access(file.c_str(), F_OK));
    // The file goes first, since rmdir removes a directory only when it is empty.
    std::remove(file.c_str());
    rmdir(folder.c_str());
}

}  // namespace
